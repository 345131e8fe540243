// Throttle and pitch curves of the standard mixer mode.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_ThroCurvesInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_PitCurvesInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_CurvesEvent(void) {}
