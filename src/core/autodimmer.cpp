/*
 * Lowers the backlight after a set time without a button press and restores it on the next one.
 * AUTODIMMER_Check runs on a press and AUTODIMMER_Update on the periodic tick; both work from
 * last_time and the dimmed flag.
 */
#include "core/autodimmer.h"

#include <stdint.h>

#include "config/tx.h"
#include "host/clock.h"
#include "host/stubs.h"

namespace {
uint32_t last_time;
uint8_t auto_dimmer_state;  // 1 = dimmed

// A timer of 0, or a dimmed level not below the normal one, turns dimming off.
bool dimming_applies() {
    return Transmitter.auto_dimmer.timer && Transmitter.brightness > Transmitter.auto_dimmer.dimvalue;
}
}  // namespace

void AUTODIMMER_Init(void) {
    last_time = CLOCK_getms();
    auto_dimmer_state = 0;
}

void AUTODIMMER_Check(void) {
    last_time = CLOCK_getms();
    if (dimming_applies() && auto_dimmer_state == 1) {
        BACKLIGHT_Brightness(Transmitter.brightness);
        auto_dimmer_state = 0;
    }
}

void AUTODIMMER_Update(void) {
    const uint32_t now = CLOCK_getms();
    // The unsigned difference stays right when the millisecond count wraps.
    if (dimming_applies() && auto_dimmer_state == 0 && now - last_time >= Transmitter.auto_dimmer.timer) {
        last_time = now;
        BACKLIGHT_Brightness(Transmitter.auto_dimmer.dimvalue);
        auto_dimmer_state = 1;
    }
}
