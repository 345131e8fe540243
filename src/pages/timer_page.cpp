// The timer page: one screen-high item per timer (type, start or control source, reset source or
// the permanent total with its reset, countdown start or the way to set the permanent total), and
// the set page, which enters a new permanent total by hours, minutes and seconds.
#include <stdint.h>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "core/misc.h"
#include "mixer/inputs.h"
#include "mixer/mixer_standard.h"
#include "pages/dialogs.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "telemetry/timer.h"

namespace {
constexpr int VALUE_X = 58;
constexpr int VALUE_W = 64;
constexpr int LINES = 4;        // lines of a timer's item
constexpr int ITEMS_BUILT = 2;  // items a theme can show at once (one page-high item, and a part)
// In seconds: 99 * 60 = 5940, the largest start that shows as "99:00".
constexpr uint16_t MAX_START = 5940;  // 99 minutes
constexpr uint8_t START_STEP = 5, START_FAST_STEP = 30;

// Which lines are in use depends on the timer's type and the mixer mode, so code that reaches for
// a line has to check one of these first.
struct TimerItem {
    PageLabelRow line[LINES];
};

struct TimerObjs {
    GuiScrollable list;
    TimerItem item[ITEMS_BUILT];
};

// The sources point straight into Model.timer, so the shared source helpers edit the model itself.
// The drawn totals let the event handler redraw only when a whole second has passed.
struct TimerState {
    PageSource src[NUM_TIMERS];
    PageSource resetsrc[NUM_TIMERS];
    int32_t shown_seconds[NUM_TIMERS];  // the permanent totals as drawn
    bool rebuild;                       // a type changed: the item's lines change at the next event
};

// The position (GUI_ScrollableGetObjRowOffset) to return to.
uint16_t current_selected;

TimerObjs &objs() { return PAGE_Objects<TimerObjs>(); }
TimerState &state() { return PAGE_Mem<TimerState>(); }

// The timer's index itself travels in the callback pointer, and timer_of() turns it back. The
// pointer must never be followed; for timer 0 it is null.
void *as_data(unsigned v) { return reinterpret_cast<void *>(static_cast<uintptr_t>(v)); }
uint8_t timer_of(const void *data) { return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(data)); }

bool proportional(uint8_t type) { return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP; }
bool countdown(uint8_t type) { return type == TIMER_COUNTDOWN || type == TIMER_COUNTDOWN_PROP; }
// A helicopter in the standard mixer mode starts its timers only from the throttle channel.
bool throttle_only() { return Model.mixer_mode == MIXER_STANDARD && Model.type == MODELTYPE_HELI; }

// Change callback of the page's sources: a timer starts afresh when what controls or resets it is
// changed.
void timer_changed(void *data) { TIMER_Reset(timer_of(data)); }

// ---- Line 1: the type ----

const char *name_text(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, _tr_format("Timer%d"), timer_of(data) + 1);
    return tempstring;
}

// Does nothing for the same type, so merely drawing the row doesn't reset the timer. The rebuild
// is only noted, because this runs inside a callback of a row that the rebuild would replace.
void set_type(uint8_t timer, uint8_t type) {
    Timer &t = Model.timer[timer];
    if (t.type == type) return;
    t.type = type;
    TIMER_Reset(timer);
    state().rebuild = true;
}

// Serves for drawing and for changing: the type goes through the helper with the step, and
// set_type() sorts out whether it differs. A type without a name shows as an empty text.
const char *type_value(GuiObject *, int8_t step, void *data) {
    const uint8_t timer = timer_of(data);
    const Timer &t = Model.timer[timer];
    set_type(timer, static_cast<uint8_t>(GUI_TextSelectHelper(t.type, 0, TIMER_LAST - 1, step, 1, 1)));
    const char *name = TIMER_TypeName(t.type);
    return name ? _tr(name) : "";
}

void type_pressed(GuiObject *, void *data) {
    const uint8_t timer = timer_of(data);
    // The remainder wraps the last type round to 0, so pressing steps through the types in a
    // circle.
    set_type(timer, static_cast<uint8_t>((Model.timer[timer].type + 1) % TIMER_LAST));
}

// ---- Line 2: the start (or control) source ----

const char *switch_label(GuiObject *, const void *data) {
    return proportional(Model.timer[timer_of(data)].type) ? _tr("Control") : _tr("Switch");
}

