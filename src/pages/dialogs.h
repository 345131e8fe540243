// System dialogs over any page: the safety warning before transmission starts, the binding box,
// short warnings (low battery, missing radio modules, the problems the firmware reports to the
// pilot) and the confirmations (standard mixer reset, permanent timer reset, switching off after a
// failed save). At most one is open at a time; each operation does nothing while a dialog is open
// (the safety and binding operations refresh their own box instead). Their record lives in the
// first part of the page object area, so they open over whatever page is showing.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

// Creates or refreshes the safety warning while the protocol waits for safe controls; starts the
// protocol once every control still checked is safe. Ok accepts the control named.
void PAGE_ShowSafetyDialog(void);
// Creates (update 0) or refreshes (update 1) the binding box with its countdown; Ok stops binding.
void PAGE_ShowBindingDialog(uint8_t update);
// Closes the binding box (which stops binding), if it is open.
void PAGE_CloseBindingDialog(void);
// A warning with an Ok button; text (at most 63 characters kept) may hold line feeds. The title is
// not shown on this display.
void PAGE_ShowWarning(const char *title, const char *text);
// names: the four chip names (null for a chip that is present) and, fifth, a complete message or
// null (the missing module switch).
void PAGE_ShowModuleDialog(const char *const *names);
// Ok clears the model's mixers and limits and applies the template "heli_std.ini"; obj (may be
// null) is redrawn then.
void PAGE_ShowInvalidStandardMixerDialog(GuiObject *obj);
// Ok sets the permanent total of timer index (0..3) to 0 and restarts that timer.
void PAGE_ShowResetPermTimerDialog(const char *title, int index);
// Whether a system dialog is open.
int PAGE_DialogVisible(void);

// At power-off after a save failed: asks whether to switch off anyway (Ok switches off, Cancel
// keeps the transmitter on). Returns 1 when the question is now shown, 0 when it was being shown
// already (a second power press: switch off).
int PAGE_AskPowerOff(void);

// Tells the pilot of a problem the firmware met (a card file that did not read cleanly, a save
// that failed), formatted as tfp_snprintf does: one line on standard error (through the host) at
// once, and a warning box at the next interface pass that finds no dialog open. Every such report
// goes through here; while one waits for its box, later ones only go to standard error.
void PAGE_ReportProblem(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Every 100 ms interface pass: shows the report that waits for its box.
void PAGE_CheckReports(void);
