// The value ids of the three telemetry families: names, ranges, how each is read from the record
// and how its text is made.
#include <string.h>
#include <strings.h>

#include "config/language.h"
#include "config/tx.h"
#include "core/misc.h"
#include "telemetry/telemetry.h"

namespace {
// The format decides which branch of TELEMETRY_GetValueStrByValue builds the text. It has no
// effect on TELEMETRY_GetValue, which hands numeric callers the unscaled reading.
enum Format : uint8_t {
    FMT_NONE,        // no text
    FMT_FIXED,       // fixed point: decimals and unit
    FMT_TEMP,        // temperature, input in Celsius
    FMT_ALT,         // length, input in metres
    FMT_DEVO_TEMP,   // raw - 20 as a temperature, raw 0 stays 0
    FMT_DSM_AMPS,    // raw x 196791 / 100000, then fixed point
    FMT_ON_OFF,
    FMT_JETCAT_STATUS,
    FMT_JETCAT_OFF,
};

// Each flag is a separate bit, so a row can combine them. The first two act on names in name_of,
// the last two on readings in TELEMETRY_GetValue.
enum : uint8_t {
    TRANSLATE = 0x01,      // the name's word is translated before the suffix is added
    AMP_NAMES = 0x02,      // FrSky "TelemV" + "Amp" / "Volt" + first letter of "Amps"
    SIGNED16 = 0x04,       // read as the low 16 bits, sign-extended
    NO_SENSOR_255 = 0x08,  // 255 means no sensor: reads as missing
};

// One row per value id, holding everything the functions below need to name, read and print it. A
// new value normally needs just a new row and its id, not new code.
struct ValueDesc {
    const char *name;        // full name, or its word when suffix is set
    const char *short_name;  // null: the full name
    char suffix;             // appended to the full name, 0 = none
    uint8_t format;
    uint8_t decimals;
    // Used by the fixed point formats only. The temperature and length formats choose their own
    // letter from the transmitter's unit settings, so changing it in those rows changes nothing.
    char unit;  // 0 = none
    uint8_t flags;
    int32_t min;
    int32_t max;
};

// Row 0 of every table. It keeps the row index equal to the value id and makes "None" a real name,
// which TELEMETRY_IdByShortName resolves to 0.
constexpr ValueDesc NONE = {"None", nullptr, 0, FMT_NONE, 0, 0, 0, 0, 0};

// The position of a row is its id, so the order must follow the TELEM_DEVO enum. A decimals entry
// of 1 means the record holds tenths: a reading of 74 prints as "7.4V".
constexpr ValueDesc devo_values[] = {
    NONE,
    {"TelemV1", "Volt1", 0, FMT_FIXED, 1, 'V', 0, 2, 999},
    {"TelemV2", "Volt2", 0, FMT_FIXED, 1, 'V', 0, 2, 999},
    {"TelemV3", "Volt3", 0, FMT_FIXED, 1, 'V', 0, 2, 999},
    {"TelemT1", "Temp1", 0, FMT_DEVO_TEMP, 0, 'C', SIGNED16 | NO_SENSOR_255, -20, 220},
    {"TelemT2", "Temp2", 0, FMT_DEVO_TEMP, 0, 'C', SIGNED16 | NO_SENSOR_255, -20, 220},
    {"TelemT3", "Temp3", 0, FMT_DEVO_TEMP, 0, 'C', SIGNED16 | NO_SENSOR_255, -20, 220},
    {"TelemT4", "Temp4", 0, FMT_DEVO_TEMP, 0, 'C', SIGNED16 | NO_SENSOR_255, -20, 220},
    {"TelemRPM1", "RPM1", 0, FMT_FIXED, 0, 0, 0, 120, 30600},
    {"TelemRPM2", "RPM2", 0, FMT_FIXED, 0, 0, 0, 120, 30600},
};

// The order must follow the TELEM_FRSKY enum. The row with AMP_NAMES gets its ending in name_of,
// so its full name becomes "TelemVAmp" and its short name "VoltA" when translation is off.
constexpr ValueDesc frsky_values[] = {
    NONE,
    {"TelemRSSI", "RSSI", 0, FMT_FIXED, 0, 'd', 0, 0, 60000},
    {"TelemV1", "Volt1", 0, FMT_FIXED, 2, 'V', 0, 0, 1326},
    {"TelemV2", "Volt2", 0, FMT_FIXED, 2, 'V', 0, 0, 8538},
    {"TelemV3", "Volt3", 0, FMT_FIXED, 2, 'V', 0, 0, 3000},
    {"LQI", nullptr, 0, FMT_FIXED, 0, 0, 0, 0, 127},
    {"LRSSI", nullptr, 0, FMT_FIXED, 0, 'd', 0, -200, -10},
    {"TelemV", "Volt", 0, FMT_FIXED, 2, 'V', AMP_NAMES, 0, 4800},
    {"TelemT1", "Temp1", 0, FMT_TEMP, 0, 'C', 0, -30, 250},
    {"TelemT2", "Temp2", 0, FMT_TEMP, 0, 'C', 0, -30, 250},
    {"TelemRPM", "RPM", 0, FMT_FIXED, 0, 'R', 0, 60, 60000},
    {"MinCell", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 500},
    {"AllCell", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 3000},
    {"C1", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 500},
    {"C2", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 500},
    {"C3", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 500},
    {"C4", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 500},
    {"C5", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 500},
    {"C6", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 500},
    {"Fuel", nullptr, 0, FMT_FIXED, 0, '%', 0, 0, 100},
    {"Amps", nullptr, 0, FMT_FIXED, 1, 'A', 0, 0, 1000},
    {"Alt", nullptr, 0, FMT_ALT, 2, 'm', 0, -50000, 900000},
    {"VSI", nullptr, 0, FMT_ALT, 2, 'm', 0, -500000, 500000},
    {"DIS", nullptr, 0, FMT_FIXED, 0, 'D', 0, 0, 500000},
};

// The order must follow the DSM ids, including those that have no enum name. Words marked with
// _tr_noop stay untranslated here and are looked up in name_of each time, so a change of language
// takes effect at once.
constexpr ValueDesc dsm_values[] = {
    NONE,
    {_tr_noop("Fades"), nullptr, 'A', FMT_FIXED, 0, 0, TRANSLATE, 0, 999},
    {_tr_noop("Fades"), nullptr, 'B', FMT_FIXED, 0, 0, TRANSLATE, 0, 999},
    {_tr_noop("Fades"), nullptr, 'L', FMT_FIXED, 0, 0, TRANSLATE, 0, 999},
    {_tr_noop("Fades"), nullptr, 'R', FMT_FIXED, 0, 0, TRANSLATE, 0, 999},
    {_tr_noop("Loss"), nullptr, 0, FMT_FIXED, 0, 0, TRANSLATE, 0, 999},
    {_tr_noop("Holds"), nullptr, 0, FMT_FIXED, 0, 0, TRANSLATE, 0, 999},
    {_tr_noop("Volt"), _tr_noop("RxV"), '1', FMT_FIXED, 2, 'V', TRANSLATE, 0, 800},
    {_tr_noop("Volt"), _tr_noop("Bat"), '2', FMT_FIXED, 2, 'V', TRANSLATE, 0, 6000},
    {_tr_noop("RPM"), nullptr, 0, FMT_FIXED, 0, 0, TRANSLATE, 200, 65500},
    {_tr_noop("Temp"), nullptr, 0, FMT_TEMP, 0, 'C', TRANSLATE | SIGNED16, -40, 538},
    {_tr_noop("Amps"), nullptr, 0, FMT_DSM_AMPS, 1, 'A', TRANSLATE | SIGNED16, -762, 762},
    {"Pbox.V1", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 1000},
    {"Pbox.V2", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 1000},
    {"Pbox.C1", nullptr, 0, FMT_FIXED, 0, 0, 0, 0, 32766},
    {"Pbox.C2", nullptr, 0, FMT_FIXED, 0, 0, 0, 0, 32766},
    {"PboxAV1", nullptr, 0, FMT_ON_OFF, 0, 0, 0, 0, 1},
    {"PboxAV2", nullptr, 0, FMT_ON_OFF, 0, 0, 0, 0, 1},
    {"PboxAC1", nullptr, 0, FMT_ON_OFF, 0, 0, 0, 0, 1},
    {"PboxAC2", nullptr, 0, FMT_ON_OFF, 0, 0, 0, 0, 1},
    {_tr_noop("AirSpd"), nullptr, 0, FMT_FIXED, 0, 0, TRANSLATE, 0, 999},
    {_tr_noop("Alt."), nullptr, 0, FMT_ALT, 1, 'm', TRANSLATE | SIGNED16, 0, 65500},
    {_tr_noop("Alt.max"), nullptr, 0, FMT_ALT, 1, 'm', TRANSLATE | SIGNED16, 0, 65500},
    {"g -> X", nullptr, 0, FMT_FIXED, 2, 'g', SIGNED16, -4000, 4000},
    {"g -> Y", nullptr, 0, FMT_FIXED, 2, 'g', SIGNED16, -4000, 4000},
    {"g -> Z", nullptr, 0, FMT_FIXED, 2, 'g', SIGNED16, -4000, 4000},
    {"g max X", nullptr, 0, FMT_FIXED, 2, 'g', SIGNED16, -4000, 4000},
    {"g max Y", nullptr, 0, FMT_FIXED, 2, 'g', SIGNED16, -4000, 4000},
    {"g max Z", nullptr, 0, FMT_FIXED, 2, 'g', SIGNED16, -4000, 4000},
    {"g min Z", nullptr, 0, FMT_FIXED, 2, 'g', SIGNED16, -4000, 4000},
    {"Jc.Stat", nullptr, 0, FMT_JETCAT_STATUS, 0, 0, 0, 0, 0},
    {"Jc.THR", nullptr, 0, FMT_FIXED, 0, '%', 0, 0, 159},
    {"Jc.V1", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 6000},
    {"Jc.V2", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 6000},
    {"Jc.RPM", nullptr, 0, FMT_FIXED, 0, 0, 0, 0, 999999},
    {"Jc.Temp", nullptr, 0, FMT_TEMP, 0, 'C', 0, 0, 999},
    {"Jc.Off", nullptr, 0, FMT_JETCAT_OFF, 0, 0, 0, 0, 0},
    {"RxCap.A", nullptr, 0, FMT_FIXED, 2, 'A', SIGNED16, -1800, 1800},
    {"RxCap.C", nullptr, 0, FMT_FIXED, 1, 0, SIGNED16, -32766, 32766},
    {"RxCap.V", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 1260},
    {"BtCap.A", nullptr, 0, FMT_FIXED, 1, 'A', SIGNED16, -1400, 1400},
    {"BtCap.C", nullptr, 0, FMT_FIXED, 0, 0, SIGNED16, -32766, 32766},
    {"BtCap.T", nullptr, 0, FMT_TEMP, 1, 'C', 0, 0, 1500},
    {"Var.Alt", nullptr, 0, FMT_ALT, 1, 'm', SIGNED16, 0, 65500},
    {"Var.CR1", nullptr, 0, FMT_ALT, 1, 'm', SIGNED16, 0, 25},
    {"Var.CR2", nullptr, 0, FMT_ALT, 1, 'm', SIGNED16, 0, 50},
    {"Var.CR3", nullptr, 0, FMT_ALT, 1, 'm', SIGNED16, 0, 100},
    {"Var.CR4", nullptr, 0, FMT_ALT, 1, 'm', SIGNED16, 0, 150},
    {"Var.CR5", nullptr, 0, FMT_ALT, 1, 'm', SIGNED16, 0, 200},
    {"Var.CR6", nullptr, 0, FMT_ALT, 1, 'm', SIGNED16, 0, 250},
    {"ESC.A1", nullptr, 0, FMT_FIXED, 2, 'A', 0, 0, 15000},
    {"ESC.A2", nullptr, 0, FMT_FIXED, 1, 'A', 0, 0, 254},
    {"ESC.V1", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 6000},
    {"ESC.V2", nullptr, 0, FMT_FIXED, 2, 'V', 0, 0, 1270},
    {"ESC.T1", nullptr, 0, FMT_TEMP, 1, 'C', 0, 0, 1500},
    {"ESC.T2", nullptr, 0, FMT_TEMP, 1, 'C', 0, 0, 1500},
    {"ESC.RPM", nullptr, 0, FMT_FIXED, 0, 0, 0, 0, 655340},
    {"ESC.THR", nullptr, 0, FMT_FIXED, 1, '%', 0, 0, 1270},
    {"ESC.PWR", nullptr, 0, FMT_FIXED, 1, '%', 0, 0, 1270},
};

// Ties a table to its last id. The count is what keeps desc from reading past the end of the
// table.
struct Family {
    const ValueDesc *values;
    uint8_t count;             // ids 1..count
    // Used as a format with the id as its one argument, so it must hold exactly one %d. FrSky id
    // 30 becomes "FrST30".
    const char *unnamed;  // name format of the ids past count and full names of GPS ids; null: none
};

// Indexed by TelemType.
constexpr Family families[TELEM_TYPE_LAST] = {
    {frsky_values, TELEM_FRSKY_LAST, "FrST%d"},
    {devo_values, TELEM_DEVO_LAST, nullptr},
    {dsm_values, TELEM_DSM_LAST, nullptr},
};
// The extra 1 is the "None" row. These checks catch a missing or added row, but not two rows in
// the wrong order.
static_assert(sizeof devo_values / sizeof devo_values[0] == TELEM_DEVO_LAST + 1, "DEVO ids 0-9");
static_assert(sizeof frsky_values / sizeof frsky_values[0] == TELEM_FRSKY_LAST + 1, "FrSky ids 0-23");
static_assert(sizeof dsm_values / sizeof dsm_values[0] == TELEM_DSM_LAST + 1, "DSM ids 0-58");

// Indexed by id minus TELEM_GPS_LAT and never translated, so these names read the same in every
// language.
constexpr const char *gps_short_names[] = {"Latitude", "Longitude", "Altitude", "Speed", "Time", "Heading", "SatCount"};
static_assert(sizeof gps_short_names / sizeof gps_short_names[0] == TELEM_LAST_ID - TELEM_GPS_LAT + 1, "GPS ids 59-65");

// Indexed by the result of jetcat_index, not by the raw code: raw 16 uses entry 10. The empty
// entry holds the place of raw 24, and removing it would shift the texts after it.
constexpr const char *jetcat_status[] = {
    "OFF", "WAIT FOR RPM", "IGNITE", "ACCELERATE", "STABILIZE", "LEARN HIGH", "LEARN LOW", "?", "SLOW DOWN",
    "MANUAL", "AUTO OFF", "RUN", "ACCELERATION DELAY", "SPEED REG", "TWO SHAFT REGULATE", "PRE HEAT",
    "PRE HEAT 2", "MAIN F START", "", "KERO FULL ON", "MAX STATE",
};
// Uses the same index mapping as the status table. The longest text has 32 characters, which fits
// TELEM_STR_SIZE with its terminator.
constexpr const char *jetcat_off_condition[] = {
    "NA", "OFF BY RC", "OVER TEMPERATURE", "IGNITION TIMEOUT", "ACCELERATION TIMEOUT", "ACCELERATION TOO SLOW",
    "OVER RPM", "LOW RPM OFF", "LOW BATTERY", "AUTO OFF", "LOW TEMP OFF", "HIGH TEMP OFF", "GLOW PLUG DEFECTIVE",
    "WATCH DOG TIMER", "FAIL SAFE OFF", "MANUAL OFF", "POWER BATT FAIL", "TEMP SENSOR FAIL", "FUEL FAIL",
    "PROP FAIL", "2nd ENGINE FAIL", "2nd ENGINE DIFFERENTIAL TOO HIGH", "2nd ENGINE NO COMMUNICATION",
    "MAX OFF CONDITION",
};

// A type outside the table falls back to DEVO, so the array is never indexed out of bounds.
const Family &family(int type) { return families[type >= 0 && type < TELEM_TYPE_LAST ? type : TELEM_TYPE_DEVO]; }

bool is_gps(int id) { return id >= TELEM_GPS_LAT && id <= TELEM_LAST_ID; }

// The row of id in the current family, null for GPS ids and ids outside the family.
const ValueDesc *desc(int type, int id) {
    const Family &f = family(type);
    // Id 0 gives the "None" row. Callers must handle null, which is the result for GPS ids and for
    // ids above the family's count.
    return id >= 0 && id <= f.count ? &f.values[id] : nullptr;
}

// The length setting also governs GPS speed, which is shown in mph instead of km/h.
bool feet(void) { return Transmitter.telem_units & TELEMUNIT_FEET; }

// Covers 0 to 2 decimals, the range the tables use. A row with more decimals would need another
// case here, or its Fahrenheit offset would be wrong.
int32_t power10(int decimals) { return decimals == 2 ? 100 : decimals == 1 ? 10 : 1; }

// v with d decimals: at most four characters of digits and point, then the unit character.
const char *fixed_point(char *buf, int64_t v, int d, char unit) {
    char *p = buf;
    uint64_t u = static_cast<uint64_t>(v);
    if (v < 0) {
        *p++ = '-';
        // Negating in unsigned arithmetic stays defined even for the most negative input, which
        // has no positive counterpart in the signed type.
        u = 0 - u;
    }
    // A 64-bit number has at most 20 decimal digits, so the loop cannot overrun this.
    char digits[24];
    int n = 0;
    // Remembered now because the loop below divides u down to 0. Zero prints as a plain "0"
    // without decimals.
    const bool zero = u == 0;
    // Runs at least once, and on until there is a digit before the point: 5 with two decimals
    // gives three digits and prints as "0.05".
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u || n < d + 1);
    // digits holds the number least significant first.
    if (d > 0 && !zero && n <= d + 2) {
        // With two decimals, 123 prints as "1.23", while 1234 has four digits and loses the last
        // one: "12.3". Digits are cut off, not rounded.
        const int keep = n >= 4 ? 1 : 0;  // digits dropped from the end
        for (int i = n - 1; i >= keep; i--) {
            if (i == d - 1) *p++ = '.';
            *p++ = digits[i];
        }
    } else {
        // Too long for a fraction, so the decimals are dropped and every whole digit is kept:
        // 12345 with two decimals prints as "123".
        for (int i = n - 1; i >= d; i--) *p++ = digits[i];
    }
    if (unit) *p++ = unit;
    *p = 0;
    return buf;
}

