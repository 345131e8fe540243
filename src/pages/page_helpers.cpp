/*
 * Builds the common parts of a menu page: its start and header, rows of label plus selector or
 * button, scrolling lists of such rows, text cut to a width, and selectors for an input source. A
 * page starts through PAGE_StartPage or PAGE_StartSubPage and then creates its objects. For a
 * described list, PAGE_ShowLabelList stores the page's row callback in the PageList; the
 * scrollable then calls back into list_row, which asks for the row's description and builds it
 * into one of the PAGE_LIST_ROWS storage slots. Descriptions are not kept, so sizing, building and
 * refreshing each ask the callback again.
 */
#include "pages/page_helpers.h"

#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "gfx/lcd_string.h"
#include "mixer/inputs.h"

namespace {
// Saturates instead of wrapping when a computed coordinate leaves the unsigned range: -5 becomes 0
// and 70000 becomes 65535.
uint16_t clamp16(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xffff ? 0xffff : v); }

bool used(const GuiObject &obj) { return obj.flags & OBJ_USED; }

// The label's last argument is the callback's data when there is a label_cb, and otherwise the
// text itself. Because this clears the whole row, a row's control and section title must be
// created after it.
void create_row_label(PageLabelRow *row, int y, const char *label, GuiStringCallback label_cb, void *data) {
    // A row of a list is built into storage that held another row before: start clean.
    *row = PageLabelRow{};
    GUI_CreateLabelBox(&row->label, 0, clamp16(y), 0, Display.metrics.line_height, &Display.label[LABEL_DEFAULT],
                       label_cb, nullptr, label_cb ? data : label);
}

GuiObject *create_selector(PageLabelRow *row, int x, int y, int w, GuiSelectActionCallback press_cb,
                           GuiSelectValueCallback value_cb, GuiSelectInputCallback input_cb, void *data) {
    return GUI_CreateTextSourcePlate(&row->value, clamp16(x), clamp16(y), clamp16(w), Display.metrics.line_height,
                                     &Display.label[LABEL_TEXTSEL], press_cb, value_cb, input_cb, data);
}

GuiObject *create_button(PageLabelRow *row, int x, int y, int w, GuiStringCallback text_cb,
                         GuiButtonCallback press_cb, void *data) {
    return GUI_CreateButtonPlateText(&row->button, clamp16(x), clamp16(y), clamp16(w), Display.metrics.line_height,
                                     &Display.label[LABEL_BUTTON], text_cb, press_cb, data);
}

// The description starts zeroed, so a callback fills in only the fields its row uses. It must
// describe a row's layout the same way each time, as the size and the objects come from separate
// calls.
PageListRow describe_row(const PageList *list, int absrow) {
    PageListRow row{};
    list->row_cb(absrow, &row, list->data);
    return row;
}

// The states of a built row as its description says them now.
void apply_states(PageLabelRow *r, const PageListRow &row) {
    // With label_press the button is the row's label and follows label_disabled; otherwise it is
    // the control and follows disabled. The selector follows disabled in both cases.
    if (used(r->button.header)) GUI_ButtonEnable(&r->button, !(row.label_press ? row.label_disabled : row.disabled));
    if (used(r->value.header)) GUI_TextSelectEnable(&r->value, !row.disabled);
}

