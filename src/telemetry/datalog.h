// The data logger: while the model's data-log switch is on, samples of the selected quantities
// (timers, telemetry values, inputs and channels, GPS fields) go into "datalog.bin", a file of
// fixed size on the card, at one of five rates.
//
// The file is a sequence of blocks, each a 20-byte header naming its sources followed by samples:
//   header: DATALOG_HEADER_ID, DATALOG_HEADER_MARK, rate index, the 17-byte source set
//   sample: DATALOG_SAMPLE_ID, then the value of each source of the set in increasing source
//           number, little-endian, DATALOG_SourceWidth bytes each
// The first record that starts with a zero byte ends the data; the rest of the file is zeros.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "config/model.h"

// Data-log source numbers.
enum : uint8_t {
    DLOG_TIMER_FIRST = 0,       // timers 1-4: whole seconds, 16 bits
    DLOG_TELEMETRY_FIRST = 4,   // telemetry value ids 1-58: the value's low 16 bits
    DLOG_INPUT_FIRST = 62,      // input sources 1-64: percent, one signed byte
    DLOG_CHANNEL_FIRST = 92,    // output channel k is source 92 + k
    DLOG_GPS_COORDS = 126,      // latitude, then longitude: 32 bits each
    DLOG_GPS_ALTITUDE = 127,    // the raw GPS fields, 32 bits each
    DLOG_GPS_VELOCITY = 128,
    DLOG_GPS_TIME = 129,
    DLOG_LAST = DLOG_GPS_TIME,
};
static_assert(DLOG_LAST + 1 == NUM_DATALOG_SOURCES, "every data-log source has a number");

constexpr uint8_t DATALOG_HEADER_ID = 3;
constexpr uint8_t DATALOG_HEADER_MARK = 126;
constexpr uint8_t DATALOG_SAMPLE_ID = 255;
constexpr unsigned DATALOG_HEADER_SIZE = 3 + DATALOG_SOURCE_BYTES;
static_assert(DATALOG_HEADER_SIZE == 20, "a block header is 20 bytes");

constexpr int NUM_DATALOG_RATES = 5;

// Buffers given to DATALOG_Source hold at least this many bytes.
constexpr int DATALOG_NAME_SIZE = 24;

// ---- The logger (main context) ----
// Opens "datalog.bin" (never creating it) and finds the end of its data; without the file nothing
// is logged.
void DATALOG_Init(void);
// Every 100 ms: one sample when the switch is on, the rate's time has come and the sample fits.
void DATALOG_Update(void);
// Begins a new block: the next sample, no earlier than 4 s from now, follows a new header.
void DATALOG_UpdateState(void);
// Empties the whole file (same size, all zeros) and begins a new block at its start.
void DATALOG_Reset(void);
// Bytes left in the file; 0 without one.
uint32_t DATALOG_Remaining(void);
// Closes the file; nothing is logged until the next DATALOG_Init.
void DATALOG_Close(void);

// ---- The selection ----
// Bytes of one sample's values for a source set (DATALOG_SOURCE_BYTES bytes), the leading marker
// not included; for every source when set is null.
unsigned DATALOG_GetSize(const uint8_t *set);
// Bytes one value of source takes in a sample; 0 for a number that is not a source.
unsigned DATALOG_SourceWidth(unsigned source);
inline bool DATALOG_IsSelected(const uint8_t *set, unsigned source) {
    return source < NUM_DATALOG_SOURCES && (set[source / 8] >> (source % 8)) & 1;
}
// The value of source as its bytes in a sample hold it: timers in whole seconds, telemetry values
// as read (16 bits, signed when the value's range in the current telemetry family is), inputs and
// channels in percent, GPS fields as the telemetry record holds them. The coordinates hold two
// values: the latitude (part 0), then the longitude (part 1).
int32_t DATALOG_Value(unsigned source, const uint8_t *bytes, unsigned part = 0);
// Sets or clears one source of the model's set.
void DATALOG_ApplyMask(unsigned source, int on);

// ---- Names ----
// Name of source 0..129 ("" when it has none): timer names, full telemetry names of the family of
// the model's protocol, source names (a named virtual channel shows its name), the GPS fields.
const char *DATALOG_Source(char *buf, unsigned source);
// The same with the telemetry names of the given family (TELEM_TYPE_*).
const char *DATALOG_SourceOf(char *buf, unsigned source, int family);
// "1 sec" .. "60 sec", translated; "" for any other index.
const char *DATALOG_RateString(unsigned rate);

// ---- Walking the file ----
// The file is walked record by record from its start, the same way by the logger (to find where
// to write) and by readers of the log. DATALOG_Step looks at the bytes of the record at walk->pos
// (at most DATALOG_HEADER_SIZE of them; count 0 at the end of the file) and moves past it.
enum DatalogRecord : uint8_t {
    DLOG_RECORD_END,     // the data ends at walk->pos (a zero byte, or the end of the file)
    DLOG_RECORD_HEADER,  // a block header: walk->sample is now the size of the block's samples
    DLOG_RECORD_SAMPLE,  // one sample of the current block
};
struct DatalogWalk {
    uint32_t pos;     // start of the next record
    uint32_t sample;  // bytes of one sample of the current block, marker included
};
constexpr DatalogWalk DATALOG_WALK_START = {0, 1};
DatalogRecord DATALOG_Step(DatalogWalk *walk, const uint8_t *bytes, size_t count);
