// SymaX: the model of the nRF24L01 family. Plain packets at 250 kbps (1 Mbps for the X5C format),
// a first packet on channel 8, five bind packets at a fixed address, then data every 4000 with two
// packets on each of four channels derived from the transmitter address (X5C: fixed channels).
#include <string.h>

#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t STD_SIZE = 10;
constexpr uint8_t X5C_SIZE = 16;
constexpr uint16_t PERIOD = 4000;
constexpr uint16_t BIND_PACKETS = 5;
constexpr uint32_t BIND_DIALOG = 17;
constexpr uint8_t FIRST_CHANNEL = 8;
constexpr uint8_t ADDRESS_TAIL = 0xA2;  // last byte of a derived address

// Fifteen bytes, a length that neither data format uses, so it is sent with its own sizeof and not
// with packet_size.
constexpr uint8_t first_packet[15] = {0xF9, 0x96, 0x82, 0x1B, 0x20, 0x08, 0x08, 0xF2, 0x7D, 0xEF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t bind_address_std[5] = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr uint8_t bind_address_x5c[5] = {0x6D, 0x6A, 0x73, 0x73, 0x73};
constexpr uint8_t bind_chans_std[4] = {0x4B, 0x30, 0x40, 0x20};
constexpr uint8_t bind_chans_x5c[16] = {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36,
                                        0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18};
constexpr uint8_t data_chans_x5c[15] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                        0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};
constexpr uint8_t start_chans_1[4] = {0x0A, 0x1A, 0x2A, 0x3A};
constexpr uint8_t start_chans_2[4] = {0x2A, 0x0A, 0x42, 0x22};
constexpr uint8_t start_chans_3[4] = {0x1A, 0x3A, 0x12, 0x32};
constexpr uint8_t chans_1e[4] = {0x21, 0x41, 0x18, 0x38};
constexpr uint8_t chans_1f[4] = {0x21, 0x41, 0x19, 0x39};

// Flags from channels 6-9.
enum : uint8_t { FLAG_FLIP = 0x01, FLAG_VIDEO = 0x02, FLAG_PICTURE = 0x04, FLAG_HEADLESS = 0x08 };
// The order ties inputs to flags: the second input is the picture and the third the video,
// although FLAG_VIDEO is the lower bit. Sorting by bit value would swap them.
constexpr uint8_t flag_bits[4] = {FLAG_FLIP, FLAG_PICTURE, FLAG_VIDEO, FLAG_HEADLESS};

// rx_tx_addr is filled and used in the standard format only; X5C takes its address from a
// constant.
struct SymaX {
    uint8_t x5c;
    uint8_t rx_tx_addr[5];
};
SymaX symax;

struct Controls {
    uint8_t throttle, rudder, elevator, aileron, flags;
};

Controls read_controls() {
    return {NRF24_Unsigned(2), NRF24_SignMagnitude(3), NRF24_SignMagnitude(1), NRF24_SignMagnitude(0),
            NRF24_Flags(5, flag_bits, 4)};
}

// Bytes 0-8 must be final before this runs. For address 11 22 33 44 A2 (hex) a bind packet's
// address bytes XOR to E6, the three AA bytes make it 4C, and adding 55 gives A1.
uint8_t checksum_std(const uint8_t *p) { return static_cast<uint8_t>(NRF24_Xor(p, 9) + 0x55); }

