/*
 * Edits a caller's byte list of item numbers in place, behind a screen of buttons and a list box.
 * PAGE_ShowReorderList numbers the items and sets up the state, show() builds the widgets, and the
 * button callbacks swap, overwrite, insert or delete bytes of the list. Moves and copies only
 * redraw, while a change of length goes through show() again. The screen ends through done_cb,
 * with the list on Save and with null on Exit. The state lies in the sub-screen memory, so the
 * private state of the page underneath survives.
 */
#include "pages/reorder_list.h"

#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "gui/button.h"
#include "gui/listbox.h"
#include "gui/textsel.h"
#include "pages/page_helpers.h"
#include "pages/pages.h"

namespace {
// The buttons in a column at the left, the list at the right.
constexpr int COLUMN_W = 56, HALF_W = 27, SECOND_X = 29, BUTTON_H = 11;
// Rows are 13 apart: a button of 11 and a gap of 2. The last one ends at 52 + 11 = 63, inside the
// 64 lines of the screen.
constexpr int ROW_UP = 0, ROW_COPY_SEL = 13, ROW_COPY = 26, ROW_INSERT = 39, ROW_SAVE = 52;
constexpr int LIST_X = 58;

struct ReorderState {
    uint8_t *list;
    uint8_t count, max;
    uint8_t copy;  // the place the copy selector picks
    ReorderTextCallback text_cb;
    ReorderDoneCallback done_cb;
    LabelDesc list_desc;
    ButtonHook list_keys;  // the list's key handler while the copy selector has the focus
    bool keys_parked;
};

struct ReorderObjs {
    GuiButton up, down;
    GuiTextSelect copy_sel;
    GuiButton copy, insert, remove, save;
    GuiListbox entries;
};

ReorderState &state() { return PAGE_SubMem<ReorderState>(); }
ReorderObjs &objs() { return PAGE_Objects<ReorderObjs>(); }

// The list box's selection, held to 0..count - 1 for use as an index. With an empty list and
// selection 0 it gives -1, so callers check the result or the count before they index with it.
int selected() {
    const int sel = objs().entries.selected;
    return sel < 0 ? 0 : sel >= state().count ? state().count - 1 : sel;
}

const char *entry_text(uint8_t index, void *) {
    ReorderState &s = state();
    return index < s.count ? s.text_cb(s.list[index]) : "";
}

// The copy selector is redrawn as well: it shows the item at a fixed place, and a swap may have
// put another item there.
void select_entry(int index) {
    GUI_ListBoxSelect(&objs().entries, static_cast<int16_t>(index));
    _GUI_Redraw(&objs().copy_sel.header);
}

void show(GuiObject *focus, int sel);

void move_up(GuiObject *, const void *) {
    ReorderState &s = state();
    const int sel = selected();
    if (sel <= 0) return;
    const uint8_t t = s.list[sel];
    s.list[sel] = s.list[sel - 1];
    s.list[sel - 1] = t;
    select_entry(sel - 1);
}

void move_down(GuiObject *, const void *) {
    ReorderState &s = state();
    const int sel = selected();
    if (sel + 1 >= s.count) return;
    const uint8_t t = s.list[sel];
    s.list[sel] = s.list[sel + 1];
    s.list[sel + 1] = t;
    select_entry(sel + 1);
}

// The selector holds a place, not an item. With {1, 2, 3} and place 0 it shows item 1; once that
// entry is moved down, the list is {2, 1, 3} and it shows item 2.
const char *copy_value(GuiObject *, int8_t step, void *) {
    ReorderState &s = state();
    if (!s.count) return "";
    s.copy = static_cast<uint8_t>(GUI_TextSelectHelper(s.copy, 0, s.count - 1, step, 1, 1));
    return s.text_cb(s.list[s.copy]);
}

void copy_to(GuiObject *, const void *) {
    ReorderState &s = state();
    if (!s.count) return;
    // Overwrites the selected entry, so an id can then occur twice and the overwritten one can be
    // gone from the list.
    s.list[selected()] = s.list[s.copy];
    _GUI_Redraw(&objs().entries.header);
}

void insert(GuiObject *obj, const void *) {
    ReorderState &s = state();
    if (s.count >= s.max) return;
    // With {1, 2, 3} and place 1 selected, at is 2: one byte moves up and the list becomes {1, 2,
    // REORDER_NEW, 3}. The check against max above keeps the move inside the caller's buffer.
    const int at = s.count ? selected() + 1 : 0;
    memmove(s.list + at + 1, s.list + at, static_cast<size_t>(s.count - at));
    s.list[at] = REORDER_NEW;
    s.count++;
    show(obj, at);
}

void remove(GuiObject *obj, const void *) {
    ReorderState &s = state();
    if (s.count <= 1) return;
    const int at = selected();
    memmove(s.list + at, s.list + at + 1, static_cast<size_t>(s.count - at - 1));
    s.count--;
    // The copy place must stay inside the shortened list, because copy_value and copy_to index
    // with it.
    if (s.copy >= s.count) s.copy = static_cast<uint8_t>(s.count - 1);
    // The selection keeps its place and so falls on the entry that followed: deleting place 1 of
    // {1, 2, 3} leaves {1, 3} with 3 selected. After the last entry is deleted it goes to the new
    // last one.
    show(obj, at < s.count ? at : s.count - 1);
}

void save(GuiObject *, const void *) {
    ReorderState &s = state();
    s.done_cb(s.list, s.count);
}

const char *up_text(GuiObject *, const void *) { return _tr("Up"); }
const char *down_text(GuiObject *, const void *) { return _tr("Dn"); }
const char *copy_text(GuiObject *, const void *) { return _tr("Copy To"); }
const char *save_text(GuiObject *, const void *) { return _tr("Save"); }

unsigned reorder_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!(buttons & BUTTON_MASK(BUT_EXIT))) return 0;
    if (!(flags & BUTTON_EV_RELEASE)) state().done_cb(nullptr, 0);
    return 1;
}

