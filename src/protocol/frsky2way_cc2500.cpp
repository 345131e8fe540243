// Two-way FrSky ("Frsky"): eight channels in 12-bit words to the FrSky D receivers, 47 hop
// channels visited in a fixed order, and a return link with the receiver's two voltages, its RSSI
// and the sensor hub's byte stream. Each cycle sends three data packets and then listens once on
// the next hop channel. No receiver answers in this build: after what the chip received, each
// receive step decodes the next of a fixed list of stored return packets.
#include "protocol/frsky2way_cc2500.h"

#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 8;
constexpr uint8_t NUM_HOPS = 47;
constexpr uint8_t HOP_COUNTER_WRAP = 188;  // four rounds of the hop channels
constexpr uint8_t BIND_PACKETS = 10;       // five hop channels each: all 50 indices once
constexpr uint8_t BIND_ADDRESS = 0x03;
constexpr uint8_t PACKET_LEN = FRSKY2WAY_PACKET_LEN;
constexpr uint8_t LENGTH_BYTE = PACKET_LEN - 1;
constexpr uint8_t SEQUENCE_START = 8;
constexpr uint8_t SEQUENCE_MASK = 0x1F;
constexpr uint8_t FREQ0_BASE = 0x27;  // FREQ0 = coarse trim + this
constexpr uint8_t FSCAL3_TUNED = 0x89;  // written after every channel change
constexpr uint8_t CRC_GOOD = 0x80;      // in the appended link-quality byte

// Options.
enum : uint8_t { OPT_TELEMETRY, OPT_FREQ_FINE, OPT_FREQ_COARSE, OPT_AD2GAIN, OPT_RSSI_CHAN };
enum : int16_t { RSSI_CHAN_LAST = 1 };

// Callback states: 0-9 bind packets; then the five steps of a data cycle (three packets, open the
// receive window, start receiving).
enum : uint8_t {
    STATE_BIND = 0,
    STATE_BIND_DONE = 10,
    STATE_DATA1 = 11,  // also reads the return link
    STATE_DATA2 = 12,
    STATE_DATA3 = 13,
    STATE_RX_SETUP = 14,
    STATE_RX_START = 15,
};

// Timer delays; one cycle is 360.
constexpr uint16_t FIRST_DELAY = 100;
constexpr uint16_t BIND_DELAY = 90;
constexpr uint16_t DATA_DELAY = 90;
constexpr uint16_t LAST_DATA_DELAY = 75;
constexpr uint16_t RX_SETUP_DELAY = 13;
constexpr uint16_t RX_START_DELAY = 92;

// Channel words: 1650-2850 for -100..+100 %; the last channel can carry RSSI x 11 + 1650.
constexpr CC2500Scale WORD_SCALE = {600, 2250, 0, 0xFFF};
constexpr CC2500Scale RSSI_SCALE = {11 * 10000, 1650, 0, 0xFFF};

// Return packet: length (bytes after it), id (2), A1, A2, RSSI, stream length, sequence, stream
// bytes; then the two status bytes the chip appends.
enum : uint8_t { RX_LEN, RX_ID_LO, RX_ID_HI, RX_A1, RX_A2, RX_RSSI, RX_STREAM_LEN, RX_SEQUENCE, RX_STREAM };
constexpr int STATUS_BYTES = 2;
constexpr uint8_t MIN_LENGTH = 5;         // above 4: up to the RSSI byte
constexpr uint8_t MIN_STREAM_LENGTH = 7;  // above 6: a stream length and sequence number
constexpr int32_t A1_SCALE_NUM = 52, A1_SCALE_DEN = 10;
constexpr int32_t A2_SCALE_NUM = 132, A2_SCALE_DEN = 1000;