// A Celsius input in the transmitter's temperature unit; 0 (no reading) is never converted.
const char *temperature(char *buf, int64_t v, int d) {
    // For Fahrenheit, 25 with no decimals gives (225 + 160) / 5 = 77. With one decimal, 251 gives
    // (2259 + 1600) / 5 = 771, printed as "77.1F".
    if (!(Transmitter.telem_units & TELEMUNIT_FAREN)) return fixed_point(buf, v, d, 'C');
    // The 32 degree offset is scaled like the value, so values with decimals convert as well.
    return fixed_point(buf, v ? (v * 9 + 160 * power10(d)) / 5 : 0, d, 'F');
}

// A length in metres in the transmitter's length unit.
const char *length(char *buf, int64_t v, int d) {
    // The decimals stay the same, as only the number is scaled: 1234 with two decimals is 12.34 m
    // and becomes 4047, printed as "40.4'". The 64-bit input leaves room for the product.
    if (feet()) return fixed_point(buf, v * 328 / 100, d, '\'');
    return fixed_point(buf, v, d, 'm');
}

// N is taken from the array itself, so the bounds check follows the table's size. An index outside
// it gives an empty text.
template <int N>
const char *table_text(char *buf, int32_t index, const char *const (&table)[N]) {
    strlcpy(buf, index >= 0 && index < N ? table[index] : "", TELEM_STR_SIZE);
    return buf;
}

