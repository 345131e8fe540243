// The window's panel of the transmitter's fourteen buttons, each labelled with its name and its
// key, and the key legend of the other controls. The mouse presses the buttons (window_input.cpp).
#pragma once

// Both are made inside the window being built: the panel with its top left corner at x, y; the
// legend in the box x, y, w, h.
void PANEL_Build(int x, int y);
void PANEL_BuildLegend(int x, int y, int w, int h);
// The button (its index, the bit of the button set) under the window point x, y; -1 for none.
int PANEL_ButtonAt(int x, int y);
// Draws button index pressed in or out.
void PANEL_ShowPressed(int index, bool pressed);
