// Drawing primitives on the LCD pixel interface: lines, rectangles, circles, triangles.
//
// Coordinates are signed: shapes may lie partly off the 128 x 64 screen and are drawn only where
// they fall on it. Colour 0 is background, anything else ink. Negative lengths and radii draw
// nothing, a corner radius beyond half the shorter side is cut to it, and a dash spacing of 0
// draws a solid line.
#pragma once

#include <stdint.h>

// Corner masks of drawCircleHelper.
enum : uint8_t { CORNER_UPPER_LEFT = 1, CORNER_UPPER_RIGHT = 2, CORNER_LOWER_RIGHT = 4, CORNER_LOWER_LEFT = 8 };
// Half masks of fillCircleHelper.
enum : uint8_t { HALF_RIGHT = 1, HALF_LEFT = 2 };

void LCD_DrawFastVLine(int16_t x, int16_t y, int16_t h, uint16_t color);
void LCD_DrawFastHLine(int16_t x, int16_t y, int16_t w, uint16_t color);
void LCD_DrawDashedHLine(int16_t x, int16_t y, int16_t w, int16_t space, uint16_t color);
void LCD_DrawDashedVLine(int16_t x, int16_t y, int16_t h, int16_t space, uint16_t color);
void LCD_DrawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t color);
void LCD_DrawRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color);
void LCD_FillRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color);
void LCD_DrawRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color);
void LCD_FillRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color);
void LCD_DrawCircle(int16_t x0, int16_t y0, int16_t r, uint16_t color);
void LCD_FillCircle(int16_t x0, int16_t y0, int16_t r, uint16_t color);
void LCD_DrawTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color);
void LCD_FillTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color);
void drawCircleHelper(int16_t x0, int16_t y0, int16_t r, uint8_t corners, uint16_t color);
void fillCircleHelper(int16_t x0, int16_t y0, int16_t r, uint8_t corners, int16_t delta, uint16_t color);

// Sets one pixel when (x, y) lies on the screen; coordinates beyond the 16-bit range never wrap
// onto it.
void LCD_PlotPixel(int x, int y, uint16_t color);
// Cuts the window (x0, y0)-(x1, y1) to the screen; 0 when nothing of it is on the screen.
int LCD_ClipWindow(int *x0, int *y0, int *x1, int *y1);
