// Telemetry: the record the protocols fill, the value ids of the three decoder families with their
// names, ranges and texts, which values are fresh, and the model's six telemetry alarms.
#pragma once

#include <stdint.h>

enum TelemType : uint8_t {
    TELEM_TYPE_FRSKY = 0,
    TELEM_TYPE_DEVO = 1,
    TELEM_TYPE_DSM = 2,
    TELEM_TYPE_LAST = 3,
};

// flags bits that select the family (neither = DEVO); the other bits belong to the protocols.
enum : uint16_t {
    TELEMFLAG_DSM = 0x01,
    TELEMFLAG_FRSKY = 0x02,
};

constexpr int TELEM_NUM_VALUES = 59;  // value[1..58]
constexpr int TELEM_UPDATE_WORDS = 3;

// Ids 59-65 are the GPS fields in every family.
enum : uint8_t {
    TELEM_GPS_LAT = 59,
    TELEM_GPS_LONG,
    TELEM_GPS_ALT,
    TELEM_GPS_SPEED,
    TELEM_GPS_TIME,
    TELEM_GPS_HEADING,
    TELEM_GPS_SATCOUNT,
    TELEM_LAST_ID = TELEM_GPS_SATCOUNT,
};
constexpr uint8_t TELEMETRY_ANY_ID = 255;  // TELEMETRY_IsUpdated: is any value fresh?

// DEVO family ids.
enum : uint8_t {
    TELEM_DEVO_VOLT1 = 1,
    TELEM_DEVO_VOLT2,
    TELEM_DEVO_VOLT3,
    TELEM_DEVO_TEMP1,
    TELEM_DEVO_TEMP2,
    TELEM_DEVO_TEMP3,
    TELEM_DEVO_TEMP4,
    TELEM_DEVO_RPM1,
    TELEM_DEVO_RPM2,
    TELEM_DEVO_LAST = TELEM_DEVO_RPM2,
};

// FrSky family ids.
enum : uint8_t {
    TELEM_FRSKY_RSSI = 1,
    TELEM_FRSKY_VOLT1,
    TELEM_FRSKY_VOLT2,
    TELEM_FRSKY_VOLT3,
    TELEM_FRSKY_LQI,
    TELEM_FRSKY_LRSSI,
    TELEM_FRSKY_VOLTA,
    TELEM_FRSKY_TEMP1,
    TELEM_FRSKY_TEMP2,
    TELEM_FRSKY_RPM,
    TELEM_FRSKY_MIN_CELL,
    TELEM_FRSKY_ALL_CELL,
    TELEM_FRSKY_CELL1,
    TELEM_FRSKY_CELL2,
    TELEM_FRSKY_CELL3,
    TELEM_FRSKY_CELL4,
    TELEM_FRSKY_CELL5,
    TELEM_FRSKY_CELL6,
    TELEM_FRSKY_FUEL,
    TELEM_FRSKY_CURRENT,
    TELEM_FRSKY_ALTITUDE,
    TELEM_FRSKY_VARIO,
    TELEM_FRSKY_DISCHARGE,
    TELEM_FRSKY_LAST = TELEM_FRSKY_DISCHARGE,
};

// DSM family ids (the ones whose meaning decoders need by name; 1-58 are all in use).
enum : uint8_t {
    TELEM_DSM_FLOG_FADESA = 1,
    TELEM_DSM_FLOG_FADESB,
    TELEM_DSM_FLOG_FADESL,
    TELEM_DSM_FLOG_FADESR,
    TELEM_DSM_FLOG_FRAMELOSS,
    TELEM_DSM_FLOG_HOLDS,
    TELEM_DSM_FLOG_VOLT1,
    TELEM_DSM_FLOG_VOLT2,
    TELEM_DSM_FLOG_RPM1,
    TELEM_DSM_FLOG_TEMP1,
    TELEM_DSM_AMPS1,
    TELEM_DSM_JETCAT_STATUS = 30,
    TELEM_DSM_JETCAT_OFFCOND = 36,
    TELEM_DSM_LAST = 58,
};

struct TelemetryGPS {
    int32_t latitude;   // thousandths of an arc-second, positive north
    int32_t longitude;  // same unit, positive east
    int32_t altitude;   // mm
    int32_t velocity;   // mm/s
    uint32_t time;      // bits 26-31 year-2000, 22-25 month, 17-21 day, 12-16 hour, 6-11 min, 0-5 s
    uint16_t heading;   // tenths of a degree
    uint8_t satcount;
};

struct TelemetryRecord {
    TelemetryGPS gps;
    int32_t value[TELEM_NUM_VALUES];  // by value id; index 0 unused
    uint16_t flags;
    uint32_t updated[TELEM_UPDATE_WORDS];  // bit id: written since the last roll-over
};

extern TelemetryRecord Telemetry;

// Longest text a value, name or short name prints (terminator included); buffers given to the
// text functions below must hold this many bytes.
constexpr int TELEM_STR_SIZE = 40;

// ---- For protocols ----
// Marks value id (1-65) as written.
void TELEMETRY_SetUpdated(int id);
// Stores the family in the flags, keeping the other bits (the protocol manager's call).
void TELEMETRY_SetType(uint8_t type);

// ---- For screens, the data logger and the model file ----
int TELEMETRY_Type(void);
int TELEMETRY_GetNumTelemSrc(void);
// The value of id, 0 for a missing reading (low 15 bits all ones).
int32_t TELEMETRY_GetValue(int id);
const char *TELEMETRY_GetValueStr(char *buf, int id);
const char *TELEMETRY_GetValueStrByValue(char *buf, int id, int32_t value);
const char *TELEMETRY_Name(char *buf, int id);
const char *TELEMETRY_ShortName(char *buf, int id);
int32_t TELEMETRY_GetMinValue(int id);
int32_t TELEMETRY_GetMaxValue(int id);
// Whether id was written in the last 5 to 10 s; TELEMETRY_ANY_ID: whether any value was.
int TELEMETRY_IsUpdated(int id);

// Short names of a given family, for the model file, which stores alarm sources by short name
// and may read a model before its protocol is loaded. Some names contain translated words: read
// and write files with translation switched off (CONFIG_EnableLanguage(0)).
const char *TELEMETRY_ShortNameOf(char *buf, int type, int id);
const char *TELEMETRY_NameOf(char *buf, int type, int id);
// The id (0 for "None", GPS ids included) whose short name matches name without regard to case;
// -1 when no id of the family has it.
int TELEMETRY_IdByShortName(const char *name, int type);

// ---- Alarms ----
// One alarm slot per call; called every 100 ms from the main loop.
void TELEMETRY_Alarm(void);
void TELEMETRY_MuteAlarm(void);
void TELEMETRY_ResetAlarm(int slot);
// Whether the first alarm slot that watches id is sounding.
int TELEMETRY_HasAlarm(int id);
// Clears what the protocol accumulated, then beeps.
void TELEMETRY_ResetValues(void);
