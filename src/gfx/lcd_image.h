// Images: 16-bit bitmaps from the card and the built-in run-length pictures.
//
// Accepted bitmaps are 16 bits per pixel, one plane, rows bottom-up and padded to 4 bytes: plain
// (compression 0) and RGB565 (bit fields 0xf800/0x7e0/0x1f) are opaque, a pixel being background
// when its red, green and blue top bits are all set; ARGB1555 (bit fields 0x7c00/0x3e0/0x1f, alpha
// 0x8000) skips pixels whose alpha bit is clear and draws the others as ink unless black.
#pragma once

#include <stdint.h>

// Draws the w x h window at (x_off, y_off) of the bitmap with its top-left corner at (x, y);
// w or h of -1 is the bitmap's full width or height. A window reaching beyond the bitmap, or a
// file of another format, draws nothing; a file that cannot be opened clears the box.
void LCD_DrawWindowedImageFromFile(int16_t x, int16_t y, const char *path, int16_t w, int16_t h, uint16_t x_off,
                                   uint16_t y_off);
void LCD_DrawImageFromFile(int16_t x, int16_t y, const char *path);
// True for an accepted ARGB1555 bitmap (one with transparent pixels).
bool LCD_ImageIsTransparent(const char *path);
// Width and height of a file that starts with "BM" (cut to 0..65535); false when unreadable.
bool LCD_ImageDimensions(const char *path, uint16_t *w, uint16_t *h);

// Emits (byte & 0x7f) pixels per byte, in color when bit 7 is set, else background; the caller
// opens the window.
void LCD_DrawRLE(const uint8_t *data, int length, uint16_t color);
void LCD_DrawUSBLogo(int screen_w, int screen_h);
