// The model record (everything about the loaded model) and the model file.
#pragma once

#include <stdint.h>

constexpr int MAX_MODELS = 200;  // model slots: models/model1.ini .. model200.ini
constexpr int NUM_MIXERS = 104;
constexpr int NUM_OUT_CHANNELS = 16;
constexpr int NUM_VIRT_CHANNELS = 10;
constexpr int NUM_CHANNELS = NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS;  // mixer destinations
constexpr int NUM_TRIMS = 6;
constexpr int NUM_TRIM_VALUES = 6;
constexpr int NUM_TIMERS = 4;
constexpr int NUM_TELEM_ALARMS = 6;
constexpr int MAX_PPM_IN_CHANNELS = 8;
constexpr int MAX_POINTS = 13;
constexpr int NUM_PROTO_OPTS = 8;
constexpr int NUM_SOURCES = 65;  // source numbers 0..64
constexpr int NUM_ELEMS = 27;
constexpr int NUM_QUICKPAGES = 4;
constexpr int NUM_DATALOG_SOURCES = 130;
constexpr int DATALOG_SOURCE_BYTES = (NUM_DATALOG_SOURCES + 7) / 8;
constexpr int MODEL_NAME_SIZE = 24;
constexpr int MODEL_NAME_LEN = 22;  // characters taken from a file
constexpr int MODEL_ICON_SIZE = 24;
constexpr int VIRT_NAME_SIZE = 10;

enum ModelType : uint8_t { MODELTYPE_HELI, MODELTYPE_PLANE, MODELTYPE_MULTI, MODELTYPE_LAST };

enum TxPower : uint8_t {
    TXPOWER_100uW,
    TXPOWER_300uW,
    TXPOWER_1mW,
    TXPOWER_3mW,
    TXPOWER_10mW,
    TXPOWER_30mW,
    TXPOWER_100mW,
    TXPOWER_150mW,
    TXPOWER_LAST,
};

enum SwashType : uint8_t { SWASH_TYPE_NONE, SWASH_TYPE_120, SWASH_TYPE_120X, SWASH_TYPE_140, SWASH_TYPE_90, SWASH_TYPE_LAST };

// swash_invert bits
enum : uint8_t { SWASH_INV_ELEVATOR = 0x01, SWASH_INV_AILERON = 0x02, SWASH_INV_COLLECTIVE = 0x04 };

enum MixerMode : uint8_t { MIXER_ADVANCED, MIXER_STANDARD };

enum PpmInMode : uint8_t { PPM_IN_NONE, PPM_IN_CHANNEL, PPM_IN_STICK, PPM_IN_EXTEND };

enum MixerTemplate : uint8_t {
    MIXERTEMPLATE_NONE,
    MIXERTEMPLATE_SIMPLE,
    MIXERTEMPLATE_EXPO_DR,
    MIXERTEMPLATE_COMPLEX,
    MIXERTEMPLATE_CYC1,
    MIXERTEMPLATE_CYC2,
    MIXERTEMPLATE_CYC3,
    MIXERTEMPLATE_LAST,
};

enum SafetyKind : uint8_t { SAFE_NONE, SAFE_MIN, SAFE_ZERO, SAFE_MAX };

enum MuxType : uint8_t { MUX_REPLACE, MUX_MULTIPLY, MUX_ADD, MUX_MAX, MUX_MIN, MUX_DELAY, MUX_BEEP, MUX_LAST };

enum CurveType : uint8_t {
    CURVE_NONE,
    CURVE_FIXED,
    CURVE_MIN_MAX,
    CURVE_ZERO_MAX,
    CURVE_GT_ZERO,
    CURVE_LT_ZERO,
    CURVE_ABSVAL,
    CURVE_EXPO,
    CURVE_DEADBAND,
    CURVE_3POINT,
    CURVE_5POINT,
    CURVE_7POINT,
    CURVE_9POINT,
    CURVE_11POINT,
    CURVE_13POINT,
    CURVE_LAST,
};

// Limit flags
enum : uint8_t { CH_REVERSE = 0x01, CH_FAILSAFE_EN = 0x02 };

// Trim steps above the percentage steps make the trim a switch.
enum : uint8_t { TRIM_ONOFF = 191, TRIM_TOGGLE = 192, TRIM_MOMENTARY = 193, TRIM_3POS = 194 };

enum TimerType : uint8_t { TIMER_STOPWATCH, TIMER_STOPWATCH_PROP, TIMER_COUNTDOWN, TIMER_COUNTDOWN_PROP, TIMER_PERMANENT, TIMER_LAST };

enum ElemType : uint8_t {
    ELEM_SMALLBOX,
    ELEM_BIGBOX,
    ELEM_TOGGLE,
    ELEM_BAR,
    ELEM_VTRIM,
    ELEM_HTRIM,
    ELEM_MODELICO,
    ELEM_BATTERY,
    ELEM_TXPOWER,
    ELEM_LAST,
};

struct Curve {
    uint8_t type : 7;  // CurveType
    uint8_t smooth : 1;
    int8_t points[MAX_POINTS];
};

struct Mixer {
    Curve curve;
    uint8_t src;  // source byte; 0 is an empty slot and ends the list
    uint8_t dest;  // 0..15 output channel, 16..25 virtual channel
    uint8_t sw;
    int8_t scalar;
    int8_t offset;
    uint8_t mux : 4;  // MuxType
    uint8_t apply_trim : 1;
    uint8_t beep_latch;  // run-time state of the beep combine, not stored
};

