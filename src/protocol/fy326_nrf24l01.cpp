// FY326: plain packets at 250 kbps, 15 bytes. Binds on every start at a fixed address on channel
// 0x17: a bind packet every 300 until the receiver answers ("FY319" listens first). Data every
// 1500, hopping over five channels from the transmitter id.
//
// Data: throttle, aileron, elevator, rudder as bytes 0-255; three trims (0x20); the switches of
// channels 5-11 as bits 0-6; 0x40 with "Expert" "On", else 0; id bytes 0-4; sum of bytes 0-13.
// The receiver's answer: the transmitter id (5 bytes), 0x5A, zeros, the sum of bytes 0-13.
#include <string.h>

#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_FY326, FORMAT_FY319 };
constexpr uint8_t SIZE = 15;
constexpr uint16_t REPLY_STEP = 300;
constexpr uint8_t ANSWER_MARK = 0x5A;
constexpr uint8_t EXPERT = 0x40;

constexpr uint8_t bind_address[5] = {0x15, 0x59, 0x23, 0xC6, 0x29};

//                                format       rate              size  bind period      dialog                 channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, SIZE, 0, REPLY_STEP, NRF24_BIND_UNTIL_DONE, 0x17, 1500, 5, 4, 70, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, NRF24_THROTTLE, 0, 255}, {NRF24_F_BYTE, 1, NRF24_AILERON, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_ELEVATOR, 0, 255}, {NRF24_F_BYTE, 3, NRF24_RUDDER, 0, 255},
    {NRF24_F_CONST, 4, 0, 0x20, 0},            {NRF24_F_CONST, 5, 0, 0x20, 0},
    {NRF24_F_CONST, 6, 0, 0x20, 0},            {NRF24_F_FLAGS, 7, NRF24_AUX1, 7, 0},
    {NRF24_F_ID, 9, 0, 0, 0},                  {NRF24_F_ID, 10, 0, 1, 0},
    {NRF24_F_ID, 11, 0, 2, 0},                 {NRF24_F_ID, 12, 0, 3, 0},
    {NRF24_F_ID, 13, 0, 4, 0},
};

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[8] = NRF24_Option(1, 2) == 0 ? EXPERT : 0;
    p[14] = NRF24_Sum(p, 14);
}

bool answer(const uint8_t *a, uint8_t length) {
    return length >= SIZE && !memcmp(a, nrf24.link.id, 5) && a[5] == ANSWER_MARK && a[14] == NRF24_Sum(a, 14);
}

uint16_t listen_first() {
    NRF24_Listen();
    return REPLY_STEP;
}

void configure(Nrf24Link &l, bool) {
    NRF24_BindOnReply(l, answer);
    l.data_packet = data_packet;
    if (NRF24_Option(0, 2) == FORMAT_FY319) l.first = listen_first;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t FY326_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