// Left and Right step the copy selector while it has the focus: the list's keys are parked then.
void focus_changed(GuiObject *focus) {
    ReorderState &s = state();
    GuiListbox &list = objs().entries;
    // While the list's record is not in use, as after the object area is cleared, there is no key
    // handler to park or put back.
    if (!(list.header.flags & OBJ_USED)) return;
    const bool on_selector = focus == &objs().copy_sel.header;
    if (on_selector && !s.keys_parked) {
        // Copied before the hook is unregistered, since the copy supplies the buttons, flags,
        // callback and data for registering it again.
        s.list_keys = list.hook;
        BUTTON_UnregisterCallback(&list.hook);
        s.keys_parked = true;
    } else if (!on_selector && s.keys_parked) {
        BUTTON_RegisterCallback(&list.hook, s.list_keys.buttons, s.list_keys.flags, s.list_keys.callback,
                                s.list_keys.data);
        s.keys_parked = false;
    }
}

GuiObject *button(GuiButton *b, int x, int y, int w, GuiStringCallback text_cb, GuiButtonCallback press_cb,
                  const void *text) {
    return GUI_CreateButtonPlateText(b, static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(w),
                                     BUTTON_H, &Display.label[LABEL_BUTTON], text_cb, press_cb, text);
}

const char *plain_text(GuiObject *, const void *text) { return static_cast<const char *>(text); }

// Builds the screen with entry sel selected; the focus goes to focus (a record of the screen,
// the button just pressed: records stay where they are when the screen is built again), or to Up.
void show(GuiObject *focus, int sel) {
    ReorderState &s = state();
    // This clears the object area, including the record focus points to. The pointer stays good as
    // an address, and OBJ_USED at the end tells whether that widget was made again.
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(reorder_buttons);
    s.keys_parked = false;  // the list is made again, with its keys
    ReorderObjs &o = objs();
    button(&o.up, 0, ROW_UP, HALF_W, up_text, move_up, nullptr);
    button(&o.down, SECOND_X, ROW_UP, HALF_W, down_text, move_down, nullptr);
    GUI_CreateTextSelectPlate(&o.copy_sel, 0, ROW_COPY_SEL, COLUMN_W, BUTTON_H, &Display.label[LABEL_TEXTSEL], nullptr,
                              copy_value, nullptr);
    button(&o.copy, 0, ROW_COPY, COLUMN_W, copy_text, copy_to, nullptr);
    if (s.max) {
        button(&o.insert, 0, ROW_INSERT, HALF_W, plain_text, insert, "+");
        button(&o.remove, SECOND_X, ROW_INSERT, HALF_W, plain_text, remove, "-");
    }
    button(&o.save, 0, ROW_SAVE, COLUMN_W, save_text, save, nullptr);
    GUI_CreateListBoxPlateText(&o.entries, LIST_X, 0, LCD_WIDTH - LIST_X, LCD_HEIGHT, s.count,
                               static_cast<int16_t>(sel), &s.list_desc, LISTBOX_KEYS_LEFTRIGHT, entry_text, nullptr,
                               nullptr, nullptr);
    GUI_SetSelectable(&o.entries.header, 0);  // it has the Left and Right keys, not the focus
    GUI_SetSelected(focus && (focus->flags & OBJ_USED) ? focus : &o.up.header);
}
}  // namespace

void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t selected_entry, uint8_t max,
                          ReorderTextCallback text_cb, ReorderDoneCallback done_cb) {
    if (!list || !text_cb || !done_cb) return;
    ReorderState &s = state();
    // The sub-screen memory is not cleared by the framework, so values from an earlier use are
    // wiped here, the copy place among them.
    s = ReorderState{};
    s.list = list;
    s.max = max;
    s.count = max && count > max ? max : count;
    s.text_cb = text_cb;
    s.done_cb = done_cb;
    s.list_desc = Display.label[LABEL_DEFAULT];
    for (uint8_t i = 0; i < s.count; i++) list[i] = static_cast<uint8_t>(i + 1);
    // Page changes are refused from here on, so the page underneath stays the current one until
    // done_cb shows it again.
    PAGE_SetModal(1);
    GUI_SelectionNotify(focus_changed);
    show(nullptr, selected_entry < s.count ? selected_entry : 0);
}
