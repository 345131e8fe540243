// orvane-datalog: prints the data log of a card (datalog.bin) as CSV, for a spreadsheet.
//
//   orvane-datalog [--telemetry devo|frsky|dsm] [--imperial] FILE
//
// Telemetry values are named and shown as in the given family (DEVO when not given), which must
// be the one of the model's protocol when the values were logged; --imperial shows lengths in
// feet and temperatures in Fahrenheit. Exit code 0 for a data log, 1 for a file that cannot be
// read, is not a data log or is damaged (what comes before the damage is printed), 2 for a wrong
// command line.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "datalog_csv.h"
#include "telemetry/telemetry.h"

namespace {
constexpr const char *families[TELEM_TYPE_LAST] = {"frsky", "devo", "dsm"};

int usage() {
    fprintf(stderr, "usage: orvane-datalog [--telemetry devo|frsky|dsm] [--imperial] FILE\n");
    return 2;
}
}  // namespace

int main(int argc, char **argv) {
    DatalogCsvOptions options = {TELEM_TYPE_DEVO, false};
    const char *path = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--imperial") == 0) {
            options.imperial = true;
        } else if (strcmp(argv[i], "--telemetry") == 0 && i + 1 < argc) {
            int family = -1;
            for (int f = 0; f < TELEM_TYPE_LAST; f++)
                if (strcmp(argv[i + 1], families[f]) == 0) family = f;
            if (family < 0) return usage();
            options.family = family;
            i++;
        } else if (argv[i][0] == '-' || path) {
            return usage();
        } else {
            path = argv[i];
        }
    }
    if (!path) return usage();

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "%s: cannot read: %s\n", path, strerror(errno));
        return 1;
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fprintf(stderr, "%s: cannot read\n", path);
        return 1;
    }
    return DatalogToCsv(data.data(), data.size(), options, path, stdout, stderr);
}
