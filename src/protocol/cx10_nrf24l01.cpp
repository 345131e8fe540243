// CX10: XN297 packets at 1 Mbps, 15 bytes (19 for "Blue-A"). Binds on every start at a fixed
// address on channel 2: four bind packets, or, for "Blue-A", bind packets until the receiver
// answers with its own id. Data every 1316 (6000 for "Blue-A"), hopping over four channels from
// the transmitter id.
//
// Data: 0x55; id bytes 0-3; ("Blue-A": the receiver's 4-byte id;) the four sticks as 16-bit words
// of microseconds (1000-2000, low byte first) in the format's order; two flag bytes from channels
// 5-8 and 9-12, their bits by format. The formats also differ in the band of the hop channels.
// The receiver's answer (19 bytes): 0xAA, the transmitter id bytes 0-3, its own id (4 bytes).
#include <string.h>

#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_GREEN, FORMAT_BLUE_A, FORMAT_DM007, FORMAT_Q282, FORMAT_JC3015_1, FORMAT_JC3015_2, FORMAT_MK33041, FORMAT_Q242, FORMATS };
constexpr uint8_t SIZE = 15, BLUE_SIZE = 19;
constexpr uint16_t BLUE_PERIOD = 6000;
constexpr uint8_t DATA_TYPE = 0x55, ANSWER_TYPE = 0xAA;
constexpr uint8_t A = NRF24_AILERON, E = NRF24_ELEVATOR, T = NRF24_THROTTLE, R = NRF24_RUDDER;

constexpr uint8_t bind_address[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

//                                format       rate            size  bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, SIZE, 4, 1316, 0, 0x02, 1316, 4, 0x16, 0x30, 1, bind_address};

struct Format {
    uint8_t order[4];   // channels of the four stick words
    uint8_t flags1[4];  // bits of channels 5-8
    uint8_t flags2[4];  // bits of channels 9-12
    uint8_t hop_lowest;
};
constexpr Format formats[FORMATS] = {
    {{A, E, T, R}, {0x10, 0x01, 0x02, 0x04}, {0x01, 0x02, 0x04, 0x08}, 0x16},  // Green
    {{A, E, T, R}, {0x10, 0x01, 0x02, 0x04}, {0x01, 0x02, 0x04, 0x08}, 0x03},  // Blue-A
    {{A, E, T, R}, {0x01, 0x02, 0x04, 0x08}, {0x10, 0x20, 0x40, 0x80}, 0x16},  // DM007
    {{E, A, T, R}, {0x80, 0x40, 0x20, 0x10}, {0x01, 0x02, 0x04, 0x08}, 0x20},  // Q282
    {{E, A, T, R}, {0x10, 0x01, 0x02, 0x04}, {0x01, 0x02, 0x04, 0x08}, 0x0A},  // JC3015-1
    {{E, A, T, R}, {0x10, 0x08, 0x02, 0x04}, {0x01, 0x02, 0x04, 0x08}, 0x0A},  // JC3015-2
    {{A, E, R, T}, {0x10, 0x01, 0x02, 0x04}, {0x01, 0x02, 0x04, 0x08}, 0x16},  // MK33041
    {{E, A, T, R}, {0x80, 0x40, 0x20, 0x10}, {0x08, 0x04, 0x02, 0x01}, 0x20},  // Q242
};

struct Cx10 {
    uint8_t format;
    uint8_t rx_id[4];
};
Cx10 cx10;

void data_packet(uint8_t *p) {
    const Format &f = formats[cx10.format];
    const bool blue = cx10.format == FORMAT_BLUE_A;
    memset(p, 0, blue ? BLUE_SIZE : SIZE);
    p[0] = DATA_TYPE;
    memcpy(p + 1, nrf24.link.id, 4);
    int n = 5;
    if (blue) {
        memcpy(p + n, cx10.rx_id, 4);
        n += 4;
    }
    for (uint8_t ch : f.order) {
        const uint16_t us = static_cast<uint16_t>(NRF24_Scale(ch, 1000, 2000));
        p[n++] = static_cast<uint8_t>(us);
        p[n++] = static_cast<uint8_t>(us >> 8);
    }
    p[n++] = NRF24_Flags(NRF24_AUX1, f.flags1, 4);
    p[n] = NRF24_Flags(NRF24_AUX1 + 4, f.flags2, 4);
}

bool answer(const uint8_t *a, uint8_t length) {
    if (length < BLUE_SIZE || a[0] != ANSWER_TYPE || memcmp(a + 1, nrf24.link.id, 4)) return false;
    memcpy(cx10.rx_id, a + 5, 4);
    return true;
}

void configure(Nrf24Link &l, bool) {
    cx10.format = NRF24_Option(0, FORMATS);
    NRF24_ChannelsFromId(l.channels, l.num_channels, l.id, formats[cx10.format].hop_lowest, 0x30);
    memset(cx10.rx_id, 0, sizeof cx10.rx_id);
    if (cx10.format == FORMAT_BLUE_A) {
        l.packet_size = BLUE_SIZE;
        NRF24_BindOnReply(l, answer);
        l.bind_period = BLUE_PERIOD;
        l.period = BLUE_PERIOD;
    }
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = {&profile, nullptr, 0, NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t CX10_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
