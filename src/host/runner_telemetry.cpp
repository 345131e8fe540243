/*
 * Sets and prints the telemetry values of the running model for the script commands. A name is
 * turned into an id with translation switched off, checked against the model's family and a range,
 * and then written straight into the shared Telemetry structure and marked as updated. GPS fields
 * take their own path, as they have separate storage and their ranges come from a table here.
 * Printing walks the same ids, so it lists what can be set.
 */
#include "host/runner_telemetry.h"

#include <inttypes.h>

#include "config/language.h"
#include "telemetry/telemetry.h"

namespace {
// Indexed by the result of TELEMETRY_Type, so the order has to follow the type numbers.
const char *const family_names[TELEM_TYPE_LAST] = {"frsky", "devo", "dsm"};

// The GPS fields have no range in the telemetry tables; these are what the fields can mean.
struct GpsRange {
    uint8_t id;
    // 64 bits, so that both INT32_MIN and UINT32_MAX fit.
    int64_t min, max;
};
// 60 x 60 x 1000. The limit of 180 degrees is then 648000000, well within the 32-bit field.
constexpr int64_t ARCSEC_MS_PER_DEGREE = 3600000;
constexpr GpsRange gps_ranges[] = {
    {TELEM_GPS_LAT, -90 * ARCSEC_MS_PER_DEGREE, 90 * ARCSEC_MS_PER_DEGREE},
    {TELEM_GPS_LONG, -180 * ARCSEC_MS_PER_DEGREE, 180 * ARCSEC_MS_PER_DEGREE},
    {TELEM_GPS_ALT, INT32_MIN, INT32_MAX},
    {TELEM_GPS_SPEED, 0, INT32_MAX},
    {TELEM_GPS_TIME, 0, UINT32_MAX},
    {TELEM_GPS_HEADING, 0, 3599},
    {TELEM_GPS_SATCOUNT, 0, UINT8_MAX},
};

// Relies on the GPS ids being one unbroken run that ends at TELEM_LAST_ID.
bool is_gps(int id) { return id >= TELEM_GPS_LAT && id <= TELEM_LAST_ID; }

// Ids of the model's family: 1 .. the family's count, then the GPS fields.
bool in_family(int id) { return (id >= 1 && id <= TELEMETRY_GetNumTelemSrc()) || is_gps(id); }

void range_of(int id, int64_t *min, int64_t *max) {
    for (const GpsRange &r : gps_ranges) {
        if (r.id == id) {
            *min = r.min;
            *max = r.max;
            return;
        }
    }
    *min = TELEMETRY_GetMinValue(id);
    *max = TELEMETRY_GetMaxValue(id);
}

// Expects an id and a value that were already checked: the casts cut off what does not fit, and
// the default case uses id as an index.
void store(int id, int64_t value) {
    TelemetryGPS &gps = Telemetry.gps;
    switch (id) {
    case TELEM_GPS_LAT: gps.latitude = static_cast<int32_t>(value); break;
    case TELEM_GPS_LONG: gps.longitude = static_cast<int32_t>(value); break;
    case TELEM_GPS_ALT: gps.altitude = static_cast<int32_t>(value); break;
    case TELEM_GPS_SPEED: gps.velocity = static_cast<int32_t>(value); break;
    case TELEM_GPS_TIME: gps.time = static_cast<uint32_t>(value); break;
    case TELEM_GPS_HEADING: gps.heading = static_cast<uint16_t>(value); break;
    case TELEM_GPS_SATCOUNT: gps.satcount = static_cast<uint8_t>(value); break;
    default: Telemetry.value[id] = static_cast<int32_t>(value); break;
    }
    TELEMETRY_SetUpdated(id);
}

// The id of name in the family, names untranslated (as scripts and files have them); -1 for none.
int id_of(const std::string &name, int type) {
    CONFIG_EnableLanguage(0);
    // Held in a variable so that translation is on again before the return, found or not.
    const int id = TELEMETRY_IdByShortName(name.c_str(), type);
    CONFIG_EnableLanguage(1);
    return id;
}
}  // namespace

bool RUNNER_IsTelemetryName(const std::string &name) {
    for (int type = 0; type < TELEM_TYPE_LAST; type++)
        if (id_of(name, type) > 0) return true;
    return false;
}

std::string RUNNER_SetTelemetry(const std::string &name, int64_t value) {
    const int type = TELEMETRY_Type();
    const int id = id_of(name, type);
    // The name may be known and still have an id beyond the family's count, hence the second test.
    if (id <= 0 || !in_family(id))
        return "the model's telemetry (" + std::string(family_names[type]) + ") has no value '" + name + "'";
    int64_t min, max;
    range_of(id, &min, &max);
    if (value < min || value > max) {
        char buf[160];
        snprintf(buf, sizeof buf, "%s takes %" PRId64 " to %" PRId64 ", not %" PRId64, name.c_str(), min, max, value);
        return buf;
    }
    store(id, value);
    return "";
}

void RUNNER_PrintTelemetry(FILE *out) {
    const int type = TELEMETRY_Type();
    fprintf(out, "telemetry %s\n", family_names[type]);
    CONFIG_EnableLanguage(0);
    char name[TELEM_STR_SIZE], text[TELEM_STR_SIZE];
    for (int id = 1; id <= TELEM_LAST_ID; id++) {
        if (!in_family(id)) continue;
        // GPS time may go up to 4294967295, more than a signed 32-bit number holds, so it is taken
        // from its field directly.
        const int64_t v = id == TELEM_GPS_TIME ? static_cast<int64_t>(Telemetry.gps.time) : TELEMETRY_GetValue(id);
        fprintf(out, "%s %" PRId64 " %s %s\n", TELEMETRY_ShortName(name, id), v, TELEMETRY_IsUpdated(id) ? "fresh" : "-",
                TELEMETRY_GetValueStr(text, id));
    }
    CONFIG_EnableLanguage(1);
}
