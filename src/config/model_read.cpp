/*
 * Reads model and layout files into the global Model record, one key at a time. The INI parser
 * calls model_handler for a model file; it finds the section's rule and passes the key to that
 * section's handler, which converts names and words itself and leaves plain numbers to the key
 * tables. Layout files go straight to layout_key, which the "gui-" sections share. Keys are
 * applied as they arrive, so order matters: the protocol comes before its options and before
 * telemetry names, a mixer's "src" before its other keys, and the PPM mode before its map. A field
 * whose key is absent mostly keeps what the record held.
 */
#include "config/model_read.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "config/config_file.h"
#include "config/ini.h"
#include "config/model_format.h"
#include "config/model_names.h"
#include "core/misc.h"
#include "mixer/inputs.h"
#include "protocol/protocol.h"
#include "telemetry/datalog.h"

namespace {
constexpr char QUICKPAGE_KEY[] = "quickpage";
constexpr char MAP_KEY[] = "map";
constexpr int MAX_LAYOUT_NUMBERS = 5;
constexpr int64_t MAX_PPM_IN_COUNT = 63;  // ppmin_num_channels has six bits
constexpr int64_t MAX_LAYOUT_POS = 511;   // x and y have nine bits each

bool is(const char *name, const char *key) { return strcasecmp(name, key) == 0; }
bool on(const char *value) { return CONFIG_Number(value) != 0; }

// ---- Layout lines ----

// A box shows a timer, a telemetry value, or a channel, virtual channel or PPM input.
uint8_t box_source(const char *text) {
    char name[MODEL_NAME_BUF];
    // Timers are tried first, then telemetry values, then sources, so a name shared by two groups
    // goes to the earlier one. Timer index 0 becomes box source 1, and telemetry value 1 becomes
    // 5.
    for (unsigned i = 0; i < NUM_TIMERS; i++)
        if (mapstrcasecmp(text, CONFIG_TimerName(name, i)) == 0) return static_cast<uint8_t>(i + 1);
    for (unsigned id = 1; id <= NUM_TELEM_IDS; id++) {
        CONFIG_TelemetryName(name, id);
        // Values without a name are skipped, or an empty text would match the first of them.
        if (name[0] && mapstrcasecmp(text, name) == 0) return static_cast<uint8_t>(id + BOX_TELEMETRY);
    }
    const unsigned source = SRC_NUM(INPUT_ParseSourceName(text));
    // Source 31 is stored as 63. A source below the first channel cannot be shown in a box and
    // gives 0.
    return source >= SRC_CHANNEL_FIRST ? static_cast<uint8_t>(source + BOX_SOURCE) : 0;
}

// Up to five comma-separated integers, then text; returns how many integers.
int layout_numbers(const char *value, int64_t *numbers, const char **text) {
    int n = 0;
    const char *p = value;
    while (n < MAX_LAYOUT_NUMBERS) {
        // q looks ahead past blanks and a sign while p stays put, so text that is not a number is
        // handed back whole. "10,20,Timer" gives 10 and 20 and leaves text at "Timer".
        const char *q = p;
        while (isspace(static_cast<unsigned char>(*q))) q++;
        if (*q == '-') q++;
        if (!isdigit(static_cast<unsigned char>(*q))) break;
        char *end;
        // strtoll stops at the limits of its type on overflow, and the range check in layout_key
        // then refuses such a number.
        numbers[n++] = strtoll(p, &end, 10);
        p = end;
        if (*p != ',') break;
        p++;
    }
    *text = p;
    return n;
}

// Returns the first slot with both coordinates 0, or null when the layout is full. Storing a
// position is what claims the slot.
LayoutElement *free_slot() {
    for (LayoutElement &e : Model.layout)
        if (!e.x && !e.y) return &e;
    return nullptr;
}

// Lines that are not elements, elements that lack numbers and elements past the last slot are
// ignored, never errors.
int layout_key(const char *name, const char *value, bool quickpages) {
    const size_t qlen = sizeof QUICKPAGE_KEY - 1;
    if (strncasecmp(name, QUICKPAGE_KEY, qlen) == 0) {
        const char n = name[qlen];
        // "quickpage1" is slot 0. The key counts as handled even when quick pages are not wanted
        // or the digit is out of range, so it is never looked up as an element.
        if (quickpages && n >= '1' && n < '1' + NUM_QUICKPAGES) CONFIG_ReadQuickPage(static_cast<unsigned>(n - '1'), value);
        return 1;
    }
    const int kind = CONFIG_FindWord(ELEM_WORDS, name);
    if (kind < 0) return 1;
    int64_t v[MAX_LAYOUT_NUMBERS];
    const char *text;
    const int n = layout_numbers(value, v, &text);
    if (n < 2) return 1;
    // A number its field cannot hold leaves the element out rather than placing it elsewhere.
    for (int i = 0; i < n; i++)
        if (v[i] < 0 || v[i] > (i < 2 ? MAX_LAYOUT_POS : UINT8_MAX)) return 1;
    const uint32_t x = static_cast<uint32_t>(v[0]), y = static_cast<uint32_t>(v[1]);
    if (!x && !y) return 1;  // the origin marks a free slot
    uint8_t src = 0;
    uint8_t extra[3] = {};
    switch (kind) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        // A box has exactly a position and a source name; a further number makes the line invalid.
        if (n != 2) return 1;
        src = box_source(text);
        break;
    case ELEM_TOGGLE:
        // Here the numbers are x, y and the three extra bytes, followed by the switch name:
        // "10,20,1,2,3,..." stores 1, 2 and 3 in extra.
        if (n != 5) return 1;
        src = CONFIG_ParseAbbrevSwitch(text);
        for (int i = 0; i < 3; i++) extra[i] = static_cast<uint8_t>(v[2 + i]);
        break;
    case ELEM_BAR: {
        if (n != 2) return 1;
        const unsigned source = SRC_NUM(INPUT_ParseSourceName(text));
        // Source 31 is stored as 1. Anything below the first channel becomes 0, which also keeps
        // the subtraction from wrapping.
        src = source >= SRC_CHANNEL_FIRST ? static_cast<uint8_t>(source - BAR_SOURCE) : 0;
        break;
    }
    case ELEM_VTRIM:
    // The third number goes into src as it is; a line with only a position gets 0.
    case ELEM_HTRIM: src = n >= 3 ? static_cast<uint8_t>(v[2]) : 0; break;
    default: break;
    }
    // The slot is looked for only after all checks have passed, so a refused line leaves the
    // layout untouched.
    LayoutElement *e = free_slot();
    if (!e) return 1;
    e->x = x;
    e->y = y;
    e->type = static_cast<uint32_t>(kind);
    e->src = src;
    memcpy(e->extra, extra, sizeof extra);
    return 1;
}