// Ordinary models leave the choice to the shared source helper. For a helicopter in standard mode
// it is a choice of two, handled here.
const char *switch_value(GuiObject *obj, int8_t step, void *data) {
    const uint8_t timer = timer_of(data);
    if (!throttle_only()) return PAGE_SourceValue(obj, step, &state().src[timer]);
    // None or the throttle channel, with the inversion kept.
    uint8_t &src = Model.timer[timer].src;
    if (step) {
        // A step up picks the throttle channel and a step down picks none, whatever the size of
        // the step. Repeating a step in the same direction gives the same source and so doesn't
        // reset the timer.
        const uint8_t number = step > 0 ? static_cast<uint8_t>(SRC_CHANNEL_FIRST + mapped_std_channels.thro) : 0;
        const uint8_t next = static_cast<uint8_t>((src & SRC_INVERT) | number);
        if (next != src) {
            src = next;
            TIMER_Reset(timer);
        }
    }
    return INPUT_SourceName(tempstring, src);
}

// With the throttle-only choice a moved input is ignored, as it could select a source that is not
// allowed there.
void switch_input(GuiObject *obj, int input, int32_t value, void *data) {
    if (!throttle_only()) PAGE_SourceInput(obj, input, value, &state().src[timer_of(data)]);
}

void switch_pressed(GuiObject *obj, void *data) { PAGE_SourceInvert(obj, &state().src[timer_of(data)]); }

// ---- Line 3: the permanent total and its reset, or the reset source ----

const char *total_text(GuiObject *, const void *data) { return TIMER_SetString(tempstring, TIMER_GetValue(timer_of(data))); }

// The total isn't cleared here; the press only opens the dialog for this timer.
void reset_pressed(GuiObject *, const void *data) { PAGE_ShowResetPermTimerDialog(_tr("Timers"), timer_of(data)); }

const char *resetsrc_value(GuiObject *obj, int8_t step, void *data) {
    return PAGE_SourceValue(obj, step, &state().resetsrc[timer_of(data)]);
}
void resetsrc_input(GuiObject *obj, int input, int32_t value, void *data) {
    PAGE_SourceInput(obj, input, value, &state().resetsrc[timer_of(data)]);
}
void resetsrc_pressed(GuiObject *obj, void *data) { PAGE_SourceInvert(obj, &state().resetsrc[timer_of(data)]); }

// ---- Line 4: the countdown start, or setting the permanent total ----

const char *start_value(GuiObject *, int8_t step, void *data) {
    const uint8_t timer = timer_of(data);
    Timer &t = Model.timer[timer];
    uint8_t changed = 0;
    // Steps by 5 seconds, or by 30 when fast, within 0 to 5940. A new start resets the timer so
    // that it counts from there.
    t.time = static_cast<uint16_t>(GUI_TextSelectHelper(t.time, 0, MAX_START, step, START_STEP, START_FAST_STEP, &changed));
    if (changed) TIMER_Reset(timer);
    // 125 seconds gives 125 / 60 = 2 and 125 % 60 = 5, shown as "02:05".
    tfp_snprintf(tempstring, sizeof tempstring, "%02d:%02d", t.time / 60, t.time % 60);
    return tempstring;
}

const char *set_text(GuiObject *, const void *) { return _tr("Set to"); }
void set_pressed(GuiObject *, const void *data) { PAGE_ChangeByID(PAGEID_SETTIMER, static_cast<int8_t>(timer_of(data))); }

// ---- The list ----

int timer_item(int absrow, int relrow, int y, void *) {
    // relrow picks the storage and absrow the timer. Only ITEMS_BUILT items have storage, so a row
    // beyond them is refused with no lines.
    if (relrow < 0 || relrow >= ITEMS_BUILT || absrow < 0 || absrow >= NUM_TIMERS) return 0;
    TimerItem &item = objs().item[relrow];
    const uint8_t timer = static_cast<uint8_t>(absrow);
    const uint8_t type = Model.timer[timer].type;
    void *data = as_data(timer);
    const int dy = Display.metrics.line_space;
    int line = 0;
    auto next_y = [&] { return y + dy * line; };

    PAGE_CreateLabelRow(&item.line[line], next_y(), VALUE_X, VALUE_W, nullptr, name_text, type_value, type_pressed,
                        data);
    line++;
    PAGE_CreateLabelRow(&item.line[line], next_y(), VALUE_X, VALUE_W, nullptr, switch_label, switch_value,
                        switch_pressed, data, switch_input);
    line++;
    // A permanent timer always gets four lines. Others get the reset source only in the advanced
    // mixer mode and the start only for a countdown, so a plain stopwatch in standard mode has two
    // lines and a countdown in advanced mode has four.
    if (type == TIMER_PERMANENT) {
        PAGE_CreateButtonRow(&item.line[line++], next_y(), VALUE_X, VALUE_W, _tr("Reset"), nullptr, total_text,
                             reset_pressed, data);
        PAGE_CreateButtonRow(&item.line[line++], next_y(), VALUE_X, VALUE_W, "", nullptr, set_text, set_pressed,
                             data);
    } else {
        if (Model.mixer_mode == MIXER_ADVANCED)
            PAGE_CreateLabelRow(&item.line[line++], next_y(), VALUE_X, VALUE_W, _tr("Reset sw"), nullptr,
                                resetsrc_value, resetsrc_pressed, data, resetsrc_input);
        if (countdown(type))
            PAGE_CreateLabelRow(&item.line[line++], next_y(), VALUE_X, VALUE_W, _tr("Start"), nullptr, start_value,
                                nullptr, data);
    }
    return line;
}

