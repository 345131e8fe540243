#include "gui/scrollable.h"

namespace {
// Row spacing when the theme gives none: the bundled theme's.
constexpr uint8_t FALLBACK_ROW_HEIGHT = 10;
// A row counts as visible while its bottom ends at most this much less than a row height below the box.
constexpr int ROW_OVERHANG_MARGIN = 4;

int row_size(const GuiScrollable *s, int row) {
    if (!s->size_cb) return 1;
    const int size = s->size_cb(row, s->data);
    return size > 0 ? size : 0;
}

bool rows_below(const GuiScrollable *s) { return s->cur_row + s->visible_rows < s->item_count; }

// Index of obj among the shown selectable row objects, -1 when it is not one of them.
int get_selectable_idx(const GuiScrollable *s, const GuiObject *obj) {
    int i = 0;
    for (const GuiObject *o = s->rows; o; o = o->next) {
        const bool counted = !(o->flags & OBJ_HIDDEN) && (o->flags & OBJ_SELECTABLE);
        if (o == obj) return counted ? i : -1;
        if (counted) i++;
    }
    return -1;
}

// The idx-th shown selectable row object; the scrollable itself when there is none.
GuiObject *set_selectable_idx(GuiScrollable *s, int idx) {
    int i = 0;
    for (GuiObject *o = s->rows; o; o = o->next) {
        if ((o->flags & OBJ_HIDDEN) || !(o->flags & OBJ_SELECTABLE)) continue;
        if (i++ == idx) return o;
    }
    return &s->header;
}

// The top row for a request of row (shift: the direction of the scroll that asks): the row itself
// unless the end of the list would leave room, which earlier rows then fill as far as they fit
// whole; scrolling down makes the row that comes in below the last one shown, also when it only
// partly fits or (a tall row) would not yet fit at all.
int adjust_row(const GuiScrollable *s, int row, int shift) {
    if (row < 0) row = 0;
    if (row > s->item_count) row = s->item_count;
    int remaining = s->max_visible_rows;
    int r = row, top = row;
    while (r < s->item_count && remaining > 0) remaining -= row_size(s, r++);
    if (remaining < 0 && shift <= 0) remaining += row_size(s, r - 1);
    if (shift > 0) {
        const int wanted = s->cur_row + s->visible_rows + shift - 1;  // the row that comes in, last
        const int last_whole = remaining < 0 ? r - 2 : r - 1;
        if (wanted < s->item_count && wanted > last_whole) {
            // The row coming in is the last one shown, under as many whole rows as fit.
            int t = wanted, used = row_size(s, wanted);
            while (t > 0 && used + row_size(s, t - 1) <= s->max_visible_rows) used += row_size(s, --t);
            return t;
        }
    }
    while (top > 0 && remaining > 0) remaining -= row_size(s, --top);
    if (shift <= 0 && top - remaining == row) return row;
    if (remaining < 0 && top < row) return top + 1;
    return top;
}

void update_scrollbar(GuiScrollable *s) {
    GuiScrollbar *sb = &s->scrollbar;
    GUI_SetHidden(&sb->header, s->item_count <= s->visible_rows);
    int pos;
    if (s->cur_row == 0)
        pos = 0;
    else if (s->cur_row + s->visible_rows == s->item_count)
        pos = s->item_count - 1;
    else
        pos = (2 * s->cur_row + s->visible_rows) / 2;
    GUI_SetScrollbar(sb, static_cast<uint8_t>(pos));
}

// Rebuilds the visible rows with row at the top (row 0 with a shift: shift rows from the current
// top). Returns the index of the focused row object carried over to the new rows (-1 before the
// first, the selectable count after the last).
int create_scrollable_objs(GuiScrollable *s, int row, int shift) {
    int sel = get_selectable_idx(s, objSELECTED);
    if (row == 0 && shift != 0) row = s->cur_row + shift;
    row = adjust_row(s, row, shift);
    shift = row - s->cur_row;
    if (s->rows && shift == 0) return sel;

    const int old_visible = s->visible_rows, old_selectable = s->num_selectable;
    // Rows at the top of the new build whose selectable objects carry the focus index: those that
    // appeared (scrolling up) or that stayed (scrolling down).
    const int counted_rows = shift < 0 ? -shift : old_visible - shift;
    s->cur_row = static_cast<uint8_t>(row);
    GUI_RemoveScrollableObjs(s);

    GuiObject *main_list = objHEAD;
    // The row callback's widgets connect to the row list being built.
    objHEAD = nullptr;
    const int top = s->header.box.y, bottom = top + s->header.box.height;
    int y = top, n = 0, units = 0, selectable = 0, carried = 0;
    while (y < bottom && row < s->item_count && n < s->max_visible_rows) {
        int k = s->row_cb ? s->row_cb(row, n, y, s->data) : 0;
        if (k < 0) k = 0;
        const int size = row_size(s, row);
        y += size * s->row_height;
        units += size;
        // Drawn, but not counted as shown: a row that ends too far below the box, or one past the
        // units the top row was chosen for (a tall row that would end below the others).
        if (y > bottom + s->row_height - ROW_OVERHANG_MARGIN) break;
        if (n > 0 && units > s->max_visible_rows) break;
        if (n < counted_rows) carried += k;
        selectable += k;
        row++;
        n++;
    }
    s->rows = objHEAD;
    objHEAD = main_list;
    for (GuiObject *o = s->rows; o; o = o->next) o->flags |= OBJ_IN_SCROLLABLE;

    if (shift < 0)
        sel += carried;
    else if (shift > 0)
        sel -= counted_rows > 0 ? old_selectable - carried : old_selectable;
    if (sel < 0) sel = -1;
    if (sel > selectable) sel = selectable;
    s->num_selectable = static_cast<uint8_t>(selectable < 255 ? selectable : 255);
    s->visible_rows = static_cast<uint8_t>(n);
    update_scrollbar(s);
    _GUI_Redraw(&s->header);
    return sel;
}

int min(int a, int b) { return a < b ? a : b; }
int max(int a, int b) { return a > b ? a : b; }
}  // namespace

