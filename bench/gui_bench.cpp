// The toolkit's screen work: a full redraw of a setup screen (six rows of a label and a value
// selector, in the bundled card's fonts), and the 100 ms refresh of a screen where nothing changed.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "config/display.h"
#include "core/printf.h"
#include "gui/gui.h"
#include "gui/label.h"
#include "gui/textsel.h"
#include "host/lcd.h"

namespace {
constexpr int ROWS = 6;
// The refresh benchmark fills the framebuffer with this byte and looks for bytes that differ, so
// drawing that happens to leave 0x55 behind goes unnoticed.
constexpr uint8_t MARK = 0x55;

const char *const names[ROWS] = {"Channel 1", "Reverse", "Subtrim", "Travel -", "Travel +", "Safety"};
GuiLabel labels[ROWS];
GuiTextSelect values[ROWS];

// The data pointer carries the row number itself and is never dereferenced: row 0 gives "-50%",
// row 5 gives "75%". The text lives in one static buffer, so each call overwrites the previous
// result.
const char *value_cb(GuiObject *, int8_t, void *data) {
    static char text[16];
    tfp_snprintf(text, sizeof text, "%d%%", static_cast<int>(reinterpret_cast<intptr_t>(data)) * 25 - 50);
    return text;
}

// The bundled card's theme and fonts, and the screen built once.
bool build_screen() {
    // The working directory stays changed for the rest of the process.
    if (chdir(ORVANE_SOURCE_DIR "/filesystem/k7zr") != 0 || CONFIG_ReadDisplay() < 0) return false;
    // With a line_space of zero all rows would land on y = 4; the fallback of 10 puts them at 4,
    // 14, up to 54.
    const uint8_t line = Display.metrics.line_space ? Display.metrics.line_space : 10;
    for (int i = 0; i < ROWS; i++) {
        const uint16_t y = static_cast<uint16_t>(4 + i * line);
        GUI_CreateLabelBox(&labels[i], 0, y, 60, Display.metrics.line_height, &Display.label[LABEL_DEFAULT], nullptr,
                           nullptr, names[i]);
        GUI_CreateTextSelectPlate(&values[i], 64, y, 60, Display.metrics.line_height, &Display.label[LABEL_TEXTSEL],
                                  nullptr, value_cb, reinterpret_cast<void *>(static_cast<intptr_t>(i)));
    }
    GUI_SetSelected(&values[2].header);
    GUI_DrawScreen();
    return true;
}

bool screen_ready() {
    // The static runs the build on the first call only, so later benchmarks and repetitions reuse
    // the same objects. A failure is remembered too, and each of them then skips.
    static const bool ready = build_screen();
    return ready;
}

void BM_FullRedrawOfSixRows(benchmark::State &state) {
    if (!screen_ready()) {
        state.SkipWithError("the bundled card cannot be read");
        return;
    }
    for (auto _ : state) {
        GUI_DrawScreen();
        benchmark::ClobberMemory();
    }
}

void BM_RefreshOfAnUnchangedScreen(benchmark::State &state) {
    if (!screen_ready()) {
        state.SkipWithError("the bundled card cannot be read");
        return;
    }
    // Draw before marking, so that the fill covers the finished screen and a changed byte can only
    // come from the refreshes.
    GUI_DrawScreen();
    memset(gui.framebuffer, MARK, sizeof gui.framebuffer);
    for (auto _ : state) {
        GUI_RefreshScreen();
        benchmark::ClobberMemory();
    }
    // Checked once after the timed loop, which keeps the scan out of the measurement; a single
    // changed byte fails the run.
    for (size_t i = 0; i < sizeof gui.framebuffer; i++) {
        if (gui.framebuffer[i] != MARK) {
            state.SkipWithError("the refresh of an unchanged screen drew pixels");
            break;
        }
    }
}
}  // namespace

BENCHMARK(BM_FullRedrawOfSixRows)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefreshOfAnUnchangedScreen)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
