#include "pages/dialogs.h"

#include <stdarg.h>

#include "core/printf.h"
#include "host/host.h"
#include "protocol/protocol.h"

namespace {
constexpr int REPORT_LEN = 160;
char report[REPORT_LEN];
}  // namespace

// The boxes arrive with the GUI toolkit; until then none is ever shown. What the safety box does
// without the user is here already: once every control is at its safe value, the protocol starts.
void PAGE_ShowSafetyDialog(void) {
    if (!PROTOCOL_AnyUnsafe(PROTOCOL_CheckSafe())) PROTOCOL_Init(1);
}
void PAGE_ShowBindingDialog(uint8_t) {}
void PAGE_CloseBindingDialog(void) {}
void PAGE_ShowModuleDialog(const char *const *) {}
int PAGE_DialogVisible(void) { return 0; }

void PAGE_ReportProblem(const char *format, ...) {
    va_list va;
    va_start(va, format);
    tfp_vsnprintf(report, REPORT_LEN, format, va);
    va_end(va);
    HOST_Report(report);
}
