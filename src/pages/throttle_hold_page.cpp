// Throttle hold of the standard mixer mode.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_ThroHoldInit(int8_t) { PAGE_ShowPlaceholder(); }
