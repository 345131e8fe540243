// The page framework: every screen is a page of one fixed table (init, event, exit, title),
// addressed by its id. The framework switches pages, gives the current page its 100 ms event,
// routes the navigation buttons to the page before the toolkit's focus navigation, cycles the
// model's quick pages on a long Up or Down, and draws the header line.
//
// How a page is written (see also pages/page_helpers.h and pages/page_table.h):
//   - One file per page (or small family) under src/pages/, named after the page, defining the
//     init/event/exit functions its row of the table names (declared in pages/page_table.h).
//   - Its widget records are one struct of the page's own, laid out in the page object area:
//       struct ModelObjs { GuiScrollable list; PageLabelRow rows[PAGE_LIST_ROWS]; };
//       ModelObjs &gui = PAGE_Objects<ModelObjs>();
//     The area is cleared to zero at every page change; records are valid from the page's init
//     to its exit. Its private state is one struct in the page memory the same way
//     (PAGE_Mem<ModelState>()), which the framework never clears: the init sets it up.
//     State kept across visits (a remembered row) is a file-level static of the page.
//   - The init starts with PAGE_SetModal(0), PAGE_SetActionCB(...), PAGE_RemoveAllObjects(),
//     then PAGE_ShowHeader(...) and its widgets. Exit back to the menu is
//     PAGE_ChangeByID(PAGEID_MENU, -1) (the ready-made action callback PAGE_ExitToMenu).
//   - An exit unregisters whatever button hooks the page registered and saves what it keeps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "config/model.h"
#include "core/buttons.h"
#include "gui/gui.h"
#include "gui/label.h"

// Ids of the page table (the row index).
enum PageId : uint8_t {
    PAGEID_MAIN,
    PAGEID_MENU,
    PAGEID_REVERSE,
    PAGEID_DREXP,
    PAGEID_SUBTRIM,
    PAGEID_TRAVELADJ,
    PAGEID_THROCURVES,
    PAGEID_PITCURVES,
    PAGEID_THROHOLD,
    PAGEID_GYROSENSE,
    PAGEID_SWASH,
    PAGEID_FAILSAFE,
    PAGEID_SWITCHASSIGN,
    PAGEID_MIXER,
    PAGEID_MODEL,
    PAGEID_TIMER,
    PAGEID_SETTIMER,
    PAGEID_TELEMCFG,
    PAGEID_TRIM,
    PAGEID_DATALOG,
    PAGEID_MAINCFG,
    PAGEID_TXCFG,
    PAGEID_TELEMMON,
    PAGEID_CHANMON,
    PAGEID_RANGE,
    PAGEID_SCANNER,
    PAGEID_ABOUT,
    PAGEID_USB,
    PAGEID_SPLASH,
    PAGEID_LAST,
};

// The screen pages lay out.
constexpr int LCD_WIDTH = 128;
constexpr int LCD_HEIGHT = 64;

// A page's button callback: the button set and event flags of the event; non-zero when taken.
typedef ButtonCallback PageActionCallback;

// ---- Shared page storage -------------------------------------------------------------------------
//
// Fixed areas, aligned for any record, that each page lays its own struct over. The sizes are
// checked when a page's struct is used (the compile error's instantiation names the area). Grow
// them here when a page needs more. On a 64-bit host a label is 64 bytes, a text selector 96, a
// scrollable 128; the largest pages are the telemetry monitor (about 36 labels, 2.3 KB), the main
// screen and the layout editor's position mode (27 element widgets, about 1.8 KB). The page
// memory's largest users keep a copy of the telemetry record (276 bytes) or a mixer set-up (226
// bytes) with the inputs it was drawn for.
constexpr size_t PAGE_AREA_ALIGN = alignof(max_align_t);
constexpr size_t PAGE_DIALOG_OBJS_SIZE = 512;  // the system dialog's record
constexpr size_t PAGE_OBJS_SIZE = 4096;        // the current page's widget records
constexpr size_t PAGE_MEM_SIZE = 2048;         // the current page's private state
constexpr size_t PAGE_SUBMEM_SIZE = 256;       // the state of a sub-screen shown over a page

struct PageObjectArea {
    // First part: the system dialog, so that a dialog can open over any page.
    alignas(PAGE_AREA_ALIGN) unsigned char dialog[PAGE_DIALOG_OBJS_SIZE];
    alignas(PAGE_AREA_ALIGN) unsigned char page[PAGE_OBJS_SIZE];
};
// Widget records of the current page (and the system dialog); cleared at every page change.
extern PageObjectArea gui_objs;
// Private state of the current page; the framework never clears it.
alignas(PAGE_AREA_ALIGN) extern unsigned char pagemem[PAGE_MEM_SIZE];
// State of a sub-screen that several pages show over themselves (the curve editor, the reorder
// list): apart from the page's own, so that the page's state is still there when it comes back.
// The framework never clears it either.
alignas(PAGE_AREA_ALIGN) extern unsigned char subpagemem[PAGE_SUBMEM_SIZE];

