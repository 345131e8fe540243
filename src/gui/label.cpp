/*
 * Draws one line of text in a box with an optional frame and passes presses on to a callback.
 * GUI_CreateLabelBox fills storage owned by the caller and returns its embedded header, from which
 * as_label gets back to the label. GUI_DrawLabel fetches the text and leaves measuring,
 * background, frame and placement to GUI_DrawLabelHelper, which needs no object and can be called
 * directly. The font is state of the LCD layer, so it is set before any text is measured.
 */
#include "gui/label.h"

#include "config/display.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_string.h"

namespace {
constexpr int CORNER_RADIUS = 3;
constexpr int MIN_ROUNDED_WIDTH = 5;

// The cast relies on header being the first member of GuiLabel. obj must not be null.
GuiLabel *as_label(GuiObject *obj) { return obj->type == TypeLabel ? reinterpret_cast<GuiLabel *>(obj) : nullptr; }

struct Point {
    int x, y;
};

void polyline(int x, int y, const Point (&p)[4]) {
    for (int i = 0; i < 3; i++)
        LCD_DrawLine(GUI_Coord(x + p[i].x), GUI_Coord(y + p[i].y), GUI_Coord(x + p[i + 1].x), GUI_Coord(y + p[i + 1].y), 1);
}

// Corners like brackets: across the top and bottom of a tall box, down the sides of a wide one.
void draw_brackets(int x, int y, int w, int h) {
    // A 10 x 30 box counts as tall (20 < 30), a 10 x 20 box does not.
    if (2 * w < h) {
        polyline(x, y, {{0, 2}, {2, 0}, {w - 3, 0}, {w - 1, 2}});
        polyline(x, y, {{0, h - 3}, {2, h - 1}, {w - 3, h - 1}, {w - 1, h - 3}});
    } else {
        polyline(x, y, {{2, 0}, {0, 2}, {0, h - 3}, {2, h - 1}});
        polyline(x, y, {{w - 3, 0}, {w - 1, 2}, {w - 1, h - 3}, {w - 3, h - 1}});
    }
}

void fill(int x, int y, int w, int h, uint16_t color) {
    LCD_FillRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), color);
}

void draw_frame(int x, int y, int w, int h, const LabelDesc *desc, bool focused) {
    const uint32_t style = desc->style;
    if (style == LABEL_STYLE_BOX || style == LABEL_STYLE_BRACKET || style == LABEL_STYLE_SQUAREBOX) {
        if (focused) {
            // Below 5 pixels of width the corners of radius 3 are dropped for a plain fill.
            if (style == LABEL_STYLE_SQUAREBOX || w < MIN_ROUNDED_WIDTH)
                fill(x, y, w, h, GUI_INK);
            else
                LCD_FillRoundRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), CORNER_RADIUS, GUI_INK);
        } else if (style == LABEL_STYLE_BOX) {
            LCD_DrawRoundRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), CORNER_RADIUS, GUI_INK);
        } else if (style == LABEL_STYLE_BRACKET) {
            draw_brackets(x, y, w, h);
        } else if (desc->fill_color) {
            // Only LABEL_STYLE_SQUAREBOX gets here; a fill_color of 0 selects the outline below
            // instead of a fill.
            fill(x, y, w, h, desc->fill_color);
        } else {
            LCD_DrawRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), GUI_INK);
        }
    } else if (style == LABEL_STYLE_INVERTED || focused) {
        fill(x, y, w, h, GUI_INK);
    } else if (style == LABEL_STYLE_FILL) {
        fill(x, y, w, h, desc->fill_color);
    }
}
}  // namespace

