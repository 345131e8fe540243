// ESky150: plain packets, 15 bytes, at 2 Mbps with a 4-byte address, stick order TAERG. Binds when
// "Re-bind" is "Yes" or when asked: five bind packets 2000 apart on channel 2 at a fixed address.
// Data every 4800, alternating between two channels from the transmitter id.
//
// Data: channels 1-7 as 16-bit words of microseconds (1000-2000, high byte first) in bytes 0-13,
// sum of bytes 0-13.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t ADDRESS_LENGTH = 4;

constexpr uint8_t bind_address[5] = {0x73, 0x73, 0x74, 0x63, 0x00};

//                                format       rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_2M, 15, 5, 2000, 0, 2, 4800, 2, 4, 70, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_WORD_BE, 0, 0, 1000, 2000},  {NRF24_F_WORD_BE, 2, 1, 1000, 2000}, {NRF24_F_WORD_BE, 4, 2, 1000, 2000},
    {NRF24_F_WORD_BE, 6, 3, 1000, 2000},  {NRF24_F_WORD_BE, 8, 4, 1000, 2000}, {NRF24_F_WORD_BE, 10, 5, 1000, 2000},
    {NRF24_F_WORD_BE, 12, 6, 1000, 2000}, {NRF24_F_SUM, 14, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) {
    l.address_length = ADDRESS_LENGTH;
    if (Model.proto_opts[0] == 1) l.bind = 1;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t ESKY150_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
