// Fuzz target: whatever a FrSky D receiver might send back to the two-way FrSky protocol.
// The input is a run of chunks, one a data cycle: the byte count the chip reports (any value),
// a control byte and 39 FIFO bytes. The control byte can make the bytes a plausible return packet
// (a length byte that fits the count, the own id, the CRC-good flag), so that they get past the
// checks into the voltages, the sequence numbers and the hub stream. The chip's answers go through
// the driver in the protocol's receive step, with the stored return packets after them.
// After each input the telemetry record must still hold only FrSky values, "AllCell" the sum of
// the cells, the model nothing changed but its ground level, and the protocol must still send its
// data packets under its own id. Seeds in corpus/frsky2way_telemetry/.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "config/model.h"
#include "frsky_fuzz.h"
#include "host/headless.h"
#include "protocol/cc2500.h"
#include "protocol/frsky2way_cc2500.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint32_t CYCLE_MS = 360;
constexpr int FIFO_BYTES = FRSKY2WAY_MAX_RECEIVED;
constexpr size_t CHUNK = 2 + FIFO_BYTES;
enum : uint8_t { FIT_LENGTH = 0x01, OWN_ID = 0x02, CRC_GOOD = 0x04 };

uint8_t count;
uint8_t fifo[FIFO_BYTES];
uint8_t id[2];
uint8_t last_packet[3];  // length byte and id of the last data packet
ModelRecord model_after_boot;

uint8_t answer(const SimBusFrame &f, void *) {
    const uint8_t sent = f.bytes[f.length - 1];
    if (f.module != CC2500 || f.length < 2) return sent;
    if (f.bytes[0] == (CC2500_READ | CC2500_BURST | CC2500_3B_RXBYTES)) return count;
    if (f.bytes[0] == (CC2500_READ | CC2500_BURST | CC2500_3F_FIFO)) return f.length - 2 < FIFO_BYTES ? fifo[f.length - 2] : 0;
    return sent;
}

// Data packets: FIFO write 0x7F, then 0x11, id low, id high, hop counter ...
void watch(const SimBusFrame &f, void *) {
    if (f.module != CC2500 || f.length != 1 + FRSKY2WAY_PACKET_LEN || f.bytes[0] != (CC2500_BURST | CC2500_3F_FIFO)) return;
    memcpy(last_packet, f.bytes + 1, sizeof last_packet);
}

void boot() {
    BootWithCc2500(PROTOCOL_FRSKY);
    Model.num_channels = 8;
    Model.proto_opts[3] = 255;  // AD2GAIN
    Model.proto_opts[4] = 1;    // RSSI on the last channel
    SIM_SetBusObserver(watch, nullptr);
    SIM_Run(300);
    memcpy(id, last_packet + 1, sizeof id);
    model_after_boot = Model;
    SIM_SetBusResponder(answer, nullptr);
}

void check_records() {
    CheckFrskyRecords(model_after_boot);
    if (last_packet[0] != FRSKY2WAY_PACKET_LEN - 1 || memcmp(last_packet + 1, id, sizeof id)) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fuzz::InCard in_card;  // where the running firmware left its working directory
    static bool booted = false;
    if (!booted) boot();
    booted = true;
    for (size_t at = 0; at + CHUNK <= size; at += CHUNK) {
        count = data[at];
        const uint8_t control = data[at + 1];
        memcpy(fifo, data + at + 2, sizeof fifo);
        const int len = count < FIFO_BYTES ? count : FIFO_BYTES;
        if ((control & FIT_LENGTH) && len >= 3) fifo[0] = static_cast<uint8_t>(len - 3);
        if (control & OWN_ID) memcpy(fifo + 1, id, sizeof id);
        if ((control & CRC_GOOD) && len >= 1) fifo[len - 1] |= 0x80;
        SIM_Run(CYCLE_MS);
    }
    check_records();
    return 0;
}
