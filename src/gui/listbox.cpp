/*
 * Shows a page of text lines fetched by index from a callback, and lets keys, touch and the scroll
 * bar move the selection. The state they share is selected and cur_pos, the first entry of the
 * page. Keys and scroll bar first let move_page bring page and selection together, then call
 * GUI_ListBoxSelect, which reports the entry and asks for a redraw; touch selects directly, as it
 * hits an entry by its place on the page. The key hook lives inside the list box, so
 * listbox_remove has to run before the storage is reused.
 */
#include "gui/listbox.h"

#include "config/display.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_string.h"

namespace {
// Line height when the font gives none (no font): an 8-pixel font and its gap.
constexpr uint8_t FALLBACK_TEXT_HEIGHT = 9;
constexpr uint32_t LEFT = BUTTON_MASK(BUT_LEFT), RIGHT = BUTTON_MASK(BUT_RIGHT), DOWN = BUTTON_MASK(BUT_DOWN),
                   UP = BUTTON_MASK(BUT_UP), ENTER = BUTTON_MASK(BUT_ENTER);

GuiListbox *as_listbox(GuiObject *obj) {
    return obj && obj->type == TypeListbox ? reinterpret_cast<GuiListbox *>(obj) : nullptr;
}

// Up/Down for a list box with a descriptor and that key style, else Left/Right.
bool updown_keys(const GuiListbox *lb) { return !lb->plain && lb->key_style == LISTBOX_KEYS_UPDOWN; }

// With 20 entries and 6 per page the last page starts at 14; a list that fits on one page gives 0.
int last_page_start(const GuiListbox *lb) {
    const int start = lb->item_count - lb->entries_per_page;
    return start > 0 ? start : 0;
}

// Moves the page by step (1 an entry, 2 a page; negative back) and keeps the selection on it.
void move_page(GuiListbox *lb, int step) {
    const int by = (step == 2 || step == -2) ? lb->entries_per_page : 1;
    int pos = lb->cur_pos;
    if (step > 0) {
        pos += by;
        if (pos > last_page_start(lb)) pos = last_page_start(lb);
        // Paging down from 0 with 6 per page makes entry 6 the top, and a selection above it, or
        // none (-1), becomes 6.
        if (lb->selected < pos) lb->selected = static_cast<int16_t>(pos);
    } else if (step < 0) {
        pos -= by;
        if (pos < 0) pos = 0;
        // Going back from 14 to 8 shows entries 8 to 13, so a selection of 14 becomes 13.
        if (lb->selected >= pos + lb->entries_per_page) lb->selected = static_cast<int16_t>(pos + lb->entries_per_page - 1);
    }
    lb->cur_pos = static_cast<uint8_t>(pos);
    GUI_SetScrollbar(&lb->scrollbar, lb->cur_pos);
}

// The scroll bar's position callback.
int scroll(GuiObject *parent, uint8_t, int8_t step, void *) {
    GuiListbox *lb = as_listbox(parent);
    if (!lb) return -1;
    // The page moves first because that may change the selection reported in the next line.
    move_page(lb, step);
    GUI_ListBoxSelect(lb, lb->selected);
    return lb->cur_pos;
}

unsigned keys(uint32_t buttons, uint8_t, void *data) {
    GuiListbox *lb = static_cast<GuiListbox *>(data);
    const bool updown = updown_keys(lb);
    // At the last entry nothing moves, but the selection is still reported again and the key
    // counts as handled. With no selection (-1) the first press selects entry 0.
    if (buttons & (updown ? DOWN : RIGHT)) {
        if (lb->selected < lb->item_count - 1) {
            lb->selected++;
            // Leaving a page of entries 0 to 5 for entry 6 scrolls by one, to 1 to 6, with the
            // selection on the bottom line.
            if (lb->selected >= lb->cur_pos + lb->entries_per_page) move_page(lb, 1);
        }
        GUI_ListBoxSelect(lb, lb->selected);
        return 1;
    }
    if (buttons & (updown ? UP : LEFT)) {
        if (lb->selected > 0) {
            lb->selected--;
            if (lb->selected < lb->cur_pos) move_page(lb, -1);
        }
        GUI_ListBoxSelect(lb, lb->selected);
        return 1;
    }
    // Unlike the moving keys, Enter needs the focus; otherwise it falls through to the 0 below.
    if ((buttons & ENTER) && objSELECTED == &lb->header) {
        GuiListSelectCallback cb = lb->activate_cb ? lb->activate_cb : lb->select_cb;
        // The check keeps -1 from turning into index 65535 in the cast.
        if (cb && lb->selected >= 0) cb(&lb->header, static_cast<uint16_t>(lb->selected), lb->data);
        return 1;
    }
    return 0;
}
}  // namespace

