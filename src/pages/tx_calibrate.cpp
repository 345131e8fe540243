#include "pages/tx_calibrate.h"

#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "core/buttons.h"
#include "core/main.h"
#include "gui/label.h"
#include "host/clock.h"
#include "host/inputs.h"
#include "host/power.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
constexpr int NUM_CALIBRATED = 6;  // the sticks and the knobs, inputs 1..6

enum CalibrateState : uint8_t {
    CAL_CENTER,  // waiting for the sticks to be centred
    CAL_RECORD,  // recording the extremes
    CAL_DONE,    // the done message is shown
    CAL_KEEP,    // finished: the calibration just recorded stays
    CAL_CANCEL,  // the previous calibration goes back
};

struct CalibrateObjs {
    GuiLabel message;
};
struct CalibrateMem {
    uint8_t state;  // CalibrateState
    StickCalibration saved[NUM_CALIBRATED];
};
static_assert(sizeof Transmitter.stick_calibration == sizeof CalibrateMem::saved, "a copy of every record");

CalibrateMem &mem() { return PAGE_Mem<CalibrateMem>(); }

// The message alone on the screen (redrawn whole: a shorter text leaves nothing of a longer one).
void show(const char *text) {
    PAGE_RemoveAllObjects();
    GUI_CreateLabelBox(&PAGE_Objects<CalibrateObjs>().message, 1, 0, 0, 0, &Display.label[LABEL_DEFAULT], nullptr,
                       nullptr, text);
}

unsigned calibrate_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!(flags & BUTTON_EV_PRESS)) return 1;
    CalibrateMem &m = mem();
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        m.state = m.state == CAL_DONE ? CAL_KEEP : CAL_CANCEL;
        return 1;
    }
    if (!(buttons & BUTTON_MASK(BUT_ENTER))) return 0;
    switch (m.state) {
        case CAL_CENTER:
            for (int i = 0; i < NUM_CALIBRATED; i++) {
                StickCalibration &c = Transmitter.stick_calibration[i];
                c.zero = static_cast<uint16_t>(CHAN_ReadRawInput(i + 1));
                // Start from the far ends, so that the first readings replace them.
                c.max = static_cast<uint16_t>(INT16_MIN);
                c.min = static_cast<uint16_t>(INT16_MAX);
            }
            show(_tr("Move sticks and knobs\nto max & min positions\nthen press ENT"));
            m.state = CAL_RECORD;
            break;
        case CAL_RECORD:
            show(_tr("Calibration done.\n \nPress ENT."));
            m.state = CAL_DONE;
            break;
        case CAL_DONE: m.state = CAL_KEEP; break;
        default: break;
    }
    return 1;
}

// The readings are on the signed input scale here, so the records are compared as signed 16-bit
// values (compared unsigned, every negative reading would count as a high one).
void record_extremes(void) {
    for (int i = 0; i < NUM_CALIBRATED; i++) {
        StickCalibration &c = Transmitter.stick_calibration[i];
        const int32_t v = CHAN_ReadRawInput(i + 1);
        if (v > static_cast<int16_t>(c.max))
            c.max = static_cast<uint16_t>(v);
        else if (v < static_cast<int16_t>(c.min))
            c.min = static_cast<uint16_t>(v);
    }
}

bool flag_set(uint8_t flag) { return __atomic_load_n(&priority_ready, __ATOMIC_SEQ_CST) & (1 << flag); }
void clear_flags(uint8_t bits) { __atomic_and_fetch(&priority_ready, static_cast<uint8_t>(~bits), __ATOMIC_SEQ_CST); }
}  // namespace

void PAGE_CalibrateSticks(void (*done)(int8_t)) {
    CalibrateMem &m = mem();
    PROTOCOL_DeInit();
    PAGE_SetModal(1);
    PAGE_SetActionCB(calibrate_buttons);
    show(_tr("Center all \nsticks and knobs\nthen press ENT"));
    memcpy(m.saved, Transmitter.stick_calibration, sizeof m.saved);
    m.state = CAL_CENTER;

    while (m.state != CAL_KEEP && m.state != CAL_CANCEL) {
        CLOCK_ResetWatchdog();
        // Switching off: what the pilot changed before calibrating is saved by the main loop, which
        // sees the key still pressed; the unfinished calibration is not kept.
        if (PWR_CheckPowerSwitch()) {
            m.state = CAL_CANCEL;
            break;
        }
        if (flag_set(PRIORITY_MEDIUM)) {
            BUTTON_Handler();
            clear_flags(1 << PRIORITY_MEDIUM);
        }
        if (flag_set(PRIORITY_LOW)) {
            GUI_RefreshScreen();
            clear_flags(1 << PRIORITY_MEDIUM | 1 << PRIORITY_LOW);
        }
        if (m.state == CAL_RECORD || m.state == CAL_DONE) record_extremes();
        PWR_Sleep();
    }

    if (m.state == CAL_CANCEL) memcpy(Transmitter.stick_calibration, m.saved, sizeof m.saved);
    PAGE_SetActionCB(nullptr);
    PROTOCOL_Init(0);
    if (done) done(-1);
}