// ---- Model sections; each handler gets the section's index for numbered sections ----

using KeyHandler = int (*)(ModelReader &r, unsigned index, const char *name, const char *value);

// Sets the field of a word key when the word is known; an unknown word leaves it.
template <typename T>
void set_word(T &field, const WordList &words, const char *value) {
    // The field comes in by reference, which C++ does not allow for a bit-field; such a field has
    // to be assigned from CONFIG_FindWord directly.
    const int i = CONFIG_FindWord(words, value);
    if (i >= 0) field = static_cast<T>(i);
}

int none_key(ModelReader &r, unsigned, const char *name, const char *value) {
    if (is(name, "name")) {
        // The size passed counts the terminating zero, so a longer name is cut to MODEL_NAME_LEN
        // characters.
        strlcpy(Model.name, value, MODEL_NAME_LEN + 1);
    } else if (is(name, "mixermode")) {
        set_word(Model.mixer_mode, MIXER_MODE_WORDS, value);
    } else if (is(name, "icon")) {
        CONFIG_ParseIconName(Model.icon, value);
    } else if (is(name, "type")) {
        const int type = CONFIG_FindWord(MODEL_TYPE_WORDS, value);
        // An unknown model type is refused, whereas an unknown mixer mode just leaves the field
        // alone.
        if (type < 0) return 0;
        Model.type = static_cast<ModelType>(type);
    } else if (is(name, "automap")) {
        // Only noted in the reader for the caller; nothing in the record changes here.
        r.auto_map = on(value);
    } else if (!is(name, "template")) {
        // "template" never gets this far: it is accepted in this section without being stored.
        // Other names must be in the key table, or the result is 0.
        return CONFIG_ReadKey(_secnone, &Model, name, value);
    }
    return 1;
}

