// DEVO: the CYRF6936 protocol of the DEVO receivers. Up to twelve channels in groups of four,
// three hop channels chosen at start-up, a 24-bit id, failsafe packets every tenth packet, and,
// with telemetry on, a receive window after three of every four packets.
//
// The shape every protocol file follows: its state in one file-level record, a command function,
// and timer callbacks that return the delay to their next run (milliseconds in this build).
#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t PKTS_PER_CHANNEL = 4;
constexpr int16_t BIND_PACKETS = 4;
constexpr uint32_t BIND_DIALOG_MS = 12000;
constexpr uint8_t MAX_CHANNELS = 12;
constexpr uint32_t ID_MODULUS = 1000000;

// Timer delays.
constexpr uint16_t FIRST_DELAY = 2400;
constexpr uint16_t PLAIN_SLOT = 1200;        // plain callback: send, then check
constexpr uint16_t TELEM_AFTER_SEND = 900;   // telemetry callback: send ...
constexpr uint16_t TELEM_WINDOW = 1300;      // ... receive window ...
constexpr uint16_t TELEM_NO_WINDOW = 1500;   // ... or the rest of the slot without one
constexpr uint16_t TELEM_AFTER_WINDOW = 200;
constexpr int PLAIN_POLLS = 21;
constexpr int TELEM_POLLS = 20;

// Option 0, "Telemetry".
enum : int16_t { TELEM_ON = 0, TELEM_X350 = 1, TELEM_OFF = 2 };

// Packet-builder states: 0/1 bind and data while binding, 2 binding just over, 3-11 data, 12
// failsafe. The first cycle after binding starts at 5.
enum : uint8_t {
    STATE_BIND = 0,
    STATE_BIND_DATA = 1,
    STATE_BOUND = 2,
    STATE_DATA = 3,
    STATE_AFTER_BIND = 5,
    STATE_FAILSAFE = 12,
};

// Timer-callback phases.
enum : uint8_t { TX_SEND, TX_CHECK, TX_RECEIVE };

// Packet types in byte 0, added to num_channels x 16.
enum : uint8_t { PKT_FAILSAFE = 0x07, PKT_BIND = 0x0A, PKT_DATA = 0x0B };
// Binding flags of byte 10.
enum : uint8_t { FLAG_BINDING = 0xC0, FLAG_BOUND = 0x80 };

// Telemetry packet types (byte 0).
enum : uint8_t {
    TELEM_VOLT = 0x30,
    TELEM_TEMP = 0x31,
    TELEM_GPS_LONG_PKT = 0x32,
    TELEM_GPS_LAT_PKT = 0x33,
    TELEM_GPS_ALT_PKT = 0x34,
    TELEM_GPS_SPEED_PKT = 0x35,
    TELEM_GPS_TIME_PKT = 0x36,
    TELEM_SIMULATED_TYPES = 7,
};

// Telemetry ids each packet type carries, ended by 0.
constexpr uint8_t voltpkt[] = {TELEM_DEVO_VOLT1, TELEM_DEVO_VOLT2, TELEM_DEVO_VOLT3, TELEM_DEVO_RPM1, TELEM_DEVO_RPM2, 0};
constexpr uint8_t temppkt[] = {TELEM_DEVO_TEMP1, TELEM_DEVO_TEMP2, TELEM_DEVO_TEMP3, TELEM_DEVO_TEMP4, 0};
constexpr uint8_t gpslatpkt[] = {TELEM_GPS_LAT, 0};
constexpr uint8_t gpslongpkt[] = {TELEM_GPS_LONG, 0};
constexpr uint8_t gpsaltpkt[] = {TELEM_GPS_ALT, 0};
constexpr uint8_t gpsspeedpkt[] = {TELEM_GPS_SPEED, 0};
constexpr uint8_t gpstimepkt[] = {TELEM_GPS_TIME, 0};
constexpr int RPM_SCALE = 120;
constexpr int VOLT_IDS = 3;  // voltpkt's ids before the two RPM ids

