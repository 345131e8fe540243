// The mixer list and the mixer editor.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_MixerInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_MixerEvent(void) {}
void PAGE_MixerExit(void) {}