int radio_key(ModelReader &, unsigned, const char *name, const char *value) {
    if (is(name, "protocol")) {
        const int protocol = CONFIG_FindWord(PROTOCOL_WORDS, value);
        // An unknown protocol keeps both the stored number and the loaded protocol, so the options
        // that follow are matched against the table already in place.
        if (protocol >= 0) {
            Model.protocol = static_cast<uint8_t>(protocol);
            // Loaded at once: its option table names the keys of "protocol_opts".
            PROTOCOL_Load(0);
        }
        return 1;
    }
    if (is(name, "tx_power")) {
        set_word(Model.tx_power, TX_POWER_WORDS, value);
        return 1;
    }
    return CONFIG_ReadKey(_secradio, &Model, name, value);
}

int option_key(ModelReader &, unsigned, const char *name, const char *value) {
    const OptionTable table = PROTOCOL_GetOptions();
    // Without an option table there is nothing to match the names against, so the options are
    // accepted and dropped.
    if (!table) return 1;
    OptionGroup g;
    for (unsigned i = 0; PROTOCOL_OptionGroup(table, i, &g); i++) {
        if (mapstrcasecmp(name, g.name) != 0) continue;
        if (g.numeric) {
            // Whatever the record holds is written back, within the option's range or not: only
            // numbers the 16 bits of the field cannot hold are refused.
            int64_t v;
            if (!CONFIG_ReadNumber(value, INT16_MIN, INT16_MAX, &v)) return 0;
            // The position of an option in the protocol's table is also its index in proto_opts.
            Model.proto_opts[i] = static_cast<int16_t>(v);
            return 1;
        }
        // A word option stores the index of its word: the third value is stored as 2. An unknown
        // word leaves the option as it was and is no error.
        for (unsigned v = 0; v < g.count; v++) {
            if (mapstrcasecmp(value, g.values[v]) == 0) {
                Model.proto_opts[i] = static_cast<int16_t>(v);
                break;
            }
        }
        return 1;
    }
    return 0;
}

// The keys of one mixer other than "src"; 0 for a key a mixer does not have.
int mixer_field(ModelReader &r, Mixer &m, const char *name, const char *value) {
    if (is(name, "dest")) {
        const uint8_t dest = INPUT_ParseSourceName(value);
        if (dest >= SRC_CHANNEL_FIRST && dest < SRC_PPM_FIRST) {
            // The channel is stored counting from 0, so source 31 becomes destination 0. Virtual
            // channels follow the outputs in the same range, which ends before the PPM inputs.
            m.dest = static_cast<uint8_t>(dest - SRC_CHANNEL_FIRST);
        } else {
            m.src = 0;  // a mixer must act on a channel: drop it, and ignore its other keys
            r.mixer = nullptr;
        }
    } else if (is(name, "usetrim")) {
        m.apply_trim = on(value);
    } else if (is(name, "muxtype")) {
        const int mux = CONFIG_FindWord(MUX_WORDS, value);
        if (mux >= 0) m.mux = static_cast<uint8_t>(mux);
    } else if (is(name, "curvetype")) {
        const int type = CONFIG_FindWord(CURVE_WORDS, value);
        if (type >= 0) m.curve.type = static_cast<uint8_t>(type);
    } else if (is(name, "points")) {
        // A list shorter than MAX_POINTS leaves the remaining points as they were, which is 0 in a
        // freshly started mixer.
        CONFIG_ReadNumberList(value, m.curve.points, MAX_POINTS);
    } else if (is(name, "smooth")) {
        m.curve.smooth = on(value);
    } else {
        return CONFIG_ReadKey(_secmixer, &m, name, value);
    }
    return 1;
}

// "src" starts a mixer in the first empty slot; the other keys change the mixer started last.
int mixer_key(ModelReader &r, unsigned, const char *name, const char *value) {
    if (is(name, "src")) {
        // Cleared before the search, so that with all slots taken the keys that follow go to the
        // scratch mixer instead of changing the mixer read before.
        r.mixer = nullptr;
        for (Mixer &m : Model.mixers) {
            if (m.src) continue;
            // The slot may hold what was read into a mixer dropped before.
            m = Mixer{};
            // The scalar and the trim flag do not start at 0, so they are set after the slot is
            // wiped and hold unless a later key changes them.
            m.scalar = 100;
            m.apply_trim = 1;
            // A non-zero src is what marks a slot as used. If the name gives 0, the following keys
            // still land in this slot, but the next "src" line wipes and reuses it.
            m.src = INPUT_ParseSourceName(value);
            r.mixer = &m;
            break;
        }
        return 1;
    }
    // Without a mixer to change, a known key still is no error.
    Mixer scratch{};
    return mixer_field(r, r.mixer ? *r.mixer : scratch, name, value);
}