// Gives the list the control of a line, or null where the item has none. The OBJ_USED test is
// needed because a shorter item leaves its last lines unbuilt while their storage still exists.
GuiObject *timer_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= ITEMS_BUILT || col < 0 || col >= LINES) return nullptr;
    PageLabelRow &line = objs().item[relrow].line[col];
    GuiObject *control = PAGE_RowControl(&line);
    return (control->flags & OBJ_USED) ? control : nullptr;
}

// The item of timer in view, or null.
TimerItem *item_of(uint8_t timer) {
    GuiScrollable &list = objs().list;
    const int top = GUI_ScrollableCurrentRow(&list);
    // With timer 1 at the top, timer 2 has offset 1 and timer 0 has offset -1, which is out of
    // view.
    const int rel = timer - top;
    if (rel < 0 || rel >= GUI_ScrollableVisibleRows(&list) || rel >= ITEMS_BUILT) return nullptr;
    return &objs().item[rel];
}

// Timer values are in milliseconds, and the division drops the fraction: 1999 gives 1.
int32_t whole_seconds(uint8_t timer) { return TIMER_GetValue(timer) / 1000; }
}  // namespace

void PAGE_TimerInit(int8_t arg) {
    PAGE_StartPage(_tr("Timers"), PAGE_ExitToMenu);
    TimerState &st = state();
    // Clears what an earlier use of this memory left, a pending rebuild included, before the
    // list's callbacks read it.
    st = TimerState{};
    for (uint8_t i = 0; i < NUM_TIMERS; i++) {
        st.src[i] = PageSource{&Model.timer[i].src, timer_changed, as_data(i)};
        st.resetsrc[i] = PageSource{&Model.timer[i].resetsrc, timer_changed, as_data(i)};
        st.shown_seconds[i] = whole_seconds(i);
    }
    // A timer asked for by the argument (the set page returning), unless the position kept is on it.
    uint16_t position = current_selected;
    // The high byte is the timer and the low byte the line within it. An argument of 2 gives
    // 0x0200, the first line of the third timer, while a kept 0x0203 is left as it is, so
    // returning from the set page lands on the line it was opened from.
    if (arg >= 0 && arg < NUM_TIMERS && (position >> 8) != arg) position = static_cast<uint16_t>(arg << 8);

    GuiScrollable &list = objs().list;
    const int top = Display.metrics.header_height;
    // A row is as high as the whole list, so one timer fills the screen and scrolling moves from
    // timer to timer.
    GUI_CreateScrollable(&list, 0, static_cast<uint16_t>(top), LCD_WIDTH, static_cast<uint16_t>(LCD_HEIGHT - top),
                         static_cast<uint8_t>(LCD_HEIGHT - top), NUM_TIMERS, timer_item, timer_object, nullptr,
                         nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list, position));
}

// The rebuild comes before the totals, so that the lines already match the timers' current types
// when one of them is redrawn.
void PAGE_TimerEvent(void) {
    TimerState &st = state();
    if (st.rebuild) {
        st.rebuild = false;
        PAGE_RebuildList(&objs().list);
    }
    // A running permanent timer's total, redrawn as its seconds change.
    for (uint8_t i = 0; i < NUM_TIMERS; i++) {
        const int32_t seconds = whole_seconds(i);
        if (seconds == st.shown_seconds[i]) continue;
        // Noted for timers out of view as well; their text is made from the current value when
        // they are built.
        st.shown_seconds[i] = seconds;
        TimerItem *item = item_of(i);
        // The third line is the total's button only for a permanent timer; for other types it may
        // be another row or unused, hence the test of the type.
        if (item && Model.timer[i].type == TIMER_PERMANENT) _GUI_Redraw(&item->line[2].button.header);
    }
}

