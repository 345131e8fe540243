// Hubsan: the two-way A7105 protocol of the Hubsan quadcopters, in the formats H107, H301 and
// H501. A 16-byte packet whose bytes add up to 0 on one radio channel chosen at start; binding is
// an exchange of packets in which the model answers (and gives the chip id of the session); a
// video-transmitter frequency goes out whenever it changes; the model's battery voltage comes back
// in the receive windows between packets and is shown in the DEVO telemetry family.
#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "mixer/mixer.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t PACKET_SIZE = 16;
constexpr uint8_t NEUTRAL_PACKETS = 100;  // data packets of the neutral pattern after a start

enum : uint8_t { OPT_FORMAT, OPT_VTX_FREQ, OPT_TELEMETRY, OPT_FREQ_TUNE };
enum : int16_t { FORMAT_H107, FORMAT_H301, FORMAT_H501 };
enum : int16_t { TELEMETRY_ON = 0 };

// The chip ids a model listens to while binding; the one in use also tells the packet formats.
constexpr uint32_t ID_H107 = 0x55201041;
constexpr uint32_t ID_H301 = 0xAA201041;
constexpr uint32_t TXID = 0xDB042679;       // the transmitter id that H107 packets carry
constexpr uint32_t SESSION_SEED = 0x48534E34;  // "HSN4"

// Timer delays.
constexpr uint16_t FIRST_DELAY = 10000;
constexpr uint16_t BIND_SEND_DELAY = 3000;
constexpr uint16_t BIND_LISTEN_DELAY = 4500;
constexpr uint16_t BIND_READ_DELAY = 500;
constexpr uint16_t BIND_DONE_DELAY = 28000;
constexpr uint16_t BIND_RETRY_DELAY = 15000;
constexpr uint16_t DATA_SEND_DELAY = 3000;
constexpr uint16_t DATA_LISTEN_DELAY = 1000;
constexpr uint8_t DATA_CYCLE = 8;  // calls: one packet, seven listening
constexpr int BIND_SENT_POLLS = 20;
constexpr int LISTEN_POLLS = 10;
constexpr uint8_t BIND_COUNT_SWITCH = 19;  // passes through state 0 before the other id is tried
constexpr uint8_t LAST_HANDSHAKE = 9;
constexpr uint8_t H107_OFFSET_CHANNEL = 0x23;  // every fifth H107 packet goes out this far up

// States: 0-7 binding (bit 7: the bind packet just written is being sent), 8-12 data.
enum : uint8_t {
    BIND_0,
    BIND_1,
    BIND_2,
    BIND_3,
    BIND_4,
    BIND_5,
    BIND_6,
    BIND_7,
    DATA_FIRST,
    DATA_LAST = DATA_FIRST + 4,
    WAIT_WRITE = 0x80,
};

constexpr uint8_t MODE_BUSY = 0x01;  // [MODE] bit 0: transmitting or receiving, nothing received
constexpr uint8_t CODE_I_DATA = 0x0F;  // [CODE_I] in data mode
enum : uint8_t { RF_TX = A7105_TX, RF_RX = A7105_RX };

// Telemetry packets (byte 0) and the ids each carries, ended by 0.
enum : uint8_t { TELEM_BATTERY = 0xE1, TELEM_BATTERY_H107D = 0xE7 };
constexpr uint8_t telempkt[] = {TELEM_DEVO_VOLT1, 0};

constexpr uint8_t allowed_ch[] = {0x14, 0x1E, 0x28, 0x32, 0x3C, 0x46, 0x50, 0x5A, 0x64, 0x6E, 0x78, 0x82};

constexpr uint8_t setup_regs[][2] = {
    {A7105_01_MODE_CONTROL, 0x63}, {A7105_03_FIFOI, 0x0F},     {A7105_0D_CLOCK, 0x05},  {A7105_0E_DATA_RATE, 0x04},
    {A7105_15_TX_II, 0x2B},        {A7105_18_RX, 0x62},        {A7105_19_RX_GAIN_I, 0x80}, {A7105_1C_RX_GAIN_IV, 0x0A},
    {A7105_1F_CODE_I, 0x07},       {A7105_20_CODE_II, 0x17},   {A7105_29_RX_DEM_TEST_I, 0x47},
};
constexpr A7105Calibration calibration = {false, true, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_UNCHECKED}};

struct Hubsan {
    uint8_t packet[PACKET_SIZE];  // sent and received
    uint8_t channel;
    uint32_t sessionid;
    uint32_t id_data;
    uint8_t state;
    uint8_t packet_count;
    uint8_t bind_count;
    uint8_t handshake_counter;
    uint16_t vtx_freq;
    uint32_t h501_packet;
    uint8_t txState;
    uint8_t rfMode;
    uint16_t delay;
    int16_t freq_offset;
};
Hubsan hs;