// Engine texts: raw values above 15 skip six unused codes.
int32_t jetcat_index(int32_t raw) { return raw > 15 ? raw - 6 : raw; }

// Unsigned subtraction gives the right result for INT32_MIN too, where a plain negation would
// overflow.
uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

const char *coordinate(char *buf, int32_t v, char positive, char negative) {
    // A degree is 3600000 units and a minute 60000. For 171123456 that gives 47 degrees, 32
    // minutes and 03.456 seconds. The sign is carried by the letter alone.
    const uint32_t a = magnitude(v);
    // The two escaped bytes are the degree sign in UTF-8.
    tfp_snprintf(buf, TELEM_STR_SIZE, "%c %3u\xc2\xb0 %02u' %02u.%03u\"", v < 0 ? negative : positive,
                 static_cast<unsigned>(a / 3600000), static_cast<unsigned>(a / 60000 % 60),
                 static_cast<unsigned>(a / 1000 % 60), static_cast<unsigned>(a % 1000));
    return buf;
}

const char *gps_text(char *buf, int id, int32_t v) {
    switch (id) {
    case TELEM_GPS_LAT:
        return coordinate(buf, v, 'N', 'S');
    case TELEM_GPS_LONG:
        return coordinate(buf, v, 'E', 'W');
    case TELEM_GPS_ALT: {
        // Millimetres times 3.28 are thousandths of a foot, so both units share one format: 1500
        // prints as 1.500 m or 4.920 ft. Widening before the multiplication prevents overflow.
        const uint64_t a = feet() ? static_cast<uint64_t>(magnitude(v)) * 328 / 100 : magnitude(v);
        tfp_snprintf(buf, TELEM_STR_SIZE, "%c%u.%03u%s", v < 0 ? '-' : ' ', static_cast<unsigned>(a / 1000),
                     static_cast<unsigned>(a % 1000), feet() ? "ft" : "m");
        return buf;
    }
    case TELEM_GPS_SPEED: {
        // A negative speed is shown with its sign rather than as a huge unsigned number.
        const uint64_t a = static_cast<uint64_t>(magnitude(v)) * (feet() ? 2237 : 3600) / 1000;
        // The scaled number is in thousandths of the shown unit: 10000 mm/s becomes 36000, printed
        // as "36.000km/h", or 22370, printed as "22.370mph".
        tfp_snprintf(buf, TELEM_STR_SIZE, "%s%u.%03u%s", v < 0 ? "-" : "", static_cast<unsigned>(a / 1000),
                     static_cast<unsigned>(a % 1000), feet() ? "mph" : "km/h");
        return buf;
    }
    case TELEM_GPS_TIME: {
        // The packed time is taken from the record, so the value passed in has no effect on this
        // text.
        const uint32_t t = Telemetry.gps.time;
        tfp_snprintf(buf, TELEM_STR_SIZE, "%2u:%02u:%02u %4u-%02u-%02u", static_cast<unsigned>((t >> 12) & 0x1F),
                     static_cast<unsigned>((t >> 6) & 0x3F), static_cast<unsigned>(t & 0x3F),
                     static_cast<unsigned>((t >> 26) + 2000), static_cast<unsigned>((t >> 22) & 0x0F),
                     static_cast<unsigned>((t >> 17) & 0x1F));
        return buf;
    }
    // Tenths of a degree without a unit: 905 prints as "90.5", while 2735 is too long for a
    // fraction and prints as "273".
    case TELEM_GPS_HEADING:
        return fixed_point(buf, v, 1, 0);
    default:
        tfp_snprintf(buf, TELEM_STR_SIZE, "%d", static_cast<int>(v));
        return buf;
    }
}

