// The radio bus as a test sees it: the chip-select frames the firmware sends (time, module, bytes)
// and the answers of an emulated chip; and what the protocols without a chip put out instead (PPM
// frames, USB joystick reports).
#pragma once

#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/headless.h"

namespace orvane_test {

struct BusFrame {
    uint32_t time_ms;
    int module;  // -1: bytes sent with no chip selected
    std::vector<uint8_t> bytes;
};

// A frame on the trainer port's PPM output (microseconds).
struct PpmFrame {
    uint32_t time_ms;
    unsigned notch;
    std::vector<uint16_t> widths;  // up to the terminating 0
};

// A USB joystick report.
struct HidReport {
    uint32_t time_ms;
    std::vector<uint8_t> bytes;
};

// Records every frame, PPM frame and joystick report, and answers reads. Answers are keyed by module and the frame's first byte
// (the register address or command byte): the bytes after it come from a queue, then from a
// standing answer; without either they come back as sent, as on the loop-back bus. Only one is
// attached at a time; attach after SIM_Reset, which forgets the observers.
class RadioBus {
public:
    void attach();
    void detach();

    const std::vector<BusFrame> &frames() const { return frames_; }
    const std::vector<PpmFrame> &ppm() const { return ppm_; }
    const std::vector<HidReport> &hid() const { return hid_; }
    void clear() {
        frames_.clear();
        ppm_.clear();
        hid_.clear();
    }
    // Frames of the module (any module: -1) sent at from <= time < to.
    std::vector<BusFrame> between(uint32_t from, uint32_t to, int module = -1) const;

    // The next reads after this first byte answer these bytes, one each, in order.
    void queue(int module, uint8_t first, const std::vector<uint8_t> &bytes);
    // Reads after this first byte answer byte whenever the queue is empty.
    void answer(int module, uint8_t first, uint8_t byte);
    void forget_answers();

    // Called with each frame as it ends (in the tick, when the firmware sends from there): a test
    // can look at the firmware's records at that point of the traffic.
    std::function<void(const BusFrame &)> on_frame_end;

private:
    static void on_frame(const SimBusFrame &f, void *self);
    static uint8_t on_byte(const SimBusFrame &f, void *self);
    static void on_ppm(const SimPpm &p, void *self);
    static void on_hid(const SimHidReport &r, void *self);
    std::vector<BusFrame> frames_;
    std::vector<PpmFrame> ppm_;
    std::vector<HidReport> hid_;
    std::map<std::pair<int, uint8_t>, std::deque<uint8_t>> queued_;
    std::map<std::pair<int, uint8_t>, uint8_t> standing_;
};

// A packet a protocol handed its chip, and the RF channel it went out on.
struct SentPacket {
    uint32_t time;
    uint8_t channel;             // the value of the last channel write before it (0xFF: none yet)
    std::vector<uint8_t> bytes;  // the frame's bytes after its first (the FIFO command)
};
// The packets among frames[from...]: the module's frames that begin with fifo_cmd, each with the
// value of the last two-byte frame beginning with channel_cmd before it.
std::vector<SentPacket> PacketsOf(const std::vector<BusFrame> &frames, int module, uint8_t channel_cmd, uint8_t fifo_cmd,
                                  size_t from = 0);

// Bytes of frames as "A0 0B 12" lines, for readable comparisons.
std::string Hex(const uint8_t *bytes, size_t length);
std::string Hex(const std::vector<uint8_t> &bytes);
std::vector<std::string> Hex(const std::vector<BusFrame> &frames);
// Whether frames holds the run of frames seq, in order and next to each other.
bool HoldsRun(const std::vector<std::string> &frames, const std::vector<std::string> &seq);

}  // namespace orvane_test
