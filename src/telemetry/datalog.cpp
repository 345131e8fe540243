#include "telemetry/datalog.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "config/language.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/fs.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/dialogs.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"
#include "telemetry/timer.h"

namespace {
constexpr char DATALOG_FILE[] = "datalog.bin";
constexpr uint32_t NEW_BLOCK_DELAY_MS = 4000;

constexpr uint32_t sample_rate[NUM_DATALOG_RATES] = {1000, 5000, 10000, 30000, 60000};
constexpr const char *rate_names[NUM_DATALOG_RATES] = {_tr_noop("1 sec"), _tr_noop("5 sec"), _tr_noop("10 sec"),
                                                       _tr_noop("30 sec"), _tr_noop("60 sec")};
constexpr const char *gps_names[] = {_tr_noop("GPS Coords"), _tr_noop("GPS Alt."), _tr_noop("GPS Speed"), _tr_noop("GPS Time")};
static_assert(sizeof gps_names / sizeof gps_names[0] == DLOG_LAST - DLOG_GPS_COORDS + 1, "a name per GPS source");
static_assert(TIMER_NAME_SIZE <= DATALOG_NAME_SIZE && INPUT_NAME_SIZE <= DATALOG_NAME_SIZE,
              "timer and source names fit a data-log name");

constexpr unsigned MAX_SAMPLE = 1 + 4 * 2 + 58 * 2 + 64 * 1 + 8 + 3 * 4;
// The most written at once: a header, a sample, and the zero that keeps the data's end marked.
constexpr unsigned MAX_RECORD = DATALOG_HEADER_SIZE + MAX_SAMPLE + 1;

FILE *fh;
uint32_t next_update;  // clock time of the next sample
uint32_t dlog_pos;     // where the next record goes; never beyond dlog_size
uint32_t dlog_size;    // the file's size, which is the log's capacity
uint8_t need_header_update;
unsigned data_size;  // bytes of one sample's values in the current selection
// The source set the samples of the current block carry (the one in its header).
uint8_t block_set[DATALOG_SOURCE_BYTES];
bool write_failing;  // the last write failed (reported once until a write succeeds)

uint8_t record[MAX_RECORD];

bool reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

void put16(uint8_t *&p, int32_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t *&p, int32_t v) {
    put16(p, v);
    put16(p, v >> 16);
}

int8_t percent(int32_t v) {
    v /= 100;
    return static_cast<int8_t>(v > 127 ? 127 : v < -128 ? -128 : v);
}

void put_value(uint8_t *&p, unsigned source) {
    if (source < DLOG_TELEMETRY_FIRST) {
        put16(p, TIMER_GetValue(static_cast<uint8_t>(source - DLOG_TIMER_FIRST)) / 1000);
    } else if (source < DLOG_INPUT_FIRST) {
        put16(p, TELEMETRY_GetValue(static_cast<int>(source - DLOG_TELEMETRY_FIRST + 1)));
    } else if (source < DLOG_GPS_COORDS) {
        *p++ = static_cast<uint8_t>(percent(MIXER_GetSourceVal(source - DLOG_INPUT_FIRST + 1, APPLY_SAFETY | APPLY_SCALAR)));
    } else if (source == DLOG_GPS_COORDS) {
        put32(p, Telemetry.gps.latitude);
        put32(p, Telemetry.gps.longitude);
    } else if (source == DLOG_GPS_ALTITUDE) {
        put32(p, Telemetry.gps.altitude);
    } else if (source == DLOG_GPS_VELOCITY) {
        put32(p, Telemetry.gps.velocity);
    } else {
        put32(p, static_cast<int32_t>(Telemetry.gps.time));
    }
}

// Every write of the log goes through here. A failure is reported to the pilot once, until a
// write succeeds again; the caller keeps its position, so the record is written again next time.
bool write_log(const uint8_t *bytes, unsigned count) {
    if (fseek(fh, static_cast<long>(dlog_pos), SEEK_SET) == 0 && fwrite(bytes, 1, count, fh) == count) {
        write_failing = false;
        return true;
    }
    if (!write_failing)
        PAGE_ReportProblem("%s: cannot write at byte %u: %s", DATALOG_FILE, static_cast<unsigned>(dlog_pos),
                           strerror(errno));
    write_failing = true;
    clearerr(fh);
    return false;
}

// The end of the data: the file is walked in chunks, record by record, up to the first record that
// starts with a zero or the end of the file. A damaged file may point past its end; the data then
// fills it.
uint32_t find_end() {
    static uint8_t chunk[4096];
    uint32_t chunk_pos = 0, chunk_len = 0;
    bool chunk_ends_file = false;
    DatalogWalk walk = DATALOG_WALK_START;
    while (walk.pos < dlog_size) {
        const bool inside = walk.pos >= chunk_pos && walk.pos <= chunk_pos + chunk_len;
        if (!inside || (walk.pos + DATALOG_HEADER_SIZE > chunk_pos + chunk_len && !chunk_ends_file)) {
            chunk_pos = walk.pos;
            chunk_len = fseek(fh, static_cast<long>(walk.pos), SEEK_SET) == 0
                            ? static_cast<uint32_t>(fread(chunk, 1, sizeof chunk, fh))
                            : 0;
            chunk_ends_file = chunk_len < sizeof chunk;
        }
        const uint32_t offset = walk.pos - chunk_pos;
        const uint32_t count = chunk_len - offset < DATALOG_HEADER_SIZE ? chunk_len - offset : DATALOG_HEADER_SIZE;
        if (DATALOG_Step(&walk, chunk + offset, count) == DLOG_RECORD_END) break;
    }
    return walk.pos < dlog_size ? walk.pos : dlog_size;
}

uint32_t file_size() {
    if (fseek(fh, 0, SEEK_END) != 0) return 0;
    const long size = ftell(fh);
    return size > 0 && static_cast<unsigned long>(size) <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
}
}  // namespace

