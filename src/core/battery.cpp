/*
 * Watches the battery voltage against two thresholds, repeating a tune below the first and saving
 * everything before locking flash writes below the second. The bits in warned make each entry
 * happen once.
 */
#include "core/battery.h"

#include "config/model.h"
#include "config/tx.h"
#include "core/music.h"
#include "host/clock.h"
#include "host/power.h"
#include "host/stubs.h"
#include "pages/pages.h"

namespace {
constexpr uint16_t HYSTERESIS_MV = 200;
uint8_t warned;
uint32_t next_battery_warning;
}  // namespace

uint8_t BATTERY_Check(void) {
    const uint16_t v = PWR_ReadVoltage();
    const uint32_t now = CLOCK_getms();
    if (v < Transmitter.batt_alarm && !(warned & BATTERY_WARNING)) {
        warned |= BATTERY_WARNING;
        // Due at once, so the tune plays in this same pass.
        next_battery_warning = now;
    } else if (v > Transmitter.batt_alarm + HYSTERESIS_MV) {
        // Clears only above the threshold plus 200 mV, for example 7600 for an alarm at 7400, so a
        // wavering voltage does not retrigger it.
        warned &= static_cast<uint8_t>(~BATTERY_WARNING);
    }
    if ((warned & BATTERY_WARNING) && static_cast<int32_t>(now - next_battery_warning) >= 0) {
        MUSIC_Play(MUSIC_BATT_ALARM);
        next_battery_warning = now + Transmitter.batt_warning_interval * 1000u;
    }
    if (v < Transmitter.batt_critical && !(warned & BATTERY_CRITICAL)) {
        PAGE_Test();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
        // Locked only after both saves, which still have to write.
        SPI_FlashBlockWriteEnable(0);
        warned |= BATTERY_CRITICAL;
        PAGE_ShowLowBattDialog();
    } else if (v > Transmitter.batt_critical + HYSTERESIS_MV) {
        warned &= static_cast<uint8_t>(~BATTERY_CRITICAL);
        SPI_FlashBlockWriteEnable(1);
    }
    return warned;
}
