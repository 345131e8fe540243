#include "config/tx.h"

#include <string.h>

#include "core/misc.h"
#include "host/inputs.h"

TransmitterRecord Transmitter;

namespace {
uint32_t crc32;
}

void CONFIG_LoadTx(void) {
    memset(&Transmitter, 0, sizeof Transmitter);
    Transmitter.current_model = 1;
    Transmitter.mode = 2;
    Transmitter.brightness = 5;
    Transmitter.contrast = 5;
    Transmitter.volume = 10;
    Transmitter.batt_alarm = 7400;
    Transmitter.batt_critical = 7100;
    Transmitter.batt_warning_interval = 30;
    Transmitter.splash_delay = 35;
    Transmitter.auto_dimmer.timer = 20000;
    Transmitter.countdown_timer_settings = {30000, 10000, 10000};
    CHAN_SetSwitchCfg("");
    MCU_InitModules();
    CONFIG_LoadHardware();
    crc32 = Crc(&Transmitter, sizeof Transmitter);
}

// hardware.ini and tx.ini arrive with the INI reader.
void CONFIG_LoadHardware(void) {}

void CONFIG_SaveTxIfNeeded(void) {
    const uint32_t c = Crc(&Transmitter, sizeof Transmitter);
    if (c == crc32) return;
    crc32 = c;
    CONFIG_WriteTx();
}

int CONFIG_WriteTx(void) { return 0; }
