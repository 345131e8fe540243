/*
 * Runs the firmware in virtual time, with a boot split in two so that setup acts before the
 * modules start, and windows that return what a growing record gained during a wait.
 */
#include "support/protocol_run.h"

#include <stddef.h>

namespace orvane_test {

namespace {
constexpr uint32_t BEFORE_MODULE_START_MS = 50;  // start-up done, waiting for the first 100 ms tick
constexpr uint32_t MODULE_START_MS = 100;

// What a recorder adds to its list over ms of virtual time.
template <typename T> std::vector<T> added_during(Sim &sim, uint32_t ms, const std::vector<T> &recorded) {
    // A position, not an iterator, because the list grows during the wait and may move in memory.
    const size_t before = recorded.size();
    sim.wait(ms);
    return std::vector<T>(recorded.begin() + static_cast<ptrdiff_t>(before), recorded.end());
}
}  // namespace

std::unique_ptr<Sim> BootWithModel(const std::string &card_dir, const std::function<void(Sim &)> &setup) {
    std::unique_ptr<Sim> sim(new Sim(card_dir));
    sim->wait(BEFORE_MODULE_START_MS);
    setup(*sim);
    // 50 + 51 ms make 101 in all, just past the 100 ms tick.
    sim->wait(MODULE_START_MS - BEFORE_MODULE_START_MS + 1);
    return sim;
}

std::vector<BusFrame> SentDuring(Sim &sim, uint32_t ms, int module) {
    const size_t before = sim.bus().size();
    sim.wait(ms);
    std::vector<BusFrame> sent;
    for (size_t i = before; i < sim.bus().size(); i++)
        if (sim.bus()[i].module == module) sent.push_back(sim.bus()[i]);
    return sent;
}

std::vector<PpmFrame> PpmDuring(Sim &sim, uint32_t ms) { return added_during(sim, ms, sim.radio().ppm()); }
std::vector<HidReport> HidDuring(Sim &sim, uint32_t ms) { return added_during(sim, ms, sim.radio().hid()); }

}  // namespace orvane_test