int channel_key(ModelReader &, unsigned ch, const char *name, const char *value) {
    Limit &l = Model.limits[ch];
    if (is(name, "reverse")) {
        l.flags = static_cast<uint8_t>(on(value) ? l.flags | CH_REVERSE : l.flags & ~CH_REVERSE);
    } else if (is(name, "failsafe")) {
        if (strcasecmp(value, "off") == 0) {
            // Only the enable flag goes; the failsafe value itself stays in the record.
            l.flags &= static_cast<uint8_t>(~CH_FAILSAFE_EN);
        } else {
            int64_t v;
            // The number is checked before anything is stored, so a refused value changes neither
            // the failsafe position nor its flag.
            if (!CONFIG_ReadNumber(value, INT8_MIN, INT8_MAX, &v)) return 0;
            l.failsafe = static_cast<int8_t>(v);
            l.flags |= CH_FAILSAFE_EN;
        }
    } else if (is(name, "min")) {
        // Written as a negative percentage; a positive one is taken as its magnitude too.
        int64_t v;
        // The limits of -255 and 255 make sure the magnitude fits the unsigned byte: "-100" and
        // "100" both store 100.
        if (!CONFIG_ReadNumber(value, -UINT8_MAX, UINT8_MAX, &v)) return 0;
        l.min = static_cast<uint8_t>(v < 0 ? -v : v);
    } else if (is(name, "template")) {
        set_word(Model.templates[ch], TEMPLATE_WORDS, value);
    } else {
        return CONFIG_ReadKey(_seclimit, &l, name, value);
    }
    return 1;
}

int virtchan_key(ModelReader &, unsigned n, const char *name, const char *value) {
    if (is(name, "name")) {
        strlcpy(Model.virtname[n], value, VIRT_NAME_SIZE);
        return 1;
    }
    if (is(name, "template")) {
        // One templates array serves both kinds of channel, with the virtual ones after the
        // outputs: "virtchan1" uses entry NUM_OUT_CHANNELS.
        set_word(Model.templates[NUM_OUT_CHANNELS + n], TEMPLATE_WORDS, value);
        return 1;
    }
    return 0;
}

int ppm_key(ModelReader &, unsigned, const char *name, const char *value) {
    const size_t mlen = sizeof MAP_KEY - 1;
    if (is(name, "mode")) {
        const int mode = CONFIG_FindWord(PPM_MODE_WORDS, value);
        if (mode >= 0) Model.ppmin_mode = static_cast<uint8_t>(mode);
    } else if (is(name, "num_channels")) {
        int64_t v;
        if (!CONFIG_ReadNumber(value, 0, MAX_PPM_IN_COUNT, &v)) return 0;  // the six bits of the field
        Model.ppmin_num_channels = static_cast<uint8_t>(v);
    } else if (strncasecmp(name, MAP_KEY, mlen) == 0) {
        // The number follows the key directly and counts from 1, so "map1" fills entry 0. Entries
        // the record has no room for are ignored without an error.
        const int64_t n = CONFIG_Number(name + mlen);
        if (n < 1 || n > MAX_PPM_IN_CHANNELS) return 1;
        const unsigned source = SRC_NUM(INPUT_ParseSourceName(value));
        // In channel mode the map holds output channels, else source numbers.
        int8_t &map = Model.ppm_map[n - 1];
        // Uses the mode read so far, so "mode" must stand before the map keys in the file. In
        // channel mode source 31 is stored as 0, and -1 stands for no channel.
        if (Model.ppmin_mode == PPM_IN_CHANNEL)
            map = source >= SRC_CHANNEL_FIRST ? static_cast<int8_t>(source - SRC_CHANNEL_FIRST) : -1;
        else
            map = static_cast<int8_t>(source);
    } else {
        return CONFIG_ReadKey(_secppm, &Model, name, value);
    }
    return 1;
}

