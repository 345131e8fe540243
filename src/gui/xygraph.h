// XY graphs: what the object system calls. The graph itself arrives with the curve screens.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

void GUI_DrawXYGraph(GuiObject *obj);
uint8_t GUI_TouchXYGraph(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// Whether the graph takes touches (it has a touch callback).
bool xygraph_touchable(const GuiObject *obj);
