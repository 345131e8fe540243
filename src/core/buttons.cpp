#include "core/buttons.h"

#include "core/autodimmer.h"
#include "host/clock.h"
#include "host/power.h"

namespace {
constexpr uint32_t LONGPRESS_FIRST_MS = 500;
constexpr uint32_t LONGPRESS_REPEAT_MS = 100;

ButtonHook *buttonHEAD;
ButtonHook *buttonPressed;  // took the last press: the only one offered its release
uint8_t interrupt_longpress;

uint32_t last_buttons;
uint32_t last_buttons_pressed;
uint32_t long_press_at;
uint8_t longpress_release;  // a long press is in progress
// The time of the previous pass. Compared with the time of the last change of the button set, a
// wrapping clock would lock the buttons out for weeks: after the wrap in plain comparison, after
// 24.8 days without a change in wrap-safe comparison. The previous pass is always recent.
uint32_t last_pass_time;

// The millisecond count wraps: times are compared by their difference.
bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

void exec_callbacks(uint32_t buttons, uint8_t flags) {
    for (ButtonHook *hook = buttonHEAD; hook;) {
        // A callback may move or unregister its own hook: the walk goes on from where it was.
        ButtonHook *next = hook->next;
        const bool offered = (hook->buttons & buttons) && (hook->flags & flags) &&
                             (!(flags & BUTTON_EV_RELEASE) || hook == buttonPressed);
        if (offered && hook->callback(buttons, flags, hook->data)) {
            if (flags & BUTTON_EV_PRESS) buttonPressed = hook;
            return;
        }
        hook = next;
    }
}
}  // namespace

int BUTTON_RegisterCallback(ButtonHook *hook, uint32_t buttons, uint8_t flags, ButtonCallback callback, void *data) {
    BUTTON_UnregisterCallback(hook);
    if (flags & BUTTON_EV_PRIORITY) {
        hook->next = buttonHEAD;
        buttonHEAD = hook;
    } else {
        hook->next = nullptr;
        ButtonHook **link = &buttonHEAD;
        while (*link) link = &(*link)->next;
        *link = hook;
    }
    hook->buttons = buttons;
    hook->flags = flags;
    hook->callback = callback;
    hook->data = data;
    return 1;
}

void BUTTON_UnregisterCallback(ButtonHook *hook) {
    for (ButtonHook **link = &buttonHEAD; *link; link = &(*link)->next) {
        if (*link == hook) {
            *link = hook->next;
            hook->next = nullptr;
            return;
        }
    }
}

void BUTTON_InterruptLongPress(void) { interrupt_longpress = 1; }

void BUTTON_Handler(void) {
    const uint32_t now = CLOCK_getms();
    // The clock does not run back; if it ever did, the pass is skipped.
    const bool clock_went_back = before(now, last_pass_time);
    last_pass_time = now;
    if (clock_went_back) return;
    const uint32_t buttons = ScanButtons();
    const uint32_t pressed = buttons & ~last_buttons;
    const uint32_t released = last_buttons & ~buttons;

    // A button pressed during another's long press gives no press event.
    if (pressed && !longpress_release) {
        AUTODIMMER_Check();
        exec_callbacks(pressed, BUTTON_EV_PRESS);
        last_buttons_pressed = pressed;
        long_press_at = now + LONGPRESS_FIRST_MS;
        longpress_release = 0;
        interrupt_longpress = 0;
    }
    if (released) {
        interrupt_longpress = 0;
        if (longpress_release) {
            exec_callbacks(released, BUTTON_EV_RELEASE | BUTTON_EV_LONGRELEASE);
            longpress_release = 0;
        } else {
            exec_callbacks(released, BUTTON_EV_RELEASE);
        }
    }
    if (buttons && buttons == last_buttons && !interrupt_longpress && before(long_press_at, now)) {
        exec_callbacks(last_buttons_pressed, BUTTON_EV_LONGPRESS);
        longpress_release = 1;
        long_press_at += LONGPRESS_REPEAT_MS;
    }
    last_buttons = buttons;
}

// The transmitter has no touch screen.
void TOUCH_Handler(void) {}
