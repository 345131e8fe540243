// Costs of the radio side: one DEVO packet slot of the running firmware against the same time with
// no protocol (the difference is DEVO's share of the tick: three callbacks, one receive window with
// its simulated telemetry packet), and the telemetry texts the screens ask for.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "boot_card.h"
#include "config/model.h"
#include "host/headless.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint32_t SLOT_MS = 2400;

// Boots on an empty card with the model on the protocol, bound (fixed id), telemetry on.
void boot(uint8_t protocol) {
    BootOnEmptyCard();
    Model.protocol = protocol;
    Model.fixed_id = 1234;
    Model.num_channels = 12;
    SIM_Run(5000);
}

void BM_PacketSlot(benchmark::State &state) {
    boot(static_cast<uint8_t>(state.range(0)));
    for (auto _ : state) SIM_Run(SLOT_MS);
    state.SetLabel(state.range(0) == PROTOCOL_DEVO ? "DEVO" : "no protocol");
}
BENCHMARK(BM_PacketSlot)->Arg(PROTOCOL_NONE)->Arg(PROTOCOL_DEVO)->Unit(benchmark::kMicrosecond);

// Every value text of a family, as a telemetry screen refresh asks for them.
void BM_AllValueTexts(benchmark::State &state) {
    SIM_Reset();
    TELEMETRY_SetType(static_cast<uint8_t>(state.range(0)));
    for (int id = 1; id < TELEM_NUM_VALUES; id++) Telemetry.value[id] = id * 1234;
    char buf[TELEM_STR_SIZE];
    for (auto _ : state) {
        for (int id = 1; id <= TELEMETRY_GetNumTelemSrc(); id++) benchmark::DoNotOptimize(TELEMETRY_GetValueStr(buf, id));
        for (int id = TELEM_GPS_LAT; id <= TELEM_LAST_ID; id++) benchmark::DoNotOptimize(TELEMETRY_GetValueStr(buf, id));
    }
}
BENCHMARK(BM_AllValueTexts)->Arg(TELEM_TYPE_DEVO)->Arg(TELEM_TYPE_DSM);
}  // namespace

BENCHMARK_MAIN();
