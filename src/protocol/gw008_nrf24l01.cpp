// GW008: XN297 enhanced packets at 1 Mbps, 15 bytes, their CRC XORed with 15485. Binds on every
// start at a fixed address on channel 0x2D: a bind packet, a receive window of 300, then 5000 of
// waiting, until the receiver answers with an enhanced packet carrying the transmitter id. Data
// every 2400, hopping over four channels from the id.
//
// Data: 0; id bytes 0-3; throttle, aileron, elevator, rudder as bytes 0-255; the switches of
// channels 5 and 6 as bits 0-1; four zero bytes; sum of bytes 0-13. The answer: id bytes 0-3, then
// the receiver's bytes.
#include <string.h>

#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint16_t CRC_XOR = 15485;
constexpr uint16_t RECEIVE_WINDOW = 300;

constexpr uint8_t bind_address[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

//                                format                rate            size bind period dialog                 channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297_ENHANCED, NRF24L01_BR_1M, 15, 0, 5000, NRF24_BIND_UNTIL_DONE, 0x2D, 2400, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_ID, 1, 0, 0, 0},
    {NRF24_F_ID, 2, 0, 1, 0},
    {NRF24_F_ID, 3, 0, 2, 0},
    {NRF24_F_ID, 4, 0, 3, 0},
    {NRF24_F_BYTE, 5, NRF24_THROTTLE, 0, 255},
    {NRF24_F_BYTE, 6, NRF24_AILERON, 0, 255},
    {NRF24_F_BYTE, 7, NRF24_ELEVATOR, 0, 255},
    {NRF24_F_BYTE, 8, NRF24_RUDDER, 0, 255},
    {NRF24_F_FLAGS, 9, NRF24_AUX1, 2, 0},
    {NRF24_F_SUM, 14, 0, 0, 0},
};

bool answer(const uint8_t *a, uint8_t length) { return length >= 4 && !memcmp(a, nrf24.link.id, 4); }

void configure(Nrf24Link &l, bool) {
    l.crc_xor = CRC_XOR;
    NRF24_BindOnReply(l, answer, RECEIVE_WINDOW);
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t GW008_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
