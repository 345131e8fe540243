#include "mixer/mixer.h"

volatile int32_t Channels[NUM_OUT_CHANNELS];

// Mixer evaluation arrives with the model record; until then the channels stay at 0.
void MIXER_Init(void) {}
void MIXER_CalcChannels(void) {}
