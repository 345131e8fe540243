// Fidelity of the window program's real 1 ms tick: ticks delivered (run, or left out because they
// had nothing to do) against expected, and how late each tick that ran came against its
// millisecond, with the main thread idle in the toolkit wait and busy in a tight loop. With only
// the 5 ms and 100 ms callbacks armed, about a fifth of the ticks run. Each case runs the clock
// for 10 s.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "core/main.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/tick_thread.h"

namespace {
constexpr int RUN_MS = 10000;

std::vector<int64_t> lateness(RUN_MS * 2);  // room for the overshoot of the last wait
volatile size_t count;    // ticks run
volatile size_t left_out;  // ticks left out

void probe(int64_t late_ns) {
    if (late_ns == TICK_LEFT_OUT) {
        left_out = left_out + 1;
        return;
    }
    if (count < lateness.size()) lateness[count] = late_ns;
    count = count + 1;
}

int64_t mono_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool started;

void run(benchmark::State &state, bool busy) {
    if (!started) {
        CLOCK_Init();
        CLOCK_SetMsecCallback(PRIORITY_LOW, 100);
        CLOCK_SetMsecCallback(PRIORITY_MEDIUM, 5);
        started = true;
        volatile int64_t until = mono_ms() + 200;  // past the first tick
        while (mono_ms() < until) HOST_Wait(100);
    }
    for (auto _ : state) {
        count = 0;
        left_out = 0;
        TICK_SetProbe(probe);
        const int64_t start = mono_ms();
        if (busy) {
            volatile uint64_t spin = 0;
            while (mono_ms() - start < RUN_MS) spin = spin + 1;
        } else {
            while (mono_ms() - start < RUN_MS) HOST_Wait(100);
        }
        TICK_SetProbe(nullptr);
        const int64_t expected = mono_ms() - start;  // the wait may end a little after RUN_MS
        const size_t n = std::min(static_cast<size_t>(count), lateness.size());
        std::vector<int64_t> late(lateness.begin(), lateness.begin() + static_cast<long>(n));
        std::sort(late.begin(), late.end());
        auto at = [&late](double q) { return late.empty() ? 0.0 : late[static_cast<size_t>(q * (late.size() - 1))] / 1000.0; };
        state.counters["delivered_pct"] = 100.0 * (count + left_out) / expected;
        state.counters["run_pct"] = 100.0 * count / expected;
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