GuiObject *GUI_CreateLabelBox(GuiLabel *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, const LabelDesc *desc,
                              GuiStringCallback string_cb, GuiPressCallback press_cb, const void *data) {
    *obj = GuiLabel{};
    // The label keeps its own copy, so the changes to style and font below do not reach the
    // caller's descriptor or the theme.
    obj->desc = desc ? *desc : Display.label[LABEL_DEFAULT];
    if ((w == 0 || h == 0) && obj->desc.style != LABEL_STYLE_UNDERLINE) obj->desc.style = LABEL_STYLE_NONE;
    if (!obj->desc.font) obj->desc.font = Display.label[LABEL_DEFAULT].font;
    obj->string_cb = string_cb;
    obj->press_cb = press_cb;
    obj->data = data;
    init_object(&obj->header, x, y, w, h, TypeLabel, press_cb ? OBJ_SELECTABLE : 0);
    return &obj->header;
}

void GUI_DrawLabel(GuiObject *obj) {
    GuiLabel *label = as_label(obj);
    if (!label) return;
    // The font first: a string callback may measure its text.
    LCD_SetFont(label->desc.font);
    const char *text = label->string_cb ? label->string_cb(obj, label->data) : static_cast<const char *>(label->data);
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, obj->box.width, obj->box.height, text, &label->desc,
                        obj == objSELECTED);
}

void GUI_DrawLabelHelper(int x, int y, int w, int h, const char *text, const LabelDesc *desc, bool focused) {
    if (!text) text = "";
    // Set again because the string callback may have selected another font, and direct callers may
    // pass a font of 0.
    LCD_SetFont(desc->font ? desc->font : Display.label[LABEL_DEFAULT].font);
    uint16_t text_w, text_h;
    LCD_GetStringDimensions(text, &text_w, &text_h);
    // The extra pixel is the left margin: text 20 wide gives tw 21, and at tx = x + 1 it ends
    // exactly at the edge of a box sized to it.
    const int tw = text_w + 1, th = text_h;
    if (w == 0) w = tw;
    if (h == 0) h = th;

    GUI_DrawBackground(x, y, w, h);
    draw_frame(x, y, w, h, desc, focused);

    const uint32_t style = desc->style;
    int tx;
    // Text that does not fit is not centred but starts at x + 1, so its beginning stays in the
    // box. Centred example: w 50 and tw 21 give x + 30 / 2 + 1 = x + 16.
    if (style == LABEL_STYLE_RIGHT)
        tx = x + w - tw;
    else if (tw < w && style != LABEL_STYLE_NONE && style != LABEL_STYLE_UNDERLINE && style != LABEL_STYLE_LEFT)
        tx = x + (w - tw + 1) / 2 + 1;
    else
        tx = x + 1;
    const int ty = y + (h - th + 1) / 2;
    if (style == LABEL_STYLE_UNDERLINE) {
        // Takes back the left margin, so that the line starts at x and spans the full w.
        tx -= 1;
        LCD_DrawFastHLine(GUI_Coord(tx), GUI_Coord(ty + th - 1), GUI_Coord(w), GUI_INK);
    }
    // Contrast with the ink fill comes from the complement of the font colour: 0x0000 becomes
    // 0xffff.
    const bool inverted = style == LABEL_STYLE_INVERTED || focused;
    LCD_SetFontColor(inverted ? static_cast<uint16_t>(~desc->font_color) : desc->font_color);
    LCD_PrintStringXY(tx, ty, text);
}

// Returns 1 even when there is no callback to run.
uint8_t GUI_TouchLabel(GuiObject *obj, const GuiPoint *, int8_t press_type) {
    GuiLabel *label = as_label(obj);
    if (label && label->press_cb) label->press_cb(obj, press_type, label->data);
    return 1;
}

void GUI_SetLabelDesc(GuiLabel *obj, const LabelDesc *desc) {
    const LabelDesc &d = obj->desc;
    const bool same = d.font == desc->font && d.style == desc->style && d.font_color == desc->font_color &&
                      d.fill_color == desc->fill_color && d.outline_color == desc->outline_color;
    if (same) return;
    obj->desc = *desc;
    _GUI_Redraw(&obj->header);
}
