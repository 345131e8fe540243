// Small models built in a test: a cleared record, a known transmitter, mixers and stick positions.
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "config/model.h"
#include "config/tx.h"
#include "host/headless.h"
#include "host/inputs.h"
#include "host/lcd.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"

namespace orvane_test {

// Everything back to load time, then a cleared model on a transmitter in the given stick mode with
// every input present.
inline void ResetModel(uint32_t stick_mode = 1) {
    SIM_Reset();
    Transmitter.mode = stick_mode;
    Transmitter.volume = 10;
    Transmitter.missing_inputs = 0;
    CONFIG_ClearModel();
    MIXER_Init();
}

struct MixerSpec {
    uint8_t src;
    uint8_t dest;
    uint8_t mux = MUX_REPLACE;
    int8_t scalar = 100;
    int8_t offset = 0;
    uint8_t sw = 0;
    uint8_t curve = CURVE_NONE;
    uint8_t apply_trim = 0;
};

inline Mixer MakeMixer(const MixerSpec &s) {
    Mixer m = {};
    m.src = s.src;
    m.dest = s.dest;
    m.mux = s.mux & 0x0f;
    m.scalar = s.scalar;
    m.offset = s.offset;
    m.sw = s.sw;
    m.curve.type = s.curve & 0x7f;
    m.apply_trim = s.apply_trim & 1;
    return m;
}

// The channel gets the "complex" template (so the trim flags stay as given) and these mixers.
inline void SetChannel(unsigned channel, std::initializer_list<MixerSpec> specs) {
    Model.templates[channel] = MIXERTEMPLATE_COMPLEX;
    Mixer list[NUM_MIXERS];
    unsigned n = 0;
    for (const MixerSpec &s : specs) {
        list[n] = MakeMixer(s);
        list[n].dest = static_cast<uint8_t>(channel);
        n++;
    }
    MIXER_SetMixers(list, n);
}

// Channel (0-based) at a fixed scalar + offset percent, through one mixer.
inline void SetFixedChannel(unsigned channel, int8_t scalar, int8_t offset = 0) {
    SetChannel(channel, {MixerSpec{INP_AILERON, 0, MUX_REPLACE, scalar, offset, 0, CURVE_FIXED}});
}

// Stick axis positions 0..10 read -10000..10000 in steps of 2000.
inline void SetStick(HostAnalog axis, int32_t position) { LCD_SetAnalogPosition(axis, position); }

// Switch key counters 0..5 (a three-position switch shows counter mod 3).
inline void SetSwitch(HostSwitchKey key, int32_t counter) { gui.switches[key] = counter; }

inline void Ticks(int n) {
    for (int i = 0; i < n; i++) MIXER_CalcChannels();
}

}  // namespace orvane_test
