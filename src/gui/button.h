// Buttons: a text on a rounded plate, pressed with Enter.
#pragma once

#include <stdint.h>

#include "gui/gui.h"
#include "gui/label.h"

// A window of a bitmap file: a button's look, or one frame of a vertical sprite strip.
struct GuiImageMap {
    const char *file;  // null: a plate drawn by code
    uint8_t width, height;
    uint16_t x_off, y_off;
};

enum GuiButtonType : uint8_t {
    BUTTON_TYPE_PLATE = 0,  // 37 x 15, no bitmap
    BUTTON_TYPE_COUNT,
};

// Called on the release of Enter over the button, enabled or not.
typedef void (*GuiButtonCallback)(GuiObject *obj, const void *data);

struct GuiButton {
    GuiObject header;
    LabelDesc desc;  // only the font is used
    const GuiImageMap *image;
    GuiStringCallback string_cb;  // null: data is the text
    GuiButtonCallback press_cb;
    const void *data;
    uint8_t enabled;  // a disabled button has no frame
};

uint16_t GUI_ButtonWidth(uint8_t type);   // 0 for an unknown type
uint16_t GUI_ButtonHeight(uint8_t type);
// An unknown type has no size of its own: the button is as large as its text.
GuiObject *GUI_CreateButton(GuiButton *obj, uint16_t x, uint16_t y, uint8_t type, GuiStringCallback string_cb,
                            GuiButtonCallback press_cb, const void *data);
GuiObject *GUI_CreateButtonPlateText(GuiButton *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                     const LabelDesc *desc, GuiStringCallback string_cb, GuiButtonCallback press_cb,
                                     const void *data);
// A button that shows the image map's window instead of a text.
GuiObject *GUI_CreateIcon(GuiButton *obj, uint16_t x, uint16_t y, const GuiImageMap *image,
                          GuiButtonCallback press_cb, const void *data);
void GUI_DrawButton(GuiObject *obj);
void GUI_ButtonEnable(GuiButton *obj, uint8_t enable);
uint8_t GUI_IsButtonEnabled(const GuiButton *obj);
