// The limit editor of one output channel: reverse, fail-safe, safety switch and value, end points,
// scales, sub-trim and speed. It edits the copy in the mixer page's state; the page event writes a
// changed copy into the model, so every change acts at once. "Revert" brings back the limit as the
// editor found it.
#include "pages/limit_editor.h"

#include <stdlib.h>

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/button.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/mixer_page.h"

namespace {
constexpr int REVERT_X = 94, REVERT_W = 34;
constexpr int VALUE_X = 58, VALUE_W = 62;

struct LimitObjs {
    GuiButton revert;
    PageList list;
};

// The common shape of the row steppers, which lets the table hold this file's own and the shared
// MIXPAGE ones alike.
typedef const char *(*LimitValue)(Limit *limit, int8_t step, uint8_t *changed);

// The text lives in the shared tempstring, so it lasts only until the next call that prints there.
const char *print_int(int v) {
    tfp_snprintf(tempstring, sizeof tempstring, "%d", v);
    return tempstring;
}

// Works for fields of different integer types. The result is cast back to the field's type, so min
// and max must fit it or the stored value would wrap.
template <typename Field>
const char *step_field(Field *field, int min, int max, int8_t step, uint8_t *changed) {
    const int v = GUI_TextSelectHelper(*field, min, max, step, 1, 5, changed);
    *field = static_cast<Field>(v);
    return print_int(v);
}

const char *safe_val(Limit *l, int8_t step, uint8_t *changed) { return step_field(&l->safetyval, -150, 150, step, changed); }
const char *max_limit(Limit *l, int8_t step, uint8_t *changed) { return step_field(&l->max, 0, 250, step, changed); }
const char *scale_pos(Limit *l, int8_t step, uint8_t *changed) { return step_field(&l->scalar, 1, 250, step, changed); }
const char *speed(Limit *l, int8_t step, uint8_t *changed) { return step_field(&l->speed, 0, 250, step, changed); }

// The stored magnitude, shown negative.
const char *min_limit(Limit *l, int8_t step, uint8_t *changed) {
    // Stepping up shrinks the stored magnitude: 100 shows as -100, and one step up gives -99 and
    // stores 99.
    const int v = GUI_TextSelectHelper(-l->min, -250, 0, step, 1, 5, changed);
    l->min = static_cast<uint8_t>(-v);
    return print_int(v);
}

// 0 means "as the positive scale": shown as that, and stored again when chosen.
const char *scale_neg(Limit *l, int8_t step, uint8_t *changed) {
    // With a positive scale of 100 and a stored 0, the row shows 100. A step down stores 99; a
    // step back up reaches 100 again and stores 0, so the negative scale once more follows later
    // changes of the positive one.
    const int shown = l->scalar_neg ? l->scalar_neg : l->scalar;
    const int v = GUI_TextSelectHelper(shown, 1, 250, step, 1, 5, changed);
    l->scalar_neg = static_cast<uint8_t>(v == l->scalar ? 0 : v);
    return print_int(v);
}

// A VALUE row uses the table's value and toggle functions. A SOURCE row leaves both null and gets
// the page's source selector instead.
enum class RowKind : uint8_t { VALUE, SOURCE };

struct LimitRow {
    const char *label;
    const char *label_part;  // the "%s" of a label with one
    RowKind kind;
    LimitValue value;
    void (*toggle)(Limit *limit);  // Enter, or null
};
// Index of the "Safe Val" row in the table below. The static_assert after the table stops the
// build if rows are moved without updating it, since otherwise the wrong row would be disabled.
constexpr int SAFE_VAL_ROW = 3;
constexpr LimitRow limit_rows[] = {
    {_tr_noop("Reverse"), nullptr, RowKind::VALUE, MIXPAGE_LimitReverse, MIXPAGE_LimitToggleReverse},
    {_tr_noop("Fail-safe"), nullptr, RowKind::VALUE, MIXPAGE_LimitFailsafe, MIXPAGE_LimitToggleFailsafe},
    {_tr_noop("Safety"), nullptr, RowKind::SOURCE, nullptr, nullptr},
    {_tr_noop("Safe Val"), nullptr, RowKind::VALUE, safe_val, nullptr},
    {_tr_noop("Min Limit"), nullptr, RowKind::VALUE, min_limit, nullptr},
    {_tr_noop("Max Limit"), nullptr, RowKind::VALUE, max_limit, nullptr},
    {_tr_noop("Scale%s"), "-", RowKind::VALUE, scale_neg, nullptr},
    {_tr_noop("Scale%s"), "+", RowKind::VALUE, scale_pos, nullptr},
    {_tr_noop("Subtrim"), nullptr, RowKind::VALUE, MIXPAGE_LimitSubtrim, nullptr},
    {_tr_noop("Speed"), nullptr, RowKind::VALUE, speed, nullptr},
};
constexpr int NUM_ROWS = sizeof limit_rows / sizeof limit_rows[0];
static_assert(limit_rows[SAFE_VAL_ROW].value == safe_val, "the row the safety source enables");

LimitObjs &objs() { return PAGE_Objects<LimitObjs>(); }
Limit &limit() { return MIXPAGE_State().setup.limit; }
int row_of(const void *data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }
bool has_safety() { return SRC_NUM(limit().safetysw) != 0; }

// Every edit ends here. The flag tells the page event to write the copy to the model, and the
// whole list is refreshed because one field can affect another row: the positive scale shows in
// the negative one, and the safety source enables the safety value.
void mark_changed() {
    MIXPAGE_State().limit_changed = 1;
    PAGE_ListRefresh(&objs().list);
}

const char *row_label(GuiObject *, const void *data) {
    const LimitRow &r = limit_rows[row_of(data)];
    // The translated label serves as the format, so both scale rows share "Scale%s" and differ
    // only in the sign put in.
    tfp_snprintf(tempstring, sizeof tempstring, _tr_format(r.label), r.label_part);
    return tempstring;
}

const char *row_value(GuiObject *, int8_t step, void *data) {
    uint8_t changed = 0;
    const char *text = limit_rows[row_of(data)].value(&limit(), step, &changed);
    if (changed) mark_changed();
    return text;
}

void row_toggle(GuiObject *obj, void *data) {
    // Called only for rows with a toggle, as limit_row sets the press callback for no others. A
    // toggle flips a flag each time, so the change is marked without a check.
    limit_rows[row_of(data)].toggle(&limit());
    _GUI_Redraw(obj);
    mark_changed();
}

// Without a safety source there is no safety value.
void safety_changed(void *) {
    // Cleared before the refresh, so the row that is now disabled shows 0 and not the old value.
    if (!has_safety()) limit().safetyval = 0;
    mark_changed();
}

void limit_row(int absrow, PageListRow *row, void *) {
    if (absrow < 0 || absrow >= NUM_ROWS) return;
    const LimitRow &r = limit_rows[absrow];
    row->data = reinterpret_cast<void *>(static_cast<intptr_t>(absrow));
    if (r.label_part)
        row->label_cb = row_label;
    else
        row->label = _tr(r.label);
    if (r.kind == RowKind::SOURCE) {
        // The source record sits in the page state because the row keeps a pointer to it after
        // this function returns.
        PageSource &source = MIXPAGE_State().sources[0];
        source = PageSource{&limit().safetysw, safety_changed, nullptr};
        row->value_cb = PAGE_SourceValue;
        row->input_cb = PAGE_SourceInput;
        row->press_cb = PAGE_SourceInvert;
        // The label's callback (none here) and the selector's share the row's data.
        row->data = &source;
        // Leaves before row_value is set: the data is now a pointer, which row_of would misread as
        // a table index.
        return;
    }
    row->value_cb = row_value;
    if (r.toggle) row->press_cb = row_toggle;
    row->disabled = absrow == SAFE_VAL_ROW && !has_safety();
}

void revert(GuiObject *, const void *) {
    MixerPageState &s = MIXPAGE_State();
    s.setup.limit = s.origin_limit;
    // Written to the model at once, so the change flag is cleared below and the page event has
    // nothing left to write.
    MIXER_SetLimit(s.setup.channel, &s.origin_limit);
    s.limit_changed = 0;
    PAGE_ListRefresh(&objs().list);
    GUI_RedrawAllObjects();
}

const char *revert_text(GuiObject *, const void *) { return _tr("Revert"); }

unsigned limit_buttons(uint32_t buttons, uint8_t flags, void *) {
    // Other buttons return 0 and stay unhandled here. Exit is consumed for its release too, but
    // only the other events go back to the list.
    if (!(buttons & BUTTON_MASK(BUT_EXIT))) return 0;
    if (!(flags & BUTTON_EV_RELEASE)) MIXPAGE_ShowList();
    return 1;
}
}  // namespace

