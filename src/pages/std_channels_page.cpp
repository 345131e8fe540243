// The channel lists of the standard mixer mode: Reverse, Subtrim and Fail-safe. One list of the
// transmitted channels, each row a field of the channel's limit, edited as the limit editor edits it.
#include "config/language.h"
#include "pages/limit_editor.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
constexpr int VALUE_X = 58, VALUE_W = 59;

// What a list shows of each channel's limit, and what Enter does to it (nothing without toggle).
struct StandardDefs {
    const char *title;
    const char *(*value)(Limit *limit, int8_t step, uint8_t *changed);
    void (*toggle)(Limit *limit);
};
constexpr StandardDefs reverse_defs = {_tr_noop("Reverse"), MIXPAGE_LimitReverse, nullptr};
constexpr StandardDefs subtrim_defs = {_tr_noop("Subtrim"), MIXPAGE_LimitSubtrim, nullptr};
constexpr StandardDefs failsafe_defs = {_tr_noop("Fail-safe"), MIXPAGE_LimitFailsafe, MIXPAGE_LimitToggleFailsafe};

struct ChannelListObjs {
    PageList list;
};

struct ChannelListState {
    const StandardDefs *defs;
};

ChannelListState &state() { return PAGE_Mem<ChannelListState>(); }

// Channels the protocol sends past the limits have nothing to edit.
Limit *limit_of(const void *data) {
    const int channel = STDPAGE_Index(data);
    return channel >= 0 && channel < NUM_OUT_CHANNELS ? &Model.limits[channel] : nullptr;
}

const char *channel_value(GuiObject *, int8_t step, void *data) {
    Limit *limit = limit_of(data);
    if (!limit) return _tr("None");
    uint8_t changed = 0;
    return state().defs->value(limit, step, &changed);
}

void channel_toggle(GuiObject *obj, void *data) {
    Limit *limit = limit_of(data);
    if (!limit) return;
    state().defs->toggle(limit);
    _GUI_Redraw(obj);
}

void channel_row(int absrow, PageListRow *row, void *) {
    row->label_cb = STDMIX_channelname_cb;
    row->value_cb = channel_value;
    if (state().defs->toggle) row->press_cb = channel_toggle;
    row->data = STDPAGE_Data(absrow);
}

// The generic channel list: one row per transmitted channel, its label and its selector.
void STANDARD_Init(const StandardDefs *defs) {
    state().defs = defs;
    PAGE_StartPage(_tr(defs->title), PAGE_ExitToMenu);
    PAGE_ShowLabelList(&PAGE_Objects<ChannelListObjs>().list, Model.num_channels, VALUE_X, VALUE_W, channel_row,
                       nullptr, 0);
}
}  // namespace

void PAGE_ReverseInit(int8_t) { STANDARD_Init(&reverse_defs); }
void PAGE_SubtrimInit(int8_t) { STANDARD_Init(&subtrim_defs); }
void PAGE_FailSafeInit(int8_t) { STANDARD_Init(&failsafe_defs); }
