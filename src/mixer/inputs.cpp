/*
 * Turns source bytes into display and file names and back, steps selectors through the sources,
 * and passes a freshly moved input to the GUI. Names and switch positions rest on input_names,
 * where the row index is the source number and neighbouring rows with one base name make a switch.
 * Parsing formats the sources' names in turn and compares them, so a change in naming changes
 * which names are understood. Selectors first step a plain number and then, where a switch counts
 * as one entry, snap to its first position. Only change detection keeps state between calls.
 */
#include "mixer/inputs.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "gui/gui.h"
#include "host/inputs.h"
#include "mixer/mixer.h"

// The index plus 1 is the input number the parser returns, so RIGHT_H gives 1 and LEFT_H gives 4.
const char *const tx_stick_names[NUM_STICKS] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

namespace {
// One row for each source number 0..30, in the order of the INP_ constants. Within a switch pos
// rises by 1 per row from 0, which is why a source minus its pos is the switch's first input.
struct InputName {
    const char *base;
    int8_t pos;  // switch position, -1 for sticks and knobs
};

// Consecutive inputs with the same base name form one switch. Names are translated where shown.
constexpr InputName input_names[NUM_INPUTS + 1] = {
    {_tr_noop("None"), -1}, {_tr_noop("AIL"), -1}, {_tr_noop("ELE"), -1}, {_tr_noop("THR"), -1},
    {_tr_noop("RUD"), -1}, {_tr_noop("AUX4"), -1}, {_tr_noop("AUX5"), -1}, {_tr_noop("HOLD"), 0},
    {_tr_noop("HOLD"), 1}, {_tr_noop("FMODE"), 0}, {_tr_noop("FMODE"), 1}, {_tr_noop("SW A"), 0},
    {_tr_noop("SW A"), 1}, {_tr_noop("SW A"), 2}, {_tr_noop("SW B"), 0}, {_tr_noop("SW B"), 1},
    {_tr_noop("SW B"), 2}, {_tr_noop("SW C"), 0}, {_tr_noop("SW C"), 1}, {_tr_noop("SW C"), 2},
    {_tr_noop("SW D"), 0}, {_tr_noop("SW D"), 1}, {_tr_noop("SW D"), 2}, {_tr_noop("SW E"), 0},
    {_tr_noop("SW E"), 1}, {_tr_noop("SW F"), 0}, {_tr_noop("SW F"), 1}, {_tr_noop("SW G"), 0},
    {_tr_noop("SW G"), 1}, {_tr_noop("SW H"), 0}, {_tr_noop("SW H"), 1},
};

constexpr const char *button_names[NUM_BUTTONS + 1] = {
    _tr_noop("None"), _tr_noop("TRIMLV-"), _tr_noop("TRIMLV+"), _tr_noop("TRIMRV-"), _tr_noop("TRIMRV+"),
    _tr_noop("TRIMLH-"), _tr_noop("TRIMLH+"), _tr_noop("TRIMRH-"), _tr_noop("TRIMRH+"), _tr_noop("Left"),
    _tr_noop("Right"), _tr_noop("Down"), _tr_noop("Up"), _tr_noop("Enter"), _tr_noop("Exit"),
};

// The target is a plain source number without the invert bit; the parser adds that from a leading
// "!".
struct SourceAlias {
    const char *name;
    uint8_t target;
};

// Names of older files.
constexpr SourceAlias source_aliases[] = {
    {"DR", INP_SWD1},      {"RUD DR", INP_SWD1},  {"ELE_DR", INP_SWD1},  {"AIL_DR", INP_SWD1},
    {"GEAR", INP_SWB1},    {"DR0", INP_SWD0},     {"DR1", INP_SWD1},     {"RUD DR0", INP_SWD0},
    {"RUD DR1", INP_SWD1}, {"ELE DR0", INP_SWD0}, {"ELE DR1", INP_SWD1}, {"AIL DR0", INP_SWD0},
    {"AIL DR1", INP_SWD1}, {"HOLD0", INP_SWD0},   {"HOLD1", INP_SWD1},   {"FMODE0", INP_SWA0},
    {"FMODE1", INP_SWA1},  {"FMODE2", INP_SWA2},  {"MIX0", INP_SWC0},    {"MIX1", INP_SWC1},
    {"MIX2", INP_SWC2},    {"GEAR0", INP_SWB0},   {"GEAR1", INP_SWB1},
};
constexpr unsigned NUM_ALIASES = sizeof source_aliases / sizeof source_aliases[0];

// The stock HOLD and FMODE inputs, 7..10.
constexpr uint32_t STOCK_SWITCH_BITS = (1u << INP_HOLD0) | (1u << INP_HOLD1) | (1u << INP_FMOD0) | (1u << INP_FMOD1);

// Without NAME_SWITCH_POS the positions of a switch share one name: inputs 11, 12 and 13 all read
// "SW A".
enum : uint8_t { NAME_OWN_VIRT = 0x01, NAME_SWITCH_POS = 0x02 };

const char *source_name(char *buf, unsigned source, uint8_t form) {
    buf[0] = 0;
    // Tested before the casts, since 256 would otherwise shrink to 0 and be named "None". Numbers
    // 65..127 match no branch below and leave buf empty too.
    if (source > 0xff) return buf;
    const unsigned num = SRC_NUM(static_cast<uint8_t>(source));
    const char *inv = SRC_IS_INVERTED(static_cast<uint8_t>(source)) ? "!" : "";
    if (num == INP_NONE) {
        strlcpy(buf, _tr("None"), INPUT_NAME_SIZE);
    } else if (num <= NUM_INPUTS) {
        const InputName &n = input_names[num];
        if (n.pos >= 0 && (form & NAME_SWITCH_POS))
            tfp_snprintf(buf, INPUT_NAME_SIZE, "%s%s%d", inv, _tr(n.base), n.pos);
        else
            tfp_snprintf(buf, INPUT_NAME_SIZE, "%s%s", inv, _tr(n.base));
    } else if (num < SRC_VIRT_FIRST) {
        // Source 31 is "Ch1" and source 46 is "Ch16".
        tfp_snprintf(buf, INPUT_NAME_SIZE, "%s%s%d", inv, _tr("Ch"), num - NUM_INPUTS);
    } else if (num < SRC_PPM_FIRST) {
        const char *own = Model.virtname[num - SRC_VIRT_FIRST];
        // An empty own name falls back to the numbered form, so a virtual channel is never shown
        // blank.
        if ((form & NAME_OWN_VIRT) && own[0]) {
            char name[VIRT_NAME_SIZE];
            memcpy(name, own, VIRT_NAME_SIZE - 1);  // the field need not hold its terminator
            name[VIRT_NAME_SIZE - 1] = 0;
            tfp_snprintf(buf, INPUT_NAME_SIZE, "%s%s", inv, name);
        } else {
            tfp_snprintf(buf, INPUT_NAME_SIZE, "%s%s%d", inv, _tr("Virt"), num - SRC_VIRT_FIRST + 1);
        }
    } else if (num <= SRC_LAST) {
        tfp_snprintf(buf, INPUT_NAME_SIZE, "%s%s%d", inv, _tr("PPM"), num - SRC_PPM_FIRST + 1);
    }
    return buf;
}

// The first input past the switch that starts at input first.
unsigned switch_end(unsigned first) {
    // For SW A, first is 11; rows 12 and 13 share its base name and 14 does not, so the result is
    // 14. For the last switch it is 31, the first output channel.
    unsigned i = first + 1;
    while (i <= NUM_INPUTS && strcmp(input_names[i].base, input_names[first].base) == 0) i++;
    return i;
}

bool is_stick_or_knob(unsigned num) { return num >= INP_AILERON && num <= INP_AUX5; }

// One step of 1 within 0..64, then on past the inputs this transmitter lacks. Inputs are 1..30
// only, so the walk ends at 0 or 31 at the latest.
unsigned step_source(unsigned num, int direction) {
    // At 0 and at 64 the number stays put, which callers see as no change.
    if (direction > 0 && num < SRC_LAST)
        num++;
    else if (direction < 0 && num > 0)
        num--;
    while (INPUT_IsMissing(num)) num = direction > 0 ? num + 1 : num - 1;
    return num;
}

// Input-change detection state: coarse stick and knob positions and the switch inputs that are on.
int8_t stick_copy[INP_AUX5];
// Bit i stands for input i, as in Transmitter.missing_inputs.
uint32_t switches_on;
// In units of 128 input steps, so a stick must move by more than 4480, about 45 % on the 10000
// scale, to count.
constexpr int STICK_MOVE = 35;
}  // namespace

