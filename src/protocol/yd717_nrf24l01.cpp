// YD717: plain packets at 1 Mbps on channel 0x3C, 9 bytes (8 for "XinXun" and "Ni Hui"). Binds on
// every start at a fixed address, 500 apart: with "USE A.ACK" "Yes" until the receiver
// acknowledges a bind packet (the dialog stays up until then), with "No" twenty packets. Data every
// 1000 at the transmitter id.
//
// Data: throttle, rudder, elevator and aileron as bytes 0-255, trims (0x40: three of them, two
// in the 8-byte formats), a flag byte from channels 5-9 (flip, light, picture, video, headless; the
// bits by format), sum of the bytes before it.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_YD717, FORMAT_SKYWLKR, FORMAT_XINXUN, FORMAT_NIHUI, FORMAT_SYMAX4, FORMATS };
constexpr uint8_t CHANNEL = 0x3C;
constexpr uint16_t UNACKED_BIND_PACKETS = 20;

constexpr uint8_t bind_address[5] = {0x65, 0x65, 0x65, 0x65, 0x65};

//                                format       rate            size bind period dialog                 channel  period hops low    span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_1M, 9, 0, 500, NRF24_BIND_UNTIL_DONE, CHANNEL, 1000, 1, CHANNEL, 1, 1, bind_address};

struct Format {
    uint8_t size;
    uint8_t flags[5];  // flip, light, picture, video, headless
};
constexpr Format formats[FORMATS] = {
    {9, {0x01, 0x02, 0x04, 0x08, 0x10}},  // YD717
    {9, {0x10, 0x08, 0x04, 0x02, 0x01}},  // Sky Wlkr
    {8, {0x01, 0x02, 0x04, 0x08, 0x10}},  // XinXun
    {8, {0x01, 0x02, 0x04, 0x08, 0x10}},  // Ni Hui
    {9, {0x40, 0x10, 0x08, 0x04, 0x80}},  // SymaX4
};

constexpr Nrf24Field sticks[] = {
    {NRF24_F_BYTE, 0, NRF24_THROTTLE, 0, 255}, {NRF24_F_BYTE, 1, NRF24_RUDDER, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_ELEVATOR, 0, 255}, {NRF24_F_BYTE, 3, NRF24_AILERON, 0, 255},
    {NRF24_F_CONST, 4, 0, 0x40, 0},            {NRF24_F_CONST, 5, 0, 0x40, 0},
    {NRF24_F_CONST, 6, 0, 0x40, 0},
};

uint8_t format;

void data_packet(uint8_t *p) {
    const Format &f = formats[format];
    NRF24_Build(p, f.size, sticks, sizeof sticks / sizeof sticks[0]);
    // The flag byte follows the trims; the last byte is the sum.
    p[f.size - 2] = NRF24_Flags(NRF24_AUX1, f.flags, 5);
    p[f.size - 1] = NRF24_Sum(p, f.size - 1);
}

void configure(Nrf24Link &l, bool) {
    format = NRF24_Option(0, FORMATS);
    l.packet_size = formats[format].size;
    const bool acks = NRF24_Option(1, 2) == 0;
    l.auto_ack = acks;
    l.bind_end = acks ? NRF24_BIND_ACK : NRF24_BIND_COUNT;
    if (!acks) {
        l.bind_packets = UNACKED_BIND_PACKETS;
        l.bind_dialog = 0;
    }
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = {&profile, nullptr, 0, NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t YD717_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
