#include "telemetry/timer.h"

#include <stdlib.h>

#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "core/music.h"
#include "host/clock.h"
#include "host/inputs.h"
#include "host/power.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"

namespace {
constexpr int32_t FULL = 10000;
constexpr int32_t ON_THRESHOLD = 1000;          // a source is on above -90 %
constexpr int32_t PERMANENT_MAX = 359999899;    // 99:59:59.899; one step more starts again at 0
constexpr int32_t ACTIVITY_THRESHOLD = 999;     // stick travel that counts as use
constexpr uint32_t MS_PER_MINUTE = 60000;
constexpr uint32_t INACTIVITY_REPEAT_MS = 2000;

// Also the names the timer page shows, translated.
constexpr const char *type_names[TIMER_LAST] = {_tr_noop("stopwatch"), _tr_noop("stop-prop"), _tr_noop("countdown"),
                                                _tr_noop("cntdn-prop"), _tr_noop("permanent")};

uint8_t timer_state[NUM_TIMERS];  // running
int32_t timer_val[NUM_TIMERS];
uint32_t last_time[NUM_TIMERS];

// Inactivity alarm: when it is due (0 = not yet set) and the throttle magnitude of the last pass.
uint32_t deadline;
int32_t throttle;

bool proportional(uint8_t type) { return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP; }
bool countdown(uint8_t type) { return type == TIMER_COUNTDOWN || type == TIMER_COUNTDOWN_PROP; }

// Timers keep their values in 32 bits; a stopwatch left running for weeks stops at the end of the
// range instead of wrapping round to the other sign.
int32_t saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

// A start or reset source: an input as the mixer read it, else a channel with its safety switch
// applied.
int32_t source_value(uint8_t source) {
    const unsigned num = SRC_NUM(source);
    const int32_t v = num <= NUM_INPUTS ? MIXER_GetInputs()[num] : MIXER_GetChannel(num - SRC_CHANNEL_FIRST, APPLY_SAFETY);
    return SRC_IS_INVERTED(source) ? -v : v;
}

bool is_on(int32_t value) { return value + FULL > ON_THRESHOLD; }

// Whether the value passed the multiple q on its way down from t by d.
bool passed(int64_t t, int64_t d, int64_t q) { return t > q && t - d <= q; }

// One countdown step of d ms from t: the pre-alerts, the zero alarm and its repeats.
void count_down(unsigned i, int64_t t, int64_t d) {
    const CountDownTimerSettings &s = Transmitter.countdown_timer_settings;
    const int64_t prealert = s.prealertinterval;
    if (s.prealerttime && prealert && prealert < t && t < int64_t(s.prealerttime) + 1000 &&
        passed(t, d, t / prealert * prealert))
        MUSIC_Play(MUSIC_TIMER_WARNING);
    const int64_t timeup = s.timeupinterval;
    const Music alarm = static_cast<Music>(MUSIC_ALARM1 + i);
    if (t < 0 && timeup && passed(t, d, (t - timeup) / timeup * timeup)) MUSIC_Play(alarm);
    if (0 <= t && t < d) MUSIC_Play(alarm);
    timer_val[i] = saturate(t - d);
}

void update_timer(unsigned i, uint32_t now) {
    Timer &timer = Model.timer[i];
    // A proportional timer without a source has no throttle to follow and stands still.
    int64_t speed = 0;
    if (SRC_NUM(timer.src)) {
        const int32_t v = source_value(timer.src);
        if (proportional(timer.type)) {
            speed = abs(v) / 100;
            if (speed > 100) speed = 100;
        } else {
            const uint8_t on = is_on(v);
            if (on && !timer_state[i]) last_time[i] = now;
            timer_state[i] = on;
        }
    }
    if (timer_state[i]) {
        int64_t d = now - last_time[i];
        if (proportional(timer.type)) d = d * speed / 100;
        switch (timer.type) {
        case TIMER_PERMANENT:
            timer_val[i] = saturate(timer_val[i] + d);
            if (timer_val[i] > PERMANENT_MAX) timer_val[i] = 0;
            timer.val = static_cast<uint32_t>(timer_val[i]);  // saved with the model
            break;
        case TIMER_STOPWATCH:
        case TIMER_STOPWATCH_PROP:
            timer_val[i] = saturate(timer_val[i] + d);
            break;
        case TIMER_COUNTDOWN:
        case TIMER_COUNTDOWN_PROP:
            count_down(i, timer_val[i], d);
            break;
        default:
            break;
        }
        last_time[i] = now;
    }
    if (SRC_NUM(timer.resetsrc) && is_on(source_value(timer.resetsrc))) TIMER_Reset(static_cast<uint8_t>(i));
}

// Physical stick axes: aileron and rudder are inputs 1 and 4 in every mode, elevator and throttle
// swap places between the modes.
int32_t stick(unsigned logical) { return CHAN_ReadInput(static_cast<int>(MIXER_MapChannel(logical))); }

// Plays the shutdown tune when nothing moved for power_alarm minutes, then every 2 s until
// something does.
void inactivity_alarm(uint32_t now) {
    const uint32_t period = Transmitter.power_alarm * MS_PER_MINUTE;
    if (!deadline) deadline = now + period;
    const int32_t thr = abs(stick(INP_THROTTLE));
    const bool active = abs(stick(INP_ELEVATOR)) > ACTIVITY_THRESHOLD ||
                        abs(CHAN_ReadInput(INP_AILERON)) > ACTIVITY_THRESHOLD ||
                        abs(CHAN_ReadInput(INP_RUDDER)) > ACTIVITY_THRESHOLD ||
                        abs(thr - throttle) > ACTIVITY_THRESHOLD || ScanButtons();
    if (active) {
        deadline = now + period;
    } else if (static_cast<int32_t>(now - deadline) > 0) {  // past it, across a wrap of the clock too
        deadline = now + INACTIVITY_REPEAT_MS;
        MUSIC_Play(MUSIC_SHUTDOWN);
    }
    throttle = thr;
}
}  // namespace

