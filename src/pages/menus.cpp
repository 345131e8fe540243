// The menus: the main menu, the model menu and the transmitter menu, one page (page 1) whose rows
// come from one table filtered by the model's mixer mode. Each menu reopens on the row it was
// left on.
#include <stdint.h>

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "pages/page_helpers.h"
#include "pages/pages.h"

namespace {
enum MenuKind : uint8_t { MAIN_MENU = 0, SUB_MENU = 1 };
enum ModeFilter : uint8_t { ADVANCED_ONLY = MIXER_ADVANCED, STANDARD_ONLY = MIXER_STANDARD, ANY_MODE = 2 };

struct MenuRow {
    uint8_t page;
    const char *name;  // null: the page's title
    MenuKind menu;
    uint8_t submenu;  // for sub-menu rows: 0 the model menu, 1 the transmitter menu
    ModeFilter mode;
    int8_t arg;
};

constexpr MenuRow menus[] = {
    {PAGEID_MENU, _tr_noop("Model menu"), MAIN_MENU, 0, ANY_MODE, MENU_MODEL},
    {PAGEID_MENU, _tr_noop("Transmitter menu"), MAIN_MENU, 1, ANY_MODE, MENU_TX},
    {PAGEID_USB, nullptr, MAIN_MENU, 0, ANY_MODE, 0},
    {PAGEID_ABOUT, nullptr, MAIN_MENU, 1, ANY_MODE, -1},
    {PAGEID_MODEL, nullptr, SUB_MENU, 0, ANY_MODE, -1},
    {PAGEID_MIXER, nullptr, SUB_MENU, 0, ADVANCED_ONLY, 0},
    {PAGEID_REVERSE, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_DREXP, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_SUBTRIM, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_TRAVELADJ, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_THROCURVES, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_PITCURVES, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_THROHOLD, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_GYROSENSE, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_SWASH, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_FAILSAFE, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_SWITCHASSIGN, nullptr, SUB_MENU, 0, STANDARD_ONLY, -1},
    {PAGEID_TIMER, nullptr, SUB_MENU, 0, ANY_MODE, -1},
    {PAGEID_TELEMCFG, nullptr, SUB_MENU, 0, ANY_MODE, -1},
    {PAGEID_TRIM, nullptr, SUB_MENU, 0, ADVANCED_ONLY, -1},
    {PAGEID_DATALOG, nullptr, SUB_MENU, 0, ANY_MODE, -1},
    {PAGEID_MAINCFG, nullptr, SUB_MENU, 0, ANY_MODE, -1},
    {PAGEID_TXCFG, nullptr, SUB_MENU, 1, ANY_MODE, -1},
    {PAGEID_CHANMON, nullptr, SUB_MENU, 1, ANY_MODE, -1},
    {PAGEID_TELEMMON, nullptr, SUB_MENU, 1, ANY_MODE, -1},
    {PAGEID_RANGE, nullptr, SUB_MENU, 1, ANY_MODE, -1},
    {PAGEID_SCANNER, nullptr, SUB_MENU, 1, ANY_MODE, -1},
};
constexpr int NUM_MENU_ROWS = sizeof menus / sizeof menus[0];
constexpr int NUM_SUBMENUS = 2;

// Rows built at a time (more than a screen of rows in any theme; rows past it stay empty).
constexpr int MENU_VISIBLE_ROWS = PAGE_LIST_ROWS;

struct MenuObjs {
    GuiScrollable list;
    struct {
        GuiLabel number;
        GuiLabel name;
    } rows[MENU_VISIBLE_ROWS];
};

struct MenuState {
    uint8_t saved;  // which saved position the menu shown uses
};

// The menu shown: the menu kind in the low 4 bits, the sub-menu in the high 4 bits.
uint8_t selector;
// Where each menu was left: the main menu, then the sub-menus.
uint16_t saved_position[1 + NUM_SUBMENUS];

uint8_t menu_of(uint8_t sel) { return sel & 0x0f; }
uint8_t submenu_of(uint8_t sel) { return sel >> 4; }

bool row_shown(const MenuRow &row, uint8_t sel) {
    if (row.menu != menu_of(sel)) return false;
    if (row.mode != ANY_MODE && row.mode != static_cast<uint8_t>(Model.mixer_mode)) return false;
    return row.menu == MAIN_MENU || row.submenu == submenu_of(sel);
}

// The n-th row of the menu shown, or null.
const MenuRow *shown_row(int n) {
    for (const MenuRow &row : menus)
        if (row_shown(row, selector) && n-- == 0) return &row;
    return nullptr;
}

int shown_rows(void) {
    int n = 0;
    for (const MenuRow &row : menus) n += row_shown(row, selector);
    return n;
}

const char *number_text(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, "%d.", static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return tempstring;
}

const char *name_text(GuiObject *, const void *data) {
    const MenuRow *row = static_cast<const MenuRow *>(data);
    return row->name ? _tr(row->name) : PAGE_GetName(row->page);
}

void row_pressed(GuiObject *, int8_t press_type, const void *data) {
    if (press_type != TOUCH_RELEASE) return;
    const MenuRow *row = static_cast<const MenuRow *>(data);
    selector = static_cast<uint8_t>((row->submenu << 4) | row->menu);
    PAGE_ChangeByID(row->page, row->arg);
}

int menu_row(int absrow, int relrow, int y, void *) {
    const MenuRow *row = shown_row(absrow);
    if (!row || relrow < 0 || relrow >= MENU_VISIBLE_ROWS) return 0;
    auto &objs = PAGE_Objects<MenuObjs>().rows[relrow];
    const uint16_t h = Display.metrics.line_height;
    const uint16_t top = static_cast<uint16_t>(y);
    GUI_CreateLabelBox(&objs.number, 0, top, 16, h, &Display.label[LABEL_DEFAULT], number_text, nullptr,
                       reinterpret_cast<const void *>(static_cast<intptr_t>(absrow + 1)));
    GUI_CreateLabelBox(&objs.name, 17, top, 0, h, &labelDesc, name_text, row_pressed, row);
    return 1;
}

GuiObject *menu_object(int relrow, int, void *) {
    if (relrow < 0 || relrow >= MENU_VISIBLE_ROWS) return nullptr;
    return &PAGE_Objects<MenuObjs>().rows[relrow].name.header;
}

unsigned menu_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (flags & BUTTON_EV_RELEASE) return 1;
    if (!PAGE_IsPress(buttons, flags, BUT_EXIT)) return 0;
    if (menu_of(selector) == SUB_MENU)
        PAGE_ChangeByID(PAGEID_MENU, static_cast<int8_t>(selector & 0xf0));
    else
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 1;
}
}  // namespace

