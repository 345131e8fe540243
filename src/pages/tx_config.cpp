// The transmitter configuration page.
// Until it is built: a placeholder with the page's title and its first row, the language (so that
// the language chooser can be reached), and Exit back to the menu.
#include "config/display.h"
#include "config/language.h"
#include "gui/button.h"
#include "gui/label.h"
#include "pages/lang_page.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"

namespace {
struct TxConfigObjs {
    GuiLabel section;
    GuiLabel language;
    GuiButton change;
};

void change_language(GuiObject *, const void *) { LANGPage_Select(PAGE_TxConfigureInit); }
}  // namespace

void PAGE_TxConfigureInit(int8_t) {
    PAGE_ShowPlaceholder();
    TxConfigObjs &objs = PAGE_Objects<TxConfigObjs>();
    const uint16_t line_h = Display.metrics.line_height;
    uint16_t y = Display.metrics.header_height;
    LabelDesc section = labelDesc;
    section.style = LABEL_STYLE_UNDERLINE;
    GUI_CreateLabelBox(&objs.section, 0, y, 0, line_h, &section, nullptr, nullptr, _tr("Generic settings"));
    y = static_cast<uint16_t>(y + Display.metrics.line_space);
    GUI_CreateLabelBox(&objs.language, 0, y, 0, line_h, &Display.label[LABEL_DEFAULT], nullptr, nullptr,
                       _tr("Language"));
    GUI_SetSelected(GUI_CreateButtonPlateText(&objs.change, 68, y, 123 - 68, line_h, &Display.label[LABEL_BUTTON],
                                              nullptr, change_language, _tr("Change")));
}
void PAGE_TxConfigureEvent(void) {}
void PAGE_TxConfigureExit(void) {}
