// The channel lists of the standard mixer mode: Reverse, Subtrim and Fail-safe.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_ReverseInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_SubtrimInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_FailSafeInit(int8_t) { PAGE_ShowPlaceholder(); }