// The chip's set-up, before the FrSky family's shared registers; FSCTRL0, FREQ0 and AGCCTRL2
// take the trims and the binding flag.
constexpr CC2500Register setup_registers[] = {
    {CC2500_17_MCSM1, 0x0C},    {CC2500_18_MCSM0, 0x18},    {CC2500_06_PKTLEN, 0x19},   {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x05}, {CC2500_3E_PATABLE, 0xFF},  {CC2500_0B_FSCTRL1, 0x08},  {CC2500_0C_FSCTRL0, 0x00},
    {CC2500_0D_FREQ2, 0x5C},    {CC2500_0E_FREQ1, 0x76},    {CC2500_0F_FREQ0, 0x27},    {CC2500_10_MDMCFG4, 0xAA},
    {CC2500_11_MDMCFG3, 0x39},  {CC2500_12_MDMCFG2, 0x11},  {CC2500_13_MDMCFG1, 0x23},  {CC2500_14_MDMCFG0, 0x7A},
    {CC2500_15_DEVIATN, 0x42},
};
constexpr uint8_t AGCCTRL2_BIND = 0x43, AGCCTRL2_DATA = 0x03;

// The stored return packets, each 0x11, the id, then A1, A2, RSSI, the stream length and
// sequence number, ten hub stream bytes (temperatures, fuel, altitude), the chip's RSSI and link
// quality; a zero length byte ends the list. The receive step stores the own id into each record
// it hands out, so a record counts (passes the id check) from its second use on.
constexpr int NUM_TESTDATA = 17;
constexpr int TESTDATA_LEN = 20;
uint8_t testdata[NUM_TESTDATA * TESTDATA_LEN + 1] = {
    0x11, 0x5A, 0xDF, 0x45, 0x00, 0x4B, 0x0A, 0x00, 0x10, 0x46, 0x00, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x02, 0x1A, 0x40, 0xAD,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x01, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x4C, 0xAD,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x02, 0x05, 0xEC, 0xFF, 0x5E, 0x10, 0x46, 0x00, 0x5E, 0x02, 0x1A, 0x3E, 0xAE,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x03, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x4D, 0xAE,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x04, 0x05, 0xEC, 0xFF, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x10, 0x46, 0x3E, 0xAE,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x05, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x4D, 0xAC,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x06, 0x10, 0x46, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0x3E, 0xAF,
    0x11, 0x5A, 0xDF, 0x47, 0x00, 0x4B, 0x0A, 0x07, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x4D, 0xAD,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x00, 0x10, 0x46, 0x00, 0x5E, 0x21, 0x64, 0x00, 0x5E, 0x02, 0x1A, 0x4B, 0xAD,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x01, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x3F, 0xAE,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x02, 0x05, 0xEC, 0xFF, 0x5E, 0x10, 0x46, 0x00, 0x5E, 0x21, 0x1A, 0x4B, 0xAC,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x03, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x3E, 0xAC,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x04, 0x05, 0xEC, 0xFF, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x10, 0x46, 0x4A, 0xAE,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x05, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x41, 0xAE,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x06, 0x10, 0x46, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0x4A, 0xAD,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x07, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x41, 0xAC,
    0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x00, 0x00, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x49, 0xAE,
    0x00,
};

constexpr uint32_t TX_ID_SEED = 0x46724432;  // "FrD2"

struct Frsky2Way {
    uint8_t packet[FRSKY2WAY_MAX_RECEIVED + 1];  // sent and received
    uint8_t state;
    uint8_t counter;  // hop counter, 0-187
    uint16_t fixed_id;
    CC2500Trim trim;  // fine and coarse ("course") as last written
    uint8_t sequence;  // return-link sequence number
    uint16_t data;     // cursor into testdata
};
Frsky2Way fs;

uint8_t get_chan_num(uint8_t idx) {
    if (idx > NUM_HOPS) return 0;
    const uint8_t channel = static_cast<uint8_t>(idx * 30 % 235);
    return idx == 3 || idx == 23 || idx == 47 ? channel + 1 : channel;
}

// ---- Packets ----

void put_id(uint8_t *p) {
    p[0] = static_cast<uint8_t>(fs.fixed_id);
    p[1] = static_cast<uint8_t>(fs.fixed_id >> 8);
}

