// The model page's configuration sub-pages: the helicopter's swash, the protocol's options and the
// PPM input. Each is a list of label and value rows editing the model in place; Exit goes back to
// the model page.
#include <string.h>

#include "config/language.h"
#include "config/model.h"
#include "core/misc.h"
#include "core/printf.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/model_page.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "protocol/protocol.h"

namespace {
constexpr int VALUE_X = 63, VALUE_W = 60;

struct ConfigObjs {
    PageList list;
};
// Outlives the call that opens the page: the row callbacks read it on later draws and steps.
// show() clears only the objects, so the entry functions can fill this first.
struct ConfigState {
    OptionTable options;  // the protocol options page's table
    PageSource trainer_switch;
};

ConfigObjs &objs() { return PAGE_Objects<ConfigObjs>(); }
ConfigState &state() { return PAGE_Mem<ConfigState>(); }

// Carries a small integer in a callback's data pointer; from_data() turns it back, and the pointer
// is never dereferenced.
void *as_data(int v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }
int from_data(const void *data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// The text lives in the shared tempstring, so it holds only until something else prints there.
const char *print_number(int value) {
    tfp_snprintf(tempstring, sizeof tempstring, "%d", value);
    return tempstring;
}

// Exit goes back to the model page; the other buttons go on to the list.
unsigned config_buttons(uint32_t buttons, uint8_t flags, void *) {
    // Returning 1 ends the handling here, so events that are neither a press nor a long press
    // don't reach the list.
    if (!(flags & (BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS))) return 1;
    if (!(buttons & BUTTON_MASK(BUT_EXIT))) return 0;
    PAGE_ModelInit(-1);
    return 1;
}

// Common start of the three sub-pages. The objects are zeroed before the list is built in them.
// With 0 rows only the title shows, as for an airplane or a multirotor.
void show(const char *title, int rows, PageListRowCallback row_cb) {
    PAGE_StartSubPage(title, config_buttons);
    memset(&objs(), 0, sizeof objs());
    if (rows > 0) PAGE_ShowLabelList(&objs().list, rows, VALUE_X, VALUE_W, row_cb, nullptr, 0);
}

// ---- Swash ---------------------------------------------------------------------------------------

enum SwashRow { SWASH_TYPE, SWASH_ELE_INV, SWASH_AIL_INV, SWASH_COL_INV, SWASH_ELE_MIX, SWASH_AIL_MIX, SWASH_COL_MIX, SWASH_ROWS };
// Indexed by SwashRow, so the order must follow the enum.
constexpr const char *swash_labels[SWASH_ROWS] = {_tr_noop("SwashType"), _tr_noop("ELE Inv"), _tr_noop("AIL Inv"),
                                                  _tr_noop("COL Inv"),   _tr_noop("ELE Mix"), _tr_noop("AIL Mix"),
                                                  _tr_noop("COL Mix")};
// Indexed by the row's distance from SWASH_ELE_INV: elevator, aileron, collective, in the order of
// the rows.
constexpr uint8_t invert_bits[] = {SWASH_INV_ELEVATOR, SWASH_INV_AILERON, SWASH_INV_COLLECTIVE};
constexpr uint8_t mix_entries[] = {1, 0, 2};  // elevator, aileron, collective in swashmix

const char *swash_type_value(GuiObject *, int8_t dir, void *) {
    Model.swash_type = static_cast<SwashType>(GUI_TextSelectHelper(Model.swash_type, 0, SWASH_TYPE_LAST - 1, dir, 1, 1));
    return MIXER_SwashType(Model.swash_type);
}

// A step up sets the bit and a step down clears it, so repeating a step in the same direction
// changes nothing. With dir 0 the value is only shown.
const char *invert_value(GuiObject *, int8_t dir, void *data) {
    const uint8_t bit = invert_bits[from_data(data)];
    if (dir > 0) Model.swash_invert |= bit;
    if (dir < 0) Model.swash_invert &= static_cast<uint8_t>(~bit);
    return _tr(Model.swash_invert & bit ? "Inverted" : "Normal");
}

// Enter toggles the bit whatever its state; the redraw is needed for the row to show the new text.
void invert_press(GuiObject *obj, void *data) {
    Model.swash_invert ^= invert_bits[from_data(data)];
    _GUI_Redraw(obj);
}

// Edits the mix in place within 0..100, by 1 or by 5 for a fast step.
const char *mix_value(GuiObject *, int8_t dir, void *data) {
    uint8_t &mix = Model.swashmix[mix_entries[from_data(data)]];
    mix = static_cast<uint8_t>(GUI_TextSelectHelper(mix, 0, 100, dir, 1, 5));
    return print_number(mix);
}

// The inversion and mix rows pass an offset within their group, not the row number. For example
// "AIL Mix" is row 5, 5 - 4 gives data 1, and mix_entries[1] selects swashmix[0].
void swash_row(int absrow, PageListRow *row, void *) {
    row->label = _tr(swash_labels[absrow]);
    if (absrow == SWASH_TYPE) {
        row->value_cb = swash_type_value;
    } else if (absrow <= SWASH_COL_INV) {
        row->value_cb = invert_value;
        row->press_cb = invert_press;
        row->data = as_data(absrow - SWASH_ELE_INV);
    } else {
        row->value_cb = mix_value;
        row->data = as_data(absrow - SWASH_ELE_MIX);
    }
}

// ---- Protocol options ----------------------------------------------------------------------------

const char *option_value(GuiObject *, int8_t dir, void *data) {
    // The row number serves as both the option group's index and the index into proto_opts.
    const int n = from_data(data);
    OptionGroup g;
    // Without a group for this row the text is empty and the stored option stays untouched.
    if (!PROTOCOL_OptionGroup(state().options, static_cast<unsigned>(n), &g)) return "";
    int16_t &option = Model.proto_opts[n];
    uint8_t changed = 0;
    if (g.numeric) {
        option = static_cast<int16_t>(GUI_TextSelectHelper(option, g.min, g.max, dir, g.step, g.fast_step, &changed));
    } else {
        // A choice is stored as its index, 0..count - 1. A group with no choices gets the range
        // 0..0 instead of an upper limit of -1.
        option = static_cast<int16_t>(GUI_TextSelectHelper(option, 0, g.count ? g.count - 1 : 0, dir, 1, 1, &changed));
    }
    // The protocol sees every change as it is made.
    if (changed) PROTOCOL_SetOptions();
    // Numeric options have no value names; a choice without a name is shown as its number too.
    const char *value = g.numeric ? nullptr : PROTOCOL_OptionValue(&g, option);
    return value ? _tr(value) : print_number(option);
}

void option_row(int absrow, PageListRow *row, void *) {
    OptionGroup g;
    if (!PROTOCOL_OptionGroup(state().options, static_cast<unsigned>(absrow), &g)) return;
    row->label = _tr(g.name);
    row->value_cb = option_value;
    row->data = as_data(absrow);
}

// ---- PPM input -----------------------------------------------------------------------------------
// The numbers are written only by a step: a value a file left out of range is shown as it is.

enum PpmRow { PPM_CENTER, PPM_DELTA, PPM_THIRD, PPM_MAP_FIRST, PPM_ROWS = PPM_MAP_FIRST + MAX_PPM_IN_CHANNELS };
// The rows before the first mapping row: the two pulse widths and the channel count.
constexpr int PPM_EXTEND_ROWS = PPM_MAP_FIRST;

// Serves both pulse rows: the center runs from 1000 to 1800 and the delta from 100 to 700, in
// steps of 10 or 50.
const char *pulse_value(GuiObject *, int8_t dir, void *data) {
    const bool center = from_data(data) == PPM_CENTER;
    uint16_t &field = center ? Model.ppmin_centerpw : Model.ppmin_deltapw;
    uint8_t changed = 0;
    const int32_t v = GUI_TextSelectHelper(field, center ? 1000 : 100, center ? 1800 : 700, dir, 10, 50, &changed);
    // Testing dir keeps a plain draw from writing: a center of 950 from a file shows as 950 until
    // the pilot steps it.
    if (dir && changed) field = static_cast<uint16_t>(v);
    return print_number(field);
}

const char *num_channels_value(GuiObject *, int8_t dir, void *) {
    uint8_t changed = 0;
    const int32_t v = GUI_TextSelectHelper(Model.ppmin_num_channels, 1, MAX_PPM_IN_CHANNELS, dir, 1, 1, &changed);
    if (dir && changed) Model.ppmin_num_channels = static_cast<uint8_t>(v) & 0x3f;
    return print_number(Model.ppmin_num_channels);
}

// "channel": the output channel the PPM input replaces (none, or one the protocol sends); the
// other modes: the input it replaces.
const char *map_value(GuiObject *, int8_t dir, void *data) {
    int8_t &map = Model.ppm_map[from_data(data)];
    if (Model.ppmin_mode == PPM_IN_CHANNEL) {
        // A mapping past the model's channels is dropped, even on a plain draw: with 8 channels, a
        // stored 8 becomes -1 and shows as "None".
        if (map >= Model.num_channels) map = -1;
        map = static_cast<int8_t>(GUI_TextSelectHelper(map, -1, Model.num_channels - 1, dir, 1, 1));
        if (map < 0) return _tr("None");
        // Channels are stored from 0 and shown from 1, so 0 reads "Ch1".
        tfp_snprintf(tempstring, sizeof tempstring, _tr_format("Ch%d"), map + 1);
        return tempstring;
    }
    // Nothing mapped is source 0 here ("None").
    const uint8_t source = INPUT_SelectAbbrevSource(static_cast<uint8_t>(map < 0 ? 0 : map), dir);
    // Source 0 is stored as -1, the same "nothing mapped" value the channel mode uses; only the
    // source's number is kept.
    if (dir) map = static_cast<int8_t>(SRC_NUM(source) ? SRC_NUM(source) : -1);
    return INPUT_SourceNameAbbrevSwitch(tempstring, map < 0 ? 0 : static_cast<unsigned>(map));
}

const char *map_label(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, _tr_format("PPM%d"), from_data(data) + 1);
    return tempstring;
}

// The third row depends on the PPM mode: the number of channels in extend mode, otherwise the
// trainer switch. The rows after it each map one PPM channel, counted from 0.
void ppm_row(int absrow, PageListRow *row, void *) {
    static const char *const labels[] = {_tr_noop("Center PW"), _tr_noop("Delta PW")};
    if (absrow < PPM_THIRD) {
        row->label = _tr(labels[absrow]);
        row->value_cb = pulse_value;
        row->data = as_data(absrow);
    } else if (absrow == PPM_THIRD && Model.ppmin_mode == PPM_IN_EXTEND) {
        row->label = _tr("Num Channels");
        row->value_cb = num_channels_value;
    } else if (absrow == PPM_THIRD) {
        row->label = _tr("Trainer Sw");
        row->value_cb = PAGE_SourceValue;
        row->input_cb = PAGE_SourceInput;
        row->press_cb = PAGE_SourceInvert;
        // Points into the page's state, which MODELTRAIN_Config() must have filled before the list
        // is built.
        row->data = &state().trainer_switch;
    } else {
        row->label_cb = map_label;
        row->value_cb = map_value;
        row->data = as_data(absrow - PPM_MAP_FIRST);
    }
}
}  // namespace

