// The main screen (page 0): the model name and the elements of the model's layout (value boxes,
// switch icons, channel and trim bars, the model icon, battery and transmit power), brought up to
// date every 100 ms by redrawing only what changed. Its size and lookup helpers are shared with
// the layout editor.
#pragma once

#include <stdint.h>

#include "config/model.h"

// Box sources (LayoutElement.src of a small or big box): 0 none, timers 1-4, telemetry values
// 1-58, then the channels 1-26 (output and virtual) and the PPM inputs 1-8.
enum : uint8_t {
    BOX_SRC_NONE = 0,
    BOX_SRC_TIMER_FIRST = 1,
    BOX_SRC_TELEM_FIRST = 1 + NUM_TIMERS,      // 5: telemetry value 1
    BOX_SRC_CHANNEL_FIRST = 63,                // channel index 0 (Ch1)
    BOX_SRC_LAST = BOX_SRC_CHANNEL_FIRST + 33, // 96: PPM input 8
};

// How often the battery voltage is read for the screen.
constexpr uint32_t BATTERY_SCAN_MSEC = 2000;

// Default size of an element kind (0 x 0 for a kind above ELEM_TXPOWER).
void GetElementSize(unsigned type, uint16_t *w, uint16_t *h);
// Where an element sits and how large it is (the model icon takes its bitmap's size, cut at the
// screen's edge); false for the end marker or an unknown kind.
bool GetWidgetLoc(const LayoutElement *elem, uint16_t *x, uint16_t *y, uint16_t *w, uint16_t *h);
// The next used element at or after start of the type (small and big boxes count as one type, so
// do the two trims); -1 when there is none.
int MAINPAGE_FindNextElem(unsigned type, int start);
