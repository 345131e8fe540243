// The window's key map: which keyboard key moves which stick or knob, steps which switch, presses
// which button, and which is the power key. The window, the headless backend and the window
// program's help text all go through these tables.
#pragma once

#include <stdio.h>

// Writes the key map as the help text shows it: one line per key or key pair.
void KEYMAP_Print(FILE *out);
// The key of button index (its bit, 0..13), as the help text names it ("Shift+A", "Left").
const char *KEYMAP_ButtonKey(int index);
// The keys of the sticks, knobs, switches and power in a few short lines, for the window's legend.
void KEYMAP_Legend(char *buf, size_t size);