// The label and control of the row: a line lower under a section title, or the control a line
// below its label on a row of two lines. The title comes after them (building the row starts its
// storage clean). Returns the row's selectable objects.
int create_row(PageLabelRow *r, const PageList *list, const PageListRow &row, int y) {
    const int line = Display.metrics.line_space;
    // A section title takes precedence over lines: such a row keeps label and control side by
    // side, one line below the title.
    const bool two_lines = !row.section && row.lines >= 2;
    const int label_y = row.section ? y + line : y;
    const int control_y = row.section || two_lines ? y + line : y;
    const int right = list->value_x + list->value_w;
    // A value_x of 0 in the row means the list's own column. With a list column at 63 and 60 wide,
    // right is 123: a row asking for 80 gets a control 43 wide, and a two-line row gets one from 0
    // over all 123.
    const int x = two_lines ? 0 : row.value_x ? row.value_x : list->value_x;
    const char *label = row.label ? row.label : "";
    int selectable = 1;
    if (row.label_press) {
        *r = PageLabelRow{};
        // The label is itself a button here, so create_row_label does not run and the row is
        // cleared by hand. Beside a selector at x = 63 the button is 62 wide, which leaves one
        // pixel between them; alone on its line it takes the full width.
        create_button(r, 0, label_y, row.value_cb && !two_lines ? x - 1 : right, row.label_cb, row.label_press,
                      row.data);
        if (row.value_cb) {
            create_selector(r, x, control_y, right - x, row.press_cb, row.value_cb, row.input_cb, row.data);
            selectable++;
        }
    } else if (row.button_cb) {
        create_row_label(r, label_y, label, row.label_cb, row.data);
        create_button(r, x, control_y, right - x, row.button_cb_text, row.button_cb, row.data);
    } else if (row.value_cb) {
        create_row_label(r, label_y, label, row.label_cb, row.data);
        create_selector(r, x, control_y, right - x, row.press_cb, row.value_cb, row.input_cb, row.data);
    } else {
        // Without label_press, button_cb or value_cb nothing is built, not even the label or the
        // section title.
        return 0;
    }
    apply_states(r, row);
    if (row.section) PAGE_CreateSectionTitle(&r->section, y, row.section);
    return selectable;
}

// absrow chooses the description, relrow the storage slot it is built into; the same slot serves
// different rows as the list scrolls.
int list_row(int absrow, int relrow, int y, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    return create_row(&list->rows[relrow], list, describe_row(list, absrow), y);
}

// The two units must agree with create_row, which places the control one line_space lower in the
// same two cases.
int list_row_size(int absrow, void *data) {
    const PageListRow row = describe_row(static_cast<PageList *>(data), absrow);
    return row.section || row.lines >= 2 ? 2 : 1;
}

// A row's selectable objects in list order: its button (control or label), its selector.
GuiObject *list_object(int relrow, int col, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    PageLabelRow &r = list->rows[relrow];
    // Packing the used objects means column 0 exists whenever the row has any control: a lone
    // selector is column 0, but behind a label button it is column 1.
    GuiObject *parts[2];
    int n = 0;
    if (used(r.button.header)) parts[n++] = &r.button.header;
    if (used(r.value.header)) parts[n++] = &r.value.header;
    return col >= 0 && col < n ? parts[col] : nullptr;
}
}  // namespace

// The old objects go before the header is shown, so a page must create its own objects after this
// call, not before.
void PAGE_StartPage(const char *title, PageActionCallback action) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(action);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(title);
}

void PAGE_StartSubPage(const char *title, PageActionCallback action) {
    PAGE_StartPage(title, action);
    // Has to follow PAGE_StartPage, which sets modal back to 0.
    PAGE_SetModal(1);
}

// A release does not count, but both a press and a long press do.
bool PAGE_IsPress(uint32_t buttons, uint8_t flags, uint8_t button) {
    return (flags & (BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS)) && (buttons & BUTTON_MASK(button));
}

