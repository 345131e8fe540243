// Fidelity of the window program's real 1 ms tick over 10 s, with the main thread idle in the
// toolkit wait and busy in a tight loop: the ticks delivered (run, or left out because they had
// nothing to do) against the milliseconds that passed, and how late each tick that ran came
// against the start of its millisecond. With only the 5 ms and 100 ms callbacks armed, about a
// fifth of the ticks run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "core/main.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/tick_thread.h"

namespace {
constexpr uint32_t RUN_MS = 10000;
constexpr uint32_t SETTLE_MS = 20;  // the ticks left out at the end are reported at the next one

std::vector<int64_t> lateness(RUN_MS);
uint32_t first_ms;
volatile size_t ran;
volatile size_t left_out;

void probe(uint32_t ms, int64_t late_ns) {
    if (ms - first_ms >= RUN_MS) return;  // outside the measured window
    if (late_ns == TICK_LEFT_OUT) {
        left_out = left_out + 1;
        return;
    }
    if (ran < lateness.size()) lateness[ran] = late_ns;
    ran = ran + 1;
}

bool started;

void run(benchmark::State &state, bool busy) {
    if (!started) {
        CLOCK_Init();
        CLOCK_SetMsecCallback(PRIORITY_LOW, 100);
        CLOCK_SetMsecCallback(PRIORITY_MEDIUM, 5);
        started = true;
        const uint32_t until = TICK_NowMs() + 200;  // past the first tick
        while (static_cast<int32_t>(TICK_NowMs() - until) < 0) HOST_Wait(100);
    }
    for (auto _ : state) {
        ran = 0;
        left_out = 0;
        first_ms = TICK_NowMs() + 1;
        TICK_SetProbe(probe);
        const uint32_t end = first_ms + RUN_MS + SETTLE_MS;
        if (busy) {
            volatile uint64_t spin = 0;
            while (static_cast<int32_t>(TICK_NowMs() - end) < 0) spin = spin + 1;
        } else {
            while (static_cast<int32_t>(TICK_NowMs() - end) < 0) HOST_Wait(100);
        }
        TICK_SetProbe(nullptr);
        const size_t n = std::min(static_cast<size_t>(ran), lateness.size());
        std::vector<int64_t> late(lateness.begin(), lateness.begin() + static_cast<long>(n));
        std::sort(late.begin(), late.end());
        auto at = [&late](double q) { return late.empty() ? 0.0 : late[static_cast<size_t>(q * (late.size() - 1))] / 1000.0; };
        state.counters["delivered_pct"] = 100.0 * (ran + left_out) / RUN_MS;
        state.counters["run_pct"] = 100.0 * ran / RUN_MS;
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["worst_us"] = late.empty() ? 0.0 : late.back() / 1000.0;
    }
}

void BM_TickMainIdle(benchmark::State &state) { run(state, false); }
void BM_TickMainBusy(benchmark::State &state) { run(state, true); }
}  // namespace

BENCHMARK(BM_TickMainIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TickMainBusy)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
