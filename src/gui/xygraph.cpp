#include "gui/xygraph.h"

// No XY graph is created yet: it arrives with the curve screens.
void GUI_DrawXYGraph(GuiObject *) {}
uint8_t GUI_TouchXYGraph(GuiObject *, const GuiPoint *, int8_t) { return 0; }
bool xygraph_touchable(const GuiObject *) { return false; }
