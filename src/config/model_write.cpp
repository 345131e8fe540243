/*
 * Turns the global Model record into the text of a model file. CONFIG_WriteModelFile runs one
 * writer per part of the record, and each of them skips or shortens what does not apply to the
 * model. Tables of plain keys go through CONFIG_WriteKeys, enumerations through word(), and
 * sources are written by name rather than by number. Names are built in static buffers that the
 * writers share, so each one is printed before the next is fetched.
 */
#include "config/model_write.h"

#include <string.h>

#include "config/model.h"
#include "config/model_format.h"
#include "config/model_names.h"
#include "core/misc.h"
#include "mixer/curves.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "telemetry/datalog.h"

namespace {
// Name buffers of the writer: sources, buttons and the modules' names all fit.
constexpr int NAME_SIZE = INPUT_NAME_SIZE > MODEL_NAME_BUF ? INPUT_NAME_SIZE : MODEL_NAME_BUF;
static_assert(DATALOG_NAME_SIZE <= NAME_SIZE, "data-log source names fit the name buffer");
// Shared by every writer below: a second lookup overwrites the first, so no single print may use
// two names built here.
char name[NAME_SIZE];

const char *source(unsigned src) { return INPUT_SourceNameReal(name, src); }

// A text field of the record, which need not hold its terminator when it is full.
template <size_t N>
const char *text(const char (&field)[N]) {
    // One buffer per field size, overwritten by the next call with that size; print the result
    // before asking for another.
    static char buf[MODEL_NAME_SIZE > VIRT_NAME_SIZE ? MODEL_NAME_SIZE : VIRT_NAME_SIZE];
    static_assert(N <= sizeof buf, "the buffer holds every text field");
    // A fixed-length copy never runs past the field, even when no terminator is found in it.
    memcpy(buf, field, N - 1);
    buf[N - 1] = 0;
    return buf;
}

// An index that has no word writes no line at all, rather than a key with an empty value.
void word(FILE *f, const char *key, const WordList &words, unsigned index) {
    const char *w = CONFIG_Word(words, index);
    if (w) tfp_fprintf(f, "%s=%s\n", key, w);
}

void number_list(FILE *f, const char *key, const int8_t *values, unsigned count) {
    tfp_fprintf(f, "%s=", key);
    // The comma goes in front of every value but the first, so 0, 50, 100 becomes "0,50,100". A
    // count of 0 would leave a bare "key=".
    for (unsigned i = 0; i < count; i++) tfp_fprintf(f, i ? ",%d" : "%d", values[i]);
    tfp_fprintf(f, "\n");
}

// These keys stand before any section header, so this writer has to run first; later they would
// fall into whichever section was open.
void write_general(FILE *f) {
    tfp_fprintf(f, "%s=%s\n", "name", text(Model.name));
    CONFIG_WriteKeys(f, _secnone, &Model);
    word(f, "mixermode", MIXER_MODE_WORDS, Model.mixer_mode);
    if (Model.icon[0]) {
        const char *icon = text(Model.icon);
        // sizeof counts the terminator, hence the - 1. An icon that starts with the prefix is
        // written without it, any other in full.
        const size_t plen = sizeof ICON_PREFIX - 1;
        tfp_fprintf(f, "%s=%s\n", "icon", strncmp(icon, ICON_PREFIX, plen) == 0 ? icon + plen : icon);
    }
    // Helicopter is the type that goes unwritten, so a file with no "type" line stands for it.
    if (Model.type != MODELTYPE_HELI) word(f, "type", MODEL_TYPE_WORDS, Model.type);
}

void write_radio(FILE *f) {
    tfp_fprintf(f, "[%s]\n", "radio");
    word(f, "protocol", PROTOCOL_WORDS, Model.protocol);
    CONFIG_WriteKeys(f, _secradio, &Model);
    word(f, "tx_power", TX_POWER_WORDS, Model.tx_power);
    tfp_fprintf(f, "\n");

    const OptionTable table = PROTOCOL_GetOptions();
    if (!table) return;
    tfp_fprintf(f, "[%s]\n", "protocol_opts");
    OptionGroup g;
    // Option i of the table belongs to proto_opts[i]. A numeric option is written as its number,
    // any other by its value's name, and it is left out when the value has none.
    for (unsigned i = 0; PROTOCOL_OptionGroup(table, i, &g); i++) {
        const int v = Model.proto_opts[i];
        const char *value = PROTOCOL_OptionValue(&g, v);
        if (g.numeric)
            tfp_fprintf(f, "%s=%d\n", g.name, v);
        else if (value)
            tfp_fprintf(f, "%s=%s\n", g.name, value);
    }
    tfp_fprintf(f, "\n");
}

void write_mixer(FILE *f, const Mixer &m) {
    tfp_fprintf(f, "[%s]\n", "mixer");
    // "src" leads the section because the reader has no mixer to change until it has met one.
    tfp_fprintf(f, "%s=%s\n", "src", source(m.src));
    // dest counts channels from 0; adding SRC_CHANNEL_FIRST gives the source whose name is
    // written, so dest 0 comes out as the first channel.
    tfp_fprintf(f, "%s=%s\n", "dest", source(SRC_CHANNEL_FIRST + m.dest));
    CONFIG_WriteKeys(f, _secmixer, &m);
    if (!m.apply_trim) tfp_fprintf(f, "%s=%d\n", "usetrim", 0);
    if (m.mux != MUX_REPLACE) word(f, "muxtype", MUX_WORDS, m.mux);
    // Without a curve the remaining keys mean nothing, so the section ends here.
    if (m.curve.type == CURVE_NONE) return;
    word(f, "curvetype", CURVE_WORDS, m.curve.type);
    const unsigned points = CURVE_NumPoints(&m.curve);
    if (points) number_list(f, "points", m.curve.points, points);
    if (m.curve.smooth) tfp_fprintf(f, "%s=%d\n", "smooth", 1);
}

// The destination's mixers in list order; how many there were.
unsigned write_mixers(FILE *f, unsigned dest) {
    unsigned count = 0;
    for (const Mixer &m : Model.mixers) {
        // The first mixer without a source ends the list; anything behind it is not written.
        if (!m.src) break;
        // Scanning the whole list for each destination groups mixers by channel while keeping
        // their relative order.
        if (m.dest != dest) continue;
        write_mixer(f, m);
        count++;
    }
    return count;
}

void write_limit(FILE *f, unsigned ch) {
    const Limit &l = Model.limits[ch];
    // Section numbers start at 1, so index 0 is written as [channel1].
    tfp_fprintf(f, "[%s%d]\n", "channel", ch + 1);
    if (l.flags & CH_REVERSE) tfp_fprintf(f, "%s=%d\n", "reverse", 1);
    CONFIG_WriteKeys(f, _seclimit, &l);
    if (l.flags & CH_FAILSAFE_EN) tfp_fprintf(f, "%s=%d\n", "failsafe", l.failsafe);
    // The lower limit is held without its sign: 100 is written as min=-100. The unwritten default
    // is 150.
    if (l.min != 150) tfp_fprintf(f, "%s=%d\n", "min", -static_cast<int>(l.min));
    if (Model.templates[ch] != MIXERTEMPLATE_NONE) word(f, "template", TEMPLATE_WORDS, Model.templates[ch]);
}

void write_channels(FILE *f) {
    Limit plain = {};
    MIXER_SetDefaultLimit(&plain);
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ch++) {
        // The comparison takes in the whole Limit, so a difference in any field gives the channel
        // its own section.
        const bool own = memcmp(&Model.limits[ch], &plain, sizeof plain) != 0 || Model.templates[ch] != MIXERTEMPLATE_NONE;
        if (own) write_limit(f, ch);
        // write_mixers must stay on the left of the ||: with own first, a channel that has its own
        // section would lose its mixers. The blank line follows only when something was written.
        if (write_mixers(f, ch) || own) tfp_fprintf(f, "\n");
    }
    for (unsigned v = 0; v < NUM_VIRT_CHANNELS; v++) {
        // Virtual channels come after the outputs in the destination numbering, so virtchan1 has
        // destination NUM_OUT_CHANNELS, which also indexes its template.
        const unsigned dest = NUM_OUT_CHANNELS + v;
        const bool own = Model.virtname[v][0] || Model.templates[dest] != MIXERTEMPLATE_NONE;
        if (own) {
            tfp_fprintf(f, "[%s%d]\n", "virtchan", v + 1);
            if (Model.virtname[v][0]) tfp_fprintf(f, "%s=%s\n", "name", text(Model.virtname[v]));
            if (Model.templates[dest] != MIXERTEMPLATE_NONE) word(f, "template", TEMPLATE_WORDS, Model.templates[dest]);
        }
        if (write_mixers(f, dest) || own) tfp_fprintf(f, "\n");
    }
}

