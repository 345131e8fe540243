#include "gui/gui.h"

#include "host/lcd.h"

// The widget list arrives with the object system; until then there is nothing to draw.
void GUI_HandleButtons(uint8_t /*enable*/) {}
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) { LCD_ForceUpdate(); }
void GUI_HandleInput(int /*source*/, int32_t /*value*/) {}
