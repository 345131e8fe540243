// The build identification shown on the welcome and About pages.
#pragma once

// "emu_k7zr-v", the version number and the build date (year-month-day).
extern const char OrvaneVersion[];
