// The buzzer's tone generator: one sine tone of a frequency and volume for a time, then an
// optional callback that sets up the next tone and gives its duration in ms (0 ends).
//
// Tones play on the host's audio output when there is one. Otherwise (no device, a failed start,
// or a headless run without audio) the same tone sequence runs on the firmware's millisecond clock
// without sound, so that what a run plays stays observable.
#pragma once

#include <stdint.h>

constexpr uint32_t SOUND_SAMPLE_RATE = 44100;
constexpr int SOUND_WAVE_MAX = 250;   // samples in the wave table: one period of 176 Hz or more
constexpr int SOUND_CHANNELS = 2;

void SOUND_Init(void);
void SOUND_SetFrequency(uint16_t frequency, uint8_t volume);
void SOUND_Start(uint16_t ms, uint16_t (*next)(void));
void SOUND_StartWithoutVibrating(uint16_t ms, uint16_t (*next)(void));
void SOUND_Stop(void);

// Writes the next frames of the tone sequence (interleaved, SOUND_CHANNELS samples a frame),
// calling the next-tone callback as tones end. Returns 1 when the sequence has ended: the frames
// after its end are silent. Runs on the audio library's thread.
int SOUND_Fill(float *out, uint32_t frames);
