// Dialog boxes: what the object system calls. The dialog widget itself arrives with the dialogs.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

void GUI_DrawDialog(GuiObject *obj);
// The background clear while a dialog is open.
void GUI_DialogDrawBackground(int x, int y, int w, int h);
// Closes the dialog with result (1 Ok, 0 Cancel).
void DialogClose(GuiObject *obj, uint8_t result);
