/*
 * Keeps track of which telemetry values arrived lately and runs the model's telemetry alarms on
 * them. TELEMETRY_SetUpdated marks a value in Telemetry.updated, and TELEMETRY_Alarm periodically
 * moves the marks to last_updated, so freshness spans two windows. Each pass of TELEMETRY_Alarm
 * handles one slot, whose state goes from quiet to sounding and, through TELEMETRY_MuteAlarm, to
 * muted. Passes have to keep coming while telemetry is on, since new alarms start only there.
 */
#include "telemetry/telemetry.h"

#include <stdint.h>

#include "config/model.h"
#include "config/tx.h"
#include "core/music.h"
#include "host/clock.h"
#include "host/sound.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

TelemetryRecord Telemetry;

namespace {
constexpr uint32_t FRESH_WINDOW_MS = 5000;
constexpr uint32_t SLOT_CHECK_MS = 500;
constexpr uint32_t TUNE_SPACING_MS = 2000;
constexpr uint16_t RESET_BEEP_HZ = 3951;
constexpr uint16_t RESET_BEEP_MS = 100;
constexpr int32_t MUTE_BELOW_OFFSET = 256;

enum : uint8_t { ALARM_QUIET = 0, ALARM_SOUNDING = 1, ALARM_MUTED = 2 };

uint8_t k;  // the slot examined last
uint8_t alarm_state[NUM_TELEM_ALARMS];
// Shift added to each slot's limit by muting; it outlasts the muted state, until
// TELEMETRY_ResetAlarm clears it.
int32_t mute_value[NUM_TELEM_ALARMS];
uint32_t alarm_time[NUM_TELEM_ALARMS];
uint32_t last_updated[TELEM_UPDATE_WORDS];
uint32_t music_time;
// Deadline for the next roll-over of the fresh bits.
uint32_t error_time;
// The deadlines above start at the first alarm pass: the clock's origin is arbitrary.
bool deadlines_set;

// The signed difference survives the clock's wrap: now 5 and deadline 0xFFFFFFFB differ by 10, so
// the deadline is reached.
bool reached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

bool bit_set(const uint32_t *words, int id) { return words[id / 32] & (1u << (id % 32)); }

bool fires_at_or_below(int slot) { return Model.telem_flags & (1u << slot); }

// The fresh bits of the last window move to last_updated; a bit set meanwhile by the tick lands
// in the new window instead of being lost.
void roll_over_fresh_bits() {
    for (int i = 0; i < TELEM_UPDATE_WORDS; i++) last_updated[i] = __atomic_exchange_n(&Telemetry.updated[i], 0u, __ATOMIC_SEQ_CST);
}

void check_slot(int slot) {
    const uint8_t id = Model.telem_alarm[slot];
    if (!TELEMETRY_IsUpdated(id)) {
        TELEMETRY_ResetAlarm(slot);
        return;
    }
    // With limit 50 and no shift, a value of 50 is not above: a slot firing at or below holds, the
    // other kind needs 51. The 64-bit subtraction cannot overflow.
    const bool above = static_cast<int64_t>(TELEMETRY_GetValue(id)) - mute_value[slot] > Model.telem_alarm_val[slot];
    const bool holds = above != fires_at_or_below(slot);
    // A muted slot stays muted while its condition holds; it must turn quiet before it can sound
    // again.
    if (holds && alarm_state[slot] == ALARM_QUIET)
        alarm_state[slot] = ALARM_SOUNDING;
    else if (!holds && alarm_state[slot] != ALARM_QUIET)
        alarm_state[slot] = ALARM_QUIET;
}
}  // namespace

void TELEMETRY_SetUpdated(int id) {
    if (id < 0 || id >= TELEM_UPDATE_WORDS * 32) return;
    __atomic_or_fetch(&Telemetry.updated[id / 32], 1u << (id % 32), __ATOMIC_SEQ_CST);
}

