#include "pages/pages.h"

// Screens arrive with the page framework; until then no page is showing.
void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) {}
void PAGE_ShowTelemetryAlarm(void) {}
