/*
 * Converts between the text of model files and the fields of the model record, driven by constant
 * tables. A key table pairs each key with a field's offset, kind and default; one routine walks it
 * to parse a value into its field, another to print the fields that differ from their defaults.
 * Word lists tie stored numbers to file words by position and serve lookups in both directions.
 * Small parsers turn number lists, button names and switch names into stored bytes. Records are
 * passed as untyped pointers, so the caller must pair each table with the record type it was built
 * from.
 */
#include "config/model_format.h"

#include <ctype.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "config/config_file.h"
#include "config/language.h"
#include "core/misc.h"
#include "mixer/curves.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "protocol/protocol.h"
#include "telemetry/datalog.h"
#include "telemetry/timer.h"

namespace {
// Takes the length from the array's type, so passing a plain pointer does not compile. The result
// is one byte: a table may have at most 255 entries.
template <typename T, size_t N>
constexpr uint8_t count_of(const T (&)[N]) {
    return static_cast<uint8_t>(N);
}

// The kind alone decides how many bytes are read or written at the offset, so it must match the
// member's size; KIND_U16 on a one-byte member would also change its neighbour. Bit-fields cannot
// be listed, because offsetof does not accept them.
#define KEY(record, name, member, kind, special, fallback) \
    ModelKey { name, static_cast<uint16_t>(offsetof(record, member)), kind, special, fallback }

// CONFIG_WriteKeys passes over special keys, so their output has to come from elsewhere.
// CONFIG_ReadKey ignores the flag and reads them like the others.
constexpr bool SPECIAL = true;
constexpr bool PLAIN = false;

constexpr ModelKey none_keys[] = {
    KEY(ModelRecord, "permanent_timer", permanent_timer, KIND_U32, PLAIN, 0),
};
constexpr ModelKey radio_keys[] = {
    KEY(ModelRecord, "num_channels", num_channels, KIND_U8, PLAIN, 0),
    KEY(ModelRecord, "fixed_id", fixed_id, KIND_U32, PLAIN, 0),
    KEY(ModelRecord, "ground_level", ground_level, KIND_S32, PLAIN, 0),
};
// A field equal to its fallback is left out of the file, so the fallback must be what the record
// holds before reading. The scalar's 100 matches what apply_defaults in model.cpp puts into empty
// mixer slots; change both together.
constexpr ModelKey mixer_keys[] = {
    KEY(Mixer, "switch", sw, KIND_SOURCE, PLAIN, 0),
    KEY(Mixer, "scalar", scalar, KIND_S8, PLAIN, 100),
    KEY(Mixer, "offset", offset, KIND_S8, PLAIN, 0),
};
constexpr ModelKey limit_keys[] = {
    KEY(Limit, "safetysw", safetysw, KIND_SOURCE, PLAIN, 0),
    KEY(Limit, "safetyval", safetyval, KIND_S16, PLAIN, 0),
    KEY(Limit, "max", max, KIND_U8, PLAIN, 150),
    KEY(Limit, "speed", speed, KIND_U8, PLAIN, 0),
    KEY(Limit, "scalar", scalar, KIND_U8, PLAIN, 100),
    KEY(Limit, "scalar-", scalar_neg, KIND_U8, PLAIN, 0),
    KEY(Limit, "subtrim", subtrim, KIND_S16, PLAIN, 0),
};
constexpr ModelKey trim_keys[] = {
    KEY(Trim, "pos", pos, KIND_BUTTON, PLAIN, 0),
    KEY(Trim, "neg", neg, KIND_BUTTON, PLAIN, 0),
    KEY(Trim, "step", step, KIND_U8, PLAIN, 1),
};
// The three fallbacks of 60 repeat the swashmix default set by apply_defaults in model.cpp.
constexpr ModelKey swash_keys[] = {
    KEY(ModelRecord, "ail_mix", swashmix[0], KIND_U8, PLAIN, 60),
    KEY(ModelRecord, "ele_mix", swashmix[1], KIND_U8, PLAIN, 60),
    KEY(ModelRecord, "col_mix", swashmix[2], KIND_U8, PLAIN, 60),
};
constexpr ModelKey timer_keys[] = {
    KEY(Timer, "src", src, KIND_SOURCE, PLAIN, 0),
    KEY(Timer, "resetsrc", resetsrc, KIND_SOURCE, PLAIN, 0),
    KEY(Timer, "time", time, KIND_U16, SPECIAL, 0),
    KEY(Timer, "val", val, KIND_S32, SPECIAL, 0),
};
constexpr ModelKey ppm_keys[] = {
    KEY(ModelRecord, "switch", train_sw, KIND_SOURCE, SPECIAL, 0),
    KEY(ModelRecord, "centerpw", ppmin_centerpw, KIND_U16, PLAIN, 0),
    KEY(ModelRecord, "deltapw", ppmin_deltapw, KIND_U16, PLAIN, 0),
};
#undef KEY

uint8_t width(KeyKind kind) {
    switch (kind) {
    case KIND_U16:
    case KIND_S16: return 2;
    case KIND_U32:
    case KIND_S32: return 4;
    default: return 1;
    }
}

bool is_signed(KeyKind kind) { return kind == KIND_S8 || kind == KIND_S16 || kind == KIND_S32; }

int32_t get(const void *record, const ModelKey &k) {
    const uint8_t w = width(k.kind);
    const uint32_t v = CONFIG_GetField(record, k.offset, w);
    if (!is_signed(k.kind)) return static_cast<int32_t>(v);
    // Narrowing first restores the sign: a one-byte field holding 0x9C is 156 as an unsigned
    // number but -100 as int8_t. Without it negative values would be printed as large positive
    // ones.
    return w == 1 ? static_cast<int8_t>(v) : w == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
}

void set(void *record, const ModelKey &k, int32_t value) {
    CONFIG_SetField(record, k.offset, width(k.kind), static_cast<uint32_t>(value));
}

// The values a numeric key's field holds.
void range(KeyKind kind, int64_t *lo, int64_t *hi) {
    // The signed limits come from halving the unsigned maximum: for one byte, 255 / 2 gives 127
    // and the lower limit is -127 - 1 = -128. The 64-bit results leave room for the whole unsigned
    // 32-bit range.
    const uint8_t w = width(kind);
    if (is_signed(kind)) {
        *hi = CONFIG_FieldMax(w) / 2;
        *lo = -*hi - 1;
    } else {
        *lo = 0;
        *hi = CONFIG_FieldMax(w);
    }
}

constexpr const char *model_types[] = {"heli", "plane", "multi"};
constexpr const char *template_words[] = {"none", "simple", "expo_dr", "complex", "cyclic1", "cyclic2", "cyclic3"};
constexpr const char *mux_words[] = {"replace", "multiply", "add", "max", "min", "delay", "beep"};
constexpr const char *ppm_modes[] = {"none", "channel", "stick", "extend"};
// Also the names the layout editor shows, translated.
constexpr const char *elem_words[] = {_tr_noop("Small-box"), _tr_noop("Big-box"), _tr_noop("Toggle"),
                                      _tr_noop("Bargraph"),  _tr_noop("V-trim"),  _tr_noop("H-trim"),
                                      _tr_noop("Model"),     _tr_noop("Battery"), _tr_noop("TxPower")};
// These checks compare only the counts. The order matters as much, since a word's position is the
// enum value stored in the record; a new word goes where its enumerator stands.
static_assert(count_of(model_types) == MODELTYPE_LAST, "a word per model type");
static_assert(count_of(template_words) == MIXERTEMPLATE_LAST, "a word per template");
static_assert(count_of(mux_words) == MUX_LAST, "a word per combine mode");
static_assert(count_of(elem_words) == ELEM_LAST, "a word per element kind");

// These wrappers give the lookups one common form, a function from an unsigned index to a word, so
// that a WordList can hold a pointer to them.
const char *curve_word(unsigned type) { return CURVE_Keyword(type); }
const char *swash_word(unsigned type) { return MIXER_SwashType(type); }
const char *mode_word(unsigned mode) { return STDMIXER_ModeName(mode); }
const char *rate_word(unsigned rate) { return DATALOG_RateString(rate); }
// Through a function: the protocol list is another file's object, not a constant here.
const char *protocol_word(unsigned protocol) { return ProtocolNames[protocol]; }

}  // namespace

