// Scroll bars: a 4-pixel-wide frame with a thumb that shows the position of a list.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

// A press on the bar asks its parent to move by step (-1/+1, -2/+2 held); returns the new
// position, or -1 to leave it.
typedef int (*GuiScrollCallback)(GuiObject *parent, uint8_t pos, int8_t step, void *data);

constexpr uint16_t SCROLLBAR_WIDTH = 4;

struct GuiScrollbar {
    GuiObject header;
    uint8_t state;  // SCROLLBAR_IDLE, or the step of the press being held
    uint8_t num_items;
    uint8_t cur_pos;
    GuiObject *parent;
    GuiScrollCallback callback;  // null: the bar only shows the position
    void *data;
};

enum : uint8_t { SCROLLBAR_IDLE = 10 };

GuiObject *GUI_CreateScrollbar(GuiScrollbar *obj, uint16_t x, uint16_t y, uint16_t h, uint8_t num_items,
                               GuiObject *parent, GuiScrollCallback callback, void *data);
void GUI_SetScrollbar(GuiScrollbar *obj, uint8_t pos);
uint8_t GUI_GetScrollbarNumItems(const GuiScrollbar *obj);
void GUI_DrawScrollbar(GuiObject *obj);
// A press above the thumb steps back, below it forward, through the callback; a bar without one
// ignores touches.
uint8_t GUI_TouchScrollbar(GuiObject *obj, const GuiPoint *point, int8_t press_type);
