/*
 * Draws a rectangular window of a bitmap file as a widget and lets it be swapped for another.
 * Creation stores the file name pointer, not a copy of the text, so the string must outlive the
 * widget. Both ways of changing the picture go through one helper that only updates the record and
 * marks it dirty; the drawing happens at the next refresh.
 */
#include "gui/image.h"

#include <string.h>

#include "core/misc.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_image.h"

namespace {
GuiImage *as_image(GuiObject *obj) { return obj->type == TypeImage ? reinterpret_cast<GuiImage *>(obj) : nullptr; }

uint32_t name_crc(const char *file) { return file ? Crc(file, strlen(file)) : 0; }

void set_transparent(GuiObject *obj, const char *file) {
    GUI_SetBits(&obj->flags, OBJ_TRANSPARENT, file && LCD_ImageIsTransparent(file));
}

void change(GuiImage *img, const char *file, uint16_t x_off, uint16_t y_off, bool resize) {
    const uint32_t crc = name_crc(file);
    // The pointer alone is not enough: a caller may write a new name into the same buffer, and
    // only the checksum shows that.
    if (file == img->file && crc == img->crc && x_off == img->x_off && y_off == img->y_off) return;
    GuiBox &b = img->header.box;
    uint16_t w, h;
    if (resize && file && LCD_ImageDimensions(file, &w, &h)) {
        // Uses the old box, so it must run before the new size is stored. Going from 40x30 to
        // 24x20 clears a 40x10 strip below, then a 16x20 strip at the right, without overlap.
        if (h < b.height) GUI_DrawBackground(b.x, b.y + h, b.width, b.height - h);
        if (w < b.width) GUI_DrawBackground(b.x + w, b.y, b.width - w, h < b.height ? h : b.height);
        b.width = w;
        b.height = h;
    }
    img->crc = crc;
    img->file = file;
    img->x_off = x_off;
    img->y_off = y_off;
    set_transparent(&img->header, file);
    _GUI_Redraw(&img->header);
}
}  // namespace

GuiObject *GUI_CreateImageOffset(GuiImage *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t x_off,
                                 uint16_t y_off, const char *file, GuiPressCallback press_cb, const void *data) {
    *obj = GuiImage{};
    obj->file = file;
    obj->x_off = x_off;
    obj->y_off = y_off;
    obj->crc = name_crc(file);
    obj->press_cb = press_cb;
    obj->data = data;
    init_object(&obj->header, x, y, w, h, TypeImage, press_cb ? OBJ_SELECTABLE : 0);
    set_transparent(&obj->header, file);
    return &obj->header;
}

void GUI_DrawImage(GuiObject *obj) {
    GuiImage *img = as_image(obj);
    if (!img) return;
    const GuiBox &b = obj->box;
    // The focus frame lies one pixel outside the box, so the clearing reaches that far; otherwise
    // the frame would stay after the focus moves on.
    GUI_DrawBackground(b.x - 1, b.y - 1, b.width + 2, b.height + 2);
    if (img->file)
        LCD_DrawWindowedImageFromFile(GUI_Coord(b.x), GUI_Coord(b.y), img->file, GUI_Coord(b.width),
                                      GUI_Coord(b.height), img->x_off, img->y_off);
    if (obj == objSELECTED)
        LCD_DrawRect(GUI_Coord(b.x - 1), GUI_Coord(b.y - 1), GUI_Coord(b.width + 2), GUI_Coord(b.height + 2), GUI_INK);
}

uint8_t GUI_TouchImage(GuiObject *obj, const GuiPoint *, int8_t press_type) {
    GuiImage *img = as_image(obj);
    if (img && img->press_cb) img->press_cb(obj, press_type, img->data);
    return 1;
}

void GUI_ChangeImage(GuiImage *obj, const char *file, uint16_t x_off, uint16_t y_off) {
    change(obj, file, x_off, y_off, false);
}

void GUI_ReplaceImage(GuiImage *obj, const char *file, uint16_t x_off, uint16_t y_off) {
    change(obj, file, x_off, y_off, true);
}

void GUI_DrawImageHelper(int x, int y, const GuiImageMap *map, int index) {
    if (!map || !map->file) return;
    // With y_off 24 and height 12, index 3 starts at bitmap row 60.
    LCD_DrawWindowedImageFromFile(GUI_Coord(x), GUI_Coord(y), map->file, map->width, map->height, map->x_off,
                                  static_cast<uint16_t>(map->y_off + map->height * index));
}