#define TABLE(keys) {keys, count_of(keys)}
const KeyTable _secnone = TABLE(none_keys);
const KeyTable _secradio = TABLE(radio_keys);
const KeyTable _secmixer = TABLE(mixer_keys);
const KeyTable _seclimit = TABLE(limit_keys);
const KeyTable _sectrim = TABLE(trim_keys);
const KeyTable _secswash = TABLE(swash_keys);
const KeyTable _sectimer = TABLE(timer_keys);
const KeyTable _secppm = TABLE(ppm_keys);
#undef TABLE

#define WORDS(list) {list, nullptr, count_of(list)}
const WordList MODEL_TYPE_WORDS = WORDS(model_types);
// MixerMode has no end marker, so the count is its last value plus one: two modes.
const WordList MIXER_MODE_WORDS = {nullptr, mode_word, MIXER_STANDARD + 1};
const WordList TEMPLATE_WORDS = WORDS(template_words);
const WordList MUX_WORDS = WORDS(mux_words);
const WordList CURVE_WORDS = {nullptr, curve_word, CURVE_LAST};
const WordList PPM_MODE_WORDS = WORDS(ppm_modes);
const WordList SWASH_WORDS = {nullptr, swash_word, SWASH_TYPE_LAST};
const WordList TIMER_WORDS = {nullptr, TIMER_TypeName, TIMER_LAST};
const WordList SAFETY_WORDS = WORDS(SAFETY_VAL);
const WordList DATALOG_RATE_WORDS = {nullptr, rate_word, NUM_DATALOG_RATES};
const WordList ELEM_WORDS = WORDS(elem_words);
const WordList TX_POWER_WORDS = {RADIO_TX_POWER_VAL, nullptr, TXPOWER_LAST};
const WordList PROTOCOL_WORDS = {nullptr, protocol_word, PROTOCOL_COUNT};
#undef WORDS

