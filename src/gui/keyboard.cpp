/*
 * Runs a modal full-screen keyboard that edits the caller's text buffer in place. Button events
 * and pen touches both end in the same two steps: highlight makes a key current by storing its
 * code in lastchar, and press_key acts on that code. Typing redraws only the text line, while a
 * capitals or layout change redraws the screen. The record holds the registered button hook, so it
 * must stay in place until finish or keyboard_remove has unregistered it.
 */
#include "gui/keyboard.h"

#include <string.h>

#include "config/display.h"
#include "core/music.h"
#include "core/printf.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_string.h"
#include "host/lcd.h"

namespace {
constexpr int ROWS = 4;
constexpr int KEY_W = 11, KEY_H = 12;
// Rows start at y 14, 26, 38 and 50, just below the text line, which ends at y 11. The boxes of
// the fixed keys repeat the last two values and must move with them.
constexpr int FIRST_ROW_Y = 14;
constexpr int KEY_RADIUS = 1;
constexpr GuiBox TEXT_LINE{1, 1, 126, 11};
constexpr int TEXT_X = 3;
constexpr uint32_t LEFT = BUTTON_MASK(BUT_LEFT), RIGHT = BUTTON_MASK(BUT_RIGHT), DOWN = BUTTON_MASK(BUT_DOWN),
                   UP = BUTTON_MASK(BUT_UP), ENTER = BUTTON_MASK(BUT_ENTER), EXIT = BUTTON_MASK(BUT_EXIT);

// Four rows per layout; codes below 32 are the special keys.
constexpr const char *LAYOUTS[][ROWS] = {
    {"QWERTYUIOP", "ASDFGHJKL", "\x09ZXCVBNM\x08", "\x01 \x06"},
    {"123", "456", "789\x08", "0\x06"},
    {"1234567890", "-/:#()$&@\"", ".,?!'\x08", "\x02 \x06"},
};
constexpr uint32_t LAYOUT_COUNT = sizeof LAYOUTS / sizeof LAYOUTS[0];

// The special keys and the space have boxes of their own; the others sit centred in their row.
struct FixedKey {
    uint8_t code;
    const char *caption;
    GuiBox box;
};
constexpr FixedKey FIXED_KEYS[] = {
    {KEY_CAPS, "CAP", {0, 38, 23, 12}},        {KEY_DEL, "DEL", {104, 38, 23, 12}},
    {KEY_TO_SPECIAL, ".?12", {0, 50, 29, 12}}, {KEY_TO_LETTERS, "ABC", {0, 50, 29, 12}},
    {KEY_SPACE, " ", {29, 50, 69, 12}},        {KEY_DONE, "DONE", {98, 50, 29, 12}},
};

struct KeyColors {
    uint16_t fg, bg;  // caption of a key, caption of the highlighted (filled) key
};

GuiKeyboard *as_keyboard(GuiObject *obj) {
    return obj && obj->type == TypeKeyboard ? reinterpret_cast<GuiKeyboard *>(obj) : nullptr;
}

// Null means an ordinary key, which callers then place by its position in the row and caption with
// its own character.
const FixedKey *fixed_key(uint8_t code) {
    for (const FixedKey &k : FIXED_KEYS)
        if (k.code == code) return &k;
    return nullptr;
}

bool is_layout_switch(uint8_t code) { return code == KEY_TO_SPECIAL || code == KEY_TO_LETTERS; }

const char *row_keys(const GuiKeyboard *kb, int row) { return LAYOUTS[kb->layout][row]; }
int row_len(const GuiKeyboard *kb, int row) { return static_cast<int>(strlen(row_keys(kb, row))); }
// Column 9 on the nine-key row ASDFGHJKL gives L, and on the bottom row of the letters it gives
// DONE.
uint8_t key_at(const GuiKeyboard *kb, int row, int col) {
    const int last = row_len(kb, row) - 1;
    return static_cast<uint8_t>(row_keys(kb, row)[col < last ? col : last]);
}

// Only ordinary keys count towards the centring. On a display 128 wide, the row with Z has seven
// of them: x starts at (128 - 77) / 2 = 25, so Z is at 25 and X at 36, between CAP and DEL.
GuiBox key_box(const GuiKeyboard *kb, int row, int index) {
    const char *keys = row_keys(kb, row);
    if (const FixedKey *f = fixed_key(static_cast<uint8_t>(keys[index]))) return f->box;
    int ordinary = 0, before = 0;
    for (int i = 0; keys[i]; i++) {
        if (fixed_key(static_cast<uint8_t>(keys[i]))) continue;
        if (i < index) before++;
        ordinary++;
    }
    const int x = (HOST_LCD_WIDTH - KEY_W * ordinary) / 2 + KEY_W * before;
    return GuiBox{static_cast<uint16_t>(x), static_cast<uint16_t>(FIRST_ROW_Y + KEY_H * row), KEY_W, KEY_H};
}

// The row and place of code in the current layout; false when it has no such key.
bool find_key(const GuiKeyboard *kb, uint8_t code, int *row, int *index) {
    // strchr would find the terminating 0 of the first row and report a key past its end.
    if (!code) return false;
    for (int r = 0; r < ROWS; r++) {
        const char *hit = strchr(row_keys(kb, r), code);
        if (hit) {
            *row = r;
            *index = static_cast<int>(hit - row_keys(kb, r));
            return true;
        }
    }
    return false;
}

uint8_t font() { return Display.keyboard.font ? Display.keyboard.font : Display.label[LABEL_DEFAULT].font; }

// A highlighted key is filled with ink and captioned in bg; any other key is captioned in fg on an
// empty box.
KeyColors colors(uint8_t code) {
    const DisplayKeyboard &t = Display.keyboard;
    KeyColors c = code == KEY_DONE                                        ? KeyColors{t.fg_key3, t.bg_key3}
                  : code == KEY_CAPS || code == KEY_DEL || is_layout_switch(code) ? KeyColors{t.fg_key2, t.bg_key2}
                                                                            : KeyColors{t.fg_key1, t.bg_key1};
    // Equal colours (a theme without a keyboard section) would hide one of the two captions.
    if (c.fg == c.bg) c = KeyColors{GUI_INK, 0};
    return c;
}

void draw_key(const GuiKeyboard *kb, int row, int index) {
    const uint8_t code = static_cast<uint8_t>(row_keys(kb, row)[index]);
    const GuiBox b = key_box(kb, row, index);
    const bool highlighted = code == kb->lastchar;
    // One pixel less than the box each way leaves a gap between neighbouring keys.
    const int16_t x = GUI_Coord(b.x), y = GUI_Coord(b.y), w = GUI_Coord(b.width - 1), h = GUI_Coord(b.height - 1);
    if (highlighted) {
        LCD_FillRoundRect(x, y, w, h, KEY_RADIUS, GUI_INK);
    } else {
        // The fill wipes an earlier highlight before the outline is drawn.
        LCD_FillRoundRect(x, y, w, h, KEY_RADIUS, 0);
        LCD_DrawRoundRect(x, y, w, h, KEY_RADIUS, GUI_INK);
    }
    char letter[2] = {static_cast<char>(code), 0};
    // The layouts hold capitals only; the code stays a capital for lookup and highlighting, and
    // type() applies the same conversion to what it stores.
    if (!(kb->flags & KEYBOARD_CAPS) && code >= 'A' && code <= 'Z') letter[0] = static_cast<char>(code - 'A' + 'a');
    const FixedKey *f = fixed_key(code);
    const char *caption = f ? f->caption : letter;
    LCD_SetFont(font());
    uint16_t tw, th;
    LCD_GetStringDimensions(caption, &tw, &th);
    const KeyColors c = colors(code);
    LCD_SetFontColor(highlighted ? c.bg : c.fg);
    // Centres the caption inside the outline: with w 10 and a caption 5 wide, it starts at x + 1 +
    // (9 - 5) / 2 = x + 3.
    LCD_PrintStringXY(x + 1 + (w - 1 - tw) / 2, y + 1 + (h - 2 - th) / 2, caption);
}

void draw_key_code(const GuiKeyboard *kb, uint8_t code) {
    int row, index;
    if (find_key(kb, code, &row, &index)) draw_key(kb, row, index);
}

void draw_text_line(const GuiKeyboard *kb) {
    const GuiBox &b = TEXT_LINE;
    LCD_FillRoundRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), KEY_RADIUS, 0);
    LCD_DrawRoundRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), KEY_RADIUS, GUI_INK);
    LCD_SetFont(font());
    uint16_t gw, gh;
    // The height of a fixed letter keeps the line at the same y whatever the text holds, even when
    // it is empty.
    LCD_GetCharDimensions('A', &gw, &gh);
    LCD_SetFontColor(GUI_INK);
    LCD_PrintStringXY(TEXT_X, (b.height - gh) / 2 + 1, kb->text);
}

