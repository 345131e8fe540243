// Scrollables: a list of rows taller than the screen. Only the rows in view exist: the page's row
// callback creates the widgets of one row at a given position (into storage of the page's, one slot
// per visible row), and the visible rows are rebuilt whenever the focus moves past the top or
// bottom edge. A scroll bar at the right shows the position. A list whose rows hold nothing
// selectable is a scrolled text view: it takes the focus itself and scrolls one row per Down or Up.
#pragma once

#include <stdint.h>

#include "gui/gui.h"
#include "gui/scrollbar.h"

// Creates the widgets of row absrow as visible row relrow with its top at y; returns how many
// selectable objects it created.
typedef int (*GuiRowCallback)(int absrow, int relrow, int y, void *data);
// The object of visible row relrow, column col (or null).
typedef GuiObject *(*GuiRowObjectCallback)(int relrow, int col, void *data);
// Height of row absrow in row units.
typedef int (*GuiRowSizeCallback)(int absrow, void *data);

struct GuiScrollable {
    GuiObject header;
    uint8_t item_count;
    uint8_t row_height;        // pixels of one row unit
    uint8_t num_selectable;    // in the rows built
    uint8_t cur_row;           // the top row built
    uint8_t visible_rows;      // rows built and counted
    uint8_t max_visible_rows;
    GuiObject *rows;           // the rows' widgets, a list of their own
    GuiScrollbar scrollbar;
    GuiRowCallback row_cb;
    GuiRowObjectCallback getobj_cb;
    GuiRowSizeCallback size_cb;  // null: every row is 1 unit
    void *data;
};

// The box is w - 4 wide, the scroll bar takes the 4 pixels at the right. The rows are built from
// row 0; when they hold nothing selectable the scrollable takes the focus. A row height of 0 (a
// theme without metrics) falls back to a usable one.
GuiObject *GUI_CreateScrollable(GuiScrollable *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t row_height,
                                uint8_t item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                                GuiRowSizeCallback size_cb, void *data);
void GUI_DrawScrollable(GuiObject *obj);
void GUI_RemoveScrollableObjs(GuiScrollable *obj);
// The scrollable of the main list whose rows hold obj, or null.
GuiScrollable *GUI_FindScrollableParent(const GuiObject *obj);
// The focus after (before) cur among the rows, scrolling by a row at the edges; cur null means the
// focus enters from above (below), cur the scrollable itself that it holds the focus. Null when
// the focus leaves the scrollable.
GuiObject *GUI_ScrollableGetNextSelectable(GuiScrollable *obj, GuiObject *cur);
GuiObject *GUI_ScrollableGetPrevSelectable(GuiScrollable *obj, GuiObject *cur);
// The object of an absolute row that is built, else null.
GuiObject *GUI_GetScrollableObj(GuiScrollable *obj, int row, int col);
// (top row << 8) | index of target among the selectable row objects; 0xffff when target is not one.
uint16_t GUI_ScrollableGetObjRowOffset(GuiScrollable *obj, const GuiObject *target);
// Rebuilds with position's top row and returns the object to focus (the scrollable itself when the
// rows hold nothing selectable); 0xffff shows the end of the list.
GuiObject *GUI_ShowScrollableRowOffset(GuiScrollable *obj, uint16_t position);
// Rebuilds, when row is not built, with row at the top; returns its object of column col.
GuiObject *GUI_ShowScrollableRowCol(GuiScrollable *obj, int row, int col);
uint8_t GUI_ScrollableCurrentRow(const GuiScrollable *obj);
uint8_t GUI_ScrollableVisibleRows(const GuiScrollable *obj);
