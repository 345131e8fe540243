// The window's key map: which keyboard key moves which stick or knob, steps which switch, presses
// which button, and which is the power key. The window, the headless backend and the window
// program's help text all go through these tables.
#pragma once

#include <stdio.h>

// Writes the key map as the help text shows it: one line per key or key pair.
void KEYMAP_Print(FILE *out);
