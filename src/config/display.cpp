#include "config/display.h"

DisplayRecord Display;

// The theme reader arrives with the graphics; until then the record stays empty.
int CONFIG_ReadDisplay(void) { return 0; }
