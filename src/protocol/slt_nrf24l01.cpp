// SLT: plain packets at 250 kbps, 7 bytes, in frames: the data packet three times, on the next
// three of fifteen hop channels from the transmitter id, then, when one is due, a bind packet on
// channel 0x0A at a fixed address, then a pause. Bind packets belong to the normal cycle: they go
// out in the first ten frames after a start (the binding dialog's time) and then every 100th frame
// ("V1"), 50th ("V2") or 20th (the others). Gaps by format: "V1" 2112 between the data packets,
// 19000 closing the frame; the others 2042 and 12730; 6507 before a bind packet.
//
// Data: the low 8 bits of aileron, elevator, throttle and rudder as 10-bit values (0-1023), their
// high bits in pairs (aileron in bits 0-1 ... rudder in bits 6-7), channel 5 as a byte 0-255, the
// switches of channels 6-13 as bits 0-7.
#include <string.h>

#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_V1, FORMAT_V2, FORMAT_Q100, FORMAT_Q200, FORMAT_MR100, FORMATS };
constexpr uint8_t SIZE = 7;
constexpr uint8_t BIND_CHANNEL = 0x0A;
constexpr uint32_t BINDING_FRAMES = 10;
constexpr uint16_t BEFORE_BIND = 6507;
constexpr uint8_t SENDS = 3;

constexpr uint8_t bind_address[5] = {0xC3, 0xC3, 0xAA, 0x55, 0x00};

//                                format       rate              size  bind period dialog channel       period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, SIZE, 0, 0, 0, BIND_CHANNEL, 0, 15, 3, 75, 1, bind_address};

struct Timing {
    uint16_t gap, frame_end;
    uint8_t bind_every;
};
constexpr Timing timings[FORMATS] = {{2112, 19000, 100}, {2042, 12730, 50}, {2042, 12730, 20}, {2042, 12730, 20}, {2042, 12730, 20}};

struct Slt {
    uint8_t format;
    uint8_t step;  // data packets sent in this frame, then SENDS for the bind packet
    uint32_t frame;
};
Slt slt;

void data_packet(uint8_t *p) {
    uint8_t high = 0;
    for (int ch = 0; ch < 4; ch++) {
        const uint16_t v = static_cast<uint16_t>(NRF24_Scale(ch, 0, 1023));
        p[ch] = static_cast<uint8_t>(v);
        high |= static_cast<uint8_t>((v >> 8) << (2 * ch));
    }
    p[4] = high;
    p[5] = static_cast<uint8_t>(NRF24_Scale(4, 0, 255));
    p[6] = NRF24_Switches(5, 8);
}

bool bind_due() { return slt.frame < BINDING_FRAMES || slt.frame % timings[slt.format].bind_every == 0; }

uint16_t end_frame() {
    slt.step = 0;
    if (++slt.frame == BINDING_FRAMES) PROTOCOL_SetBindState(0);
    return timings[slt.format].frame_end;
}

uint16_t callback() {
    const Timing &t = timings[slt.format];
    if (slt.step < SENDS) {
        NRF24_SendPacket(false);
        if (++slt.step < SENDS) return t.gap;
        return bind_due() ? BEFORE_BIND : end_frame();
    }
    uint8_t *p = nrf24.packet;
    NRF24_BindPacket(p);
    NRF24_SetAddress(nrf24.link.bind_address);
    NRF24_Send(p, SIZE, BIND_CHANNEL);
    NRF24_SetAddress(nrf24.link.tx_addr);
    return end_frame();
}

void configure(Nrf24Link &l, bool) {
    slt = Slt();
    slt.format = NRF24_Option(0, FORMATS);
    const Timing &t = timings[slt.format];
    // Binding is part of the cycle: the chip starts at the data address.
    l.bind = 0;
    l.bind_size = SIZE;
    l.data_packet = data_packet;
    l.callback = callback;
    PROTOCOL_SetBindState(BINDING_FRAMES * (2u * t.gap + BEFORE_BIND + t.frame_end));
}

constexpr Nrf24Member member = {&profile, nullptr, 0, NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t SLT_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