const char *MIXPAGE_LimitReverse(Limit *l, int8_t step, uint8_t *changed) {
    // Comparing the flags before and after means a step up on an already reversed channel reports
    // no change.
    const uint8_t before = l->flags;
    if (step > 0) l->flags |= CH_REVERSE;
    if (step < 0) l->flags &= static_cast<uint8_t>(~CH_REVERSE);
    *changed = l->flags != before;
    return (l->flags & CH_REVERSE) ? _tr("Reversed") : _tr("Normal");
}

void MIXPAGE_LimitToggleReverse(Limit *l) { l->flags ^= CH_REVERSE; }

const char *MIXPAGE_LimitFailsafe(Limit *l, int8_t step, uint8_t *changed) {
    *changed = 0;
    // Steps are ignored while the fail-safe is off, and the stored value stays, so switching it on
    // again brings the old number back.
    if (!(l->flags & CH_FAILSAFE_EN)) return _tr("Off");
    return step_field(&l->failsafe, -125, 125, step, changed);
}

void MIXPAGE_LimitToggleFailsafe(Limit *l) { l->flags ^= CH_FAILSAFE_EN; }

const char *MIXPAGE_LimitSubtrim(Limit *l, int8_t step, uint8_t *changed) {
    const int v = GUI_TextSelectHelper(l->subtrim, -500, 500, step, 1, 5, changed);
    l->subtrim = static_cast<int16_t>(v);
    // The sign is printed separately because the whole part loses it: -5 divided by 10 is 0, yet
    // the text must be "-0.5". Likewise, -123 gives "-12.3".
    tfp_snprintf(tempstring, sizeof tempstring, "%s%d.%d", v < 0 ? "-" : "", abs(v) / 10, abs(v) % 10);
    return tempstring;
}

void MIXPAGE_EditLimits(void) {
    MixerPageState &s = MIXPAGE_State();
    // An invalid channel returns before anything is touched, so the current screen stays as it is.
    if (s.setup.channel >= NUM_OUT_CHANNELS) return;
    s.screen = MIXSCREEN_LIMITS;
    MIXER_GetLimit(s.setup.channel, &s.setup.limit);
    // Taken before any edit can happen, as this copy is what revert restores.
    s.origin_limit = s.setup.limit;
    s.limit_changed = 0;
    MIXPAGE_ChanName(s.title, sizeof s.title, s.setup.channel);

    // The old objects go first, since the editor's own are then created in the page's shared
    // object storage.
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_SetActionCB(limit_buttons);
    GUI_SelectionNotify(nullptr);
    PAGE_ShowHeader(s.title);
    LimitObjs &o = objs();
    GUI_CreateButtonPlateText(&o.revert, REVERT_X, 0, REVERT_W, Display.metrics.header_widget_height,
                              &Display.label[LABEL_BUTTON], revert_text, revert, nullptr);
    PAGE_ShowLabelList(&o.list, NUM_ROWS, VALUE_X, VALUE_W, limit_row, nullptr, 0);
}
