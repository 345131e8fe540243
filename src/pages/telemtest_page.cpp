// The telemetry monitor.
// Until it is built: a placeholder with the page's title, and Exit back to the menu.
#include "pages/page_helpers.h"
#include "pages/page_table.h"

void PAGE_TelemtestInit(int8_t) { PAGE_ShowPlaceholder(); }
void PAGE_TelemtestEvent(void) {}

void PAGE_ShowTelemetryAlarm(void) {
    const uint8_t page = PAGE_GetID();
    if (page != PAGEID_TELEMMON && page != PAGEID_TELEMCFG) PAGE_ChangeByID(PAGEID_TELEMMON, 0);
}