int trim_key(ModelReader &, unsigned n, const char *name, const char *value) {
    // The "value" key fills at most NUM_TRIM_VALUES numbers, each clamped to -127..127; a shorter
    // list leaves the rest of the trim's values alone.
    Trim &t = Model.trims[n];
    if (is(name, "src"))
        t.src = INPUT_ParseSourceName(value);
    else if (is(name, "switch"))
        t.sw = CONFIG_ParseAbbrevSwitch(value);
    else if (is(name, "value"))
        CONFIG_ReadNumberList(value, t.value, NUM_TRIM_VALUES);
    else
        return CONFIG_ReadKey(_sectrim, &t, name, value);
    return 1;
}

// Ties an inversion key to its bit in Model.swash_invert, so that swash_key can treat the keys
// alike in one loop.
struct SwashInvert {
    const char *key;
    uint8_t bit;
};
constexpr SwashInvert swash_inverts[] = {
    {"ele_inv", SWASH_INV_ELEVATOR},
    {"ail_inv", SWASH_INV_AILERON},
    {"col_inv", SWASH_INV_COLLECTIVE},
};

int swash_key(ModelReader &, unsigned, const char *name, const char *value) {
    if (is(name, "type")) {
        set_word(Model.swash_type, SWASH_WORDS, value);
        return 1;
    }
    for (const SwashInvert &s : swash_inverts) {
        if (!is(name, s.key)) continue;
        // A 0 leaves the bit: inversion is only ever switched on by the file.
        if (on(value)) Model.swash_invert |= s.bit;
        return 1;
    }
    return CONFIG_ReadKey(_secswash, &Model, name, value);
}

int timer_key(ModelReader &, unsigned n, const char *name, const char *value) {
    Timer &t = Model.timer[n];
    if (is(name, "type")) {
        set_word(t.type, TIMER_WORDS, value);
        return 1;
    }
    return CONFIG_ReadKey(_sectimer, &t, name, value);
}

int alarm_key(ModelReader &, unsigned n, const char *name, const char *value) {
    if (is(name, "source")) {
        char short_name[MODEL_NAME_BUF];
        // Starts at 0, unlike the search for boxes, because id 0 can have a short name as an alarm
        // source. The names depend on Model.protocol, so the protocol has to be read first. A name
        // that matches none is refused and leaves the alarm's source unchanged.
        for (unsigned id = 0; id <= NUM_TELEM_IDS; id++) {
            CONFIG_TelemetryShortName(short_name, id);
            if (short_name[0] && mapstrcasecmp(value, short_name) == 0) {
                Model.telem_alarm[n] = static_cast<uint8_t>(id);
                return 1;
            }
        }
        return 0;
    }
    if (is(name, "above")) {
        // Each alarm owns one bit of telem_flags: "telemalarm3" has index 2 and so the bit of
        // value 4. The other alarms' bits are kept.
        const uint8_t bit = static_cast<uint8_t>(1u << n);
        Model.telem_flags = static_cast<uint8_t>(on(value) ? Model.telem_flags | bit : Model.telem_flags & ~bit);
        return 1;
    }
    if (is(name, "value")) {
        int64_t v;
        if (!CONFIG_ReadNumber(value, INT32_MIN, INT32_MAX, &v)) return 0;
        Model.telem_alarm_val[n] = static_cast<int32_t>(v);
        return 1;
    }
    return 0;
}

// Unknown keys and names are ignored here, not errors.
int datalog_key(ModelReader &, unsigned, const char *name, const char *value) {
    if (is(name, "switch")) {
        Model.datalog.enable = INPUT_ParseSourceName(value);
    } else if (is(name, "rate")) {
        set_word(Model.datalog.rate, DATALOG_RATE_WORDS, value);
    } else if (is(name, "source")) {
        char source_name[DATALOG_NAME_SIZE];
        for (unsigned s = 0; s < NUM_DATALOG_SOURCES; s++) {
            DATALOG_Source(source_name, s);
            if (source_name[0] && mapstrcasecmp(value, source_name) == 0) {
                // The sources form a bit set, eight to a byte: source 10 is bit 2 of byte 1.
                // Several "source" lines add up, and none of them clears a bit.
                Model.datalog.source[s / 8] |= static_cast<uint8_t>(1u << (s % 8));
                break;
            }
        }
    }
    return 1;
}