// Chip set-up: register, value, in order.
constexpr CyrfReg init_regs[] = {
    {CYRF_1D_MODE_OVERRIDE, 0x38}, {CYRF_03_TX_CFG, 0x0F},        {CYRF_06_RX_CFG, 0x4A},
    {CYRF_0B_PWR_CTRL, 0x00},      {CYRF_10_FRAMING_CFG, 0xA4},   {CYRF_11_DATA32_THOLD, 0x05},
    {CYRF_12_DATA64_THOLD, 0x0E},  {CYRF_1B_TX_OFFSET_LSB, 0x55}, {CYRF_1C_TX_OFFSET_MSB, 0x05},
    {CYRF_32_AUTO_CAL_TIME, 0x3C}, {CYRF_35_AUTOCAL_OFFSET, 0x14}, {CYRF_39_ANALOG_CTRL, 0x01},
    {CYRF_1E_RX_OVERRIDE, 0x10},   {CYRF_1F_TX_OVERRIDE, 0x00},   {CYRF_01_TX_LENGTH, 0x10},
    {CYRF_27_CLK_OVERRIDE, 0x02},  {CYRF_28_CLK_EN, 0x02},
};

struct Devo {
    uint8_t packet[CYRF_PACKET_LEN];  // the packet last built and sent
    uint8_t cyrfmfg_id[CYRF_MFG_ID_LEN];
    uint8_t radio_ch[5];  // c0, c1, c2, c0, c1: the two channels after any one without wrapping
    uint8_t *radio_ch_ptr;
    uint32_t fixed_id;
    uint8_t use_fixed_id;
    int16_t bind_counter;
    uint8_t state;
    uint8_t txState;
    uint8_t pkt_num;
    uint8_t num_channels;
    uint8_t ch_idx;
    uint8_t failsafe_pkt;
};
Devo devo;

int16_t telemetry_option() { return Model.proto_opts[0]; }

void scramble_pkt(uint8_t *p) {
    for (int i = 0; i < CYRF_PACKET_LEN - 1; i++) p[i + 1] ^= devo.cyrfmfg_id[i % 4];
}

void add_pkt_suffix() {
    uint8_t bind_state = 0;
    if (devo.use_fixed_id) bind_state = devo.bind_counter > 0 ? FLAG_BINDING : FLAG_BOUND;
    devo.packet[10] = static_cast<uint8_t>(bind_state | (PKTS_PER_CHANNEL - devo.pkt_num - 1));
    devo.packet[11] = devo.radio_ch_ptr[1];
    devo.packet[12] = devo.radio_ch_ptr[2];
    devo.packet[13] = static_cast<uint8_t>(devo.fixed_id);
    devo.packet[14] = static_cast<uint8_t>(devo.fixed_id >> 8);
    devo.packet[15] = static_cast<uint8_t>(devo.fixed_id >> 16);
}

uint8_t packet_type(uint8_t kind) { return static_cast<uint8_t>(devo.num_channels * 16 + kind); }

// Failsafe values of channels 1-8, or (upper) 9-12 in bytes 1-4 only.
void build_beacon_pkt(int upper) {
    devo.packet[0] = static_cast<uint8_t>(packet_type(PKT_FAILSAFE) + upper);
    const int count = upper ? 4 : 8;
    uint8_t enable = 0;
    for (int i = 0; i < count; i++) {
        const int ch = i + upper * 8;
        const Limit &limit = Model.limits[ch];
        if (ch < Model.num_channels && (limit.flags & CH_FAILSAFE_EN)) {
            enable |= static_cast<uint8_t>(0x80 >> i);
            devo.packet[i + 1] = static_cast<uint8_t>(limit.failsafe);
        } else {
            devo.packet[i + 1] = 0;
        }
    }
    devo.packet[9] = enable;
    add_pkt_suffix();
}

void build_bind_pkt() {
    devo.packet[0] = packet_type(PKT_BIND);
    devo.packet[1] = static_cast<uint8_t>(devo.bind_counter & 0xFF);
    devo.packet[2] = static_cast<uint8_t>((devo.bind_counter >> 8) & 0xFF);
    devo.packet[3] = devo.radio_ch_ptr[0];
    devo.packet[4] = devo.radio_ch_ptr[1];
    devo.packet[5] = devo.radio_ch_ptr[2];
    memcpy(devo.packet + 6, devo.cyrfmfg_id, 4);
    add_pkt_suffix();
    // The id is sent as the receiver will de-whiten it.
    for (int i = 0; i < 3; i++) devo.packet[13 + i] ^= devo.cyrfmfg_id[i];
}

