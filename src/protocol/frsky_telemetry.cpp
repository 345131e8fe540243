/*
 * Turns FrSky sensor data into telemetry values by two byte-wise parsers that share one decoder
 * state, dec. The hub parser collects an id and a 16-bit value and passes them to
 * FRSKY_ProcessHubPacket; the S.Port parser collects eight bytes for FRSKY_ProcessSportPacket,
 * which hands low application ids on to the same hub function. Both routes meet in the helpers for
 * altitude, current and cells, which also keep the ground level, the discharge integral and the
 * cell sum. Frames and paired values may span several calls, so FRSKY_TelemetryStart has to run
 * before the first byte of a new session.
 */
#include "protocol/frsky_telemetry.h"

#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "telemetry/telemetry.h"

namespace {
constexpr int NUM_CELLS = 6;
constexpr int32_t DAMS_PER_MAH = 36000;  // tenths of an ampere x ms in a mAh

// Hub data ids.
enum : uint8_t {
    HUB_GPS_ALT_BP = 0x01,
    HUB_TEMP1 = 0x02,
    HUB_RPM = 0x03,
    HUB_FUEL = 0x04,
    HUB_TEMP2 = 0x05,
    HUB_CELL = 0x06,
    HUB_GPS_ALT_AP = 0x09,
    HUB_ALT_BP = 0x10,
    HUB_GPS_SPEED_BP = 0x11,
    HUB_GPS_LONG_BP = 0x12,
    HUB_GPS_LAT_BP = 0x13,
    HUB_GPS_DAY_MONTH = 0x15,
    HUB_GPS_YEAR = 0x16,
    HUB_GPS_HOUR_MIN = 0x17,
    HUB_GPS_SEC = 0x18,
    HUB_GPS_SPEED_AP = 0x19,
    HUB_GPS_LONG_AP = 0x1A,
    HUB_GPS_LAT_AP = 0x1B,
    HUB_ALT_AP = 0x21,
    HUB_GPS_LONG_EW = 0x22,
    HUB_GPS_LAT_NS = 0x23,
    HUB_CURRENT = 0x28,
    HUB_VARIO = 0x30,
    HUB_VFAS = 0x39,
    HUB_VOLTS_BP = 0x3A,
    HUB_VOLTS_AP = 0x3B,
    // Must name the highest id above: FRSKY_ProcessHubPacket drops anything beyond it, so a new
    // higher id needs this moved too.
    HUB_LAST_ID = HUB_VOLTS_AP,
};
constexpr uint16_t HEMISPHERE_WEST = 'W';
constexpr uint16_t HEMISPHERE_SOUTH = 'S';

// S.Port application ids: exact ones, then ranges by id AND 0xFFF0.
enum : uint16_t {
    SPORT_HUB_IDS_END = 0x0100,
    SPORT_A3 = 0xF102,
    SPORT_A2 = 0xF103,
    SPORT_A4 = 0xF104,
    SPORT_ALT = 0x0100,
    SPORT_VARIO = 0x0110,
    SPORT_CURR = 0x0200,
    SPORT_VFAS = 0x0210,
    SPORT_CELLS = 0x0300,
    SPORT_T1 = 0x0400,
    SPORT_T2 = 0x0410,
    SPORT_RPM = 0x0500,
    SPORT_FUEL = 0x0600,
    SPORT_GPS_LONG_LATI = 0x0800,
    SPORT_GPS_ALT = 0x0820,
    SPORT_GPS_SPEED = 0x0830,
    SPORT_GPS_COURS = 0x0840,
    SPORT_GPS_TIME_DATE = 0x0850,
};
constexpr uint8_t SPORT_DATA_FRAME = 0x10;
constexpr uint8_t SPORT_START = 0x7E;
constexpr uint8_t SPORT_ESCAPE = 0x7D;
constexpr uint8_t SPORT_ESCAPE_XOR = 0x20;

// SPORT_IDLE has to stay the zero value, because FRSKY_TelemetryStart clears the decoder with
// memset.
enum SportState : uint8_t { SPORT_IDLE, SPORT_STARTED, SPORT_IN_FRAME, SPORT_ESCAPED };

// Hub stream: a frame is 0x5E, id, value low, value high, 0x5E; 0x5D escapes a byte (XOR 0x60).
constexpr uint8_t HUB_FRAME_MARK = 0x5E;
constexpr uint8_t HUB_ESCAPE = 0x5D;
constexpr uint8_t HUB_ESCAPE_XOR = 0x60;
constexpr uint8_t HUB_IDS_END = 64;  // a data id is below this
// Stream states: waiting for a frame mark, then the byte the frame expects next. The escape flag
// is kept beside the state, in its bit 7.
enum : uint8_t { HUB_WAIT, HUB_ID, HUB_LOW, HUB_HIGH, HUB_END };
// Assigning a plain state to ts_state also clears this bit, which is how an escape ends after one
// byte.
constexpr uint8_t HUB_ESCAPED = 0x80;

constexpr int LRSSI_OFFSET = 70;

// The halves and parts of GPS values as the hub sends them.
struct HubGps {
    uint16_t lat_bp, lat_ap, lon_bp, lon_ap;
    int16_t alt_bp;
    uint16_t speed_bp;
    uint16_t day_month;  // day in the low byte, month in the high byte
    uint16_t year;
    uint16_t hour_min;  // hour in the low byte, minute in the high byte
};

struct Decoder {
    HubGps fr_gps;
    // Only grows until FRSKY_TelemetryStart, as hub frames carry a cell index but no cell count.
    uint8_t max_cell;     // highest hub cell index seen
    uint8_t last_id;      // hub id of the frame before
    uint16_t last_value;  // and its value
    bool vario_high_precision;
    bool discharge_timing;  // discharge_time holds the time of the last current value
    uint32_t discharge_time;
    // Kept undivided so that short intervals lose no fraction of a mAh. 32 bits would overflow
    // near 59,652 mAh (2^31 / 36000).
    int64_t discharge_dAms;
    SportState sport_state;
    uint8_t sport_count;
    uint8_t sport_frame[FRSKY_SPORT_FRAME_LEN];
    uint8_t ts_state;  // hub stream state, with HUB_ESCAPED
    // These outlive a call because a hub frame can begin in one received packet and end in the
    // next.
    uint8_t data_id, lowByte, highByte;
};
Decoder dec;

// Keeps the low 32 bits, so a result too large for the record wraps around instead of being
// clamped.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Thousandths of an arc-second from whole degrees and minutes and ten-thousandths of a minute.
int32_t coordinate(int64_t degrees, int64_t minutes, int64_t ten_thousandths, bool negative) {
    // A minute is 60,000 thousandths of an arc-second and a ten-thousandth of a minute is 6. 48
    // degrees 30.5000 minutes gives 2910 * 60000 + 5000 * 6 = 174,630,000. The sum needs 64 bits,
    // since a hub value can claim up to 655 degrees.
    const int64_t v = (degrees * 60 + minutes) * 60000 + ten_thousandths * 6;
    return wrap(negative ? -v : v);
}

// Altitude relative to the ground level, which the first reading sets.
void set_altitude(int32_t altitude) {
    // Zero doubles as "not set yet". With a first reading of 12050 the result is 0, and a later
    // 12300 gives 250.
    if (Model.ground_level == 0) Model.ground_level = altitude;
    FRSKY_SetValue(TELEM_FRSKY_ALTITUDE, wrap(static_cast<int64_t>(altitude) - Model.ground_level));
}

void set_current(int32_t current) {
    FRSKY_SetValue(TELEM_FRSKY_CURRENT, current);
    const uint32_t now = CLOCK_getms();
    // The first reading only starts the clock: the elapsed time below is then 0 and nothing is
    // added.
    if (!dec.discharge_timing) {
        dec.discharge_timing = true;
        dec.discharge_time = now;
    }
    // The new current is charged for the whole time since the previous reading: 100 (10 A) after
    // 360 ms adds 36000, which is 1 mAh. The unsigned difference stays right when the millisecond
    // clock wraps.
    dec.discharge_dAms += static_cast<int64_t>(current) * static_cast<uint32_t>(now - dec.discharge_time);
    dec.discharge_time = now;
    FRSKY_SetValue(TELEM_FRSKY_DISCHARGE, wrap(dec.discharge_dAms / DAMS_PER_MAH));
}

// Keeps TELEM_FRSKY_ALL_CELL equal to the sum of the cells by adding only the change: a cell going
// from 370 to 365 lowers the sum by 5. The old voltage must therefore be read before it is
// overwritten, and cell values should not be written past this function.
void set_cell(unsigned cell, int32_t voltage) {
    if (cell >= NUM_CELLS) return;
    int32_t &v = Telemetry.value[TELEM_FRSKY_CELL1 + cell];
    Telemetry.value[TELEM_FRSKY_ALL_CELL] += voltage - v;
    v = voltage;
    TELEMETRY_SetUpdated(TELEM_FRSKY_ALL_CELL);
    TELEMETRY_SetUpdated(TELEM_FRSKY_CELL1 + cell);
}

void set_min_cell(unsigned count) {
    // An S.Port frame can announce up to 15 cells; the clamp keeps the loop inside the six cell
    // values.
    if (count > NUM_CELLS) count = NUM_CELLS;
    if (count == 0) return;
    int32_t min = Telemetry.value[TELEM_FRSKY_CELL1];
    for (unsigned i = 1; i < count; i++)
        if (Telemetry.value[TELEM_FRSKY_CELL1 + i] < min) min = Telemetry.value[TELEM_FRSKY_CELL1 + i];
    FRSKY_SetValue(TELEM_FRSKY_MIN_CELL, min);
}

// Relies on the caller having checked that the previous frame was HUB_ALT_BP, so that last_value
// holds the whole metres. The fraction extends the magnitude and is subtracted below zero: -3 and
// 25 give -325, not -275.
void hub_altitude(uint16_t after_point) {
    if (after_point > 9) dec.vario_high_precision = true;
    const int32_t ap = dec.vario_high_precision ? after_point : after_point / 100;
    const int32_t bp = static_cast<int16_t>(dec.last_value);
    set_altitude(bp < 0 ? bp * 100 - ap : bp * 100 + ap);
}

void sport_store(uint8_t byte, int32_t a2_gain) {
    dec.sport_frame[dec.sport_count++] = byte;
    if (dec.sport_count < FRSKY_SPORT_FRAME_LEN) return;
    // Going idle here stops further bytes until a new start mark resets sport_count, so the index
    // never passes the end of sport_frame. Callers must set their own state before calling, or
    // they would overwrite this one.
    dec.sport_state = SPORT_IDLE;
    FRSKY_ProcessSportPacket(dec.sport_frame, a2_gain);
}

// An 8-bit voltage reading in hundredths of a volt (1.32 a step).
int32_t sport_volts(uint8_t raw) { return raw * 132 / 100; }

// Layout: bits 0-3 cell index, 4-7 cell count, 8-19 this cell's voltage, 20-31 the next cell's.
// Each division drops the lower bits and divides by 5 in one step: 1280 is 256 * 5 and 0x500000 is
// 2^20 * 5, so a raw 2100 becomes 420.
void sport_cells(uint32_t value) {
    const unsigned cell = value & 0x0F, count = (value >> 4) & 0x0F;
    set_cell(cell, static_cast<int32_t>((value & 0xFFFFF) / 1280));
    // With an odd number of cells the last frame has no second cell: index 2 of 3 skips this.
    if (cell + 1 < count) set_cell(cell + 1, static_cast<int32_t>(value / 0x500000));
    set_min_cell(count);
}

// Bit 31 selects longitude, bit 30 the negative hemisphere, and the rest counts ten-thousandths of
// a minute. 29,105,000 splits into 48 degrees, 30 minutes and 5000.
void sport_gps_coordinate(uint32_t value) {
    const uint32_t c = value & 0x3FFFFFFF;
    const int32_t v = coordinate(c / 600000, (c / 10000) % 60, c % 10000, value & 0x40000000);
    if (value & 0x80000000)
        FRSKY_SetGps(Telemetry.gps.longitude, TELEM_GPS_LONG, v);
    else
        FRSKY_SetGps(Telemetry.gps.latitude, TELEM_GPS_LAT, v);
}

void sport_gps_time_date(uint32_t value) {
    if (value & 0xFF) {  // a date: remembered for the time that follows
        dec.fr_gps.year = static_cast<uint16_t>(value >> 24);
        // Takes month and day together, landing in the same byte order as the hub's day_month:
        // 0x18060F01 gives year 24, month 6, day 15.
        dec.fr_gps.day_month = static_cast<uint16_t>(value >> 8);
        return;
    }
    const HubGps &g = dec.fr_gps;
    FRSKY_SetGpsTime(g.year, g.day_month >> 8, g.day_month & 0xFF, value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF);
}
}  // namespace

