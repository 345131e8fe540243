// Re-ordering a model's first five channels when the stick order of its protocol changes.
#pragma once

#include <stdint.h>

// Moves everything of the first five channels (mixers, templates, limits, safety entries, the
// data-log channel bits, and every source that names one of them) from stick order from to the
// order of the model's protocol, so that each input keeps its channel's settings. Nothing happens
// when either order is null or they are the same.
void RemapChannelsForProtocol(const uint8_t *from);
