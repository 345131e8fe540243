#include "mixer/mixer_standard.h"

#include "config/language.h"
#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "telemetry/timer.h"

namespace {
constexpr const char *mode_names[] = {_tr_noop("Advanced"), _tr_noop("Standard")};

constexpr uint8_t VIRT1 = NUM_OUT_CHANNELS, VIRT2 = VIRT1 + 1, VIRT3 = VIRT1 + 2, VIRT10 = VIRT1 + 9;
constexpr unsigned MAX_ROLE_MIXERS = 4;  // three switch positions and the hold mixer
constexpr int MAX_POSITIONS = MAX_ROLE_MIXERS - 1;

// The roles as a preset leaves them; the throttle, aileron and elevator places as in EATRG.
constexpr StdMixerChannels PRESET = {
    VIRT1, VIRT2, 2, 3, VIRT3, 4, 6, 1, 0,
    {INP_FMOD0, INP_SWB0, INP_SWC0, INP_SWD0, INP_SWD0, INP_FMOD0},
};

const uint8_t *stick_order() {
    const uint8_t *order = PROTOCOL_StickOrder(Model.protocol);
    return order ? order : EATRG;
}

// The output channels that carry THR, AIL and ELE in the stick order of the model's protocol.
void find_places(StdMixerChannels &m) {
    const uint8_t *order = stick_order();
    for (uint8_t i = 0; i < 3; i++) {
        if (order[i] == INP_THROTTLE) m.thro = i;
        else if (order[i] == INP_AILERON) m.actual_aile = i;
        else if (order[i] == INP_ELEVATOR) m.actual_elev = i;
    }
}

bool is_role_mixer(const Mixer &m) { return m.src && m.mux == MUX_REPLACE; }

// The mixers of one role: mixer 0 always on, mixer k on in position k of the slot's switch; a
// pitch hold mixer (the last of more than two, unless it switches like the second) goes last, on
// whenever the hold switch is away from its position 0.
void save_switch(uint8_t channel, StdSwitchSlot slot, uint8_t hold_switch) {
    Mixer mixers[MAX_ROLE_MIXERS];
    unsigned count = MIXER_GetMixers(channel, mixers, MAX_ROLE_MIXERS);
    if (!count) return;
    const unsigned first = INPUT_GetFirstSwitch(SRC_NUM(mapped_std_channels.switches[slot]));
    int positions = INPUT_NumSwitchPos(first);
    if (positions > MAX_POSITIONS) positions = MAX_POSITIONS;

    Mixer hold;
    const bool has_hold = hold_switch && count > 2 && mixers[count - 1].sw != mixers[1].sw;
    if (has_hold) hold = mixers[--count];

    mixers[0].sw = 0;
    for (int k = 1; k < positions; k++) {
        if (count < static_cast<unsigned>(k) + 1) {
            mixers[k] = mixers[k - 1];
            count = static_cast<unsigned>(k) + 1;
        }
        mixers[k].sw = static_cast<uint8_t>(first + static_cast<unsigned>(k));
    }
    count = positions > 1 ? static_cast<unsigned>(positions) : 1;
    if (has_hold) {
        mixers[count] = hold;
        mixers[count++].sw = static_cast<uint8_t>(hold_switch | SRC_INVERT);
    }
    MIXER_SetMixers(mixers, count);
}
}  // namespace

StdMixerChannels mapped_std_channels = PRESET;

const char *STDMIXER_ModeName(unsigned mode) { return mode <= MIXER_STANDARD ? _tr(mode_names[mode]) : ""; }

int STDMIXER_Preset(void) {
    if (Model.mixer_mode != MIXER_STANDARD) return 0;
    mapped_std_channels = PRESET;
    find_places(mapped_std_channels);
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
    return 1;
}

void STDMIXER_InitSwitches(void) {
    StdMixerChannels &m = mapped_std_channels;
    if (m.thro < NUM_OUT_CHANNELS && Model.limits[m.thro].safetysw)
        m.switches[SWITCHFUNC_HOLD] = SRC_NUM(Model.limits[m.thro].safetysw);

    // The first switched mixer of each role gives its slot.
    enum : uint8_t { GYRO = 1, RUDD = 2, AILE = 4, ELEV = 8, PITCH = 16, ALL = 31 };
    uint8_t found = 0;
    for (const Mixer &mix : Model.mixers) {
        if (!mix.src || found == ALL) break;
        if (!is_role_mixer(mix) || !mix.sw) continue;
        const auto take = [&](uint8_t role, StdSwitchSlot slot) {
            if (found & role) return;
            found |= role;
            m.switches[slot] = mix.sw;
        };
        if (mix.dest == m.gear || mix.dest == m.aux2) take(GYRO, SWITCHFUNC_GYROSENSE);
        else if (mix.dest == m.rudd) take(RUDD, SWITCHFUNC_DREXP_RUD);
        else if (mix.dest == m.aile) take(AILE, SWITCHFUNC_DREXP_AIL);
        else if (mix.dest == m.elev) take(ELEV, SWITCHFUNC_DREXP_ELE);
        else if (mix.dest == m.pitch) take(PITCH, SWITCHFUNC_FLYMODE);
    }
}

