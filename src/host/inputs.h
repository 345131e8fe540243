// Emulated analog inputs and switches: key positions turned into input values 1..30.
#pragma once

#include <stdint.h>

constexpr int NUM_TX_INPUTS = 30;
// Inputs 5, 6 and 11..30 missing: four stick axes, HOLD and FMODE.
constexpr uint32_t DEFAULT_MISSING_INPUTS = 0x7ffff860;

void CHAN_Init(void);
int32_t CHAN_ReadInput(int channel);
int32_t CHAN_ReadRawInput(int channel);
void CHAN_SetSwitchCfg(const char *word);
// Puts the switch of switch input channel (7..30) in the position that input stands for, as its
// key would (the window's read-outs are clicked); 0 when the configuration does not emulate it.
int CHAN_SetSwitchInput(int channel);
void set_stick_positions(void);
