#include "pages/page_helpers.h"

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "mixer/inputs.h"

namespace {
uint16_t clamp16(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xffff ? 0xffff : v); }

PageListRow ask_row(PageList *list, int absrow) {
    PageListRow row{};
    list->row_cb(absrow, &row, list->data);
    return row;
}

// The states of a built row as its description says them now.
void apply_states(PageLabelRow *r, const PageListRow &row) {
    if (r->button.header.flags & OBJ_USED) {
        GUI_ButtonEnable(&r->button, !row.label_disabled);
        GUI_SetHidden(&r->button.header, row.hidden);
    }
    if (r->label.header.flags & OBJ_USED) GUI_SetHidden(&r->label.header, row.hidden);
    if (r->value.header.flags & OBJ_USED) {
        GUI_TextSelectEnable(&r->value, !row.disabled);
        GUI_SetHidden(&r->value.header, row.hidden);
    }
}

bool row_hidden(const PageLabelRow *r) {
    const GuiObject *parts[] = {&r->value.header, &r->button.header, &r->label.header};
    for (const GuiObject *o : parts)
        if (o->flags & OBJ_USED) return o->flags & OBJ_HIDDEN;
    return false;
}

int list_row(int absrow, int relrow, int y, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    const PageListRow row = ask_row(list, absrow);
    PageLabelRow *r = &list->rows[relrow];
    *r = PageLabelRow{};
    const int width = list->scrollable.header.box.width;
    const int h = Display.metrics.line_height;
    const bool own_line = row.lines >= 2;  // the selector on the line below the label
    const int value_x = own_line ? 0 : row.value_x ? row.value_x : list->value_x;
    const int value_w = own_line ? width : row.value_w ? row.value_w : list->value_w;
    const int value_y = own_line ? y + Display.metrics.line_space : y;
    int selectable = 0;
    if (row.label_press) {
        const int w = row.value_cb && !own_line ? value_x - 1 : width;
        GUI_CreateButtonPlateText(&r->button, 0, clamp16(y), clamp16(w), clamp16(h), &Display.label[LABEL_BUTTON],
                                  row.label_cb, row.label_press, row.data);
        selectable++;
    } else if (row.label || row.label_cb) {
        GUI_CreateLabelBox(&r->label, 0, clamp16(y), 0, clamp16(h), &Display.label[LABEL_DEFAULT], row.label_cb,
                           nullptr, row.label_cb ? row.data : row.label);
    }
    if (row.value_cb) {
        if (row.input_cb)
            GUI_CreateTextSourcePlate(&r->value, clamp16(value_x), clamp16(value_y), clamp16(value_w), clamp16(h),
                                      &Display.label[LABEL_TEXTSEL], row.press_cb, row.value_cb, row.input_cb,
                                      row.data);
        else
            GUI_CreateTextSelectPlate(&r->value, clamp16(value_x), clamp16(value_y), clamp16(value_w), clamp16(h),
                                      &Display.label[LABEL_TEXTSEL], row.press_cb, row.value_cb, row.data);
        selectable++;
    }
    apply_states(r, row);
    return row.hidden ? 0 : selectable;
}

int list_row_size(int absrow, void *data) {
    PageList *list = static_cast<PageList *>(data);
    return ask_row(list, absrow).lines >= 2 ? 2 : 1;
}

GuiObject *list_object(int relrow, int col, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    PageLabelRow &r = list->rows[relrow];
    const bool button = r.button.header.flags & OBJ_USED;
    const bool value = r.value.header.flags & OBJ_USED;
    if (col == 0) return button ? &r.button.header : value ? &r.value.header : nullptr;
    return col == 1 && button && value ? &r.value.header : nullptr;
}

PageSource *as_source(void *data) { return static_cast<PageSource *>(data); }

void source_changed(PageSource *s) {
    if (s->changed) s->changed(s);
}
}  // namespace

void PAGE_StartPage(const char *title, PageActionCallback action) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(action);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(title);
}

bool PAGE_IsPress(uint32_t buttons, uint8_t flags, uint8_t button) {
    return (flags & (BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS)) && (buttons & BUTTON_MASK(button));
}

