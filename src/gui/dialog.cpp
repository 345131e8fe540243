#include "gui/dialog.h"

#include "gfx/lcd_gfx.h"

// No dialog is created yet: the dialog widget arrives with the dialogs.
void GUI_DrawDialog(GuiObject *) {}

void GUI_DialogDrawBackground(int x, int y, int w, int h) {
    LCD_FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h), 0);
}

void DialogClose(GuiObject *obj, uint8_t) { GUI_RemoveObj(obj); }