void write_ppm(FILE *f) {
    const unsigned mode = Model.ppmin_mode;
    if (mode == PPM_IN_NONE) return;
    tfp_fprintf(f, "[%s]\n", "ppm-in");
    word(f, "mode", PPM_MODE_WORDS, mode);
    tfp_fprintf(f, "%s=%d\n", "num_channels", Model.ppmin_num_channels);
    // Only these two modes write a switch and a channel map; the loop below does not run for the
    // others.
    const bool mapped = mode == PPM_IN_CHANNEL || mode == PPM_IN_STICK;
    if (mapped) tfp_fprintf(f, "%s=%s\n", "switch", source(Model.train_sw));
    CONFIG_WriteKeys(f, _secppm, &Model);
    for (unsigned i = 0; mapped && i < MAX_PPM_IN_CHANNELS; i++) {
        const int map = Model.ppm_map[i];
        // A negative entry is an input mapped to nothing. The key keeps the input's own number, so
        // the map lines may have gaps.
        if (map < 0) continue;
        // In channel mode the map holds a channel counted from 0 and needs the offset; in stick
        // mode it already is a source number.
        const unsigned src = static_cast<unsigned>(mode == PPM_IN_CHANNEL ? map + SRC_CHANNEL_FIRST : map);
        tfp_fprintf(f, "%s%d=%s\n", "map", i + 1, source(src));
    }
    tfp_fprintf(f, "\n");
}

