/*
 * Draws a plain box from a descriptor copied at creation, then lets an optional callback paint on
 * top.
 */
#include "gui/rect.h"

#include "config/display.h"
#include "gfx/lcd_gfx.h"

GuiObject *GUI_CreateRectCB(GuiRect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const LabelDesc *desc,
                            GuiDrawCallback draw_cb, const void *data) {
    *obj = GuiRect{};
    obj->desc = desc ? *desc : Display.label[LABEL_DEFAULT];
    obj->draw_cb = draw_cb;
    obj->data = data;
    // No flags: unlike a label with a press callback, a rectangle is not selectable.
    init_object(&obj->header, x, y, w, h, TypeRect, 0);
    return &obj->header;
}

GuiObject *GUI_CreateRect(GuiRect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const LabelDesc *desc) {
    return GUI_CreateRectCB(obj, x, y, w, h, desc, nullptr, nullptr);
}

// Objects of another type are ignored; obj must not be null.
void GUI_DrawRect(GuiObject *obj) {
    if (obj->type != TypeRect) return;
    GuiRect *r = reinterpret_cast<GuiRect *>(obj);
    const GuiBox &b = obj->box;
    const bool outline = r->desc.style == LABEL_STYLE_OUTLINE;
    if (outline)
        GUI_DrawBackground(b.x, b.y, b.width, b.height);
    else
        LCD_FillRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), r->desc.fill_color);
    // An outline in the fill's own colour would not show, so it is skipped.
    if (outline || r->desc.fill_color != r->desc.outline_color)
        LCD_DrawRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), r->desc.outline_color);
    // Runs last, so that background, fill and outline cannot cover what it draws.
    if (r->draw_cb) r->draw_cb(obj, r->data);
}
