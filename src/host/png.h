// PNG files of the LCD: two colours (a palette of ink and background), each pixel enlarged to a
// square of scale x scale, stored without compression (a screen is a few kilobytes).
#pragma once

#include <stdint.h>
#include <stdio.h>

constexpr int PNG_MAX_SCALE = 8;

// Writes the 128 x 64 framebuffer (3 bytes a pixel, HOST_INK for ink) to f: ink black, background
// grey level background (HOST_BACKGROUND as the window shows it, 255 for white). Returns 1 when
// everything was written, 0 on a write error or a scale outside 1..PNG_MAX_SCALE.
int PNG_WriteLcd(FILE *f, const uint8_t *framebuffer, int scale, uint8_t background);