const char *name_of(char *buf, int type, int id, bool short_name) {
    // Only short names of GPS ids come from the table. Their full names have no row either and
    // take the unnamed path below.
    if (short_name && is_gps(id)) return table_text(buf, id - TELEM_GPS_LAT, gps_short_names);
    const ValueDesc *d = desc(type, id);
    if (!d) {
        const char *unnamed = family(type).unnamed;
        if (unnamed)
            tfp_snprintf(buf, TELEM_STR_SIZE, unnamed, id);
        else
            buf[0] = 0;
        return buf;
    }
    // A row without a separate short name uses its full name for both.
    const char *word = short_name && d->short_name ? d->short_name : d->name;
    strlcpy(buf, d->flags & TRANSLATE ? _tr(word) : word, TELEM_STR_SIZE);
    const size_t len = strlen(buf);
    if (d->flags & AMP_NAMES) {
        if (!short_name) {
            strlcpy(buf + len, _tr("Amp"), TELEM_STR_SIZE - len);
        } else {
            // The first character of the word, however many bytes it takes.
            const char *amps = _tr("Amps");
            uint32_t code;
            // Only the end position matters; the decoded code is not used. If decoding returns
            // null, one byte is taken instead, and an empty word adds nothing.
            const char *end = amps[0] ? utf8_to_u32(amps, &code) : amps;
            const size_t n = end ? static_cast<size_t>(end - amps) : 1;
            // The character is added whole or not at all, so the name never ends in part of a
            // multi-byte sequence.
            if (len + n < TELEM_STR_SIZE) {
                memcpy(buf + len, amps, n);
                buf[len + n] = 0;
            }
        }
    } else if (d->suffix && !(short_name && d->short_name) && len + 1 < TELEM_STR_SIZE) {
        buf[len] = d->suffix;
        buf[len + 1] = 0;
    }
    return buf;
}
}  // namespace

