// V911S: XN297 packets at 250 kbps, 16 bytes. Binding, when asked: twenty bind packets on the data
// channels at a fixed address, the first 100 after the start, then 300 apart. Data every 100,
// hopping over four channels from the transmitter id.
//
// Data: 0; id bytes 0-4; throttle, aileron, elevator, rudder as 10-bit values (0-1023, low byte
// first); the switch of channel 5 as bit 0; sum of bytes 0-14.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t bind_address[5] = {0x4B, 0x47, 0x43, 0x56, 0x31};

//                                format       rate              size bind period dialog channel             period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_250K, 16, 20, 300, 22, NRF24_BIND_ON_HOPS, 100, 4, 6, 64, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_ID, 1, 0, 0, 0},
    {NRF24_F_ID, 2, 0, 1, 0},
    {NRF24_F_ID, 3, 0, 2, 0},
    {NRF24_F_ID, 4, 0, 3, 0},
    {NRF24_F_ID, 5, 0, 4, 0},
    {NRF24_F_WORD_LE, 6, NRF24_THROTTLE, 0, 1023},
    {NRF24_F_WORD_LE, 8, NRF24_AILERON, 0, 1023},
    {NRF24_F_WORD_LE, 10, NRF24_ELEVATOR, 0, 1023},
    {NRF24_F_WORD_LE, 12, NRF24_RUDDER, 0, 1023},
    {NRF24_F_FLAGS, 14, NRF24_AUX1, 1, 0},
    {NRF24_F_SUM, 15, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) { l.first_delay = 100; }

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t V911S_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
