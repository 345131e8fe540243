// Skyartec: seven channels to the Skyartec receivers on one channel that the 32-bit transmitter id
// gives, together with the sync word and address. The receiver binds to any transmitter it hears
// on the bind settings: for its first 10000 cycles the protocol starts each cycle with a bind
// packet there, without a binding dialog.
//
// A cycle is 12 calls: even calls send, odd calls put the chip to idle; the last call re-applies
// the power. Id bytes (byte 0 the lowest): CHANNR = byte 0, SYNC0 = byte 1, ADDR = byte 2,
// SYNC1 = byte 3, loaded before each data packet; bind packets go out with all four at 0x7D.
// Data packet (20 bytes): 0x13, the address, 0x01, seven channel words (high byte first), the
// XOR of the seven high bytes, the XOR of the seven low bytes, the sum of bytes 1-18.
// Bind packet (12 bytes): 0x0B, 0x7D, 0x01, 0x01, the id (high byte first), three zeros, the sum
// of bytes 1-10.
#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/nrf24l01_family.h"  // the checksums
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 7;
constexpr uint8_t DATA_LEN = 20;
constexpr uint8_t BIND_LEN = 12;
constexpr uint8_t BIND_SETTING = 0x7D;  // channel, sync words and address of binding
constexpr uint16_t BIND_CYCLES = 10000;
constexpr uint8_t CYCLE_CALLS = 12;
constexpr uint16_t FIRST_DELAY = 100;
constexpr uint16_t CALL_DELAY = 3000;

// Words 0..1280: 640 at centre, limited (below -100 % gives 0).
constexpr CC2500Scale WORD_SCALE = {640, 640, 0, 1280};

// Mixed into the id; its bytes also stand in for id bytes that come out 0.
constexpr uint32_t ID_MIX = 0x5B3C7E91;

constexpr CC2500Register setup_registers[] = {
    {CC2500_16_MCSM2, 0x07},    {CC2500_17_MCSM1, 0x30},   {CC2500_18_MCSM0, 0x18},   {CC2500_06_PKTLEN, DATA_LEN - 1},
    {CC2500_07_PKTCTRL1, 0x05}, {CC2500_08_PKTCTRL0, 0x05}, {CC2500_0B_FSCTRL1, 0x09}, {CC2500_0C_FSCTRL0, 0x00},
    {CC2500_0D_FREQ2, 0x5D},    {CC2500_0E_FREQ1, 0x93},   {CC2500_0F_FREQ0, 0xB1},   {CC2500_10_MDMCFG4, 0x2D},
    {CC2500_11_MDMCFG3, 0x20},  {CC2500_12_MDMCFG2, 0x73}, {CC2500_13_MDMCFG1, 0x22}, {CC2500_14_MDMCFG0, 0xF8},
    {CC2500_15_DEVIATN, 0x00},  {CC2500_19_FOCCFG, 0x1D},  {CC2500_1A_BSCFG, 0x1C},   {CC2500_1B_AGCCTRL2, 0xC7},
    {CC2500_1C_AGCCTRL1, 0x00}, {CC2500_1D_AGCCTRL0, 0xB2}, {CC2500_21_FREND1, 0xB6}, {CC2500_22_FREND0, 0x10},
    {CC2500_23_FSCAL3, 0xEA},   {CC2500_24_FSCAL2, 0x0A},  {CC2500_25_FSCAL1, 0x00},  {CC2500_26_FSCAL0, 0x11},
    {CC2500_03_FIFOTHR, 0x07},
};

struct Skyartec {
    uint8_t packet[DATA_LEN];
    uint8_t id[4];  // byte 0 the lowest
    uint8_t call;   // in the cycle, 0-11
    uint16_t cycle;  // cycles completed, counted up to BIND_CYCLES
};
Skyartec sky;

void make_id() {
    uint32_t base;
    if (Model.fixed_id) {
        base = Model.fixed_id;
    } else {
        const uint8_t part = CC2500_ReadReg(CC2500_BURST | CC2500_30_PARTNUM);
        const uint8_t version = CC2500_ReadReg(CC2500_BURST | CC2500_31_VERSION);
        base = static_cast<uint32_t>(part << 8 | version);
    }
    const uint32_t id = base * 65537u ^ ID_MIX;
    for (int i = 0; i < 4; i++) {
        sky.id[i] = static_cast<uint8_t>(id >> 8 * i);
        if (sky.id[i] == 0) sky.id[i] = static_cast<uint8_t>(ID_MIX >> 8 * i);
    }
}

void load_settings(uint8_t channel, uint8_t sync0, uint8_t address, uint8_t sync1) {
    CC2500_WriteReg(CC2500_04_SYNC1, sync1);
    CC2500_WriteReg(CC2500_05_SYNC0, sync0);
    CC2500_WriteReg(CC2500_09_ADDR, address);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
}

void send_bind_packet() {
    uint8_t *p = sky.packet;
    memset(p, 0, BIND_LEN);
    p[0] = BIND_LEN - 1;
    p[1] = BIND_SETTING;
    p[2] = 0x01;
    p[3] = 0x01;
    for (int i = 0; i < 4; i++) p[4 + i] = sky.id[3 - i];
    p[11] = NRF24_Sum(p + 1, 10);
    load_settings(BIND_SETTING, BIND_SETTING, BIND_SETTING, BIND_SETTING);
    CC2500_WriteData(p, BIND_LEN);
}

void send_data_packet() {
    uint8_t *p = sky.packet;
    p[0] = DATA_LEN - 1;
    p[1] = sky.id[2];
    p[2] = 0x01;
    uint8_t high_xor = 0, low_xor = 0;
    for (uint8_t ch = 0; ch < MAX_CHANNELS; ch++) {
        const int32_t word = CC2500_ChannelValue(ch, WORD_SCALE, MAX_CHANNELS);
        p[3 + 2 * ch] = static_cast<uint8_t>(word >> 8);
        p[4 + 2 * ch] = static_cast<uint8_t>(word);
        high_xor ^= p[3 + 2 * ch];
        low_xor ^= p[4 + 2 * ch];
    }
    p[17] = high_xor;
    p[18] = low_xor;
    p[19] = NRF24_Sum(p + 1, 18);
    load_settings(sky.id[0], sky.id[1], sky.id[2], sky.id[3]);
    CC2500_WriteData(p, DATA_LEN);
}

uint16_t skyartec_cb() {
    if (sky.call % 2) {
        CC2500_Strobe(CC2500_SIDLE);
        if (sky.call == CYCLE_CALLS - 1) {
            CC2500_SetPower(Model.tx_power);
            if (sky.cycle < BIND_CYCLES) sky.cycle++;
        }
    } else if (sky.call == 0 && sky.cycle < BIND_CYCLES) {
        send_bind_packet();
    } else {
        send_data_packet();
    }
    sky.call = (sky.call + 1) % CYCLE_CALLS;
    return CALL_DELAY;
}

// Binding needs no request: init and bind both start again with the bind cycles.
void initialize(bool) {
    CLOCK_StopTimer();
    CC2500_Reset();
    CC2500_WriteRegisters(setup_registers);
    make_id();
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SIDLE);
    sky.call = 0;
    sky.cycle = 0;
    CLOCK_StartTimer(FIRST_DELAY, skyartec_cb);
}
}  // namespace

uintptr_t SKYARTEC_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol skyartec = {initialize, false};
    return CC2500_Cmds(skyartec, cmd);
}
