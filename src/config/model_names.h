// Names the model file stores for things of other modules: telemetry values, timers and pages.
// Each kind of name has one function here, the one place to hand over to its module once that
// exists. (Data-log sources are named by the data logger, DATALOG_Source.)
#pragma once

#include <stdint.h>

// Buffers given to these functions hold at least this many bytes.
constexpr int MODEL_NAME_BUF = 24;

// Short name of telemetry value id 0..58 (alarm sources); "" when it has none.
const char *CONFIG_TelemetryShortName(char *buf, unsigned id);
// Full name of telemetry value id 1..58 (main-screen boxes, data-log sources); "" when it has none.
const char *CONFIG_TelemetryName(char *buf, unsigned id);
// Name of timer 0..3.
const char *CONFIG_TimerName(char *buf, unsigned timer);
// Name of a main-screen box source: a timer, a telemetry value, or the channel or PPM input it
// shows (box source 63 is source 31); real: as files name sources (never a virtual channel's own
// name). Sources beyond the PPM inputs are named as none.
const char *CONFIG_BoxSourceName(char *buf, unsigned src, bool real);

// Quick pages are stored by page number and written by page name. Reading a name stores its page
// in the slot; a name that matches no page is kept as it was given and written back unchanged.
void CONFIG_ReadQuickPage(unsigned slot, const char *name);
// The name to write for slot 0..3; null when there is none.
const char *CONFIG_QuickPageName(unsigned slot);
// Drops the kept names (the slots themselves live in the layout block of the record).
void CONFIG_ClearQuickPageNames(void);