void MODELPAGE_Config(void) {
    static const char *const titles[MODELTYPE_LAST] = {_tr_noop("Helicopter"), _tr_noop("Airplane"),
                                                        _tr_noop("Multirotor")};
    // An out-of-range type is treated as a helicopter, which keeps the title index valid and shows
    // the swash rows.
    const ModelType type = Model.type < MODELTYPE_LAST ? Model.type : MODELTYPE_HELI;
    show(_tr(titles[type]), type == MODELTYPE_HELI ? SWASH_ROWS : 0, swash_row);
}

void MODELPROTO_Config(void) {
    ConfigState &s = state();
    // Must be set before show(): the row count and the row callbacks all work from this table.
    s.options = PROTOCOL_GetOptions();
    // An unknown protocol number falls back to PROTOCOL_NONE, so ProtocolNames is never indexed
    // past its protocols.
    const unsigned protocol = Model.protocol < PROTOCOL_COUNT ? Model.protocol : unsigned{PROTOCOL_NONE};
    show(ProtocolNames[protocol], static_cast<int>(PROTOCOL_OptionCount(s.options)), option_row);
}

void MODELTRAIN_Config(void) {
    ConfigState &s = state();
    // The selector holds a pointer to Model.train_sw, so it edits the model directly.
    s.trainer_switch = PageSource{&Model.train_sw, nullptr, nullptr};
    const char *title = Model.ppmin_mode == PPM_IN_CHANNEL ? _tr_noop("Trainer Cfg (Channel)")
                        : Model.ppmin_mode == PPM_IN_STICK ? _tr_noop("Trainer Cfg (Stick)")
                                                           : _tr_noop("PPMIn Cfg (Extend)");
    // Extend mode stops before the mapping rows; the other modes add one for each of the
    // MAX_PPM_IN_CHANNELS inputs.
    show(_tr(title), Model.ppmin_mode == PPM_IN_EXTEND ? PPM_EXTEND_ROWS : PPM_ROWS, ppm_row);
}
