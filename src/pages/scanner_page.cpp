// The 2.4 GHz scanner: the CYRF6936 listens on each of its 80 channels in turn and a bar per
// channel shows the signal level the chip reports (peak or average of its readings). The model's
// protocol stops while the scan runs and starts again when it stops.
//
// The level is the chip's own RSSI reading. The loop-back bus of this build answers every read
// with 0, so the scan shows no signal anywhere, which is what the chip reports.
#include "config/display.h"
#include "config/hardware.h"
#include "config/language.h"
#include "gfx/lcd_gfx.h"
#include "gui/button.h"
#include "host/clock.h"
#include "host/host.h"
#include "pages/dialogs.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr int SCAN_CHANNELS = CYRF_NUM_CHANNELS;
constexpr int SAMPLES = 5;  // per cycle, the first of them tuning
constexpr uint16_t FIRST_DELAY = 1250, SAMPLE_DELAY = 300, CYCLE_DELAY = 50;
constexpr uint8_t RX_CFG_ATTENUATED = 0x0A, RX_CFG_FULL = 0x4A;
constexpr uint8_t RX_GO = 0x80;  // [RX_CTRL]: receiving
constexpr int MAX_LEVEL = 31;    // the RSSI reading's 5 bits
constexpr int BARS_X = 24;

enum ScanMode : uint8_t { MODE_PEAK, MODE_AVERAGE };

struct ScannerObjs {
    GuiButton enable, mode, attenuator;
};
// Written by the scan in the tick context and read by the page: bytes only.
struct ScannerState {
    uint8_t level[SCAN_CHANNELS];
    volatile uint8_t channel;
    volatile uint8_t samples;
    volatile uint8_t tuned;
    uint8_t enabled;
    uint8_t mode;        // ScanMode
    uint8_t attenuator;  // 0 "0dB", 1 "-20dB"
};

ScannerObjs &objs() { return PAGE_Objects<ScannerObjs>(); }
ScannerState &state() { return PAGE_Mem<ScannerState>(); }

uint8_t take_sample(void) {
    if (!(CYRF_ReadRegister(CYRF_05_RX_CTRL) & RX_GO)) {
        CYRF_WriteRegister(CYRF_05_RX_CTRL, RX_GO);
        HOST_SleepUs(10);
        CYRF_ReadRegister(CYRF_13_RSSI);  // the first reading after the start is not settled
    }
    return CYRF_ReadRSSI(0);
}

uint16_t scan_cb(void) {
    ScannerState &st = state();
    if (st.samples == 0) {
        if (!st.tuned) {
            CYRF_ConfigRFChannel(st.channel);
            CYRF_WriteRegister(CYRF_06_RX_CFG, st.attenuator ? RX_CFG_ATTENUATED : RX_CFG_FULL);
            st.tuned = 1;
        }
        st.samples = 1;
        return SAMPLE_DELAY;
    }
    const uint8_t sample = take_sample();
    uint8_t &level = st.level[st.channel % SCAN_CHANNELS];
    if (st.mode == MODE_AVERAGE)
        level = static_cast<uint8_t>((sample + level) / 2);
    else if (sample > level)
        level = sample;
    if (++st.samples < SAMPLES) return SAMPLE_DELAY;
    st.samples = 0;
    return CYCLE_DELAY;
}

void start_scan(void) {
    PROTOCOL_DeInit();
    DEVO_Cmds(PROTO_CMD_INIT);
    PROTOCOL_SetBindState(0);
    CLOCK_StopTimer();
    CYRF_SetTxRxMode(CYRF_MODE_RX);
    CLOCK_StartTimer(FIRST_DELAY, scan_cb);
}

void stop_scan(void) { PROTOCOL_Init(0); }

const char *enable_text(GuiObject *, const void *) { return _tr(state().enabled ? "On" : "Off"); }
const char *mode_text(GuiObject *, const void *) { return _tr(state().mode == MODE_AVERAGE ? "Average" : "Peak"); }
const char *attenuator_text(GuiObject *, const void *) { return state().attenuator ? _tr("-20dB") : _tr("0dB"); }

void toggle_enable(GuiObject *, const void *) {
    ScannerState &st = state();
    if (!st.enabled) {
        // Without the chip there is nothing to listen with: the pilot is told so.
        if (!PROTOCOL_HasModule(PROTOCOL_DEVO)) {
            const char *const missing[TX_MODULE_LAST] = {MODULE_NAME[CYRF6936], nullptr, nullptr, nullptr, nullptr};
            PAGE_ShowModuleDialog(missing);
            return;
        }
        st.enabled = 1;
        start_scan();
    } else {
        st.enabled = 0;
        stop_scan();
    }
}
void toggle_mode(GuiObject *, const void *) { state().mode = state().mode == MODE_AVERAGE ? MODE_PEAK : MODE_AVERAGE; }
// Takes effect when the next channel is tuned.
void toggle_attenuator(GuiObject *, const void *) { state().attenuator = !state().attenuator; }

// The bar of one channel, from the bottom of the screen up to its level.
void draw_bar(int channel, int level) {
    const int top = Display.metrics.header_height + Display.metrics.line_height;
    const int height = level * (LCD_HEIGHT - top) / MAX_LEVEL;
    const int x = BARS_X + channel;
    // The grid colour draws the bars; a theme whose grid is the background would hide them all.
    const uint16_t color = Display.xygraph.grid_color ? Display.xygraph.grid_color : GUI_INK;
    LCD_DrawFastVLine(GUI_Coord(x), GUI_Coord(top), GUI_Coord(LCD_HEIGHT - top - height), 0);
    if (height > 0) LCD_DrawFastVLine(GUI_Coord(x), GUI_Coord(LCD_HEIGHT - height), GUI_Coord(height), color);
}
}  // namespace

void PAGE_ScannerInit(int8_t) {
    ScannerState &st = state();
    st = ScannerState{};
    PAGE_StartPage(_tr("Scanner"), PAGE_ExitToMenu);
    ScannerObjs &o = objs();
    const uint16_t y = Display.metrics.header_height, h = Display.metrics.line_height;
    const LabelDesc *desc = &Display.label[LABEL_BUTTON];
    GUI_SetSelected(GUI_CreateButtonPlateText(&o.enable, 0, y, 40, h, desc, enable_text, toggle_enable, nullptr));
    GUI_CreateButtonPlateText(&o.mode, 41, y, 46, h, desc, mode_text, toggle_mode, nullptr);
    GUI_CreateButtonPlateText(&o.attenuator, 88, y, 40, h, desc, attenuator_text, toggle_attenuator, nullptr);
}

void PAGE_ScannerEvent(void) {
    ScannerState &st = state();
    if (!st.enabled) return;
    const uint8_t channel = st.channel % SCAN_CHANNELS;
    const int level = st.level[channel] > MAX_LEVEL ? MAX_LEVEL : st.level[channel];
    draw_bar(channel, level);
    const uint8_t next = static_cast<uint8_t>((channel + 1) % SCAN_CHANNELS);
    st.level[next] = 0;
    st.tuned = 0;
    st.channel = next;
}

void PAGE_ScannerExit(void) {
    ScannerState &st = state();
    if (!st.enabled) return;
    st.enabled = 0;
    stop_scan();
}
