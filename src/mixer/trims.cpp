/*
 * Turns trim button events into changes of the trim values held in the model, and gives the mixer
 * those values on its own scale. An event comes in through the registered callback, is matched to
 * trims by button and changes one value slot of each match. Ordinary trims step and stop at the
 * centre, while switch-like trims jump between fixed values. Editing and reading both go through
 * MIXER_GetTrim, so the slot being changed is the one in effect. The button mask is taken from the
 * model at registration, which must therefore be repeated when a trim's buttons change.
 */
#include "mixer/trims.h"

#include <stdlib.h>
#include <string.h>

#include "config/tx.h"
#include "core/buttons.h"
#include "host/clock.h"
#include "host/sound.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"

namespace {
constexpr int8_t TRIM_MAX = 100;
constexpr uint16_t CENTER_FREQUENCY = 3951;
constexpr uint16_t TONE_MS = 100;
constexpr uint32_t TONE_INTERVAL_MS = 150;
constexpr int LONGPRESS_FACTOR = 9;

ButtonHook button_action;
uint32_t last_trim_music_time;
int8_t no_trim;  // the value slot of a trim number that does not exist

// Buttons count from 1, so button 1 is bit 0. A number outside the range gives an empty mask,
// which matches no event.
uint32_t button_bit(uint8_t button) { return button >= 1 && button <= NUM_BUTTONS ? 1u << (button - 1) : 0; }

void tone(uint16_t frequency, uint8_t volume) {
    SOUND_SetFrequency(frequency, volume);
    SOUND_StartWithoutVibrating(TONE_MS, nullptr);
}

// The change one event makes (the repeat factor is 9 during a long press).
int step_change(uint8_t step, int repeat) {
    // Steps up to 10 move the value by one unit and leave the scaling to MIXER_GetTrimValue. Step
    // 25 moves it by 2, or by 22 in a long press. From 100 on the repeat factor is ignored: step
    // 100 moves it by 10.
    if (step <= 10) return repeat;
    if (step < 100) return step * repeat / 10;
    return step - 90;
}

void switch_trim(const Trim &trim, int8_t *value, int direction, uint8_t flags) {
    if (flags & BUTTON_EV_LONGPRESS) return;
    const bool press = flags & BUTTON_EV_PRESS;
    switch (trim.step) {
    case TRIM_ONOFF:
        if (press) *value = direction < 0 ? -TRIM_MAX : TRIM_MAX;
        break;
    case TRIM_TOGGLE:
        // Anything but -100 goes to -100, so a trim still at 0 lands there on its first press.
        if (press) *value = *value == -TRIM_MAX ? TRIM_MAX : -TRIM_MAX;
        break;
    // Either button gives 100 while held and -100 on release; the direction plays no part.
    case TRIM_MOMENTARY:
        *value = press ? TRIM_MAX : -TRIM_MAX;
        break;
    case TRIM_3POS:
        *value = press ? (direction < 0 ? -TRIM_MAX : TRIM_MAX) : 0;
        break;
    default:
        break;
    }
}

void trim_sound(int v, int d, uint8_t volume) {
    if (v == 0) {
        tone(CENTER_FREQUENCY, volume);
        return;
    }
    const uint32_t now = CLOCK_getms();
    // The unsigned difference stays right when the millisecond clock wraps. The centre tone above
    // skips this limit.
    if (now - last_trim_music_time <= TONE_INTERVAL_MS) return;
    last_trim_music_time = now;
    uint16_t frequency;
    // Big changes sound by distance from the centre, so a value of 50 gives 1500.
    if (abs(d) > 8)
        frequency = static_cast<uint16_t>(abs(v) * 10 + 1000);
    else
        frequency = (d > 0) == (v > 0) ? 1300 : 1000;  // away from the centre is higher
    tone(frequency, volume);
}
}  // namespace

void MIXER_RegisterTrimButtons(void) {
    // Removed first, so that a repeated call does not register the same hook twice.
    BUTTON_UnregisterCallback(&button_action);
    uint32_t buttons = 0;
    for (const Trim &t : Model.trims) buttons |= button_bit(t.pos) | button_bit(t.neg);
    BUTTON_RegisterCallback(&button_action, buttons, BUTTON_EV_PRESS | BUTTON_EV_RELEASE | BUTTON_EV_LONGPRESS,
                            MIXER_UpdateTrim, nullptr);
}

