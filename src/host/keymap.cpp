/*
 * Turns keyboard events into changes of the emulated controls and prints its key tables as help
 * text. HOST_KeyDown tries buttons, then power, then stick and knob keys, then switches, and stops
 * at the first match. A button is held: its bit in gui stays set until HOST_KeyUp clears it. Axes
 * and switches move one step for each key-down event and have nothing to undo on release.
 */
#include "host/keymap.h"

#include <string.h>

#include "host/host.h"
#include "host/lcd.h"
#include "mixer/inputs.h"

namespace {
// Button keys; the index is the button's bit. Trim buttons are Shift + letter (the upper-case
// code); Return is matched by its text, a carriage return.
struct ButtonKey {
    uint16_t code;
    const char *name;
};
// KEYMAP_Print names row i with INPUT_ButtonName(i + 1), so moving a row changes which button its
// key presses as well as the help text.
constexpr ButtonKey button_keys[] = {
    {'A', "Shift+A"}, {'Q', "Shift+Q"}, {'D', "Shift+D"}, {'E', "Shift+E"},
    {'S', "Shift+S"}, {'W', "Shift+W"}, {'F', "Shift+F"}, {'R', "Shift+R"},
    {HOST_KEY_LEFT, "Left"}, {HOST_KEY_RIGHT, "Right"}, {HOST_KEY_DOWN, "Down"}, {HOST_KEY_UP, "Up"},
    {13, "Return"}, {HOST_KEY_ESCAPE, "Escape"},
};

// Each press of plus adds one step (20 %) to the axis, each press of minus takes one away.
struct AnalogKeys {
    char plus, minus;
    HostAnalog axis;
    const char *name;
    const char *plus_word, *minus_word;
};
constexpr AnalogKeys analog_keys[] = {
    {'q', 'a', ANALOG_LEFT_V, "left stick", "up", "down"},
    {'w', 's', ANALOG_LEFT_H, "left stick", "right", "left"},
    {'e', 'd', ANALOG_RIGHT_V, "right stick", "up", "down"},
    {'r', 'f', ANALOG_RIGHT_H, "right stick", "right", "left"},
    {'t', 'g', ANALOG_KNOB1, "first knob", "up", "down"},
    {'y', 'h', ANALOG_KNOB2, "second knob", "up", "down"},
};
// Indexed by HostSwitchKey, so the characters have to stay in the order of that enum.
constexpr char switch_keys[SWKEY_COUNT + 1] = "zxcvbnm,";
constexpr char power_keys[] = "\\'";

int get_button(int key, int shift) {
    // With Shift, a lower-case code becomes the upper-case one of the table: 'a' (97) turns into
    // 'A' (65). Without Shift, 'a' matches nothing here and is left for the stick keys.
    if (shift && key > 96) key -= 32;
    for (unsigned i = 0; i < sizeof button_keys / sizeof button_keys[0]; i++)
        if (button_keys[i].code == key) return static_cast<int>(i);
    return -1;
}

int find_button(const char *text, int keycode, int shift) {
    int b = -1;
    // The text goes first because Return is matched by it; a null or empty text falls through to
    // the key code.
    if (text && text[0]) b = get_button(static_cast<unsigned char>(text[0]), shift);
    if (b < 0) b = get_button(keycode, shift);
    return b;
}

// The lower bound matters: strchr also finds the terminating zero, so a key code of 0 would
// otherwise count as a member.
bool in_set(const char *set, int c) { return c > 0 && c < 128 && strchr(set, c); }

bool is_power(const char *text, int keycode) {
    if (text && text[0] && !text[1] && in_set(power_keys, static_cast<unsigned char>(text[0]))) return true;
    return in_set(power_keys, keycode);
}

constexpr int KEY_COLUMN = 18;

void print_row(FILE *out, const char *keys, const char *what) { fprintf(out, "  %-*s%s\n", KEY_COLUMN, keys, what); }
}  // namespace

