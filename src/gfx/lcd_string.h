// Fonts and text: bitmap fonts read glyph by glyph from "media/NAME.fon" on the card.
//
// A font file is: height H (1 byte); range records of two 16-bit little-endian code points
// (first, last inclusive) ended by a (0, 0) record; a table of 24-bit glyph offsets, glyphs in
// range order, with one more entry closing the last glyph; glyph data as columns of
// ceil(H / 8) bytes, least significant bit topmost.
//
// Only the first FONT_MAX_RANGES ranges of a file are used; codes of later ranges, like codes
// outside every range, draw as the font's first glyph. With no font selected (id 0, or a font
// that could not be opened) printing draws nothing and moves nothing, and measuring gives 0 x 0.
#pragma once

#include <stdint.h>

constexpr int FONT_SLOTS = 10;
constexpr int FONT_NAME_LEN = 8;
constexpr int FONT_MAX_RANGES = 20;

// Registered font names; id n is slot n - 1, id 0 is no font.
extern char FontNames[FONT_SLOTS][FONT_NAME_LEN + 1];

// Id of the named font (case-insensitive), registering it in the first free slot; 0 when the
// table is full.
uint8_t FONT_GetFromString(const char *name);

// Selects font id (0 = none) and returns the previous id. When the file cannot be opened the
// previous font is opened again.
uint8_t LCD_SetFont(unsigned id);
uint8_t LCD_GetFont(void);
void LCD_SetFontColor(uint16_t color);

void LCD_SetXY(int x, int y);
// Line feed (10) returns to the start x, H + 1 rows lower; any other code is drawn at the cursor
// (0 bits transparent) and advances it by the glyph's width + 1.
void LCD_PrintChar(uint32_t code);
void LCD_PrintString(const char *str);  // UTF-8
void LCD_PrintStringXY(int x, int y, const char *str);
void LCD_PrintCharXY(int x, int y, uint32_t code);

// 1 when the current font has a glyph of its own for code (other codes draw as its first glyph).
int LCD_HasGlyph(uint32_t code);
// Glyph width without the gap, and the font height.
void LCD_GetCharDimensions(uint32_t code, uint16_t *width, uint16_t *height);
// Widest line, each glyph counted with its 1-pixel gap; height H plus H + 1 per line feed.
void LCD_GetStringDimensions(const char *str, uint16_t *width, uint16_t *height);
