#include "mixer/mixer_standard.h"

#include "config/language.h"
#include "config/model.h"

namespace {
constexpr const char *mode_names[] = {"Advanced", "Standard"};
}

const char *STDMIXER_ModeName(unsigned mode) { return mode <= MIXER_STANDARD ? _tr(mode_names[mode]) : ""; }

// The standard mixer and the channel re-ordering arrive with the standard mixer screens; until
// then models keep their channels as the file gives them.
int STDMIXER_Preset(void) { return 0; }
void STDMIXER_SetChannelOrderByProtocol(void) {}
void RemapChannelsForProtocol(const uint8_t *) {}
