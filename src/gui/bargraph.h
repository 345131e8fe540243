// Bar graphs: one value from a callback, shown as a filled bar or as a trim marker on a scale.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

enum BarGraphKind : uint8_t {
    BAR_HORIZONTAL = 0,        // filled from the left
    BAR_VERTICAL = 1,          // filled from the bottom
    TRIM_HORIZONTAL = 2,       // marker moves right as the value grows
    TRIM_INVHORIZONTAL = 3,    // marker moves left as the value grows
    TRIM_VERTICAL = 4,         // marker moves up as the value grows
};

// The value to show, asked at every redraw.
typedef int32_t (*GuiBarGraphCallback)(const void *data);

struct GuiBarGraph {
    GuiObject header;
    int16_t min, max;
    uint8_t kind;  // BarGraphKind
    GuiBarGraphCallback value_cb;  // null: the value is 0
    const void *data;
};

// Not transparent, not selectable; pages mark it dirty (_GUI_Redraw) when the value changes.
GuiObject *GUI_CreateBarGraph(GuiBarGraph *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t min,
                              int16_t max, uint8_t kind, GuiBarGraphCallback value_cb, const void *data);
// Bars in the theme's bargraph colours, trims in its trim colours; the fill is always ink. A trim
// draws a tick pair straddling its edges at the centre (and at +-100 on a scale a little wider than
// +-100), its marker 3 pixels thick at the centre value.
void GUI_DrawBarGraph(GuiObject *obj);