GuiObject *GUI_CreateListBoxPlateText(GuiListbox *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                      uint8_t item_count, int16_t selected, const LabelDesc *desc, uint8_t key_style,
                                      GuiListStringCallback string_cb, GuiListSelectCallback select_cb,
                                      GuiListSelectCallback activate_cb, void *data) {
    *obj = GuiListbox{};
    const uint8_t default_font = Display.label[LABEL_DEFAULT].font;
    uint16_t glyph_w, glyph_h;
    int text_height, per_page;
    if (desc) {
        obj->desc = *desc;
        if (!obj->desc.font) obj->desc.font = default_font;
        LCD_SetFont(obj->desc.font);
        LCD_GetCharDimensions('A', &glyph_w, &glyph_h);
        text_height = GUI_SaneMetric(static_cast<uint8_t>(glyph_h), FALLBACK_TEXT_HEIGHT, "the line height of a list box");
        // The line height is a divisor here and again in GUI_TouchListbox, so it must never be 0.
        per_page = h / text_height;
    } else {
        obj->plain = 1;
        obj->desc.font = Display.listbox.font ? Display.listbox.font : default_font;
        LCD_SetFont(obj->desc.font);
        LCD_GetCharDimensions('A', &glyph_w, &glyph_h);
        // Adds a pixel of gap, capped to fit a uint8_t. A glyph height of 0 stays 0, so that
        // GUI_SaneMetric sees the missing metric and not a height of 1.
        text_height = glyph_h ? (glyph_h + 1 < 255 ? glyph_h + 1 : 255) : 0;
        text_height = GUI_SaneMetric(static_cast<uint8_t>(text_height), FALLBACK_TEXT_HEIGHT, "the line height of a list box");
        // The 2 extra pixels let the last line reach slightly past the box: h 52 with lines of 9
        // gives 54 / 9 = 6 entries instead of 5.
        per_page = (h + 2) / text_height;
    }
    if (per_page < 1) per_page = 1;  // a font taller than the box still shows one entry
    // An empty list ends up with -1, no selection.
    if (selected >= item_count) selected = static_cast<int16_t>(item_count - 1);
    obj->text_height = static_cast<uint8_t>(text_height);
    obj->item_count = item_count;
    obj->selected = selected;
    obj->key_style = key_style;
    obj->string_cb = string_cb;
    obj->select_cb = select_cb;
    obj->activate_cb = activate_cb;
    obj->data = data;
    int extra = 0;
    if (item_count > per_page) {
        extra = item_count - per_page;
        // Puts the selection near the middle of the page where possible. With 20 entries and 6 per
        // page (extra 14), selected 10 starts the page at 7, selected 2 at 0 and selected 15 at
        // 14.
        obj->cur_pos = static_cast<uint8_t>(selected < 0        ? 0
                                            : selected < extra ? (selected - per_page / 2 > 0 ? selected - per_page / 2 : 0)
                                                               : extra);
    } else {
        per_page = item_count;
    }
    obj->entries_per_page = static_cast<uint8_t>(per_page < 255 ? per_page : 255);

    const uint16_t box_w = w > SCROLLBAR_WIDTH ? w - SCROLLBAR_WIDTH : 0;
    init_object(&obj->header, x, y, box_w, h, TypeListbox, OBJ_SELECTABLE);
    // One scroll bar position for each possible page start, 0 to extra.
    GUI_CreateScrollbar(&obj->scrollbar, static_cast<uint16_t>(x + box_w), y, h, static_cast<uint8_t>(extra + 1),
                        &obj->header, scroll, nullptr);
    GUI_SetScrollbar(&obj->scrollbar, obj->cur_pos);
    GUI_SetHidden(&obj->scrollbar.header, item_count <= obj->entries_per_page);
    // The keys it uses; a list box without descriptor uses Left/Right whatever its key style.
    const uint32_t moves = updown_keys(obj) ? DOWN | UP : LEFT | RIGHT;
    // The hook and obj are handed over by address, so the list box must stay in place until
    // listbox_remove.
    BUTTON_RegisterCallback(&obj->hook, moves | ENTER, BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS | BUTTON_EV_PRIORITY, keys,
                            obj);
    return &obj->header;
}

