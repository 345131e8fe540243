#include "host/sound.h"

#include "host/clock.h"
#include "host/host.h"

namespace {
uint16_t frequency;
uint8_t volume;

// A beep asked for by the tick context and started by the main context. The tick fills the
// request, then counts it; the main context copies it and keeps the copy only if no newer request
// came in meanwhile (the tick can fall between any two of its instructions).
struct ToneRequest {
    uint16_t frequency;
    uint8_t volume;
    uint16_t ms;
};
ToneRequest tick_tone;     // being filled by the tick
ToneRequest handed_over;   // the latest complete request
volatile uint32_t requested;  // requests handed over so far
uint32_t served;              // requests started by the main context

// Audio output comes with the tone generator; until then tones are only observed.
void play(uint16_t /*ms*/, uint16_t (*/*next*/)(void)) {}
}  // namespace

void SOUND_Init(void) {}

void SOUND_SetFrequency(uint16_t f, uint8_t v) {
    if (CLOCK_InTick()) {
        tick_tone.frequency = f;
        tick_tone.volume = v;
        return;
    }
    frequency = f;
    volume = v;
}

void SOUND_Start(uint16_t ms, uint16_t (*next)(void)) {
    if (CLOCK_InTick()) {
        // The tick may interrupt the main context inside the audio library: never call it here.
        tick_tone.ms = ms;
        handed_over = tick_tone;
        __atomic_add_fetch(&requested, 1, __ATOMIC_RELEASE);
        HOST_OnTone(tick_tone.frequency, ms, tick_tone.volume);
        HOST_Wake();
        return;
    }
    HOST_OnTone(frequency, ms, volume);
    play(ms, next);
}

void SOUND_StartWithoutVibrating(uint16_t ms, uint16_t (*next)(void)) { SOUND_Start(ms, next); }

void SOUND_Stop(void) {}

void SOUND_Service(void) {
    for (;;) {
        const uint32_t n = __atomic_load_n(&requested, __ATOMIC_ACQUIRE);
        if (n == served) return;
        const ToneRequest r = handed_over;
        if (__atomic_load_n(&requested, __ATOMIC_ACQUIRE) != n) continue;
        served = n;
        SOUND_SetFrequency(r.frequency, r.volume);
        play(r.ms, nullptr);
        return;
    }
}
