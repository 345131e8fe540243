// Fuzz target: whatever a DSM receiver might answer in a receive window (status, byte count,
// packet bytes) goes through the chip driver into the DSM telemetry decoder of the running firmware,
// and nothing but the telemetry record may change: the model and the transmitter settings are
// checked after every input. The first input byte is the receive status, the second the byte
// count, the rest the packet. Seeds in corpus/dsm_telemetry/.
#include <stdint.h>
#include <stdlib.h>

#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "fuzz_support.h"
#include "host/headless.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"

namespace {
constexpr uint32_t HALF_FRAME_MS = 11000;  // twelve channels: one receive window each

const uint8_t *input;
size_t input_size;
size_t next_packet_byte;

uint8_t input_byte(size_t i) { return i < input_size ? input[i] : 0; }

uint8_t answer(const SimBusFrame &f, void *) {
    const uint8_t sent = f.bytes[f.length - 1];
    if (f.module != CYRF6936 || f.length < 2) return sent;
    switch (f.bytes[0]) {
    case CYRF_07_RX_IRQ_STATUS: return static_cast<uint8_t>(input_byte(0) | 0x02);  // complete, maybe with errors
    case CYRF_09_RX_COUNT: return input_byte(1);
    case CYRF_21_RX_BUFFER: return input_byte(next_packet_byte++);
    default: return sent;
    }
}

uint32_t settings_crc() { return Crc(&Model, sizeof Model) ^ Crc(&Transmitter, sizeof Transmitter); }

uint32_t settings;

void boot() {
    SIM_Boot(fuzz::CardDir());
    fuzz::QuietReports();
    SIM_Run(50);
    Model.protocol = PROTOCOL_DSMX;
    Model.num_channels = 12;
    Model.proto_opts[0] = 1;  // telemetry
    Model.proto_opts[3] = 1;  // the flight-log filter reads what earlier packets stored
    SIM_Run(25000);           // up to the first packets
    SIM_SetBusResponder(answer, nullptr);
    settings = settings_crc();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fuzz::InCard in_card;  // where the running firmware left its working directory
    static bool booted = false;
    if (!booted) boot();
    booted = true;
    input = data;
    input_size = size;
    next_packet_byte = 2;
    SIM_Run(HALF_FRAME_MS);
    if (settings_crc() != settings) abort();
    return 0;
}