unsigned PAGE_ExitToMenu(uint32_t buttons, uint8_t flags, void *) {
    if (!PAGE_IsPress(buttons, flags, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}

void PAGE_ShowPlaceholder(void) {
    const char *title = PAGE_GetTitle(PAGE_GetID());
    PAGE_StartPage(_tr(title ? title : ""), PAGE_ExitToMenu);
}

void PAGE_CancelTouch(void) {
    GuiObject *obj = objTOUCHED;
    if (!obj) return;
    objTOUCHED = nullptr;
    if (obj->type == TypeTextSelect) reinterpret_cast<GuiTextSelect *>(obj)->state = TEXTSEL_IDLE;
    _GUI_Redraw(obj);
}

GuiObject *PAGE_CreateLabelRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                               GuiStringCallback label_cb, GuiSelectValueCallback value_cb,
                               GuiSelectActionCallback press_cb, void *data, GuiSelectInputCallback input_cb) {
    const uint16_t h = Display.metrics.line_height;
    GUI_CreateLabelBox(&row->label, 0, clamp16(y), 0, h, &Display.label[LABEL_DEFAULT], label_cb, nullptr,
                       label_cb ? data : label);
    if (input_cb)
        return GUI_CreateTextSourcePlate(&row->value, clamp16(value_x), clamp16(y), clamp16(value_w), h,
                                         &Display.label[LABEL_TEXTSEL], press_cb, value_cb, input_cb, data);
    return GUI_CreateTextSelectPlate(&row->value, clamp16(value_x), clamp16(y), clamp16(value_w), h,
                                     &Display.label[LABEL_TEXTSEL], press_cb, value_cb, data);
}

// ---- Source selectors ----------------------------------------------------------------------------

const char *PAGE_SourceValue(GuiObject *, int8_t step, void *source) {
    PageSource *s = as_source(source);
    uint8_t changed = 0;
    *s->source = INPUT_SelectSource(*s->source, step, &changed);
    if (changed) source_changed(s);
    return INPUT_SourceName(tempstring, *s->source);
}

void PAGE_SourceInput(GuiObject *, int input, int32_t, void *source) {
    PageSource *s = as_source(source);
    if (input <= 0 || input > SRC_LAST) return;
    uint8_t changed = 0;
    *s->source = INPUT_SelectInput(*s->source, static_cast<uint8_t>(input), &changed);
    if (changed) source_changed(s);
}

void PAGE_SourceInvert(GuiObject *obj, void *source) {
    PageSource *s = as_source(source);
    // "None" has no inverted form.
    if (!SRC_NUM(*s->source)) return;
    *s->source ^= SRC_INVERT;
    _GUI_Redraw(obj);
    source_changed(s);
}

// ---- Scrolling lists -----------------------------------------------------------------------------

GuiObject *PAGE_CreateList(GuiScrollable *list, int item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                           void *data, GuiRowSizeCallback size_cb, int width) {
    const int top = Display.metrics.header_height;
    const int count = item_count < 0 ? 0 : item_count > 255 ? 255 : item_count;
    int height = LCD_HEIGHT - top;
    // Rows of several lines: whole lines only, so that a row that would end below the screen is
    // not taken for one in view.
    const int line = Display.metrics.line_space;
    if (size_cb && line > 0 && height > line) height -= height % line;
    return GUI_CreateScrollable(list, 0, clamp16(top), clamp16(width), clamp16(height),
                                Display.metrics.line_space, static_cast<uint8_t>(count), row_cb, getobj_cb, size_cb,
                                data);
}

GuiObject *PAGE_ShowLabelList(PageList *list, int item_count, int value_x, int value_w, PageListRowCallback row_cb,
                              void *data, uint16_t position, int width) {
    list->row_cb = row_cb;
    list->data = data;
    list->value_x = static_cast<uint8_t>(value_x < 0 ? 0 : value_x > 255 ? 255 : value_x);
    list->value_w = static_cast<uint8_t>(value_w < 0 ? 0 : value_w > 255 ? 255 : value_w);
    bool multi_line = false;
    for (int r = 0; r < item_count && !multi_line; r++) multi_line = ask_row(list, r).lines >= 2;
    PAGE_CreateList(&list->scrollable, item_count, list_row, list_object, list, multi_line ? list_row_size : nullptr,
                    width);
    GuiObject *focus = GUI_ShowScrollableRowOffset(&list->scrollable, position);
    GUI_SetSelected(focus);
    return focus;
}

uint16_t PAGE_ListPosition(PageList *list) { return GUI_ScrollableGetObjRowOffset(&list->scrollable, objSELECTED); }

int PAGE_ListFocusedRow(PageList *list) {
    GuiScrollable *s = &list->scrollable;
    if (!objSELECTED || !(s->header.flags & OBJ_USED)) return -1;
    for (int n = 0; n < s->visible_rows && n < PAGE_LIST_ROWS; n++) {
        const PageLabelRow &r = list->rows[n];
        if (objSELECTED == &r.button.header || objSELECTED == &r.value.header) return s->cur_row + n;
    }
    return -1;
}

bool PAGE_ListRefresh(PageList *list) {
    GuiScrollable *s = &list->scrollable;
    if (!(s->header.flags & OBJ_USED)) return false;
    bool shown_changed = false;
    for (int n = 0; n < s->visible_rows && n < PAGE_LIST_ROWS; n++) {
        PageLabelRow *r = &list->rows[n];
        PageListRow row = ask_row(list, s->cur_row + n);
        // Showing or hiding a row changes what the scrollable counts: that waits for a rebuild.
        const bool built_hidden = row_hidden(r);
        if (built_hidden != row.hidden) shown_changed = true;
        row.hidden = built_hidden;
        apply_states(r, row);
    }
    _GUI_Redraw(&s->header);
    return shown_changed;
}

void PAGE_ListRebuild(PageList *list) {
    GuiScrollable *s = &list->scrollable;
    if (!(s->header.flags & OBJ_USED)) return;
    const uint16_t position = PAGE_ListPosition(list);
    const bool focused = position != 0xffff;
    GUI_RemoveScrollableObjs(s);
    GuiObject *focus = GUI_ShowScrollableRowOffset(s, focused ? position : static_cast<uint16_t>(s->cur_row << 8));
    if (focused) GUI_SetSelected(focus);
}
