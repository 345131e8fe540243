// GD00X: XN297 packets at 250 kbps, 15 bytes. Binds on every start: twenty bind packets 100 apart on
// channel 0x2C at a fixed address. Data every 100, hopping over four channels from the id.
//
// Data: id bytes 0-3; aileron, elevator, throttle, rudder as 16-bit words of microseconds
// (1000-2000, low byte first); the switch of channel 5 as bit 0; 0; sum of bytes 0-13.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t bind_address[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

//                                format       rate              size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_250K, 15, 20, 100, 2, 0x2C, 100, 4, 6, 64, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_ID, 0, 0, 0, 0},
    {NRF24_F_ID, 1, 0, 1, 0},
    {NRF24_F_ID, 2, 0, 2, 0},
    {NRF24_F_ID, 3, 0, 3, 0},
    {NRF24_F_WORD_LE, 4, NRF24_AILERON, 1000, 2000},
    {NRF24_F_WORD_LE, 6, NRF24_ELEVATOR, 1000, 2000},
    {NRF24_F_WORD_LE, 8, NRF24_THROTTLE, 1000, 2000},
    {NRF24_F_WORD_LE, 10, NRF24_RUDDER, 1000, 2000},
    {NRF24_F_FLAGS, 12, NRF24_AUX1, 1, 0},
    {NRF24_F_SUM, 14, 0, 0, 0},
};

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS);
}  // namespace

uintptr_t GD00X_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
