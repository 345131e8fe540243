/*
 * Fills the global Display from the theme file, driven by tables. The INI parser calls
 * display_handler for each key; it picks a record by section name, looks the key up in that
 * section's table, and store converts the text and writes it at the key's offset. Adding a key
 * therefore normally takes only a table row. A handler result of 0 marks the line as bad, while
 * unknown keys and most unknown sections are accepted in silence.
 */
#include "config/display.h"

#include <stddef.h>
#include <string.h>
#include <strings.h>

#include "config/config_file.h"
#include "config/ini.h"
#include "gfx/lcd_string.h"

DisplayRecord Display;

static_assert(sizeof(LabelDesc) == 16, "a label descriptor is 16 bytes");

namespace {
constexpr uint8_t DEFAULT_FONT_ID = 7;
constexpr uint16_t WHITE = 0xffff;

// Names of the label kinds in "font-KIND" sections, by LabelKind.
constexpr const char *label_kinds[LABEL_KIND_COUNT] = {
    "default", "modelname", "title",       "bigbox",     "smallbox",  "battery",      "batt_alarm",
    "tiny",    "micro",     "bold",        "narrow",     "small",     "bigboxneg",    "smallboxneg",
    "dialogtitle", "dialogbody", "normalbox", "normalboxneg", "section", "textsel", "button",
};

// Frame style words of box_type; the index is the style code.
constexpr const char *BOX_VAL[] = {"none", "center", "fill", "outline", "underline", "squarebox", "inverted"};

// Selects how store converts the text and how many bytes it writes, so the kind in a table row
// must agree with the type of the field at its offset.
enum ValueKind : uint8_t {
    VALUE_U8,
    VALUE_COLOR,
    VALUE_FONT,
    VALUE_BOX,     // 32-bit style code from BOX_VAL
    VALUE_FLAG,    // non-zero sets, 0 clears the section's bit of Display.flags
    VALUE_ALL_FG,  // one colour for the three consecutive fg_color_* fields
};

// A key of a section; offset is relative to the record the section fills.
struct Key {
    // A null name ends a table; find_key relies on it, as it is given no length.
    const char *name;
    ValueKind kind;
    uint16_t offset;
};

// Takes the offset from the field itself, so reordering a record's fields needs no change in the
// tables.
#define KEY(name, kind, type, field) {name, kind, static_cast<uint16_t>(offsetof(type, field))}

constexpr Key label_keys[] = {
    KEY("font", VALUE_FONT, LabelDesc, font),
    KEY("font_color", VALUE_COLOR, LabelDesc, font_color),
    KEY("bg_color", VALUE_COLOR, LabelDesc, fill_color),
    KEY("outline_color", VALUE_COLOR, LabelDesc, outline_color),
    KEY("box_type", VALUE_BOX, LabelDesc, style),
    {nullptr, VALUE_U8, 0},
};

// "header_time" is accepted and ignored, as every key without an entry is.
constexpr Key general_keys[] = {
    KEY("header_height", VALUE_U8, DisplayMetrics, header_height),
    KEY("header_widget_height", VALUE_U8, DisplayMetrics, header_widget_height),
    KEY("line_height", VALUE_U8, DisplayMetrics, line_height),
    KEY("line_space", VALUE_U8, DisplayMetrics, line_space),
    {"bat_icon", VALUE_FLAG, 0},
    {nullptr, VALUE_U8, 0},
};

// These fields lie directly in DisplayRecord, so the offsets count from its start and the
// section's base is 0.
constexpr Key select_keys[] = {
    KEY("width", VALUE_U8, DisplayRecord, select_width),
    KEY("color", VALUE_COLOR, DisplayRecord, select_color),
    {nullptr, VALUE_U8, 0},
};

constexpr Key keyboard_keys[] = {
    KEY("font", VALUE_FONT, DisplayKeyboard, font),
    KEY("bg_key1", VALUE_COLOR, DisplayKeyboard, bg_key1),
    KEY("fg_key1", VALUE_COLOR, DisplayKeyboard, fg_key1),
    KEY("bg_key2", VALUE_COLOR, DisplayKeyboard, bg_key2),
    KEY("fg_key2", VALUE_COLOR, DisplayKeyboard, fg_key2),
    KEY("bg_key3", VALUE_COLOR, DisplayKeyboard, bg_key3),
    KEY("fg_key3", VALUE_COLOR, DisplayKeyboard, fg_key3),
    KEY("bg_color", VALUE_COLOR, DisplayKeyboard, bg_color),
    {nullptr, VALUE_U8, 0},
};

constexpr Key listbox_keys[] = {
    KEY("font", VALUE_FONT, DisplayListbox, font),
    KEY("bg_color", VALUE_COLOR, DisplayListbox, bg_color),
    KEY("fg_color", VALUE_COLOR, DisplayListbox, fg_color),
    KEY("bg_select", VALUE_COLOR, DisplayListbox, bg_select),
    KEY("fg_select", VALUE_COLOR, DisplayListbox, fg_select),
    {nullptr, VALUE_U8, 0},
};

constexpr Key scrollbar_keys[] = {
    KEY("bg_color", VALUE_COLOR, DisplayScrollbar, bg_color),
    KEY("fg_color", VALUE_COLOR, DisplayScrollbar, fg_color),
    {nullptr, VALUE_U8, 0},
};

constexpr Key xygraph_keys[] = {
    KEY("bg_color", VALUE_COLOR, DisplayXYGraph, bg_color),
    KEY("fg_color", VALUE_COLOR, DisplayXYGraph, fg_color),
    KEY("axis_color", VALUE_COLOR, DisplayXYGraph, axis_color),
    KEY("grid_color", VALUE_COLOR, DisplayXYGraph, grid_color),
    KEY("point_color", VALUE_COLOR, DisplayXYGraph, point_color),
    KEY("outline_color", VALUE_COLOR, DisplayXYGraph, outline_color),
    {nullptr, VALUE_U8, 0},
};

// Used for both the bargraph and the trim section; the section's base and flag decide which record
// and which transparency bit are changed.
constexpr Key bargraph_keys[] = {
    KEY("bg_color", VALUE_COLOR, DisplayBargraph, bg_color),
    KEY("fg_color_pos", VALUE_COLOR, DisplayBargraph, fg_color_pos),
    KEY("fg_color_neg", VALUE_COLOR, DisplayBargraph, fg_color_neg),
    KEY("fg_color_zero", VALUE_COLOR, DisplayBargraph, fg_color_zero),
    KEY("outline_color", VALUE_COLOR, DisplayBargraph, outline_color),
    KEY("fg_color", VALUE_ALL_FG, DisplayBargraph, fg_color_pos),
    {"transparent", VALUE_FLAG, 0},
    {nullptr, VALUE_U8, 0},
};
// VALUE_ALL_FG writes three 16-bit colours in a row from fg_color_pos; with fg_color_zero 4 bytes
// further on, just one 16-bit field fits between them.
static_assert(offsetof(DisplayBargraph, fg_color_zero) == offsetof(DisplayBargraph, fg_color_pos) + 4,
              "fg_color sets three consecutive colours");

#undef KEY

// Ties a section name to its key table and to the part of Display it fills. The final address of a
// field is the start of Display plus base plus the key's offset.
struct Section {
    const char *name;
    bool prefix;    // the section name only has to start with name
    const Key *keys;
    uint16_t base;  // offset of the filled record in Display
    uint32_t flag;  // the Display.flags bit of the section's VALUE_FLAG key
};

// Searched in order and the first match wins, so a new prefix entry must not come before a longer
// name that starts with it. With prefix set, "listbox2" would fill the same record as "listbox";
// "trim" has to match whole, apart from case.
constexpr Section sections[] = {
    {"general", true, general_keys, offsetof(DisplayRecord, metrics), DISPLAY_BATTERY_ICON},
    {"select", true, select_keys, 0, 0},
    {"keyboard", true, keyboard_keys, offsetof(DisplayRecord, keyboard), 0},
    {"listbox", true, listbox_keys, offsetof(DisplayRecord, listbox), 0},
    {"scrollbar", true, scrollbar_keys, offsetof(DisplayRecord, scrollbar), 0},
    {"xygraph", false, xygraph_keys, offsetof(DisplayRecord, xygraph), 0},
    {"bargraph", false, bargraph_keys, offsetof(DisplayRecord, bargraph), DISPLAY_BARGRAPH_TRANSPARENT},
    {"trim", false, bargraph_keys, offsetof(DisplayRecord, trim), DISPLAY_TRIM_TRANSPARENT},
};

constexpr int64_t MAX_RGB = 0xFFFFFF;

// 0xRRGGBB, hexadecimal with an optional "0x", to RGB565; false for a number that is no colour.
bool get_color(const char *value, uint16_t *color) {
    int64_t rgb;
    if (!CONFIG_ReadNumber(value, 0, MAX_RGB, &rgb, 16)) return false;
    // Keeps the top 5, 6 and 5 bits of red, green and blue. For FF8040 that gives 31, 32 and 8,
    // which pack to 0xF800 | 0x0400 | 0x0008 = 0xFC08.
    const unsigned r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    *color = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return true;
}

const Key *find_key(const Key *keys, const char *name) {
    for (; keys->name; keys++)
        if (strcasecmp(keys->name, name) == 0) return keys;
    return nullptr;
}

// Copies bytes because the field is reached through a byte pointer, with no promise of alignment.
void store_u16(uint8_t *field, uint16_t v) { memcpy(field, &v, sizeof v); }

// Stores the key's value; false (the line is an error, the field keeps what it had) for a
// number out of its field's range.
bool store(uint8_t *record, const Key &key, uint32_t flag, const char *value) {
    // For VALUE_FLAG the offset is a placeholder 0 and this pointer is not used; the bit goes to
    // Display.flags instead.
    uint8_t *field = record + key.offset;
    switch (key.kind) {
        case VALUE_U8: {
            int64_t v;
            if (!CONFIG_ReadNumber(value, 0, CONFIG_FieldMax(1), &v)) return false;
            *field = static_cast<uint8_t>(v);
            break;
        }
        case VALUE_COLOR: {
            uint16_t color;
            // The colour is converted in full before anything is stored, so a refused value leaves
            // the field untouched.
            if (!get_color(value, &color)) return false;
            store_u16(field, color);
            break;
        }
        case VALUE_FONT:
            *field = FONT_GetFromString(value);
            break;
        case VALUE_BOX:
            // The position of the word is the stored code: "fill" gives 2. A word not in the list
            // changes nothing, yet the line still counts as accepted.
            for (uint32_t code = 0; code < sizeof BOX_VAL / sizeof BOX_VAL[0]; code++) {
                if (strcasecmp(BOX_VAL[code], value) == 0) memcpy(field, &code, sizeof code);
            }
            break;
        case VALUE_FLAG:
            // Text without digits reads as 0 and so clears the bit.
            if (CONFIG_Number(value))
                Display.flags |= flag;
            else
                Display.flags &= ~flag;
            break;
        case VALUE_ALL_FG: {
            uint16_t color;
            if (!get_color(value, &color)) return false;
            for (int i = 0; i < 3; i++) store_u16(field + 2 * i, color);
            break;
        }
    }
    return true;
}

// Returns the index into Display.label, or -1 for an unknown kind; label_kinds must therefore keep
// the order of the LabelKind enum.
int label_kind(const char *name) {
    for (int i = 0; i < LABEL_KIND_COUNT; i++)
        if (strcasecmp(label_kinds[i], name) == 0) return i;
    return -1;
}

// Returns non-zero to accept the line and 0 to have the parser count it as bad.
int display_handler(void *, const char *section, const char *name, const char *value) {
    // "font-KIND" (any one separator after "font"): the label descriptor of that kind.
    if (strncasecmp(section, "font", 4) == 0 && strlen(section) > 5) {
        // Skips "font" and its separator: "font-title" leaves "title", which is kind 2. The length
        // check above ensures that at least one character is left.
        const int kind = label_kind(section + 5);
        // An unknown label kind is an error, unlike an unknown key or any other unknown section.
        if (kind < 0) return 0;
        if (const Key *key = find_key(label_keys, name))
            return store(reinterpret_cast<uint8_t *>(&Display.label[kind]), *key, 0, value);
        return 1;
    }
    for (const Section &s : sections) {
        const bool match = s.prefix ? strncasecmp(section, s.name, strlen(s.name)) == 0 : strcasecmp(section, s.name) == 0;
        if (!match) continue;
        if (const Key *key = find_key(s.keys, name))
            return store(reinterpret_cast<uint8_t *>(&Display) + s.base, *key, s.flag, value);
        // The section matched but has no such key: accepted, and no later section is tried.
        return 1;
    }
    return 1;
}
}  // namespace

int CONFIG_ReadDisplay(void) {
    // Everything is cleared first, so a theme read earlier leaves nothing behind, and the defaults
    // go in before parsing so that the file can override them.
    memset(&Display, 0, sizeof Display);
    Display.label[LABEL_DEFAULT].font = DEFAULT_FONT_ID;
    Display.label[LABEL_DEFAULT].font_color = WHITE;
    return CONFIG_IniParse("media/config.ini", display_handler, nullptr);
}
