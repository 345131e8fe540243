#include "pages/dialogs.h"

#include <stdarg.h>
#include <string.h>

#include "config/language.h"
#include "config/model.h"
#include "core/main.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gfx/lcd_string.h"
#include "gui/dialog.h"
#include "host/host.h"
#include "mixer/inputs.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "telemetry/timer.h"

namespace {
constexpr size_t DLG_STRING_SIZE = 64;
constexpr int REPORT_LEN = 160;
constexpr int BIND_NAME_CHARS = 9;  // of the model name in the binding box
constexpr char STD_TEMPLATE[] = "heli_std.ini";
constexpr char STD_TEMPLATE_PATH[] = "template/heli_std.ini";

// The boxes (x, y, w, h).
constexpr GuiBox SAFETY_BOX{2, 5, 124, 54};
constexpr GuiBox WARNING_BOX{5, 5, 118, 54};
constexpr GuiBox LARGE_BOX{2, 2, 124, 60};  // binding and the confirmations
// Report text inside a warning: from the text's indent to the inner frame, above the buttons.
constexpr int WARNING_TEXT_WIDTH = WARNING_BOX.width - 10 - 3;
constexpr int WARNING_TEXT_LINES = 3;

enum class Kind : uint8_t { NONE, SAFETY, BINDING, WARNING, STD_MIXER, PERM_TIMER, POWER_OFF };

GuiDialog *dialog;  // the open system dialog
Kind kind;
char dlg_string[DLG_STRING_SIZE];
uint32_t dialogcrc;  // of the text the box shows
// Safety entries still checked: Ok takes the entry named off until the protocol starts.
constexpr SafetySet ALL_SAFETY = {{0xffffffff, 0xffffffff, 0xffffffff}};
SafetySet safety_enabled = ALL_SAFETY;
GuiObject *stdmixer_obj;
int perm_timer;
char report[REPORT_LEN];
char pending_report[REPORT_LEN];  // waits for its box

// The record in the first part of the page object area.
GuiDialog &record() { return PAGE_DialogObjects<GuiDialog>(); }

// Whether the system dialog is open; one removed with its page's objects is forgotten.
bool is_open() {
    if (dialog && objDIALOG != &dialog->header) {
        dialog = nullptr;
        kind = Kind::NONE;
    }
    return dialog;
}

// A new system dialog needs the screen without any dialog (a page may have one of its own).
bool can_open() { return !is_open() && !objDIALOG; }

void forget() {
    dialog = nullptr;
    kind = Kind::NONE;
}

void open(Kind k, const GuiBox &box, const char *title, GuiStringCallback text_cb, GuiDialogCallback done_cb,
          uint8_t buttons, const void *data) {
    kind = k;
    dialog = &record();
    GUI_CreateDialog(dialog, box.x, box.y, box.width, box.height, title, text_cb, done_cb, buttons,
                     const_cast<void *>(data));
}

void close_open(uint8_t result) {
    if (is_open()) DialogClose(&dialog->header, result);
}

uint32_t text_crc(const char *text) { return Crc(text, strlen(text)); }

// The box shows text now: redrawn when that differs from what it showed.
void refresh_text(const char *text) {
    const uint32_t crc = text_crc(text);
    if (crc == dialogcrc) return;
    dialogcrc = crc;
    _GUI_Redraw(&dialog->header);
}

// Appends a formatted text to buf (of size bytes) after what it holds.
void append(char *buf, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
void append(char *buf, size_t size, const char *format, ...) {
    const size_t len = strlen(buf);
    if (len + 1 >= size) return;
    va_list va;
    va_start(va, format);
    tfp_vsnprintf(buf + len, static_cast<int>(size - len), format, va);
    va_end(va);
}

// ---- Safety ----------------------------------------------------------------------------------

SafetySet unsafe_enabled() {
    SafetySet set = PROTOCOL_CheckSafe();
    for (size_t w = 0; w < sizeof set.bits / sizeof set.bits[0]; w++) set.bits[w] &= safety_enabled.bits[w];
    return set;
}

int first_unsafe(const SafetySet &set) {
    for (unsigned i = 0; i < NUM_SOURCES; i++)
        if (PROTOCOL_IsUnsafe(set, i)) return static_cast<int>(i);
    return -1;
}

int safe_value(uint8_t kind) { return kind == SAFE_MIN ? -100 : kind == SAFE_MAX ? 100 : 0; }

void start_protocol() {
    PROTOCOL_Init(1);
    safety_enabled = ALL_SAFETY;
}

void print_safety(char *buf, size_t size) {
    buf[0] = 0;
    const int i = first_unsafe(unsafe_enabled());
    if (i < 0) return;
    char name[INPUT_NAME_SIZE];
    append(buf, size, "%s", INPUT_SourceName(name, PROTOCOL_SafetySource(i)));
    append(buf, size, _tr_format(" is %d%%,\nsafe value = %d%%"), static_cast<int>(PROTOCOL_SafetyPercent(i)),
           safe_value(Model.safety[i]));
}

const char *safety_text(GuiObject *, const void *) {
    print_safety(tempstring, sizeof tempstring);
    return tempstring;
}

// Ok accepts the position of the control named; the protocol starts once no checked one is unsafe.
void safety_done(uint8_t result, void *) {
    forget();
    if (!result) return;  // closed by its owner
    const int i = first_unsafe(unsafe_enabled());
    if (i >= 0) safety_enabled.bits[i / 32] &= ~(1u << (i % 32));
    if (first_unsafe(unsafe_enabled()) < 0) start_protocol();
}

// ---- Binding ---------------------------------------------------------------------------------

// The first chars characters (not bytes) of text into buf.
void copy_chars(char *buf, size_t size, const char *text, int chars) {
    const char *end = text;
    for (int n = 0; n < chars && *end; n++) {
        uint32_t code;
        end = utf8_to_u32(end, &code);
    }
    size_t len = static_cast<size_t>(end - text);
    if (len >= size) len = size - 1;
    memcpy(buf, text, len);
    buf[len] = 0;
}

void print_binding(char *buf, size_t size) {
    char name[MODEL_NAME_SIZE];
    copy_chars(name, sizeof name, Model.name, BIND_NAME_CHARS);
    buf[0] = 0;
    append(buf, size, _tr_format("Binding %s...\nPress ENT to stop"), name);
    const int left = PROTOCOL_Binding();
    if (left != -1) append(buf, size, _tr_format("\n%d seconds left"), left / 1000);
}

const char *binding_text(GuiObject *, const void *) {
    print_binding(tempstring, sizeof tempstring);
    return tempstring;
}

void binding_done(uint8_t, void *) {
    forget();
    PROTOCOL_SetBindState(0);
}

// ---- Warnings and reports --------------------------------------------------------------------

void warning_done(uint8_t, void *) { forget(); }

int text_width(const char *text, size_t n) {
    char line[REPORT_LEN];
    if (n >= sizeof line) n = sizeof line - 1;
    memcpy(line, text, n);
    line[n] = 0;
    uint16_t w, h;
    LCD_GetStringDimensions(line, &w, &h);
    return w;
}

bool continuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// The length of the first line of text that fits the width: up to a line feed, else broken at its
// last space, else after its last '/' (a long path), else where it overflows. *next is where the
// following line starts.
size_t fit_line(const char *text, int width, const char **next) {
    size_t n = 0, space = 0, slash = 0;
    for (; text[n] && text[n] != '\n'; n++) {
        if (text_width(text, n + 1) > width) break;
        if (text[n] == ' ' && n > 0) space = n;
        if (text[n] == '/') slash = n + 1;
    }
    if (!text[n] || text[n] == '\n') {
        *next = text[n] ? text + n + 1 : text + n;
        return n;
    }
    if (space) {
        *next = text + space + 1;
        return space;
    }
    if (!slash) {
        while (n > 0 && continuation(text[n])) n--;
        slash = n ? n : 1;  // a character wider than the box still takes its own line
    }
    *next = text + slash;
    return slash;
}

// Fits a report into a warning: broken into lines of the text width, at most WARNING_TEXT_LINES
// of them, the last one ended by "..." when the report goes on.
void fit_report(const char *text, char *out, size_t size) {
    LCD_SetFont(GUI_DialogBodyDesc().font);
    out[0] = 0;
    for (int line = 0; line < WARNING_TEXT_LINES; line++) {
        while (*text == ' ') text++;
        if (!*text) break;
        const char *next;
        size_t n = fit_line(text, WARNING_TEXT_WIDTH, &next);
        const char *rest = next;
        while (*rest == ' ' || *rest == '\n') rest++;
        // Bytes left for this line's text, after its line feed and before the terminator.
        const size_t used = strlen(out) + (line ? 1 : 0);
        const size_t budget = size > used + 1 ? size - used - 1 : 0;
        const bool cut = (line == WARNING_TEXT_LINES - 1 && *rest) || n > budget;
        if (cut) {
            n = budget > 3 ? (n < budget - 3 ? n : budget - 3) : 0;
            // At a word's end where the line has one.
            size_t word_end = n;
            while (word_end > 0 && text[word_end] != ' ' && text[word_end - 1] != ' ') word_end--;
            while (word_end > 0 && text[word_end - 1] == ' ') word_end--;
            if (word_end > 0) n = word_end;
        }
        char shown[REPORT_LEN];
        for (;;) {
            while (n > 0 && continuation(text[n])) n--;
            memcpy(shown, text, n);
            shown[n] = 0;
            if (cut) strlcpy(shown + n, "...", sizeof shown - n);
            if (!cut || n == 0 || text_width(shown, strlen(shown)) <= WARNING_TEXT_WIDTH) break;
            n--;
        }
        append(out, size, "%s%s", line ? "\n" : "", shown);
        if (cut) return;
        text = next;
    }
}

// ---- Confirmations ---------------------------------------------------------------------------

const char *translated(GuiObject *, const void *data) { return _tr(static_cast<const char *>(data)); }

void stdmixer_done(uint8_t result, void *) {
    forget();
    if (!result) return;
    // Without the template the model would be left with nothing: it stays as it is.
    if (!fexists(STD_TEMPLATE_PATH)) {
        PAGE_ReportProblem("Cannot read %s: the model is unchanged", STD_TEMPLATE_PATH);
        return;
    }
    memset(Model.mixers, 0, sizeof Model.mixers);
    memset(Model.limits, 0, sizeof Model.limits);
    CONFIG_ReadTemplate(STD_TEMPLATE);
    if (stdmixer_obj && (stdmixer_obj->flags & OBJ_USED)) _GUI_Redraw(stdmixer_obj);
}

const char *perm_timer_text(GuiObject *, const void *) {
    tfp_snprintf(tempstring, sizeof tempstring, _tr_format("Do you really want\nto reset the\n permanent timer %d?"),
                 perm_timer + 1);
    return tempstring;
}

// Only that timer restarts: the others keep counting.
void perm_timer_done(uint8_t result, void *) {
    forget();
    if (!result) return;
    Model.timer[perm_timer].val = 0;
    TIMER_Reset(static_cast<uint8_t>(perm_timer));
}

void power_off_done(uint8_t result, void *) {
    forget();
    if (result) PowerOff();
}
}  // namespace

void PAGE_ShowSafetyDialog(void) {
    if (first_unsafe(unsafe_enabled()) < 0) {
        if (is_open() && kind == Kind::SAFETY) close_open(0);
        start_protocol();
        return;
    }
    if (is_open()) {
        if (kind == Kind::SAFETY) {
            print_safety(tempstring, sizeof tempstring);
            refresh_text(tempstring);
        }
        return;
    }
    if (objDIALOG) return;
    dialogcrc = 0;
    open(Kind::SAFETY, SAFETY_BOX, nullptr, safety_text, safety_done, DIALOG_OK, nullptr);
}

void PAGE_ShowBindingDialog(uint8_t update) {
    if (is_open()) {
        if (kind == Kind::BINDING) {
            print_binding(tempstring, sizeof tempstring);
            refresh_text(tempstring);
        }
        return;
    }
    // Ok closed it during this binding: binding goes on without the box.
    if (update || objDIALOG) return;
    print_binding(tempstring, sizeof tempstring);
    dialogcrc = text_crc(tempstring);
    open(Kind::BINDING, LARGE_BOX, nullptr, binding_text, binding_done, DIALOG_OK, nullptr);
}

void PAGE_CloseBindingDialog(void) {
    if (is_open() && kind == Kind::BINDING) close_open(0);
}

void PAGE_ShowWarning(const char *title, const char *text) {
    if (!can_open()) return;
    tfp_snprintf(dlg_string, sizeof dlg_string, "%s", text ? text : "");
    open(Kind::WARNING, WARNING_BOX, title, nullptr, warning_done, DIALOG_OK, dlg_string);
}

void PAGE_ShowLowBattDialog(void) { PAGE_ShowWarning(nullptr, _tr("Battery too low,\ncan't save!")); }

void PAGE_ShowModuleDialog(const char *const *names) {
    if (!names || !can_open()) return;
    constexpr int CHIPS = 4, MESSAGE = 4;
    tfp_snprintf(tempstring, sizeof tempstring, "%s", _tr("Missing Modules:\n"));
    if (names[MESSAGE]) {
        append(tempstring, sizeof tempstring, "%s", names[MESSAGE]);
    } else {
        int missing = 0;
        for (int m = 0; m < CHIPS; m++) {
            if (!names[m]) continue;
            if (missing++ == 0)
                append(tempstring, sizeof tempstring, " %s", names[m]);
            else
                append(tempstring, sizeof tempstring, " ...");
            if (missing == 2) break;
        }
    }
    PAGE_ShowWarning(nullptr, tempstring);
}

void PAGE_ShowInvalidStandardMixerDialog(GuiObject *obj) {
    if (!can_open()) return;
    stdmixer_obj = obj;
    open(Kind::STD_MIXER, LARGE_BOX, nullptr, translated, stdmixer_done, DIALOG_OK_CANCEL,
         _tr_noop("Model needs a reset\nfor standard mixer"));
}

void PAGE_ShowResetPermTimerDialog(const char *title, int index) {
    if (index < 0 || index >= NUM_TIMERS || !can_open()) return;
    perm_timer = index;
    open(Kind::PERM_TIMER, LARGE_BOX, title, perm_timer_text, perm_timer_done, DIALOG_OK_CANCEL, nullptr);
}

int PAGE_DialogVisible(void) { return is_open() ? 1 : 0; }

int PAGE_AskPowerOff(void) {
    if (is_open() && kind == Kind::POWER_OFF) return 0;
    // The question comes before whatever box is up.
    if (objDIALOG) DialogClose(objDIALOG, 0);
    if (objDIALOG) return 0;
    open(Kind::POWER_OFF, LARGE_BOX, nullptr, translated, power_off_done, DIALOG_OK_CANCEL,
         _tr_noop("Saving failed!\nSwitch off anyway?"));
    return 1;
}

void PAGE_ReportProblem(const char *format, ...) {
    va_list va;
    va_start(va, format);
    tfp_vsnprintf(report, REPORT_LEN, format, va);
    va_end(va);
    HOST_Report(report);
    if (!pending_report[0]) strlcpy(pending_report, report, sizeof pending_report);
}

void PAGE_CheckReports(void) {
    if (!pending_report[0] || !can_open()) return;
    fit_report(pending_report, tempstring, DLG_STRING_SIZE);
    pending_report[0] = 0;
    PAGE_ShowWarning(nullptr, tempstring);
}