// lastchar must change before the drawing, because draw_key compares against it: the old key then
// comes out plain and the new one filled. Code 0 leaves no key highlighted.
void highlight(GuiKeyboard *kb, uint8_t code) {
    const uint8_t old = kb->lastchar;
    kb->lastchar = code;
    draw_key_code(kb, old);
    draw_key_code(kb, code);
}

// One step of the highlight; the column is kept across rows, a row move wraps from 0 to 3 and
// back, a move along the row wraps at its ends.
void move(GuiKeyboard *kb, int rows, int cols) {
    // After a touch, the first direction press does not step; it brings the highlight back at the
    // top left key.
    if (!(kb->flags & KEYBOARD_NAV_KEYS)) {
        kb->flags |= KEYBOARD_NAV_KEYS;
        kb->cur_row = kb->cur_col = 0;
    } else if (cols) {
        const int len = row_len(kb, kb->cur_row);
        // A kept column beyond the row's end counts as the last key first, so the step starts from
        // the key that is shown: column 9 in a nine-key row moves left to 7. Adding len keeps the
        // remainder from going negative at column 0.
        const int col = kb->cur_col < len ? kb->cur_col : len - 1;
        kb->cur_col = static_cast<uint8_t>((col + cols + len) % len);
    } else {
        kb->cur_row = static_cast<uint8_t>((kb->cur_row + rows + ROWS) % ROWS);
    }
    highlight(kb, key_at(kb, kb->cur_row, kb->cur_col));
    MUSIC_Play(MUSIC_KEY_PRESSING);
}

