// The CC2500 family's timer callbacks, one call at a time: each member's binding, calibration and
// data phases. The firmware is booted with the member's model and then held still; the bench
// starts the protocol itself and calls its timer callback, timing each call alone. A phase is a
// cycle of calls (one per step); counter "stepN_us" is the median of step N's calls (of the first
// 20000 of each), "worst_us" the largest of those medians. Phases that end by themselves
// (binding, calibration) are started again, untimed, before they would end.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "boot_card.h"
#include "config/model.h"
#include "config/tx.h"
#include "host/clock.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr size_t MAX_SAMPLES = 20000;  // per step

typedef uint16_t (*Callback)(void);

struct Phase {
    const char *name;
    uint8_t protocol;
    bool bind;          // started by PROTO_CMD_BIND, else PROTO_CMD_INIT
    uint32_t lead;      // untimed calls after each start (calibration, timed as a phase of its own)
    uint32_t cycle;     // calls a cycle: the steps
    uint32_t restart;   // timed calls after which the phase is started again (0: never)
};
const Phase phases[] = {
    {"Frsky bind packet", PROTOCOL_FRSKY, true, 0, 1, 10},
    {"Frsky data cycle (3rd packet, window, receive, return link + 1st, 2nd)", PROTOCOL_FRSKY, false, 1, 5, 0},
    {"Frsky-V8 bind packet", PROTOCOL_FRSKYV8, true, 0, 1, 200},
    {"Frsky-V8 data packets (power on the first)", PROTOCOL_FRSKYV8, false, 0, 5, 0},
    {"Skyartec cycle with its bind packet", PROTOCOL_SKYARTEC, false, 0, 12, 120000},
    {"Skyartec cycle after binding", PROTOCOL_SKYARTEC, false, 120000, 12, 0},
    {"S-FHSS calibration step", PROTOCOL_SFHSS, false, 0, 1, 30},
    {"S-FHSS data cycle (tune, packet 1, packet 2)", PROTOCOL_SFHSS, false, 30, 3, 0},
    {"Corona V1 bind packet", PROTOCOL_CORONA, true, 0, 1, 1400},
    {"Corona V1 data packets", PROTOCOL_CORONA, false, 0, 3, 0},
    {"Hitec calibration step", PROTOCOL_HITEC, false, 0, 1, 21},
    {"Hitec bind cycle (prepare, 4 packets, receive, read)", PROTOCOL_HITEC, true, 21, 7, 444 * 7},
    {"Hitec data cycle (prepare, 4 packets, receive, read)", PROTOCOL_HITEC, false, 21, 7, 0},
    {"E010 bind packet", PROTOCOL_E010, false, 0, 1, 20},
    {"E010 data packets (power after the eighth)", PROTOCOL_E010, false, 20, 8, 0},
};

void boot(uint8_t protocol) {
    BootOnEmptyCard();
    MCU_SetPin(&Transmitter.module_enable_pin[CC2500], "A14");  // before the modules are started
    Model.protocol = protocol;
    Model.num_channels = 8;
    Model.proto_opts[0] = 0;
    SIM_Run(100);
}

// Starts the phase's protocol and makes its lead calls; returns its callback.
Callback restart(const Phase &p) {
    PROTOCOL_CmdsOf(p.protocol)(p.bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
    uint16_t (*const cb)(void) = CLOCK_TimerCallback();
    if (!cb) abort();
    for (uint32_t i = 0; i < p.lead; i++) cb();
    return cb;
}

double median(std::vector<double> &v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_CC2500Callback(benchmark::State &state) {
    const Phase &p = phases[state.range(0)];
    boot(p.protocol);
    Callback cb = restart(p);
    std::vector<std::vector<double>> samples(p.cycle);
    uint32_t calls = 0;
    for (auto _ : state) {
        double total = 0;
        for (uint32_t step = 0; step < p.cycle; step++) {
            if (p.restart && calls == p.restart) {
                cb = restart(p);
                calls = 0;
            }
            const auto t0 = std::chrono::steady_clock::now();
            cb();
            const auto t1 = std::chrono::steady_clock::now();
            const double s = std::chrono::duration<double>(t1 - t0).count();
            total += s;
            calls++;
            if (samples[step].size() < MAX_SAMPLES) samples[step].push_back(s * 1e6);
        }
        state.SetIterationTime(total);
    }
    double worst = 0;
    for (uint32_t step = 0; step < p.cycle; step++) {
        if (samples[step].empty()) continue;
        const double m = median(samples[step]);
        state.counters["step" + std::to_string(step) + "_us"] = m;
        worst = std::max(worst, m);
    }
    state.counters["worst_us"] = worst;
    state.SetLabel(p.name);
}
BENCHMARK(BM_CC2500Callback)
    ->DenseRange(0, sizeof phases / sizeof phases[0] - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
