// Fuzz target: whatever a FrSky X receiver might send back. The input is a run of return
// packets, each one control byte and 17 packet bytes; the control byte can put the own id and a
// correct CRC in (so that the packet gets past the checks into the sequence logic and the S.Port
// and hub decoders) and cut the packet short. Packets go to the running protocol's return-link
// check between its frames, and the stored return packets keep coming in its receive steps.
// After each input the telemetry record must still hold only FrSky values, "AllCell" the sum of
// the cells, and the model record nothing changed but its ground level. Seeds in
// corpus/frskyx_telemetry/ (the stored return packets among them).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "config/model.h"
#include "frsky_fuzz.h"
#include "host/headless.h"
#include "protocol/frskyx_cc2500.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint32_t FRAME_MS = 90;
constexpr size_t CHUNK = 1 + FRSKYX_RETURN_LEN;
enum : uint8_t { OWN_ID = 0x01, GOOD_CRC = 0x02, SHORT = 0x04, RUN_FRAME = 0x08 };

uint8_t id[2];
ModelRecord model_after_boot;

// The own id, from the data packets (FIFO write: 0x7F, length, id low, id high, ...).
void watch(const SimBusFrame &f, void *) {
    if (f.module == CC2500 && f.length > 3 && f.bytes[0] == 0x7F) memcpy(id, f.bytes + 2, 2);
}

void boot() {
    BootWithCc2500(PROTOCOL_FRSKYX);
    Model.num_channels = 12;
    SIM_SetBusObserver(watch, nullptr);
    SIM_Run(300);
    model_after_boot = Model;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fuzz::InCard in_card;  // where the running firmware left its working directory
    static bool booted = false;
    if (!booted) boot();
    booted = true;
    for (size_t at = 0; at + CHUNK <= size; at += CHUNK) {
        const uint8_t control = data[at];
        uint8_t p[FRSKYX_RETURN_LEN];
        memcpy(p, data + at + 1, sizeof p);
        if (control & OWN_ID) {
            p[0] = 0x0E;
            memcpy(p + 1, id, 2);
        }
        if (control & GOOD_CRC) {
            const uint16_t crc = FRSKYX_Crc(p + 3, 10);
            p[13] = static_cast<uint8_t>(crc >> 8);
            p[14] = static_cast<uint8_t>(crc);
        }
        FRSKYX_CheckTelemetry(p, control & SHORT ? control >> 4 : FRSKYX_RETURN_LEN);
        if (control & RUN_FRAME) SIM_Run(FRAME_MS);
    }
    CheckFrskyRecords(model_after_boot);
    return 0;
}
