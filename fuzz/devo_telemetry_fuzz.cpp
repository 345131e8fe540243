// Fuzz target: whatever a DEVO receiver might answer in a receive window (status, byte count,
// packet bytes) goes through the chip driver into the telemetry decoder of the running firmware.
// The first byte is the chip's byte count, the rest the packet. Seeds in corpus/devo_telemetry/.
#include <stdint.h>
#include <stddef.h>

#include "config/model.h"
#include "fuzz_support.h"
#include "host/headless.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"

namespace {
constexpr uint32_t SLOT_MS = 2400;

const uint8_t *input;
size_t input_size;
size_t next_packet_byte;

uint8_t answer(const SimBusFrame &f, void *) {
    const uint8_t sent = f.bytes[f.length - 1];
    if (f.module != CYRF6936 || f.length < 2) return sent;
    switch (f.bytes[0]) {
    case CYRF_07_RX_IRQ_STATUS: return 0x02;  // a packet is complete
    case CYRF_09_RX_COUNT: return input_size ? input[0] : 0;
    case CYRF_21_RX_BUFFER: return next_packet_byte < input_size ? input[next_packet_byte++] : 0;
    default: return sent;
    }
}

void boot() {
    SIM_Boot(fuzz::CardDir());
    fuzz::QuietReports();
    SIM_Run(50);
    Model.protocol = PROTOCOL_DEVO;
    Model.fixed_id = 1;  // bound from the start: every packet but the fourth on a channel opens a window
    Model.num_channels = 8;
    SIM_Run(3000);
    SIM_SetBusResponder(answer, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fuzz::InCard in_card;  // where the running firmware left its working directory
    static bool booted = false;
    if (!booted) boot();
    booted = true;
    input = data;
    input_size = size;
    next_packet_byte = 1;
    SIM_Run(SLOT_MS);
    return 0;
}
