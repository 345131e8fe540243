// The on-screen keyboard: a full-screen text entry pad with three layouts (letters, digits,
// symbols), driven by the six navigation buttons. It edits a text buffer of its caller in place:
// Left, Right, Up and Down move the highlight (wrapping at every edge), Enter types the
// highlighted key (held on DEL it clears the text), Enter on DONE or Exit reports to the done
// callback. The keyboard is modal, covers the whole screen and takes those buttons for itself while
// it exists (except while a dialog opened over it is shown).
#pragma once

#include <stdint.h>

#include "core/buttons.h"
#include "gui/gui.h"

enum KeyboardLayout : uint32_t {
    KEYBOARD_LETTERS = 0,
    KEYBOARD_DIGITS = 1,  // the text is a number of at most max_size
    KEYBOARD_SPECIAL = 2,  // digits and punctuation
};

// Codes of the special keys in the layouts (below 32), and the space.
enum : uint8_t {
    KEY_TO_SPECIAL = 1,  // ".?12": to the symbols
    KEY_TO_LETTERS = 2,  // "ABC": to the letters
    KEY_DONE = 6,
    KEY_DEL = 8,
    KEY_CAPS = 9,
    KEY_SPACE = 32,
};

enum : uint8_t {
    KEYBOARD_CAPS = 0x01,      // capitals on
    KEYBOARD_NAV_KEYS = 0x02,  // the buttons move the highlight (a touch turns it off)
};

// Called when the pilot presses DONE or Exit; result is the creator's result pointer (or null).
typedef void (*GuiKeyboardCallback)(GuiObject *obj, int32_t *result);

struct GuiKeyboard {
    GuiObject header;
    uint8_t cur_row;   // 0..3
    uint8_t cur_col;   // kept across rows: a column beyond a row's end shows its last key
    uint8_t lastchar;  // code of the highlighted key, 0 = none
    char *text;        // the caller's buffer
    int32_t max_size;  // longest text (letters, symbols), or largest value (digits)
    uint8_t flags;
    uint32_t layout;
    ButtonHook hook;
    GuiKeyboardCallback done_cb;
    int32_t *result;  // set to 0 by Exit, to 1 by DONE (when it was 0 or less); may be null
};

// text must hold max_size characters and the terminating 0 (for digits: the digits of max_size).
// The page removes the keyboard in its done callback.
GuiObject *GUI_CreateKeyboard(GuiKeyboard *obj, uint32_t layout, char *text, int32_t max_size,
                              GuiKeyboardCallback done_cb, int32_t *result);
// Clears the screen and draws every key and the text line.
void GUI_DrawKeyboard(GuiObject *obj);
// A pen on a key highlights it; the key is typed at the release. A long press on DEL clears the text.
uint8_t GUI_TouchKeyboard(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// Unregisters its keys (the object system calls it at removal).
void keyboard_remove(GuiObject *obj);