void DATALOG_Init(void) {
    DATALOG_Close();
    next_update = 0;
    need_header_update = 1;
    write_failing = false;
    fh = FS_Open(DATALOG_FILE, "r+b");
    if (!fh) return;
    setvbuf(fh, nullptr, _IONBF, 0);
    dlog_size = file_size();
    dlog_pos = find_end();
    data_size = DATALOG_GetSize(Model.datalog.source);
    next_update = CLOCK_getms();
}

void DATALOG_Close(void) {
    if (fh) fclose(fh);
    fh = nullptr;
    dlog_pos = dlog_size = 0;
}

void DATALOG_Update(void) {
    if (!fh || !MIXER_SourceAsBoolean(Model.datalog.enable)) return;
    const uint8_t *set = Model.datalog.source;
    // However the selection changed (the data-log page, a model or template load), the samples of a
    // block carry exactly the sources its header names.
    if (!need_header_update && memcmp(block_set, set, DATALOG_SOURCE_BYTES) != 0) need_header_update = 1;
    if (need_header_update) data_size = DATALOG_GetSize(set);
    const unsigned length = (need_header_update ? DATALOG_HEADER_SIZE : 0) + 1 + data_size;
    if (length > dlog_size - dlog_pos) return;  // the log is full
    const uint32_t now = CLOCK_getms();
    if (!reached(now, next_update)) return;

    uint8_t *p = record;
    if (need_header_update) {
        *p++ = DATALOG_HEADER_ID;
        *p++ = DATALOG_HEADER_MARK;
        *p++ = Model.datalog.rate;
        memcpy(block_set, set, DATALOG_SOURCE_BYTES);
        memcpy(p, block_set, DATALOG_SOURCE_BYTES);
        p += DATALOG_SOURCE_BYTES;
    }
    next_update = now + sample_rate[Model.datalog.rate < NUM_DATALOG_RATES ? Model.datalog.rate : 0];
    *p++ = DATALOG_SAMPLE_ID;
    for (unsigned s = 0; s < NUM_DATALOG_SOURCES; s++)
        if (DATALOG_IsSelected(block_set, s)) put_value(p, s);
    // A zero after the data marks its end, even in a file that was not all zeros beyond it.
    const unsigned count = length + (length < dlog_size - dlog_pos ? 1 : 0);
    *p = 0;
    if (!write_log(record, count)) return;
    dlog_pos += length;
    need_header_update = 0;
}

void DATALOG_UpdateState(void) {
    next_update = CLOCK_getms() + NEW_BLOCK_DELAY_MS;
    data_size = DATALOG_GetSize(Model.datalog.source);
    need_header_update = 1;
}