void build_data_pkt() {
    devo.packet[0] = static_cast<uint8_t>(packet_type(PKT_DATA) + devo.ch_idx);
    uint8_t sign = PKT_DATA;
    for (int i = 0; i < 4; i++) {
        const int ch = devo.ch_idx * 4 + i;
        int32_t value = static_cast<int32_t>(static_cast<int64_t>(Channels[ch]) * 1600 / 10000);
        if (value < 0) {
            value = -value;
            sign |= static_cast<uint8_t>(1 << (7 - i));
        }
        devo.packet[2 * i + 1] = static_cast<uint8_t>(value & 0xFF);
        devo.packet[2 * i + 2] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    devo.packet[9] = sign;
    add_pkt_suffix();
    devo.ch_idx++;
    if (devo.ch_idx * 4 >= devo.num_channels) devo.ch_idx = 0;
}

void end_binding_when_done() {
    if (devo.bind_counter > 0 && --devo.bind_counter == 0) PROTOCOL_SetBindState(0);
}

void DEVO_BuildPacket() {
    switch (devo.state) {
    case STATE_BIND:
        devo.bind_counter--;
        build_bind_pkt();
        devo.state = STATE_BIND_DATA;
        break;
    case STATE_BIND_DATA:
        devo.bind_counter--;
        build_data_pkt();
        scramble_pkt(devo.packet);
        if (devo.bind_counter > 0) {
            devo.state = STATE_BIND;
        } else {
            devo.state = STATE_BOUND;
            PROTOCOL_SetBindState(0);
        }
        break;
    case STATE_FAILSAFE:
        build_beacon_pkt(devo.num_channels > 8 ? devo.failsafe_pkt : 0);
        devo.failsafe_pkt = !devo.failsafe_pkt;
        scramble_pkt(devo.packet);
        devo.state = STATE_DATA;
        break;
    default:
        build_data_pkt();
        scramble_pkt(devo.packet);
        devo.state++;
        end_binding_when_done();
        break;
    }
    devo.pkt_num = static_cast<uint8_t>((devo.pkt_num + 1) % PKTS_PER_CHANNEL);
}

void cyrf_init() { CYRF_WriteRegisters(init_regs); }

void cyrf_set_bound_sop_code() {
    const uint8_t *m = devo.cyrfmfg_id;
    uint8_t seed = static_cast<uint8_t>(m[0] + (m[1] >> 6) + m[2]);
    if (!seed) seed = 1;
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(seed << 8 | seed));
    CYRF_ConfigSOPCode(CYRF_SOP_CODES[static_cast<uint8_t>(4 * m[0] + m[1] + m[2]) % 10]);
    CYRF_SetPower(Model.tx_power);
}

void hop() {
    CYRF_SetPower(Model.tx_power);
    devo.radio_ch_ptr = devo.radio_ch_ptr == &devo.radio_ch[2] ? devo.radio_ch : devo.radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(*devo.radio_ch_ptr);
}

void send_packet() {
    DEVO_BuildPacket();
    CYRF_WriteDataPacket(devo.packet);
}

// ---- Telemetry ----

void mark(const uint8_t *ids) {
    for (; *ids; ids++) TELEMETRY_SetUpdated(*ids);
}

// Digits as decimal, unchecked: a garbled byte gives a garbled (but defined) number.
uint32_t digits(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; i++) v = v * 10 + static_cast<uint32_t>(p[i] - '0');
    return v;
}

// Integer part, then after a point three decimals (the value x 1000); at most 7 characters.
uint32_t decimal_text(const uint8_t *p) {
    uint32_t v = 0;
    uint32_t weight = 0;  // 0 before the point
    for (int i = 0; i < 7 && p[i]; i++) {
        if (!weight) {
            if (p[i] == '.') {
                v *= 1000;
                weight = 100;
                continue;
            }
            v = v * 10 + static_cast<uint32_t>(p[i] - '0');
        } else {
            v += static_cast<uint32_t>(p[i] - '0') * weight;
            weight /= 10;
            if (!weight) break;
        }
    }
    return v;
}

// Thousandths of an arc-second from degrees, a two-digit and a four-digit field: minutes and
// ten-thousandths of a minute, or (X350) hundredths and millionths of a degree.
int32_t coordinate(uint32_t degrees, uint32_t two, uint32_t four, bool negative) {
    uint32_t v = degrees * 3600000u;
    v += telemetry_option() == TELEM_ON ? two * 60000u + four * 6u : two * 36000u + four * 36u / 10u;
    return static_cast<int32_t>(negative ? 0u - v : v);
}