void STDMIXER_SaveSwitches(void) {
    const StdMixerChannels &m = mapped_std_channels;
    save_switch(m.gear, SWITCHFUNC_GYROSENSE, 0);
    save_switch(m.aux2, SWITCHFUNC_GYROSENSE, 0);
    save_switch(m.aile, SWITCHFUNC_DREXP_AIL, 0);
    save_switch(m.elev, SWITCHFUNC_DREXP_ELE, 0);
    save_switch(m.rudd, SWITCHFUNC_DREXP_RUD, 0);
    save_switch(m.thro, SWITCHFUNC_FLYMODE, 0);
    save_switch(m.pitch, SWITCHFUNC_FLYMODE,
                static_cast<uint8_t>(INPUT_GetFirstSwitch(SRC_NUM(m.switches[SWITCHFUNC_HOLD]))));
}

int STDMIXER_ValidateTraditionModel(void) {
    // The throttle counted where the protocol's stick order puts it, even before a preset.
    StdMixerChannels m = mapped_std_channels;
    find_places(m);
    unsigned count[NUM_CHANNELS] = {};
    for (const Mixer &mix : Model.mixers) {
        if (!is_role_mixer(mix) || mix.dest >= NUM_CHANNELS) continue;
        if (mix.dest == VIRT10) return 0;
        count[mix.dest]++;
    }
    unsigned cyclic = 0;
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ch++)
        if (Model.templates[ch] >= MIXERTEMPLATE_CYC1 && Model.templates[ch] <= MIXERTEMPLATE_CYC3) cyclic++;
    const auto at = [&](uint8_t channel) { return channel < NUM_CHANNELS ? count[channel] : 0; };
    return at(m.thro) == 3 && (at(m.pitch) == 3 || at(m.pitch) == 4) && at(m.gear) + at(m.aux2) >= 3 &&
           at(m.aile) + at(m.elev) + at(m.rudd) == 9 && cyclic == 3;
}

void STDMIXER_SetChannelOrderByProtocol(void) {
    StdMixerChannels &m = mapped_std_channels;
    // The throttle hold moves with the throttle.
    uint8_t hold_switch = 0;
    int16_t hold_value = 0;
    for (unsigned ch = 0; ch < 3; ch++) {
        if (!Model.limits[ch].safetysw) continue;
        hold_switch = Model.limits[ch].safetysw;
        hold_value = Model.limits[ch].safetyval;
    }
    find_places(m);
    Model.limits[m.thro].safetysw = hold_switch;
    Model.limits[m.thro].safetyval = hold_value;
    const uint8_t cyclic[] = {m.actual_aile, m.actual_elev};
    for (uint8_t ch : cyclic) {
        Model.limits[ch].safetysw = 0;
        Model.limits[ch].safetyval = 0;
    }
    MIXER_SetTemplate(m.thro, MIXERTEMPLATE_COMPLEX);
    MIXER_SetTemplate(m.actual_aile, MIXERTEMPLATE_CYC1);
    MIXER_SetTemplate(m.actual_elev, MIXERTEMPLATE_CYC2);

    for (Mixer &mix : Model.mixers) {
        if (!mix.src) continue;
        if (mix.dest == VIRT10)
            mix.src = 0;
        else if (mix.mux == MUX_REPLACE && SRC_NUM(mix.src) == INP_THROTTLE && mix.dest < NUM_OUT_CHANNELS)
            mix.dest = m.thro;
    }
    MIXER_SetTemplate(VIRT10, MIXERTEMPLATE_NONE);
    m.aile = VIRT1;
    m.elev = VIRT2;

    for (uint8_t i = 0; i < NUM_TIMERS; i++) {
        Timer &t = Model.timer[i];
        if (!t.src) continue;
        t.src = static_cast<uint8_t>((t.src & SRC_INVERT) | (SRC_CHANNEL_FIRST + m.thro));
        TIMER_Reset(i);
    }
    // Removed and moved mixers leave the list to be compacted and ordered again.
    MIXER_SetMixers(nullptr, 0);
}