const char *INPUT_SourceName(char *buf, unsigned source) {
    return source_name(buf, source, NAME_OWN_VIRT | NAME_SWITCH_POS);
}
// The parser compares against this form, so the names it yields must stay unique among the
// sources.
const char *INPUT_SourceNameReal(char *buf, unsigned source) { return source_name(buf, source, NAME_SWITCH_POS); }
const char *INPUT_SourceNameAbbrevSwitch(char *buf, unsigned source) { return source_name(buf, source, NAME_OWN_VIRT); }
const char *INPUT_SourceNameAbbrevSwitchReal(char *buf, unsigned source) { return source_name(buf, source, 0); }

const char *INPUT_ButtonName(unsigned button) { return button <= NUM_BUTTONS ? _tr(button_names[button]) : ""; }

// Callers count k up from 0 until null comes back; target is not written then.
const char *INPUT_MapSourceName(unsigned k, unsigned *target) {
    if (k >= NUM_ALIASES) return nullptr;
    *target = source_aliases[k].target;
    return source_aliases[k].name;
}

int mapstrcasecmp(const char *a, const char *b) {
    for (;; a++, b++) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
        // undefined.
        int ca = tolower(static_cast<unsigned char>(*a));
        int cb = tolower(static_cast<unsigned char>(*b));
        if (ca == '_') ca = ' ';
        if (cb == '_') cb = ' ';
        if (ca != cb) return ca - cb;
        // Both strings end here, as ca and cb are already known to be equal.
        if (!ca) return 0;
    }
}