unsigned PAGE_ExitToMenu(uint32_t buttons, uint8_t flags, void *) {
    if (!PAGE_IsPress(buttons, flags, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}

// Returns 1 and creates nothing when the telemetry check passes, so the caller can go on to build
// its page. Otherwise it returns 0 and the message in text fills the area below the header. The
// style is changed on a copy of the descriptor, which leaves the shared default label as it was.
int PAGE_ShowTelemStateMessage(GuiLabel *label, char *text, size_t size) {
    if (PAGE_TelemStateCheck(text, size)) return 1;
    LabelDesc desc = Display.label[LABEL_DEFAULT];
    desc.style = LABEL_STYLE_CENTER;
    const int top = Display.metrics.header_height;
    GUI_CreateLabelBox(label, 0, clamp16(top), LCD_WIDTH, clamp16(LCD_HEIGHT - top), &desc, nullptr, nullptr, text);
    return 0;
}

void PAGE_ShowPlaceholder(void) {
    const char *title = PAGE_GetTitle(PAGE_GetID());
    PAGE_StartPage(_tr(title ? title : ""), PAGE_ExitToMenu);
}

void PAGE_CancelTouch(void) {
    GuiObject *obj = objTOUCHED;
    if (!obj) return;
    objTOUCHED = nullptr;
    // A selector keeps a touch state of its own, which clearing objTOUCHED does not reset.
    if (obj->type == TypeTextSelect) reinterpret_cast<GuiTextSelect *>(obj)->state = TEXTSEL_IDLE;
    _GUI_Redraw(obj);
}

namespace {
int text_width(const char *text) {
    uint16_t w, h;
    LCD_GetStringDimensions(text, &w, &h);
    return w;
}
// Font 0 stands for the default label's font.
uint8_t font_or_default(uint8_t font) { return font ? font : Display.label[LABEL_DEFAULT].font; }
}  // namespace

int PAGE_TextWidth(const char *text, uint8_t font) {
    // The font is a global setting of the LCD, so it is put back after measuring; otherwise later
    // drawing would use this one.
    const uint8_t previous = LCD_SetFont(font_or_default(font));
    const int w = text_width(text ? text : "");
    LCD_SetFont(previous);
    return w;
}

// Copies text into buf and, if it is wider than width, shortens it until it fits with two dots.
// The two must not overlap. A null text counts as empty, and with size 0 buf is returned
// untouched.
const char *PAGE_FitText(char *buf, unsigned size, const char *text, uint8_t font, int width) {
    constexpr char ELLIPSIS[] = "..";
    if (!size) return buf;
    strlcpy(buf, text ? text : "", size);
    const uint8_t previous = LCD_SetFont(font_or_default(font));
    size_t len = strlen(buf);
    if (text_width(buf) > width) {
        // Whole characters come off the end until the text and the dots fit (at worst the dots).
        while (len > 0) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
            // first byte. For the bytes 61 C3 A9, len goes from 3 past A9 to 1, and both bytes of
            // the second character are dropped.
            do {
                len--;
            } while (len > 0 && (static_cast<unsigned char>(buf[len]) & 0xc0) == 0x80);
            buf[len] = 0;
            // The size of ELLIPSIS includes its terminator, 3 bytes in all: a buffer of 20 takes
            // the dots from len 17 down. A buffer under 3 bytes never has room for them and ends
            // up empty.
            if (len + sizeof ELLIPSIS > size) continue;
            memcpy(buf + len, ELLIPSIS, sizeof ELLIPSIS);
            if (text_width(buf) <= width) break;
        }
    }
    LCD_SetFont(previous);
    return buf;
}

GuiObject *PAGE_CreateLabelRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                               GuiStringCallback label_cb, GuiSelectValueCallback value_cb,
                               GuiSelectActionCallback press_cb, void *data, GuiSelectInputCallback input_cb) {
    create_row_label(row, y, label, label_cb, data);
    return create_selector(row, value_x, y, value_w, press_cb, value_cb, input_cb, data);
}

GuiObject *PAGE_CreateButtonRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                                GuiStringCallback label_cb, GuiStringCallback text_cb, GuiButtonCallback press_cb,
                                void *data) {
    create_row_label(row, y, label, label_cb, data);
    return create_button(row, value_x, y, value_w, text_cb, press_cb, data);
}

// A button wins over a selector, so a row with a label button yields the label. The result is not
// null even for an empty row; it is then the unused selector's header.
GuiObject *PAGE_RowControl(PageLabelRow *row) {
    return (row->button.header.flags & OBJ_USED) ? &row->button.header : &row->value.header;
}

