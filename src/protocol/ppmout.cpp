// PPM: the model's channels as a pulse train on the trainer port. Each channel becomes one pulse
// width around "Center PW", "Delta PW" for full deflection, each pulse preceded by a notch of
// "Notch PW"; "Frame Size" bounds how many channels fit a frame. The board layer plays the list.
//
// No radio chip and no binding. While the model uses the trainer port as a PPM input the pin is
// taken and nothing starts.
#include "config/model.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr int NUM_CHANNELS_UNSET = 10;  // the answer before the options are set
constexpr int MAX_CHANNELS = NUM_OUT_CHANNELS;
constexpr int32_t FULL_SCALE = 10000;  // a channel at +100 %

// Timer delays.
constexpr uint16_t FIRST_DELAY = 1000;
constexpr uint16_t FRAME_DELAY = 3000;

// Options, in microseconds; a model that never had them gets the defaults of PPM's row.
enum : uint8_t { CENTER_PW, DELTA_PW, NOTCH_PW, PERIOD_PW };

struct PpmOut {
    volatile uint16_t pulses[MAX_CHANNELS + 1];  // widths in microseconds, then 0
    uint8_t num_channels;
};
PpmOut ppm;

int16_t option(uint8_t n) { return Model.proto_opts[n]; }

// Channels that fit a frame: (frame - notch) / (centre + delta + notch), 16 when that is above 16,
// negative or undefined.
int frame_channels() {
    if (option(CENTER_PW) == 0) return NUM_CHANNELS_UNSET;
    const int pulse = option(CENTER_PW) + option(DELTA_PW) + option(NOTCH_PW);
    if (pulse == 0) return MAX_CHANNELS;
    const int n = (option(PERIOD_PW) - option(NOTCH_PW)) / pulse;
    return n > MAX_CHANNELS || n < 0 ? MAX_CHANNELS : n;
}

// A width of 0 would end the list early and a negative one would wrap to a 65 ms pulse: whatever
// the options and the channel, a pulse lasts at least 1 us.
uint16_t pulse_width(int32_t value) {
    const int64_t w = option(CENTER_PW) + static_cast<int64_t>(value) * option(DELTA_PW) / FULL_SCALE;
    return static_cast<uint16_t>(w < 1 ? 1 : w > UINT16_MAX ? UINT16_MAX : w);
}

uint16_t ppmout_cb() {
    for (int i = 0; i < ppm.num_channels; i++) ppm.pulses[i] = pulse_width(Channels[i]);
    ppm.pulses[ppm.num_channels] = 0;
    PPM_Enable(static_cast<unsigned>(option(NOTCH_PW)), ppm.pulses);
    return FRAME_DELAY;
}

void initialize() {
    CLOCK_StopTimer();
    if (Model.ppmin_mode != PPM_IN_NONE) return;
    PWM_Initialize();
    ppm.num_channels = Model.num_channels < MAX_CHANNELS ? Model.num_channels : MAX_CHANNELS;
    PROTOCOL_RepairOptions();
    CLOCK_StartTimer(FIRST_DELAY, ppmout_cb);
}
}  // namespace

uintptr_t PPMOUT_Cmds(ProtoCmds cmd) {
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT: PWM_Stop(); return 0;
    case PROTO_CMD_NUM_CHANNELS: return static_cast<uintptr_t>(frame_channels());
    default: return PROTOCOL_RowAnswer(cmd);
    }
}