// Only the low five bits of the address byte count, and they pick one of four ranges. Exactly four
// channels are written.
void set_channels(uint8_t *chans, uint8_t address) {
    const uint8_t a = address & 0x1F;
    if (a < 0x10) {
        // 6 is treated as 7, so both give 0x11, 0x21, 0x31 and 0x41.
        for (int i = 0; i < 4; i++) chans[i] = static_cast<uint8_t>(start_chans_1[i] + (a == 6 ? 7 : a));
    } else if (a < 0x18) {
        for (int i = 0; i < 4; i++) chans[i] = static_cast<uint8_t>(start_chans_2[i] + (address & 7));
        // For 0x16 the sums are 0x30, 0x10, 0x48 and 0x28; the first two then become 0x31 and
        // 0x11.
        if (a == 0x16) chans[0]++, chans[1]++;
    } else if (a < 0x1E) {
        for (int i = 0; i < 4; i++) chans[i] = static_cast<uint8_t>(start_chans_3[i] + (address & 7));
    } else {
        // 0x1F matches what start_chans_3 plus 7 would give. 0x1E is start_chans_3 plus 6 with the
        // first two raised by one, as for 0x16.
        memcpy(chans, a == 0x1E ? chans_1e : chans_1f, 4);
    }
}

void bind_packet_std(uint8_t *p) {
    // The address goes out last byte first, so p[0] is ADDRESS_TAIL and p[4] the byte that selects
    // the channels. The packet holds no channel numbers.
    for (int i = 0; i < 5; i++) p[i] = symax.rx_tx_addr[4 - i];
    p[5] = p[6] = p[7] = 0xAA;
    p[8] = 0x00;
    p[9] = checksum_std(p);
}

void data_packet_std(uint8_t *p) {
    const Controls c = read_controls();
    p[0] = c.throttle;
    p[1] = c.elevator;
    p[2] = c.rudder;
    p[3] = c.aileron;
    p[4] = static_cast<uint8_t>((c.flags & FLAG_VIDEO ? 0x80 : 0) | (c.flags & FLAG_PICTURE ? 0x40 : 0));
    // The shift moves the sign from bit 7 to bit 5 and keeps the top five magnitude bits: 0xC0
    // becomes 0x30. Bits 6 and 7 are thus free, always set here and used for flags in the next two
    // bytes.
    p[5] = static_cast<uint8_t>(c.elevator >> 2 | 0xC0);
    p[6] = static_cast<uint8_t>(c.rudder >> 2 | (c.flags & FLAG_FLIP ? 0x40 : 0));
    p[7] = static_cast<uint8_t>(c.aileron >> 2 | (c.flags & FLAG_HEADLESS ? 0x80 : 0));
    p[8] = 0x00;
    p[9] = checksum_std(p);
}

void bind_packet_x5c(uint8_t *p) {
    memset(p, 0, X5C_SIZE);
    p[7] = 0xAE;
    p[8] = 0xA9;
    p[14] = 0xC0;
    // A precomputed sum of bytes 0-14: 0xAE + 0xA9 + 0xC0 = 0x217, low byte 0x17. It must change
    // with any of them.
    p[15] = 0x17;
}

// Trim byte of a stick byte.
uint8_t trim_x5c(uint8_t v) { return static_cast<uint8_t>((v & 0x80 ? (255 - v) / 4 : (v + 128) / 4) + 32); }

void data_packet_x5c(uint8_t *p) {
    const Controls c = read_controls();
    memset(p, 0, X5C_SIZE);
    p[0] = c.throttle;
    p[1] = c.rudder;
    p[2] = c.elevator ^ 0x80;
    p[3] = c.aileron;
    // Each trim is computed from the opposite sign of the stick byte sent. With the sign bit clear
    // trim_x5c gives 64 to 95, with it set 63 down to 32, so a rudder of 0x7F gives 32 and 0xFF
    // gives 95.
    p[4] = trim_x5c(c.rudder ^ 0x80);
    p[5] = trim_x5c(c.elevator);
    p[6] = trim_x5c(c.aileron ^ 0x80);
    p[7] = 0xAE;
    p[8] = 0xA9;
    // FLAG_FLIP is used as it stands because its value is also its packet bit; the other flags are
    // mapped. Headless is not sent in this format.
    p[14] = static_cast<uint8_t>((c.flags & FLAG_VIDEO ? 0x10 : 0) | (c.flags & FLAG_PICTURE ? 0x08 : 0) | (c.flags & FLAG_FLIP) | 0x04);
    p[15] = NRF24_Sum(p, 15);
}

