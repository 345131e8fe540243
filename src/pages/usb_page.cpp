// The USB page: Enter lends the memory card to the computer until Enter is pressed again; the
// model is then read back, since the computer may have changed it.
#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "gui/label.h"
#include "host/stubs.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"

namespace {
struct UsbObjs {
    GuiLabel message;
    char text[100];
};

struct UsbState {
    ButtonHook enter_hook;
};

unsigned usb_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!PAGE_IsPress(buttons, flags, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, MENU_MAIN);
    return 1;
}

void show(bool drive_on) {
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr("USB"));
    PAGE_SetActionCB(usb_buttons);
    UsbObjs &objs = PAGE_Objects<UsbObjs>();
    tfp_snprintf(objs.text, sizeof objs.text, "%s %s", _tr("Press ENT to turn \nUSB drive"),
                 drive_on ? _tr("Off") : _tr("On"));
    GUI_CreateLabelBox(&objs.message, 0, 15, LCD_WIDTH, 40, &Display.label[LABEL_DEFAULT], nullptr, nullptr, objs.text);
}

// Takes every Enter event; a plain release (not the end of a long press) lends the card.
unsigned enter_pressed(uint32_t, uint8_t flags, void *) {
    if (flags != BUTTON_EV_RELEASE) return 1;
    show(true);
    GUI_RefreshScreen();
    CONFIG_SaveModelIfNeeded();
    USB_Enable(1, 1);
    wait_release();
    wait_press();
    wait_release();
    USB_Disable();
    CONFIG_ReadModel(Transmitter.current_model);
    show(false);
    return 1;
}
}  // namespace

void PAGE_USBInit(int8_t) {
    PAGE_SetModal(0);
    show(false);
    BUTTON_RegisterCallback(&PAGE_Mem<UsbState>().enter_hook, BUTTON_MASK(BUT_ENTER),
                            BUTTON_EV_PRESS | BUTTON_EV_RELEASE | BUTTON_EV_PRIORITY, enter_pressed, nullptr);
}

void PAGE_USBEvent(void) {}

void PAGE_USBExit(void) { BUTTON_UnregisterCallback(&PAGE_Mem<UsbState>().enter_hook); }
