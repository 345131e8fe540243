#include "mixer/mixer.h"

#include <stdlib.h>
#include <string.h>

#include "config/tx.h"
#include "host/inputs.h"
#include "host/sound.h"
#include "mixer/curves.h"
#include "mixer/inputs.h"
#include "mixer/trims.h"

volatile int32_t Channels[NUM_OUT_CHANNELS];
volatile uint8_t ppmSync;
volatile int32_t ppmChannels[MAX_PPM_IN_CHANNELS];

namespace {
constexpr int32_t FULL = 10000;
constexpr unsigned NUM_SOURCE_CHANNELS = NUM_CHANNELS + MAX_PPM_IN_CHANNELS;  // 31..64 as channels 0..33
constexpr uint16_t BEEP_FREQUENCY = 3951;
constexpr uint16_t BEEP_MS = 100;

// Source values by source number. Channel entries persist from tick to tick.
int32_t raw[NUM_SOURCES];
// The trims of the sources, by source number, as this tick uses them.
int32_t tick_trims[NUM_SOURCES];

int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }
int32_t clamp16(int64_t v) { return clamp(v, INT16_MIN, INT16_MAX); }

int32_t source_value(const int32_t *values, uint8_t source) {
    const unsigned num = SRC_NUM(source);
    if (num >= NUM_SOURCES) return 0;
    return SRC_IS_INVERTED(source) ? -values[num] : values[num];
}

// A mixer's switch: on when it names nothing, or when its source is above 0.
bool switch_on(uint8_t sw, const int32_t *values) { return !SRC_NUM(sw) || source_value(values, sw) > 0; }

unsigned map_input(uint32_t mode, unsigned input) {
    // Mode 2 and 4 swap elevator and throttle, mode 3 and 4 aileron and rudder.
    if ((mode == 2 || mode == 4) && (input == INP_ELEVATOR || input == INP_THROTTLE))
        return input == INP_ELEVATOR ? INP_THROTTLE : INP_ELEVATOR;
    if ((mode == 3 || mode == 4) && (input == INP_AILERON || input == INP_RUDDER))
        return input == INP_AILERON ? INP_RUDDER : INP_AILERON;
    return input;
}

// The trainer switch names a source, or the trainer is never on.
bool trainer_on() { return SRC_NUM(Model.train_sw) && source_value(raw, Model.train_sw) > 0; }

int ppm_input_for(int target) {
    for (int j = 0; j < MAX_PPM_IN_CHANNELS; j++)
        if (Model.ppm_map[j] == target) return j;
    return -1;
}

int32_t delay(int32_t speed, int32_t value, const int32_t *orig_value) {
    // A speed under 1 % in magnitude would make the step's divisor 0. The step grows as the speed
    // falls toward 0, and a speed of 0 means no limit, so such a speed is no limit either.
    const int32_t percent = abs(speed / 100);
    if (!orig_value || percent == 0) return value;
    const int32_t step = 50000 / (percent * 50);
    const int32_t previous = *orig_value;
    if (value - previous > step) return previous + step;
    if (value - previous < -step) return previous - step;
    return value;
}

// Beeps once as the destination crosses or reaches the threshold, again only after it has moved
// more than 100 away from it.
void beep(Mixer *mixer, int32_t threshold, int32_t value, const int32_t *orig_value) {
    if (!orig_value) return;
    const int32_t previous = *orig_value;
    if (abs(threshold - value) > 100) mixer->beep_latch = 0;
    const bool crossed = (previous < threshold && threshold < value) || (previous > threshold && threshold > value);
    if (mixer->beep_latch || !(crossed || abs(threshold - value) <= 10)) return;
    mixer->beep_latch = 1;
    SOUND_SetFrequency(BEEP_FREQUENCY, static_cast<uint8_t>(Transmitter.volume * 10));
    SOUND_StartWithoutVibrating(BEEP_MS, nullptr);
}

