/*
 * Draws a vertical bar whose thumb marks a position in a list, and turns presses beside the thumb
 * into step requests. A press is compared with the thumb's place, the callback answers with a new
 * position, and GUI_SetScrollbar stores it and asks for a redraw. Drawing and hit testing both
 * take the place from thumb_y, so they agree.
 */
#include "gui/scrollbar.h"

#include "gfx/lcd_gfx.h"

namespace {
constexpr int THUMB_HEIGHT = 6;

GuiScrollbar *as_scrollbar(GuiObject *obj) {
    return obj->type == TypeScrollbar ? reinterpret_cast<GuiScrollbar *>(obj) : nullptr;
}

// Needs at least two items, because it divides by last; both callers return earlier for fewer.
// With height 46, 5 items and position 2 the thumb starts 40 * 2 / 4 = 20 pixels down.
int thumb_y(const GuiScrollbar *sb) {
    const GuiBox &b = sb->header.box;
    const int last = sb->num_items - 1;
    const int pos = sb->cur_pos < last ? sb->cur_pos : last;
    return b.y + ((b.height - THUMB_HEIGHT) * pos) / last;
}
}  // namespace

GuiObject *GUI_CreateScrollbar(GuiScrollbar *obj, uint16_t x, uint16_t y, uint16_t h, uint8_t num_items,
                               GuiObject *parent, GuiScrollCallback callback, void *data) {
    *obj = GuiScrollbar{};
    obj->state = SCROLLBAR_IDLE;
    obj->num_items = num_items;
    obj->parent = parent;
    obj->callback = callback;
    obj->data = data;
    init_object(&obj->header, x, y, SCROLLBAR_WIDTH, h, TypeScrollbar, 0);
    return &obj->header;
}

void GUI_SetScrollbar(GuiScrollbar *obj, uint8_t pos) {
    if (obj->cur_pos == pos) return;
    obj->cur_pos = pos;
    _GUI_Redraw(&obj->header);
}

uint8_t GUI_GetScrollbarNumItems(const GuiScrollbar *obj) { return obj->num_items; }

void GUI_DrawScrollbar(GuiObject *obj) {
    GuiScrollbar *sb = as_scrollbar(obj);
    if (!sb || sb->num_items <= 1) return;
    const GuiBox &b = obj->box;
    GUI_DrawBackground(b.x, b.y, b.width, b.height);
    LCD_DrawRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), GUI_INK);
    LCD_FillRect(GUI_Coord(b.x), GUI_Coord(thumb_y(sb)), GUI_Coord(b.width), THUMB_HEIGHT, GUI_INK);
}

uint8_t GUI_TouchScrollbar(GuiObject *obj, const GuiPoint *point, int8_t press_type) {
    GuiScrollbar *sb = as_scrollbar(obj);
    if (!sb || !sb->callback) return 0;
    // Handled before point is looked at, so a release may come with a null point.
    if (press_type == TOUCH_RELEASE) {
        sb->state = SCROLLBAR_IDLE;
        return 1;
    }
    if (!point || sb->num_items <= 1) return 1;
    const int top = thumb_y(sb);
    int8_t step = point->y < top ? -1 : point->y >= top + THUMB_HEIGHT ? 1 : 0;
    if (!step) return 1;  // on the thumb
    if (press_type == TOUCH_LONG_PRESS) step = static_cast<int8_t>(step * 2);
    sb->state = static_cast<uint8_t>(step);
    const int pos = sb->callback(sb->parent, sb->cur_pos, step, sb->data);
    // Capped because 256 would wrap to 0 in the uint8_t.
    if (pos >= 0) GUI_SetScrollbar(sb, static_cast<uint8_t>(pos < 255 ? pos : 255));
    return 1;
}
