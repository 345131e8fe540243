// FrSky X's timer callbacks, one at a time: a bind packet, and the four steps of a data frame
// (build and send the data packet, receive mode, start receiving, the receive step with its
// stored return packet through the S.Port decoder). The firmware is booted with a 16-channel
// model and then held still; the bench calls the protocol timer's callback itself and times only
// the step asked for. The "median_us" counter is the median of the single calls (of the first
// 100000).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "boot_card.h"
#include "config/model.h"
#include "config/tx.h"
#include "host/clock.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "protocol/protocol.h"

namespace {
// What each step returns: the delay to the next one. A step is found by the return of the one
// before it.
enum Step : int { BIND_PACKET, DATA_PACKET, RX_MODE, RX_START, RECEIVE };
constexpr uint16_t BIND_DELAY = 90;
constexpr uint16_t returned_before[] = {BIND_DELAY, 5, 52, 2, 31};
constexpr size_t MAX_SAMPLES = 100000;  // the median of the first calls
constexpr const char *names[] = {"bind packet", "data packet", "receive mode", "start receiving", "receive step"};

void boot() {
    BootOnEmptyCard();
    MCU_SetPin(&Transmitter.module_enable_pin[CC2500], "A14");  // before the modules are started
    Model.protocol = PROTOCOL_FRSKYX;
    Model.num_channels = 16;
    Model.proto_opts[4] = 1;  // RSSI on the last channel
    SIM_Run(1000);
}

void BM_FrskyXCallback(benchmark::State &state) {
    const int step = static_cast<int>(state.range(0));
    boot();
    if (step == BIND_PACKET) PROTOCOL_Bind();
    uint16_t (*const cb)(void) = CLOCK_TimerCallback();
    if (!cb) abort();
    std::vector<double> samples;
    uint16_t last = 0;
    for (auto _ : state) {
        for (int guard = 0; last != returned_before[step]; guard++) {
            last = cb();
            // Binding is over after 50 packets: start it again.
            if (step == BIND_PACKET && last != BIND_DELAY) {
                PROTOCOL_Bind();
                last = BIND_DELAY;
            }
            if (guard > 8) abort();
        }
        const auto t0 = std::chrono::steady_clock::now();
        last = cb();
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        if (samples.size() < MAX_SAMPLES) samples.push_back(s * 1e6);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) state.counters["median_us"] = samples[samples.size() / 2];
    state.SetLabel(names[step]);
}
BENCHMARK(BM_FrskyXCallback)
    ->DenseRange(BIND_PACKET, RECEIVE)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