// Also the highest id with a row of its own. The GPS ids are not included.
int TELEMETRY_GetNumTelemSrc(void) { return family(TELEMETRY_Type()).count; }

// Returns the reading in the record's own scale, without applying decimals or units. Since -1 and
// 32767 both have their low 15 bits set, either one reads as 0.
int32_t TELEMETRY_GetValue(int id) {
    int32_t v;
    switch (id) {
    case TELEM_GPS_LAT: v = Telemetry.gps.latitude; break;
    case TELEM_GPS_LONG: v = Telemetry.gps.longitude; break;
    case TELEM_GPS_ALT: v = Telemetry.gps.altitude; break;
    case TELEM_GPS_SPEED: v = Telemetry.gps.velocity; break;
    case TELEM_GPS_TIME: v = static_cast<int32_t>(Telemetry.gps.time); break;
    case TELEM_GPS_HEADING: v = Telemetry.gps.heading; break;
    case TELEM_GPS_SATCOUNT: v = Telemetry.gps.satcount; break;
    default: {
        // Keeps the index inside the value array, whose entry 0 is unused. Other ids read as 0,
        // just like a missing value.
        if (id < 1 || id >= TELEM_NUM_VALUES) return 0;
        v = Telemetry.value[id];
        const ValueDesc *d = desc(TELEMETRY_Type(), id);
        // Replaces 255 with a number that the missing value test at the end turns into 0. It has
        // to be checked apart, as 255 itself does not match that test.
        if (d && (d->flags & NO_SENSOR_255) && v == 255)
            v = 0xFFFF;
        else if (d && (d->flags & SIGNED16))
            v = static_cast<int16_t>(static_cast<uint16_t>(v));
    }
    }
    // A reading whose low 15 bits are all ones is the marker of a missing value.
    return (v & 0x7FFF) == 0x7FFF ? 0 : v;
}

