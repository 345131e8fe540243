// The swash plate of the standard mixer mode: its type and the three mix values, each shown signed
// (a negative mix is the magnitude with the input's inversion bit set).
#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "core/printf.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
// These values index swash_mix, Model.swashmix and invert_bit alike, so the three must keep one
// order.
enum SwashInput : uint8_t { SWASH_AILERON, SWASH_ELEVATOR, SWASH_COLLECTIVE, SWASH_INPUTS };
constexpr uint8_t invert_bit[SWASH_INPUTS] = {SWASH_INV_AILERON, SWASH_INV_ELEVATOR, SWASH_INV_COLLECTIVE};

struct MixRow {
    const char *label;
    SwashInput input;
};
// Rows are shown in a different order from the arrays: row 0 is the elevator, which is index 1.
// Callbacks get the row number and must go through this table to reach the input.
constexpr MixRow mix_rows[] = {
    {_tr_noop("ELE Mix"), SWASH_ELEVATOR},
    {_tr_noop("AIL Mix"), SWASH_AILERON},
    {_tr_noop("PIT Mix"), SWASH_COLLECTIVE},
};
constexpr int NUM_ROWS = sizeof mix_rows / sizeof mix_rows[0];

// Indexed by swash type, with %s taking the translated "Servo". A type added without a format here
// would leave a null entry.
constexpr const char *type_formats[SWASH_TYPE_LAST] = {"1%s", "3%s 120", "3%s 120x", "3%s 140", "3%s 90"};
constexpr int TYPE_X = 60, TYPE_W = 68;
constexpr int VALUE_X = 63, VALUE_W = 60;
constexpr int MIX_MAX = 100;

struct SwashObjs {
    GuiTextSelect type;
    PageLabelRow rows[NUM_ROWS];
};

// The values shown, signed: aileron, elevator, collective (a file may hold mixes above 100 %).
int16_t swash_mix[SWASH_INPUTS];

void enable_mixes(SwashObjs &objs) {
    for (PageLabelRow &row : objs.rows) GUI_TextSelectEnable(&row.value, Model.swash_type != SWASH_TYPE_NONE);
}

const char *type_value(GuiObject *, int8_t step, void *) {
    uint8_t changed = 0;
    const int type = STDPAGE_Step(Model.swash_type, SWASH_TYPE_NONE, SWASH_TYPE_LAST - 1, step, &changed, 1);
    if (changed) {
        Model.swash_type = static_cast<SwashType>(type);
        SwashObjs &objs = PAGE_Objects<SwashObjs>();
        enable_mixes(objs);
        // The mix texts switch between "None" and their numbers with the type, so they are redrawn
        // too.
        for (PageLabelRow &row : objs.rows) _GUI_Redraw(&row.value.header);
    }
    // A type outside the table is shown as SWASH_TYPE_NONE, but the model keeps its value.
    const unsigned shown = Model.swash_type < SWASH_TYPE_LAST ? Model.swash_type : SWASH_TYPE_NONE;
    tfp_snprintf(tempstring, sizeof tempstring, type_formats[shown], _tr("Servo"));
    return tempstring;
}

const char *mix_value(GuiObject *, int8_t step, void *data) {
    // Returning before the step keeps the stored mixes unchanged while there is no swash type.
    if (Model.swash_type == SWASH_TYPE_NONE) return _tr("None");
    const SwashInput input = mix_rows[STDPAGE_Index(data)].input;
    uint8_t changed = 0;
    swash_mix[input] = static_cast<int16_t>(STDPAGE_Step(swash_mix[input], -MIX_MAX, MIX_MAX, step, &changed));
    if (changed) {
        const int v = swash_mix[input];
        // The sign is split off for the model: -30 is stored as 30 with the inversion bit set.
        // Zero clears the bit, so stepping from -1 to 0 leaves no inversion behind.
        Model.swashmix[input] = static_cast<uint8_t>(v < 0 ? -v : v);
        if (v < 0)
            Model.swash_invert |= invert_bit[input];
        else
            Model.swash_invert &= static_cast<uint8_t>(~invert_bit[input]);
    }
    return STDPAGE_Print("%d", swash_mix[input]);
}
}  // namespace

void PAGE_SwashInit(int8_t) {
    // swash_mix outlives the page, so it is reloaded from the model on each entry, before the
    // selectors that read it exist. A stored 30 with its bit set becomes -30.
    for (int i = 0; i < SWASH_INPUTS; i++) {
        const int mix = Model.swashmix[i];
        swash_mix[i] = static_cast<int16_t>(Model.swash_invert & invert_bit[i] ? -mix : mix);
    }
    PAGE_StartPage(_tr("SwashType"), PAGE_ExitToMenu);
    SwashObjs &objs = PAGE_Objects<SwashObjs>();
    GUI_SetSelected(GUI_CreateTextSelectPlate(&objs.type, TYPE_X, 0, TYPE_W, Display.metrics.header_widget_height,
                                              &Display.label[LABEL_TEXTSEL], nullptr, type_value, nullptr));
    for (int i = 0; i < NUM_ROWS; i++)
        STDPAGE_ShowRow(&objs.rows[i], i, VALUE_X, VALUE_W, _tr(mix_rows[i].label), nullptr, mix_value,
                        STDPAGE_Data(i));
    // Runs after the rows are created, since it sets the state of their selectors.
    enable_mixes(objs);
}
