// Mixer evaluation: inputs to the 16 output channels.
#pragma once

#include <stdint.h>

constexpr int NUM_OUT_CHANNELS = 16;
// Output channel values after limits, -10000..10000 is -100 %..100 %.
extern volatile int32_t Channels[NUM_OUT_CHANNELS];

void MIXER_Init(void);
void MIXER_CalcChannels(void);
