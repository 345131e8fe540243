// E016H: XN297 packets at 1 Mbps, 10 bytes. Binds on every start: four bind packets on channel 80 at
// the address "ZSF01". Data every 4080, hopping over four channels from the transmitter id.
//
// Data: the switches of channels 5-8 as bits 0-3; throttle, aileron, elevator, rudder as bytes
// 0-255; id bytes 0 and 1; a trim (0x80); 0; sum of bytes 0-8.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t bind_address[5] = {'Z', 'S', 'F', '0', '1'};

//                                format       rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 10, 4, 4080, 16, 80, 4080, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_FLAGS, 0, NRF24_AUX1, 4, 0},     {NRF24_F_BYTE, 1, NRF24_THROTTLE, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_AILERON, 0, 255}, {NRF24_F_BYTE, 3, NRF24_ELEVATOR, 0, 255},
    {NRF24_F_BYTE, 4, NRF24_RUDDER, 0, 255},  {NRF24_F_ID, 5, 0, 0, 0},
    {NRF24_F_ID, 6, 0, 1, 0},                 {NRF24_F_CONST, 7, 0, 0x80, 0},
    {NRF24_F_SUM, 9, 0, 0, 0},
};

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS);
}  // namespace

uintptr_t E016H_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
