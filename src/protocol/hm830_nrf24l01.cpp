// HM830: plain packets at 1 Mbps, 7 bytes, stick order TAERG. The first call comes after 50000.
// Binds on every start at a fixed address on channel 0x32: a bind packet every 14000 until the
// receiver answers (the dialog stays up until then). Data every 20000, alternating between two
// channels from the transmitter id.
//
// Data: throttle, aileron, elevator, rudder as bytes 0-255; the switch of channel 5 as bit 0; id
// byte 0; sum of bytes 0-5. The receiver's answer: the transmitter id (5 bytes), 0xA5, the sum.
#include <string.h>

#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t SIZE = 7;
constexpr uint16_t FIRST_DELAY = 50000;
constexpr uint8_t ANSWER_MARK = 0xA5;

constexpr uint8_t bind_address[5] = {0x4C, 0x4E, 0x55, 0x31, 0x30};

//                                format       rate            size  bind period dialog                 channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_1M, SIZE, 0, 14000, NRF24_BIND_UNTIL_DONE, 0x32, 20000, 2, 4, 70, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, 0, 0, 255}, {NRF24_F_BYTE, 1, 1, 0, 255}, {NRF24_F_BYTE, 2, 2, 0, 255},
    {NRF24_F_BYTE, 3, 3, 0, 255}, {NRF24_F_FLAGS, 4, 4, 1, 0},  {NRF24_F_ID, 5, 0, 0, 0},
    {NRF24_F_SUM, 6, 0, 0, 0},
};

bool answer(const uint8_t *a, uint8_t length) {
    return length >= SIZE && !memcmp(a, nrf24.link.id, 5) && a[5] == ANSWER_MARK && a[6] == NRF24_Sum(a, 6);
}

void configure(Nrf24Link &l, bool) {
    l.first_delay = FIRST_DELAY;
    NRF24_BindOnReply(l, answer);
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t HM830_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
