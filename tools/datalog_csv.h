// The data log (datalog.bin) as CSV: every block as a row of its source names followed by a row
// per sample, blocks separated by an empty line. Names, value widths and display forms are the
// firmware's own.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct DatalogCsvOptions {
    int family;     // telemetry family the values were logged in (TELEM_TYPE_*): names and forms
    bool imperial;  // lengths in feet, temperatures in Fahrenheit
};

// Writes the log held in data as CSV to out. Problems go to err, prefixed with name. Returns 0
// for a whole data log; 1 for one that is not a data log, or whose data is damaged (what comes
// before the damage is written).
int DatalogToCsv(const uint8_t *data, size_t size, const DatalogCsvOptions &options, const char *name, FILE *out,
                 FILE *err);
