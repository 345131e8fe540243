// S-FHSS: eight channels, four a packet, to the S-FHSS receivers, hopping over 30 channels by a
// step (the hop code) chosen at random on every start. The receiver binds to the first transmitter
// it hears, so there are no bind packets: every start is a binding. Each of the 30 channels is
// calibrated once at start, one a call, and its calibration restored on every hop.
//
// A data cycle: the packet with channels 1-4 (1630), the packet with channels 5-8 (2020, then the
// hop), the trims, the power and the next channel (3150). Every 64th cycle the two packets carry
// the failsafe values instead of the positions.
// Packet (13 bytes, fixed length): 0x81, id (low byte first), hop code x 8 + failsafe flag x 2 +
// half (0: channels 1-4, 1: 5-8), channel index, four 12-bit values as their low bytes and then
// their high nibbles two to a byte, the cycle count (low byte), the XOR of bytes 0-11. A value is
// 1520 - channel x 410 / 10000, limited to 905..2135; a failsafe value is the failsafe percent on
// the same scale, or 0 (hold) for a channel without failsafe.
#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/nrf24l01_family.h"  // the checksums
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 8;
constexpr uint8_t CHANNELS_PER_PACKET = 4;
constexpr uint8_t PACKET_LEN = 13;
constexpr uint8_t PACKET_TYPE = 0x81;
constexpr uint8_t NUM_HOPS = 30;
constexpr uint8_t HOP_WRAP = 31;
constexpr uint8_t NUM_HOP_CODES = 28;
constexpr uint8_t radio_channel(uint8_t index) { return static_cast<uint8_t>(index * 6 + 16); }
constexpr uint8_t FAILSAFE_EVERY = 64;  // cycles
constexpr uint8_t FLAG_FAILSAFE = 0x02;
constexpr uint16_t NO_FAILSAFE = 0;  // the receiver holds the channel
constexpr int MAX_RUN = 3;  // equal bits in a row in the id

constexpr uint16_t FIRST_DELAY = 10000;
constexpr uint16_t CALIBRATE_DELAY = 2000;
constexpr uint16_t PACKET1_DELAY = 1630;
constexpr uint16_t PACKET2_DELAY = 2020;
constexpr uint16_t TUNE_DELAY = 3150;

constexpr CC2500Scale VALUE_SCALE = {-410, 1520, 905, 2135};

// Options.
enum : uint8_t { OPT_FREQ_FINE, OPT_FREQ_COARSE };
constexpr int FREQ0_BASE = 0xC4;  // FREQ0 = coarse trim + this

constexpr CC2500Register setup_registers[] = {
    {CC2500_02_IOCFG0, 0x06},   {CC2500_00_IOCFG2, 0x29},   {CC2500_17_MCSM1, 0x0C},   {CC2500_18_MCSM0, 0x08},
    {CC2500_06_PKTLEN, PACKET_LEN}, {CC2500_07_PKTCTRL1, 0x04}, {CC2500_08_PKTCTRL0, 0x04}, {CC2500_3E_PATABLE, 0xFF},
    {CC2500_0B_FSCTRL1, 0x06},  {CC2500_0C_FSCTRL0, 0x00},  {CC2500_0D_FREQ2, 0x5C},   {CC2500_0E_FREQ1, 0x4E},
    {CC2500_0F_FREQ0, 0xC4},    {CC2500_10_MDMCFG4, 0x7C},  {CC2500_11_MDMCFG3, 0x43}, {CC2500_12_MDMCFG2, 0x03},
    {CC2500_13_MDMCFG1, 0x23},  {CC2500_14_MDMCFG0, 0x3B},  {CC2500_15_DEVIATN, 0x44}, {CC2500_19_FOCCFG, 0x16},
    {CC2500_1A_BSCFG, 0x6C},    {CC2500_1B_AGCCTRL2, 0x03}, {CC2500_1C_AGCCTRL1, 0x40}, {CC2500_1D_AGCCTRL0, 0x91},
    {CC2500_21_FREND1, 0x56},   {CC2500_22_FREND0, 0x10},   {CC2500_23_FSCAL3, 0xA9},  {CC2500_24_FSCAL2, 0x0A},
    {CC2500_25_FSCAL1, 0x00},   {CC2500_26_FSCAL0, 0x11},   {CC2500_29_FSTEST, 0x59},  {CC2500_2C_TEST2, 0x88},
    {CC2500_2D_TEST1, 0x31},    {CC2500_2E_TEST0, 0x0B},    {CC2500_03_FIFOTHR, 0x07}, {CC2500_09_ADDR, 0x00},
};

constexpr uint32_t TX_ID_SEED = 0x53464853;  // "SFHS"

enum State : uint8_t { STATE_CALIBRATE, STATE_TUNE, STATE_PACKET1, STATE_PACKET2 };

struct Sfhss {
    uint8_t packet[PACKET_LEN];
    State state;
    uint16_t fixed_id;
    uint8_t hop_code;
    uint8_t index;  // current channel index, 0-29
    uint8_t calibrated;
    uint8_t channels[NUM_HOPS];
    CC2500Cal cal[NUM_HOPS];
    uint32_t cycle;
    CC2500Trim trim;
};
Sfhss sf;

