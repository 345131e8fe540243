// The model file's vocabulary, shared by its reader and its writer: the key tables of the plain
// numeric and source keys, the word lists of the keys that take a word, number lists and the
// names of buttons and switches.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "config/model.h"

// Model icons are files of this folder; the record holds the path, the file the name alone.
constexpr char ICON_PREFIX[] = "modelico/";

// Main-screen element sources: box sources 1-4 are timers, 5-62 telemetry values 1-58, 63 and up
// a source number plus 32; bar graphs hold their channel's source number minus 30.
constexpr unsigned BOX_TELEMETRY = NUM_TIMERS, BOX_SOURCE = 32, BAR_SOURCE = 30, NUM_TELEM_IDS = 58;

enum KeyKind : uint8_t { KIND_U8, KIND_U16, KIND_U32, KIND_S8, KIND_S16, KIND_S32, KIND_SOURCE, KIND_BUTTON };

// One key: where its field lives (offset into the section's record), its kind and its default.
// The writer emits a key only when the field differs from the default; special keys are read
// through the table but written by their own rule.
struct ModelKey {
    const char *name;
    uint16_t offset;
    KeyKind kind;
    bool special;
    int32_t fallback;
};

struct KeyTable {
    const ModelKey *keys;
    uint8_t count;
};

// Records: ModelRecord for none, radio, swash and ppm-in; Mixer, Limit, Trim and Timer for the
// others.
extern const KeyTable _secnone, _secradio, _secmixer, _seclimit, _sectrim, _secswash, _sectimer, _secppm;

// Sets the field of the table's key name from value; 0 when the table has no such key or the
// number is out of the field's range (the field then keeps what it had).
int CONFIG_ReadKey(const KeyTable &table, void *record, const char *name, const char *value);
// Writes the table's keys that are not special and differ from their defaults.
void CONFIG_WriteKeys(FILE *f, const KeyTable &table, const void *record);

// The words of a key that takes one, by the field's value: a table, or a naming function of the
// module that owns the words.
struct WordList {
    const char *const *words;
    const char *(*word)(unsigned index);
    uint8_t count;
};
extern const WordList MODEL_TYPE_WORDS, MIXER_MODE_WORDS, TEMPLATE_WORDS, MUX_WORDS, CURVE_WORDS, PPM_MODE_WORDS,
    SWASH_WORDS, TIMER_WORDS, SAFETY_WORDS, DATALOG_RATE_WORDS, ELEM_WORDS, TX_POWER_WORDS, PROTOCOL_WORDS;
// Index of the word value names (letters without case, a space and an underscore the same); -1
// when none.
int CONFIG_FindWord(const WordList &list, const char *value);
// The word of index, or null outside the list.
const char *CONFIG_Word(const WordList &list, unsigned index);

// A comma-separated list of numbers ("points", "value"): each element is digits with an optional
// "-" anywhere before its comma, clamped to -127..127; reading stops at any other character.
// Stores at most max elements in order; returns how many.
int CONFIG_ReadNumberList(const char *value, int8_t *out, int max);

// Button number of a button name; 0 for an unknown name.
uint8_t CONFIG_ParseButton(const char *name);
// Source byte of a switch named by its switch alone ("SW A" is its position 0), with a leading "!"
// for an inverted source; 0 for an unknown name.
uint8_t CONFIG_ParseAbbrevSwitch(const char *name);
