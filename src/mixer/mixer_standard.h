// Standard mixer mode and the re-ordering of channels for a protocol's stick order.
#pragma once

#include <stdint.h>

// The mode words of the model file and the screens: "Advanced" (0), "Standard" (1).
const char *STDMIXER_ModeName(unsigned mode);
int STDMIXER_Preset(void);
void STDMIXER_SetChannelOrderByProtocol(void);
// Moves the first five channels of the model from stick order from to the protocol's order.
void RemapChannelsForProtocol(const uint8_t *from);
