// The build identification: "emu_k7zr-v", the version number and the build date (year-month-day).
#pragma once

extern const char OrvaneVersion[];
