#include "core/version.h"

// The build passes both; a build without them still names itself.
#ifndef ORVANE_VERSION
#define ORVANE_VERSION "0.0.0"
#endif
#ifndef ORVANE_BUILD_DATE
#define ORVANE_BUILD_DATE "0000-00-00"
#endif

const char OrvaneVersion[] = "emu_k7zr-v" ORVANE_VERSION "-" ORVANE_BUILD_DATE;
