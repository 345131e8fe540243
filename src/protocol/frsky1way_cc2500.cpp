// Frsky-V8: the one-way FrSky protocol of the V8 receivers. Eight channels, four a packet, as
// 16-bit words; a hop state announced in every packet picks each packet's channel out of 50, so
// the receiver follows without a list; each packet ends in a CRC-8 whose start value depends on
// the transmitter id. Binding on request sends 200 bind packets on channel 0.
//
// Packet (15 bytes): 0x0E, id (15 bits, low byte first), hop state (low byte first), half selector
// (0x0F: channels 1-4, 0xF0: channels 5-8, 0: channels 1-4 again; a cycle of three, so the sticks
// on 1-4 go out twice as often), four channel words (low byte first), CRC-8 of bytes 0-13.
// Bind packet: 0x0E, 0x03, 0x01, id, hop index i (0, 5, ... 45 in turn), the radio channels of
// indices i to i + 4, three zeros, CRC-8 from the bind start value.
#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 8;
constexpr uint8_t CHANNELS_PER_PACKET = 4;
constexpr uint8_t PACKET_LEN = 15;
constexpr uint8_t LENGTH_BYTE = PACKET_LEN - 1;
constexpr uint16_t ID_MASK = 0x7FFF;
constexpr uint16_t BIND_PACKETS = 200;
constexpr uint8_t BIND_CHANNEL = 0;
constexpr uint8_t POWER_EVERY = 5;  // data packets

// Hopping: the state steps by x 170 mod 30323; its low byte mod 50 is the channel index.
constexpr uint16_t HOP_START = 1;
constexpr uint32_t HOP_FACTOR = 170;
constexpr uint32_t HOP_MODULUS = 30323;
constexpr uint8_t NUM_HOP_CHANNELS = 50;
constexpr uint8_t radio_channel(uint8_t index) { return static_cast<uint8_t>(index * 5 + 6); }

constexpr uint8_t selectors[] = {0x0F, 0xF0, 0x00};
constexpr uint8_t first_channel[] = {0, 4, 0};

// CRC-8, polynomial 0x07, most significant bit first. Data packets start it from a value the id
// gives (a reflected CRC, polynomial 0x83, from 0x6B bit-reversed), bind packets from 0x93.
constexpr uint8_t CRC_POLY = 0x07;
constexpr uint8_t BIND_CRC_START = 0x93;
constexpr uint8_t ID_CRC_POLY = 0x83;
constexpr uint8_t ID_CRC_START = 0xD6;  // 0x6B bit-reversed

// Options.
enum : uint8_t { OPT_FREQ_FINE, OPT_FREQ_COARSE };
constexpr int FREQ0_BASE = -99;  // FREQ0 = coarse trim - 99

constexpr uint16_t FIRST_DELAY = 100;
constexpr uint16_t BIND_DELAY = 53460;
constexpr uint16_t DATA_DELAY = 9006;

// Channel words as two-way FrSky's: 1650-2850 for -100..+100 %.
constexpr CC2500Scale WORD_SCALE = {600, 2250, 0, 0xFFFF};

// The chip's own set-up, before the FrSky family's shared registers (AGCCTRL2 as two-way FrSky's
// data set-up); FSCTRL0 and FREQ0 take the trims. Variable packet length with CRC, no address check.
constexpr CC2500Register setup_registers[] = {
    {CC2500_17_MCSM1, 0x0C},    {CC2500_18_MCSM0, 0x18},   {CC2500_06_PKTLEN, 0x19},  {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x05}, {CC2500_3E_PATABLE, 0xFF}, {CC2500_0B_FSCTRL1, 0x08}, {CC2500_0C_FSCTRL0, 0x00},
    {CC2500_0D_FREQ2, 0x5C},    {CC2500_0E_FREQ1, 0x58},   {CC2500_0F_FREQ0, 0x9D},   {CC2500_10_MDMCFG4, 0xAA},
    {CC2500_11_MDMCFG3, 0x10},  {CC2500_12_MDMCFG2, 0x93}, {CC2500_13_MDMCFG1, 0x23}, {CC2500_14_MDMCFG0, 0x7A},
    {CC2500_15_DEVIATN, 0x41},
};
constexpr CC2500Register data_agc[] = {{CC2500_1B_AGCCTRL2, 0x03}};

constexpr uint32_t TX_ID_SEED = 0x46725638;  // "FrV8"

enum State : uint8_t { STATE_BIND, STATE_DATA };