int16_t format() { return Model.proto_opts[OPT_FORMAT]; }

// Channel (AETR, then switches) as a byte: 128 at the centre, 128 per 100 %.
uint8_t get_channel(unsigned ch) { return static_cast<uint8_t>(PROTOCOL_ScaleChannel(ch, 128, 128, 0, 255)); }
// Channel number n (from 1) as a switch.
bool on(unsigned n) { return Channels[n - 1] > 0; }

uint8_t checksum(const uint8_t *p) {
    uint8_t sum = 0;
    for (int i = 0; i < PACKET_SIZE - 1; i++) sum = static_cast<uint8_t>(sum + p[i]);
    return static_cast<uint8_t>(256 - sum);
}

void put_be32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// ---- Packets ----

void build_bind_packet(uint8_t code) {
    uint8_t *p = hs.packet;
    memset(p, 0, PACKET_SIZE);
    p[0] = code;
    p[1] = hs.channel;
    put_be32(p + 2, hs.sessionid);
    if (hs.id_data == ID_H107 && format() != FORMAT_H501) {
        constexpr uint8_t h107_bytes[5] = {0x08, 0xE4, 0xEA, 0x9E, 0x50};
        memcpy(p + 6, h107_bytes, sizeof h107_bytes);
        put_be32(p + 11, TXID);
    } else {
        if (hs.state > BIND_1) {
            p[7] = 0x62;
            p[8] = 0x16;
        }
        if (hs.state == BIND_6) p[2] = hs.handshake_counter++;
    }
    if (hs.state < BIND_6) hs.handshake_counter = 0;
    p[15] = checksum(p);
}

void add_h107_bytes(uint8_t *p) {
    if (hs.packet_count < NEUTRAL_PACKETS) {
        p[9] = 0x0E;
        hs.packet_count++;
    } else {
        p[9] = static_cast<uint8_t>(0x02 | (on(5) ? 0x04 : 0) | (on(6) ? 0x08 : 0) | (on(8) ? 0x01 : 0));
    }
    p[10] = 0x64;
    put_be32(p + 11, TXID);
}

void add_h301_bytes(uint8_t *p) {
    if (hs.packet_count < NEUTRAL_PACKETS) {
        p[9] = 0x02;
        hs.packet_count++;
    } else {
        p[9] = static_cast<uint8_t>((on(5) ? 0x10 : 0) | (on(6) ? 0x02 : 0) | (on(8) ? 0x01 : 0) | (on(10) ? 0x40 : 0));
    }
    p[10] = 0x18;
    p[12] = 0x5C;
    p[14] = 0xF6;
}

// H501, and H107 models that answered to the H301 id.
void add_h501_bytes(uint8_t *p) {
    const bool h501 = format() == FORMAT_H501;
    p[3] = p[5] = p[7] = h501 ? 0x00 : 0x64;
    if (h501) {
        p[9] = static_cast<uint8_t>(0x02 | (on(5) ? 0x04 : 0) | (on(8) ? 0x01 : 0) | (on(13) ? 0x08 : 0) |
                                    (on(10) ? 0x20 : 0) | (on(11) ? 0x80 : 0) | (on(9) ? 0x40 : 0));
        p[13] = static_cast<uint8_t>((on(9) ? 0x02 : 0) | (on(6) ? 0x08 : 0) | (on(7) ? 0x01 : 0));
        const int32_t ch12 = Channels[11];
        p[11] = static_cast<uint8_t>(0x40 | (ch12 < 0 ? 0x01 : ch12 == 0 ? 0x02 : 0x03));
    } else {
        p[9] = static_cast<uint8_t>(0x06 | (on(8) ? 0x01 : 0) | (on(9) ? 0x08 : 0));
        p[10] = 0x19;
        p[12] = 0x5C;
        p[13] = static_cast<uint8_t>((on(6) ? 0x80 : 0) | (on(7) ? 0x01 : 0));
        p[14] = 0x49;
    }
    if (hs.packet_count < NEUTRAL_PACKETS) {
        p[2] = p[4] = p[6] = p[8] = 0x80;
        p[9] = 0x06;
        p[13] = 0x00;
        hs.packet_count++;
    }
    if (!h501) return;
    // Every tenth packet is one of the H501's two special packets.
    if (++hs.h501_packet == 10) {
        memset(p, 0, PACKET_SIZE);
        p[0] = 0xE8;
    } else if (hs.h501_packet == 20) {
        memset(p, 0, PACKET_SIZE);
        p[0] = 0xE9;
        hs.h501_packet = 0;
    }
}