// Tries the current source names, then the stick names, then the aliases, and the first match
// wins. "!LEFT_V" gives 2 with bit 7 set, 0x82.
uint8_t INPUT_ParseSourceName(const char *name) {
    uint8_t inv = 0;
    if (*name == '!') {
        inv = SRC_INVERT;
        name++;
    }
    char buf[INPUT_NAME_SIZE];
    // Without the stock switches, their names are the old names of SW A and SW D positions.
    const bool stock_missing = (Transmitter.missing_inputs & STOCK_SWITCH_BITS) == STOCK_SWITCH_BITS;
    // Set when the name is that of a stock switch this transmitter lacks. The stick names are then
    // passed over and the alias table decides, so HOLD1 becomes INP_SWD1 and FMODE0 becomes
    // INP_SWA0. If even one of the four is present, HOLD1 stays input 8.
    bool matched_stock = false;
    for (unsigned i = 0; i <= SRC_LAST; i++) {
        if (mapstrcasecmp(name, INPUT_SourceNameReal(buf, i)) != 0) continue;
        if (stock_missing && i >= INP_HOLD0 && i <= INP_FMOD1) {
            matched_stock = true;
            break;
        }
        // "None" has nothing to invert: an inverted 0 would not mark an empty slot.
        return i ? static_cast<uint8_t>(i | inv) : 0;
    }
    if (!matched_stock) {
        for (unsigned i = 0; i < NUM_STICKS; i++)
            if (mapstrcasecmp(name, tx_stick_names[i]) == 0) return static_cast<uint8_t>((i + 1) | inv);
    }
    for (const SourceAlias &a : source_aliases)
        if (mapstrcasecmp(name, a.name) == 0) return static_cast<uint8_t>(a.target | inv);
    return 0;
}

// Takes a full source byte and ignores the invert bit: 0x8c is input 12, SW A position 1. Gives -1
// for whatever is not a switch.
int INPUT_SwitchPos(unsigned source) {
    const unsigned num = SRC_NUM(static_cast<uint8_t>(source));
    if (source > 0xff || num < 1 || num > NUM_INPUTS) return -1;
    return input_names[num].pos;
}

// Gives the highest position present plus 1, not a count of those present, so a gap in the middle
// still counts. The given position is taken as present, and only higher ones are looked up. Other
// sources give 0.
int INPUT_NumSwitchPos(unsigned source) {
    const int pos = INPUT_SwitchPos(source);
    if (pos < 0) return 0;
    const unsigned num = SRC_NUM(static_cast<uint8_t>(source));
    int last = pos;
    for (unsigned i = num + 1; i <= NUM_INPUTS && strcmp(input_names[i].base, input_names[num].base) == 0; i++)
        if (!INPUT_IsMissing(i)) last = input_names[i].pos;
    return last + 1;
}