const char *TELEMETRY_GetValueStr(char *buf, int id) { return TELEMETRY_GetValueStrByValue(buf, id, TELEMETRY_GetValue(id)); }

// Expects a value in the scale TELEMETRY_GetValue returns, which need not be the current reading.
// The unit conversion happens here, so callers must not convert first.
const char *TELEMETRY_GetValueStrByValue(char *buf, int id, int32_t value) {
    // Clears the buffer first, so an id without a row or a text leaves an empty string rather than
    // old contents.
    buf[0] = 0;
    if (is_gps(id)) return gps_text(buf, id, value);
    const ValueDesc *d = desc(TELEMETRY_Type(), id);
    if (!d) return buf;
    switch (d->format) {
    case FMT_FIXED: return fixed_point(buf, value, d->decimals, d->unit);
    case FMT_TEMP: return temperature(buf, value, d->decimals);
    case FMT_ALT: return length(buf, value, d->decimals);
    // A raw 45 is 25 degrees. Raw 0 is passed on as 0, not as -20, so that it still counts as no
    // reading.
    case FMT_DEVO_TEMP: return temperature(buf, value ? value - 20 : 0, d->decimals);
    // A raw 500 becomes 983 tenths and prints as "98.3A". The product is formed in 64 bits because
    // it can exceed 32.
    case FMT_DSM_AMPS: return fixed_point(buf, static_cast<int64_t>(value) * 196791 / 100000, d->decimals, d->unit);
    case FMT_ON_OFF: strlcpy(buf, _tr(value ? "On" : "Off"), TELEM_STR_SIZE); return buf;
    case FMT_JETCAT_STATUS: return table_text(buf, jetcat_index(value), jetcat_status);
    case FMT_JETCAT_OFF: return table_text(buf, jetcat_index(value), jetcat_off_condition);
    default: return buf;
    }
}