// Reads bitrate and bind address from the link, so configure must have filled them first.
void setup_chip() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(NRF24L01_MODE_TX);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    // Two-byte CRC with the power-up bit still clear.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x3F);
    // Five-byte addresses, matching the five bytes written to TX_ADDR below.
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0xFF);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, FIRST_CHANNEL);
    NRF24L01_SetBitrate(nrf24.link.bitrate);
    NRF24L01_SetPower(Model.tx_power);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
    NRF24L01_WriteReg(NRF24L01_08_OBSERVE_TX, 0x00);
    NRF24L01_WriteReg(NRF24L01_09_CD, 0x00);
    for (uint8_t pipe = 0; pipe < 4; pipe++) NRF24L01_WriteReg(static_cast<uint8_t>(NRF24L01_0C_RX_ADDR_P2 + pipe), static_cast<uint8_t>(0xC3 + pipe));
    for (uint8_t reg = NRF24L01_11_RX_PW_P0; reg <= NRF24L01_16_RX_PW_P5; reg++) NRF24L01_WriteReg(reg, STD_SIZE);
    NRF24L01_WriteReg(NRF24L01_17_FIFO_STATUS, 0x00);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, nrf24.link.bind_address, 5);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_FlushTx();
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x0E);
    NRF24L01_ReadReg(NRF24L01_00_CONFIG);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    // Differs from the write before it only in the power-up bit, so the chip powers up once its
    // registers are set.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
}

uint16_t send_first_packet() {
    // Drops any payload still queued, which would otherwise go out ahead of this one.
    NRF24L01_FlushTx();
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, FIRST_CHANNEL);
    NRF24L01_WritePayload(first_packet, sizeof first_packet);
    return 1;
}

void configure(Nrf24Link &l, bool) {
    symax.x5c = Model.proto_opts[0] == 1;
    l.format = NRF24_PLAIN;
    // Two-byte CRC, powered up, transmit mode, with the data-sent interrupt masked.
    l.config = 0x2E;
    l.bitrate = symax.x5c ? NRF24L01_BR_1M : NRF24L01_BR_250K;
    l.packet_size = symax.x5c ? X5C_SIZE : STD_SIZE;
    l.bind_packets = BIND_PACKETS;
    l.bind_period = PERIOD;
    l.bind_dialog = BIND_DIALOG;
    l.period = PERIOD;
    l.packets_per_channel = 2;
    if (symax.x5c) {
        memcpy(l.bind_address, bind_address_x5c, 5);
        // Data stays on the bind address, so nothing in the address or channels differs between
        // X5C transmitters.
        memcpy(l.tx_addr, bind_address_x5c, 5);
        memcpy(l.bind_channels, bind_chans_x5c, sizeof bind_chans_x5c);
        l.num_bind_channels = sizeof bind_chans_x5c;
        memcpy(l.channels, data_chans_x5c, sizeof data_chans_x5c);
        l.num_channels = sizeof data_chans_x5c;
        l.bind_packet = bind_packet_x5c;
        l.data_packet = data_packet_x5c;
    } else {
        // The address must be complete before it is copied to tx_addr and its first byte passed to
        // set_channels.
        NRF24_GenerateId(symax.rx_tx_addr, 4);
        symax.rx_tx_addr[4] = ADDRESS_TAIL;
        memcpy(l.bind_address, bind_address_std, 5);
        memcpy(l.tx_addr, symax.rx_tx_addr, 5);
        memcpy(l.bind_channels, bind_chans_std, sizeof bind_chans_std);
        l.num_bind_channels = sizeof bind_chans_std;
        set_channels(l.channels, symax.rx_tx_addr[0]);
        l.num_channels = 4;
        l.bind_packet = bind_packet_std;
        l.data_packet = data_packet_std;
    }
    l.setup_chip = setup_chip;
    l.first = send_first_packet;
}

// No profile or field layout is given: configure fills the link itself and supplies its own packet
// builders.
constexpr Nrf24Member member = {nullptr, nullptr, 0, NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t SYMAX_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
