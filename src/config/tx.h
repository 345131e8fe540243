// Transmitter-wide settings (tx.ini) and the hardware description (hardware.ini, read in
// config/hardware.cpp).
#pragma once

#include <stdint.h>

#include "host/stubs.h"

enum : uint8_t {
    CYRF6936 = 0,
    A7105 = 1,
    CC2500 = 2,
    NRF24L01 = 3,
    MULTIMOD = 4,
    TX_MODULE_LAST = 5,
};

enum : uint8_t {
    TELEMUNIT_FAREN = 0x80,  // telem_units: temperatures in Fahrenheit
    TELEMUNIT_FEET = 0x40,   // telem_units: lengths in feet
};

enum : uint8_t { HWFLAG_FORCE_MODULES = 0x02 };

struct StickCalibration {
    uint16_t max;
    uint16_t min;
    uint16_t zero;
};

struct AutoDimmer {
    uint32_t timer;  // ms without a button press before dimming, 0 = off
    uint8_t dimvalue;
};

struct CountDownTimerSettings {
    uint32_t prealerttime;
    uint16_t prealertinterval;
    uint16_t timeupinterval;
};

struct TransmitterRecord {
    uint8_t current_model;
    uint8_t language;
    uint8_t brightness;
    uint8_t contrast;
    uint8_t telem_units;
    uint8_t music_shutdown;
    uint8_t hw_flags;
    uint32_t mode;
    uint16_t batt_alarm;
    uint16_t batt_critical;
    uint16_t batt_warning_interval;
    uint8_t power_alarm;
    uint8_t splash_delay;
    uint8_t volume;
    uint8_t module_has_pa;
    uint8_t vibration;
    uint32_t missing_inputs;
    uint32_t missing_buttons;
    mcu_pin module_enable_pin[TX_MODULE_LAST];
    uint8_t module_config[TX_MODULE_LAST];
    uint32_t txid;
    StickCalibration stick_calibration[6];
    AutoDimmer auto_dimmer;
    CountDownTimerSettings countdown_timer_settings;
};

extern TransmitterRecord Transmitter;

// Names tx.ini writes for the two states of each telemetry unit bit.
extern const char *const TELEM_TEMP_VAL[2];
extern const char *const TELEM_LENGTH_VAL[2];

// Resets the record to its defaults, then reads hardware.ini and tx.ini over them.
void CONFIG_LoadTx(void);
// Writes tx.ini when the record changed since it was last loaded or saved.
void CONFIG_SaveTxIfNeeded(void);
// Whether the settings differ from what tx.ini holds (as read or last written).
int CONFIG_IsTxChanged(void);
// Writes tx.ini (replacing the old file only once the new one is complete); 0 on failure.
int CONFIG_WriteTx(void);
