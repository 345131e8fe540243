// E015: HS6200 packets at 1 Mbps: 9-byte bind packets, 10-byte data packets. Binds on every start:
// four bind packets on channel 45 at the address "bTy8S". Data every 4500 on one channel from the
// transmitter id.
//
// Data: throttle, rudder, elevator, aileron as bytes 0-255; the switches of channels 5-10 as bits
// 0-5; 0; id bytes 0 and 1; 0; sum of bytes 0-8.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t BIND_SIZE = 9;
constexpr uint8_t bind_address[5] = {'b', 'T', 'y', '8', 'S'};

//                                format        rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_HS6200, NRF24L01_BR_1M, 10, 4, 4500, 18, 45, 4500, 1, 10, 60, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, NRF24_THROTTLE, 0, 255}, {NRF24_F_BYTE, 1, NRF24_RUDDER, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_ELEVATOR, 0, 255}, {NRF24_F_BYTE, 3, NRF24_AILERON, 0, 255},
    {NRF24_F_FLAGS, 4, NRF24_AUX1, 6, 0},      {NRF24_F_ID, 6, 0, 0, 0},
    {NRF24_F_ID, 7, 0, 1, 0},                  {NRF24_F_SUM, 9, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) { l.bind_size = BIND_SIZE; }

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t E015_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
