#include "pages/page_helpers.h"

#include "config/display.h"
#include "config/language.h"

namespace {
uint16_t clamp16(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xffff ? 0xffff : v); }

PageListRow describe_row(const PageList *list, int absrow) {
    PageListRow row{};
    list->row_cb(absrow, &row, list->data);
    return row;
}

int list_row(int absrow, int relrow, int y, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    const PageListRow row = describe_row(list, absrow);
    PageLabelRow *r = &list->rows[relrow];
    // The slot held another row before: start clean.
    *r = PageLabelRow{};
    if (row.section) {
        PAGE_CreateSectionTitle(&r->section, y, row.section);
        y += Display.metrics.line_space;
    }
    const int right = list->value_x + list->value_w;
    const int x = row.value_x ? row.value_x : list->value_x;
    const char *label = row.label ? row.label : "";
    if (row.button_cb) {
        PAGE_CreateButtonRow(r, y, x, right - x, label, row.label_cb, row.button_cb_text, row.button_cb, row.data);
        return 1;
    }
    if (!row.value_cb) return 0;
    PAGE_CreateLabelRow(r, y, x, right - x, label, row.label_cb, row.value_cb, row.press_cb, row.data);
    if (row.disabled) GUI_TextSelectEnable(&r->value, 0);
    return 1;
}

GuiObject *list_object(int relrow, int, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    return PAGE_RowControl(&list->rows[relrow]);
}

int list_row_size(int absrow, void *data) { return describe_row(static_cast<PageList *>(data), absrow).section ? 2 : 1; }

void create_row_label(PageLabelRow *row, int y, const char *label, GuiStringCallback label_cb, void *data) {
    GUI_CreateLabelBox(&row->label, 0, clamp16(y), 0, Display.metrics.line_height, &Display.label[LABEL_DEFAULT],
                       label_cb, nullptr, label_cb ? data : label);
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

GuiObject *PAGE_CreateLabelRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                               GuiStringCallback label_cb, GuiSelectValueCallback value_cb,
                               GuiSelectActionCallback press_cb, void *data) {
    create_row_label(row, y, label, label_cb, data);
    return GUI_CreateTextSelectPlate(&row->value, clamp16(value_x), clamp16(y), clamp16(value_w),
                                     Display.metrics.line_height, &Display.label[LABEL_TEXTSEL], press_cb, value_cb,
                                     data);
}

GuiObject *PAGE_CreateButtonRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                                GuiStringCallback label_cb, GuiStringCallback text_cb, GuiButtonCallback press_cb,
                                void *data) {
    create_row_label(row, y, label, label_cb, data);
    return GUI_CreateButtonPlateText(&row->button, clamp16(value_x), clamp16(y), clamp16(value_w),
                                     Display.metrics.line_height, &Display.label[LABEL_BUTTON], text_cb, press_cb,
                                     data);
}

GuiObject *PAGE_RowControl(PageLabelRow *row) {
    return (row->button.header.flags & OBJ_USED) ? &row->button.header : &row->value.header;
}

GuiObject *PAGE_CreateSectionTitle(GuiLabel *label, int y, const char *title) {
    LabelDesc desc = labelDesc;
    desc.style = LABEL_STYLE_UNDERLINE;
    return GUI_CreateLabelBox(label, 0, clamp16(y), 0, Display.metrics.line_height, &desc, nullptr, nullptr, title);
}

GuiObject *PAGE_CreateList(GuiScrollable *list, int item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                           void *data, GuiRowSizeCallback size_cb, int row_height) {
    const int top = Display.metrics.header_height;
    const int count = item_count < 0 ? 0 : item_count > 255 ? 255 : item_count;
    const int pitch = row_height > 0 ? (row_height > 255 ? 255 : row_height) : Display.metrics.line_space;
    return GUI_CreateScrollable(list, 0, clamp16(top), LCD_WIDTH, clamp16(LCD_HEIGHT - top), static_cast<uint8_t>(pitch),
                                static_cast<uint8_t>(count), row_cb, getobj_cb, size_cb, data);
}

GuiObject *PAGE_ShowLabelList(PageList *list, int item_count, int value_x, int value_w, PageListRowCallback row_cb,
                              void *data, uint16_t position) {
    list->row_cb = row_cb;
    list->data = data;
    list->value_x = static_cast<uint8_t>(value_x < 0 ? 0 : value_x > 255 ? 255 : value_x);
    list->value_w = static_cast<uint8_t>(value_w < 0 ? 0 : value_w > 255 ? 255 : value_w);
    PAGE_CreateList(&list->scrollable, item_count, list_row, list_object, list, list_row_size);
    GuiObject *focus = GUI_ShowScrollableRowOffset(&list->scrollable, position);
    GUI_SetSelected(focus);
    return focus;
}

uint16_t PAGE_ListPosition(PageList *list) { return GUI_ScrollableGetObjRowOffset(&list->scrollable, objSELECTED); }
