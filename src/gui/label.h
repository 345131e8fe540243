// Labels: a text, fixed or produced at every redraw, in one of the frame styles of LabelStyle;
// a label with a press callback takes the focus and can be pressed (menus are made of them).
#pragma once

#include <stdint.h>

#include "gui/gui.h"

// The text to show; data is the label's (button's) callback data.
typedef const char *(*GuiStringCallback)(GuiObject *obj, const void *data);
// press_type: 0 press, 4 long press, -1 release. Callbacks act on the release.
typedef void (*GuiPressCallback)(GuiObject *obj, int8_t press_type, const void *data);

struct GuiLabel {
    GuiObject header;
    LabelDesc desc;
    GuiStringCallback string_cb;  // null: data is the text
    GuiPressCallback press_cb;
    const void *data;
};

// A width or height of 0 sizes the label to its text at every draw (width + 1) and drops its frame
// (style LABEL_STYLE_NONE) unless it is underlined. A font of 0 is the theme's default font.
GuiObject *GUI_CreateLabelBox(GuiLabel *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const LabelDesc *desc,
                              GuiStringCallback string_cb, GuiPressCallback press_cb, const void *data);
void GUI_DrawLabel(GuiObject *obj);
// Label-like text in a box of the style (w or h 0: from the text), inverted when focused.
void GUI_DrawLabelHelper(int x, int y, int w, int h, const char *text, const LabelDesc *desc, bool focused);
uint8_t GUI_TouchLabel(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// Copies desc in; the label is redrawn only when the descriptor differs.
void GUI_SetLabelDesc(GuiLabel *obj, const LabelDesc *desc);
