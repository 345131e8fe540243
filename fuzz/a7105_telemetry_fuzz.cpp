// Fuzz target: whatever an AFHDS-2A receiver, a Hubsan or a Bugs3 model might send back in a
// receive window goes through the A7105 driver into the protocol's telemetry decoder in the running
// firmware. The input is a selector byte (the protocol, by its value mod 3), a control byte and the
// packet's bytes. The control byte's low bits answer the chip's [MODE] reads (receive faults,
// nothing received); bit 7 lets the harness make the packet look right (an AFHDS-2A sensor-list
// type in its first byte, a Hubsan battery packet with a correct checksum). One packet slot of the
// protocol runs (its timer callbacks called one after the other); afterwards the telemetry record must hold only values of the protocol's family and
// the model record must be unchanged but for its ground level. Seeds in corpus/a7105_telemetry/.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "fuzz_support.h"
#include "host/clock.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"

namespace {
struct Target {
    uint8_t protocol;
    int slot_calls;     // timer callbacks of one packet and its receive window
    int last_value_id;  // of its telemetry family
};
const Target targets[3] = {
    {PROTOCOL_AFHDS2A, 2, TELEM_FRSKY_LAST},
    {PROTOCOL_HUBSAN4, 8, TELEM_DEVO_LAST},
    {PROTOCOL_BUGS3, 3, TELEM_FRSKY_LAST},
};
enum : uint8_t { SHAPE = 0x80 };

uint8_t mode_answer;
uint8_t fifo[64];
size_t fifo_size, fifo_next;
const Target *running;
uint16_t (*callback)(void);
ModelRecord model_after_start;

uint8_t answer(const SimBusFrame &f, void *) {
    const uint8_t sent = f.bytes[f.length - 1];
    if (f.module != A7105 || f.length < 2) return sent;
    switch (f.bytes[0]) {
    case A7105_READ | A7105_00_MODE: return mode_answer;
    case A7105_READ | A7105_05_FIFO_DATA: return fifo_next < fifo_size ? fifo[fifo_next++] : 0;
    default: return sent;
    }
}

void boot() {
    SIM_Boot(fuzz::CardDir());
    fuzz::QuietReports();
    SIM_Run(50);
    MCU_SetPin(&Transmitter.module_enable_pin[A7105], "A13");  // before the modules are started
    SIM_Run(100);
    SIM_SetBusResponder(answer, nullptr);
}

// Starts the protocol bound, in data mode with telemetry on. Its timer callbacks are then run
// straight from here, one packet slot an input, with the virtual clock standing still.
void start(const Target &t) {
    mode_answer = 0;
    fifo_size = fifo_next = 0;
    Model.protocol = t.protocol;
    Model.num_channels = 8;
    Model.fixed_id = 0x1234;
    for (int16_t &option : Model.proto_opts) option = 0;
    if (t.protocol == PROTOCOL_HUBSAN4) Model.proto_opts[0] = 1;  // H301: no binding
    PROTOCOL_Init(1);
    callback = CLOCK_TimerCallback();
    if (!callback) abort();
    running = &t;
    model_after_start = Model;
}

// What the chip's FIFO gives: AFHDS-2A reads a packet's first byte, then the whole packet.
void load_fifo(const Target &t, uint8_t control, const uint8_t *data, size_t size) {
    uint8_t packet[51] = {};
    memcpy(packet, data, size < sizeof packet ? size : sizeof packet);
    if (control & SHAPE) {
        if (t.protocol == PROTOCOL_AFHDS2A) packet[0] = control & 1 ? 0xAC : 0xAA;
        if (t.protocol == PROTOCOL_HUBSAN4) {
            packet[0] = control & 1 ? 0xE7 : 0xE1;
            uint8_t sum = 0;
            for (int i = 0; i < 15; i++) sum = static_cast<uint8_t>(sum + packet[i]);
            packet[15] = static_cast<uint8_t>(256 - sum);
        }
    }
    fifo_size = 0;
    if (t.protocol == PROTOCOL_AFHDS2A) fifo[fifo_size++] = packet[0];
    const size_t length = t.protocol == PROTOCOL_AFHDS2A ? 51 : 16;
    memcpy(fifo + fifo_size, packet, length);
    fifo_size += length;
    fifo_next = 0;
}

void check_records(const Target &t) {
    for (int v = t.last_value_id + 1; v < TELEM_NUM_VALUES; v++)
        if (Telemetry.value[v]) abort();
    ModelRecord now = Model;
    now.ground_level = model_after_start.ground_level;
    if (memcmp(&now, &model_after_start, sizeof now)) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fuzz::InCard in_card;  // where the running firmware left its working directory
    static bool booted = false;
    if (!booted) boot();
    booted = true;
    if (size < 2) return 0;
    const Target &t = targets[data[0] % 3];
    if (running != &t) start(t);
    load_fifo(t, data[1], data + 2, size - 2);
    // Bits 0, 5 and 6 of [MODE]: nothing received, receive faults.
    mode_answer = static_cast<uint8_t>(data[1] & 0x61);
    for (int i = 0; i < t.slot_calls; i++) callback();
    check_records(t);
    return 0;
}
