#include "gfx/lcd_string.h"

// Fonts arrive with the graphics; until then no font is selected.
uint8_t LCD_SetFont(unsigned /*id*/) { return 0; }
void LCD_SetFontColor(uint16_t /*color*/) {}
