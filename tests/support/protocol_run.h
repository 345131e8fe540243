// Whole-firmware runs of one radio protocol: the model set up in memory as its file would set it,
// then the bytes the protocol sends over a window of virtual time, and what it does with answers.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/radio.h"
#include "support/sim.h"

namespace orvane_test {

// Boots the firmware on the card and stops it before the radio modules are started (the first
// 100 ms tick), runs setup, which changes Model (and may queue chip answers on sim.radio()), and
// lets the firmware start the protocol.
std::unique_ptr<Sim> BootWithModel(const std::string &card_dir, const std::function<void(Sim &)> &setup);

// Lets ms of virtual time pass and returns the module's frames sent meanwhile.
std::vector<BusFrame> SentDuring(Sim &sim, uint32_t ms, int module);
// Lets ms of virtual time pass and returns the PPM frames / joystick reports put out meanwhile.
std::vector<PpmFrame> PpmDuring(Sim &sim, uint32_t ms);
std::vector<HidReport> HidDuring(Sim &sim, uint32_t ms);

// The times of recorded things (bus frames, PPM frames, reports), in ms after origin.
template <typename T> std::vector<uint32_t> TimesAfter(uint32_t origin, const std::vector<T> &recorded) {
    std::vector<uint32_t> times;
    for (const T &r : recorded) times.push_back(r.time_ms - origin);
    return times;
}

}  // namespace orvane_test