void FRSKY_SetValue(uint8_t id, int32_t value) {
    Telemetry.value[id] = value;
    TELEMETRY_SetUpdated(id);
}

void FRSKY_SetGps(int32_t &field, uint8_t id, int32_t value) {
    field = value;
    TELEMETRY_SetUpdated(id);
}

// Packed as the record keeps it: bits 26-31 year, 22-25 month, 17-21 day, 12-16 hour, 6-11 minute.
void FRSKY_SetGpsTime(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second) {
    // The year is not masked, but its bits above the lowest six are shifted out of the 32-bit
    // word.
    Telemetry.gps.time = (year << 26) + ((month & 0x0F) << 22) + ((day & 0x1F) << 17) + ((hour & 0x1F) << 12) +
                         ((minute & 0x3F) << 6) + (second & 0x3F);
    TELEMETRY_SetUpdated(TELEM_GPS_TIME);
}

// All-zero bytes are the starting state of both parsers (SPORT_IDLE and HUB_WAIT) and mean that no
// current has been timed yet.
void FRSKY_TelemetryStart(void) { memset(&dec, 0, sizeof dec); }

void FRSKY_SetAltitude(int32_t altitude) { set_altitude(altitude); }

void FRSKY_ResetTelemetry(void) {
    Model.ground_level = 0;
    // discharge_time is left alone, so the next current reading is charged from the previous one,
    // across the reset.
    dec.discharge_dAms = 0;
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = TELEMETRY_GetMaxValue(TELEM_FRSKY_MIN_CELL);
}

