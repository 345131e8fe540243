#include "config/model.h"

#include <string.h>

#include "config/config_file.h"
#include "config/model_format.h"
#include "config/model_names.h"
#include "config/model_read.h"
#include "config/model_write.h"
#include "config/tx.h"
#include "core/misc.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "mixer/remap_channels.h"
#include "mixer/trims.h"
#include "protocol/protocol.h"
#include "telemetry/datalog.h"
#include "telemetry/timer.h"

ModelRecord Model;

namespace {
constexpr const char *default_icons[MODELTYPE_LAST] = {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp"};
char icon_path[MODEL_ICON_SIZE];

constexpr char TEMPLATE_DIR[] = "template";
constexpr char DEFAULT_LAYOUT[] = "layout/default.ini";
constexpr char INI_SUFFIX[] = ".ini";
constexpr int PATH_SIZE = 64;
constexpr int DIR_NAME_SIZE = 13;  // a listed name: 12 characters and the terminator

// CRC of the model as loaded.
uint32_t crc32;
// The current model's file read cleanly (or was missing), so a save may simply replace it.
bool file_clean = true;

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

void model_path(char *path, int n) {
    if (n == 0)
        strlcpy(path, "models/default.ini", PATH_SIZE);
    else
        tfp_snprintf(path, PATH_SIZE, "models/model%d.ini", n);
}

// The CRC of what a model file keeps: the record without the run-time latches of beep mixers, so
// that a beep alone does not make the model count as changed.
uint32_t model_crc() {
    static ModelRecord copy;
    memcpy(&copy, &Model, sizeof copy);
    for (Mixer &m : copy.mixers) m.beep_latch = 0;
    return Crc(&copy, sizeof copy);
}

bool has_quickpages() {
    for (unsigned i = 0; i < NUM_QUICKPAGES; i++)
        if (Model.quickpage[i] || CONFIG_QuickPageName(i)) return true;
    return false;
}

// What follows reading the mixing part of a model or of a template.
void finish_mixing(const ModelReader &r) {
    // Compacted and ordered: a mixer dropped while reading would otherwise end the list early.
    MIXER_SetMixers(nullptr, 0);
    if (r.auto_map) RemapChannelsForProtocol(EATRG);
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

int CONFIG_ParseIconName(char *dest, const char *name) {
    // A cut name would name another file; without the whole name the kind's own icon is shown.
    dest[0] = 0;
    if (!name[0] || sizeof ICON_PREFIX - 1 + strlen(name) >= MODEL_ICON_SIZE) return 0;
    tfp_snprintf(dest, MODEL_ICON_SIZE, "%s%s", ICON_PREFIX, name);
    return 1;
}

ModelType CONFIG_ParseModelType(const char *text) {
    const int type = CONFIG_FindWord(MODEL_TYPE_WORDS, text);
    return type < 0 ? MODELTYPE_HELI : static_cast<ModelType>(type);
}

int CONFIG_ReadModel(int n) {
    crc32 = 0;
    Transmitter.current_model = static_cast<uint8_t>(n);
    CONFIG_ClearModel();
    CONFIG_ClearQuickPageNames();
    // The loaded protocol follows the record from the start: a file that names none must not read
    // or write the options of the model before.
    PROTOCOL_Load(0);
    char path[PATH_SIZE];
    model_path(path, n);
    ModelReader r = {};
    file_clean = CONFIG_ReadCleanly(path, CONFIG_ParseModelFile(path, &r));
    if (!Model.layout[0].x && !Model.layout[0].y) {
        // The default elements; the quick pages too, unless the model has its own.
        const bool own_pages = has_quickpages();
        memset(Model.layout, 0, sizeof Model.layout);
        CONFIG_ParseLayoutFile(DEFAULT_LAYOUT, !own_pages);
    }
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) Model.tx_power = TXPOWER_150mW;
    finish_mixing(r);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    crc32 = model_crc();
    // Named after the CRC: a model without a name counts as changed.
    if (!Model.name[0]) tfp_snprintf(Model.name, MODEL_NAME_SIZE, "Model%d", n);
    if (Model.ppmin_mode == PPM_IN_NONE)
        PPMin_Stop();
    else
        PPMin_Start();
    STDMIXER_Preset();
    // The other model's selection (or the same one, but another model): a new block.
    DATALOG_UpdateState();
    return 1;
}

int CONFIG_WriteModel(int n) {
    char path[PATH_SIZE];
    model_path(path, n);
    // A file that did not read cleanly holds more than the record: it is kept before it goes.
    const bool current = n == Transmitter.current_model;
    if (!CONFIG_WriteFile(path, CONFIG_WriteModelFile, current && !file_clean)) return 0;
    if (current) file_clean = true;
    return 1;
}

int CONFIG_IsModelChanged(void) { return model_crc() != crc32; }

void CONFIG_SaveModelIfNeeded(void) {
    if (!CONFIG_IsModelChanged()) return;
    // Once written, the file is the model as loaded: no second write, no "unsaved" mark.
    if (CONFIG_WriteModel(Transmitter.current_model)) crc32 = model_crc();
}

void CONFIG_ResetModel(void) {
    const uint8_t n = Transmitter.current_model;
    const bool clean = file_clean;  // of model n's file, which a save replaces
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    Transmitter.current_model = n;
    file_clean = clean;
    tfp_snprintf(Model.name, MODEL_NAME_SIZE, "Model%d", n);
}

uint8_t CONFIG_GetCurrentModel(void) { return Transmitter.current_model; }

int CONFIG_ReadTemplate(const char *name) {
    char path[PATH_SIZE];
    if (tfp_snprintf(path, PATH_SIZE, "%s/%s", TEMPLATE_DIR, name) >= PATH_SIZE - 1) return 0;
    CONFIG_ClearModelMixing();
    ModelReader r = {};
    const int result = CONFIG_ParseModelFile(path, &r);
    // Finished even after a bad line, so that the buttons and roles match what was applied.
    finish_mixing(r);
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixer_mode == MIXER_STANDARD) STDMIXER_SetChannelOrderByProtocol();
    return result == 0;
}

namespace {
struct TemplateSearch {
    unsigned left;  // files still to pass
    char name[DIR_NAME_SIZE];
};
bool count_template(const char *name, void *data) {
    TemplateSearch *search = static_cast<TemplateSearch *>(data);
    if (--search->left) return true;
    strlcpy(search->name, name, sizeof search->name);
    return false;
}
}  // namespace

int CONFIG_ReadTemplateByIndex(unsigned k) {
    if (!k) return 0;
    TemplateSearch search = {k, ""};
    CONFIG_ListFiles(TEMPLATE_DIR, INI_SUFFIX, count_template, &search);
    return search.name[0] ? CONFIG_ReadTemplate(search.name) : 0;
}

int CONFIG_ReadLayout(const char *path) {
    memset(Model.layout, 0, sizeof Model.layout);
    memset(Model.quickpage, 0, sizeof Model.quickpage);
    CONFIG_ClearQuickPageNames();
    return CONFIG_ParseLayoutFile(path, true) == 0;
}
