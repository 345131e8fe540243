// One full mixer evaluation on a fully used model: 104 mixers over all 26 destinations with a mix
// of curves, switches and combine modes, and every limit step on all 16 output channels.
#include <benchmark/benchmark.h>

#include "config/model.h"
#include "config/tx.h"
#include "host/lcd.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"

namespace {

void fill_curve(Curve &c, uint8_t type, bool smooth) {
    c.type = type & 0x7f;
    c.smooth = smooth;
    for (int i = 0; i < MAX_POINTS; i++) c.points[i] = static_cast<int8_t>(i * 15 - 90);
    if (type == CURVE_EXPO || type == CURVE_DEADBAND) c.points[0] = 40, c.points[1] = 25;
}

// The program has just loaded: every static is as at load time, so no reset is needed (a reset
// would also restore the benchmark library's own statics, linked into the same program).
void build_model() {
    Transmitter.mode = 2;
    Transmitter.missing_inputs = 0;
    CONFIG_ClearModel();
    MIXER_Init();
    for (int axis = 0; axis < ANALOG_COUNT; axis++) LCD_SetAnalogPosition(static_cast<HostAnalog>(axis), 3 + axis);

    constexpr uint8_t curves[] = {CURVE_EXPO,    CURVE_13POINT, CURVE_5POINT, CURVE_DEADBAND,
                                  CURVE_ABSVAL,  CURVE_7POINT,  CURVE_GT_ZERO, CURVE_NONE};
    // Replace first; delay and beep last, where they compare with the channel's previous value.
    constexpr uint8_t middle[] = {MUX_MULTIPLY, MUX_ADD, MUX_MAX, MUX_MIN};
    constexpr uint8_t last[] = {MUX_DELAY, MUX_BEEP, MUX_ADD};
    Mixer list[4];
    for (unsigned ch = 0; ch < NUM_CHANNELS; ch++) {
        Model.templates[ch] = MIXERTEMPLATE_COMPLEX;
        for (unsigned k = 0; k < 4; k++) {
            const unsigned n = ch * 4 + k;
            Mixer &m = list[k];
            m = {};
            MIXER_InitMixer(&m, ch);
            // Inputs, and for the last mixer of a channel an earlier channel (no feedback loops:
            // the model settles, as a real one does with the sticks still).
            m.src = static_cast<uint8_t>(k == 3 && ch ? SRC_CHANNEL_FIRST + ch / 2 : 1 + n % NUM_INPUTS);
            m.mux = k == 0 ? static_cast<uint8_t>(MUX_REPLACE) : k == 3 ? last[ch % 3] : middle[n % 4];
            m.scalar = static_cast<int8_t>(60 + n % 50);
            m.offset = static_cast<int8_t>(n % 7);
            m.sw = k == 2 ? static_cast<uint8_t>(INP_HOLD0 + n % 24) : 0;
            m.apply_trim = 1;
            fill_curve(m.curve, curves[n % 8], n % 3 == 0);
        }
        MIXER_SetMixers(list, 4);
    }
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ch++) {
        Limit &l = Model.limits[ch];
        l.flags = ch % 2 ? CH_REVERSE : 0;
        l.safetysw = static_cast<uint8_t>(INP_SWB0 + ch % 3);  // on for a third of the channels
        l.safetyval = -50;
        l.max = 120;
        l.min = 110;
        l.scalar = 90;
        l.scalar_neg = 80;
        l.speed = 30;
        l.subtrim = static_cast<int16_t>(ch * 5);
    }
    for (unsigned t = 0; t < NUM_TRIMS; t++) {
        Model.trims[t].src = static_cast<uint8_t>(t + 1);
        Model.trims[t].step = static_cast<uint8_t>(t * 20 + 1);
        Model.trims[t].value[0] = static_cast<int8_t>(t * 7 - 20);
    }
}

void BM_CalcChannels(benchmark::State &state) {
    build_model();
    for (auto _ : state) {
        MIXER_CalcChannels();
        benchmark::ClobberMemory();
    }
    int used = 0;
    while (used < NUM_MIXERS && Model.mixers[used].src) used++;
    state.counters["mixers"] = used;
}
BENCHMARK(BM_CalcChannels);

}  // namespace

BENCHMARK_MAIN();
