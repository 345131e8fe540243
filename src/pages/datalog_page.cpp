// The data-log selection.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_DatalogInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_DatalogEvent(void) {}
void PAGE_DatalogExit(void) {}