// The position is kept outside the page's memory, so that it is still there when PAGE_TimerInit
// runs again.
void PAGE_TimerExit(void) { current_selected = GUI_ScrollableGetObjRowOffset(&objs().list, objSELECTED); }

// ---- The set page ------------------------------------------------------------------------------

namespace {
// The order is shared with unit_names, unit_max, unit_ms and the entered amounts, which are all
// indexed by it.
enum TimeUnit : uint8_t { UNIT_SECOND, UNIT_MINUTE, UNIT_HOUR, UNIT_COUNT };
enum SetMode : uint8_t { MODE_SET, MODE_ADD };
constexpr const char *unit_names[UNIT_COUNT] = {_tr_noop("Second"), _tr_noop("Minute"), _tr_noop("Hour")};
// With these limits the longest entry is 99:59:59, or 359999000 ms, which fits an int32_t.
constexpr uint8_t unit_max[UNIT_COUNT] = {59, 59, 99};
constexpr int32_t unit_ms[UNIT_COUNT] = {1000, 60 * 1000, 60 * 60 * 1000};
constexpr uint8_t FAST_STEP = 10;
constexpr int32_t MAX_TOTAL_MS = 360000000;  // 100 hours

struct SetTimerObjs {
    GuiLabel current;
    GuiTextSelect unit;
    GuiTextSelect value;
    GuiLabel entered;
    GuiTextSelect mode;
    GuiLabel result;
};

// The three amounts are kept side by side while one selector edits the chosen unit. Each total has
// its own text buffer, so drawing one doesn't overwrite another as a shared buffer would.
struct SetTimerState {
    uint8_t timer;
    int32_t current;  // the total when the page opened
    uint8_t entered[UNIT_COUNT];
    uint8_t unit;
    uint8_t mode;
    int32_t result;
    bool computed;  // Set or Add was pressed
    char title[40];
    char current_text[TIMER_STRING_SIZE];
    char entered_text[TIMER_STRING_SIZE];
    char result_text[TIMER_STRING_SIZE];
};

SetTimerObjs &set_objs() { return PAGE_Objects<SetTimerObjs>(); }
SetTimerState &set_state() { return PAGE_Mem<SetTimerState>(); }

// Sums the units: 1 hour, 2 minutes and 3 seconds give 3600000 + 120000 + 3000 = 3723000 ms.
int32_t entered_ms() {
    const SetTimerState &st = set_state();
    int32_t ms = 0;
    for (int u = 0; u < UNIT_COUNT; u++) ms += st.entered[u] * unit_ms[u];
    return ms;
}

const char *current_text(GuiObject *, const void *) {
    SetTimerState &st = set_state();
    return TIMER_SetString(st.current_text, st.current);
}
const char *entered_text(GuiObject *, const void *) { return TIMER_SetString(set_state().entered_text, entered_ms()); }
const char *result_text(GuiObject *, const void *) {
    SetTimerState &st = set_state();
    return TIMER_SetString(st.result_text, st.result);
}

const char *unit_value(GuiObject *, int8_t step, void *) {
    SetTimerState &st = set_state();
    uint8_t changed = 0;
    st.unit = static_cast<uint8_t>(GUI_TextSelectHelper(st.unit, 0, UNIT_COUNT - 1, step, 1, 1, &changed));
    // The amount selector shows the chosen unit's amount, so it has to be redrawn when the unit
    // changes.
    if (changed) _GUI_Redraw(&set_objs().value.header);
    return _tr(unit_names[st.unit]);
}

const char *amount_value(GuiObject *, int8_t step, void *) {
    SetTimerState &st = set_state();
    uint8_t changed = 0;
    // A reference into the state, so the step is stored for the chosen unit and the other two keep
    // their amounts.
    uint8_t &v = st.entered[st.unit];
    v = static_cast<uint8_t>(GUI_TextSelectHelper(v, 0, unit_max[st.unit], step, 1, FAST_STEP, &changed));
    if (changed) _GUI_Redraw(&set_objs().entered.header);
    tfp_snprintf(tempstring, sizeof tempstring, "%d", v);
    return tempstring;
}

// Turning only chooses between Set and Add; the result is computed when the selector is pressed.
const char *mode_value(GuiObject *, int8_t step, void *) {
    SetTimerState &st = set_state();
    st.mode = static_cast<uint8_t>(GUI_TextSelectHelper(st.mode, MODE_SET, MODE_ADD, step, 1, 1));
    return st.mode == MODE_ADD ? _tr("Add") : _tr("Set");
}

// Add starts from the total as it was when the page opened, not from the previous result, so
// pressing twice doesn't add twice. With 2 hours and an entry of 1:30:00 the result is 7200000 +
// 5400000 = 12600000 ms, or 3:30:00.
void mode_pressed(GuiObject *, void *) {
    SetTimerState &st = set_state();
    int64_t total = entered_ms();
    if (st.mode == MODE_ADD) total += st.current;
    // Exactly 100 hours is still accepted, and anything above gives 0. The sum is made in 64 bits,
    // so it can't overflow before this test.
    st.result = total > MAX_TOTAL_MS ? 0 : static_cast<int32_t>(total);
    st.computed = true;
    _GUI_Redraw(&set_objs().result.header);
}

// The new total takes effect only here, on leaving. It is the result of the last press: amounts
// changed after that press don't count.
unsigned set_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!PAGE_IsPress(buttons, flags, BUT_EXIT)) return 0;
    SetTimerState &st = set_state();
    // Without a press of Set or Add the total stays as the timer has it (it may have run on).
    if (st.computed && Model.timer[st.timer].type == TIMER_PERMANENT) {
        // The running timer and the model's stored value are set together, so that both hold the
        // same total.
        TIMER_SetValue(st.timer, st.result);
        Model.timer[st.timer].val = static_cast<uint32_t>(st.result);
    }
    // Passing the timer back lets the timer page open on it again.
    PAGE_ChangeByID(PAGEID_TIMER, static_cast<int8_t>(st.timer));
    return 1;
}
}  // namespace