// The first key that matches without regard to case decides. The result is 0 both for an unknown
// key and for a number that is malformed or out of range, and in either case the record stays as
// it was. Source and button keys always give 1, whatever their parser made of the text.
int CONFIG_ReadKey(const KeyTable &table, void *record, const char *name, const char *value) {
    for (int i = 0; i < table.count; i++) {
        const ModelKey &k = table.keys[i];
        if (strcasecmp(name, k.name) != 0) continue;
        switch (k.kind) {
        case KIND_SOURCE: set(record, k, INPUT_ParseSourceName(value)); break;
        case KIND_BUTTON: set(record, k, CONFIG_ParseButton(value)); break;
        default: {
            int64_t lo, hi, v;
            range(k.kind, &lo, &hi);
            if (!CONFIG_ReadNumber(value, lo, hi, &v)) return 0;  // out of the field's range
            set(record, k, static_cast<int32_t>(v));
            break;
        }
        }
        return 1;
    }
    return 0;
}

void CONFIG_WriteKeys(FILE *f, const KeyTable &table, const void *record) {
    char name[INPUT_NAME_SIZE];
    for (int i = 0; i < table.count; i++) {
        const ModelKey &k = table.keys[i];
        // A KIND_U32 value of 3000000000 arrives here as -1294967296; the cast to unsigned in its
        // own case below restores it.
        const int32_t v = get(record, k);
        if (k.special || v == k.fallback) continue;
        switch (k.kind) {
        case KIND_SOURCE: tfp_fprintf(f, "%s=%s\n", k.name, INPUT_SourceNameReal(name, static_cast<unsigned>(v))); break;
        case KIND_BUTTON: tfp_fprintf(f, "%s=%s\n", k.name, INPUT_ButtonName(static_cast<unsigned>(v))); break;
        // Ids and counters past 2^31 stay positive numbers in the file.
        case KIND_U32: tfp_fprintf(f, "%s=%u\n", k.name, static_cast<unsigned>(v)); break;
        default: tfp_fprintf(f, "%s=%d\n", k.name, static_cast<int>(v)); break;
        }
    }
}

const char *CONFIG_Word(const WordList &list, unsigned index) {
    // The bound is tested before either source is used, so functions such as protocol_word, which
    // index an array directly, get only valid numbers from here.
    if (index >= list.count) return nullptr;
    return list.words ? list.words[index] : list.word(index);
}

int CONFIG_FindWord(const WordList &list, const char *value) {
    for (unsigned i = 0; i < list.count; i++) {
        const char *word = CONFIG_Word(list, i);
        // A lookup function may give null for an index; such a gap is passed over and the later
        // words keep their numbers.
        if (word && mapstrcasecmp(value, word) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Stores at most max numbers and returns how many; entries of out beyond that count are left
// untouched. An item without digits stores nothing, so "5,,7" gives the two values 5 and 7.
int CONFIG_ReadNumberList(const char *value, int8_t *out, int max) {
    int n = 0;
    int32_t v = 0;
    bool negative = false, digits = false;
    for (const char *p = value; n < max; p++) {
        const char c = *p;
        if (isdigit(static_cast<unsigned char>(c))) {
            // Held within reach of the clamp, however many digits follow.
            if (v < 1000) v = v * 10 + (c - '0');
            digits = true;
            continue;
        }
        if (c == '-') {
            negative = true;
            continue;
        }
        if (digits) {
            // The clamp is symmetric, so "-128" is stored as -127. For "12345" the digits stop
            // adding up at 1234, which is then stored as 127.
            const int32_t s = negative ? -v : v;
            out[n++] = static_cast<int8_t>(s < -127 ? -127 : s > 127 ? 127 : s);
        }
        // The terminator also arrives here, after the last number has been stored, and ends the
        // loop like any other character that is not a comma.
        if (c != ',') break;
        v = 0;
        negative = digits = false;
    }
    return n;
}

uint8_t CONFIG_ParseButton(const char *name) {
    for (unsigned i = 0; i <= NUM_BUTTONS; i++)
        if (mapstrcasecmp(name, INPUT_ButtonName(i)) == 0) return static_cast<uint8_t>(i);
    // An unknown name gives the same 0 as a match with the first button name, so callers cannot
    // tell the two apart.
    return 0;
}

// Tries the abbreviated name of each source in turn and returns the first match, with SRC_INVERT
// added when the text began with '!'. Source 0 is returned without that bit, so an inverted "no
// switch" is still plain 0, as is an unknown name.
uint8_t CONFIG_ParseAbbrevSwitch(const char *name) {
    uint8_t inv = 0;
    if (*name == '!') {
        inv = SRC_INVERT;
        name++;
    }
    char buf[INPUT_NAME_SIZE];
    for (unsigned i = 0; i <= SRC_LAST; i++)
        if (mapstrcasecmp(name, INPUT_SourceNameAbbrevSwitchReal(buf, i)) == 0) return i ? static_cast<uint8_t>(i | inv) : 0;
    return 0;
}
