// V202: plain packets, 16 bytes, at 1 Mbps (250 kbps with "250kbps"). Binds when "Re-bind" is "Yes"
// or when asked: ten bind packets at a fixed address on the four data channels; then a data packet
// every 4000, hopping over four channels from the transmitter id.
//
// Data: throttle 0-255, rudder, elevator and aileron as sign and magnitude, three centred trims
// (0x40), id bytes 0-3, the switches of channels 5-12 as bits 0-7 of byte 14 ("JXD-506": of byte
// 11, with 0x40 in byte 14), sum of bytes 0-14.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_V202, FORMAT_JXD506 };
constexpr uint8_t SIZE = 16;

constexpr uint8_t bind_address[5] = {0x66, 0x88, 0x68, 0x68, 0x68};

//                                format       rate            size  bind period dialog channel             period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_1M, SIZE, 10, 4000, 20, NRF24_BIND_ON_HOPS, 4000, 4, 10, 64, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, NRF24_THROTTLE, 0, 255},
    {NRF24_F_SIGNMAG, 1, NRF24_RUDDER, 0, 0},
    {NRF24_F_SIGNMAG, 2, NRF24_ELEVATOR, 0, 0},
    {NRF24_F_SIGNMAG, 3, NRF24_AILERON, 0, 0},
    {NRF24_F_CONST, 4, 0, 0x40, 0},
    {NRF24_F_CONST, 5, 0, 0x40, 0},
    {NRF24_F_CONST, 6, 0, 0x40, 0},
    {NRF24_F_ID, 7, 0, 0, 0},
    {NRF24_F_ID, 8, 0, 1, 0},
    {NRF24_F_ID, 9, 0, 2, 0},
    {NRF24_F_ID, 10, 0, 3, 0},
    {NRF24_F_FLAGS, 14, NRF24_AUX1, 8, 0},
    {NRF24_F_SUM, 15, 0, 0, 0},
};

void jxd506_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[11] = p[14];
    p[14] = 0x40;
    p[15] = NRF24_Sum(p, 15);
}

void configure(Nrf24Link &l, bool) {
    if (Model.proto_opts[2] == 1) l.bitrate = NRF24L01_BR_250K;
    if (Model.proto_opts[1] == 1) l.bind = 1;
    if (NRF24_Option(0, 2) == FORMAT_JXD506) l.data_packet = jxd506_packet;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t V202_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
