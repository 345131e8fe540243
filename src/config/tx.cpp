#include "config/tx.h"

#include <stddef.h>
#include <string.h>
#include <strings.h>

#include "config/config_file.h"
#include "config/hardware.h"
#include "config/ini.h"
#include "config/model.h"
#include "core/misc.h"
#include "host/inputs.h"

TransmitterRecord Transmitter;

const char *const TELEM_TEMP_VAL[2] = {"celcius", "farenheit"};
const char *const TELEM_LENGTH_VAL[2] = {"meters", "feet"};

namespace {
constexpr char TX_FILE[] = "tx.ini";
constexpr char SECTION_CALIBRATE[] = "calibrate";
constexpr int NUM_CALIBRATED = 6;

template <typename T, size_t N>
constexpr uint8_t count_of(const T (&)[N]) {
    return static_cast<uint8_t>(N);
}

// A numeric setting: its key, where it lives (offset from the start of its record), its width in
// bytes, its default and the values it takes (by default all its width holds; a value outside
// them is refused). One table per section drives reading, writing and the defaults.
struct TxField {
    const char *key;
    uint16_t offset;
    uint8_t width;
    uint32_t fallback;
    uint32_t lo, hi;
};

#define TX_RANGED(key, member, fallback, lo, hi) \
    TxField { key, static_cast<uint16_t>(offsetof(TransmitterRecord, member)), sizeof(Transmitter.member), fallback, lo, hi }
#define TX_FIELD(key, member, fallback) \
    TX_RANGED(key, member, fallback, 0, static_cast<uint32_t>(CONFIG_FieldMax(sizeof(Transmitter.member))))
#define CAL_FIELD(key, member) \
    TxField { key, static_cast<uint16_t>(offsetof(StickCalibration, member)), sizeof(StickCalibration::member), 0, 0, 0xFFFF }

constexpr uint32_t MAX_STICK_MODE = 4;
constexpr uint32_t MAX_VOLUME = 10;

// Keys before any section, in the order tx.ini lists them.
constexpr TxField general[] = {
    TX_RANGED("current_model", current_model, 1, 1, MAX_MODELS),
    TX_FIELD("language", language, 0),
    TX_FIELD("music_shutdown", music_shutdown, 0),
    TX_RANGED("mode", mode, 2, 1, MAX_STICK_MODE),
    TX_FIELD("brightness", brightness, 5),
    TX_FIELD("contrast", contrast, 5),
    TX_RANGED("volume", volume, 10, 0, MAX_VOLUME),
    TX_FIELD("vibration", vibration, 0),
    TX_FIELD("power_alarm", power_alarm, 0),
    TX_FIELD("batt_alarm", batt_alarm, 7400),
    TX_FIELD("batt_critical", batt_critical, 7100),
    TX_FIELD("batt_warning_interval", batt_warning_interval, 30),
    TX_FIELD("splash_delay", splash_delay, 35),
};

// One "calibrate<n>" section per analog input; offsets within its StickCalibration entry.
constexpr TxField calibration[] = {CAL_FIELD("max", max), CAL_FIELD("min", min), CAL_FIELD("zero", zero)};

constexpr TxField autodimmer[] = {
    TX_FIELD("timer", auto_dimmer.timer, 20000),
    TX_FIELD("dimvalue", auto_dimmer.dimvalue, 0),
};
constexpr TxField countdown[] = {
    TX_FIELD("prealerttime", countdown_timer_settings.prealerttime, 30000),
    TX_FIELD("prealertinterval", countdown_timer_settings.prealertinterval, 10000),
    TX_FIELD("timeupinterval", countdown_timer_settings.timeupinterval, 10000),
};
#undef TX_RANGED
#undef TX_FIELD
#undef CAL_FIELD

struct TxSection {
    const char *name;
    const TxField *fields;
    uint8_t count;
};
constexpr TxSection sections[] = {
    {"autodimmer", autodimmer, count_of(autodimmer)},
    {"countdowntimersettings", countdown, count_of(countdown)},
};

// The telemetry units: a key and the bit of telem_units it sets; the value names come from the
// exported tables, index 1 being the one that sets the bit.
struct UnitKey {
    const char *key;
    const char *const *values;
    uint8_t bit;
};
constexpr char SECTION_TELEMETRY[] = "telemetry";
constexpr UnitKey units[] = {
    {"temp", TELEM_TEMP_VAL, TELEMUNIT_FAREN},
    {"length", TELEM_LENGTH_VAL, TELEMUNIT_FEET},
};

uint32_t crc32;
// tx.ini read cleanly (or was missing), so a save may simply replace it.
bool file_clean = true;

uint32_t get(const void *base, const TxField &f) { return CONFIG_GetField(base, f.offset, f.width); }
void set(void *base, const TxField &f, uint32_t value) { CONFIG_SetField(base, f.offset, f.width, value); }

// A value outside the field's range is an error line, and the field keeps what it had.
int set_key(void *base, const TxField *fields, int count, const char *name, const char *value) {
    for (int i = 0; i < count; i++) {
        if (strcasecmp(name, fields[i].key) != 0) continue;
        int64_t v;
        if (!CONFIG_ReadNumber(value, fields[i].lo, fields[i].hi, &v)) return 0;
        set(base, fields[i], static_cast<uint32_t>(v));
        return 1;
    }
    return 0;
}

int calibration_key(TransmitterRecord *t, const char *section, const char *name, const char *value) {
    const int64_t n = CONFIG_Number(section + sizeof SECTION_CALIBRATE - 1);
    if (n <= 0) return 0;
    if (n > NUM_CALIBRATED) return 1;  // inputs this transmitter does not calibrate
    return set_key(&t->stick_calibration[n - 1], calibration, count_of(calibration), name, value);
}

int unit_key(TransmitterRecord *t, const char *name, const char *value) {
    for (const UnitKey &u : units) {
        if (strcasecmp(name, u.key) != 0) continue;
        if (strcasecmp(value, u.values[1]) == 0) t->telem_units |= u.bit;
        return 1;
    }
    return 0;
}

int tx_handler(void *user, const char *section, const char *name, const char *value) {
    TransmitterRecord *t = static_cast<TransmitterRecord *>(user);
    if (!section[0]) return set_key(t, general, count_of(general), name, value);
    const size_t cal_len = sizeof SECTION_CALIBRATE - 1;
    if (strncasecmp(section, SECTION_CALIBRATE, cal_len) == 0 && section[cal_len])
        return calibration_key(t, section, name, value);
    for (const TxSection &s : sections)
        if (strcasecmp(section, s.name) == 0) return set_key(t, s.fields, s.count, name, value);
    if (strcasecmp(section, SECTION_TELEMETRY) == 0) return unit_key(t, name, value);
    return 0;
}

void set_defaults(void *base, const TxField *fields, int count) {
    for (int i = 0; i < count; i++) set(base, fields[i], fields[i].fallback);
}

void write_tx(FILE *f) {
    for (const TxField &field : general) tfp_fprintf(f, "%s=%d\n", field.key, static_cast<int>(get(&Transmitter, field)));
    for (int n = 1; n <= NUM_CALIBRATED; n++) {
        tfp_fprintf(f, "[%s%d]\n", SECTION_CALIBRATE, n);
        for (const TxField &field : calibration)
            tfp_fprintf(f, "  %s=%d\n", field.key, static_cast<int>(get(&Transmitter.stick_calibration[n - 1], field)));
    }
    for (const TxSection &s : sections) {
        tfp_fprintf(f, "[%s]\n", s.name);
        for (int i = 0; i < s.count; i++)
            tfp_fprintf(f, "%s=%u\n", s.fields[i].key, static_cast<unsigned>(get(&Transmitter, s.fields[i])));
    }
    tfp_fprintf(f, "[%s]\n", SECTION_TELEMETRY);
    for (const UnitKey &u : units) tfp_fprintf(f, "%s=%s\n", u.key, u.values[(Transmitter.telem_units & u.bit) ? 1 : 0]);
}
}  // namespace

void CONFIG_LoadTx(void) {
    memset(&Transmitter, 0, sizeof Transmitter);
    set_defaults(&Transmitter, general, count_of(general));
    for (const TxSection &s : sections) set_defaults(&Transmitter, s.fields, s.count);
    CHAN_SetSwitchCfg("");
    MCU_InitModules();
    CONFIG_LoadHardware();
    file_clean = CONFIG_ReadCleanly(TX_FILE, CONFIG_IniParse(TX_FILE, tx_handler, &Transmitter));
    crc32 = Crc(&Transmitter, sizeof Transmitter);
}

int CONFIG_IsTxChanged(void) { return Crc(&Transmitter, sizeof Transmitter) != crc32; }

void CONFIG_SaveTxIfNeeded(void) {
    const uint32_t c = Crc(&Transmitter, sizeof Transmitter);
    if (c == crc32) return;
    // Stored only once written: a save that failed (and was reported) is tried again at the next
    // save point rather than losing the settings.
    if (CONFIG_WriteTx()) crc32 = c;
}

int CONFIG_WriteTx(void) {
    if (!CONFIG_WriteFile(TX_FILE, write_tx, !file_clean)) return 0;
    file_clean = true;
    return 1;
}
