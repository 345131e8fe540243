// H8-3D: XN297 packets at 1 Mbps, 20 bytes. Binds on every start: ten bind packets on the data
// channels at a fixed address. Data every 1800 ("H8 3D"), 9340 ("H20H") or 3100 ("H20 Mini",
// "H30 Mini"), hopping over four channels from the transmitter id.
//
// Data: 0x13; id bytes 0-3; four zero bytes; throttle 0-255; rudder, elevator and aileron as sign
// and magnitude; three trims (0x20); the switches of channels 5-11 as bits 0-6; the format number;
// 0; sum of bytes 0-18.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_H8_3D, FORMAT_H20H, FORMAT_H20_MINI, FORMAT_H30_MINI, FORMATS };
constexpr uint16_t period_of_format[FORMATS] = {1800, 9340, 3100, 3100};

constexpr uint8_t bind_address[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};

//                                format       rate            size bind period dialog channel             period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 20, 10, 1800, 18, NRF24_BIND_ON_HOPS, 1800, 4, 6, 64, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_CONST, 0, 0, 0x13, 0},           {NRF24_F_ID, 1, 0, 0, 0},
    {NRF24_F_ID, 2, 0, 1, 0},                 {NRF24_F_ID, 3, 0, 2, 0},
    {NRF24_F_ID, 4, 0, 3, 0},                 {NRF24_F_BYTE, 9, NRF24_THROTTLE, 0, 255},
    {NRF24_F_SIGNMAG, 10, NRF24_RUDDER, 0, 0}, {NRF24_F_SIGNMAG, 11, NRF24_ELEVATOR, 0, 0},
    {NRF24_F_SIGNMAG, 12, NRF24_AILERON, 0, 0}, {NRF24_F_CONST, 13, 0, 0x20, 0},
    {NRF24_F_CONST, 14, 0, 0x20, 0},          {NRF24_F_CONST, 15, 0, 0x20, 0},
    {NRF24_F_FLAGS, 16, NRF24_AUX1, 7, 0},
};

uint8_t format;

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[17] = format;
    p[19] = NRF24_Sum(p, 19);
}

void configure(Nrf24Link &l, bool) {
    format = NRF24_Option(0, FORMATS);
    l.period = period_of_format[format];
    l.bind_period = l.period;
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t H8_3D_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