struct FrskyV8 {
    uint8_t packet[PACKET_LEN];
    State state;
    uint16_t fixed_id;
    uint8_t data_crc_start;
    uint16_t hop_state;
    uint16_t bind_count;  // bind packets sent
    uint32_t data_count;  // data packets sent
    CC2500Trim trim;
};
FrskyV8 v8;

uint8_t crc8(uint8_t crc, const uint8_t *data, int length) {
    for (int i = 0; i < length; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) crc = static_cast<uint8_t>(crc & 0x80 ? crc << 1 ^ CRC_POLY : crc << 1);
    }
    return crc;
}

uint8_t data_crc_start(uint16_t id) {
    const uint8_t bytes[] = {static_cast<uint8_t>(id >> 8 & 0x7F), static_cast<uint8_t>(id)};
    uint8_t crc = ID_CRC_START;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; bit++) crc = static_cast<uint8_t>(crc & 1 ? crc >> 1 ^ ID_CRC_POLY : crc >> 1);
    }
    return crc;
}

void put_le(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void build_bind_packet() {
    uint8_t *p = v8.packet;
    memset(p, 0, PACKET_LEN);
    const uint8_t idx = static_cast<uint8_t>(v8.bind_count % (NUM_HOP_CHANNELS / 5) * 5);
    p[0] = LENGTH_BYTE;
    p[1] = 0x03;
    p[2] = 0x01;
    put_le(p + 3, v8.fixed_id);
    p[5] = idx;
    for (uint8_t i = 0; i < 5; i++) p[6 + i] = radio_channel(static_cast<uint8_t>(idx + i));
    p[PACKET_LEN - 1] = crc8(BIND_CRC_START, p, PACKET_LEN - 1);
}

void build_data_packet() {
    uint8_t *p = v8.packet;
    const uint8_t half = static_cast<uint8_t>(v8.data_count % sizeof selectors);
    p[0] = LENGTH_BYTE;
    put_le(p + 1, v8.fixed_id);
    put_le(p + 3, v8.hop_state);
    p[5] = selectors[half];
    for (uint8_t i = 0; i < CHANNELS_PER_PACKET; i++)
        put_le(p + 6 + 2 * i, static_cast<uint16_t>(CC2500_ChannelValue(first_channel[half] + i, WORD_SCALE, MAX_CHANNELS)));
    p[PACKET_LEN - 1] = crc8(v8.data_crc_start, p, PACKET_LEN - 1);
}

void send(uint8_t channel) {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    CC2500_WriteData(v8.packet, PACKET_LEN);
}

uint16_t frsky1way_cb() {
    if (v8.state == STATE_BIND) {
        build_bind_packet();
        send(BIND_CHANNEL);
        if (++v8.bind_count == BIND_PACKETS) {
            PROTOCOL_SetBindState(0);
            v8.state = STATE_DATA;
        }
        return BIND_DELAY;
    }
    if (v8.data_count % POWER_EVERY == 0) CC2500_SetPower(Model.tx_power);
    CC2500_FollowTrim(&v8.trim, Model.proto_opts[OPT_FREQ_FINE], Model.proto_opts[OPT_FREQ_COARSE], FREQ0_BASE);
    build_data_packet();
    send(radio_channel((v8.hop_state & 0xFF) % NUM_HOP_CHANNELS));
    v8.hop_state = static_cast<uint16_t>(v8.hop_state * HOP_FACTOR % HOP_MODULUS);
    v8.data_count++;
    return DATA_DELAY;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    v8.fixed_id = static_cast<uint16_t>(CC2500_TxId(TX_ID_SEED) & ID_MASK);
    v8.data_crc_start = data_crc_start(v8.fixed_id);
    v8.hop_state = HOP_START;
    v8.bind_count = 0;
    v8.data_count = 0;
    v8.trim = {Model.proto_opts[OPT_FREQ_FINE], Model.proto_opts[OPT_FREQ_COARSE]};

    CC2500_Reset();
    const CC2500Register trims[] = {
        {CC2500_0C_FSCTRL0, static_cast<uint8_t>(v8.trim.fine)},
        {CC2500_0F_FREQ0, static_cast<uint8_t>(v8.trim.coarse + FREQ0_BASE)},
    };
    CC2500_WriteRegisters(setup_registers, trims);
    CC2500_WriteRegisters(CC2500_FrskyShared, data_agc);
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SIDLE);

    if (bind) PROTOCOL_SetBindState(BIND_FOREVER);
    v8.state = bind ? STATE_BIND : STATE_DATA;
    CLOCK_StartTimer(FIRST_DELAY, frsky1way_cb);
}
}  // namespace

uintptr_t FRSKY1WAY_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol frsky1way = {initialize, false};
    return CC2500_Cmds(frsky1way, cmd);
}
