// Throttle hold of the standard mixer mode: the throttle channel's safety switch, which forces the
// throttle to the hold position while the "Thr hold" switch is away from its position 0.
#include "config/language.h"
#include "mixer/mixer_standard.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
constexpr int VALUE_X = 75, VALUE_W = 40;
constexpr int16_t HOLD_DEFAULT = -110;
constexpr int HOLD_MIN = -200, HOLD_MAX = 200;

struct ThroHoldObjs {
    PageLabelRow hold;
    PageLabelRow position;
};

// Null when the mapped throttle channel isn't an output channel. Each user of the result tests it
// before reading the limit.
Limit *throttle_limit() {
    const unsigned ch = mapped_std_channels.thro;
    return ch < NUM_OUT_CHANNELS ? &Model.limits[ch] : nullptr;
}

// While hold is off the step is ignored, so the stored position can't be changed unseen.
const char *position_value(GuiObject *, int8_t step, void *) {
    Limit *limit = throttle_limit();
    if (!limit || !limit->safetysw) return _tr("Off");
    limit->safetyval = static_cast<int16_t>(STDPAGE_Step(limit->safetyval, HOLD_MIN, HOLD_MAX, step, nullptr));
    return STDPAGE_Print("%d", limit->safetyval);
}

const char *hold_value(GuiObject *, int8_t step, void *) {
    Limit *limit = throttle_limit();
    if (!limit) return _tr("Off");
    uint8_t changed = 0;
    const bool on = STDPAGE_Step(limit->safetysw ? 1 : 0, 0, 1, step, &changed, 1);
    if (changed) {
        const uint8_t slot = mapped_std_channels.switches[SWITCHFUNC_HOLD];
        // A hold switch slot of 0 counts as none assigned: turning hold on then stores 0 and the
        // row still reads "Off".
        limit->safetysw = on && slot ? static_cast<uint8_t>(SRC_NUM(slot) | SRC_INVERT) : 0;
        // A position of 0 counts as not set, so turning hold on replaces it with -110; any other
        // stored position is kept.
        if (limit->safetysw && !limit->safetyval) limit->safetyval = HOLD_DEFAULT;
        GuiTextSelect &position = PAGE_Objects<ThroHoldObjs>().position.value;
        // The position row's text and usability both depend on the switch, so it is updated here.
        GUI_TextSelectEnable(&position, limit->safetysw != 0);
        _GUI_Redraw(&position.header);
    }
    return limit->safetysw ? _tr("On") : _tr("Off");
}
}  // namespace

void PAGE_ThroHoldInit(int8_t) {
    PAGE_StartPage(_tr("Throttle hold"), PAGE_ExitToMenu);
    ThroHoldObjs &objs = PAGE_Objects<ThroHoldObjs>();
    GUI_SetSelected(STDPAGE_ShowRow(&objs.hold, 0, VALUE_X, VALUE_W, _tr("Thr hold"), nullptr, hold_value, nullptr));
    STDPAGE_ShowRow(&objs.position, 1, VALUE_X, VALUE_W, _tr("Hold position"), nullptr, position_value, nullptr);
    const Limit *limit = throttle_limit();
    // Gives the position row the same state that hold_value() later maintains, as nothing has
    // changed yet to trigger it.
    GUI_TextSelectEnable(&objs.position.value, limit && limit->safetysw);
}
