// The 2.4 GHz scanner.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_ScannerInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_ScannerEvent(void) {}
void PAGE_ScannerExit(void) {}