int32_t as_value(uint32_t v) { return static_cast<int32_t>(v); }

void parse_telemetry_packet(uint8_t *p) {
    scramble_pkt(p);
    if ((p[0] & 0xF0) != 0x30) return;
    if (p[13] != static_cast<uint8_t>(devo.fixed_id) || p[14] != static_cast<uint8_t>(devo.fixed_id >> 8) ||
        p[15] != static_cast<uint8_t>(devo.fixed_id >> 16))
        return;
    TelemetryGPS &gps = Telemetry.gps;
    switch (p[0]) {
    case TELEM_VOLT:
        for (int i = 0; voltpkt[i]; i++) {
            const uint8_t raw = p[1 + 2 * i];
            Telemetry.value[voltpkt[i]] = i < VOLT_IDS ? raw : raw * RPM_SCALE;
            if (raw) TELEMETRY_SetUpdated(voltpkt[i]);
        }
        break;
    case TELEM_TEMP:
        for (int i = 0; temppkt[i]; i++) {
            Telemetry.value[temppkt[i]] = p[1 + i];
            if (p[1 + i] != 0xFF) TELEMETRY_SetUpdated(temppkt[i]);
        }
        break;
    case TELEM_GPS_LONG_PKT:
        gps.longitude = coordinate(digits(p + 1, 3), digits(p + 4, 2), digits(p + 7, 4), p[11] == 'W');
        if (p[1]) mark(gpslongpkt);
        break;
    case TELEM_GPS_LAT_PKT:
        gps.latitude = coordinate(digits(p + 1, 2), digits(p + 3, 2), digits(p + 6, 4), p[10] == 'S');
        if (p[1]) mark(gpslatpkt);
        break;
    case TELEM_GPS_ALT_PKT:
        gps.altitude = as_value(decimal_text(p + 1));
        if (p[1]) mark(gpsaltpkt);
        break;
    case TELEM_GPS_SPEED_PKT:
        gps.velocity = as_value(decimal_text(p + 7));
        if (p[7]) mark(gpsspeedpkt);
        break;
    case TELEM_GPS_TIME_PKT: {
        const uint32_t hour = digits(p + 1, 2), minute = digits(p + 3, 2), second = digits(p + 5, 2);
        const uint32_t day = digits(p + 7, 2), month = digits(p + 9, 2), year = digits(p + 11, 2);
        gps.time = (year << 26) | ((month & 0x0F) << 22) | ((day & 0x1F) << 17) | ((hour & 0x1F) << 12) |
                   ((minute & 0x3F) << 6) | (second & 0x3F);
        if (p[1]) mark(gpstimepkt);
        break;
    }
    default:  // 0x37-0x3F: accepted, nothing decoded
        break;
    }
}

// No receiver answers in this build: a random packet of a random type under the own id keeps the
// telemetry screens alive.
void simulate_telemetry() {
    uint8_t p[CYRF_PACKET_LEN];
    p[0] = static_cast<uint8_t>(TELEM_VOLT + rand32() % TELEM_SIMULATED_TYPES);
    for (int i = 1; i <= 12; i++) p[i] = static_cast<uint8_t>(rand32());
    memcpy(p + 13, devo.packet + 13, 3);  // whitened as sent: de-whitens to the own id
    parse_telemetry_packet(p);
    for (uint32_t &word : Telemetry.updated) __atomic_or_fetch(&word, 0xFFu, __ATOMIC_SEQ_CST);
}

void receive_window() {
    uint8_t p[CYRF_PACKET_LEN];
    if (CYRF_ReadReceivedPacket(p, CYRF_PACKET_LEN)) parse_telemetry_packet(p);
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    simulate_telemetry();
}

// ---- Timer callbacks ----

void binding_over_after_send() {
    if (devo.state == STATE_BOUND) {
        devo.state = STATE_AFTER_BIND;
        cyrf_set_bound_sop_code();
    }
}

