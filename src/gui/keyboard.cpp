#include "gui/keyboard.h"

// No keyboard is created yet: it arrives with the dialogs.
void GUI_DrawKeyboard(GuiObject *) {}
uint8_t GUI_TouchKeyboard(GuiObject *, const GuiPoint *, int8_t) { return 0; }
void keyboard_remove(GuiObject *) {}