void build_bind_packet() {
    uint8_t *p = fs.packet;
    memset(p, 0, PACKET_LEN);
    const uint8_t idx = static_cast<uint8_t>(fs.state % BIND_PACKETS * 5);
    p[0] = LENGTH_BYTE;
    p[1] = 0x03;
    p[2] = 0x01;
    put_id(p + 3);
    p[5] = idx;
    for (uint8_t i = 0; i < 5; i++) p[6 + i] = get_chan_num(static_cast<uint8_t>(idx + i));
    p[17] = 0x01;
}

uint16_t channel_word(uint8_t ch) {
    const uint8_t count = Model.num_channels < MAX_CHANNELS ? Model.num_channels : MAX_CHANNELS;
    if (Model.proto_opts[OPT_RSSI_CHAN] == RSSI_CHAN_LAST && ch + 1 == count)
        return static_cast<uint16_t>(CC2500_Scale(Telemetry.value[TELEM_FRSKY_RSSI], RSSI_SCALE));
    return static_cast<uint16_t>(CC2500_ChannelValue(ch, WORD_SCALE, MAX_CHANNELS));
}

void build_data_packet() {
    uint8_t *p = fs.packet;
    p[0] = LENGTH_BYTE;
    put_id(p + 1);
    p[3] = fs.counter;
    p[4] = fs.sequence;
    p[5] = 0x01;
    uint16_t words[MAX_CHANNELS];
    for (uint8_t ch = 0; ch < MAX_CHANNELS; ch++) words[ch] = channel_word(ch);
    CC2500_PackNibbles(p + 6, words, 4);
    CC2500_PackNibbles(p + 12, words + 4, 4);
}

// ---- Return link ----

void frsky2way_parse_telem(const uint8_t *p, int len) {
    if (len < 1 + STATUS_BYTES || len != p[RX_LEN] + 1 + STATUS_BYTES || p[RX_LEN] < MIN_LENGTH) return;
    if (!(p[len - 1] & CRC_GOOD)) return;
    if (p[RX_ID_LO] != static_cast<uint8_t>(fs.fixed_id) || p[RX_ID_HI] != static_cast<uint8_t>(fs.fixed_id >> 8)) return;

    const uint8_t gain = static_cast<uint8_t>(Model.proto_opts[OPT_AD2GAIN]);
    FRSKY_SetValue(TELEM_FRSKY_VOLT1, p[RX_A1] * A1_SCALE_NUM / A1_SCALE_DEN);
    FRSKY_SetValue(TELEM_FRSKY_VOLT2, p[RX_A2] * gain * A2_SCALE_NUM / A2_SCALE_DEN);
    FRSKY_SetValue(TELEM_FRSKY_RSSI, p[RX_RSSI]);
    FRSKY_SetLinkQuality(p[len - 2], p[len - 1]);

    // The stream bytes must fit the packet; a gap in the sequence numbers drops a half-read frame.
    const uint8_t stream = p[RX_STREAM_LEN];
    if (p[RX_LEN] < MIN_STREAM_LENGTH || stream == 0 || stream > p[RX_LEN] - MIN_STREAM_LENGTH) return;
    fs.sequence = (fs.sequence + 1) & SEQUENCE_MASK;
    if (p[RX_SEQUENCE] != fs.sequence) {
        FRSKY_ResetHubStream();
        fs.sequence = p[RX_SEQUENCE];
    }
    for (uint8_t i = 0; i < stream; i++) FRSKY_ParseHubStream(p[RX_STREAM + i]);
}

// The receive step of this build: the next stored return packet. The record handed out takes the
// own id for its next turn.
void receive_stored_packet() {
    if (testdata[fs.data] == 0) fs.data = 0;
    uint8_t *record = testdata + fs.data;
    const int len = record[RX_LEN] + 1 + STATUS_BYTES;
    memcpy(fs.packet, record, len);
    put_id(record + RX_ID_LO);
    fs.data = static_cast<uint16_t>(fs.data + len);
    frsky2way_parse_telem(fs.packet, len);
}

// ---- Chip ----

