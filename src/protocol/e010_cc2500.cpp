// E010: the E010 and Phoenix quadcopters' XN297 receivers, sent from the CC2500. The CC2500 sends
// each packet as raw bytes (no preamble, sync word, CRC or whitening of its own): the XN297
// preamble 71 0F 55, then the XN297 air bytes of the XN297 emulation (address and payload
// whitened and bit-reversed, the XN297 CRC). Its channels are 333 kHz apart, so a channel number
// x 3 is the nRF24L01 channel of the same frequency.
//
// Binds on every start: 20 bind packets at the bind address 6D 6A 77 77 77, two on each of the
// bind channels 0x36, 0x3E, 0x46 and 0x2E in turn; then data at the address of the transmitter id
// (its two bytes, then 77 77 77), two packets on each of its four channels. One packet every 150.
// The transmitter id and its channels are one of eight stored sets, picked by the fixed id's low
// three bits.
//
// Payload (16 bytes, as the E010 and Phoenix formats of MJXq on the nRF24L01 send it): throttle
// 0-255; rudder, elevator and aileron as sign and magnitude (channel x 127 / 10000); three trims
// (0x40); the two id bytes; the switches of channels 5-8 and 9-12 as bits 0-3 of bytes 9 and 10;
// three zeros; the format (5 "E010", 6 "Phoenix"); the sum of bytes 0-14. Bind packets carry the
// same.
#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t PAYLOAD_LEN = 16;
constexpr uint8_t ADDRESS_LEN = 5;
constexpr uint8_t preamble[] = {0x71, 0x0F, 0x55};
constexpr uint8_t AIR_LEN = sizeof preamble + ADDRESS_LEN + PAYLOAD_LEN + 2;  // with the XN297 CRC
constexpr uint8_t NUM_HOPS = 4;
constexpr uint8_t PACKETS_PER_CHANNEL = 2;
constexpr uint8_t BIND_PACKETS = 20;
constexpr uint8_t CHANNEL_FACTOR = 3;  // nRF24L01 channels of 1 MHz in CC2500 channels

constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t PACKET_DELAY = 150;

constexpr uint8_t bind_address[ADDRESS_LEN] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
constexpr uint8_t bind_channels[NUM_HOPS] = {0x36, 0x3E, 0x46, 0x2E};

// The stored transmitter ids and their channels (nRF24L01 numbering).
struct TxId {
    uint8_t id[2];
    uint8_t channels[NUM_HOPS];
};
constexpr TxId tx_ids[8] = {
    {{0x4F, 0x1C}, {0x3A, 0x35, 0x4A, 0x45}}, {{0x90, 0x1C}, {0x2E, 0x36, 0x3E, 0x46}},
    {{0x24, 0x36}, {0x32, 0x3E, 0x42, 0x4E}}, {{0x7A, 0x40}, {0x2E, 0x3C, 0x3E, 0x4C}},
    {{0x61, 0x31}, {0x2F, 0x3B, 0x3F, 0x4B}}, {{0x5D, 0x37}, {0x33, 0x3B, 0x43, 0x4B}},
    {{0xFD, 0x4F}, {0x30, 0x38, 0x40, 0x48}}, {{0x86, 0x3C}, {0x34, 0x3E, 0x44, 0x4E}},
};

// Options.
enum : uint8_t { OPT_FORMAT, OPT_FREQ_FINE };
constexpr uint8_t format_bytes[] = {5, 6};  // "E010", "Phoenix"

// Raw 2-FSK at 250 kBaud without the chip's own packet handling; channel spacing 333 kHz.
constexpr CC2500Register setup_registers[] = {
    {CC2500_02_IOCFG0, 0x06},   {CC2500_00_IOCFG2, 0x06},   {CC2500_17_MCSM1, 0x0C},   {CC2500_18_MCSM0, 0x18},
    {CC2500_06_PKTLEN, AIR_LEN}, {CC2500_07_PKTCTRL1, 0x00}, {CC2500_08_PKTCTRL0, 0x00}, {CC2500_3E_PATABLE, 0xFF},
    {CC2500_0B_FSCTRL1, 0x0A},  {CC2500_0C_FSCTRL0, 0x00},  {CC2500_0D_FREQ2, 0x5C},   {CC2500_0E_FREQ1, 0x4F},
    {CC2500_0F_FREQ0, 0x4E},    {CC2500_10_MDMCFG4, 0x2D},  {CC2500_11_MDMCFG3, 0x3B}, {CC2500_12_MDMCFG2, 0x00},
    {CC2500_13_MDMCFG1, 0x03},  {CC2500_14_MDMCFG0, 0xA4},  {CC2500_15_DEVIATN, 0x62}, {CC2500_19_FOCCFG, 0x16},
    {CC2500_1A_BSCFG, 0x6C},    {CC2500_1B_AGCCTRL2, 0x43}, {CC2500_1C_AGCCTRL1, 0x40}, {CC2500_1D_AGCCTRL0, 0x91},
    {CC2500_21_FREND1, 0x56},   {CC2500_22_FREND0, 0x10},   {CC2500_23_FSCAL3, 0xA9},  {CC2500_24_FSCAL2, 0x0A},
    {CC2500_25_FSCAL1, 0x00},   {CC2500_26_FSCAL0, 0x11},   {CC2500_29_FSTEST, 0x59},  {CC2500_2C_TEST2, 0x88},
    {CC2500_2D_TEST1, 0x31},    {CC2500_2E_TEST0, 0x0B},    {CC2500_03_FIFOTHR, 0x07}, {CC2500_09_ADDR, 0x00},
};

