// Images: a window of a bitmap file from the card.
#pragma once

#include <stdint.h>

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/label.h"

struct GuiImage {
    GuiObject header;
    const char *file;
    uint16_t x_off, y_off;  // the window's corner in the bitmap
    uint32_t crc;           // of the file name's text, so that a reused name buffer counts as a change
    GuiPressCallback press_cb;
    const void *data;
};

// Transparent when the bitmap has transparent pixels; selectable with a press callback.
GuiObject *GUI_CreateImageOffset(GuiImage *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t x_off,
                                 uint16_t y_off, const char *file, GuiPressCallback press_cb, const void *data);
// Clears the box and one pixel around it, draws the window, framed when focused.
void GUI_DrawImage(GuiObject *obj);
uint8_t GUI_TouchImage(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// Shows another file or window; nothing happens when nothing changed.
void GUI_ChangeImage(GuiImage *obj, const char *file, uint16_t x_off, uint16_t y_off);
// The same, and the box takes the new bitmap's size (the uncovered strips are cleared at once).
void GUI_ReplaceImage(GuiImage *obj, const char *file, uint16_t x_off, uint16_t y_off);
// Frame index of the vertical sprite strip the image map describes.
void GUI_DrawImageHelper(int x, int y, const GuiImageMap *map, int index);
