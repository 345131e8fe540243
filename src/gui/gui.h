// The widget object system.
#pragma once

#include <stdint.h>

// Text-style descriptor: one per label kind in the display theme; widgets copy and adjust it.
struct LabelDesc {
    uint8_t font;  // font id, 0 = the theme's default font
    uint32_t style;
    uint16_t font_color;
    uint16_t fill_color;
    uint16_t outline_color;
};

void GUI_HandleButtons(uint8_t enable);
void GUI_DrawScreen(void);
void GUI_RefreshScreen(void);
// An input that just moved or switched on, for the focused source selector.
void GUI_HandleInput(int source, int32_t value);