int safety_key(ModelReader &, unsigned, const char *name, const char *value) {
    unsigned source = 0;
    // "Auto" is entry 0 of the safety table. Another name that yields source 0 is refused, since
    // it would otherwise overwrite that entry.
    if (mapstrcasecmp(name, "Auto") != 0) {
        source = SRC_NUM(INPUT_ParseSourceName(name));
        if (!source) return 0;
    }
    const int kind = CONFIG_FindWord(SAFETY_WORDS, value);
    if (kind < 0) return 0;
    Model.safety[source] = static_cast<uint8_t>(kind);
    return 1;
}

// Whatever follows "gui-" in the section name is not looked at, so all such sections fill the same
// layout.
int gui_key(ModelReader &, unsigned, const char *name, const char *value) { return layout_key(name, value, true); }

// How a section name is compared, always without case: the whole name, its beginning only, or its
// beginning followed by a number that counts from 1.
enum SectionMatch : uint8_t { MATCH_EXACT, MATCH_PREFIX, MATCH_NUMBERED };

struct SectionRule {
    const char *name;
    SectionMatch match;
    uint8_t count;  // numbered sections: how many the record holds
    KeyHandler handler;
};

// The first rule that matches decides, even if it then refuses the key. A new name that begins
// with the name of a prefix or numbered rule must therefore stand before that rule.
constexpr SectionRule section_rules[] = {
    {"", MATCH_EXACT, 0, none_key},
    {"radio", MATCH_EXACT, 0, radio_key},
    {"protocol_opts", MATCH_EXACT, 0, option_key},
    {"mixer", MATCH_PREFIX, 0, mixer_key},
    {"channel", MATCH_NUMBERED, NUM_OUT_CHANNELS, channel_key},
    {"virtchan", MATCH_NUMBERED, NUM_VIRT_CHANNELS, virtchan_key},
    {"ppm-in", MATCH_EXACT, 0, ppm_key},
    {"trim", MATCH_NUMBERED, NUM_TRIMS, trim_key},
    {"swash", MATCH_EXACT, 0, swash_key},
    {"timer", MATCH_NUMBERED, NUM_TIMERS, timer_key},
    {"telemalarm", MATCH_NUMBERED, NUM_TELEM_ALARMS, alarm_key},
    {"datalog", MATCH_EXACT, 0, datalog_key},
    {"safety", MATCH_PREFIX, 0, safety_key},
    {"gui-", MATCH_PREFIX, 0, gui_key},
};

int model_handler(void *user, const char *section, const char *name, const char *value) {
    ModelReader &r = *static_cast<ModelReader *>(user);
    for (const SectionRule &rule : section_rules) {
        const size_t len = strlen(rule.name);
        if (rule.match == MATCH_EXACT ? strcasecmp(section, rule.name) != 0 : strncasecmp(section, rule.name, len) != 0)
            continue;
        unsigned index = 0;
        if (rule.match == MATCH_NUMBERED) {
            const int64_t n = CONFIG_Number(section + len);
            // A missing number or 0 is refused, while a number above the count is accepted and
            // ignored. "timer2" reaches its handler as index 1, so handlers can index their arrays
            // without a check of their own.
            if (n <= 0) return 0;
            if (n > rule.count) return 1;  // more than this record holds
            index = static_cast<unsigned>(n - 1);
        }
        return rule.handler(r, index, name, value);
    }
    return 0;
}

// The section name is ignored, so elements are taken from anywhere in a layout file. user points
// to the quickpages flag of CONFIG_ParseLayoutFile, which exists only during that call.
int layout_handler(void *user, const char *, const char *name, const char *value) {
    return layout_key(name, value, *static_cast<bool *>(user));
}
}  // namespace

int CONFIG_ParseModelFile(const char *path, ModelReader *reader) {
    // No mixer is open yet, so mixer keys before the first "src" go to the scratch mixer. auto_map
    // is not set here and keeps the caller's value unless the file has "automap".
    reader->mixer = nullptr;
    return CONFIG_IniParse(path, model_handler, reader);
}

// Elements go into free slots beside those the layout already holds; to replace a layout, the
// caller has to empty it first.
int CONFIG_ParseLayoutFile(const char *path, bool quickpages) {
    return CONFIG_IniParse(path, layout_handler, &quickpages);
}