// Removes the last character (all bytes of a UTF-8 sequence).
void delete_last(char *text) {
    // Drops the continuation bytes (10xxxxxx) from the end, then the byte before them: the bytes
    // 61 C3 A9 become 61. An empty text stays empty.
    size_t len = strlen(text);
    while (len > 0 && (static_cast<uint8_t>(text[len - 1]) & 0xC0) == 0x80) len--;
    if (len > 0) len--;
    text[len] = 0;
}

// The value of a digit text; 0 for an empty or negative one.
int64_t digits_value(const char *text) {
    int64_t v = 0;
    // Stopping once v exceeds INT32_MAX keeps a long text from overflowing; one more factor of ten
    // in type() still fits 64 bits.
    for (; *text >= '0' && *text <= '9' && v <= INT32_MAX; text++) v = v * 10 + (*text - '0');
    return v;
}

// Changes the text, then redraws its line. A key that would exceed the limit plays a sound and
// leaves the text as it was.
void type(GuiKeyboard *kb, uint8_t code) {
    char *text = kb->text;
    if (code == KEY_DEL) {
        delete_last(text);
    } else if (kb->layout == KEYBOARD_DIGITS) {
        // The digit layout has only digits besides DEL and DONE, so code is a digit here. With a
        // limit of 100, "12" and then 3 makes 123 and is refused. Rewriting the whole number drops
        // leading zeros: "0" and then 5 gives "5".
        const int64_t value = digits_value(text) * 10 + (code - '0');
        if (value > kb->max_size) {
            MUSIC_Play(MUSIC_MAXLEN);
            return;
        }
        tfp_sprintf(text, "%d", static_cast<int>(value));
    } else {
        const size_t len = strlen(text);
        // The length counts bytes. At most max_size - 1 are present when a character is added, so
        // the new terminator lands at index max_size at the furthest.
        if (kb->max_size < 0 || len >= static_cast<size_t>(kb->max_size)) {
            MUSIC_Play(MUSIC_MAXLEN);
            return;
        }
        if (!(kb->flags & KEYBOARD_CAPS) && code >= 'A' && code <= 'Z') code = static_cast<uint8_t>(code - 'A' + 'a');
        text[len] = static_cast<char>(code);
        text[len + 1] = 0;
    }
    draw_text_line(kb);
}

// Without a done callback nothing happens and the keyboard keeps its buttons. A result already
// above 0 survives DONE, so a creator can preset its own value.
void finish(GuiKeyboard *kb, bool done) {
    if (!kb->done_cb) return;
    if (kb->result) {
        if (!done)
            *kb->result = 0;
        else if (*kb->result <= 0)
            *kb->result = 1;
    }
    // Unregistering comes before the callback, which may remove the keyboard; the record is not
    // used after that call.
    BUTTON_UnregisterCallback(&kb->hook);
    kb->done_cb(&kb->header, kb->result);
}

// Does nothing without a highlighted key. A long press differs from a short one only on DEL; on a
// letter, a held Enter types it again with each repeat.
void press_key(GuiKeyboard *kb, bool long_press) {
    const uint8_t code = kb->lastchar;
    if (!code) return;
    if (long_press && code == KEY_DEL) {
        kb->text[0] = 0;
        draw_text_line(kb);
    } else if (code == KEY_CAPS) {
        kb->flags ^= KEYBOARD_CAPS;
        GUI_DrawKeyboard(&kb->header);
    } else if (is_layout_switch(code)) {
        kb->layout = kb->layout == KEYBOARD_LETTERS ? KEYBOARD_SPECIAL : KEYBOARD_LETTERS;
        GUI_DrawKeyboard(&kb->header);
    } else if (code == KEY_DONE) {
        finish(kb, true);
    } else {
        type(kb, code);
    }
}