// The three swash plate outputs from the aileron, elevator and collective virtual channels.
void swash_outputs(int32_t out[3]) {
    const int32_t *virt = raw + SRC_VIRT_FIRST;
    if (Model.swash_type == SWASH_TYPE_NONE) {
        for (int k = 0; k < 3; k++) out[k] = virt[k];
        return;
    }
    int32_t a = virt[0], e = virt[1], c = virt[2];
    if (Model.swash_invert & SWASH_INV_ELEVATOR) e = -e;
    if (Model.swash_invert & SWASH_INV_AILERON) a = -a;
    if (Model.swash_invert & SWASH_INV_COLLECTIVE) c = -c;
    a = Model.swashmix[0] * a / 100;
    e = Model.swashmix[1] * e / 100;
    c = Model.swashmix[2] * c / 100;
    switch (Model.swash_type) {
    case SWASH_TYPE_120:
        out[0] = c - e, out[1] = c + e / 2 + a, out[2] = c + e / 2 - a;
        break;
    case SWASH_TYPE_120X:
        out[0] = c - a, out[1] = c + a / 2 + e, out[2] = c + a / 2 - e;
        break;
    case SWASH_TYPE_140:
        out[0] = c - e, out[1] = c + e + a, out[2] = c + e - a;
        break;
    case SWASH_TYPE_90:
        out[0] = c - e, out[1] = c + a, out[2] = c - a;
        break;
    default:
        for (int k = 0; k < 3; k++) out[k] = virt[k];
        break;
    }
}

void apply_swash() {
    int32_t out[3];
    bool computed = false;
    for (int ch = 0; ch < NUM_OUT_CHANNELS; ch++) {
        const unsigned t = Model.templates[ch];
        if (t < MIXERTEMPLATE_CYC1 || t > MIXERTEMPLATE_CYC3) continue;
        if (!computed) swash_outputs(out);
        computed = true;
        raw[SRC_CHANNEL_FIRST + ch] = out[t - MIXERTEMPLATE_CYC1];
    }
}

void read_inputs() {
    // The trainer switch as read on the previous tick: the inputs are being replaced below.
    const bool trainer = Model.ppmin_mode != PPM_IN_NONE && trainer_on();
    const uint32_t mode = Transmitter.mode;
    for (unsigned i = 1; i <= NUM_INPUTS; i++) {
        if (Model.ppmin_mode == PPM_IN_STICK && trainer) {
            const int j = ppm_input_for(static_cast<int>(i));
            if (j >= 0) {
                if (ppmSync) raw[i] = ppmChannels[j];
                continue;
            }
        }
        raw[i] = CHAN_ReadInput(static_cast<int>(map_input(mode, i)));
    }
    if (Model.ppmin_mode == PPM_IN_EXTEND && ppmSync) {
        for (unsigned j = 0; j < Model.ppmin_num_channels && j < MAX_PPM_IN_CHANNELS; j++)
            raw[SRC_PPM_FIRST + j] = ppmChannels[j];
    }
}

// The trims from the tick's table, or, outside the tick (no table), looked up.
int32_t trim_of(const int32_t *trims, unsigned source) {
    if (!trims) return get_trim(source);
    return source < NUM_SOURCES ? trims[source] : 0;
}

void apply_mixer(Mixer *mixer, int32_t *values, const int32_t *orig_value, const int32_t *trims) {
    if (!mixer->src || mixer->dest >= NUM_CHANNELS) return;
    if (!switch_on(mixer->sw, values)) return;
    int32_t v = source_value(values, mixer->src);
    v = CURVE_Evaluate(v, &mixer->curve);
    v = v * mixer->scalar / 100 + mixer->offset * 100;

    int32_t *dest = &values[SRC_CHANNEL_FIRST + mixer->dest];
    const int32_t d = *dest;
    switch (mixer->mux) {
    case MUX_MULTIPLY:
        v = static_cast<int32_t>(static_cast<int64_t>(v) * d / FULL);
        break;
    case MUX_ADD:
        v += d;
        break;
    case MUX_MAX:
        if (d > v) v = d;
        break;
    case MUX_MIN:
        if (d < v) v = d;
        break;
    case MUX_DELAY:
        v = delay(v, d, orig_value);
        break;
    case MUX_BEEP:
        // Only a signal: the destination is left exactly as it was, trim included.
        beep(mixer, v, d, orig_value);
        return;
    default:
        break;
    }
    if (mixer->apply_trim) {
        const int32_t trim = trim_of(trims, SRC_NUM(mixer->src));
        v += SRC_IS_INVERTED(mixer->src) ? -trim : trim;
    }
    *dest = clamp16(v);
}

