/*
 * Builds and draws push buttons: a text on a plate, or a window of a bitmap. The create functions
 * fill the caller's record through one helper, which ends by linking it into the object list for
 * the GUI core to draw and press. The image map decides the look: with a file name it is an icon,
 * otherwise text.
 */
#include "gui/button.h"

#include "config/display.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_string.h"
#include "gui/image.h"

namespace {
constexpr int CORNER_RADIUS = 3;

constexpr GuiImageMap image_map[BUTTON_TYPE_COUNT] = {
    {nullptr, 37, 15, 0, 0},  // BUTTON_TYPE_PLATE
};

// With one table entry, type 0 gives its address and 1 to 255 give null, so callers must expect
// null.
const GuiImageMap *map_of(uint8_t type) { return type < BUTTON_TYPE_COUNT ? &image_map[type] : nullptr; }

GuiButton *as_button(GuiObject *obj) { return obj->type == TypeButton ? reinterpret_cast<GuiButton *>(obj) : nullptr; }

GuiObject *create(GuiButton *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const GuiImageMap *image,
                  const LabelDesc *desc, GuiStringCallback string_cb, GuiButtonCallback press_cb, const void *data) {
    *obj = GuiButton{};
    if (desc) obj->desc = *desc;
    // Also covers a description that names no font, since GUI_DrawButton uses this one unchecked.
    if (!obj->desc.font) obj->desc.font = Display.label[LABEL_DEFAULT].font;
    obj->image = image;
    obj->string_cb = string_cb;
    obj->press_cb = press_cb;
    obj->data = data;
    obj->enabled = 1;
    // Must follow the wipe of the record, which would clear the link and flags set here.
    init_object(&obj->header, x, y, w, h, TypeButton, OBJ_TRANSPARENT | OBJ_SELECTABLE);
    return &obj->header;
}

// An icon: the image map's window, framed when focused.
void draw_icon(const GuiButton *b, bool focused) {
    const GuiBox &box = b->header.box;
    // Reaches one pixel beyond the box to wipe an old focus frame: an icon of 16 x 16 at 10,10
    // clears 18 x 18 from 9,9.
    GUI_DrawBackground(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
    GUI_DrawImageHelper(box.x, box.y, b->image, 0);
    if (focused)
        LCD_DrawRect(GUI_Coord(box.x - 1), GUI_Coord(box.y - 1), GUI_Coord(box.width + 2), GUI_Coord(box.height + 2),
                     GUI_INK);
}
}  // namespace

uint16_t GUI_ButtonWidth(uint8_t type) {
    const GuiImageMap *m = map_of(type);
    return m ? m->width : 0;
}

uint16_t GUI_ButtonHeight(uint8_t type) {
    const GuiImageMap *m = map_of(type);
    return m ? m->height : 0;
}

GuiObject *GUI_CreateButton(GuiButton *obj, uint16_t x, uint16_t y, uint8_t type, GuiStringCallback string_cb,
                            GuiButtonCallback press_cb, const void *data) {
    const GuiImageMap *m = map_of(type);
    return create(obj, x, y, GUI_ButtonWidth(type), GUI_ButtonHeight(type), m, nullptr, string_cb, press_cb, data);
}

GuiObject *GUI_CreateButtonPlateText(GuiButton *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                     const LabelDesc *desc, GuiStringCallback string_cb, GuiButtonCallback press_cb,
                                     const void *data) {
    return create(obj, x, y, w, h, map_of(BUTTON_TYPE_PLATE), desc, string_cb, press_cb, data);
}

GuiObject *GUI_CreateIcon(GuiButton *obj, uint16_t x, uint16_t y, const GuiImageMap *image,
                          GuiButtonCallback press_cb, const void *data) {
    // The image is read here and its pointer kept for drawing, so it must not be null and must
    // outlive the button.
    return create(obj, x, y, image->width, image->height, image, nullptr, nullptr, press_cb, data);
}

void GUI_DrawButton(GuiObject *obj) {
    GuiButton *b = as_button(obj);
    if (!b) return;
    const bool focused = obj == objSELECTED;
    if (b->image && b->image->file) {
        draw_icon(b, focused);
        return;
    }
    LCD_SetFont(b->desc.font);
    const char *text = b->string_cb ? b->string_cb(obj, b->data) : static_cast<const char *>(b->data);
    if (!text) text = "";
    uint16_t tw, th;
    LCD_GetStringDimensions(text, &tw, &th);
    const int x = obj->box.x, y = obj->box.y;
    // A side of 0 takes the text's size at each draw; the box itself stays 0.
    const int w = obj->box.width ? obj->box.width : tw, h = obj->box.height ? obj->box.height : th;

    LCD_FillRoundRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), CORNER_RADIUS, focused ? GUI_INK : 0);
    if (!focused && b->enabled) LCD_DrawRoundRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), CORNER_RADIUS, GUI_INK);
    // A text 20 wide on a plate of 37 starts at x + 8 + 1; one as wide as the plate or wider
    // starts one pixel in.
    const int tx = tw < w ? x + (w - tw) / 2 + 1 : x + 1;
    const int ty = th < h ? y + (h - th) / 2 + 1 : y;
    LCD_SetFontColor(focused ? 0 : GUI_INK);
    LCD_PrintStringXY(tx, ty, text);
}

void GUI_ButtonEnable(GuiButton *obj, uint8_t enable) {
    // Reduced to 0 or 1, so that 2 after 1 counts as no change and causes no redraw.
    const uint8_t on = enable ? 1 : 0;
    if (obj->enabled == on) return;
    obj->enabled = on;
    _GUI_Redraw(&obj->header);
}

uint8_t GUI_IsButtonEnabled(const GuiButton *obj) { return obj->enabled; }