void FRSKY_ProcessHubPacket(uint8_t id, uint16_t value) {
    // Returns before last_id is updated, so such a frame does not separate the two halves of a
    // value.
    if (id > HUB_LAST_ID) return;
    HubGps &g = dec.fr_gps;
    TelemetryGPS &gps = Telemetry.gps;
    switch (id) {
    case HUB_GPS_ALT_BP: g.alt_bp = static_cast<int16_t>(value); break;
    case HUB_GPS_ALT_AP: FRSKY_SetGps(gps.altitude, TELEM_GPS_ALT, (g.alt_bp * 100 + value) * 10); break;
    case HUB_TEMP1: FRSKY_SetValue(TELEM_FRSKY_TEMP1, static_cast<int16_t>(value)); break;
    case HUB_TEMP2: FRSKY_SetValue(TELEM_FRSKY_TEMP2, static_cast<int16_t>(value)); break;
    case HUB_RPM: FRSKY_SetValue(TELEM_FRSKY_RPM, value); break;
    case HUB_FUEL: FRSKY_SetValue(TELEM_FRSKY_FUEL, value); break;
    case HUB_CELL: {
        const unsigned cell = (value >> 4) & 0x0F;
        // The low byte holds the cell index and the voltage's top four bits, the high byte the
        // rest: 0x3418 is cell 1 with 0x834 = 2100, stored as 420.
        set_cell(cell, (((value & 0x0F) << 8) + (value >> 8)) / 5);
        if (cell < NUM_CELLS && cell > dec.max_cell) dec.max_cell = static_cast<uint8_t>(cell);
        set_min_cell(dec.max_cell + 1u);
        break;
    }
    case HUB_ALT_AP:
        if (dec.last_id == HUB_ALT_BP) hub_altitude(value);
        break;
    case HUB_GPS_SPEED_BP: g.speed_bp = value; break;
    case HUB_GPS_SPEED_AP:
        // 10 and 0 give 1000 * 5556 / 1080 = 5144, which is 10 knots in millimetres per second.
        FRSKY_SetGps(gps.velocity, TELEM_GPS_SPEED, wrap((g.speed_bp * 100ll + value) * 5556 / 1080));
        break;
    case HUB_GPS_LONG_BP: g.lon_bp = value; break;
    case HUB_GPS_LONG_AP: g.lon_ap = value; break;
    case HUB_GPS_LONG_EW:
        FRSKY_SetGps(gps.longitude, TELEM_GPS_LONG, coordinate(g.lon_bp / 100, g.lon_bp % 100, g.lon_ap, value == HEMISPHERE_WEST));
        break;
    case HUB_GPS_LAT_BP: g.lat_bp = value; break;
    case HUB_GPS_LAT_AP: g.lat_ap = value; break;
    case HUB_GPS_LAT_NS:
        FRSKY_SetGps(gps.latitude, TELEM_GPS_LAT, coordinate(g.lat_bp / 100, g.lat_bp % 100, g.lat_ap, value == HEMISPHERE_SOUTH));
        break;
    case HUB_GPS_DAY_MONTH: g.day_month = value; break;
    case HUB_GPS_YEAR: g.year = value; break;
    case HUB_GPS_HOUR_MIN: g.hour_min = value; break;
    case HUB_GPS_SEC: FRSKY_SetGpsTime(g.year, g.day_month >> 8, g.day_month & 0xFF, g.hour_min & 0xFF, g.hour_min >> 8, value); break;
    case HUB_CURRENT: set_current(value); break;
    case HUB_VARIO: FRSKY_SetValue(TELEM_FRSKY_VARIO, static_cast<int16_t>(value)); break;
    // Two encodings share this id: below 2000 the value is in tenths, from 2000 on it is in
    // hundredths plus 2000. Both 126 and 3260 give 1260.
    case HUB_VFAS: FRSKY_SetValue(TELEM_FRSKY_VOLT3, value > 1999 ? value - 2000 : value * 10); break;
    case HUB_VOLTS_AP:
        // 6 and 3 give (126000 + 6300) / 110 = 1202. Even 65535 in both halves stays within 32
        // bits.
        if (dec.last_id == HUB_VOLTS_BP) FRSKY_SetValue(TELEM_FRSKY_VOLTA, (dec.last_value * 21000 + value * 2100) / 110);
        break;
    default:  // the first halves (0x10, 0x3A) are remembered below; other ids carry nothing here
        break;
    }
    // Must come after the switch, whose paired cases compare against the frame before this one.
    dec.last_id = id;
    dec.last_value = value;
}

