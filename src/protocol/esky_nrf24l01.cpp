// ESky: plain packets, 13 bytes, at 1 Mbps with a 4-byte address. The first call comes after 50000.
// Binding, when asked: 1000 bind packets 3333 apart on channel 2 at a fixed address. Data every
// 3333, alternating between two channels from the id. The id is the fixed id times 65537, XORed
// with a constant, or, without a fixed id, a checksum of the model's name and the transmitter's
// serial number.
//
// Data: channels 1-6 as 16-bit words of microseconds (1000-2000, high byte first), sum of bytes
// 0-11.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t ADDRESS_LENGTH = 4;
constexpr uint16_t FIRST_DELAY = 50000;
constexpr uint32_t ID_XOR = 0x2F5A3C1D;

constexpr uint8_t bind_address[5] = {0x73, 0x73, 0x73, 0x73, 0x00};

//                                format       rate            size bind  period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_1M, 13, 1000, 3333, 3333, 2, 3333, 2, 10, 60, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_WORD_BE, 0, 0, 1000, 2000}, {NRF24_F_WORD_BE, 2, 1, 1000, 2000}, {NRF24_F_WORD_BE, 4, 2, 1000, 2000},
    {NRF24_F_WORD_BE, 6, 3, 1000, 2000}, {NRF24_F_WORD_BE, 8, 4, 1000, 2000}, {NRF24_F_WORD_BE, 10, 5, 1000, 2000},
    {NRF24_F_SUM, 12, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) {
    uint8_t id[5];
    NRF24_IdBytes(id, Model.fixed_id ? (Model.fixed_id * 65537u) ^ ID_XOR : NRF24_ChecksumId());
    NRF24_UseProfile(l, profile, id);
    l.address_length = ADDRESS_LENGTH;
    l.first_delay = FIRST_DELAY;
    NRF24_SetLayout(l, layout);
}

constexpr Nrf24Member member = {nullptr, nullptr, 0, NRF24_BINDS_WHEN_ASKED, configure, nullptr};
}  // namespace

uintptr_t ESKY_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