// More than three equal bits in a row are broken up, from the top bit down.
uint16_t break_runs(uint16_t id) {
    int run = 1;
    for (int bit = 14; bit >= 0; bit--) {
        if ((id >> bit & 1) != (id >> (bit + 1) & 1)) {
            run = 1;
        } else if (++run > MAX_RUN) {
            id = static_cast<uint16_t>(id ^ 1 << bit);
            run = 1;
        }
    }
    return id;
}

uint8_t next_index(uint8_t index) {
    const uint8_t step = static_cast<uint8_t>(sf.hop_code + 2);
    uint8_t next = static_cast<uint8_t>(index + step);
    if (next == NUM_HOPS) next = static_cast<uint8_t>(next + step);  // channel 30 does not exist
    return next >= NUM_HOPS ? static_cast<uint8_t>(next - HOP_WRAP) : next;
}

uint16_t failsafe_value(uint8_t ch) {
    if (ch >= Model.num_channels || !(Model.limits[ch].flags & CH_FAILSAFE_EN)) return NO_FAILSAFE;
    return static_cast<uint16_t>(CC2500_Scale(Model.limits[ch].failsafe * 100, VALUE_SCALE));
}

void send_packet(uint8_t half) {
    uint8_t *p = sf.packet;
    const bool failsafe = sf.cycle % FAILSAFE_EVERY == FAILSAFE_EVERY - 1;
    p[0] = PACKET_TYPE;
    p[1] = static_cast<uint8_t>(sf.fixed_id);
    p[2] = static_cast<uint8_t>(sf.fixed_id >> 8);
    p[3] = static_cast<uint8_t>(sf.hop_code << 3 | (failsafe ? FLAG_FAILSAFE : 0) | half);
    p[4] = sf.index;
    uint16_t values[CHANNELS_PER_PACKET];
    for (uint8_t i = 0; i < CHANNELS_PER_PACKET; i++) {
        const uint8_t ch = static_cast<uint8_t>(half * CHANNELS_PER_PACKET + i);
        values[i] = failsafe ? failsafe_value(ch) : static_cast<uint16_t>(CC2500_ChannelValue(ch, VALUE_SCALE, MAX_CHANNELS));
    }
    CC2500_PackNibbles(p + 5, values, CHANNELS_PER_PACKET);
    p[11] = static_cast<uint8_t>(sf.cycle);
    p[12] = NRF24_Xor(p, PACKET_LEN - 1);
    CC2500_WriteData(p, PACKET_LEN);
}

uint16_t sfhss_cb() {
    switch (sf.state) {
    case STATE_CALIBRATE:
        if (CC2500_CalibrateStep(&sf.calibrated, sf.channels, sf.cal, NUM_HOPS)) return CALIBRATE_DELAY;
        sf.state = STATE_TUNE;
        [[fallthrough]];
    case STATE_TUNE:
        CC2500_TuneCalibrated(sf.channels[sf.index], sf.cal[sf.index]);
        CC2500_FollowTrim(&sf.trim, Model.proto_opts[OPT_FREQ_FINE], Model.proto_opts[OPT_FREQ_COARSE], FREQ0_BASE);
        CC2500_SetPower(Model.tx_power);
        sf.state = STATE_PACKET1;
        return TUNE_DELAY;
    case STATE_PACKET1:
        send_packet(0);
        sf.state = STATE_PACKET2;
        return PACKET1_DELAY;
    default:
        send_packet(1);
        sf.index = next_index(sf.index);
        sf.cycle++;
        sf.state = STATE_TUNE;
        return PACKET2_DELAY;
    }
}

// Binding needs no request: init and bind both start afresh, with a new hop code.
void initialize(bool) {
    CLOCK_StopTimer();
    sf.fixed_id = break_runs(static_cast<uint16_t>(CC2500_TxId(TX_ID_SEED)));
    sf.hop_code = static_cast<uint8_t>(rand32() % NUM_HOP_CODES);
    sf.index = 0;
    sf.calibrated = 0;
    sf.cycle = 0;
    for (uint8_t i = 0; i < NUM_HOPS; i++) sf.channels[i] = radio_channel(i);
    sf.trim = {Model.proto_opts[OPT_FREQ_FINE], Model.proto_opts[OPT_FREQ_COARSE]};

    CC2500_Reset();
    const CC2500Register trims[] = {
        {CC2500_0C_FSCTRL0, static_cast<uint8_t>(sf.trim.fine)},
        {CC2500_0F_FREQ0, static_cast<uint8_t>(sf.trim.coarse + FREQ0_BASE)},
    };
    CC2500_WriteRegisters(setup_registers, trims);
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    CC2500_SetPower(Model.tx_power);
    sf.state = STATE_CALIBRATE;
    CLOCK_StartTimer(FIRST_DELAY, sfhss_cb);
}
}  // namespace

uintptr_t SFHSS_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol sfhss = {initialize, false};
    return CC2500_Cmds(sfhss, cmd);
}
