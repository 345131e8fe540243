#include "host/sound.h"

#include <math.h>

#include "host/clock.h"
#include "host/host.h"
#include "host/sound_portaudio.h"

namespace {
constexpr uint8_t MAX_VOLUME = 100;
constexpr uint32_t MAX_FRAMES_PER_MS = SOUND_SAMPLE_RATE / 1000 + 1;
constexpr uint32_t CHAINED_SLOTS = 64;  // a power of two

// The tone generator. Shared with the audio thread while a stream plays: the main context changes
// it only after stopping the stream.
struct ToneGenerator {
    float wave[SOUND_WAVE_MAX];
    uint16_t length;      // samples in wave: one period
    uint16_t position;    // next sample of wave to play
    uint32_t left;        // samples left in the current tone
    uint16_t (*next)(void);
    uint16_t frequency;   // of the wave table, for the tone reports
    uint8_t volume;
    uint8_t enabled;      // the audio output works
    uint8_t streaming;    // an audio stream plays the current sequence
    uint8_t clocked;      // the millisecond clock plays the current sequence
    uint32_t clock_frames;  // fraction of a frame owed by the clock, in 1/1000 frames
};
ToneGenerator paData;

// Set while the sequence's next-tone callback runs: its SOUND_SetFrequency rebuilds the table
// in place instead of stopping the stream that called it.
thread_local bool in_sequence;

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

// Tones an audio stream moved on to, reported later by the main context: the audio thread must
// not call the observers. One producer (the audio thread), one consumer (the main context).
ToneRequest chained[CHAINED_SLOTS];
uint32_t chained_head;  // written by the audio thread
uint32_t chained_tail;  // written by the main context

void build_table(uint16_t frequency, uint8_t volume) {
    if (volume > MAX_VOLUME) volume = MAX_VOLUME;
    uint32_t n = SOUND_WAVE_MAX;
    if (frequency) {
        n = SOUND_SAMPLE_RATE / frequency;
        // Below 176 Hz a period does not fit the table; above the sample rate it has no sample.
        if (n > SOUND_WAVE_MAX) n = SOUND_WAVE_MAX;
        if (n < 1) n = 1;
    } else {
        volume = 0;
    }
    const double amplitude = volume / 100.0;
    for (uint32_t i = 0; i < n; i++) paData.wave[i] = static_cast<float>(sin(2 * M_PI * i / n) * amplitude);
    paData.length = static_cast<uint16_t>(n);
    paData.frequency = frequency;
    paData.volume = volume;
}

uint32_t frames_of(uint32_t ms) { return ms * SOUND_SAMPLE_RATE / 1000; }

void report_chained(uint16_t ms) {
    if (paData.clocked) {
        HOST_OnTone(paData.frequency, ms, paData.volume);
        return;
    }
    const uint32_t head = __atomic_load_n(&chained_head, __ATOMIC_RELAXED);
    if (head - __atomic_load_n(&chained_tail, __ATOMIC_ACQUIRE) == CHAINED_SLOTS) return;  // report lost, tone not
    chained[head % CHAINED_SLOTS] = ToneRequest{paData.frequency, paData.volume, ms};
    __atomic_store_n(&chained_head, head + 1, __ATOMIC_RELEASE);
}

void drain_chained() {
    uint32_t tail = chained_tail;
    const uint32_t head = __atomic_load_n(&chained_head, __ATOMIC_ACQUIRE);
    for (; tail != head; tail++) {
        const ToneRequest &r = chained[tail % CHAINED_SLOTS];
        HOST_OnTone(r.frequency, r.ms, r.volume);
    }
    __atomic_store_n(&chained_tail, tail, __ATOMIC_RELEASE);
}

// Moves on to the next tone; false when the sequence has ended.
bool chain() {
    while (paData.next) {
        in_sequence = true;
        const uint16_t ms = paData.next();
        in_sequence = false;
        if (!ms) break;
        paData.left = frames_of(ms);
        paData.position = 0;
        report_chained(ms);
        if (paData.left) return true;
    }
    paData.next = nullptr;
    paData.left = 0;
    return false;
}

void stop_output() {
    if (paData.streaming) AUDIO_Stop();
    paData.streaming = 0;
    paData.clocked = 0;
}

void start_tone(uint16_t ms, uint16_t (*next)(void)) {
    stop_output();
    paData.left = frames_of(ms);
    paData.position = 0;
    paData.next = next;
    if (paData.enabled) {
        if (AUDIO_Play()) {
            paData.streaming = 1;
            return;
        }
        paData.enabled = 0;  // silent for the rest of the run
    }
    paData.clocked = 1;
    paData.clock_frames = 0;
}
}  // namespace

void SOUND_Init(void) {
    build_table(0, 0);
    paData.enabled = HOST_AudioOutput() && AUDIO_Init();
}

void SOUND_SetFrequency(uint16_t f, uint8_t v) {
    if (in_sequence) {
        build_table(f, v);
    } else if (CLOCK_InTick()) {
        tick_tone.frequency = f;
        tick_tone.volume = v;
    } else {
        stop_output();
        build_table(f, v);
    }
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
    HOST_OnTone(paData.frequency, ms, paData.volume);
    start_tone(ms, next);
}

void SOUND_StartWithoutVibrating(uint16_t ms, uint16_t (*next)(void)) { SOUND_Start(ms, next); }

// The tick never stops a tone: its beeps end by themselves.
void SOUND_Stop(void) {
    if (!CLOCK_InTick()) stop_output();
}

int SOUND_Fill(float *out, uint32_t frames) {
    uint32_t i = 0;
    bool playing = true;
    while (i < frames) {
        if (!paData.left && !chain()) {
            playing = false;
            break;
        }
        const float sample = paData.wave[paData.position];
        for (int c = 0; c < SOUND_CHANNELS; c++) out[i * SOUND_CHANNELS + c] = sample;
        i++;
        if (++paData.position >= paData.length) paData.position = 0;
        // Moving on as soon as a tone's last sample is out keeps the next tone on time.
        if (!--paData.left && !chain()) {
            playing = false;
            break;
        }
    }
    for (; i < frames; i++)
        for (int c = 0; c < SOUND_CHANNELS; c++) out[i * SOUND_CHANNELS + c] = 0;
    return playing ? 0 : 1;
}

void SOUND_Service(void) {
    drain_chained();
    for (;;) {
        const uint32_t n = __atomic_load_n(&requested, __ATOMIC_ACQUIRE);
        if (n == served) return;
        const ToneRequest r = handed_over;
        if (__atomic_load_n(&requested, __ATOMIC_ACQUIRE) != n) continue;
        served = n;
        SOUND_SetFrequency(r.frequency, r.volume);
        start_tone(r.ms, nullptr);  // reported when the tick asked for it
        return;
    }
}

void SOUND_AdvanceMs(void) {
    drain_chained();
    if (!paData.clocked) return;
    paData.clock_frames += SOUND_SAMPLE_RATE;
    const uint32_t frames = paData.clock_frames / 1000;
    paData.clock_frames %= 1000;
    static float discard[MAX_FRAMES_PER_MS * SOUND_CHANNELS];
    if (SOUND_Fill(discard, frames)) paData.clocked = 0;
}

void SOUND_Close(void) {
    stop_output();
    AUDIO_Close();
    paData.enabled = 0;
}
