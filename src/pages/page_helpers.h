// What many pages repeat, written once: the start of a setup page (header and action callback),
// Exit back to the menu, a row of label and value selector (or button), source selectors, a
// scrolling list of such rows (grouped under section titles where the page has them), and the
// placeholder of a page not built yet.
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

#include <stddef.h>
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

// The same for a sub-page shown over its page without a page change (an editor of a list row,
// a file list): the page-modal flag set, so that page changes wait until the sub-page returns to
// its page (whose init clears the flag).
void PAGE_StartSubPage(const char *title, PageActionCallback action);

// Whether the event is a press or a long press of button (an id, BUT_EXIT for example).
bool PAGE_IsPress(uint32_t buttons, uint8_t flags, uint8_t button);

// Action callback of the setup pages: a press or long press of Exit goes back to the menu the page
// was opened from (PAGE_ChangeByID(PAGEID_MENU, -1)) and is taken; everything else goes on to the
// toolkit's navigation.
unsigned PAGE_ExitToMenu(uint32_t buttons, uint8_t flags, void *data);

// The telemetry pages' check: 1 when the protocol delivers telemetry; otherwise 0, with the
// reason (PAGE_TelemStateCheck, printed into text of size bytes, which must stay valid while
// shown) centred under the header in label.
int PAGE_ShowTelemStateMessage(GuiLabel *label, char *text, size_t size);

// A page not built yet: its title in the header, Exit back to the menu.
void PAGE_ShowPlaceholder(void);

// A long press the page takes for itself (a long Enter that saves): the object the press touched is
// let go without its release action, so that the end of the hold does not also press it.
void PAGE_CancelTouch(void);

// Width in pixels of text in font (0: the theme's default font).
int PAGE_TextWidth(const char *text, uint8_t font);
// text into buf (size bytes), shortened with ".." at its end until it is at most width pixels wide
// in font (0: the theme's default font). Returns buf.
const char *PAGE_FitText(char *buf, unsigned size, const char *text, uint8_t font, int width);

// ---- Rows of label and value selector ------------------------------------------------------------

struct PageLabelRow {
    GuiLabel label;
    GuiTextSelect value;  // the control: a value selector, or
    GuiButton button;     // a button; or, beside a selector, the label of a row whose label is pressed
    GuiLabel section;     // a section title above the row, when it has one
};

// The label at (0, y), as wide as its text, in the theme's default descriptor; the selector at
// (value_x, y), value_w wide, in the theme's text selector descriptor (pressable, in a rounded
// box, when press_cb is given); both line_height high. label_cb, when given, produces the label's
// text at every draw from data; otherwise label is the text. With input_cb the selector is a
// source selector: it also takes the input the pilot moves (see PAGE_SourceInput). Returns the
// selector.
GuiObject *PAGE_CreateLabelRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                               GuiStringCallback label_cb, GuiSelectValueCallback value_cb,
                               GuiSelectActionCallback press_cb, void *data,
                               GuiSelectInputCallback input_cb = nullptr);
// The same label, with a button at (value_x, y), value_w wide, line_height high, showing text_cb's
// text (given data) and calling press_cb at Enter. Returns the button.
GuiObject *PAGE_CreateButtonRow(PageLabelRow *row, int y, int value_x, int value_w, const char *label,
                                GuiStringCallback label_cb, GuiStringCallback text_cb, GuiButtonCallback press_cb,
                                void *data);
// The control of a row (its button when it has one, else its selector).
GuiObject *PAGE_RowControl(PageLabelRow *row);
// A section title at (0, y): underlined (the scratch descriptor with LABEL_STYLE_UNDERLINE), as
// wide as its text, line_height high. title must stay valid while shown.
GuiObject *PAGE_CreateSectionTitle(GuiLabel *label, int y, const char *title);

// ---- Source selectors ----------------------------------------------------------------------------
//
// A selector of a source byte: Left and Right step the source through 0..64 (skipping inputs the
// transmitter lacks), an input the pilot moves or switches on replaces it, Enter toggles its
// inversion; the inversion flag is kept through the steps. The page keeps one of these for each
// source it edits and gives it as the row's data, with the three callbacks below.
struct PageSource {
    uint8_t *source;                // the source byte edited
    void (*changed)(void *data);    // after each change, or null
    void *data;
};
const char *PAGE_SourceValue(GuiObject *obj, int8_t step, void *source);          // value_cb
void PAGE_SourceInput(GuiObject *obj, int input, int32_t value, void *source);    // input_cb
void PAGE_SourceInvert(GuiObject *obj, void *source);                             // press_cb

