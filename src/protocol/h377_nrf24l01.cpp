// H377: plain packets, 10 bytes, at 1 Mbps. The callback runs every 100; one packet goes out in
// each cycle of nine calls, on the next of twenty hop channels from the transmitter id. Binding
// (when asked, without a fixed id, or with a fixed id of 100 to 108, the ids of the original
// transmitters): five bind packets on channel 81 at a fixed address.
//
// Data: channels 1-6 as bytes 0-255, id bytes 0-2, XOR of bytes 0-8.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t CYCLE = 9;
constexpr uint32_t FIRST_FACTORY_ID = 100, LAST_FACTORY_ID = 108;

constexpr uint8_t bind_address[5] = {0x37, 0x3A, 0x7E, 0xC7, 0x55};

//                                format       rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_1M, 10, 5, 100, 8000, 81, 100, 20, 2, 80, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, 0, 0, 255}, {NRF24_F_BYTE, 1, 1, 0, 255}, {NRF24_F_BYTE, 2, 2, 0, 255},
    {NRF24_F_BYTE, 3, 3, 0, 255}, {NRF24_F_BYTE, 4, 4, 0, 255}, {NRF24_F_BYTE, 5, 5, 0, 255},
    {NRF24_F_ID, 6, 0, 0, 0},     {NRF24_F_ID, 7, 0, 1, 0},     {NRF24_F_ID, 8, 0, 2, 0},
    {NRF24_F_XOR, 9, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) {
    const uint32_t id = Model.fixed_id;
    if (!id || (id >= FIRST_FACTORY_ID && id <= LAST_FACTORY_ID)) l.bind = 1;
    l.bind_calls = CYCLE;
    l.data_calls = CYCLE;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t H377_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
