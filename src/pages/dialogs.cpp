#include "pages/dialogs.h"

#include "pages/pages.h"
#include "protocol/protocol.h"

// The boxes arrive with the GUI toolkit; until then none is ever shown. What the safety box does
// without the user is here already: once every control is at its safe value, the protocol starts.
void PAGE_ShowSafetyDialog(void) {
    if (!PROTOCOL_AnyUnsafe(PROTOCOL_CheckSafe())) PROTOCOL_Init(1);
}
void PAGE_ShowBindingDialog(uint8_t) {}
void PAGE_CloseBindingDialog(void) {}
void PAGE_ShowModuleDialog(const char *const *) {}
int PAGE_DialogVisible(void) { return 0; }
void PAGE_ShowLowBattDialog(void) {}
