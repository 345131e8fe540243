// What many pages repeat, written once: the start of a setup page (header and action callback),
// Exit back to the menu, a row of label and value selector, source selectors, a scrolling list of
// such rows, and the placeholder of a page not built yet.
//
// A typical setup page (its records in the page object area, see pages/pages.h):
//
//   struct SwashObjs { PageList list; };
//   void row(int absrow, PageListRow *row, void *) {
//       row->label = _tr(row_names[absrow]);
//       row->value_cb = mix_value_cb;
//       row->data = reinterpret_cast<void *>(static_cast<intptr_t>(absrow));
//   }
//   void PAGE_SwashInit(int8_t) {
//       PAGE_StartPage(_tr("Swash"), PAGE_ExitToMenu);
//       PAGE_ShowLabelList(&PAGE_Objects<SwashObjs>().list, 3, 63, 60, row, nullptr, 0);
//   }
#pragma once

#include <stdint.h>

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "pages/pages.h"

// The start of a page's init: page-modal off, its action callback, every object removed, the
// header with title (which must stay valid while shown: a literal or a translation, not
// tempstring).
void PAGE_StartPage(const char *title, PageActionCallback action);

// Whether the event is a press or a long press of button (an id, BUT_EXIT for example).
bool PAGE_IsPress(uint32_t buttons, uint8_t flags, uint8_t button);

// Action callback of the setup pages: a press or long press of Exit goes back to the menu the page
// was opened from (PAGE_ChangeByID(PAGEID_MENU, -1)) and is taken; everything else goes on to the
// toolkit's navigation.
unsigned PAGE_ExitToMenu(uint32_t buttons, uint8_t flags, void *data);

// A page not built yet: its title in the header, Exit back to the menu.
void PAGE_ShowPlaceholder(void);

// A long press the page takes for itself (a long Enter that saves): the object the press touched is
// let go without its release action, so that the end of the hold does not also press it.
void PAGE_CancelTouch(void);

// ---- Rows of label and value selector ------------------------------------------------------------

struct PageLabelRow {
    GuiLabel label;
    GuiButton button;  // in place of the label on a row whose label is pressed
    GuiTextSelect value;
};

// The label at (0, y), as wide as its text, in the theme's default descriptor; the selector at
// (value_x, y), value_w wide, in the theme's text selector descriptor (pressable, in a rounded
// box, when press_cb is given); both line_height high. label_cb, when given, produces the label's
// text at every draw from data; otherwise label is the text. With input_cb the selector is a source
// selector: it also takes the input the pilot moves or switches on. Returns the selector.
GuiObject *PAGE_CreateLabelRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                               GuiStringCallback label_cb, GuiSelectValueCallback value_cb,
                               GuiSelectActionCallback press_cb, void *data,
                               GuiSelectInputCallback input_cb = nullptr);

// ---- Source selectors ----------------------------------------------------------------------------
//
// A selector of a source byte: Left and Right step the source through 0..64 (skipping the inputs
// the transmitter lacks, the inversion kept), an input the pilot moves or switches on replaces it,
// Enter toggles its inversion. The page keeps a PageSource for each source byte it edits and gives
// it as the row's data, with these three callbacks (value_cb, input_cb, press_cb).
struct PageSource {
    uint8_t *source;                    // the source byte edited
    void (*changed)(PageSource *self);  // after each change, or null
    void *data;                         // the page's own, for changed
};
const char *PAGE_SourceValue(GuiObject *obj, int8_t step, void *source);
void PAGE_SourceInput(GuiObject *obj, int input, int32_t value, void *source);
void PAGE_SourceInvert(GuiObject *obj, void *source);

// ---- Scrolling lists -----------------------------------------------------------------------------

// A scrollable from below the header to the bottom of the screen, width wide (the scroll bar takes
// its last 4 pixels), one row unit per line_space, with item_count rows (at most 255). With
// size_cb (rows of several units) it ends at the last whole unit.
GuiObject *PAGE_CreateList(GuiScrollable *list, int item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                           void *data, GuiRowSizeCallback size_cb = nullptr, int width = LCD_WIDTH);

// Rows built at a time: more than any theme shows on the screen (rows past it stay empty).
constexpr int PAGE_LIST_ROWS = 12;

// What one row of the list shows; filled in by the page's row callback (all null at the call). The
// callback is asked again whenever the row is built or refreshed, so what it says may change.
struct PageListRow {
    const char *label;            // the label's text, or
    GuiStringCallback label_cb;   // its text produced at every draw (given data)
    GuiSelectValueCallback value_cb;   // null: the row has its label (or label button) only
    GuiSelectActionCallback press_cb;  // null: Enter does nothing on this row
    GuiSelectInputCallback input_cb;   // a source selector (see PAGE_SourceInput)
    GuiButtonCallback label_press;     // the label is a button showing label_cb's text; Enter calls this
    void *data;                        // for the callbacks
    bool disabled;        // the selector shows its value but does not change it
    bool label_disabled;  // the label button is drawn without its frame (its callback still runs)
    bool hidden;    // the row shows nothing (its place stays)
    uint8_t lines;  // 2: the label on its own line, the selector below it across the row; else one line
    uint8_t value_x, value_w;  // where this row's selector goes; 0: where the list puts them
};
typedef void (*PageListRowCallback)(int absrow, PageListRow *row, void *data);

struct PageList {
    GuiScrollable scrollable;
    PageLabelRow rows[PAGE_LIST_ROWS];
    PageListRowCallback row_cb;
    void *data;
    uint8_t value_x, value_w;
};

// A list (PAGE_CreateList) of item_count rows of label and value selector, width wide; the focus
// goes to position (as PAGE_ListPosition gave it; 0 is the first row). Returns the focused object.
GuiObject *PAGE_ShowLabelList(PageList *list, int item_count, int value_x, int value_w, PageListRowCallback row_cb,
                              void *data, uint16_t position, int width = LCD_WIDTH);
// The focused row's position, for the page's exit to keep until the next visit.
uint16_t PAGE_ListPosition(PageList *list);
// The selector of row absrow while it is built (to enable or redraw it), else null:
// GUI_GetScrollableObj(&list->scrollable, absrow, 0) (column 1 is the selector of a row whose
// label is a button).
// The row of the focused object, or -1 when the focus is not on a row of the list.
int PAGE_ListFocusedRow(PageList *list);
// Asks the row callback again for the rows built and redraws them: what they show, and which are
// disabled, follows at once. Returns whether a row was hidden or shown, which only a rebuild shows
// (PAGE_ListRebuild, not from inside a value step: the selector stepped would go from under it).
bool PAGE_ListRefresh(PageList *list);
// Builds the rows in view again, the focus kept on the same place.
void PAGE_ListRebuild(PageList *list);