void frsky2way_init(bool bind) {
    CC2500_Reset();
    const CC2500Register trims[] = {
        {CC2500_0C_FSCTRL0, static_cast<uint8_t>(fs.trim.fine)},
        {CC2500_0F_FREQ0, static_cast<uint8_t>(fs.trim.coarse + FREQ0_BASE)},
    };
    const CC2500Register agc[] = {{CC2500_1B_AGCCTRL2, bind ? AGCCTRL2_BIND : AGCCTRL2_DATA}};
    CC2500_WriteRegisters(setup_registers, trims);
    CC2500_WriteRegisters(CC2500_FrskyShared, agc);
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? BIND_ADDRESS : static_cast<uint8_t>(fs.fixed_id));
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x04);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, 0);
    CC2500_WriteReg(CC2500_23_FSCAL3, FSCAL3_TUNED);
    CC2500_Strobe(CC2500_SFRX);
}

void tune(uint8_t channel) {
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    CC2500_WriteReg(CC2500_23_FSCAL3, FSCAL3_TUNED);
}

// ---- Timer callback ----

uint16_t frsky2way_cb() {
    if (fs.state < STATE_BIND_DONE) {
        build_bind_packet();
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_WriteReg(CC2500_0A_CHANNR, 0);
        CC2500_WriteData(fs.packet, PACKET_LEN);
        fs.state++;
        return BIND_DELAY;
    }
    if (fs.state == STATE_BIND_DONE) {
        fs.state = STATE_DATA2;
        PROTOCOL_SetBindState(0);
        frsky2way_init(false);
        fs.counter = 0;
    } else if (fs.state == STATE_RX_START) {
        CC2500_Strobe(CC2500_SRX);
        fs.state = STATE_DATA1;
        return RX_START_DELAY;
    }
    fs.counter = (fs.counter + 1) % HOP_COUNTER_WRAP;
    const uint8_t channel = get_chan_num(fs.counter % NUM_HOPS);
    if (fs.state == STATE_RX_SETUP) {
        CC2500_SetTxRxMode(CC2500_MODE_RX);
        CC2500_Strobe(CC2500_SIDLE);
        tune(channel);
        fs.state = STATE_RX_START;
        return RX_SETUP_DELAY;
    }
    if (fs.state == STATE_DATA1) {
        const int len = CC2500_ReadReceived(fs.packet, FRSKY2WAY_MAX_RECEIVED);
        if (len) frsky2way_parse_telem(fs.packet, len);
        receive_stored_packet();
        CC2500_SetTxRxMode(CC2500_MODE_TX);
        CC2500_SetPower(Model.tx_power);
    }
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_FollowTrim(&fs.trim, Model.proto_opts[OPT_FREQ_FINE], Model.proto_opts[OPT_FREQ_COARSE], FREQ0_BASE);
    tune(channel);
    CC2500_Strobe(CC2500_SFRX);
    build_data_packet();
    CC2500_WriteData(fs.packet, PACKET_LEN);
    return fs.state++ == STATE_DATA3 ? LAST_DATA_DELAY : DATA_DELAY;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    fs.trim.coarse = Model.proto_opts[OPT_FREQ_COARSE];
    fs.trim.fine = Model.proto_opts[OPT_FREQ_FINE];
    fs.fixed_id = static_cast<uint16_t>(CC2500_TxId(TX_ID_SEED));
    fs.sequence = SEQUENCE_START;
    FRSKY_TelemetryStart();
    frsky2way_init(bind);
    if (bind) {
        PROTOCOL_SetBindState(BIND_FOREVER);
        fs.state = STATE_BIND;
    } else {
        fs.state = STATE_BIND_DONE;
    }
    CLOCK_StartTimer(FIRST_DELAY, frsky2way_cb);
}
}  // namespace

uint8_t FRSKY2WAY_ChanNum(uint8_t idx) { return get_chan_num(idx); }

void FRSKY2WAY_ParseTelemetry(const uint8_t *packet, int length) { frsky2way_parse_telem(packet, length); }

uintptr_t FRSKY2WAY_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol frsky2way = {initialize, true};
    return CC2500_Cmds(frsky2way, cmd);
}
