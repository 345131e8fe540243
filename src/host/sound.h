// The buzzer's tone generator: one tone of a frequency and volume for a time, then an optional
// callback that gives the next tone's duration (0 ends).
#pragma once

#include <stdint.h>

void SOUND_Init(void);
void SOUND_SetFrequency(uint16_t frequency, uint8_t volume);
void SOUND_Start(uint16_t ms, uint16_t (*next)(void));
void SOUND_StartWithoutVibrating(uint16_t ms, uint16_t (*next)(void));
void SOUND_Stop(void);
