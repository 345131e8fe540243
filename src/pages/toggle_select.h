// Toggle icons: the icon set of the card's four strips (media/toggle0.bmp to toggle3.bmp, cells
// of 8 x 11 pixels side by side), and the screen on which the icon of each position of a toggle
// element's switch is chosen (a sub-screen of the main-screen layout editor).
//
// An icon number holds the strip in bits 6-7 and the cell in bits 0-5. Icon 0 (first strip, first
// cell) means "no icon" in a layout element.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

constexpr uint16_t TOGGLE_ICON_W = 8, TOGGLE_ICON_H = 11;

// The window of a strip that shows an icon: the arguments of an image widget.
struct ToggleIconImage {
    const char *file;
    uint16_t x_off, y_off;
};

// The image of icon; an icon beyond its strip's cells (or in a missing strip) is icon 0.
ToggleIconImage TGLICO_GetImage(uint8_t icon);
// The icon after icon, strip by strip, skipping strips without cells; -1 after the last.
int get_next_icon(unsigned icon);
// How many icons the strips hold.
unsigned get_toggle_icon_count(void);

// Opens the selector for layout element element (index into Model.layout); nothing happens when
// the element has no switch. Exit goes back to the layout editor (PAGE_MainLayoutInit(-1)).
void TGLICO_Select(GuiObject *obj, int element);
