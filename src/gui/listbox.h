// List boxes: a self-drawn list of text lines with a selected entry and keys of its own (Down/Up,
// or Left/Right), active as long as the list box exists, focused or not.
#pragma once

#include <stdint.h>

#include "core/buttons.h"
#include "gui/gui.h"
#include "gui/scrollbar.h"

typedef const char *(*GuiListStringCallback)(uint8_t index, void *data);
typedef void (*GuiListSelectCallback)(GuiObject *obj, uint16_t index, void *data);

enum : uint8_t {
    LISTBOX_KEYS_UPDOWN = 0,
    LISTBOX_KEYS_LEFTRIGHT = 1,
};

struct GuiListbox {
    GuiObject header;
    LabelDesc desc;
    uint8_t text_height;
    uint8_t entries_per_page;
    uint8_t item_count;
    uint8_t cur_pos;   // first entry shown
    int16_t selected;  // -1: none
    GuiScrollbar scrollbar;
    GuiListStringCallback string_cb;
    GuiListSelectCallback select_cb;
    GuiListSelectCallback activate_cb;  // Enter on the focused list box; null: select_cb
    void *data;
    uint8_t plain;      // created without a descriptor: the theme's list box font
    uint8_t key_style;
    ButtonHook hook;
};

// desc may be null. The box is w - 4 wide, the scroll bar takes the 4 pixels at the right.
GuiObject *GUI_CreateListBoxPlateText(GuiListbox *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                      uint8_t item_count, int16_t selected, const LabelDesc *desc, uint8_t key_style,
                                      GuiListStringCallback string_cb, GuiListSelectCallback select_cb,
                                      GuiListSelectCallback activate_cb, void *data);
void GUI_ListBoxSelect(GuiListbox *obj, int16_t index);
void GUI_DrawListbox(GuiObject *obj, uint8_t clear);
uint8_t GUI_TouchListbox(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// Unregisters its keys and removes its scroll bar (the object system calls it at removal).
void listbox_remove(GuiObject *obj);
