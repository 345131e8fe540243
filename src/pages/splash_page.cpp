// The welcome page: the card's picture and the build line for splash_delay tenths of a second,
// or until a button is pressed, then the main page.
#include "config/display.h"
#include "config/tx.h"
#include "core/version.h"
#include "gfx/lcd_image.h"
#include "gui/image.h"
#include "gui/label.h"
#include "host/clock.h"
#include "pages/page_table.h"
#include "pages/pages.h"

namespace {
constexpr char SPLASH_FILE[] = "media/splash.bmp";

struct SplashObjs {
    GuiImage picture;
    GuiLabel version;
};

struct SplashState {
    uint32_t end;  // when the page ends
    bool timing;   // end is set (from the first event on)
};

unsigned any_button(uint32_t, uint8_t, void *) {
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 1;
}
}  // namespace

void PAGE_SplashInit(int8_t) {
    PAGE_Mem<SplashState>() = SplashState{};
    if (Transmitter.splash_delay == 0) {
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        return;
    }
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(any_button);
    SplashObjs &objs = PAGE_Objects<SplashObjs>();
    const int line_h = Display.metrics.line_height;
    uint16_t w, h;
    // Only a picture that leaves room for the build line is shown.
    if (LCD_ImageDimensions(SPLASH_FILE, &w, &h) && w <= LCD_WIDTH - 2 && h < 61 - line_h) {
        GUI_CreateImageOffset(&objs.picture, static_cast<uint16_t>((LCD_WIDTH - w) / 2),
                              static_cast<uint16_t>((LCD_HEIGHT - h - line_h) / 2), w, h, 0, 0, SPLASH_FILE, nullptr,
                              nullptr);
    }
    const int y = LCD_HEIGHT - 1 - line_h;
    GUI_CreateLabelBox(&objs.version, 0, static_cast<uint16_t>(y > 0 ? y : 0), LCD_WIDTH, static_cast<uint16_t>(line_h),
                       &Display.label[LABEL_MICRO], nullptr, nullptr, OrvaneVersion);
}

void PAGE_SplashEvent(void) {
    // A dialog from start-up (missing modules, unsafe controls) is answered first.
    if (GUI_IsModal()) return;
    SplashState &state = PAGE_Mem<SplashState>();
    const uint32_t now = CLOCK_getms();
    if (!state.timing) {
        state.end = now + Transmitter.splash_delay * 100u;
        state.timing = true;
    }
    // Compared as a difference, so that a wrap of the millisecond count does not end it early.
    if (static_cast<int32_t>(now - state.end) > 0) PAGE_ChangeByID(PAGEID_MAIN, 0);
}

void PAGE_SplashExit(void) {}
