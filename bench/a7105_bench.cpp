// The A7105 protocols' timer callbacks, each run timed alone outside the tick: a packet slot's
// callbacks in their order, slot after slot, for FlySky, AFHDS-2A, Hubsan, Bugs3 and Joysway, and
// their binding callbacks (the protocol bound again before each round). The chip answers every
// FIFO read with a packet of the protocol's receiver (an AFHDS-2A sensor list, a Hubsan battery
// packet), so that the receive steps decode what they read. Each callback's median time is a
// counter (cb0_us, cb1_us, ... in slot order; the label lists the delays they return) and
// worst_us is the largest of them.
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
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
struct Case {
    const char *name;
    uint8_t protocol;
    int16_t option0;  // FlySky's extension, Hubsan's format
    bool bind;
    int calls;  // a round: one packet slot, or the binding callbacks
};
const Case cases[] = {
    {"Flysky", PROTOCOL_FLYSKY, 0, false, 1},
    {"Flysky V6x6", PROTOCOL_FLYSKY, 2, false, 1},
    {"Flysky binding", PROTOCOL_FLYSKY, 0, true, 3},
    {"AFHDS-2A", PROTOCOL_AFHDS2A, 0, false, 2},
    {"AFHDS-2A binding", PROTOCOL_AFHDS2A, 0, true, 6},
    {"Hubsan H301", PROTOCOL_HUBSAN4, 1, false, 8},
    {"Hubsan H107 binding", PROTOCOL_HUBSAN4, 0, true, 12},
    {"Bugs3", PROTOCOL_BUGS3, 0, false, 3},
    {"Bugs3 binding", PROTOCOL_BUGS3, 0, true, 3},
    {"Joysway", PROTOCOL_JOYSWAY, 0, false, 1},
};

// What the receivers send back, from the FIFO's start (the read pointer's reset).
const uint8_t afhds2a_answer[51] = {
    0xAA, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x00, 0xF4, 0x01, 0x01, 0x00, 0x8A, 0x02, 0x02, 0x00, 0xE8, 0x03,
    0x04, 0x00, 0xA0, 0x01, 0x04, 0x01, 0x9C, 0x01, 0xFE, 0x00, 0x0A, 0x00, 0xFF};
const uint8_t hubsan_answer[16] = {0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42, 0, 0xEF};
const uint8_t *answer_bytes;
size_t answer_length, answer_next;

uint8_t answer(const SimBusFrame &f, void *) {
    const uint8_t sent = f.bytes[f.length - 1];
    if (f.module != A7105) return sent;
    if (f.length == 1 && f.bytes[0] == A7105_RST_RDPTR) answer_next = 0;
    if (f.length == 2 && f.bytes[0] == (A7105_READ | A7105_05_FIFO_DATA))
        return answer_next < answer_length ? answer_bytes[answer_next++] : 0;
    return sent;
}

typedef uint16_t (*Callback)(void);

// Boots on a card with the A7105 fitted and the model on the protocol; the manager starts it, and
// it is started again here so that its callbacks begin at a known point. No tick runs after that.
Callback start(const Case &c) {
    BootOnEmptyCard();
    MCU_SetPin(&Transmitter.module_enable_pin[A7105], "A13");  // before the modules are started
    Model.protocol = c.protocol;
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_CmdsOf(c.protocol)(PROTO_CMD_NUM_CHANNELS));
    Model.fixed_id = 0x1234;
    Model.proto_opts[0] = c.option0;
    SIM_Run(100);
    answer_bytes = c.protocol == PROTOCOL_AFHDS2A ? afhds2a_answer : hubsan_answer;
    answer_length = c.protocol == PROTOCOL_AFHDS2A ? sizeof afhds2a_answer : sizeof hubsan_answer;
    SIM_SetBusResponder(answer, nullptr);
    PROTOCOL_CmdsOf(c.protocol)(c.bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
    return CLOCK_TimerCallback();
}

double median(std::vector<double> &v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_A7105Callbacks(benchmark::State &state) {
    const Case &c = cases[state.range(0)];
    Callback cb = start(c);
    // One round untimed tells its delays.
    std::string label = std::string(c.name) + ", delays";
    for (int i = 0; i < c.calls; i++) label += " " + std::to_string(cb());
    state.SetLabel(label);
    std::vector<std::vector<double>> samples(static_cast<size_t>(c.calls));
    for (auto _ : state) {
        if (c.bind) PROTOCOL_CmdsOf(c.protocol)(PROTO_CMD_BIND);  // not timed: only the callbacks are
        double total = 0;
        for (int i = 0; i < c.calls; i++) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(cb());
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            samples[static_cast<size_t>(i)].push_back(s);
            total += s;
        }
        state.SetIterationTime(total);
    }
    double worst = 0;
    for (int i = 0; i < c.calls; i++) {
        const double us = median(samples[static_cast<size_t>(i)]) * 1e6;
        state.counters["cb" + std::to_string(i) + "_us"] = us;
        worst = std::max(worst, us);
    }
    state.counters["worst_us"] = worst;
}
BENCHMARK(BM_A7105Callbacks)
    ->DenseRange(0, sizeof cases / sizeof cases[0] - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
