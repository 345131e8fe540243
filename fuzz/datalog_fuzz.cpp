// Fuzz target: whatever datalog.bin may hold. The first byte chooses the telemetry family and
// units, the rest is the file: the reader turns it into CSV, and the logger finds the end of its
// data and writes a sample of every source into it, which must never grow the file.
// Seeds in corpus/datalog/.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "config/model.h"
#include "datalog_csv.h"
#include "fuzz_support.h"
#include "host/headless.h"
#include "mixer/inputs.h"
#include "telemetry/datalog.h"
#include "telemetry/telemetry.h"

namespace {
FILE *null_out;

void log_into(const uint8_t *data, size_t size) {
    FILE *f = fopen("datalog.bin", "wb");
    if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) abort();
    SIM_Reset();
    fuzz::QuietReports();
    DATALOG_Init();
    Model.datalog.enable = INP_AILERON;  // reads 0: on
    memset(Model.datalog.source, 0xff, sizeof Model.datalog.source);
    DATALOG_Update();
    DATALOG_Close();
    struct stat st;
    if (stat("datalog.bin", &st) != 0 || static_cast<size_t>(st.st_size) != size) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!size) return 0;
    if (!null_out) null_out = fopen("/dev/null", "w");
    if (!null_out) abort();
    const fuzz::InCard in_card;
    const DatalogCsvOptions options = {data[0] % TELEM_TYPE_LAST, (data[0] & 0x80) != 0};
    SIM_Reset();
    fuzz::QuietReports();
    DatalogToCsv(data + 1, size - 1, options, "datalog.bin", null_out, null_out);
    log_into(data + 1, size - 1);
    return 0;
}
