// One data-log sample with every source selected (230 bytes with a header): the values, the record
// and its unbuffered write, as DATALOG_Update does it once a second at most.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <benchmark/benchmark.h>

#include "config/model.h"
#include "host/headless.h"
#include "mixer/inputs.h"
#include "telemetry/datalog.h"
#include "telemetry/telemetry.h"

namespace {
constexpr size_t LOG_SIZE = 256u << 10;  // as on the bundled card
char card[] = "/tmp/orvane-bench-datalog-XXXXXX";
std::string log_path;

void remove_card() {
    remove(log_path.c_str());
    remove(card);
}

// Boots on an empty card with a data log, logging everything; the running firmware's own calls
// find the switch off, so that only the measured call writes.
void boot() {
    static bool made = false;
    if (!made && !mkdtemp(card)) abort();
    if (!made) atexit(remove_card);
    made = true;
    log_path = std::string(card) + "/datalog.bin";
    FILE *f = fopen(log_path.c_str(), "wb");
    if (!f || fseek(f, LOG_SIZE - 1, SEEK_SET) != 0 || fputc(0, f) == EOF || fclose(f) != 0) abort();
    SIM_Boot(card);
    SIM_Run(50);
    memset(Model.datalog.source, 0xff, sizeof Model.datalog.source);
    TELEMETRY_SetType(TELEM_TYPE_DSM);
    for (int id = 1; id < TELEM_NUM_VALUES; id++) Telemetry.value[id] = id * 1234;
}

void BM_DatalogUpdateEverySource(benchmark::State &state) {
    boot();
    uint64_t written = 0, updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (DATALOG_Remaining() < 1024) {
            DATALOG_Reset();
            Model.datalog.enable = 0;
            SIM_Run(4000);  // a new block waits 4 s
        }
        Model.datalog.enable = 0;
        SIM_Run(1000);
        Model.datalog.enable = INP_HOLD0;  // on
        const uint32_t room = DATALOG_Remaining();
        state.ResumeTiming();
        DATALOG_Update();
        state.PauseTiming();
        written += room - DATALOG_Remaining();
        updates++;
        state.ResumeTiming();
    }
    // Every measured call wrote a sample (and sometimes a header): at least 209 bytes each.
    state.counters["bytes_per_update"] = benchmark::Counter(static_cast<double>(written) / static_cast<double>(updates));
}
BENCHMARK(BM_DatalogUpdateEverySource)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