// Does not move the page: callers bring index into view first, or the bar is not drawn. An index
// of -1 clears the selection without calling select_cb; the range is up to the caller.
void GUI_ListBoxSelect(GuiListbox *obj, int16_t index) {
    obj->selected = index;
    if (obj->select_cb && index >= 0) obj->select_cb(&obj->header, static_cast<uint16_t>(index), obj->data);
    _GUI_Redraw(&obj->header);
}

void GUI_DrawListbox(GuiObject *obj, uint8_t clear) {
    GuiListbox *lb = as_listbox(obj);
    if (!lb) return;
    const GuiBox &b = obj->box;
    const bool focused = obj == objSELECTED;
    const int th = lb->text_height;
    // Worked out again at each draw, so the bar follows a changed item_count.
    GUI_SetHidden(&lb->scrollbar.header, lb->item_count <= lb->entries_per_page);
    if (clear) GUI_DrawBackground(b.x, b.y, b.width, b.height);
    const int shown = lb->selected - lb->cur_pos;
    if (lb->selected >= 0 && shown >= 0 && shown < lb->entries_per_page) {
        const int16_t bar_y = GUI_Coord(b.y + th * shown);
        if (focused)
            LCD_FillRect(GUI_Coord(b.x), bar_y, GUI_Coord(b.width), GUI_Coord(th), GUI_INK);
        else
            LCD_DrawRect(GUI_Coord(b.x), bar_y, GUI_Coord(b.width), GUI_Coord(th), GUI_INK);
    }
    LCD_SetFont(lb->desc.font);
    for (int i = 0; i < lb->entries_per_page && lb->cur_pos + i < lb->item_count; i++) {
        const int index = lb->cur_pos + i;
        const char *text = lb->string_cb ? lb->string_cb(static_cast<uint8_t>(index), lb->data) : nullptr;
        // The text goes on after the bar, and the focused bar is filled with ink, so its entry is
        // printed in colour 0.
        LCD_SetFontColor(focused && index == lb->selected ? 0 : 1);
        LCD_PrintStringXY(b.x, b.y + th * i + 1, text ? text : "");
    }
}

uint8_t GUI_TouchListbox(GuiObject *obj, const GuiPoint *point, int8_t press_type) {
    GuiListbox *lb = as_listbox(obj);
    // Points above the box must be turned away here: the division below rounds towards zero, so -3
    // / 9 would hit the first line.
    if (!lb || !point || press_type == TOUCH_RELEASE || point->y < obj->box.y) return 0;
    const int index = lb->cur_pos + (point->y - obj->box.y) / lb->text_height;
    if (index >= lb->item_count) return 1;
    // A long press activates only the entry already selected, and without falling back to
    // select_cb as Enter does. On another entry it selects like a short press.
    if (press_type == TOUCH_LONG_PRESS && index == lb->selected) {
        if (lb->activate_cb) lb->activate_cb(obj, static_cast<uint16_t>(index), lb->data);
    } else {
        GUI_ListBoxSelect(lb, static_cast<int16_t>(index));
    }
    return 1;
}

// Must run while the storage is still valid, since both hook and scroll bar are part of it.
void listbox_remove(GuiObject *obj) {
    GuiListbox *lb = as_listbox(obj);
    if (!lb) return;
    BUTTON_UnregisterCallback(&lb->hook);
    GUI_RemoveObj(&lb->scrollbar.header);
}
