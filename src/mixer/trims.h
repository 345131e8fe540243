// Trims: button-driven offsets on a source, or trims that act as switches.
#pragma once

#include <stdint.h>

#include "config/model.h"

void MIXER_RegisterTrimButtons(void);
unsigned MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void *data);
// The active value slot of trim 0..5 (chosen by the trim's switch), to read or change.
int8_t *MIXER_GetTrim(unsigned trim);
// The active value on the channel scale.
int32_t MIXER_GetTrimValue(unsigned trim);
// The trim the mixer adds to a source: the first trim whose source, through the stick mode, is it.
int32_t get_trim(unsigned source);
// get_trim of every source number at once, for the tick: one look-up per trim instead of per use.
void MIXER_GetTrimsBySource(int32_t table[NUM_SOURCES]);
int MIXER_SourceHasTrim(unsigned source);
Trim *MIXER_GetAllTrims(void);
