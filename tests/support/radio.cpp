/*
 * Records what the simulated firmware puts out and answers its bus reads, then offers helpers to
 * pick and print the records. The simulator calls static functions, which get their RadioBus back
 * through the self pointer given in attach(); the object must therefore stay in place until
 * detach(). on_byte supplies answers while a frame is running, and on_frame stores the frame once
 * it is complete.
 */
#include "support/radio.h"

#include <stdio.h>

#include <algorithm>

namespace orvane_test {

void RadioBus::attach() {
    SIM_SetBusObserver(on_frame, this);
    SIM_SetBusResponder(on_byte, this);
    SIM_SetPpmObserver(on_ppm, this);
    SIM_SetHidObserver(on_hid, this);
}

void RadioBus::detach() {
    SIM_SetBusObserver(nullptr, nullptr);
    SIM_SetBusResponder(nullptr, nullptr);
    SIM_SetPpmObserver(nullptr, nullptr);
    SIM_SetHidObserver(nullptr, nullptr);
}

// The end is exclusive, so neighbouring windows share no frame: one at 200 is in 200..300 but not
// in 100..200.
std::vector<BusFrame> RadioBus::between(uint32_t from, uint32_t to, int module) const {
    std::vector<BusFrame> out;
    for (const BusFrame &f : frames_)
        if (f.time_ms >= from && f.time_ms < to && (module < 0 || f.module == module)) out.push_back(f);
    return out;
}

// Bytes are appended, so repeated calls for one key are answered in the order queued.
void RadioBus::queue(int module, uint8_t first, const std::vector<uint8_t> &bytes) {
    std::deque<uint8_t> &q = queued_[{module, first}];
    q.insert(q.end(), bytes.begin(), bytes.end());
}

void RadioBus::answer(int module, uint8_t first, uint8_t byte) { standing_[{module, first}] = byte; }

void RadioBus::forget_answers() {
    queued_.clear();
    standing_.clear();
}

void RadioBus::on_ppm(const SimPpm &p, void *self) {
    PpmFrame frame{p.time_ms, p.notch_us, {}};
    for (int i = 0; i < p.count; i++) frame.widths.push_back(static_cast<uint16_t>(p.widths[i]));
    static_cast<RadioBus *>(self)->ppm_.push_back(frame);
}

void RadioBus::on_hid(const SimHidReport &r, void *self) {
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(r.bytes);
    static_cast<RadioBus *>(self)->hid_.push_back(HidReport{r.time_ms, std::vector<uint8_t>(bytes, bytes + r.length)});
}

void RadioBus::on_frame(const SimBusFrame &f, void *self) {
    RadioBus &bus = *static_cast<RadioBus *>(self);
    bus.frames_.push_back(BusFrame{f.time_ms, f.module, std::vector<uint8_t>(f.bytes, f.bytes + f.length)});
    // The frame is stored before the call, so frames() already includes it there.
    if (bus.on_frame_end) bus.on_frame_end(bus.frames_.back());
}

uint8_t RadioBus::on_byte(const SimBusFrame &f, void *self) {
    RadioBus &bus = *static_cast<RadioBus *>(self);
    const uint8_t sent = f.bytes[f.length - 1];
    // The first byte only selects the answer and comes back as sent.
    if (f.length < 2) return sent;
    const std::pair<int, uint8_t> key{f.module, f.bytes[0]};
    auto q = bus.queued_.find(key);
    // A used-up queue stays in the map, hence the test for empty. With 1, 2 queued and 9 standing,
    // reads give 1, 2, 9, 9.
    if (q != bus.queued_.end() && !q->second.empty()) {
        const uint8_t b = q->second.front();
        q->second.pop_front();
        return b;
    }
    auto s = bus.standing_.find(key);
    return s != bus.standing_.end() ? s->second : sent;
}

std::vector<SentPacket> PacketsOf(const std::vector<BusFrame> &frames, int module, uint8_t channel_cmd, uint8_t fifo_cmd,
                                  size_t from) {
    std::vector<SentPacket> out;
    uint8_t channel = 0xFF;
    // Starts at 0 even when from is later, so that a channel set earlier is known: written in
    // frame 3, it still applies to a packet in frame 12 with from = 10.
    for (size_t i = 0; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        if (f.module != module || f.bytes.size() < 2) continue;
        // Only frames of exactly two bytes count as channel writes; longer ones with the same
        // first byte leave the channel alone.
        if (f.bytes.size() == 2 && f.bytes[0] == channel_cmd) channel = f.bytes[1];
        if (i >= from && f.bytes[0] == fifo_cmd)
            out.push_back({f.time_ms, channel, std::vector<uint8_t>(f.bytes.begin() + 1, f.bytes.end())});
    }
    return out;
}

std::string Hex(const std::vector<uint8_t> &bytes) { return Hex(bytes.data(), bytes.size()); }

std::string Hex(const uint8_t *bytes, size_t length) {
    std::string s;
    // Room for a space, two digits and the terminator.
    char b[4];
    for (size_t i = 0; i < length; i++) {
        snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        s += b;
    }
    return s;
}

std::vector<std::string> Hex(const std::vector<BusFrame> &frames) {
    std::vector<std::string> out;
    for (const BusFrame &f : frames) out.push_back(Hex(f.bytes));
    return out;
}

// Frames are compared as whole strings, so "A0 0B" does not match "A0 0B 12".
bool HoldsRun(const std::vector<std::string> &frames, const std::vector<std::string> &seq) {
    return std::search(frames.begin(), frames.end(), seq.begin(), seq.end()) != frames.end();
}

}  // namespace orvane_test