// ---- Scrolling lists -----------------------------------------------------------------------------

// A scrollable from below the header to the bottom of the screen, width wide (the scroll bar takes
// its last 4 pixels), with item_count rows (at most 255), one row unit per row_height pixels (0:
// the theme's line_space), rows of size_cb units (null: one each).
GuiObject *PAGE_CreateList(GuiScrollable *list, int item_count, GuiRowCallback row_cb, GuiRowObjectCallback getobj_cb,
                           void *data, GuiRowSizeCallback size_cb = nullptr, int row_height = 0,
                           int width = LCD_WIDTH);

// Rows built at a time: more than any theme shows on the screen (rows past it stay empty).
constexpr int PAGE_LIST_ROWS = 12;

// What one row of the list shows; filled in by the page's row callback (all null at the call).
// The callback only describes the row: the list also asks it how high a row is (a row with a
// section title, or of two lines, takes two), and again when the rows are refreshed, so what it
// says may change but it must do nothing else.
struct PageListRow {
    const char *label;            // the label's text, or
    GuiStringCallback label_cb;   // its text produced at every draw (given data)
    GuiSelectValueCallback value_cb;
    GuiSelectActionCallback press_cb;  // null: Enter does nothing on this row
    GuiSelectInputCallback input_cb;   // a source selector (PAGE_SourceInput)
    GuiStringCallback button_cb_text;  // with button_cb: the control is a button showing this text
    GuiButtonCallback button_cb;
    GuiButtonCallback label_press;     // the label is a button showing label_cb's text; Enter calls this
    void *data;                        // for the callbacks
    bool disabled;                     // the selector shows its value but does not change it (a button: no frame)
    bool label_disabled;               // the label button is drawn without its frame (its callback still runs)
    const char *section;               // a section title drawn above the row, one line_space up
    uint8_t lines;                     // 2 (without a section): the label on its own line, the control
                                       // below it from the row's left edge
    uint8_t value_x;                   // the control's left edge when not the list's (0); its
                                       // right edge stays the list's
};
typedef void (*PageListRowCallback)(int absrow, PageListRow *row, void *data);

struct PageList {
    GuiScrollable scrollable;
    PageLabelRow rows[PAGE_LIST_ROWS];
    PageListRowCallback row_cb;
    void *data;
    uint8_t value_x, value_w;
};

// A list (PAGE_CreateList) of item_count rows of label and value selector or button, width wide;
// the focus goes to position (as PAGE_ListPosition gave it; 0 is the first row). Returns the
// focused object.
GuiObject *PAGE_ShowLabelList(PageList *list, int item_count, int value_x, int value_w, PageListRowCallback row_cb,
                              void *data, uint16_t position, int width = LCD_WIDTH);
// The focused row's position, for the page's exit to keep until the next visit.
uint16_t PAGE_ListPosition(PageList *list);
// The control of row absrow while it is built (to enable or redraw it), else null:
// GUI_GetScrollableObj(&list->scrollable, absrow, 0) (of a row whose label is a button: that
// button; its selector is column 1).
// The row of the focused object, or -1 when the focus is not on a row of the list.
int PAGE_ListFocusedRow(PageList *list);
// Asks the row callback again for the rows built and redraws them: what they show, and which are
// disabled, follows at once.
void PAGE_ListRefresh(PageList *list);

// Rebuilds the rows in view (after a change of what they hold), keeping the focus on the same
// position; for any scrollable. Not from inside a value step of a held button (the selector being
// stepped would be replaced under it): pages that rebuild after a value change do it at their
// next event.
void PAGE_RebuildList(GuiScrollable *list);

// ---- The header as column titles -----------------------------------------------------------------

struct PageColumn {
    uint8_t x;         // left edge; the first column is at 0
    const char *text;  // must stay valid while shown (a literal or a translation)
};
// The header line of a page whose rows are columns: each text from its x to the next column's x
// (the last to the screen's edge), underlined across the screen as the header is. The first
// column is the page's header label; labels holds the records of the others (count - 1).
void PAGE_ShowHeaderColumns(const PageColumn *columns, int count, GuiLabel *labels);
