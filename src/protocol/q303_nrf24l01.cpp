// Q303: XN297 packets. "Q303": without whitening at 250 kbps, 10 bytes, data every 1500 over four
// hop channels; "CX35", "CX10D", "CX10WD": whitened at 1 Mbps, 11 bytes, every 3000 over sixteen.
// Binds on every start: four bind packets on channel 2 at a fixed address; the channels come from
// the transmitter id.
//
// Data: throttle, rudder, elevator, aileron as bytes 0-255; three trims (0x80); the switches of
// channels 5-8 and 9-11 as bits 0-3 and 0-2 of bytes 7 and 8; ("CX" formats: the format number;)
// sum of the bytes before it.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_Q303, FORMAT_CX35, FORMAT_CX10D, FORMAT_CX10WD, FORMATS };

constexpr uint8_t bind_address[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

//                                   format                  rate              size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile q303_profile = {NRF24_XN297_UNWHITENED, NRF24L01_BR_250K, 10, 4, 1500, 6, 0x02, 1500, 4, 4, 72, 1, bind_address};
constexpr Nrf24Profile cx_profile = {NRF24_XN297, NRF24L01_BR_1M, 11, 4, 3000, 12, 0x02, 3000, 16, 4, 72, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, NRF24_THROTTLE, 0, 255}, {NRF24_F_BYTE, 1, NRF24_RUDDER, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_ELEVATOR, 0, 255}, {NRF24_F_BYTE, 3, NRF24_AILERON, 0, 255},
    {NRF24_F_CONST, 4, 0, 0x80, 0},            {NRF24_F_CONST, 5, 0, 0x80, 0},
    {NRF24_F_CONST, 6, 0, 0x80, 0},            {NRF24_F_FLAGS, 7, NRF24_AUX1, 4, 0},
    {NRF24_F_FLAGS, 8, NRF24_AUX1 + 4, 3, 0},
};

uint8_t format;

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    const uint8_t size = nrf24.link.packet_size;
    if (format != FORMAT_Q303) p[9] = format;
    p[size - 1] = NRF24_Sum(p, size - 1);
}

void configure(Nrf24Link &l, bool) {
    format = NRF24_Option(0, FORMATS);
    NRF24_UseProfile(l, format == FORMAT_Q303 ? q303_profile : cx_profile);
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = {nullptr, layout, sizeof layout / sizeof layout[0], NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t Q303_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
