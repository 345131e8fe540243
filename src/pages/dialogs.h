// System dialogs over any page: safety warning, binding progress, missing modules, and the
// reports of problems the pilot must hear of.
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

// Tells the pilot of a problem the firmware met (a card file that did not read cleanly, a save
// that failed), formatted as tfp_snprintf does: always one line on standard error (through the
// host), and a warning box once the boxes exist. Every such report goes through here.
void PAGE_ReportProblem(const char *format, ...) __attribute__((format(printf, 1, 2)));
