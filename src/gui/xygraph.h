// XY graphs: a function plotted over a range (curves, mixer responses), with an optional grid,
// axes through zero, highlighted points and a touch callback.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

// y of the function at x.
typedef int32_t (*GuiCurveCallback)(int32_t x, const void *data);
// Point number index into *x, *y; false when there is none (the list ends).
typedef bool (*GuiPointCallback)(int32_t *x, int32_t *y, uint8_t index, const void *data);
// A touch at graph values x, y; true when taken (the graph is then redrawn).
typedef bool (*GuiTouchCallback)(int32_t x, int32_t y, const void *data);

struct GuiXYGraph {
    GuiObject header;
    int16_t min_x, min_y, max_x, max_y;
    uint16_t grid_x, grid_y;  // spacing of the grid lines, 0 = none
    GuiCurveCallback curve_cb;
    GuiPointCallback point_cb;  // null: no points
    GuiTouchCallback touch_cb;  // null: the graph takes no touches
    const void *data;
};

// Not transparent, not selectable.
GuiObject *GUI_CreateXYGraph(GuiXYGraph *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t min_x,
                             int16_t min_y, int16_t max_x, int16_t max_y, uint16_t grid_x, uint16_t grid_y,
                             GuiCurveCallback curve_cb, GuiPointCallback point_cb, GuiTouchCallback touch_cb,
                             const void *data);
// In the theme's xygraph colours: background, grid, axes, the curve (kept inside the box), 5 x 5
// points cut to the box, and the outline when its colour differs from the background.
void GUI_DrawXYGraph(GuiObject *obj);
uint8_t GUI_TouchXYGraph(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// Whether the graph takes touches (it has a touch callback).
bool xygraph_touchable(const GuiObject *obj);