struct Limit {
    uint8_t flags;
    uint8_t safetysw;
    int16_t safetyval;
    uint8_t max;
    uint8_t min;  // magnitude of the negative limit
    uint8_t scalar;
    uint8_t scalar_neg;  // 0 = use scalar
    int8_t failsafe;
    uint8_t speed;
    int16_t subtrim;  // tenths of a percent
};

struct Trim {
    uint8_t src;  // 1..4 physical sticks, 5..64 that source
    uint8_t pos;  // button numbers
    uint8_t neg;
    uint8_t step;
    uint8_t sw;
    int8_t value[NUM_TRIM_VALUES];
};
static_assert(sizeof(Trim) == 11, "a trim is eleven bytes");

struct Timer {
    uint8_t src;
    uint8_t resetsrc;
    uint16_t time;  // countdown start, seconds
    uint32_t val;   // permanent timer, milliseconds
    uint8_t type;   // TimerType
};

// One main-screen element. A slot with x and y both 0 is free and ends the list.
struct __attribute__((packed)) LayoutElement {
    uint32_t x : 9;
    uint32_t y : 9;
    uint32_t type : 4;  // ElemType
    uint32_t : 2;
    uint32_t src : 8;
    uint8_t extra[3];  // toggle icons, one per switch position
};
static_assert(sizeof(LayoutElement) == 7, "a layout element is seven bytes");

struct DatalogSettings {
    uint8_t enable;  // logging runs while this source is on
    uint8_t rate;
    uint8_t source[DATALOG_SOURCE_BYTES];
};
static_assert(sizeof(DatalogSettings::source) == 17, "130 data-log source bits");

struct ModelRecord {
    uint32_t fixed_id;
    ModelType type;
    uint8_t protocol;
    int16_t proto_opts[NUM_PROTO_OPTS];
    uint8_t num_channels;
    uint8_t ppmin_num_channels : 6;
    uint8_t ppmin_mode : 2;  // PpmInMode
    uint16_t ppmin_centerpw;
    uint16_t ppmin_deltapw;
    uint8_t train_sw;
    TxPower tx_power;
    SwashType swash_type;
    uint8_t swash_invert;
    uint8_t swashmix[3];  // aileron, elevator, collective
    char name[MODEL_NAME_SIZE];
    char icon[MODEL_ICON_SIZE];
    char virtname[NUM_VIRT_CHANNELS][VIRT_NAME_SIZE];
    uint8_t templates[NUM_CHANNELS];  // MixerTemplate
    uint8_t safety[NUM_SOURCES];      // SafetyKind
    uint8_t telem_alarm[NUM_TELEM_ALARMS];
    int32_t telem_alarm_val[NUM_TELEM_ALARMS];
    uint8_t telem_flags;
    MixerMode mixer_mode;
    int8_t ppm_map[MAX_PPM_IN_CHANNELS];
    uint32_t permanent_timer;
    Trim trims[NUM_TRIMS];
    Mixer mixers[NUM_MIXERS];
    Limit limits[NUM_OUT_CHANNELS];
    Timer timer[NUM_TIMERS];
    LayoutElement layout[NUM_ELEMS];
    uint8_t quickpage[NUM_QUICKPAGES];
    DatalogSettings datalog;
    int32_t ground_level;
};

extern ModelRecord Model;

// The whole record to its cleared state (done before every load).
void CONFIG_ClearModel(void);
// Only the mixing part (mixers, templates, trims, swash type and inversion), before a template.
void CONFIG_ClearModelMixing(void);

const char *CONFIG_GetIcon(ModelType type);
const char *CONFIG_GetCurrentIcon(void);
// dest (MODEL_ICON_SIZE bytes) = "modelico/" + name; a name that does not fit leaves dest empty
// (the default icon of the model's kind) and gives 0.
int CONFIG_ParseIconName(char *dest, const char *name);
// 0-2 for "heli", "plane", "multi" (without case), else 0.
ModelType CONFIG_ParseModelType(const char *text);

// Loads model n ("models/model<n>.ini", 0 the default model) as the current model. A missing file
// gives the cleared model named "Model<n>". Returns 1.
int CONFIG_ReadModel(int n);
// Writes the record as model file n, replacing the old file only once the new one is complete;
// 0 when it cannot be written.
int CONFIG_WriteModel(int n);
// Whether the record differs from the model as loaded.
int CONFIG_IsModelChanged(void);
// Writes the current model when it changed.
void CONFIG_SaveModelIfNeeded(void);
// The default model under the current model's number and name "Model<n>".
void CONFIG_ResetModel(void);
uint8_t CONFIG_GetCurrentModel(void);
// Applies template file "template/<name>" over the current model's mixing part; 0 when the file
// cannot be read or has a bad line (what was read stays applied).
int CONFIG_ReadTemplate(const char *name);
// The k-th (from 1) template file of the "template" folder; 0 when there is none.
int CONFIG_ReadTemplateByIndex(unsigned k);
// Replaces the layout block (elements and quick pages) with a layout file's; 1 when every line
// of it was read.
int CONFIG_ReadLayout(const char *path);
