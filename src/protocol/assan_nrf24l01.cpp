// ASSAN: plain packets, 20 bytes, 4-byte addresses. Binding, when asked: at 1 Mbps, the chip
// listens on channel 3 at a fixed address for the receiver's request, then answers with twenty
// bind packets 2000 apart. Data at 250 kbps in frames of 12000: a packet on each of two channels
// from the id, 2000 apart, then 5000 and 5000 of quiet.
//
// Data: id bytes 0-3; channels 1-8 as 16-bit words (value x 497 / 10000 + 1497) x 8, high byte
// first. Bind packet: id bytes 0-3, the receiver's id, the two data channels, zeros, the sum of
// bytes 0-18. The receiver's request: its id (4 bytes, neither all 0 nor all 0xFF), zeros, the sum
// of bytes 0-18.
#include <string.h>

#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t SIZE = 20, ADDRESS_LENGTH = 4, CHANNELS = 8;
constexpr uint8_t BIND_CHANNEL = 3;
constexpr uint16_t STEP = 2000, QUIET = 5000;
constexpr uint8_t ANSWERS = 20;
enum Phase : uint8_t { LISTEN, ANSWER, DATA };

constexpr uint8_t bind_address[5] = {0x80, 0x80, 0x80, 0xB8, 0x00};

//                                format       rate              size  bind period dialog                 channel       period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, SIZE, 0, STEP, NRF24_BIND_UNTIL_DONE, BIND_CHANNEL, STEP, 2, 4, 70, 1, bind_address};

struct Assan {
    uint8_t phase;
    uint8_t step;
    uint8_t answers_left;
    uint8_t rx_id[4];
};
Assan assan;

void data_packet(uint8_t *p) {
    memcpy(p, nrf24.link.id, 4);
    for (int ch = 0; ch < CHANNELS; ch++) {
        const uint16_t word = static_cast<uint16_t>((NRF24_Channel(ch) * 497 / 10000 + 1497) * 8);
        p[4 + 2 * ch] = static_cast<uint8_t>(word >> 8);
        p[5 + 2 * ch] = static_cast<uint8_t>(word);
    }
}

void bind_packet(uint8_t *p) {
    memset(p, 0, SIZE);
    memcpy(p, nrf24.link.id, 4);
    memcpy(p + 4, assan.rx_id, 4);
    memcpy(p + 8, nrf24.link.channels, 2);
    p[SIZE - 1] = NRF24_Sum(p, SIZE - 1);
}

bool is_request(const uint8_t *a, uint8_t length) {
    if (length < SIZE || a[SIZE - 1] != NRF24_Sum(a, SIZE - 1)) return false;
    const uint32_t id = static_cast<uint32_t>(a[0]) | a[1] << 8 | a[2] << 16 | static_cast<uint32_t>(a[3]) << 24;
    if (id == 0 || id == 0xFFFFFFFF) return false;
    for (int i = 4; i < SIZE - 1; i++)
        if (a[i]) return false;
    return true;
}

uint16_t listen() {
    if (!nrf24.listening) {
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
        NRF24_Listen();
        return STEP;
    }
    const uint8_t n = NRF24_Receive(NRF24L01_ReadReg(NRF24L01_07_STATUS));
    if (n && is_request(nrf24.answer, n)) {
        memcpy(assan.rx_id, nrf24.answer, 4);
        NRF24_StopListening();
        assan.phase = ANSWER;
        assan.answers_left = ANSWERS;
    }
    return STEP;
}

uint16_t callback() {
    switch (assan.phase) {
    case LISTEN: return listen();
    case ANSWER:
        NRF24_SendPacket(true);
        if (--assan.answers_left == 0) {
            NRF24_EndBinding();
            assan.phase = DATA;
        }
        return STEP;
    default: {
        const uint8_t step = assan.step;
        assan.step = static_cast<uint8_t>((step + 1) % 3);
        if (step == 2) return QUIET;
        NRF24_SendPacket(false);
        return step == 0 ? STEP : QUIET;
    }
    }
}

void configure(Nrf24Link &l, bool) {
    assan = Assan();
    assan.phase = l.bind ? LISTEN : DATA;
    l.address_length = ADDRESS_LENGTH;
    l.bind_bitrate = NRF24L01_BR_1M;
    l.bind_end = NRF24_BIND_REPLY;
    l.bind_packet = bind_packet;
    l.data_packet = data_packet;
    l.callback = callback;
}

constexpr Nrf24Member member = {&profile, nullptr, 0, NRF24_BINDS_WHEN_ASKED, configure, nullptr};
}  // namespace

uintptr_t ASSAN_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
