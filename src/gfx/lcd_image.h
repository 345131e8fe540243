// Images: bitmaps from the card and the built-in run-length pictures.
#pragma once

#include <stdint.h>

// Emits (byte & 0x7f) pixels per byte, in color when bit 7 is set, else background; the caller
// opens the window.
void LCD_DrawRLE(const uint8_t *data, int length, uint16_t color);
void LCD_DrawUSBLogo(int screen_w, int screen_h);
