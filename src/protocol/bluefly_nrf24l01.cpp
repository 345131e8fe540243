// BlueFly: plain packets, 12 bytes, at 250 kbps. The callback runs every 100; one packet goes out
// in each cycle of seven calls, on the next of fifteen hop channels two apart, starting at a
// channel from the transmitter id. Binding (when asked, or always without a fixed id): five bind
// packets on channel 81 at a fixed address.
//
// Data: channels 1-6 as bytes 0-255, id bytes 0-3, 0, sum of bytes 0-10.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t CYCLE = 7;
constexpr uint8_t HOPS = 15, HOP_SPACING = 2, FIRST_HOP = 10, FIRST_HOP_SPAN = 20;

constexpr uint8_t bind_address[5] = {0x32, 0xAA, 0x45, 0x45, 0x78};

//                                format       rate              size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, 12, 5, 100, 8000, 81, 100, HOPS, 0, 0, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, 0, 0, 255}, {NRF24_F_BYTE, 1, 1, 0, 255}, {NRF24_F_BYTE, 2, 2, 0, 255},
    {NRF24_F_BYTE, 3, 3, 0, 255}, {NRF24_F_BYTE, 4, 4, 0, 255}, {NRF24_F_BYTE, 5, 5, 0, 255},
    {NRF24_F_ID, 6, 0, 0, 0},     {NRF24_F_ID, 7, 0, 1, 0},     {NRF24_F_ID, 8, 0, 2, 0},
    {NRF24_F_ID, 9, 0, 3, 0},     {NRF24_F_SUM, 11, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) {
    NRF24_ChannelRow(l.channels, HOPS, static_cast<uint8_t>(FIRST_HOP + l.id[0] % FIRST_HOP_SPAN), HOP_SPACING);
    if (!Model.fixed_id) l.bind = 1;
    l.bind_calls = CYCLE;
    l.data_calls = CYCLE;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t BlueFly_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