void DATALOG_Reset(void) {
    if (!fh) return;
    fempty(fh);
    dlog_pos = 0;
    DATALOG_UpdateState();
}

uint32_t DATALOG_Remaining(void) { return fh ? dlog_size - dlog_pos : 0; }

unsigned DATALOG_SourceWidth(unsigned source) {
    if (source < DLOG_INPUT_FIRST) return 2;
    if (source < DLOG_GPS_COORDS) return 1;
    if (source == DLOG_GPS_COORDS) return 8;
    return source <= DLOG_LAST ? 4 : 0;
}

unsigned DATALOG_GetSize(const uint8_t *set) {
    unsigned size = 0;
    for (unsigned s = 0; s < NUM_DATALOG_SOURCES; s++)
        if (!set || DATALOG_IsSelected(set, s)) size += DATALOG_SourceWidth(s);
    return size;
}

int32_t DATALOG_Value(unsigned source, const uint8_t *bytes, unsigned part) {
    const auto u16 = [&](const uint8_t *b) { return static_cast<uint16_t>(b[0] | b[1] << 8); };
    const auto s32 = [&](const uint8_t *b) {
        return static_cast<int32_t>(static_cast<uint32_t>(u16(b)) | static_cast<uint32_t>(u16(b + 2)) << 16);
    };
    if (source < DLOG_TELEMETRY_FIRST) return static_cast<int16_t>(u16(bytes));
    if (source < DLOG_INPUT_FIRST) {
        const uint16_t v = u16(bytes);
        return TELEMETRY_GetMinValue(static_cast<int>(source - DLOG_TELEMETRY_FIRST + 1)) < 0 ? static_cast<int16_t>(v) : v;
    }
    if (source < DLOG_GPS_COORDS) return static_cast<int8_t>(bytes[0]);
    if (source == DLOG_GPS_COORDS) return s32(bytes + (part ? 4 : 0));
    return source <= DLOG_LAST ? s32(bytes) : 0;
}

void DATALOG_ApplyMask(unsigned source, int on) {
    if (source >= NUM_DATALOG_SOURCES) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (source % 8));
    uint8_t &byte = Model.datalog.source[source / 8];
    byte = static_cast<uint8_t>(on ? byte | bit : byte & ~bit);
}

const char *DATALOG_SourceOf(char *buf, unsigned source, int family) {
    buf[0] = 0;
    if (source < DLOG_TELEMETRY_FIRST) return TIMER_Name(buf, static_cast<uint8_t>(source - DLOG_TIMER_FIRST));
    if (source < DLOG_INPUT_FIRST) {
        char name[TELEM_STR_SIZE];
        strlcpy(buf, TELEMETRY_NameOf(name, family, static_cast<int>(source - DLOG_TELEMETRY_FIRST + 1)), DATALOG_NAME_SIZE);
        return buf;
    }
    if (source < DLOG_GPS_COORDS) return INPUT_SourceName(buf, source - DLOG_INPUT_FIRST + 1);
    if (source <= DLOG_LAST) strlcpy(buf, _tr(gps_names[source - DLOG_GPS_COORDS]), DATALOG_NAME_SIZE);
    return buf;
}

// Telemetry values are named in the family of the model's own protocol: that is the family the
// values come in, and the model file names them before the protocol is loaded.
const char *DATALOG_Source(char *buf, unsigned source) {
    return DATALOG_SourceOf(buf, source, PROTOCOL_TelemetryTypeOf(Model.protocol));
}

const char *DATALOG_RateString(unsigned rate) { return rate < NUM_DATALOG_RATES ? _tr(rate_names[rate]) : ""; }

DatalogRecord DATALOG_Step(DatalogWalk *walk, const uint8_t *bytes, size_t count) {
    if (!count || bytes[0] == 0) return DLOG_RECORD_END;
    if (bytes[0] == DATALOG_SAMPLE_ID) {
        walk->pos += walk->sample;
        return DLOG_RECORD_SAMPLE;
    }
    // A header cut short by the end of the file names no more sources than it holds.
    uint8_t set[DATALOG_SOURCE_BYTES] = {};
    for (size_t i = 3; i < count && i < DATALOG_HEADER_SIZE; i++) set[i - 3] = bytes[i];
    walk->pos += DATALOG_HEADER_SIZE;
    walk->sample = 1 + DATALOG_GetSize(set);
    return DLOG_RECORD_HEADER;
}
