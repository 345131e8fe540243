// Rectangles: a filled or outlined box, with a callback that draws custom content over it.
#pragma once

#include "gui/gui.h"

typedef void (*GuiDrawCallback)(GuiObject *obj, const void *data);

struct GuiRect {
    GuiObject header;
    LabelDesc desc;  // style, fill_color and outline_color
    GuiDrawCallback draw_cb;
    const void *data;
};

GuiObject *GUI_CreateRect(GuiRect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const LabelDesc *desc);
GuiObject *GUI_CreateRectCB(GuiRect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const LabelDesc *desc,
                            GuiDrawCallback draw_cb, const void *data);
// LABEL_STYLE_OUTLINE clears the box, any other style fills it with fill_color; outlined in
// outline_color when the style is LABEL_STYLE_OUTLINE or the two colours differ.
void GUI_DrawRect(GuiObject *obj);
