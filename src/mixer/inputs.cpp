#include "mixer/inputs.h"

// Source names and change detection arrive with the input sources.
void INPUT_CheckChanges(void) {}
const char *INPUT_SourceName(char *buf, unsigned /*source*/) {
    buf[0] = 0;
    return buf;
}