GuiObject *GUI_CreateScrollable(GuiScrollable *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t row_height,
                                uint8_t item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                                GuiRowSizeCallback size_cb, void *data) {
    *obj = GuiScrollable{};
    obj->item_count = item_count;
    obj->row_height = GUI_SaneMetric(row_height, FALLBACK_ROW_HEIGHT, "the row height of a list");
    obj->row_cb = row_cb;
    obj->getobj_cb = getobj_cb;
    obj->size_cb = size_cb;
    obj->data = data;
    // At least one row, even one taller than the box; at most the units the whole list has (rows
    // of several units: more than the count of rows).
    const int fit = max((h + obj->row_height / 2) / obj->row_height, 1);
    int units = 0;
    for (int r = 0; r < item_count && units < fit; r++) units += row_size(obj, r);
    obj->max_visible_rows = static_cast<uint8_t>(min(fit, units));
    const uint16_t box_w = w > SCROLLBAR_WIDTH ? w - SCROLLBAR_WIDTH : 0;
    init_object(&obj->header, x, y, box_w, h, TypeScrollable, OBJ_SELECTABLE);
    GUI_CreateScrollbar(&obj->scrollbar, static_cast<uint16_t>(x + box_w), y, h, item_count, &obj->header, nullptr,
                        nullptr);
    create_scrollable_objs(obj, 0, 0);
    if (!obj->num_selectable) GUI_SetSelected(&obj->header);
    return &obj->header;
}

void GUI_RemoveScrollableObjs(GuiScrollable *obj) {
    // Row removals leave the redraw mode alone: the scrollable redraws its own box.
    const uint8_t redraw = FullRedraw;
    while (GuiObject *row = obj->rows) {
        if (!remove_object_from(&obj->rows, row)) obj->rows = row->next;
    }
    FullRedraw = redraw;
}

GuiScrollable *GUI_FindScrollableParent(const GuiObject *obj) {
    for (GuiObject *o = objHEAD; o; o = o->next) {
        if (o->type != TypeScrollable) continue;
        GuiScrollable *s = reinterpret_cast<GuiScrollable *>(o);
        for (const GuiObject *r = s->rows; r; r = r->next)
            if (r == obj) return s;
    }
    return nullptr;
}

GuiObject *GUI_ScrollableGetNextSelectable(GuiScrollable *obj, GuiObject *cur) {
    if (!cur) {
        // Entering from above: a list starts at its top, a text view stays where it is.
        if (!obj->num_selectable) return &obj->header;
        create_scrollable_objs(obj, 0, 0);
        return set_selectable_idx(obj, 0);
    }
    int idx = get_selectable_idx(obj, cur) + 1;
    bool scrolled = false;
    if (idx == obj->num_selectable && rows_below(obj)) {
        // Rebuilt first: the rows now shown may hold fewer selectable objects than before.
        const int carried = create_scrollable_objs(obj, 0, 1);
        idx = min(carried + 1, obj->num_selectable - 1);
        scrolled = true;
    }
    // A text view keeps the focus while it scrolls; the Down after its last row moves on.
    if (idx < 0 || idx >= obj->num_selectable) return scrolled ? &obj->header : nullptr;
    return set_selectable_idx(obj, idx);
}

GuiObject *GUI_ScrollableGetPrevSelectable(GuiScrollable *obj, GuiObject *cur) {
    if (!cur) {
        // Entering from below: a list shows its end, a text view stays where it is.
        if (!obj->num_selectable) return &obj->header;
        create_scrollable_objs(obj, obj->item_count, 0);
        return set_selectable_idx(obj, obj->num_selectable - 1);
    }
    // The scrollable itself holding the focus stands before its first row object.
    int idx = cur == &obj->header ? -1 : get_selectable_idx(obj, cur) - 1;
    if (idx == -1 && obj->cur_row > 0) idx = max(create_scrollable_objs(obj, 0, -1) - 1, 0);
    if (idx < 0) return nullptr;
    return set_selectable_idx(obj, idx);
}

GuiObject *GUI_GetScrollableObj(GuiScrollable *obj, int row, int col) {
    if (!obj->getobj_cb || row < obj->cur_row || row >= obj->cur_row + obj->visible_rows) return nullptr;
    return obj->getobj_cb(row - obj->cur_row, col, obj->data);
}

uint16_t GUI_ScrollableGetObjRowOffset(GuiScrollable *obj, const GuiObject *target) {
    const int idx = get_selectable_idx(obj, target);
    if (idx < 0) return 0xffff;
    return static_cast<uint16_t>((obj->cur_row << 8) | (idx & 0xff));
}

GuiObject *GUI_ShowScrollableRowOffset(GuiScrollable *obj, uint16_t position) {
    create_scrollable_objs(obj, position >> 8, 0);
    return set_selectable_idx(obj, min(position & 0xff, obj->num_selectable - 1));
}

GuiObject *GUI_ShowScrollableRowCol(GuiScrollable *obj, int row, int col) {
    if (row < obj->cur_row || row >= obj->cur_row + obj->visible_rows) create_scrollable_objs(obj, row, 0);
    return GUI_GetScrollableObj(obj, row, col);
}

uint8_t GUI_ScrollableCurrentRow(const GuiScrollable *obj) { return obj->cur_row; }
uint8_t GUI_ScrollableVisibleRows(const GuiScrollable *obj) { return obj->visible_rows; }