// The steps run on one buffer in this order: a later one may overwrite what an earlier one wrote.
void build_data_packet() {
    uint8_t *p = hs.packet;
    memset(p, 0, PACKET_SIZE);
    const uint16_t vtx = static_cast<uint16_t>(Model.proto_opts[OPT_VTX_FREQ]);
    if (vtx != hs.vtx_freq || hs.packet_count == NEUTRAL_PACKETS) {
        hs.vtx_freq = vtx;
        p[0] = 0x40;
        p[1] = static_cast<uint8_t>(vtx >> 8);
        p[2] = static_cast<uint8_t>(vtx);
        p[3] = 0x82;
        hs.packet_count++;
        hs.h501_packet = 0;
    } else {
        p[0] = 0x20;
        p[2] = get_channel(2);
    }
    p[4] = static_cast<uint8_t>(255 - get_channel(3));
    p[6] = static_cast<uint8_t>(255 - get_channel(1));
    p[8] = get_channel(0);
    if (hs.id_data == ID_H107 && format() == FORMAT_H107)
        add_h107_bytes(p);
    else if (format() == FORMAT_H301)
        add_h301_bytes(p);
    else
        add_h501_bytes(p);
    p[15] = checksum(p);
}

void decode_telemetry() {
    const uint8_t *p = hs.packet;
    if (p[0] != TELEM_BATTERY && p[0] != TELEM_BATTERY_H107D) return;
    if (p[15] != checksum(p)) return;
    Telemetry.value[TELEM_DEVO_VOLT1] = p[13];
    for (const uint8_t *id = telempkt; *id; id++) TELEMETRY_SetUpdated(*id);
}

// ---- Chip ----

int hubsan_setup() {
    A7105_WriteID(ID_H107);
    for (const auto &r : setup_regs) A7105_WriteReg(r[0], r[1]);
    A7105_Strobe(A7105_STANDBY);
    uint8_t vco[2];
    return A7105_Calibrate(calibration, vco);
}

bool nothing_received() { return A7105_ReadReg(A7105_00_MODE) & MODE_BUSY; }

// The model answered: data mode.
void bound() {
    hs.state = DATA_FIRST;
    A7105_WriteReg(A7105_1F_CODE_I, CODE_I_DATA);
    PROTOCOL_SetBindState(0);
}

// ---- Timer callback ----

uint16_t send_bind_packet() {
    if (hs.state == BIND_0 && hs.bind_count++ == BIND_COUNT_SWITCH && format() != FORMAT_H501) {
        hs.id_data = hs.id_data == ID_H107 ? ID_H301 : ID_H107;
        A7105_WriteID(hs.id_data);
        hs.bind_count = 0;
    }
    const uint8_t code = hs.state == BIND_2 ? 3 : hs.state == BIND_6 ? 9 : 1;
    build_bind_packet(code);
    A7105_Strobe(A7105_STANDBY);
    A7105_WriteData(hs.packet, PACKET_SIZE, hs.channel);
    hs.state |= WAIT_WRITE;
    return BIND_SEND_DELAY;
}

uint16_t listen_after_bind_packet() {
    for (int i = 0; i < BIND_SENT_POLLS && nothing_received(); i++) {
    }
    A7105_SetTxRxMode(A7105_MODE_RX);
    A7105_Strobe(A7105_RX);
    hs.state &= static_cast<uint8_t>(~WAIT_WRITE);
    // An H301 or H501 model takes ten handshakes of state 6 and does not answer the last.
    if (hs.id_data == ID_H301 && hs.state == BIND_6 && hs.packet[2] == LAST_HANDSHAKE)
        bound();
    else
        hs.state++;
    return BIND_LISTEN_DELAY;
}

uint16_t read_bind_answer() {
    A7105_SetTxRxMode(A7105_MODE_TX);
    if (nothing_received()) {
        hs.state = BIND_0;
        return BIND_LISTEN_DELAY;
    }
    A7105_ReadData(hs.packet, PACKET_SIZE);
    hs.state++;
    if (hs.state == BIND_4) {
        const uint8_t *p = hs.packet;
        A7105_WriteID(static_cast<uint32_t>(p[2]) << 24 | p[3] << 16 | p[4] << 8 | p[5]);
    }
    return BIND_READ_DELAY;
}

