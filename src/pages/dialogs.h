// System dialogs over any page: safety warning, binding progress, missing modules.
#pragma once

#include <stdint.h>

// Creates or refreshes the safety warning while the protocol waits for safe controls.
void PAGE_ShowSafetyDialog(void);
// Creates (update 0) or refreshes (update 1) the binding box.
void PAGE_ShowBindingDialog(uint8_t update);
void PAGE_CloseBindingDialog(void);
// names: the four chip names (null for a chip that is present) and the module switch's.
void PAGE_ShowModuleDialog(const char *const *names);
// Whether a system dialog is open.
int PAGE_DialogVisible(void);
