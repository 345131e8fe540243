// The range test.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_RangeInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_RangeExit(void) {}
