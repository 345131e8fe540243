// Bar graphs: what the object system calls. The graph itself arrives with the main screen.
#pragma once

#include "gui/gui.h"

void GUI_DrawBarGraph(GuiObject *obj);
