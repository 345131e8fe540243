/*
 * Turns a data log held in memory into CSV text. The loop steps from record to record: a header
 * fixes the columns for the samples after it and prints their names, and each sample is cut into
 * fields at those columns' offsets. Values are formatted by the telemetry code under a family and
 * units kept in shared state, so both are set before the first record. Rows are written as they
 * are read, and those printed before an error stay.
 */
#include "datalog_csv.h"

#include <string>
#include <vector>

#include "config/tx.h"
#include "core/misc.h"
#include "telemetry/datalog.h"
#include "telemetry/telemetry.h"

namespace {
// One column of a block: a source, and for the coordinates which of its two values.
struct Column {
    unsigned source;
    // 1 for the longitude; 0 for the latitude and for every other source.
    unsigned part;
    unsigned offset;  // of the source's bytes in a sample, marker included
};

// Quotes a field only if it holds a comma, quote or line end, doubling inner quotes: 5" becomes
// "5""".
std::string csv_field(const std::string &text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// An empty list still writes its line end, so a block without sources keeps one line per record.
void put_row(FILE *out, const std::vector<std::string> &fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); i++) line += (i ? "," : "") + csv_field(fields[i]);
    fprintf(out, "%s\n", line.c_str());
}

// A telemetry value without a name in this family is numbered from 1.
std::string column_name(const Column &c, int family) {
    char buf[TELEM_STR_SIZE];
    if (c.source == DLOG_GPS_COORDS) return TELEMETRY_ShortNameOf(buf, family, c.part ? TELEM_GPS_LONG : TELEM_GPS_LAT);
    DATALOG_SourceOf(buf, c.source, family);
    if (!buf[0]) tfp_snprintf(buf, sizeof buf, "Telemetry%u", c.source - DLOG_TELEMETRY_FIRST + 1);
    return buf;
}

std::string number(int32_t v) { return std::to_string(v); }

// Sources outside the telemetry and GPS ranges print as plain numbers, as does a telemetry value
// whose formatted text is empty.
std::string value_text(const Column &c, const uint8_t *sample) {
    const int32_t v = DATALOG_Value(c.source, sample + c.offset, c.part);
    char buf[TELEM_STR_SIZE];
    if (c.source < DLOG_TELEMETRY_FIRST || (c.source >= DLOG_INPUT_FIRST && c.source < DLOG_GPS_COORDS)) return number(v);
    if (c.source < DLOG_INPUT_FIRST) {
        const int id = static_cast<int>(c.source - DLOG_TELEMETRY_FIRST + 1);
        TELEMETRY_GetValueStrByValue(buf, id, v);
        return buf[0] ? buf : number(v);
    }
    switch (c.source) {
    case DLOG_GPS_COORDS: return TELEMETRY_GetValueStrByValue(buf, c.part ? TELEM_GPS_LONG : TELEM_GPS_LAT, v);
    case DLOG_GPS_ALTITUDE: return TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_ALT, v);
    case DLOG_GPS_VELOCITY: return TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_SPEED, v);
    default:
        // The time text is taken from the record's own field.
        Telemetry.gps.time = static_cast<uint32_t>(v);
        return TELEMETRY_GetValueStrByValue(buf, TELEM_GPS_TIME, v);
    }
}

// Offsets start at 1, after the marker. Both coordinate columns share one offset, and the width is
// added once: sources 0, 92 and 126 begin at 1, 3 and 4.
std::vector<Column> columns_of(const uint8_t *set) {
    std::vector<Column> columns;
    unsigned offset = 1;
    for (unsigned s = 0; s < NUM_DATALOG_SOURCES; s++) {
        if (!DATALOG_IsSelected(set, s)) continue;
        columns.push_back({s, 0, offset});
        if (s == DLOG_GPS_COORDS) columns.push_back({s, 1, offset});
        offset += DATALOG_SourceWidth(s);
    }
    return columns;
}
}  // namespace

int DatalogToCsv(const uint8_t *data, size_t size, const DatalogCsvOptions &options, const char *name, FILE *out,
                 FILE *err) {
    TELEMETRY_SetType(static_cast<uint8_t>(options.family));
    Transmitter.telem_units = options.imperial ? TELEMUNIT_FEET | TELEMUNIT_FAREN : 0;
    std::vector<Column> columns;
    unsigned blocks = 0;
    DatalogWalk walk = DATALOG_WALK_START;
    for (;;) {
        // The step moves walk.pos on, so the record's start is kept for its length and the
        // messages.
        const uint32_t at = walk.pos;
        const size_t left = at < size ? size - at : 0;
        const uint8_t *record = data + (at < size ? at : 0);
        switch (DATALOG_Step(&walk, record, left < DATALOG_HEADER_SIZE ? left : DATALOG_HEADER_SIZE)) {
        case DLOG_RECORD_END: return 0;
        case DLOG_RECORD_HEADER:
            if (left < DATALOG_HEADER_SIZE || record[0] != DATALOG_HEADER_ID || record[1] != DATALOG_HEADER_MARK) {
                if (!blocks) fprintf(err, "%s: not a data log\n", name);
                else fprintf(err, "%s: damaged block header at byte %u; the rest is not read\n", name, at);
                return 1;
            }
            if (blocks++) fprintf(out, "\n");
            columns = columns_of(record + 3);
            {
                std::vector<std::string> names;
                for (const Column &c : columns) names.push_back(column_name(c, options.family));
                put_row(out, names);
            }
            break;
        case DLOG_RECORD_SAMPLE:
            if (!blocks) {
                fprintf(err, "%s: not a data log\n", name);
                return 1;
            }
            // The step is told of at most a header's worth of bytes, so the sample's full length
            // is checked here, before value_text reads from it.
            if (left < walk.pos - at) {
                fprintf(err, "%s: sample cut short at byte %u\n", name, at);
                return 1;
            }
            {
                std::vector<std::string> values;
                for (const Column &c : columns) values.push_back(value_text(c, record));
                put_row(out, values);
            }
            break;
        }
    }
}
