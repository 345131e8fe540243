// The timer page and the permanent timer's set page.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_TimerInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_TimerEvent(void) {}
void PAGE_TimerExit(void) {}
void PAGE_SetTimerInit(int8_t) { PAGE_ShowPlaceholder(); }