// Whether a dialog opened after the keyboard covers it: the keys are the dialog's then.
bool under_dialog(const GuiKeyboard *kb) {
    // Later objects stand further down the list, so the search starts behind the keyboard; a
    // dialog created before it does not count.
    for (const GuiObject *o = kb->header.next; o; o = o->next)
        if (o == objDIALOG) return true;
    return false;
}

// Presses and long presses (a held button repeats); the keyboard takes them all.
unsigned keys(uint32_t buttons, uint8_t flags, void *data) {
    GuiKeyboard *kb = static_cast<GuiKeyboard *>(data);
    if (under_dialog(kb)) return 0;
    // One event causes one action: if several buttons are set, the first match in this order wins,
    // with Exit ahead of the rest.
    if (buttons & EXIT)
        finish(kb, false);
    else if (buttons & ENTER)
        press_key(kb, flags & BUTTON_EV_LONGPRESS);
    else if (buttons & RIGHT)
        move(kb, 0, 1);
    else if (buttons & LEFT)
        move(kb, 0, -1);
    else if (buttons & DOWN)
        move(kb, 1, 0);
    else if (buttons & UP)
        move(kb, -1, 0);
    // Returns 1 even when the press changed nothing, such as a refused character; 0 is returned
    // only under a dialog.
    return 1;
}
}  // namespace

GuiObject *GUI_CreateKeyboard(GuiKeyboard *obj, uint32_t layout, char *text, int32_t max_size,
                              GuiKeyboardCallback done_cb, int32_t *result) {
    *obj = GuiKeyboard{};
    // The layout indexes LAYOUTS, so an unknown number falls back to the letters.
    obj->layout = layout < LAYOUT_COUNT ? layout : KEYBOARD_LETTERS;
    obj->text = text;
    obj->max_size = max_size;
    obj->flags = KEYBOARD_NAV_KEYS;
    obj->done_cb = done_cb;
    obj->result = result;
    // Must match the zeroed cur_row and cur_col, so that Enter works before any move and the first
    // step starts from the key shown.
    obj->lastchar = key_at(obj, 0, 0);
    // The whole screen: a dialog over the keyboard redraws it once it closes.
    init_object(&obj->header, 0, 0, HOST_LCD_WIDTH, HOST_LCD_HEIGHT, TypeKeyboard, OBJ_MODAL);
    BUTTON_RegisterCallback(&obj->hook, BUTTON_NAVIGATION, BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS | BUTTON_EV_PRIORITY,
                            keys, obj);
    return &obj->header;
}

void GUI_DrawKeyboard(GuiObject *obj) {
    GuiKeyboard *kb = as_keyboard(obj);
    if (!kb) return;
    LCD_Clear(0);
    for (int r = 0; r < ROWS; r++) {
        const char *keys = row_keys(kb, r);
        for (int i = 0; keys[i]; i++) {
            const uint8_t code = static_cast<uint8_t>(keys[i]);
            // After a layout change the switch key of the new layout keeps the highlight.
            if (is_layout_switch(code) && is_layout_switch(kb->lastchar)) kb->lastchar = code;
            draw_key(kb, r, i);
        }
    }
    draw_text_line(kb);
}

// A press only highlights, so the pen's release types whatever lastchar holds then. A long press
// acts on DEL alone; other keys wait for the release.
uint8_t GUI_TouchKeyboard(GuiObject *obj, const GuiPoint *point, int8_t press_type) {
    GuiKeyboard *kb = as_keyboard(obj);
    if (!kb) return 0;
    if (press_type == TOUCH_RELEASE) {
        press_key(kb, false);
        return 1;
    }
    if (press_type == TOUCH_LONG_PRESS) {
        if (kb->lastchar == KEY_DEL) press_key(kb, true);
        return 1;
    }
    // The pen outside every key takes the highlight away: its release types nothing.
    kb->flags &= static_cast<uint8_t>(~KEYBOARD_NAV_KEYS);
    for (int r = 0; point && r < ROWS; r++) {
        for (int i = 0; i < row_len(kb, r); i++) {
            const GuiBox b = key_box(kb, r, i);
            // The right and bottom edges are exclusive, so a point on the border of two keys
            // belongs to one of them only.
            if (point->x < b.x || point->x >= b.x + b.width || point->y < b.y || point->y >= b.y + b.height) continue;
            kb->cur_row = static_cast<uint8_t>(r);
            kb->cur_col = static_cast<uint8_t>(i);
            highlight(kb, key_at(kb, r, i));
            return 1;
        }
    }
    highlight(kb, 0);
    return 1;
}

// The hook's data points at this record, so it has to be unregistered before the caller reuses the
// storage.
void keyboard_remove(GuiObject *obj) {
    if (GuiKeyboard *kb = as_keyboard(obj)) BUTTON_UnregisterCallback(&kb->hook);
}
