// The main screen. Until it is built: a placeholder with the page's title, on which Enter opens
// the main menu (and a long Up or Down the quick pages, as on the real one).
#include "pages/page_helpers.h"
#include "pages/page_table.h"

namespace {
// Every event is taken, so the toolkit's focus navigation never acts on this screen.
unsigned main_buttons(uint32_t buttons, uint8_t flags, void *) {
    if ((flags & BUTTON_EV_PRESS) && (buttons & BUTTON_MASK(BUT_ENTER))) PAGE_ChangeByID(PAGEID_MENU, MENU_MAIN);
    return 1;
}
}  // namespace

void PAGE_MainInit(int8_t) {
    PAGE_ShowPlaceholder();
    PAGE_SetActionCB(main_buttons);
}
void PAGE_MainEvent(void) {}
void PAGE_MainExit(void) {}
