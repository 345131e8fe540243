// E012: HS6200 packets at 1 Mbps, 15 bytes, each sent twice. Binds on every start: four bind packets
// on channel 60 at a fixed address. Data every 4525, hopping over four channels from the id.
//
// Data: 0xA5; id bytes 0 and 1; throttle, rudder, elevator, aileron as bytes 0-255; three trims
// (0x80); the switches of channels 5-10 as bits 0-5; three zero bytes; sum of bytes 0-13.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t bind_address[5] = {0x55, 0x42, 0x9C, 0x8F, 0xC9};

//                                format        rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_HS6200, NRF24L01_BR_1M, 15, 4, 4525, 18, 60, 4525, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_CONST, 0, 0, 0xA5, 0},           {NRF24_F_ID, 1, 0, 0, 0},
    {NRF24_F_ID, 2, 0, 1, 0},                 {NRF24_F_BYTE, 3, NRF24_THROTTLE, 0, 255},
    {NRF24_F_BYTE, 4, NRF24_RUDDER, 0, 255},  {NRF24_F_BYTE, 5, NRF24_ELEVATOR, 0, 255},
    {NRF24_F_BYTE, 6, NRF24_AILERON, 0, 255}, {NRF24_F_CONST, 7, 0, 0x80, 0},
    {NRF24_F_CONST, 8, 0, 0x80, 0},           {NRF24_F_CONST, 9, 0, 0x80, 0},
    {NRF24_F_FLAGS, 10, NRF24_AUX1, 6, 0},    {NRF24_F_SUM, 14, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) { l.repeat = 2; }

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t E012_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