unsigned MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void *) {
    const int repeat = (flags & BUTTON_EV_LONGPRESS) ? LONGPRESS_FACTOR : 1;
    const uint8_t volume = static_cast<uint8_t>(Transmitter.volume * 10);
    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        const Trim &trim = Model.trims[i];
        int direction;
        if (buttons & button_bit(trim.neg))
            direction = -1;
        else if (buttons & button_bit(trim.pos))
            direction = 1;
        else
            continue;
        int8_t *value = MIXER_GetTrim(i);
        // Handled before releases are dropped, because momentary and three-position trims act on
        // the release too.
        if (trim.step >= TRIM_ONOFF) {
            switch_trim(trim, value, direction, flags);
            continue;
        }
        if (flags & BUTTON_EV_RELEASE) continue;

        const int d = step_change(trim.step, repeat) * direction;
        const int v = *value;
        // Kept in int, since the sum can leave the int8_t range before it is limited: 100 plus 45
        // is 145.
        const int n = v + d;
        int result;
        // A trim always stops at the centre before crossing it.
        if ((v > 0 && n <= 0) || (v < 0 && n >= 0))
            result = 0;
        else if (n > TRIM_MAX)
            result = TRIM_MAX;
        else if (n < -TRIM_MAX)
            result = -TRIM_MAX;
        else
            result = n;
        *value = static_cast<int8_t>(result);
        // Once at the centre or an end the repeat has done its job.
        if ((flags & BUTTON_EV_LONGPRESS) && (result == 0 || abs(result) == TRIM_MAX)) BUTTON_InterruptLongPress();
        trim_sound(result, d, volume);
    }
    return 1;
}

int8_t *MIXER_GetTrim(unsigned trim) {
    // Callers always get a slot they can write to, here one that belongs to no trim.
    if (trim >= NUM_TRIMS) return &no_trim;
    Trim &t = Model.trims[trim];
    // The switch's positions have consecutive source numbers, and the first one that is on picks
    // the slot with the same offset. Slot 0 serves when there is no switch or none is on.
    const unsigned sw = SRC_NUM(t.sw);
    if (!sw) return &t.value[0];
    const int32_t *raw = MIXER_GetInputs();
    for (unsigned k = 0; k < NUM_TRIM_VALUES && sw + k <= SRC_LAST; k++)
        if (raw[sw + k] > 0) return &t.value[k];
    return &t.value[0];
}

int32_t MIXER_GetTrimValue(unsigned trim) {
    if (trim >= NUM_TRIMS) return 0;
    const int32_t value = *MIXER_GetTrim(trim);
    const uint8_t step = Model.trims[trim].step;
    // With a value of 20, step 5 gives 1000, while step 10 and above give 2000.
    return step > 9 ? value * 100 : value * step * 100 / 10;
}

namespace {
// The trim whose source, through the stick mode, is this source. The mapping is its own inverse,
// so the source is mapped once instead of every trim's.
int find_trim(unsigned source) {
    const unsigned physical = MIXER_MapChannel(source);
    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        const uint8_t src = Model.trims[i].src;
        if (src && src <= SRC_LAST && src == physical) return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

int32_t get_trim(unsigned source) {
    const int i = find_trim(source);
    return i < 0 ? 0 : MIXER_GetTrimValue(static_cast<unsigned>(i));
}

int MIXER_SourceHasTrim(unsigned source) { return find_trim(source) >= 0; }

void MIXER_GetTrimsBySource(int32_t table[NUM_SOURCES]) {
    // Sources without a trim stay 0, which is also what get_trim returns for them.
    memset(table, 0, NUM_SOURCES * sizeof table[0]);
    // Last to first, so that the first trim of a source is the one left.
    for (unsigned i = NUM_TRIMS; i-- > 0;) {
        const uint8_t src = Model.trims[i].src;
        if (src && src <= SRC_LAST) table[MIXER_MapChannel(src)] = MIXER_GetTrimValue(i);
    }
}

Trim *MIXER_GetAllTrims(void) { return Model.trims; }
