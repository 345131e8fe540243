// Fidelity of the window program's real 1 ms tick over 10 s, with the main thread idle in the
// toolkit wait and busy in a tight loop, with and without a protocol timer: the ticks delivered
// against the milliseconds that passed, and how late each tick that ran at its time came against
// the start of its millisecond. A tick is delivered when it ran at its time, ran later (put off
// while the main thread waited and nobody could see its work; it then saw its own millisecond on
// the clock) or was left out because it had nothing to do. With only the 5 ms and 100 ms callbacks
// armed, about a fifth of the ticks have work; with the main thread idle those are put off.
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
volatile size_t put_off;
constexpr uint16_t PROTOCOL_PERIOD_MS = 7;  // not a multiple of the 5 ms mixer period

uint16_t protocol_call() { return PROTOCOL_PERIOD_MS; }

void probe(uint32_t ms, int64_t late_ns) {
    if (ms - first_ms >= RUN_MS) return;  // outside the measured window
    if (late_ns == TICK_LEFT_OUT || late_ns == TICK_PUT_OFF) {
        if (late_ns == TICK_LEFT_OUT) left_out = left_out + 1;
        else put_off = put_off + 1;
        return;
    }
    if (ran < lateness.size()) lateness[ran] = late_ns;
    ran = ran + 1;
}

bool started;

void run(benchmark::State &state, bool busy, bool protocol) {
    if (!started) {
        CLOCK_Init();
        CLOCK_SetMsecCallback(PRIORITY_LOW, 100);
        CLOCK_SetMsecCallback(PRIORITY_MEDIUM, 5);
        started = true;
        const uint32_t until = TICK_NowMs() + 200;  // past the first tick
        while (static_cast<int32_t>(TICK_NowMs() - until) < 0) HOST_Wait(100);
    }
    if (protocol)
        CLOCK_StartTimer(PROTOCOL_PERIOD_MS, protocol_call);
    else
        CLOCK_StopTimer();
    for (auto _ : state) {
        ran = 0;
        left_out = 0;
        put_off = 0;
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
        state.counters["delivered_pct"] = 100.0 * (ran + left_out + put_off) / RUN_MS;
        state.counters["run_pct"] = 100.0 * ran / RUN_MS;
        state.counters["put_off_pct"] = 100.0 * put_off / RUN_MS;
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["worst_us"] = late.empty() ? 0.0 : late.back() / 1000.0;
    }
}

void BM_TickMainIdle(benchmark::State &state) { run(state, false, false); }
void BM_TickMainBusy(benchmark::State &state) { run(state, true, false); }
void BM_TickProtocolMainIdle(benchmark::State &state) { run(state, false, true); }
void BM_TickProtocolMainBusy(benchmark::State &state) { run(state, true, true); }
}  // namespace

BENCHMARK(BM_TickMainIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TickMainBusy)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TickProtocolMainIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TickProtocolMainBusy)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