GuiObject *PAGE_CreateSectionTitle(GuiLabel *label, int y, const char *title) {
    LabelDesc desc = labelDesc;
    desc.style = LABEL_STYLE_UNDERLINE;
    return GUI_CreateLabelBox(label, 0, clamp16(y), 0, Display.metrics.line_height, &desc, nullptr, nullptr, title);
}

// ---- Source selectors ----------------------------------------------------------------------------

namespace {
void source_changed(const PageSource *sel) {
    if (sel->changed) sel->changed(sel->data);
}
}  // namespace

// The owner's changed callback runs after the source is stored and normalized, so it sees the
// final value. The name is written to the shared tempstring and lasts only until that is next
// used.
const char *PAGE_SourceValue(GuiObject *, int8_t step, void *source) {
    PageSource *sel = static_cast<PageSource *>(source);
    uint8_t changed = 0;
    *sel->source = INPUT_SelectSource(*sel->source, step, &changed);
    if (!SRC_NUM(*sel->source)) *sel->source = 0;  // "None" has no inverted form
    if (changed) source_changed(sel);
    return INPUT_SourceName(tempstring, *sel->source);
}

void PAGE_SourceInput(GuiObject *, int input, int32_t, void *source) {
    PageSource *sel = static_cast<PageSource *>(source);
    // The range is tested on the full int, before the cast narrows it to 8 bits.
    if (input <= 0 || input > SRC_LAST) return;
    uint8_t changed = 0;
    *sel->source = INPUT_SelectInput(*sel->source, static_cast<uint8_t>(input), &changed);
    if (changed) source_changed(sel);
}

void PAGE_SourceInvert(GuiObject *obj, void *source) {
    PageSource *sel = static_cast<PageSource *>(source);
    // "None" has no inversion to show.
    if (!SRC_NUM(*sel->source)) return;
    *sel->source ^= SRC_INVERT;
    source_changed(sel);
    _GUI_Redraw(obj);
}

namespace {
// The list from below the header to the bottom of the screen; with whole_units, only to the
// bottom of its last whole row unit.
GuiObject *create_list(GuiScrollable *list, int item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                       void *data, GuiRowSizeCallback size_cb, int row_height, int width, bool whole_units) {
    const int top = Display.metrics.header_height;
    const int count = item_count < 0 ? 0 : item_count > 255 ? 255 : item_count;
    // A row_height of 0 or less selects the normal line spacing. Pitch and count are passed on as
    // 8-bit values, hence the limits of 255.
    const int pitch = row_height > 0 ? (row_height > 255 ? 255 : row_height) : Display.metrics.line_space;
    int height = LCD_HEIGHT - top;
    // With 52 pixels available and a pitch of 10, the list becomes 50 high. A height of no more
    // than one pitch is kept.
    if (whole_units && height > pitch) height -= height % pitch;
    return GUI_CreateScrollable(list, 0, clamp16(top), clamp16(width), clamp16(height), static_cast<uint8_t>(pitch),
                                static_cast<uint8_t>(count), row_cb, getobj_cb, size_cb, data);
}
}  // namespace

GuiObject *PAGE_CreateList(GuiScrollable *list, int item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                           void *data, GuiRowSizeCallback size_cb, int row_height, int width) {
    return create_list(list, item_count, row_cb, getobj_cb, data, size_cb, row_height, width, false);
}

