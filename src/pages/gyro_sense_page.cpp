// Gyro sense of the standard mixer mode: the gyro's output channel (GEAR on channel 5 or AUX2 on
// channel 7) and its gain in each position of the "Gyro sense" switch, in percent (a mixer scale of
// -100 is 0 %, 100 is 100 %).
#include "config/language.h"
#include "core/misc.h"
#include "core/printf.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
constexpr unsigned MAX_GYRO_MIXERS = 3;
constexpr uint8_t GEAR_CHANNEL = 4, AUX2_CHANNEL = 6;
constexpr int VALUE_X = 63, CHANNEL_W = 65, VALUE_W = 40;

struct GyroObjs {
    GuiLabel invalid;
    PageLabelRow channel;
    PageLabelRow values[MAX_GYRO_MIXERS];
};

struct GyroState {
    Mixer *mixers[MAX_GYRO_MIXERS];
    unsigned count;
};

// Kept across visits.
uint8_t gyro_output = GEAR_CHANNEL;
int8_t gyro_percent[MAX_GYRO_MIXERS];  // a file's scale may give -14..113

GyroState &state() { return PAGE_Mem<GyroState>(); }

void read_percentages() {
    const GyroState &s = state();
    for (unsigned i = 0; i < s.count; i++) gyro_percent[i] = static_cast<int8_t>((s.mixers[i]->scalar + 100) / 2);
}

// The gyro mixers: those of aux2, or of gear when aux2 has none.
void read_mixers() {
    GyroState &s = state();
    s.count = STDMIX_GetMixers(s.mixers, mapped_std_channels.aux2, MAX_GYRO_MIXERS);
    if (!s.count) s.count = STDMIX_GetMixers(s.mixers, mapped_std_channels.gear, MAX_GYRO_MIXERS);
    if (s.count) gyro_output = s.mixers[0]->dest;
    read_percentages();
}

int switch_positions() {
    return INPUT_NumSwitchPos(mapped_std_channels.switches[SWITCHFUNC_GYROSENSE]);
}

// The gyro mixers move to channel: its template becomes expo and dual rate, the other one's none,
// which drops the mixers left there.
void move_to(uint8_t channel) {
    GyroState &s = state();
    Mixer copies[MAX_GYRO_MIXERS];
    for (unsigned i = 0; i < s.count; i++) {
        copies[i] = *s.mixers[i];
        copies[i].dest = channel;
        s.mixers[i]->src = 0;  // room for the copies even in a full mixer list
    }
    MIXER_SetTemplate(channel, MIXERTEMPLATE_EXPO_DR);
    MIXER_SetTemplate(channel == GEAR_CHANNEL ? AUX2_CHANNEL : GEAR_CHANNEL, MIXERTEMPLATE_NONE);
    MIXER_SetMixers(copies, s.count);
    s.count = STDMIX_GetMixers(s.mixers, channel, MAX_GYRO_MIXERS);
    gyro_output = channel;
    read_percentages();
}

const char *channel_value(GuiObject *, int8_t step, void *) {
    uint8_t changed = 0;
    const uint8_t channel =
        static_cast<uint8_t>(GUI_TextSelectHelper(gyro_output, GEAR_CHANNEL, AUX2_CHANNEL, step, 2, 2, &changed));
    if (changed) {
        move_to(channel);
        for (PageLabelRow &row : PAGE_Objects<GyroObjs>().values) _GUI_Redraw(&row.value.header);
    }
    if (gyro_output == GEAR_CHANNEL)
        tfp_snprintf(tempstring, sizeof tempstring, "%s/%s5", _tr("GEAR"), _tr("Ch"));
    else
        tfp_snprintf(tempstring, sizeof tempstring, "%s/%s7", _tr("AUX2"), _tr("Ch"));
    return tempstring;
}

const char *value_label(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, "%s %d", _tr("Value"), STDPAGE_Index(data));
    return tempstring;
}

const char *percent_value(GuiObject *, int8_t step, void *data) {
    const unsigned i = static_cast<unsigned>(STDPAGE_Index(data));
    GyroState &s = state();
    if (i >= s.count) return "";
    uint8_t changed = 0;
    gyro_percent[i] = static_cast<int8_t>(STDPAGE_Step(gyro_percent[i], 0, 100, step, &changed, 2));
    if (changed) s.mixers[i]->scalar = static_cast<int8_t>(2 * gyro_percent[i] - 100);
    return STDPAGE_Print("%d%%", gyro_percent[i]);
}
}  // namespace

void PAGE_GyroSenseInit(int8_t) {
    state() = GyroState{};
    read_mixers();
    const int positions = switch_positions();
    if (!state().count || static_cast<int>(state().count) != positions) {
        STDPAGE_ShowInvalid(&PAGE_Objects<GyroObjs>().invalid);
        return;
    }
    PAGE_StartPage(_tr("Gyro sense"), PAGE_ExitToMenu);
    GyroObjs &objs = PAGE_Objects<GyroObjs>();
    GUI_SetSelected(
        STDPAGE_ShowRow(&objs.channel, 0, VALUE_X, CHANNEL_W, _tr("Channel"), nullptr, channel_value, nullptr));
    for (int i = 0; i < positions; i++)
        STDPAGE_ShowRow(&objs.values[i], i + 1, VALUE_X, VALUE_W, nullptr, value_label, percent_value,
                        STDPAGE_Data(i));
}
