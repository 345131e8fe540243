// Fonts and text.
#pragma once

#include <stdint.h>

uint8_t LCD_SetFont(unsigned id);
void LCD_SetFontColor(uint16_t color);