// Subtracting from the whole byte keeps the invert bit: 0x8d, position 2 of SW A, becomes 0x8b.
unsigned INPUT_GetFirstSwitch(unsigned source) {
    const int pos = INPUT_SwitchPos(source);
    return pos > 0 ? source - static_cast<unsigned>(pos) : source;
}

// Expects a plain number, as an inverted byte is above 30 and counts as present. The range test
// comes first and also keeps the shift below 32.
int INPUT_IsMissing(unsigned source) {
    return source >= 1 && source <= NUM_INPUTS && (Transmitter.missing_inputs & (1u << source));
}

// Moves a source already stepped by one to the first position of a switch. Forward from 11, the
// step gives 12, which lies inside SW A, so the result is 14.
unsigned INPUT_GetAbbrevSource(unsigned old_source, unsigned new_source, int direction) {
    if (new_source == old_source || new_source == 0) return new_source;
    const int step = direction > 0 ? 1 : -1;
    // Each turn leaves a switch or moves past a missing input, so the inputs run out long before this.
    for (int guard = 0; guard < NUM_SOURCES; guard++) {
        const int pos = INPUT_SwitchPos(new_source);
        if (pos > 0) {
            const unsigned first = new_source - static_cast<unsigned>(pos);
            // Forward: the input after the switch's last position. Counting only the positions
            // present would, for a switch missing all but its first, land back inside it.
            new_source = direction <= 0 ? first : switch_end(first);
        }
        // A switch whose first position is missing is passed over whole: going forward with 14
        // missing, 15 is tried next and leads to 17.
        if (!INPUT_IsMissing(new_source)) break;
        new_source = static_cast<unsigned>(static_cast<int>(new_source) + step);
    }
    return new_source;
}

// The invert bit rides along unchanged, and changed compares bare numbers. A null changed is
// allowed.
uint8_t INPUT_SelectSource(uint8_t current, int8_t direction, uint8_t *changed) {
    const unsigned num = step_source(SRC_NUM(current), direction);
    if (changed) *changed = num != SRC_NUM(current);
    return static_cast<uint8_t>(num | (current & SRC_INVERT));
}

// Backward from 14, the step gives 13 and the snap then gives 11.
uint8_t INPUT_SelectAbbrevSource(uint8_t current, int8_t direction) {
    const unsigned num = step_source(SRC_NUM(current), direction);
    return static_cast<uint8_t>(INPUT_GetAbbrevSource(current, num, direction));
}

// Takes only the number from new_source; inversion remains as set in current.
uint8_t INPUT_SelectInput(uint8_t current, uint8_t new_source, uint8_t *changed) {
    if (changed) *changed = SRC_NUM(new_source) != SRC_NUM(current);
    return static_cast<uint8_t>(SRC_NUM(new_source) | (current & SRC_INVERT));
}

// Reports at most one input per call, the lowest numbered that qualifies. A switch reports when it
// turns on, and again only after a pass has seen it off.
void INPUT_CheckChanges(void) {
    unsigned candidate = 0;
    int32_t value = 0;
    uint32_t on = 0;
    for (unsigned i = 1; i <= NUM_INPUTS; i++) {
        // What selectors never offer must not be picked by moving it either.
        if (INPUT_IsMissing(i)) continue;
        const int32_t v = CHAN_ReadInput(static_cast<int>(i));
        if (is_stick_or_knob(i)) {
            // Full deflection of 10000 becomes 78 and -10000 becomes -79, so the result fits in an
            // int8_t.
            const int8_t coarse = static_cast<int8_t>(v >> 7);
            // The copy is refreshed only on a report, so slow movement adds up until it passes the
            // threshold, and a second stick moved in the same pass is still seen next time.
            if (!candidate && abs(coarse - stick_copy[i - 1]) > STICK_MOVE) {
                // The value was read by physical input, while the GUI is given the logical source:
                // in mode 2, moving input 2 reports 3.
                candidate = MIXER_MapChannel(i);
                value = v;
                stick_copy[i - 1] = coarse;
            }
        } else if (v > 0) {
            on |= 1u << i;
            if (!candidate && !(switches_on & (1u << i))) {
                candidate = i;
                value = 10000;
            }
        }
    }
    switches_on = on;
    if (candidate) GUI_HandleInput(static_cast<int>(candidate), value);
}
