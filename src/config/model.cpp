#include "config/model.h"

#include <string.h>

#include "config/tx.h"
#include "core/misc.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/trims.h"

ModelRecord Model;

namespace {
constexpr const char *default_icons[MODELTYPE_LAST] = {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp"};
char icon_path[MODEL_ICON_SIZE];

// Values a cleared record carries besides zeros. Empty mixer slots get the scale and trim flag
// too, so that a mixer read without those keys has them.
void apply_defaults() {
    for (uint8_t &mix : Model.swashmix) mix = 60;
    for (Mixer &m : Model.mixers) {
        m.scalar = 100;
        m.apply_trim = 1;
    }
    for (Limit &l : Model.limits) MIXER_SetDefaultLimit(&l);
    for (Trim &t : Model.trims) t.step = 1;
    for (int8_t &map : Model.ppm_map) map = -1;
    Model.ppmin_centerpw = 1500;
    Model.ppmin_deltapw = 400;
}

// Until models are read from the card, every model is this one: the four sticks straight to
// channels 1-4, each trimmed by the two buttons beside its stick.
void builtin_model() {
    struct StickTrim {
        uint8_t src;  // physical stick
        uint8_t neg, pos;
    };
    constexpr StickTrim stick_trims[NUM_STICKS] = {{1, 7, 8}, {2, 1, 2}, {3, 3, 4}, {4, 5, 6}};
    Mixer mixers[NUM_STICKS] = {};
    for (unsigned ch = 0; ch < NUM_STICKS; ch++) {
        MIXER_SetTemplate(ch, MIXERTEMPLATE_SIMPLE);
        MIXER_InitMixer(&mixers[ch], ch);
        MIXER_SetMixers(&mixers[ch], 1);
        Trim &t = Model.trims[ch];
        t.src = stick_trims[ch].src;
        t.neg = stick_trims[ch].neg;
        t.pos = stick_trims[ch].pos;
    }
}
}  // namespace

void CONFIG_ClearModel(void) {
    memset(&Model, 0, sizeof Model);
    apply_defaults();
}

void CONFIG_ClearModelMixing(void) {
    memset(Model.mixers, 0, sizeof Model.mixers);
    memset(Model.templates, 0, sizeof Model.templates);
    memset(Model.trims, 0, sizeof Model.trims);
    Model.swash_type = SWASH_TYPE_NONE;
    Model.swash_invert = 0;
    apply_defaults();
}

const char *CONFIG_GetIcon(ModelType type) { return default_icons[type < MODELTYPE_LAST ? type : MODELTYPE_HELI]; }

const char *CONFIG_GetCurrentIcon(void) {
    if (!Model.icon[0]) return CONFIG_GetIcon(Model.type);
    // A copy that is surely terminated, whatever the field holds.
    memcpy(icon_path, Model.icon, MODEL_ICON_SIZE - 1);
    icon_path[MODEL_ICON_SIZE - 1] = 0;
    return fexists(icon_path) ? icon_path : "media/noicon.bmp";
}

// Model files are not read yet: every model number gives the built-in model.
int CONFIG_ReadModel(int n) {
    Transmitter.current_model = static_cast<uint8_t>(n);
    CONFIG_ClearModel();
    builtin_model();
    MIXER_SetMixers(nullptr, 0);
    MIXER_RegisterTrimButtons();
    tfp_snprintf(Model.name, MODEL_NAME_SIZE, "Model%d", n);
    return 1;
}

uint8_t CONFIG_GetCurrentModel(void) { return Transmitter.current_model; }
void CONFIG_SaveModelIfNeeded(void) {}