int TELEMETRY_IsUpdated(int id) {
    if (id == TELEMETRY_ANY_ID) {
        for (int i = 0; i < TELEM_UPDATE_WORDS; i++)
            if (Telemetry.updated[i] | last_updated[i]) return 1;
        return 0;
    }
    if (id < 0 || id >= TELEM_UPDATE_WORDS * 32) return 0;
    // With regular passes, a value marked 1 s into a window counts as updated for the remaining 4
    // s and the next 5 s.
    return bit_set(Telemetry.updated, id) || bit_set(last_updated, id);
}

int TELEMETRY_Type(void) {
    // DSM wins if both flags are set; neither flag means Devo.
    if (Telemetry.flags & TELEMFLAG_DSM) return TELEM_TYPE_DSM;
    if (Telemetry.flags & TELEMFLAG_FRSKY) return TELEM_TYPE_FRSKY;
    return TELEM_TYPE_DEVO;
}

void TELEMETRY_SetType(uint8_t type) {
    const uint16_t bits = type == TELEM_TYPE_DSM ? TELEMFLAG_DSM : type == TELEM_TYPE_FRSKY ? TELEMFLAG_FRSKY : 0;
    Telemetry.flags = static_cast<uint16_t>((Telemetry.flags & ~(TELEMFLAG_DSM | TELEMFLAG_FRSKY)) | bits);
}

void TELEMETRY_Alarm(void) {
    if (PROTOCOL_GetTelemetryState() == 0) return;
    const uint32_t now = CLOCK_getms();
    if (!deadlines_set) {
        deadlines_set = true;
        error_time = music_time = now;
        for (uint32_t &t : alarm_time) t = now;
    }
    if (reached(now, error_time)) {
        error_time = now + FRESH_WINDOW_MS;
        roll_over_fresh_bits();
    }
    k = static_cast<uint8_t>((k + 1) % NUM_TELEM_ALARMS);
    if (reached(now, alarm_time[k])) {
        alarm_time[k] = now + SLOT_CHECK_MS;
        check_slot(k);
    }
    // The slots share music_time, so tunes start at least 2 s apart; a slot that comes too early
    // waits for a later turn.
    if (alarm_state[k] == ALARM_SOUNDING && reached(now, music_time)) {
        music_time = now + TUNE_SPACING_MS;
        if (k > 2 && Model.telem_alarm[k] <= TELEMETRY_Type() + 9) PAGE_ShowTelemetryAlarm();
        MUSIC_Play(static_cast<Music>(MUSIC_TELEMALARM1 + k));
    }
}

void TELEMETRY_MuteAlarm(void) {
    for (int i = 0; i < NUM_TELEM_ALARMS; i++) {
        if (alarm_state[i] != ALARM_SOUNDING) continue;
        // Muting at 500 over a limit of 400 shifts by 500, so that slot next fires above 900.
        const int64_t v = static_cast<int64_t>(TELEMETRY_GetValue(Model.telem_alarm[i])) - (fires_at_or_below(i) ? MUTE_BELOW_OFFSET : 0);
        mute_value[i] = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v);
        alarm_state[i] = ALARM_MUTED;
    }
}

void TELEMETRY_ResetAlarm(int slot) {
    if (slot < 0 || slot >= NUM_TELEM_ALARMS) return;
    alarm_state[slot] = ALARM_QUIET;
    mute_value[slot] = 0;
}

int TELEMETRY_HasAlarm(int id) {
    for (int i = 0; i < NUM_TELEM_ALARMS; i++)
        if (Model.telem_alarm[i] == id) return alarm_state[i] == ALARM_SOUNDING;
    return 0;
}

void TELEMETRY_ResetValues(void) {
    PROTOCOL_ResetTelemetry();
    SOUND_SetFrequency(RESET_BEEP_HZ, static_cast<uint8_t>(Transmitter.volume * 10));
    SOUND_Start(RESET_BEEP_MS, nullptr);
}