void TIMER_Init(void) {
    for (uint8_t i = 0; i < NUM_TIMERS; i++) TIMER_Reset(i);
}

void TIMER_Reset(uint8_t i) {
    if (i >= NUM_TIMERS) return;
    const Timer &timer = Model.timer[i];
    timer_state[i] = proportional(timer.type);
    if (timer_state[i]) last_time[i] = CLOCK_getms();
    if (countdown(timer.type))
        timer_val[i] = timer.time * 1000;
    else if (timer.type == TIMER_PERMANENT)
        timer_val[i] = static_cast<int32_t>(timer.val);
    else
        timer_val[i] = 0;
}

void TIMER_StartStop(uint8_t i) {
    if (i >= NUM_TIMERS || proportional(Model.timer[i].type)) return;
    timer_state[i] = !timer_state[i];
    if (timer_state[i]) last_time[i] = CLOCK_getms();
}

int32_t TIMER_GetValue(uint8_t i) { return i < NUM_TIMERS ? timer_val[i] : 0; }

void TIMER_SetValue(uint8_t i, int32_t value) {
    if (i < NUM_TIMERS && Model.timer[i].type == TIMER_PERMANENT) timer_val[i] = value;
}

const char *TIMER_Name(char *buf, uint8_t i) {
    tfp_snprintf(buf, TIMER_NAME_SIZE, "%s%d", _tr("Timer"), i + 1);
    return buf;
}

const char *TIMER_SetString(char *buf, int32_t ms) {
    const char *sign = ms < 0 ? "-" : "";
    const uint32_t magnitude = ms < 0 ? 0u - static_cast<uint32_t>(ms) : static_cast<uint32_t>(ms);
    const uint32_t seconds = magnitude / 1000;
    const int h = static_cast<int>(seconds / 3600), m = static_cast<int>(seconds / 60 % 60),
              s = static_cast<int>(seconds % 60);
    if (h)
        tfp_snprintf(buf, TIMER_STRING_SIZE, "%s%02d:%02d:%02d", sign, h, m, s);
    else
        tfp_snprintf(buf, TIMER_STRING_SIZE, "%s%02d:%02d", sign, m, s);
    return buf;
}

void TIMER_Update(void) {
    const uint32_t now = CLOCK_getms();
    if (PROTOCOL_WaitingForSafe()) {
        // Frozen: the time the safety dialog is up is not counted once it is gone either.
        for (uint32_t &t : last_time) t = now;
        return;
    }
    if (Transmitter.power_alarm)
        inactivity_alarm(now);
    else
        deadline = 0;  // switched on again later, it starts a full period from then
    for (unsigned i = 0; i < NUM_TIMERS; i++) update_timer(i, now);
}

const char *TIMER_TypeName(unsigned type) { return type < TIMER_LAST ? type_names[type] : nullptr; }