uint16_t devo_cb() {
    if (devo.txState == TX_SEND) {
        devo.txState = TX_CHECK;
        send_packet();
        return PLAIN_SLOT;
    }
    devo.txState = TX_SEND;
    if (!(CYRF_WaitTxDone(PLAIN_POLLS) & CYRF_TX_IRQ_DONE)) return PLAIN_SLOT;
    binding_over_after_send();
    if (devo.pkt_num == 0) hop();
    return PLAIN_SLOT;
}

uint16_t devo_telemetry_cb() {
    switch (devo.txState) {
    case TX_SEND:
        send_packet();
        devo.txState = TX_CHECK;
        return TELEM_AFTER_SEND;
    case TX_CHECK:
        if (CYRF_TxFault(CYRF_WaitTxDone(TELEM_POLLS))) {
            // A transmitter fault: set the chip up again as bound, on the current channel.
            CYRF_Reset();
            cyrf_init();
            cyrf_set_bound_sop_code();
            CYRF_ConfigRFChannel(*devo.radio_ch_ptr);
        } else {
            binding_over_after_send();
            if (devo.pkt_num != 0 && devo.bind_counter == 0) {
                CYRF_SetTxRxMode(CYRF_MODE_RX);
                CYRF_StartReceive();
                devo.txState = TX_RECEIVE;
                return TELEM_WINDOW;
            }
        }
        if (devo.pkt_num == 0) hop();
        devo.txState = TX_SEND;
        return TELEM_NO_WINDOW;
    default:
        receive_window();
        devo.txState = TX_SEND;
        return TELEM_AFTER_WINDOW;
    }
}

// ---- Commands ----

void set_radio_channels() {
    CYRF_FindBestChannels(devo.radio_ch, 3, 4, 4, 80);
    devo.radio_ch[3] = devo.radio_ch[0];
    devo.radio_ch[4] = devo.radio_ch[1];
}

void initialize() {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_GetMfgData(devo.cyrfmfg_id);
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_ConfigSOPCode(CYRF_SOP_CODES[0]);
    set_radio_channels();
    devo.use_fixed_id = 0;
    devo.failsafe_pkt = 0;
    devo.radio_ch_ptr = devo.radio_ch;
    CYRF_ConfigRFChannel(*devo.radio_ch_ptr);

    // Whole groups of four; more than twelve would not fit the packet type.
    const uint8_t channels = Model.num_channels < MAX_CHANNELS ? Model.num_channels : MAX_CHANNELS;
    devo.num_channels = static_cast<uint8_t>((channels + 3) / 4 * 4);
    devo.pkt_num = 0;
    devo.ch_idx = 0;
    devo.txState = TX_SEND;

    if (Model.fixed_id) {
        devo.fixed_id = Model.fixed_id;
        devo.use_fixed_id = 1;
        devo.state = STATE_DATA;
        devo.bind_counter = 0;
        cyrf_set_bound_sop_code();
    } else {
        const uint8_t *m = devo.cyrfmfg_id;
        const uint8_t *c = devo.radio_ch;
        devo.fixed_id = ((static_cast<uint32_t>(c[0] ^ m[0] ^ m[3]) << 16) | (static_cast<uint32_t>(c[1] ^ m[1] ^ m[4]) << 8) |
                         static_cast<uint32_t>(c[2] ^ m[2] ^ m[5])) %
                        ID_MODULUS;
        devo.bind_counter = BIND_PACKETS;
        devo.state = STATE_BIND;
        PROTOCOL_SetBindState(BIND_DIALOG_MS);
    }
    CLOCK_StartTimer(FIRST_DELAY, telemetry_option() == TELEM_OFF ? devo_cb : devo_telemetry_cb);
}

// Binds a fixed id without restarting the packet sequence: the next four data packets say so.
void bind() {
    devo.fixed_id = Model.fixed_id;
    devo.bind_counter = BIND_PACKETS;
    devo.use_fixed_id = 1;
    PROTOCOL_SetBindState(BIND_DIALOG_MS);
}
}  // namespace

uintptr_t DEVO_Cmds(ProtoCmds cmd) {
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_RESET: return PROTOCOL_ResetChip(CYRF_Reset);
    case PROTO_CMD_BIND: bind(); return 0;
    case PROTO_CMD_CURRENT_ID: return devo.fixed_id;  // the own id derived at start
    case PROTO_CMD_SET_OPTIONS: PROTOCOL_Init(0); return 0;  // a telemetry change needs a restart
    default: return PROTOCOL_RowAnswer(cmd);
    }
}
