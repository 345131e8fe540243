// Fuzz target: whatever an nRF24L01 receiver might answer goes through the chip driver into the
// telemetry decoders of the members that have them (CFlie, Bayang, iNAV, Bugs3Mini, NCC1701,
// LOLI) on the running firmware. The first byte picks the member (modulo 7: CFlie with
// acknowledge payloads, CFlie with its log, Bayang, iNAV, Bugs3Mini, NCC1701, LOLI); the others
// answer, in order, every byte the firmware reads from the chip (status, payload widths,
// payloads) for a couple of the member's telemetry windows. A member keeps running from one input
// to the next until another is picked, so binding, which answers also drive, carries on across
// inputs. Seeds in corpus/nrf24_telemetry/.
#include <stddef.h>
#include <stdint.h>

#include "config/model.h"
#include "config/tx.h"
#include "fuzz_support.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"

namespace {
struct Member {
    uint8_t protocol;
    int16_t options[3];
    uint32_t window_ms;  // per input: two of the member's calls with a chance of an answer
};
constexpr Member members[] = {
    {PROTOCOL_CFLIE, {1, 0, 0}, 1000},  // acknowledge payloads
    {PROTOCOL_CFLIE, {2, 1, 0}, 1000},  // CRTP log, CPPM
    {PROTOCOL_BAYANG, {1, 0, 1}, 2000},
    {PROTOCOL_INAV, {0, 0, 0}, 8000},
    {PROTOCOL_BUGS3MINI, {0, 0x1234, 0}, 12000},
    {PROTOCOL_NCC1701, {0, 0, 0}, 11000},
    {PROTOCOL_LOLI, {0, 0, 0}, 20000},
};
constexpr size_t MEMBERS = sizeof members / sizeof members[0];

const uint8_t *input;
size_t input_size;
size_t next_byte;
int running = -1;  // the member started last

bool is_read(uint8_t command) {
    return command < NRF24L01_20_WRITE_REG || command == NRF24L01_60_R_RX_PL_WID || command == NRF24L01_61_RX_PAYLOAD;
}

uint8_t answer(const SimBusFrame &f, void *) {
    const uint8_t sent = f.bytes[f.length - 1];
    if (f.module != NRF24L01 || f.length < 2 || !is_read(f.bytes[0])) return sent;
    return next_byte < input_size ? input[next_byte++] : sent;
}

void boot() {
    SIM_Boot(fuzz::CardDir());
    fuzz::QuietReports();
    SIM_Run(50);
    Transmitter.module_enable_pin[NRF24L01] = {PORT_A, 1u << 3};  // before the modules are started
    Model.protocol = PROTOCOL_NONE;
    SIM_Run(1000);
    SIM_SetBusResponder(answer, nullptr);
}

void start(int m) {
    Model.protocol = members[m].protocol;
    Model.fixed_id = 1;
    Model.num_channels = 12;
    for (int i = 0; i < 3; i++) Model.proto_opts[i] = members[m].options[i];
    PROTOCOL_Init(1);
    running = m;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fuzz::InCard in_card;  // where the running firmware left its working directory
    static bool booted = false;
    if (!booted) boot();
    booted = true;
    if (!size) return 0;
    const int m = data[0] % MEMBERS;
    input = data;
    input_size = size;
    next_byte = 1;
    if (m != running) start(m);
    SIM_Run(members[m].window_ms);
    return 0;
}