const char *TELEMETRY_Name(char *buf, int id) { return name_of(buf, TELEMETRY_Type(), id, false); }
const char *TELEMETRY_ShortName(char *buf, int id) { return name_of(buf, TELEMETRY_Type(), id, true); }
const char *TELEMETRY_ShortNameOf(char *buf, int type, int id) { return name_of(buf, type, id, true); }
const char *TELEMETRY_NameOf(char *buf, int type, int id) { return name_of(buf, type, id, false); }

int TELEMETRY_IdByShortName(const char *name, int type) {
    char buf[TELEM_STR_SIZE];
    // Goes through every id in rising order, so the lowest one wins if two names match. For FrSky
    // this includes the generated names such as "FrST24".
    for (int id = 0; id <= TELEM_LAST_ID; id++) {
        const char *n = name_of(buf, type, id, true);
        // Ids without a name produce an empty text. Skipping them keeps an empty search string
        // from matching such a gap.
        if (n[0] && strcasecmp(n, name) == 0) return id;
    }
    return -1;
}

// GPS ids and ids outside the current family give 0 here and in TELEMETRY_GetMaxValue. For such
// ids the two limits are equal and describe no usable range.
int32_t TELEMETRY_GetMinValue(int id) {
    const ValueDesc *d = desc(TELEMETRY_Type(), id);
    return d ? d->min : 0;
}

int32_t TELEMETRY_GetMaxValue(int id) {
    const ValueDesc *d = desc(TELEMETRY_Type(), id);
    return d ? d->max : 0;
}