int HOST_KeyDown(const char *text, int keycode, int shift) {
    const int b = find_button(text, keycode, shift);
    if (b >= 0) {
        __atomic_or_fetch(&gui.button_bits, 1u << b, __ATOMIC_RELAXED);
        return 1;
    }
    if (is_power(text, keycode)) {
        // HOST_KeyUp leaves this set; PWR_CancelPowerSwitch clears it.
        gui.power_pressed = 1;
        return 1;
    }
    for (const AnalogKeys &k : analog_keys) {
        if (keycode == k.plus || keycode == k.minus) {
            LCD_SetAnalogPosition(k.axis, LCD_AnalogPosition(k.axis) + (keycode == k.plus ? 1 : -1));
            return 1;
        }
    }
    for (int i = 0; i < SWKEY_COUNT; i++) {
        if (keycode == switch_keys[i]) {
            // LCD_SetSwitchCounter wraps the count: a press at 5 asks for 6 and gets 0.
            LCD_SetSwitchCounter(static_cast<HostSwitchKey>(i), LCD_SwitchCounter(static_cast<HostSwitchKey>(i)) + 1);
            return 1;
        }
    }
    HOST_KeyUp(text, keycode, shift);  // any other key counts as a release
    return 0;
}

void HOST_KeyUp(const char *text, int keycode, int shift) {
    int b = find_button(text, keycode, shift);
    // Shift may be let go before the letter of a trim button: the letter alone still releases it.
    if (b < 0 && !shift) b = find_button(text, keycode, 1);
    if (b >= 0) __atomic_and_fetch(&gui.button_bits, ~(1u << b), __ATOMIC_RELAXED);
}

const char *KEYMAP_ButtonKey(int index) {
    const int count = static_cast<int>(sizeof button_keys / sizeof button_keys[0]);
    return index >= 0 && index < count ? button_keys[index].name : "";
}

void KEYMAP_Legend(char *buf, size_t size) {
    size_t n = 0;
    auto add = [&](const char *fmt, auto... args) {
        // n counts the length the full text would have, even when snprintf cut it short. Once it
        // reaches size, nothing more is added, so size - n cannot wrap.
        if (n < size) n += static_cast<size_t>(snprintf(buf + n, size - n, fmt, args...));
    };
    add("Sticks");
    for (const AnalogKeys &k : analog_keys) {
        if (k.axis == ANALOG_KNOB1) add(", knobs");
        add(" %c/%c", k.plus, k.minus);
    }
    add(" (20 %% a press)\nSwitches");
    for (int i = 0; i < SWKEY_COUNT; i++) add(" %c", switch_keys[i]);
    add("  (a click on a switch read-out sets it)\nPower");
    for (int i = 0; power_keys[i]; i++) add(i ? " or %c" : " %c", power_keys[i]);
    add(", F12 a screenshot; the buttons below");
}

void KEYMAP_Print(FILE *out) {
    char keys[32];
    char what[64];
    for (const AnalogKeys &k : analog_keys) {
        snprintf(keys, sizeof keys, "%c / %c", k.plus, k.minus);
        snprintf(what, sizeof what, "%s %s / %s", k.name, k.plus_word, k.minus_word);
        print_row(out, keys, what);
    }
    int n = 0;
    // Eight keys and seven spaces make 15 characters; keys has to stay larger than the whole row,
    // since sizeof keys - n relies on it.
    for (int i = 0; i < SWKEY_COUNT; i++) n += snprintf(keys + n, sizeof keys - n, i ? " %c" : "%c", switch_keys[i]);
    print_row(out, keys, "switches: each press moves one to its next position");
    for (unsigned i = 0; i < sizeof button_keys / sizeof button_keys[0]; i++) {
        snprintf(what, sizeof what, "button %s", INPUT_ButtonName(i + 1));
        print_row(out, button_keys[i].name, what);
    }
    n = 0;
    for (int i = 0; power_keys[i]; i++) n += snprintf(keys + n, sizeof keys - n, i ? " or %c" : "%c", power_keys[i]);
    print_row(out, keys, "power: saves what changed and switches off");
}
