// Mixer evaluation: inputs through the model's mixers, swash and limits to the output channels.
//
// Values use one scale: -10000..10000 is -100 %..100 %.
#pragma once

#include <stdint.h>

#include "config/model.h"

// Output channel values after limits, written every 5 ms by the tick.
extern volatile int32_t Channels[NUM_OUT_CHANNELS];

// Filled by the PPM input decoder (none in this host): whether frames arrive, and their values.
extern volatile uint8_t ppmSync;
extern volatile int32_t ppmChannels[MAX_PPM_IN_CHANNELS];

// Which limit steps MIXER_GetChannel and MIXER_ApplyLimits apply.
enum : uint8_t {
    APPLY_REVERSE = 0x01,
    APPLY_LIMITS = 0x02,
    APPLY_SAFETY = 0x04,
    APPLY_SUBTRIM = 0x08,
    APPLY_SCALAR = 0x10,
    APPLY_SPEED = 0x80,
    APPLY_ALL = 0xff,
};

// ---- Evaluation (mixer.cpp) ----
void MIXER_Init(void);
void MIXER_CalcChannels(void);
// Whether a pass of MIXER_CalcChannels can start a sound: the model has a beep mixer.
int MIXER_CanBeep(void);
// Source values by source number (65 entries): inputs, pre-limit channels, virtual and PPM channels.
int32_t *MIXER_GetInputs(void);
// Output channel 0..15 with the chosen limit steps; 16..33 the virtual and PPM channels plus trim.
int32_t MIXER_GetChannel(unsigned channel, unsigned flags);
// The limit steps on values[31 + channel]; previous (the last outputs) may be null: no speed limit.
int32_t MIXER_ApplyLimits(unsigned channel, const Limit *limit, const int32_t *values,
                          const volatile int32_t *previous, unsigned flags);
// One mixer line on values; orig_value is the destination's value from the previous tick, or null.
void MIXER_ApplyMixer(Mixer *mixer, int32_t *values, const int32_t *orig_value);
// The physical input that feeds logical source input in the current stick mode.
unsigned MIXER_MapChannel(unsigned input);
// Whether an input 1..30 moved more than threshold from copy (indexed by input number); refreshes
// the entries that did.
int MIXER_GetCachedInputs(int32_t *copy, unsigned threshold);
int32_t MIXER_GetSourceVal(unsigned source, unsigned flags);
int MIXER_SourceAsBoolean(uint8_t source);

// ---- The model's mixing part: mixer list, limits, templates (mixer_model.cpp) ----
Mixer *MIXER_GetAllMixers(void);
// Copies the mixers of one destination, in list order; returns how many.
unsigned MIXER_GetMixers(unsigned channel, Mixer *out, unsigned max);
// Replaces the mixers of the first entry's destination with the list (a copy, not the model's own
// mixers); 0 when they do not fit. With no list it only compacts and orders the mixer list.
int MIXER_SetMixers(const Mixer *list, unsigned count);
void MIXER_InitMixer(Mixer *mixer, unsigned channel);
void MIXER_GetLimit(unsigned channel, Limit *out);
void MIXER_SetLimit(unsigned channel, const Limit *in);
void MIXER_SetDefaultLimit(Limit *limit);
unsigned MIXER_GetTemplate(unsigned channel);
void MIXER_SetTemplate(unsigned channel, unsigned kind);
const char *MIXER_TemplateName(unsigned kind);
const char *MIXER_SwashType(unsigned kind);
