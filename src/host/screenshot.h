// Screenshots of the LCD for the window's F12 key: PNG files beside the card (in the folder that
// holds the card's folder), one at the LCD's own 128 x 64 and one at the window's scale.
#pragma once

#include <stddef.h>

// Writes orvane-screen-NNN.png and orvane-screen-NNN-xS.png (S the scale), NNN the first number
// from 001 for which neither file exists; an existing file is never replaced. Returns 1 when both
// were written, else 0 (and writes neither). message gets what happened, for the pilot: where the
// files are, or which file could not be written and why.
int SCREENSHOT_Write(int scale, char *message, size_t size);
