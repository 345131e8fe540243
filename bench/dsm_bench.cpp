// Costs of the DSM2 and DSMX timer callbacks, each run timed alone outside the tick: a frame's
// callbacks in their order, frame after frame, for both protocols with seven and twelve channels,
// telemetry off and on, and the three callbacks of binding. Each callback's median time is a
// counter (cb0_us, cb1_us, ... in frame order; the label lists the delays they return) and
// worst_us is the largest of them.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "boot_card.h"
#include "config/model.h"
#include "host/clock.h"
#include "host/headless.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint32_t FRAME_MS = 22000;
constexpr int BIND_CALLBACKS = 3;  // bind packet, its check, the first channel

typedef uint16_t (*Callback)(void);

// Boots on an empty card with the model on the protocol; the manager starts it, and it is started
// again here so that its callbacks begin at a known point. No tick runs after that.
Callback start(uint8_t protocol, uint8_t channels, bool telemetry, ProtoCmds how) {
    BootOnEmptyCard();
    Model.protocol = protocol;
    Model.num_channels = channels;
    Model.proto_opts[0] = telemetry;
    SIM_Run(100);
    DSM2_Cmds(how);
    return CLOCK_TimerCallback();
}

double median(std::vector<double> &v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Times each call of the cycle; the iteration's time is their sum.
template <typename Before>
void time_cycle(benchmark::State &state, Callback cb, size_t calls, Before before_cycle) {
    std::vector<std::vector<double>> samples(calls);
    for (auto _ : state) {
        before_cycle();
        double total = 0;
        for (size_t i = 0; i < calls; i++) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(cb());
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            samples[i].push_back(s);
            total += s;
        }
        state.SetIterationTime(total);
    }
    double worst = 0;
    for (size_t i = 0; i < calls; i++) {
        const double us = median(samples[i]) * 1e6;
        state.counters["cb" + std::to_string(i) + "_us"] = us;
        worst = std::max(worst, us);
    }
    state.counters["worst_us"] = worst;
}

std::string name_of(uint8_t protocol) { return protocol == PROTOCOL_DSMX ? "DSMX" : "DSM2"; }

// Args: protocol, channel count, telemetry.
void BM_DsmFrame(benchmark::State &state) {
    const uint8_t protocol = static_cast<uint8_t>(state.range(0));
    Callback cb = start(protocol, static_cast<uint8_t>(state.range(1)), state.range(2), PROTO_CMD_INIT);
    cb();  // the first channel: from here on, whole frames
    // One frame untimed tells its callbacks and their delays.
    std::string label = name_of(protocol) + " " + std::to_string(state.range(1)) + "ch telemetry " +
                        (state.range(2) ? "on" : "off") + ", delays";
    size_t calls = 0;
    for (uint32_t ms = 0; ms < FRAME_MS; calls++) {
        const uint16_t delay = cb();
        ms += delay;
        label += " " + std::to_string(delay);
    }
    state.SetLabel(label);
    time_cycle(state, cb, calls, [] {});
}
BENCHMARK(BM_DsmFrame)
    ->ArgsProduct({{PROTOCOL_DSM2, PROTOCOL_DSMX}, {7, 12}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The bind packet, its check and the first channel; the protocol is bound again before each cycle.
void BM_DsmBinding(benchmark::State &state) {
    const uint8_t protocol = static_cast<uint8_t>(state.range(0));
    Callback cb = start(protocol, 7, false, PROTO_CMD_BIND);
    state.SetLabel(name_of(protocol) + " binding");
    time_cycle(state, cb, BIND_CALLBACKS, [] { DSM2_Cmds(PROTO_CMD_BIND); });
}
BENCHMARK(BM_DsmBinding)->Arg(PROTOCOL_DSM2)->Arg(PROTOCOL_DSMX)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