void write_trims(FILE *f) {
    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        const Trim &t = Model.trims[i];
        if (!t.src) continue;
        tfp_fprintf(f, "[%s%d]\n", "trim", i + 1);
        // Sources count from 1 and the stick names from 0, so source 1 takes tx_stick_names[0].
        // Sources beyond the sticks use their ordinary name.
        tfp_fprintf(f, "%s=%s\n", "src", t.src <= NUM_STICKS ? tx_stick_names[t.src - 1] : source(t.src));
        CONFIG_WriteKeys(f, _sectrim, &t);
        if (t.sw) tfp_fprintf(f, "%s=%s\n", "switch", INPUT_SourceNameAbbrevSwitchReal(name, t.sw));
        bool any = false;
        // One non-zero value is enough to write the complete list, zeros included, which keeps
        // each value at its position.
        for (int8_t v : t.value) any = any || v;
        if (any) number_list(f, "value", t.value, NUM_TRIM_VALUES);
    }
}

void write_swash(FILE *f) {
    if (Model.swash_type == SWASH_TYPE_NONE) return;
    tfp_fprintf(f, "[%s]\n", "swash");
    word(f, "type", SWASH_WORDS, Model.swash_type);
    if (Model.swash_invert & SWASH_INV_ELEVATOR) tfp_fprintf(f, "%s=1\n", "ele_inv");
    if (Model.swash_invert & SWASH_INV_AILERON) tfp_fprintf(f, "%s=1\n", "ail_inv");
    if (Model.swash_invert & SWASH_INV_COLLECTIVE) tfp_fprintf(f, "%s=1\n", "col_inv");
    CONFIG_WriteKeys(f, _secswash, &Model);
}

void write_timers(FILE *f) {
    for (unsigned i = 0; i < NUM_TIMERS; i++) {
        const Timer &t = Model.timer[i];
        // A timer started by hand may still have a reset source worth keeping.
        if (!t.src && !t.resetsrc && t.type == TIMER_STOPWATCH) continue;
        tfp_fprintf(f, "[%s%d]\n", "timer", i + 1);
        if (t.type != TIMER_STOPWATCH) word(f, "type", TIMER_WORDS, t.type);
        CONFIG_WriteKeys(f, _sectimer, &t);
        const bool countdown = t.type == TIMER_COUNTDOWN || t.type == TIMER_COUNTDOWN_PROP;
        if (countdown && t.time) tfp_fprintf(f, "%s=%d\n", "time", t.time);
        // Only a permanent timer has its running value saved; for the other types it is dropped.
        if (t.type == TIMER_PERMANENT && t.val) tfp_fprintf(f, "%s=%d\n", "val", static_cast<int>(t.val));
    }
}

