// What the fuzz targets of the FrSky-family protocols share: booting with the CC2500 fitted, and
// the check after each input.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "fuzz_support.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "telemetry/telemetry.h"

// Boots on the target's card with the CC2500 fitted and the model on the protocol, before the
// protocol starts (at 100 ms).
inline void BootWithCc2500(uint8_t protocol) {
    SIM_Boot(fuzz::CardDir());
    fuzz::QuietReports();
    SIM_Run(50);
    MCU_SetPin(&Transmitter.module_enable_pin[CC2500], "A14");  // before the modules are started
    Model.protocol = protocol;
}

// The telemetry record holds only FrSky values, "AllCell" is the sum of the cells, and the model
// is as it was after boot but for its ground level (which the first altitude reading sets).
inline void CheckFrskyRecords(const ModelRecord &model_after_boot) {
    for (int v = TELEM_FRSKY_LAST + 1; v < TELEM_NUM_VALUES; v++)
        if (Telemetry.value[v]) abort();
    int32_t cells = 0;
    for (int c = TELEM_FRSKY_CELL1; c <= TELEM_FRSKY_CELL6; c++) cells += Telemetry.value[c];
    if (cells != Telemetry.value[TELEM_FRSKY_ALL_CELL]) abort();
    ModelRecord now = Model;
    now.ground_level = model_after_boot.ground_level;
    if (memcmp(&now, &model_after_boot, sizeof now)) abort();
}
