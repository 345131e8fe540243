// libFuzzer target: whatever an nRF24L01 receiver might answer goes through the chip driver into
// the telemetry decoders of the members that have them (CFlie, Bayang, iNAV, Bugs3Mini, NCC1701,
// LOLI) on the running firmware. The first input byte picks the member; the others answer, in
// order, every byte the firmware reads from the chip (status, payload widths, payloads), from the
// member's start on, so binding answers are fuzzed too. Built with clang only:
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORVANE_FUZZ=ON
//         -DORVANE_WINDOW=OFF -DORVANE_BENCH=OFF && cmake --build build-fuzz --target fuzz_nrf24_telemetry
//   ASAN_OPTIONS=verify_asan_link_order=0 build-fuzz/fuzz/fuzz_nrf24_telemetry -max_len=200
#include <stdint.h>

#include "config/model.h"
#include "config/tx.h"
#include "fuzz_boot.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"

namespace {
struct Member {
    uint8_t protocol;
    int16_t options[3];
    uint32_t run_ms;  // binding and a few telemetry windows
};
constexpr Member members[] = {
    {PROTOCOL_CFLIE, {1, 0, 0}, 12000},  // acknowledge payloads
    {PROTOCOL_CFLIE, {2, 1, 0}, 12000},  // CRTP log, CPPM
    {PROTOCOL_BAYANG, {1, 0, 1}, 22000},
    {PROTOCOL_INAV, {0, 0, 0}, 24000},
    {PROTOCOL_BUGS3MINI, {0, 0x1234, 0}, 12000},
    {PROTOCOL_NCC1701, {0, 0, 0}, 25000},
    {PROTOCOL_LOLI, {0, 0, 0}, 45000},
};
constexpr size_t MEMBERS = sizeof members / sizeof members[0];

const uint8_t *input;
size_t input_size;
size_t next_byte;

bool is_read(uint8_t command) {
    return command < NRF24L01_20_WRITE_REG || command == NRF24L01_60_R_RX_PL_WID || command == NRF24L01_61_RX_PAYLOAD;
}

uint8_t answer(const SimBusFrame &f, void *) {
    const uint8_t sent = f.bytes[f.length - 1];
    if (f.module != NRF24L01 || f.length < 2 || !is_read(f.bytes[0])) return sent;
    return next_byte < input_size ? input[next_byte++] : sent;
}

void setup() {
    Transmitter.module_enable_pin[NRF24L01] = {PORT_A, 1u << 3};
    Model.protocol = PROTOCOL_NONE;
    SIM_Run(1000);
    SIM_SetBusResponder(answer, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FUZZ_BootOnce(setup);
    if (!size) return 0;
    const Member &m = members[data[0] % MEMBERS];
    input = data;
    input_size = size;
    next_byte = 1;
    Model.protocol = m.protocol;
    Model.fixed_id = 1;
    Model.num_channels = 12;
    for (int i = 0; i < 3; i++) Model.proto_opts[i] = m.options[i];
    PROTOCOL_Init(1);
    SIM_Run(m.run_ms);
    return 0;
}