void write_alarms(FILE *f) {
    for (unsigned i = 0; i < NUM_TELEM_ALARMS; i++) {
        if (!Model.telem_alarm[i]) continue;
        tfp_fprintf(f, "[%s%d]\n", "telemalarm", i + 1);
        tfp_fprintf(f, "%s=%s\n", "source", CONFIG_TelemetryShortName(name, Model.telem_alarm[i]));
        // Bit i of telem_flags belongs to alarm i: for the third alarm, i = 2, the mask is 4.
        if (Model.telem_flags & (1u << i)) tfp_fprintf(f, "%s=%d\n", "above", 1);
        tfp_fprintf(f, "%s=%d\n", "value", static_cast<int>(Model.telem_alarm_val[i]));
    }
}

void write_datalog(FILE *f) {
    tfp_fprintf(f, "[%s]\n", "datalog");
    tfp_fprintf(f, "%s=%s\n", "switch", source(Model.datalog.enable));
    word(f, "rate", DATALOG_RATE_WORDS, Model.datalog.rate);
    for (unsigned s = 0; s < NUM_DATALOG_SOURCES; s++) {
        // The sources are a bit set, eight to a byte: source 10 is bit 2 of byte 1.
        if (!(Model.datalog.source[s / 8] & (1u << (s % 8)))) continue;
        // A source the names do not reach yet has nothing to be written as.
        if (DATALOG_Source(name, s)[0]) tfp_fprintf(f, "%s=%s\n", "source", name);
    }
}

void write_safety(FILE *f) {
    tfp_fprintf(f, "[%s]\n", "safety");
    for (unsigned i = 0; i < NUM_SOURCES; i++) {
        const char *kind = CONFIG_Word(SAFETY_WORDS, Model.safety[i]);
        if (!Model.safety[i] || !kind) continue;
        // Source 0 is written under the fixed key "Auto" instead of a source name.
        tfp_fprintf(f, "%s=%s\n", i ? source(i) : "Auto", kind);
    }
}

void write_element(FILE *f, const LayoutElement &e) {
    const char *kind = CONFIG_Word(ELEM_WORDS, e.type);
    if (!kind) return;
    const int x = static_cast<int>(e.x), y = static_cast<int>(e.y);
    const unsigned src = e.src;
    switch (e.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: tfp_fprintf(f, "%s=%d,%d,%s\n", kind, x, y, CONFIG_BoxSourceName(name, src, true)); break;
    case ELEM_TOGGLE: {
        // A two-position switch has no third icon.
        const int third = INPUT_NumSwitchPos(src) == 2 ? 0 : e.extra[2];
        tfp_fprintf(f, "%s=%d,%d,%d,%d,%d,%s\n", kind, x, y, e.extra[0], e.extra[1], third,
                    INPUT_SourceNameAbbrevSwitchReal(name, src));
        break;
    }
    case ELEM_BAR:
        // A bar stores its source relative to BAR_SOURCE. Zero, or a sum beyond SRC_LAST, is
        // written as source 0.
        tfp_fprintf(f, "%s=%d,%d,%s\n", kind, x, y, source(src && src + BAR_SOURCE <= SRC_LAST ? src + BAR_SOURCE : 0));
        break;
    case ELEM_VTRIM:
    case ELEM_HTRIM: tfp_fprintf(f, "%s=%d,%d,%d\n", kind, x, y, src); break;
    default: tfp_fprintf(f, "%s=%d,%d\n", kind, x, y); break;
    }
}

void write_layout(FILE *f) {
    tfp_fprintf(f, "[%s]\n", "gui-128x64");
    for (const LayoutElement &e : Model.layout) {
        // An element at 0,0 marks the end of the layout; one at 0,5 is still written.
        if (!e.x && !e.y) break;
        write_element(f, e);
    }
    for (unsigned i = 0; i < NUM_QUICKPAGES; i++) {
        const char *page = CONFIG_QuickPageName(i);
        // A page without a name is skipped but the numbers do not close up, so quickpage2 can
        // appear without quickpage1.
        if (page) tfp_fprintf(f, "%s%d=%s\n", "quickpage", i + 1, page);
    }
}
}  // namespace

void CONFIG_WriteModelFile(FILE *f) {
    write_general(f);
    write_radio(f);
    write_channels(f);
    write_ppm(f);
    write_trims(f);
    write_swash(f);
    write_timers(f);
    write_alarms(f);
    write_datalog(f);
    write_safety(f);
    write_layout(f);
}
