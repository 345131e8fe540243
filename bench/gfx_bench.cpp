// Drawing speed: a full screen of text in the default font, read glyph by glyph from the card,
// and a full-screen filled rectangle.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "config/display.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_string.h"
#include "host/headless.h"
#include "host/lcd.h"
#include "support/gfx_fixtures.h"

namespace {
// Selects the default card's default font; without a card font, a generated 5 x 8 font of the
// same kind in a scratch card. Returns a description of the font used.
std::string select_font() {
    const std::string card = ORVANE_SOURCE_DIR "/filesystem/k7zr";
    if (chdir(card.c_str()) == 0 && CONFIG_ReadDisplay() >= 0) {
        LCD_SetFont(Display.label[LABEL_DEFAULT].font);
        if (LCD_GetFont()) return std::string("card font ") + FontNames[LCD_GetFont() - 1];
    }
    char dir[] = "/tmp/orvane-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    if (system("mkdir -p media") != 0) abort();
    std::ofstream("media/bench.fon", std::ios::binary) << orvane_test::AsciiFont5x8();
    LCD_SetFont(FONT_GetFromString("bench"));
    if (!LCD_GetFont()) abort();
    return "generated 5x8 font";
}

void BM_FullScreenOfText(benchmark::State &state) {
    static const std::string font = select_font();
    state.SetLabel(font);
    uint16_t w, h;
    LCD_GetStringDimensions("A", &w, &h);
    const char *lines[8] = {
        "Model: Heli 450 Pro  ", "Timer1  00:45.3  Bat ", "Throttle 37%  Pitch 2", "Ch1 +100 Ch2 -42 Ch3 ",
        "RSSI 87 dBm  Volt 7.4", "Mode 2  Stick F1 Hold", "0123456789ABCDEFGHIJK", "abcdefghijklmnopqrstu",
    };
    LCD_SetFontColor(1);
    for (auto _ : state) {
        for (int i = 0; i < 8; i++) LCD_PrintStringXY(0, i * (h + 1), lines[i]);
        benchmark::ClobberMemory();
    }
}

void BM_FullScreenFillRect(benchmark::State &state) {
    for (auto _ : state) {
        LCD_FillRect(0, 0, HOST_LCD_WIDTH, HOST_LCD_HEIGHT, 1);
        benchmark::ClobberMemory();
    }
}
}  // namespace

BENCHMARK(BM_FullScreenOfText)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FullScreenFillRect)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    SIM_Reset();
    LCD_Clear(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
