// The on-screen keyboard: what the object system calls. The keyboard itself arrives with the dialogs.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

void GUI_DrawKeyboard(GuiObject *obj);
uint8_t GUI_TouchKeyboard(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// Unregisters its keys (the object system calls it at removal).
void keyboard_remove(GuiObject *obj);
