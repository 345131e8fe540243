#include "host/radio_monitor.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "config/hardware.h"
#include "config/model.h"
#include "host/clock.h"
#include "protocol/protocol.h"

namespace {
constexpr uint32_t RATE_WINDOW_MS = 10000;
constexpr int TIMES = 256;       // packet times kept, more than 10 s of any protocol here sends
constexpr int SHOWN_BYTES = 16;  // bytes of the last packet on the line
constexpr int FRAME_BYTES = 2 + SHOWN_BYTES;  // the longest packet start, then the bytes shown

// How a frame that loads a chip's transmit buffer starts, by module: the CYRF6936's TX_BUFFER
// register written; the A7105's FIFO register written (after the strobe that resets the write
// pointer, or alone); the CC2500's TX FIFO (single and burst access); the nRF24L01's W_TX_PAYLOAD
// and W_TX_PAYLOAD_NOACK commands. The payload is what follows.
struct PacketStart {
    int module;
    uint8_t length;
    uint8_t bytes[2];
};
constexpr PacketStart packet_starts[] = {
    {CYRF6936, 1, {0xA0}}, {A7105, 2, {0xE0, 0x05}}, {A7105, 1, {0x05}},   {CC2500, 1, {0x3F}},
    {CC2500, 1, {0x7F}},   {NRF24L01, 1, {0xA0}},    {NRF24L01, 1, {0xB0}},
};

// The length of the packet start the frame begins with, 0 when it is no packet.
int packet_start(int module, const uint8_t *frame, int length) {
    for (const PacketStart &p : packet_starts)
        if (p.module == module && length > p.length && memcmp(frame, p.bytes, p.length) == 0) return p.length;
    return 0;
}

// The frame on the bus now (tick context only).
int frame_module = -1;
int frame_length;
uint8_t frame[FRAME_BYTES];

// What the main context reads, written by the tick context under a sequence count: odd while a
// write is under way, so that a reader that saw it change reads again.
struct Seen {
    uint32_t count;  // packets since the start
    uint32_t times[TIMES];
    int last_length;  // bytes of the last packet (the command byte not counted), or pulse count
    bool last_pulses;  // a PPM frame: last holds pulse widths in microseconds
    uint16_t last[SHOWN_BYTES];
};
Seen seen;
std::atomic<uint32_t> sequence;

void publish(const uint16_t *values, int length, int shown, bool pulses) {
    sequence.fetch_add(1, std::memory_order_acq_rel);
    std::atomic_thread_fence(std::memory_order_release);
    const uint32_t now = CLOCK_getms();
    seen.times[seen.count % TIMES] = now;
    seen.count++;
    seen.last_length = length;
    seen.last_pulses = pulses;
    memcpy(seen.last, values, sizeof(uint16_t) * static_cast<size_t>(shown));
    sequence.fetch_add(1, std::memory_order_release);
}

void end_frame() {
    const int start = frame_module >= 0 ? packet_start(frame_module, frame, frame_length < FRAME_BYTES ? frame_length : FRAME_BYTES) : 0;
    if (start) {
        uint16_t values[SHOWN_BYTES];
        const int payload = frame_length - start;
        const int shown = payload < SHOWN_BYTES ? payload : SHOWN_BYTES;
        for (int i = 0; i < shown; i++) values[i] = frame[start + i];
        publish(values, payload, shown, false);
    }
    frame_length = 0;
}

Seen read_seen() {
    Seen copy;
    for (;;) {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        copy = seen;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) return copy;
    }
}

// Where the model's protocol goes out.
const char *medium(unsigned protocol) {
    if (protocol == PROTOCOL_PPM) return "the trainer port";
    if (protocol == PROTOCOL_USBHID) return "USB";
    const uint8_t m = get_module(protocol);
    return m < TX_MODULE_LAST ? MODULE_NAME[m] : "no module";
}

int append(char *buf, size_t size, int at, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
int append(char *buf, size_t size, int at, const char *fmt, ...) {
    if (at < 0 || static_cast<size_t>(at) >= size) return at;
    va_list ap;
    va_start(ap, fmt);
    const int n = vsnprintf(buf + at, size - static_cast<size_t>(at), fmt, ap);
    va_end(ap);
    return n < 0 ? at : at + n;
}
}  // namespace

void MONITOR_OnBusSelect(int module, int selected) {
    end_frame();
    frame_module = selected ? module : -1;
}

void MONITOR_OnBusByte(uint8_t byte) {
    if (frame_length < FRAME_BYTES) frame[frame_length] = byte;
    if (frame_length < 0x7fffffff) frame_length++;
}

void MONITOR_OnPpm(unsigned, const volatile uint16_t *widths, int count) {
    uint16_t values[SHOWN_BYTES];
    const int shown = count < SHOWN_BYTES ? count : SHOWN_BYTES;
    for (int i = 0; i < shown; i++) values[i] = widths[i];
    publish(values, count, shown, true);
}

void MONITOR_OnHidReport(const int8_t *report, uint8_t length) {
    uint16_t values[SHOWN_BYTES];
    const int shown = length < SHOWN_BYTES ? length : SHOWN_BYTES;
    for (int i = 0; i < shown; i++) values[i] = static_cast<uint8_t>(report[i]);
    publish(values, length, shown, false);
}

uint32_t MONITOR_PacketCount(void) { return read_seen().count; }

void MONITOR_Text(char *buf, size_t size) {
    if (!size) return;
    buf[0] = 0;
    const unsigned protocol = Model.protocol < PROTOCOL_COUNT ? Model.protocol : unsigned{PROTOCOL_NONE};
    int at = append(buf, size, 0, "Radio: %s", ProtocolNames[protocol]);
    if (protocol == PROTOCOL_NONE) {
        append(buf, size, at, ", nothing sent");
        return;
    }
    if (!PROTOCOL_HasModule(protocol)) {
        append(buf, size, at, ": its %s is not fitted", medium(protocol));
        return;
    }
    at = append(buf, size, at, " on %s", medium(protocol));
    const Seen s = read_seen();
    const uint32_t now = CLOCK_getms();
    int recent = 0;
    for (int i = 0; i < TIMES && static_cast<uint32_t>(i) < s.count; i++)
        if (now - s.times[i] < RATE_WINDOW_MS) recent++;
    if (PROTOCOL_WaitingForSafe())
        at = append(buf, size, at, ", waiting for safe controls");
    else if (PROTOCOL_Binding())
        at = append(buf, size, at, ", binding");
    const int tenths = recent * 10000 / static_cast<int>(RATE_WINDOW_MS);  // packets per 10 s = tenths per s
    at = append(buf, size, at, ", %d.%d packets/s\n", tenths / 10, tenths % 10);
    if (!s.count) {
        append(buf, size, at, "nothing sent yet");
        return;
    }
    at = append(buf, size, at, "last:");
    const int shown = s.last_length < SHOWN_BYTES ? s.last_length : SHOWN_BYTES;
    for (int i = 0; i < shown; i++) at = append(buf, size, at, s.last_pulses ? " %u" : " %02x", s.last[i]);
    if (s.last_length > shown) append(buf, size, at, " ...");
}
