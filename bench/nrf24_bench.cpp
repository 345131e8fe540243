// Costs of the nRF24L01 family: each member's timer callback, called as the protocol timer calls
// it, once the member has run a minute of virtual time on the loop-back bus (bound, or, for the
// members that wait for an answer no receiver gives here, still binding), with XN297 or HS6200
// framing, whitening and CRC where the member uses them; and one XN297 packet on its own.
#include <stdlib.h>

#include <string>

#include <benchmark/benchmark.h>

#include "boot_card.h"
#include "config/model.h"
#include "config/tx.h"
#include "host/clock.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "protocol/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol.h"

namespace {
constexpr uint32_t WARM_UP_MS = 60000;

// Boots on an empty card with the nRF24L01 fitted and the model on the protocol, with a fixed id.
void boot(uint8_t protocol) {
    BootOnEmptyCard();
    MCU_SetPin(&Transmitter.module_enable_pin[NRF24L01], "A15");  // before the modules are started
    Model.protocol = protocol;
    Model.fixed_id = 1234;
    Model.num_channels = 12;
    SIM_Run(WARM_UP_MS);
}

void BM_MemberCallback(benchmark::State &state) {
    const uint8_t protocol = static_cast<uint8_t>(state.range(0));
    boot(protocol);
    uint16_t (*const callback)(void) = CLOCK_TimerCallback();
    if (!callback) abort();
    for (auto _ : state) benchmark::DoNotOptimize(callback());
    std::string label = ProtocolNames[protocol];
    if (proto_state & PROTO_STATE_BINDING) label += " (binding)";
    state.SetLabel(label);
}
BENCHMARK(BM_MemberCallback)->DenseRange(PROTOCOL_V202, PROTOCOL_V761)->Repetitions(5)->ReportAggregatesOnly(true);

// One 16-byte XN297 payload with a 5-byte address: bit reversal, whitening, CRC and the bus writes.
void BM_Xn297Payload(benchmark::State &state) {
    SIM_Reset();
    const uint8_t address[5] = {1, 2, 3, 4, 5};
    uint8_t data[16] = {};
    NRF24L01_Initialize();
    XN297_SetTXAddr(address, 5);
    XN297_Configure(0x0E);
    for (auto _ : state) benchmark::DoNotOptimize(XN297_WritePayload(data, sizeof data));
}
BENCHMARK(BM_Xn297Payload);
}  // namespace

BENCHMARK_MAIN();