int32_t apply_limits(unsigned channel, const Limit *limit, const int32_t *values, const volatile int32_t *previous,
                     unsigned flags, const int32_t *trims) {
    if (channel >= NUM_SOURCE_CHANNELS) return 0;
    int32_t v = values[SRC_CHANNEL_FIRST + channel] + trim_of(trims, SRC_CHANNEL_FIRST + channel);
    if (channel >= NUM_OUT_CHANNELS || !limit) return v;

    bool safety = false;
    if ((flags & APPLY_SAFETY) && SRC_NUM(limit->safetysw) && switch_on(limit->safetysw, values)) {
        v = limit->safetyval * 100;
        safety = true;
    }
    if (flags & APPLY_SCALAR) v = v * (v < 0 && limit->scalar_neg ? limit->scalar_neg : limit->scalar) / 100;
    if ((flags & APPLY_REVERSE) && (limit->flags & CH_REVERSE)) v = -v;
    if (flags & APPLY_SUBTRIM) v += (limit->subtrim * 100) / 10;
    if ((flags & APPLY_SPEED) && previous && !safety && limit->speed) {
        // speed / 60 of full deflection per 100 ms, at one step per 5 ms tick
        const int32_t rate = ((limit->speed * FULL) / 60) * 5 / 100;
        const int32_t last = previous[channel];
        if (v - last > rate) v = last + rate;
        if (v - last < -rate) v = last - rate;
    }
    if (flags & APPLY_LIMITS) return clamp(v, -limit->min * 100, limit->max * 100);
    return clamp16(v);
}

int32_t get_channel(unsigned channel, unsigned flags, const int32_t *trims) {
    if (channel >= NUM_SOURCE_CHANNELS) return 0;
    if (channel < NUM_OUT_CHANNELS && Model.ppmin_mode == PPM_IN_CHANNEL && trainer_on()) {
        const int j = ppm_input_for(static_cast<int>(channel));
        if (j >= 0) return ppmSync ? ppmChannels[j] : Channels[channel];
    }
    const Limit *limit = channel < NUM_OUT_CHANNELS ? &Model.limits[channel] : nullptr;
    return apply_limits(channel, limit, raw, Channels, flags, trims);
}

}  // namespace

void MIXER_Init(void) {
    memset(raw, 0, sizeof raw);
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = 0;
}

void MIXER_CalcChannels(void) {
    read_inputs();
    MIXER_GetTrimsBySource(tick_trims);
    // Delay and beep compare with the values the channels had at the end of the previous tick.
    int32_t orig[NUM_CHANNELS];
    memcpy(orig, raw + SRC_CHANNEL_FIRST, sizeof orig);
    for (Mixer &m : Model.mixers) {
        if (!m.src) break;
        if (m.dest < NUM_CHANNELS) apply_mixer(&m, raw, &orig[m.dest], tick_trims);
    }
    apply_swash();
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ch++) Channels[ch] = get_channel(ch, APPLY_ALL, tick_trims);
}

int MIXER_CanBeep(void) {
    for (const Mixer &m : Model.mixers) {
        if (!m.src) break;
        if (m.mux == MUX_BEEP) return 1;
    }
    return 0;
}

int32_t *MIXER_GetInputs(void) { return raw; }

void MIXER_ApplyMixer(Mixer *mixer, int32_t *values, const int32_t *orig_value) {
    apply_mixer(mixer, values, orig_value, nullptr);
}

int32_t MIXER_ApplyLimits(unsigned channel, const Limit *limit, const int32_t *values,
                          const volatile int32_t *previous, unsigned flags) {
    return apply_limits(channel, limit, values, previous, flags, nullptr);
}

int32_t MIXER_GetChannel(unsigned channel, unsigned flags) { return get_channel(channel, flags, nullptr); }

unsigned MIXER_MapChannel(unsigned input) { return map_input(Transmitter.mode, input); }

int MIXER_GetCachedInputs(int32_t *copy, unsigned threshold) {
    int changed = 0;
    for (unsigned i = 1; i <= NUM_INPUTS; i++) {
        if (static_cast<unsigned>(abs(raw[i] - copy[i])) > threshold) {
            copy[i] = raw[i];
            changed = 1;
        }
    }
    return changed;
}

int32_t MIXER_GetSourceVal(unsigned source, unsigned flags) {
    if (source >= SRC_CHANNEL_FIRST && source < SRC_PPM_FIRST) return MIXER_GetChannel(source - SRC_CHANNEL_FIRST, flags);
    return source < NUM_SOURCES ? raw[source] : 0;
}

int MIXER_SourceAsBoolean(uint8_t source) {
    if (!SRC_NUM(source)) return 0;
    int32_t v = MIXER_GetSourceVal(SRC_NUM(source), APPLY_SAFETY);
    if (SRC_IS_INVERTED(source)) v = -v;
    return v + FULL > 1000;
}