struct E010 {
    uint8_t air[AIR_LEN];
    uint8_t payload[PAYLOAD_LEN];
    const TxId *tx;
    uint8_t address[ADDRESS_LEN];  // data address
    uint8_t format;
    uint8_t sent;  // packets since the start, counted up to BIND_PACKETS
    uint8_t slot;  // packets on the channels of this phase, 0-7
    int16_t fine;
};
E010 e0;

void build_payload() {
    uint8_t *p = e0.payload;
    memset(p, 0, PAYLOAD_LEN);
    p[0] = NRF24_Unsigned(NRF24_THROTTLE);
    p[1] = NRF24_SignMagnitude(NRF24_RUDDER);
    p[2] = NRF24_SignMagnitude(NRF24_ELEVATOR);
    p[3] = NRF24_SignMagnitude(NRF24_AILERON);
    p[4] = p[5] = p[6] = 0x40;
    p[7] = e0.tx->id[0];
    p[8] = e0.tx->id[1];
    p[9] = NRF24_Switches(NRF24_AUX1, 4);
    p[10] = NRF24_Switches(NRF24_AUX1 + 4, 4);
    p[14] = e0.format;
    p[15] = NRF24_Sum(p, 15);
}

void send(const uint8_t *address, uint8_t channel) {
    build_payload();
    memcpy(e0.air, preamble, sizeof preamble);
    XN297_Encode(e0.air + sizeof preamble, address, ADDRESS_LEN, e0.payload, PAYLOAD_LEN, true, true);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_FollowFine(&e0.fine, Model.proto_opts[OPT_FREQ_FINE]);
    CC2500_WriteReg(CC2500_0A_CHANNR, static_cast<uint8_t>(channel * CHANNEL_FACTOR));
    CC2500_WriteData(e0.air, AIR_LEN);
}

uint16_t e010_cb() {
    const bool binding = e0.sent < BIND_PACKETS;
    const uint8_t hop = e0.slot / PACKETS_PER_CHANNEL;
    if (binding)
        send(bind_address, bind_channels[hop]);
    else
        send(e0.address, e0.tx->channels[hop]);
    e0.slot = (e0.slot + 1) % (NUM_HOPS * PACKETS_PER_CHANNEL);
    if (binding && ++e0.sent == BIND_PACKETS) {
        PROTOCOL_SetBindState(0);
        e0.slot = 0;
    }
    if (e0.slot == 0) CC2500_SetPower(Model.tx_power);
    return PACKET_DELAY;
}

// Binding needs no request: init and bind both bind again.
void initialize(bool) {
    CLOCK_StopTimer();
    e0.tx = &tx_ids[Model.fixed_id & 7];
    memcpy(e0.address, e0.tx->id, sizeof e0.tx->id);
    memcpy(e0.address + sizeof e0.tx->id, bind_address + sizeof e0.tx->id, ADDRESS_LEN - sizeof e0.tx->id);
    const int16_t format = Model.proto_opts[OPT_FORMAT];
    e0.format = format_bytes[format == 1 ? 1 : 0];
    e0.sent = 0;
    e0.slot = 0;
    e0.fine = Model.proto_opts[OPT_FREQ_FINE];

    CC2500_Reset();
    const CC2500Register fine[] = {{CC2500_0C_FSCTRL0, static_cast<uint8_t>(e0.fine)}};
    CC2500_WriteRegisters(setup_registers, fine);
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    CC2500_SetPower(Model.tx_power);
    PROTOCOL_SetBindState(BIND_FOREVER);
    CLOCK_StartTimer(FIRST_DELAY, e010_cb);
}
}  // namespace

uintptr_t E010_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol e010 = {initialize, false};
    return CC2500_Cmds(e010, cmd);
}
