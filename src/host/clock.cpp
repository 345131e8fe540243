#include "host/clock.h"

#include <stdio.h>

#include "core/main.h"
#include "host/host.h"
#include "host/lcd.h"
#include "mixer/mixer.h"

namespace {
constexpr uint8_t TIMER_PROTOCOL_BIT = 1 << 2;
constexpr int SLOT_PROTOCOL = 2;

// Deadlines of the 5 ms tick, the 100 ms tick and the protocol timer.
uint32_t msec_cbtime[3];
// Armed deadlines: bit 0 and 1 the millisecond callbacks, bit 2 the protocol timer.
volatile uint8_t timer_enable;
uint16_t (*volatile timer_callback)(void);
volatile uint8_t in_tick;
// While a tick that was put off runs, the clock reads that tick's millisecond, on the thread that
// runs it (the only one that runs firmware code meanwhile).
thread_local bool late_tick;
thread_local uint32_t late_tick_ms;

// A deadline is reached once now - deadline, as a signed difference, is not negative.
bool reached(uint32_t deadline) {
    return static_cast<int32_t>(CLOCK_getms() - deadline) >= 0;
}

void enable_bits(uint8_t bits) { __atomic_or_fetch(&timer_enable, bits, __ATOMIC_SEQ_CST); }

// A deadline set by main-context code may come before the tick the backend sleeps until.
void deadlines_changed() {
    if (!in_tick) HOST_ClockChanged();
}
void disable_bits(uint8_t bits) { __atomic_and_fetch(&timer_enable, static_cast<uint8_t>(~bits), __ATOMIC_SEQ_CST); }
}  // namespace

void CLOCK_Init(void) {
    timer_callback = nullptr;
    timer_enable = 0;
    if (!HOST_ClockStart()) {
        printf("Couldn't start timer\n");
        fflush(stdout);
        HOST_Exit(1);
    }
}

uint32_t CLOCK_getms(void) { return late_tick ? late_tick_ms : HOST_NowMs(); }

void CLOCK_SetMsecCallback(int index, uint32_t period_ms) {
    const uint8_t bit = static_cast<uint8_t>(1 << index);
    disable_bits(bit);
    msec_cbtime[index] = CLOCK_getms() + period_ms;
    enable_bits(bit);
    deadlines_changed();
}

void CLOCK_ClearMsecCallback(int index) { disable_bits(static_cast<uint8_t>(1 << index)); }

void CLOCK_StartTimer(uint32_t delay, uint16_t (*callback)(void)) {
    // Disarm first so that a tick falling between the two stores never sees a half-set timer.
    disable_bits(TIMER_PROTOCOL_BIT);
    timer_callback = callback;
    msec_cbtime[SLOT_PROTOCOL] = CLOCK_getms() + delay;
    enable_bits(TIMER_PROTOCOL_BIT);
    deadlines_changed();
}

void CLOCK_StopTimer(void) { disable_bits(TIMER_PROTOCOL_BIT); }

uint16_t (*CLOCK_TimerCallback(void))(void) { return timer_callback; }

void CLOCK_StartWatchdog(void) {}

void CLOCK_ResetWatchdog(void) { LCD_PlaceSticksIfPending(); }

void CLOCK_BusyWait(void) { HOST_Spin(); }

int CLOCK_InTick(void) { return in_tick; }

namespace {
// The earliest deadline of the slots set in which, not before now; now + CLOCK_IDLE_MS for none.
uint32_t next_deadline(uint32_t now, uint8_t which) {
    uint32_t due = now + CLOCK_IDLE_MS;
    auto consider = [&due, now](uint32_t deadline) {
        if (static_cast<int32_t>(deadline - now) <= 0)
            due = now;
        else if (static_cast<int32_t>(deadline - due) < 0)
            due = deadline;
    };
    const uint8_t enabled = __atomic_load_n(&timer_enable, __ATOMIC_SEQ_CST) & which;
    if (timer_callback && (enabled & TIMER_PROTOCOL_BIT)) consider(msec_cbtime[SLOT_PROTOCOL]);
    if (enabled & (1 << PRIORITY_MEDIUM)) consider(msec_cbtime[PRIORITY_MEDIUM]);
    if (enabled & (1 << PRIORITY_LOW)) consider(msec_cbtime[PRIORITY_LOW]);
    return due;
}
}  // namespace

uint32_t CLOCK_NextWork(uint32_t now) { return next_deadline(now, 0xFF); }

uint32_t CLOCK_NextProtocolCall(uint32_t now) { return next_deadline(now, TIMER_PROTOCOL_BIT); }

int CLOCK_MayPutOffTicks(void) { return !MIXER_CanBeep(); }

void CLOCK_RunLateTicks(uint32_t first, uint32_t last, void (*ran)(uint32_t ms)) {
    for (uint32_t ms = CLOCK_NextWork(first); static_cast<int32_t>(ms - last) <= 0; ms = CLOCK_NextWork(ms + 1)) {
        late_tick_ms = ms;
        late_tick = true;
        ALARMhandler();
        late_tick = false;
        if (ran) ran(ms);
    }
}

void ALARMhandler(void) {
    in_tick = 1;
    uint16_t (*cb)(void) = timer_callback;
    if (cb && (timer_enable & TIMER_PROTOCOL_BIT) && reached(msec_cbtime[SLOT_PROTOCOL])) {
        const uint16_t next = cb();
        if (next) msec_cbtime[SLOT_PROTOCOL] += next;
    }
    if ((timer_enable & (1 << PRIORITY_MEDIUM)) && reached(msec_cbtime[PRIORITY_MEDIUM])) {
        medium_priority_cb();
        __atomic_or_fetch(&priority_ready, 1 << PRIORITY_MEDIUM, __ATOMIC_SEQ_CST);
        msec_cbtime[PRIORITY_MEDIUM] += 5;
    }
    if ((timer_enable & (1 << PRIORITY_LOW)) && reached(msec_cbtime[PRIORITY_LOW])) {
        __atomic_or_fetch(&priority_ready, 1 << PRIORITY_LOW, __ATOMIC_SEQ_CST);
        msec_cbtime[PRIORITY_LOW] += 100;
    }
    in_tick = 0;
}