void FRSKY_ResetSportStream(void) {
    dec.sport_state = SPORT_IDLE;
    dec.sport_count = 0;
}

void FRSKY_ParseSportStream(uint8_t byte, int32_t a2_gain) {
    // An escaped byte is exempt, so it is decoded as data and cannot restart the frame.
    if (byte == SPORT_START && dec.sport_state != SPORT_ESCAPED) {
        dec.sport_state = SPORT_STARTED;
        dec.sport_count = 0;
        return;
    }
    switch (dec.sport_state) {
    case SPORT_IDLE: break;
    case SPORT_STARTED:
        dec.sport_state = SPORT_IN_FRAME;
        sport_store(byte, a2_gain);
        break;
    case SPORT_IN_FRAME:
        if (byte == SPORT_ESCAPE)
            dec.sport_state = SPORT_ESCAPED;
        else
            sport_store(byte, a2_gain);
        break;
    case SPORT_ESCAPED:
        dec.sport_state = SPORT_IN_FRAME;
        // The state is set first because sport_store may end the frame. 0x7D 0x5E yields a data
        // byte of 0x7E.
        sport_store(static_cast<uint8_t>(byte ^ SPORT_ESCAPE_XOR), a2_gain);
        break;
    }
}

void FRSKY_ProcessSportPacket(const uint8_t *frame, int32_t a2_gain) {
    if (frame[1] != SPORT_DATA_FRAME) return;
    const uint16_t id = static_cast<uint16_t>(frame[2] | frame[3] << 8);
    // The top byte is widened to unsigned before its shift, since as an int it could reach the
    // sign bit.
    const uint32_t value = frame[4] | frame[5] << 8 | frame[6] << 16 | static_cast<uint32_t>(frame[7]) << 24;
    const int32_t signed_value = static_cast<int32_t>(value);
    if (id < SPORT_HUB_IDS_END) {
        FRSKY_ProcessHubPacket(static_cast<uint8_t>(id), static_cast<uint16_t>(value));
        return;
    }
    switch (id) {
    case SPORT_A3: FRSKY_SetValue(TELEM_FRSKY_VOLT3, sport_volts(frame[4])); return;
    case SPORT_A2: FRSKY_SetValue(TELEM_FRSKY_VOLT2, wrap(frame[4] * 132ll * a2_gain / 10000)); return;
    case SPORT_A4: FRSKY_SetValue(TELEM_FRSKY_VOLTA, sport_volts(frame[4])); return;
    default: break;
    }
    // Masking the low four bits lets 16 ids share one kind of sensor; the exact ids had to be
    // tested before it.
    switch (id & 0xFFF0) {
    case SPORT_ALT: set_altitude(signed_value); break;
    case SPORT_VARIO: FRSKY_SetValue(TELEM_FRSKY_VARIO, signed_value); break;
    case SPORT_CURR: set_current(signed_value); break;
    case SPORT_VFAS: FRSKY_SetValue(TELEM_FRSKY_VOLTA, signed_value); break;
    case SPORT_CELLS: sport_cells(value); break;
    case SPORT_T1: FRSKY_SetValue(TELEM_FRSKY_TEMP1, signed_value); break;
    case SPORT_T2: FRSKY_SetValue(TELEM_FRSKY_TEMP2, signed_value); break;
    case SPORT_RPM: FRSKY_SetValue(TELEM_FRSKY_RPM, signed_value); break;
    case SPORT_FUEL: FRSKY_SetValue(TELEM_FRSKY_FUEL, signed_value); break;
    case SPORT_GPS_LONG_LATI: sport_gps_coordinate(value); break;
    case SPORT_GPS_ALT: FRSKY_SetGps(Telemetry.gps.altitude, TELEM_GPS_ALT, wrap(signed_value * 10ll)); break;
    case SPORT_GPS_SPEED: FRSKY_SetGps(Telemetry.gps.velocity, TELEM_GPS_SPEED, wrap(value * 5556ll / 10800)); break;
    case SPORT_GPS_COURS: break;
    case SPORT_GPS_TIME_DATE: sport_gps_time_date(value); break;
    default: break;
    }
}

