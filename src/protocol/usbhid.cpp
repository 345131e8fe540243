// USBHID: the transmitter as a USB joystick. Channels 1-8 are eight signed axes in percent,
// channels 9-12 four buttons (pressed when above 0 %), in a 9-byte report.
//
// No radio chip and no binding.
#include "config/model.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr int NUM_AXES = 8;
constexpr int NUM_BUTTONS = 4;
constexpr int REPORT_LEN = NUM_AXES + 1;  // the axes, then the button bits
constexpr int32_t PERCENT = 100;          // channel value of 1 %
constexpr int32_t AXIS_LIMIT = 127;

// Timer delays.
constexpr uint16_t FIRST_DELAY = 1000;
constexpr uint16_t REPORT_DELAY = 50000;

struct UsbHid {
    int8_t packet[REPORT_LEN];
    uint8_t num_channels;
    uint8_t PrevXferComplete;  // a report goes out only while the previous one is through
};
UsbHid hid;

void build_report() {
    for (int i = 0; i < NUM_AXES; i++) {
        int32_t v = i < hid.num_channels ? Channels[i] / PERCENT : 0;
        if (v > AXIS_LIMIT) v = AXIS_LIMIT;
        if (v < -AXIS_LIMIT) v = -AXIS_LIMIT;
        hid.packet[i] = static_cast<int8_t>(v);
    }
    uint8_t buttons = 0;
    for (int i = 0; i < NUM_BUTTONS; i++)
        if (i < hid.num_channels && Channels[NUM_AXES + i] / PERCENT > 0) buttons = static_cast<uint8_t>(buttons | 1u << i);
    hid.packet[NUM_AXES] = static_cast<int8_t>(buttons);
}

uint16_t usbhid_cb() {
    if (hid.PrevXferComplete) {
        build_report();
        HID_Write(hid.packet, REPORT_LEN);
    }
    return REPORT_DELAY;
}

void initialize() {
    CLOCK_StopTimer();
    hid.num_channels = Model.num_channels;
    hid.PrevXferComplete = 1;
    HID_Enable();
    CLOCK_StartTimer(FIRST_DELAY, usbhid_cb);
}
}  // namespace

uintptr_t USBHID_Cmds(ProtoCmds cmd) {
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT: HID_Disable(); return 0;
    default: return PROTOCOL_RowAnswer(cmd);
    }
}
