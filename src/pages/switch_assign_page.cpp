// Switch assignment of the standard mixer mode: which switch drives the flight modes, the throttle
// hold, the gyro sense and each dual rate. The choices are edited here and applied with Enter, which
// rebuilds the role mixers for them; Exit leaves without applying.
#include "config/language.h"
#include "core/misc.h"
#include "core/music.h"
#include "mixer/mixer_standard.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
constexpr const char *slot_names[SWITCHFUNC_LAST] = {
    _tr_noop("Fly mode"),     _tr_noop("Thr hold"),     _tr_noop("Gyro sense"),
    _tr_noop("D/R&Exp -AIL"), _tr_noop("D/R&Exp -ELE"), _tr_noop("D/R&Exp -RUD"),
};
constexpr int VALUE_X = 77, VALUE_W = 46;

struct SwitchAssignObjs {
    PageList list;
};

// The edited slots, each the first position of its switch.
uint8_t switch_idx[SWITCHFUNC_LAST];

// One whole switch further (inputs the transmitter lacks skipped), never off the switches: below
// the first one is the first one, past the last one stays.
bool is_switch(uint8_t source) { return source >= INP_HOLD0 && source <= INP_LAST; }
uint8_t first_switch() { return INPUT_SelectAbbrevSource(INP_HOLD0 - 1, 1); }

uint8_t step_switch(uint8_t current, int8_t step) {
    const uint8_t next = INPUT_SelectAbbrevSource(current, step);
    if (next < INP_HOLD0) return first_switch();
    if (next > INP_LAST) return is_switch(current) ? current : first_switch();
    return next;
}

const char *switch_value(GuiObject *, int8_t step, void *data) {
    uint8_t &sw = switch_idx[STDPAGE_Index(data)];
    if (step) sw = step_switch(sw, step);
    return INPUT_SourceNameAbbrevSwitch(tempstring, sw);
}

void slot_row(int absrow, PageListRow *row, void *) {
    row->label = _tr(slot_names[absrow]);
    row->value_cb = switch_value;
    row->data = STDPAGE_Data(absrow);
}

void apply(void) {
    MUSIC_Play(MUSIC_SAVING);
    StdMixerChannels &m = mapped_std_channels;
    for (int i = 0; i < SWITCHFUNC_LAST; i++) m.switches[i] = switch_idx[i];
    // A throttle hold in use follows its switch.
    if (m.thro < NUM_OUT_CHANNELS && Model.limits[m.thro].safetysw) {
        const uint8_t hold = m.switches[SWITCHFUNC_HOLD];
        Model.limits[m.thro].safetysw = hold ? static_cast<uint8_t>(SRC_NUM(hold) | SRC_INVERT) : 0;
    }
    STDMIXER_SaveSwitches();
    BUTTON_InterruptLongPress();  // once for a held Enter
}

unsigned switch_buttons(uint32_t buttons, uint8_t flags, void *data) {
    if (PAGE_IsPress(buttons, flags, BUT_ENTER)) {
        apply();
        return 1;
    }
    return PAGE_ExitToMenu(buttons, flags, data);
}
}  // namespace

void PAGE_SwitchAssignInit(int8_t) {
    STDMIXER_InitSwitches();
    for (int i = 0; i < SWITCHFUNC_LAST; i++)
        switch_idx[i] = static_cast<uint8_t>(INPUT_GetFirstSwitch(mapped_std_channels.switches[i]));
    PAGE_StartPage(_tr("Press ENT to change"), switch_buttons);
    PAGE_ShowLabelList(&PAGE_Objects<SwitchAssignObjs>().list, SWITCHFUNC_LAST, VALUE_X, VALUE_W, slot_row, nullptr, 0);
}