GuiObject *PAGE_ShowLabelList(PageList *list, int item_count, int value_x, int value_w, PageListRowCallback row_cb,
                              void *data, uint16_t position, int width) {
    // These fields must be set before any row is described or the scrollable is created, since
    // both work through them.
    list->row_cb = row_cb;
    list->data = data;
    list->value_x = static_cast<uint8_t>(value_x < 0 ? 0 : value_x > 255 ? 255 : value_x);
    list->value_w = static_cast<uint8_t>(value_w < 0 ? 0 : value_w > 255 ? 255 : value_w);
    // Rows of two lines: the list ends at its last whole line, so that no row starts in the last
    // part of a line and is drawn cut off by the screen's edge.
    bool two_lines = false;
    for (int r = 0; r < item_count && !two_lines; r++) two_lines = describe_row(list, r).lines >= 2;
    create_list(&list->scrollable, item_count, list_row, list_object, list, list_row_size, 0, width, two_lines);
    GuiObject *focus = GUI_ShowScrollableRowOffset(&list->scrollable, position);
    GUI_SetSelected(focus);
    return focus;
}

uint16_t PAGE_ListPosition(PageList *list) { return GUI_ScrollableGetObjRowOffset(&list->scrollable, objSELECTED); }

// Finds the focus by comparing it with the objects in the storage slots: with cur_row 3, a match
// in slot 1 is row 4. Returns -1 when nothing is selected, the list is not in use or the focus
// lies elsewhere.
int PAGE_ListFocusedRow(PageList *list) {
    GuiScrollable *s = &list->scrollable;
    if (!objSELECTED || !used(s->header)) return -1;
    for (int n = 0; n < s->visible_rows && n < PAGE_LIST_ROWS; n++) {
        const PageLabelRow &r = list->rows[n];
        if (objSELECTED == &r.button.header || objSELECTED == &r.value.header) return s->cur_row + n;
    }
    return -1;
}

// Only the enabled states are brought up to date; which objects a row has and where they stand
// does not change. PAGE_RebuildList is for that.
void PAGE_ListRefresh(PageList *list) {
    GuiScrollable *s = &list->scrollable;
    if (!used(s->header)) return;
    for (int n = 0; n < s->visible_rows && n < PAGE_LIST_ROWS; n++)
        apply_states(&list->rows[n], describe_row(list, s->cur_row + n));
    _GUI_Redraw(&s->header);
}

void PAGE_RebuildList(GuiScrollable *list) {
    GuiObject *focused = objSELECTED;
    const bool in_rows = focused && GUI_FindScrollableParent(focused) == list;
    // The position is read before the rows are removed, because the focused object is one of them.
    // Without focus in the rows it is the current row in the high byte: row 3 gives 0x300.
    const uint16_t position = in_rows ? GUI_ScrollableGetObjRowOffset(list, focused)
                                      : static_cast<uint16_t>(GUI_ScrollableCurrentRow(list) << 8);
    GUI_RemoveScrollableObjs(list);
    GuiObject *focus = GUI_ShowScrollableRowOffset(list, position);
    // Focus that was outside the list stays where it was.
    if (in_rows || focused == &list->header) GUI_SetSelected(focus);
    _GUI_Redraw(&list->header);
}

// The first column is the page header itself, the others are labels, so labels needs room for
// count - 1 entries. Each column reaches to the start of the next and the last to the screen's
// edge: starts of 0, 50 and 90 on a screen 128 wide give widths of 50, 40 and 38.
void PAGE_ShowHeaderColumns(const PageColumn *columns, int count, GuiLabel *labels) {
    if (count <= 0) return;
    const uint8_t font = Display.label[LABEL_DEFAULT].font;
    const uint16_t h = Display.metrics.header_height;
    const LabelDesc desc = PAGE_HeaderDesc(font);
    auto right = [&](int k) { return k + 1 < count ? columns[k + 1].x : LCD_WIDTH; };
    PAGE_ShowHeaderWithHeight(columns[0].text, font, clamp16(right(0)), h);
    for (int k = 1; k < count; k++) {
        const int w = right(k) - columns[k].x;
        GUI_CreateLabelBox(&labels[k - 1], columns[k].x, 0, clamp16(w > 0 ? w : 1), h, &desc, nullptr, nullptr,
                           columns[k].text);
    }
}
