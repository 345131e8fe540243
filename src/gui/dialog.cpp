#include "gui/dialog.h"

#include "config/display.h"
#include "config/language.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_string.h"

namespace {
constexpr int FRAME_RADIUS = 3;
constexpr int TEXT_INDENT = 10;   // body text x from the dialog's left edge
constexpr int BUTTON_MARGIN = 3;  // below the buttons
constexpr uint8_t RESULT_OK = 1, RESULT_CANCEL = 0;

// The object that had the focus when the dialog opened.
GuiObject *previous_selected_obj;

GuiDialog *as_dialog(GuiObject *obj) {
    return obj && obj->type == TypeDialog ? reinterpret_cast<GuiDialog *>(obj) : nullptr;
}

// The button texts are translated at every draw, so that a language change shows at once.
const char *ok_text(GuiObject *, const void *) { return _tr("Ok"); }
const char *cancel_text(GuiObject *, const void *) { return _tr("Cancel"); }

// A button's data is its dialog's head.
GuiObject *dialog_of(const void *data) { return static_cast<GuiObject *>(const_cast<void *>(data)); }
void ok_pressed(GuiObject *, const void *data) { DialogClose(dialog_of(data), RESULT_OK); }
void cancel_pressed(GuiObject *, const void *data) { DialogClose(dialog_of(data), RESULT_CANCEL); }

void fill(int x, int y, int w, int h) { LCD_FillRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), 0); }
}  // namespace

GuiObject *GUI_CreateDialog(GuiDialog *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const char *title,
                            GuiStringCallback string_cb, GuiDialogCallback done_cb, uint8_t button_kind, void *data) {
    *obj = GuiDialog{};
    obj->txtbox.x = static_cast<uint16_t>(x + TEXT_INDENT);
    obj->title = title;
    obj->string_cb = string_cb;
    obj->cmd_cb = done_cb;
    obj->data = data;
    init_object(&obj->header, x, y, w, h, TypeDialog, OBJ_MODAL);

    const int bw = GUI_ButtonWidth(BUTTON_TYPE_PLATE);
    const uint16_t by = static_cast<uint16_t>(y + h - GUI_ButtonHeight(BUTTON_TYPE_PLATE) - BUTTON_MARGIN);
    GuiObject *default_button = nullptr;
    switch (button_kind) {
        case DIALOG_OK:
            default_button = GUI_CreateButton(&obj->but1, static_cast<uint16_t>(x + (w - bw) / 2), by,
                                              BUTTON_TYPE_PLATE, ok_text, ok_pressed, &obj->header);
            break;
        case DIALOG_CANCEL:
            default_button = GUI_CreateButton(&obj->but1, static_cast<uint16_t>(x + (w - bw) / 2), by,
                                              BUTTON_TYPE_PLATE, cancel_text, cancel_pressed, &obj->header);
            break;
        case DIALOG_OK_CANCEL:
            GUI_CreateButton(&obj->but1, static_cast<uint16_t>(x + (w - 2 * bw) / 2 - 1), by, BUTTON_TYPE_PLATE,
                             ok_text, ok_pressed, &obj->header);
            default_button = GUI_CreateButton(&obj->but2, static_cast<uint16_t>(x + w / 2 + 1), by,
                                              BUTTON_TYPE_PLATE, cancel_text, cancel_pressed, &obj->header);
            break;
        default: break;
    }
    objDIALOG = &obj->header;
    GUI_HandleModalButtons(1);
    previous_selected_obj = objSELECTED;
    // The focus moves into the dialog, or to nothing: Enter on a dialog without buttons must not
    // press what the page had focused.
    if (objSELECTED) objSELECTED->flags |= OBJ_DIRTY;
    objSELECTED = nullptr;
    GUI_SetSelected(default_button);
    objModalButton = default_button;
    return &obj->header;
}

void GUI_DrawDialog(GuiObject *obj) {
    GuiDialog *d = as_dialog(obj);
    if (!d) return;
    const GuiBox &b = obj->box;
    // The frame at the first draw, and at every full redraw (the screen was cleared under it).
    if ((d->txtbox.width == 0 && d->txtbox.height == 0) || FullRedraw != REDRAW_DIRTY) {
        fill(b.x, b.y, b.width, b.height);
        LCD_DrawRoundRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), FRAME_RADIUS,
                          GUI_INK);
        LCD_DrawRoundRect(GUI_Coord(b.x + 1), GUI_Coord(b.y + 1), GUI_Coord(b.width - 2), GUI_Coord(b.height - 2),
                          FRAME_RADIUS, GUI_INK);
    } else {
        GUI_DrawBackground(d->txtbox.x, d->txtbox.y, d->txtbox.width, d->txtbox.height);
    }
    const char *text = d->string_cb ? d->string_cb(obj, d->data) : static_cast<const char *>(d->data);
    if (!text) text = "";
    const LabelDesc &desc = GUI_DialogBodyDesc();
    LCD_SetFont(desc.font);
    uint16_t tw, th;
    LCD_GetStringDimensions(text, &tw, &th);
    const int ty = b.y + (b.height - th - GUI_ButtonHeight(BUTTON_TYPE_PLATE)) / 2;
    d->txtbox.y = static_cast<uint16_t>(ty < 0 ? 0 : ty);
    d->txtbox.width = tw;
    d->txtbox.height = th;
    LCD_SetFontColor(desc.font_color);
    LCD_PrintStringXY(d->txtbox.x, d->txtbox.y, text);
}

const LabelDesc &GUI_DialogBodyDesc(void) {
    const LabelDesc &body = Display.label[LABEL_DIALOGBODY];
    return body.font ? body : Display.label[LABEL_DEFAULT];
}

void GUI_DialogDrawBackground(int x, int y, int w, int h) { fill(x, y, w, h); }

void DialogClose(GuiObject *obj, uint8_t result) {
    GuiDialog *d = as_dialog(obj);
    if (!d || !(obj->flags & OBJ_USED)) return;
    const GuiDialogCallback done = d->cmd_cb;
    void *data = d->string_cb ? d->data : nullptr;
    GuiObject *restore = previous_selected_obj;
    previous_selected_obj = nullptr;
    GUI_RemoveObj(obj);
    // The focus goes back before the callback runs, so that a focus the callback chooses stays and
    // a dialog the callback opens remembers the page's focus. Not to an object removed meanwhile.
    if (restore && (restore->flags & OBJ_USED)) GUI_SetSelected(restore);
    if (done) done(result, data);
}
