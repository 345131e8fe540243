// Corona: eight channels to the Corona receivers in three formats, "V1", "V2" and "FDV3", on three
// hop channels that the transmitter id gives. Binding on request sends bind packets on channel 0
// (1400, 187 or 2000 by format, under a binding dialog of 5, 5 or 10 s); a "V2" receiver then
// learns the id from 400 id packets on the hop channels before data starts.
//
// Data packet (18 bytes): 0x11, id (4 bytes, low byte first), eight 12-bit values (channel x 500 /
// 10000 + 1500) as their low bytes and then their high nibbles two to a byte, and a type byte:
// 0x00 + hop step. Bind and id packets: 0x11, id, the three hop channels, nine zeros, then 0x40 +
// format (bind) or 0x80 + hop step (id). Packets go out one a call, on the hop channels in turn;
// the gap after the last of the three is longer: "V1" 4248, 4248, 4991; "V2" 12520, 12520, 13468;
// "FDV3" 4000, 4000, 6000. Bind packets are the format's first gap apart.
#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 8;
constexpr uint8_t PACKET_LEN = 18;
constexpr uint8_t NUM_HOPS = 3;
constexpr uint8_t BIND_CHANNEL = 0;
constexpr uint8_t TYPE_DATA = 0x00, TYPE_BIND = 0x40, TYPE_ID = 0x80;
constexpr uint16_t ID_PACKETS = 400;  // "V2", after binding
constexpr uint16_t FIRST_DELAY = 100;

constexpr CC2500Scale VALUE_SCALE = {500, 1500, 0, 0xFFF};

// Options.
enum : uint8_t { OPT_FORMAT, OPT_FREQ_FINE };
enum Format : uint8_t { FORMAT_V1, FORMAT_V2, FORMAT_FDV3, NUM_FORMATS };

struct FormatInfo {
    uint16_t bind_packets;
    uint32_t bind_ms;  // the binding dialog
    uint16_t delay[NUM_HOPS];  // after a packet on each hop step
};
constexpr FormatInfo formats[NUM_FORMATS] = {
    {1400, 5000, {4248, 4248, 4991}},
    {187, 5000, {12520, 12520, 13468}},
    {2000, 10000, {4000, 4000, 6000}},
};

// Registers 0x00-0x2E in one burst: GDO pins idle (the antenna switch is set after), packets with
// a length byte (at most 17 after it) and CRC, 250 kBaud MSK; FSCTRL0 takes the fine trim.
constexpr uint8_t register_table[47] = {
    0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, PACKET_LEN - 1, 0x04, 0x05, 0x00, 0x00, 0x08, 0x00, 0x5C, 0x4E, 0xC3,
    0x2D, 0x3B, 0x73, 0x23, 0x56, 0x00, 0x07, 0x30, 0x18, 0x1D, 0x1C, 0xC7, 0x00, 0xB2, 0x87, 0x6B,
    0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x00, 0x11, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x88, 0x31, 0x0B,
};

constexpr uint32_t TX_ID_SEED = 0x436F726E;  // "Corn"

enum State : uint8_t { STATE_BIND, STATE_ID, STATE_DATA };

struct Corona {
    uint8_t packet[PACKET_LEN];
    State state;
    Format format;
    uint8_t id[4];
    uint8_t hop[NUM_HOPS];
    uint8_t step;      // hop step of the next packet
    uint16_t counted;  // bind or id packets sent
    int16_t fine;
};
Corona co;

void build_packet(uint8_t type) {
    uint8_t *p = co.packet;
    memset(p, 0, PACKET_LEN);
    p[0] = PACKET_LEN - 1;
    memcpy(p + 1, co.id, sizeof co.id);
    if (type == TYPE_DATA) {
        uint16_t values[MAX_CHANNELS];
        for (uint8_t ch = 0; ch < MAX_CHANNELS; ch++) values[ch] = static_cast<uint16_t>(CC2500_ChannelValue(ch, VALUE_SCALE, MAX_CHANNELS));
        CC2500_PackNibbles(p + 5, values, MAX_CHANNELS);
    } else {
        memcpy(p + 5, co.hop, sizeof co.hop);
    }
    p[PACKET_LEN - 1] = static_cast<uint8_t>(type | (type == TYPE_BIND ? static_cast<uint8_t>(co.format) : co.step));
}

void send(uint8_t channel) {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    CC2500_WriteData(co.packet, PACKET_LEN);
}

uint16_t corona_cb() {
    const FormatInfo &f = formats[co.format];
    if (co.state == STATE_BIND) {
        build_packet(TYPE_BIND);
        send(BIND_CHANNEL);
        if (++co.counted == f.bind_packets) {
            PROTOCOL_SetBindState(0);
            co.counted = 0;
            co.state = co.format == FORMAT_V2 ? STATE_ID : STATE_DATA;
        }
        return f.delay[0];
    }
    if (co.step == 0) CC2500_SetPower(Model.tx_power);
    CC2500_FollowFine(&co.fine, Model.proto_opts[OPT_FREQ_FINE]);
    build_packet(co.state == STATE_ID ? TYPE_ID : TYPE_DATA);
    send(co.hop[co.step]);
    if (co.state == STATE_ID && ++co.counted == ID_PACKETS) co.state = STATE_DATA;
    const uint16_t delay = f.delay[co.step];
    co.step = (co.step + 1) % NUM_HOPS;
    return delay;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    const int16_t format = Model.proto_opts[OPT_FORMAT];
    co.format = format >= 0 && format < NUM_FORMATS ? static_cast<Format>(format) : FORMAT_V1;
    const uint32_t id = CC2500_TxId(TX_ID_SEED);
    for (uint8_t i = 0; i < 4; i++) co.id[i] = static_cast<uint8_t>(id >> 8 * i);
    for (uint8_t i = 0; i < NUM_HOPS; i++) co.hop[i] = static_cast<uint8_t>(co.id[i] % 39 + 40 * i + 2);
    co.step = 0;
    co.counted = 0;
    co.fine = Model.proto_opts[OPT_FREQ_FINE];

    CC2500_Reset();
    uint8_t registers[sizeof register_table];
    memcpy(registers, register_table, sizeof registers);
    registers[CC2500_0C_FSCTRL0] = static_cast<uint8_t>(co.fine);
    CC2500_WriteRegisterMulti(CC2500_00_IOCFG2, registers, sizeof registers);
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SIDLE);

    if (bind) PROTOCOL_SetBindState(formats[co.format].bind_ms);
    co.state = bind ? STATE_BIND : STATE_DATA;
    CLOCK_StartTimer(FIRST_DELAY, corona_cb);
}
}  // namespace

uintptr_t Corona_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol corona = {initialize, false};
    return CC2500_Cmds(corona, cmd);
}