// A record laid over one of the areas; the compiler checks that it fits (the instantiation names
// the area whose size to raise).
template <typename T, size_t AreaSize>
T &PAGE_AreaRecord(unsigned char *area) {
    static_assert(sizeof(T) <= AreaSize, "the record does not fit its area: raise the area's size above");
    static_assert(alignof(T) <= PAGE_AREA_ALIGN, "the record needs a stronger alignment than the areas have");
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "page records are plain data (the areas are cleared, never constructed)");
    return *reinterpret_cast<T *>(area);
}
// The current page's widget records.
template <typename T>
T &PAGE_Objects() {
    return PAGE_AreaRecord<T, PAGE_OBJS_SIZE>(gui_objs.page);
}
// The system dialog's record.
template <typename T>
T &PAGE_DialogObjects() {
    return PAGE_AreaRecord<T, PAGE_DIALOG_OBJS_SIZE>(gui_objs.dialog);
}
// The current page's private state.
template <typename T>
T &PAGE_Mem() {
    return PAGE_AreaRecord<T, PAGE_MEM_SIZE>(pagemem);
}
// The state of the sub-screen shown.
template <typename T>
T &PAGE_SubMem() {
    return PAGE_AreaRecord<T, PAGE_SUBMEM_SIZE>(subpagemem);
}

// Scratch descriptor that pages copy and adjust: default font, LABEL_STYLE_LEFT, white.
extern LabelDesc labelDesc;

// ---- The framework -------------------------------------------------------------------------------

// Page 0 current, no objects; registers the page button handler in front of the toolkit's, then
// shows the welcome page. Called once at start-up, after GUI_HandleButtons(1).
void PAGE_Init(void);
// Leaves the current page (its exit), cancels the pending long press, removes every object and
// runs the init of page id with arg. Refused, returning 0, while the page-modal flag is set, while
// a dialog (a modal object) is shown, or for an id outside the table; 1 when the page changed.
int PAGE_ChangeByID(uint8_t id, int8_t arg);
void PAGE_Event(void);  // the current page's 100 ms event
void PAGE_Exit(void);   // the current page's exit
// Removes every object and clears the object area. An open dialog goes too, without its close
// callback (a page does this only in its init or a button callback, when no dialog is open).
void PAGE_RemoveAllObjects(void);
// A page shows a sub-page without changing the page by setting this flag (page changes are then
// refused) and calling the sub-page's init; pages clear it at the start of their own init.
uint8_t PAGE_SetModal(uint8_t on);  // returns the previous value
uint8_t PAGE_GetModal(void);
// The page's button callback, or null for none.
void PAGE_SetActionCB(PageActionCallback cb);
uint8_t PAGE_GetID(void);
// The translated title; "None" for pages 0 and 1 (as the quick-page selector shows them).
const char *PAGE_GetName(unsigned id);
// The title as files store it (untranslated); null outside the table.
const char *PAGE_GetTitle(unsigned id);
// The first page whose title is name (without regard to case); 0 when none is.
uint8_t PAGE_FindByTitle(const char *name);
uint8_t PAGE_GetStartPage(void);  // 1: the first page a quick page may name
uint8_t PAGE_GetNumPages(void);   // 29
// Whether page id may be chosen from a list in the model's mixer mode: not the welcome page, not
// the standard-mode pages in advanced mode, not the mixer page in standard mode.
bool PAGE_IsValid(unsigned id);

// Long Up / Down cycle through the main page and the model's quick pages.
void PAGE_ChangeQuick(int dir);
unsigned PAGE_QuickPage(uint32_t buttons, uint8_t flags);

// The header line: title at (0, 0), full width, the theme's header height, underlined.
void PAGE_ShowHeader(const char *title);
void PAGE_ShowHeaderWithHeight(const char *title, uint8_t font, uint16_t w, uint16_t h);
// Redraws the header (and what lies over it), for a title whose text, a buffer of the page's,
// changed.
void PAGE_RedrawHeader(void);
// The header's look with the given font: underlined, white on the background.
LabelDesc PAGE_HeaderDesc(uint8_t font);
void PAGE_ShowHeader_ExitOnly(void);  // these three do nothing on this display
void PAGE_ShowHeader_SetLabel(void);
void PAGE_RemoveHeader(void);

// 1 when the current protocol delivers telemetry; otherwise 0 with the reason ("Telemetry" and
// "is not supported" or "is turned off" on two lines) in buffer, of size bytes.
int PAGE_TelemStateCheck(char *buffer, size_t size);

// The mixer set-up of one channel as an editor holds it before saving.
constexpr int PAGE_SETUP_MIXERS = 10;
struct MixerSetup {
    Limit limit;
    Mixer mixer[PAGE_SETUP_MIXERS];
    uint8_t channel;        // 0..25
    uint8_t template_kind;  // MixerTemplate
    uint8_t num_mixers;     // mixers in use, 0..PAGE_SETUP_MIXERS
};
// Writes the channel's limit, template and mixers into the model, plays the "saving" tune and
// cancels the long press. A template without mixers leaves the channel with none. Returns 0, with
// the model unchanged and no tune, when the mixers do not fit the model's mixer list.
int PAGE_SaveMixerSetup(const MixerSetup *setup);

// At power-off before saving: a showing range test is closed and reopened (which ends it).
void PAGE_Test(void);

// ---- The menus (menus.cpp) -----------------------------------------------------------------------

// Menu arguments: the menu in the low 4 bits, the sub-menu in the high 4 bits; -1 keeps the last.
enum : int8_t { MENU_MAIN = 0x00, MENU_MODEL = 0x01, MENU_TX = 0x11 };
void PAGE_MenuInit(int8_t arg);
void PAGE_MenuExit(void);

// ---- System dialogs the framework's callers show (pages/dialogs.cpp) -----------------------------

void PAGE_ShowLowBattDialog(void);
// Shows the telemetry monitor for a sounding alarm (unless a telemetry page is showing).
void PAGE_ShowTelemetryAlarm(void);