// An argument that isn't a timer falls back to the first one. The state is filled before the
// objects are created, because their callbacks read it.
void PAGE_SetTimerInit(int8_t arg) {
    SetTimerState &st = set_state();
    st = SetTimerState{};
    st.timer = static_cast<uint8_t>(arg >= 0 && arg < NUM_TIMERS ? arg : 0);
    st.current = TIMER_GetValue(st.timer);
    // Until a press computes something, the result label shows the unchanged total.
    st.result = st.current;
    st.unit = UNIT_HOUR;
    st.mode = MODE_ADD;
    tfp_snprintf(st.title, sizeof st.title, "%s %d", _tr("Set permanent timer"), st.timer + 1);
    PAGE_StartPage(st.title, set_buttons);

    SetTimerObjs &o = set_objs();
    LabelDesc centred = Display.label[LABEL_DEFAULT];
    centred.style = LABEL_STYLE_CENTER;
    const int h = Display.metrics.line_height;
    const int dy = Display.metrics.line_space;
    // Ends the left selectors 4 pixels before the right column starts at VALUE_X.
    const int left_w = VALUE_X - 4;
    int y = Display.metrics.header_height;
    // The total now and the time entered across the screen, the selectors below each.
    GUI_CreateLabelBox(&o.current, 0, static_cast<uint16_t>(y), VALUE_X + VALUE_W, static_cast<uint16_t>(h), &centred,
                       current_text, nullptr, nullptr);
    y += dy;
    GUI_SetSelected(GUI_CreateTextSelectPlate(&o.unit, 0, static_cast<uint16_t>(y), static_cast<uint16_t>(left_w),
                                              static_cast<uint16_t>(h), &Display.label[LABEL_TEXTSEL], nullptr,
                                              unit_value, nullptr));
    GUI_CreateTextSelectPlate(&o.value, VALUE_X, static_cast<uint16_t>(y), VALUE_W, static_cast<uint16_t>(h),
                              &Display.label[LABEL_TEXTSEL], nullptr, amount_value, nullptr);
    y += dy;
    GUI_CreateLabelBox(&o.entered, 0, static_cast<uint16_t>(y), VALUE_X + VALUE_W, static_cast<uint16_t>(h), &centred,
                       entered_text, nullptr, nullptr);
    y += dy;
    // The one selector here with a press callback: turning it picks the mode, pressing it fills
    // the result label beside it.
    GUI_CreateTextSelectPlate(&o.mode, 0, static_cast<uint16_t>(y), static_cast<uint16_t>(left_w),
                              static_cast<uint16_t>(h), &Display.label[LABEL_TEXTSEL], mode_pressed, mode_value,
                              nullptr);
    GUI_CreateLabelBox(&o.result, VALUE_X, static_cast<uint16_t>(y), VALUE_W, static_cast<uint16_t>(h), &centred,
                       result_text, nullptr, nullptr);
}
