#include "pages/page_helpers.h"

#include "config/display.h"
#include "config/language.h"

namespace {
int list_row(int absrow, int relrow, int y, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    PageListRow row{};
    list->row_cb(absrow, &row, list->data);
    if (!row.value_cb) return 0;
    PAGE_CreateLabelRow(&list->rows[relrow], y, list->value_x, list->value_w, row.label ? row.label : "", row.label_cb,
                        row.value_cb, row.press_cb, row.data);
    if (row.disabled) GUI_TextSelectEnable(&list->rows[relrow].value, 0);
    return 1;
}

GuiObject *list_object(int relrow, int, void *data) {
    PageList *list = static_cast<PageList *>(data);
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    return &list->rows[relrow].value.header;
}

uint16_t clamp16(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xffff ? 0xffff : v); }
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
    const uint16_t h = Display.metrics.line_height;
    GUI_CreateLabelBox(&row->label, 0, clamp16(y), 0, h, &Display.label[LABEL_DEFAULT], label_cb, nullptr,
                       label_cb ? data : label);
    return GUI_CreateTextSelectPlate(&row->value, clamp16(value_x), clamp16(y), clamp16(value_w), h,
                                     &Display.label[LABEL_TEXTSEL], press_cb, value_cb, data);
}

GuiObject *PAGE_CreateList(GuiScrollable *list, int item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                           void *data) {
    const int top = Display.metrics.header_height;
    const int count = item_count < 0 ? 0 : item_count > 255 ? 255 : item_count;
    return GUI_CreateScrollable(list, 0, clamp16(top), LCD_WIDTH, clamp16(LCD_HEIGHT - top), Display.metrics.line_space,
                                static_cast<uint8_t>(count), row_cb, getobj_cb, nullptr, data);
}

GuiObject *PAGE_ShowLabelList(PageList *list, int item_count, int value_x, int value_w, PageListRowCallback row_cb,
                              void *data, uint16_t position) {
    list->row_cb = row_cb;
    list->data = data;
    list->value_x = static_cast<uint8_t>(value_x < 0 ? 0 : value_x > 255 ? 255 : value_x);
    list->value_w = static_cast<uint8_t>(value_w < 0 ? 0 : value_w > 255 ? 255 : value_w);
    PAGE_CreateList(&list->scrollable, item_count, list_row, list_object, list);
    GuiObject *focus = GUI_ShowScrollableRowOffset(&list->scrollable, position);
    GUI_SetSelected(focus);
    return focus;
}

uint16_t PAGE_ListPosition(PageList *list) { return GUI_ScrollableGetObjRowOffset(&list->scrollable, objSELECTED); }
