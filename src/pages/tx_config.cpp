// The transmitter configuration page: every user setting of the transmitter record as a list of
// rows grouped under section titles, and the two actions, the language chooser and the stick
// calibration. Changes go into the record at once; tx.ini is written at the usual save points.
#include <stddef.h>

#include "config/config_file.h"
#include "config/language.h"
#include "config/tx.h"
#include "core/misc.h"
#include "core/music.h"
#include "core/printf.h"
#include "host/stubs.h"
#include "pages/lang_page.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "pages/tx_calibrate.h"
#include "telemetry/timer.h"

namespace {
// How a setting is shown and stepped.
enum SettingKind : uint8_t {
    KIND_BUTTON,   // an action
    KIND_MODE,     // "Mode %d"
    KIND_LEVEL,    // a level, 0 shown as "Off"
    KIND_CHOICE,   // off or on (or a bit of the field), by two names
    KIND_MINUTES,  // "%2dmn", 0 "Off"
    KIND_VOLTS,    // millivolts as volts and hundredths
    KIND_TIME,     // seconds as a time, 0 "Off"
    KIND_NUMBER,   // "%d", 0 "Off"
};

struct Setting {
    const char *section;  // title above the row, or null
    const char *label;
    uint8_t x;  // the control's left edge (its right edge is CONTROL_RIGHT)
    SettingKind kind;
    uint16_t offset;  // the field in the transmitter record
    uint8_t width;
    uint16_t scale;  // the field holds the shown value times this (a time in seconds kept in ms: 1000)
    int32_t min, max;
    uint16_t small_step, big_step;
    uint8_t bit;              // KIND_CHOICE: the bit of the field; 0 for the whole field
    const char *names[2];     // KIND_CHOICE: off and on; KIND_BUTTON: the button's text
    void (*changed)(void);    // after each change, or null
    void (*action)(void);     // KIND_BUTTON
};

struct Field {
    uint16_t offset;
    uint8_t width;
};
#define TX(member) Field{static_cast<uint16_t>(offsetof(TransmitterRecord, member)), sizeof(Transmitter.member)}

constexpr uint8_t VALUE_X = 68;
constexpr uint8_t CONTROL_RIGHT = 123;
constexpr uint16_t MS = 1000;

constexpr Setting button(const char *section, const char *label, const char *text, void (*action)(void)) {
    return Setting{section, label, VALUE_X, KIND_BUTTON, 0, 0, 1, 0, 0, 0, 0, 0, {text, nullptr}, nullptr, action};
}
constexpr Setting value(const char *section, const char *label, uint8_t x, SettingKind kind, Field f, int32_t min,
                        int32_t max, uint16_t small_step, uint16_t big_step, uint16_t scale = 1,
                        void (*changed)(void) = nullptr) {
    return Setting{section, label, x, kind, f.offset, f.width, scale, min, max, small_step, big_step, 0,
                   {nullptr, nullptr}, changed, nullptr};
}
constexpr Setting choice(const char *section, const char *label, Field f, uint8_t bit, const char *off,
                         const char *on) {
    return Setting{section, label, VALUE_X, KIND_CHOICE, f.offset, f.width, 1, 0, 1, 1, 1, bit, {off, on}, nullptr,
                   nullptr};
}

void change_language(void);
void start_calibration(void);
void volume_changed(void) { MUSIC_Play(MUSIC_VOLUME); }
void backlight_changed(void) { BACKLIGHT_Brightness(Transmitter.brightness); }
void contrast_changed(void) { LCD_Contrast(Transmitter.contrast); }
void dimmer_changed(void);

enum TxRow : uint8_t {
    ROW_LANGUAGE,
    ROW_MODE,
    ROW_CALIBRATE,
    ROW_VOLUME,
    ROW_VIBRATION,
    ROW_POWER_ALARM,
    ROW_BATT_ALARM,
    ROW_ALARM_INTERVAL,
    ROW_SHUTDOWN_TUNE,
    ROW_BACKLIGHT,
    ROW_CONTRAST,
    ROW_DIMMER_TIME,
    ROW_DIMMER_TARGET,
    ROW_PREALERT_TIME,
    ROW_PREALERT_INTERVAL,
    ROW_TIMEUP_INTERVAL,
    ROW_TEMPERATURE,
    ROW_LENGTH,
    ROW_COUNT,
};

constexpr Setting settings[] = {
    button(_tr_noop("Generic settings"), _tr_noop("Language"), _tr_noop("Change"), change_language),
    value(nullptr, _tr_noop("Stick mode"), VALUE_X, KIND_MODE, TX(mode), 1, 4, 1, 1),
    button(nullptr, _tr_noop("Sticks"), _tr_noop("Calibrate"), start_calibration),
    value(_tr_noop("Buzz settings"), _tr_noop("Buzz volume"), VALUE_X, KIND_LEVEL, TX(volume), 0, 10, 1, 1, 1,
          volume_changed),
    choice(nullptr, _tr_noop("Vibration"), TX(vibration), 0, _tr_noop("Off"), _tr_noop("On")),
    value(nullptr, _tr_noop("PwrOn alarm"), VALUE_X, KIND_MINUTES, TX(power_alarm), 0, 60, 1, 5),
    value(nullptr, _tr_noop("Batt alarm"), VALUE_X, KIND_VOLTS, TX(batt_alarm), 3300, 12000, 10, 500),
    value(nullptr, _tr_noop("Alarm intvl"), VALUE_X, KIND_TIME, TX(batt_warning_interval), 0, 60, 5, 30),
    choice(nullptr, _tr_noop("PwrDn alert"), TX(music_shutdown), 0, _tr_noop("Off"), _tr_noop("On")),
    value(_tr_noop("LCD settings"), _tr_noop("Backlight"), VALUE_X, KIND_LEVEL, TX(brightness), 0, 10, 1, 1, 1,
          backlight_changed),
    value(nullptr, _tr_noop("Contrast"), VALUE_X, KIND_LEVEL, TX(contrast), 0, 10, 1, 1, 1, contrast_changed),
    value(nullptr, _tr_noop("Dimmer time"), 83, KIND_TIME, TX(auto_dimmer.timer), 0, 120, 5, 10, MS, dimmer_changed),
    value(nullptr, _tr_noop("Dimmer target"), 78, KIND_LEVEL, TX(auto_dimmer.dimvalue), 0, 10, 1, 1),
    value(_tr_noop("Timer settings"), _tr_noop("Prealert time"), 78, KIND_TIME,
          TX(countdown_timer_settings.prealerttime), 0, 60, 5, 10, MS),
    value(nullptr, _tr_noop("Prealert intvl"), 83, KIND_NUMBER, TX(countdown_timer_settings.prealertinterval), 0, 60,
          1, 5, MS),
    value(nullptr, _tr_noop("Timeup intvl"), 83, KIND_NUMBER, TX(countdown_timer_settings.timeupinterval), 0, 60, 1,
          5, MS),
    choice(_tr_noop("Telemetry settings"), _tr_noop("Temperature"), TX(telem_units), TELEMUNIT_FAREN,
           _tr_noop("Celsius"), _tr_noop("Fahren")),
    choice(nullptr, _tr_noop("Length"), TX(telem_units), TELEMUNIT_FEET, _tr_noop("Meter"), _tr_noop("Foot")),
};
#undef TX
static_assert(sizeof settings / sizeof settings[0] == ROW_COUNT, "one setting per row");

enum : uint8_t { PENDING_NONE = 0, PENDING_CALIBRATE = 2 };

struct TxConfigObjs {
    PageList list;
};
struct TxConfigState {
    uint8_t pending;     // the action to run at the next event
    uint8_t list_shown;  // the list (not a sub-page) is on screen
};

// The focused row, kept from one visit to the next.
uint16_t current_selected;

TxConfigObjs &objs() { return PAGE_Objects<TxConfigObjs>(); }
TxConfigState &state() { return PAGE_Mem<TxConfigState>(); }

unsigned row_of(const void *data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }
void *row_data(unsigned row) { return reinterpret_cast<void *>(static_cast<uintptr_t>(row)); }

bool row_enabled(unsigned row) { return row != ROW_DIMMER_TARGET || Transmitter.auto_dimmer.timer != 0; }

uint32_t field(const Setting &s) { return CONFIG_GetField(&Transmitter, s.offset, s.width); }

// The value as the row shows and steps it.
int32_t shown_value(const Setting &s) {
    const uint32_t v = field(s);
    if (s.kind == KIND_CHOICE) return s.bit ? (v & s.bit) != 0 : v != 0;
    return static_cast<int32_t>(v / s.scale);
}

void store_value(const Setting &s, int32_t v) {
    uint32_t stored = static_cast<uint32_t>(v) * s.scale;
    if (s.kind == KIND_CHOICE && s.bit) stored = v ? field(s) | s.bit : field(s) & ~static_cast<uint32_t>(s.bit);
    CONFIG_SetField(&Transmitter, s.offset, s.width, stored);
}

const char *number_text(const char *format, int32_t v) {
    tfp_snprintf(tempstring, sizeof tempstring, _tr_format(format), static_cast<int>(v));
    return tempstring;
}

const char *value_text(const Setting &s, int32_t v) {
    if (v == 0 && s.kind != KIND_MODE && s.kind != KIND_CHOICE && s.kind != KIND_VOLTS) return _tr("Off");
    switch (s.kind) {
        case KIND_MODE: return number_text(_tr_noop("Mode %d"), v);
        case KIND_CHOICE: return _tr(s.names[v ? 1 : 0]);
        case KIND_MINUTES: return number_text(_tr_noop("%2dmn"), v);
        case KIND_VOLTS:
            tfp_snprintf(tempstring, sizeof tempstring, "%2d.%02dV", static_cast<int>(v / 1000),
                         static_cast<int>(v % 1000 / 10));
            return tempstring;
        case KIND_TIME: return TIMER_SetString(tempstring, v * 1000);
        case KIND_LEVEL:
        case KIND_NUMBER:
        case KIND_BUTTON: break;
    }
    return number_text("%d", v);
}

const char *setting_value(GuiObject *, int8_t step, void *data) {
    const unsigned row = row_of(data);
    if (row >= ROW_COUNT) return "";
    const Setting &s = settings[row];
    int32_t v = shown_value(s);
    if (step && row_enabled(row)) {
        uint8_t changed = 0;
        const int32_t stepped = GUI_TextSelectHelper(v, s.min, s.max, step, s.small_step, s.big_step, &changed);
        if (changed) {
            v = stepped;
            store_value(s, v);
            if (s.changed) s.changed();
        }
    }
    return value_text(s, v);
}

const char *button_text(GuiObject *, const void *data) {
    const unsigned row = row_of(data);
    return row < ROW_COUNT && settings[row].names[0] ? _tr(settings[row].names[0]) : "";
}

void button_pressed(GuiObject *, const void *data) {
    const unsigned row = row_of(data);
    if (row < ROW_COUNT && settings[row].action) settings[row].action();
}

void describe_row(int absrow, PageListRow *row, void *) {
    if (absrow < 0 || absrow >= ROW_COUNT) return;
    const Setting &s = settings[absrow];
    row->section = s.section ? _tr(s.section) : nullptr;
    row->label = _tr(s.label);
    row->value_x = s.x;
    row->data = row_data(static_cast<unsigned>(absrow));
    if (s.kind == KIND_BUTTON) {
        row->button_cb = button_pressed;
        row->button_cb_text = button_text;
    } else {
        row->value_cb = setting_value;
        row->disabled = !row_enabled(static_cast<unsigned>(absrow));
    }
}

// The dimmer target only counts (and only changes) while the dimmer is on.
void dimmer_changed(void) {
    GuiObject *target = GUI_GetScrollableObj(&objs().list.scrollable, ROW_DIMMER_TARGET, 0);
    if (target) GUI_TextSelectEnable(reinterpret_cast<GuiTextSelect *>(target), row_enabled(ROW_DIMMER_TARGET));
}

// The sub-pages come back through the page's init, which restores the focus from here.
void keep_position(void) {
    if (state().list_shown) current_selected = PAGE_ListPosition(&objs().list);
}

void change_language(void) {
    keep_position();
    state().list_shown = 0;
    LANGPage_Select(PAGE_TxConfigureInit);
}

void start_calibration(void) {
    keep_position();
    state().pending = PENDING_CALIBRATE;
}
}  // namespace

void PAGE_TxConfigureInit(int8_t) {
    TxConfigState &st = state();
    st.pending = PENDING_NONE;
    PAGE_StartPage(_tr("Configure"), PAGE_ExitToMenu);
    PAGE_ShowLabelList(&objs().list, ROW_COUNT, VALUE_X, CONTROL_RIGHT - VALUE_X, describe_row, nullptr,
                       current_selected);
    st.list_shown = 1;
}

void PAGE_TxConfigureEvent(void) {
    TxConfigState &st = state();
    if (st.pending != PENDING_CALIBRATE) return;
    st.pending = PENDING_NONE;
    st.list_shown = 0;
    PAGE_CalibrateSticks(PAGE_TxConfigureInit);
}

void PAGE_TxConfigureExit(void) {
    keep_position();
    state().list_shown = 0;
}