void FRSKY_ResetHubStream(void) { dec.ts_state = HUB_WAIT; }

// The bytes 5E 02 1A 00 5E 05 EC FF 5E yield two frames that share the middle mark: TEMP1 = 26,
// then TEMP2 = 0xFFEC = -20.
void FRSKY_ParseHubStream(uint8_t byte) {
    const uint8_t state = dec.ts_state & ~HUB_ESCAPED;
    if (state == HUB_WAIT || (state < HUB_END && byte == HUB_FRAME_MARK)) {
        if (byte == HUB_FRAME_MARK) dec.ts_state = HUB_ID;  // a mark always starts a frame, escaped or not
        return;
    }
    if (state < HUB_END) {
        if (dec.ts_state & HUB_ESCAPED) {
            // Runs after the test for a mark, so an escaped 0x3E can become a data byte of 0x5E
            // without restarting the frame.
            byte ^= HUB_ESCAPE_XOR;
        } else if (byte == HUB_ESCAPE) {
            dec.ts_state |= HUB_ESCAPED;
            return;
        }
    }
    switch (state) {
    case HUB_ID:
        dec.data_id = byte;
        dec.ts_state = byte < HUB_IDS_END ? HUB_LOW : HUB_WAIT;
        break;
    case HUB_LOW:
        dec.lowByte = byte;
        dec.ts_state = HUB_HIGH;
        break;
    case HUB_HIGH:
        dec.highByte = byte;
        dec.ts_state = HUB_END;
        break;
    default:  // HUB_END: the closing mark completes the frame and opens the next one
        dec.ts_state = HUB_WAIT;
        // Anything but a mark here means the frame is out of step: its value is discarded and the
        // parser waits for the next mark.
        if (byte != HUB_FRAME_MARK) break;
        dec.ts_state = HUB_ID;
        FRSKY_ProcessHubPacket(dec.data_id, static_cast<uint16_t>(dec.highByte << 8 | dec.lowByte));
        break;
    }
}

void FRSKY_SetLinkQuality(uint8_t rssi, uint8_t lqi) {
    FRSKY_SetValue(TELEM_FRSKY_LQI, lqi & 0x7F);
    // The cast restores the sign before halving: 0xC4 is -60, giving -30 - 70 = -100, while 0x40
    // gives -38.
    FRSKY_SetValue(TELEM_FRSKY_LRSSI, static_cast<int8_t>(rssi) / 2 - LRSSI_OFFSET);
}
