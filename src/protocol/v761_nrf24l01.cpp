// V761: XN297 packets at 1 Mbps, 8 bytes. Binds on every start: four bind packets 15730 apart on the
// data channels at a fixed address. Data every 7060, hopping over three channels from the id.
//
// Data: throttle, rudder, elevator, aileron as bytes 0-255; the switch of channel 5 as bit 0; id
// bytes 0 and 1; sum of bytes 0-6.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t bind_address[5] = {0x34, 0x43, 0x10, 0x10, 0x10};

//                                format       rate            size bind period  dialog channel             period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 8, 4, 15730, 28, NRF24_BIND_ON_HOPS, 7060, 3, 10, 60, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, NRF24_THROTTLE, 0, 255}, {NRF24_F_BYTE, 1, NRF24_RUDDER, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_ELEVATOR, 0, 255}, {NRF24_F_BYTE, 3, NRF24_AILERON, 0, 255},
    {NRF24_F_FLAGS, 4, NRF24_AUX1, 1, 0},      {NRF24_F_ID, 5, 0, 0, 0},
    {NRF24_F_ID, 6, 0, 1, 0},                  {NRF24_F_SUM, 7, 0, 0, 0},
};

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS);
}  // namespace

uintptr_t V761_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