uint16_t read_last_bind_answer() {
    A7105_SetTxRxMode(A7105_MODE_TX);
    if (!nothing_received()) {
        A7105_ReadData(hs.packet, PACKET_SIZE);
        if (hs.packet[1] == LAST_HANDSHAKE && hs.id_data == ID_H107) {
            bound();
            return BIND_DONE_DELAY;
        }
    }
    hs.state = BIND_6;
    return BIND_RETRY_DELAY;
}

void listen_for_telemetry() {
    if (hs.rfMode == RF_TX) {
        for (int i = 0; i < LISTEN_POLLS; i++) {
            if (nothing_received()) continue;
            A7105_SetTxRxMode(A7105_MODE_RX);
            A7105_Strobe(A7105_RX);
            hs.rfMode = RF_RX;
            break;
        }
    }
    if (hs.rfMode == RF_RX) {
        for (int i = 0; i < LISTEN_POLLS; i++) {
            if (nothing_received()) continue;
            A7105_ReadData(hs.packet, PACKET_SIZE);
            decode_telemetry();
            A7105_Strobe(A7105_RX);
            break;
        }
    }
}

uint16_t data_cycle() {
    if (hs.txState == 0) {
        hs.rfMode = RF_TX;
        if (hs.state == DATA_FIRST) A7105_SetPower(Model.tx_power);
        build_data_packet();
        A7105_Strobe(A7105_STANDBY);
        const bool offset = hs.state == DATA_LAST && hs.id_data == ID_H107 && format() == FORMAT_H107;
        A7105_WriteData(hs.packet, PACKET_SIZE, static_cast<uint8_t>(hs.channel + (offset ? H107_OFFSET_CHANNEL : 0)));
        hs.state = hs.state == DATA_LAST ? static_cast<uint8_t>(DATA_FIRST) : static_cast<uint8_t>(hs.state + 1);
        hs.delay = DATA_SEND_DELAY;
    } else {
        if (Model.proto_opts[OPT_TELEMETRY] == TELEMETRY_ON) listen_for_telemetry();
        hs.delay = DATA_LISTEN_DELAY;
    }
    if (++hs.txState == DATA_CYCLE) {
        A7105_SetTxRxMode(A7105_MODE_TX);
        hs.txState = 0;
    }
    return hs.delay;
}

uint16_t hubsan_cb() {
    if (hs.freq_offset != Model.proto_opts[OPT_FREQ_TUNE]) {
        hs.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
        A7105_AdjustLOBaseFreq(hs.freq_offset);
    }
    switch (hs.state) {
    case BIND_0:
    case BIND_2:
    case BIND_4:
    case BIND_6: return send_bind_packet();
    case BIND_0 | WAIT_WRITE:
    case BIND_2 | WAIT_WRITE:
    case BIND_4 | WAIT_WRITE:
    case BIND_6 | WAIT_WRITE: return listen_after_bind_packet();
    case BIND_1:
    case BIND_3:
    case BIND_5: return read_bind_answer();
    case BIND_7: return read_last_bind_answer();
    default: return hs.state >= DATA_FIRST && hs.state <= DATA_LAST ? data_cycle() : 0;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    A7105_SetUp(hubsan_setup);
    A7105_SetTxRxMode(A7105_MODE_TX);
    A7105_SetPower(Model.tx_power);
    hs.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(hs.freq_offset);
    A7105_Strobe(A7105_STANDBY);

    uint32_t state = SESSION_SEED;
    if (Model.fixed_id)
        for (int shift = 0; shift < 32; shift += 8) rand32_r(&state, static_cast<uint8_t>(Model.fixed_id >> shift));
    for (int i = 0; i < 4; i++) rand32_r(&state, 0);
    hs.sessionid = state;
    hs.channel = allowed_ch[hs.sessionid % sizeof allowed_ch];
    hs.id_data = ID_H107;
    if (!bind && format() != FORMAT_H107) {
        hs.state = DATA_FIRST;
        A7105_WriteID(hs.sessionid);
        A7105_WriteReg(A7105_1F_CODE_I, CODE_I_DATA);
        PROTOCOL_SetBindState(0);
    } else {
        PROTOCOL_SetBindState(BIND_FOREVER);
        hs.state = BIND_0;
    }
    hs.vtx_freq = 0;
    hs.packet_count = 0;
    hs.bind_count = 0;
    hs.handshake_counter = 0;
    hs.h501_packet = 0;
    hs.txState = 0;
    PROTOCOL_RepairOptions();  // a vTX frequency never set gets its default
    CLOCK_StartTimer(FIRST_DELAY, hubsan_cb);
}
}  // namespace

uintptr_t HUBSAN_Cmds(ProtoCmds cmd) { return PROTOCOL_ChipCmds(cmd, initialize, A7105_Reset); }
