#include "gui/bargraph.h"

// No bar graph is created yet: it arrives with the main screen.
void GUI_DrawBarGraph(GuiObject *) {}