void PAGE_MenuInit(int8_t arg) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(menu_buttons);
    PAGE_RemoveAllObjects();
    if (arg != -1) selector = static_cast<uint8_t>(arg);
    // A selector that names no menu shows the main menu.
    if (menu_of(selector) > SUB_MENU || submenu_of(selector) >= NUM_SUBMENUS) selector = MENU_MAIN;

    MenuState &state = PAGE_Mem<MenuState>();
    if (menu_of(selector) == MAIN_MENU) {
        PAGE_ShowHeader(_tr("Main menu"));
        state.saved = 0;
    } else {
        PAGE_ShowHeader(_tr(menus[submenu_of(selector)].name));
        state.saved = static_cast<uint8_t>(1 + submenu_of(selector));
    }
    MenuObjs &objs = PAGE_Objects<MenuObjs>();
    PAGE_CreateList(&objs.list, shown_rows(), menu_row, menu_object, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&objs.list, saved_position[state.saved]));
}

void PAGE_MenuExit(void) {
    const uint8_t saved = PAGE_Mem<MenuState>().saved;
    if (saved < sizeof saved_position / sizeof saved_position[0])
        saved_position[saved] = GUI_ScrollableGetObjRowOffset(&PAGE_Objects<MenuObjs>().list, objSELECTED);
}
