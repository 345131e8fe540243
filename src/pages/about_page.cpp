// The About page: where the firmware comes from and which build this is.
#include "config/display.h"
#include "config/language.h"
#include "core/version.h"
#include "gui/label.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"

namespace {
constexpr char WEB_ADDRESS[] = "www.orvane.example";

struct AboutObjs {
    GuiLabel web, firmware, version;
};

// Exit goes back to the menu; no button reaches the toolkit.
unsigned about_buttons(uint32_t buttons, uint8_t flags, void *data) {
    PAGE_ExitToMenu(buttons, flags, data);
    return 1;
}
}  // namespace

void PAGE_AboutInit(int8_t) {
    PAGE_StartPage(PAGE_GetName(PAGEID_ABOUT), about_buttons);
    AboutObjs &objs = PAGE_Objects<AboutObjs>();
    const uint16_t h = Display.metrics.line_height;
    GUI_CreateLabelBox(&objs.web, 0, 15, LCD_WIDTH, h, &Display.label[LABEL_DEFAULT], nullptr, nullptr, WEB_ADDRESS);
    GUI_CreateLabelBox(&objs.firmware, 0, 30, LCD_WIDTH, h, &Display.label[LABEL_DEFAULT], nullptr, nullptr,
                       _tr("Orvane FW version:"));
    GUI_CreateLabelBox(&objs.version, 0, 45, LCD_WIDTH, h, &Display.label[LABEL_MICRO], nullptr, nullptr,
                       OrvaneVersion);
}
