// Dialogs: a framed message box with no, one or two buttons ("Ok", "Cancel") over the current
// page. While it is open only it and its buttons take input (Exit presses the default button,
// Enter the focused one, Up and Down move between them); closing it reports the result to its done
// callback and gives the focus back to the object that had it before.
#pragma once

#include <stdint.h>

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/label.h"

// result: 1 Ok, 0 Cancel (or closed by its owner). data: the dialog's data when it has a string
// callback, else null.
typedef void (*GuiDialogCallback)(uint8_t result, void *data);

enum DialogButtons : uint8_t {
    DIALOG_OK = 0,
    DIALOG_CANCEL = 1,
    DIALOG_OK_CANCEL = 2,
    DIALOG_NO_BUTTONS = 3,  // and anything above: closed only by its owner
};

struct GuiDialog {
    GuiObject header;
    GuiBox txtbox;  // where the body text was drawn last; 0 x 0 until the first draw
    GuiButton but1;  // "Ok", or the only button
    GuiButton but2;  // "Cancel" of an Ok / Cancel dialog
    const char *title;  // stored, not drawn on this display
    GuiStringCallback string_cb;  // null: data is the body text
    GuiDialogCallback cmd_cb;
    void *data;
};

// The dialog's record and what it shows belong to the caller. The body text (from string_cb, or
// data itself) may hold line feeds; it is drawn in the theme's dialogbody font, centred in height
// above the buttons. The focus and objModalButton become the default button: the only one, or
// "Cancel" of two. done_cb must be given.
GuiObject *GUI_CreateDialog(GuiDialog *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const char *title,
                            GuiStringCallback string_cb, GuiDialogCallback done_cb, uint8_t button_kind, void *data);
void GUI_DrawDialog(GuiObject *obj);
// The text style of dialog bodies: the theme's dialogbody kind, or its default kind when the theme
// has no dialogbody section.
const LabelDesc &GUI_DialogBodyDesc(void);
// The background clear while a dialog is open.
void GUI_DialogDrawBackground(int x, int y, int w, int h);
// Closes the dialog with result (1 Ok, 0 Cancel): removes it and its buttons (and everything
// created after it), gives the focus back, then calls its done callback. Nothing happens for an
// object that is not an open dialog.
void DialogClose(GuiObject *obj, uint8_t result);
