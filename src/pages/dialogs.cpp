#include "pages/dialogs.h"

// The dialogs arrive with the GUI toolkit; until then none is ever shown.
void PAGE_ShowSafetyDialog(void) {}
void PAGE_ShowBindingDialog(uint8_t) {}
void PAGE_CloseBindingDialog(void) {}
void PAGE_ShowModuleDialog(const char *const *) {}
int PAGE_DialogVisible(void) { return 0; }
