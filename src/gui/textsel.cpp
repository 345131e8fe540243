/*
 * Shows a text between two arrows and turns touches or buttons into steps of the value behind it.
 * Buttons become a point inside the box, so both kinds of input run through GUI_TouchTextSelect. A
 * short press only records its zone in state; the release then steps the value or runs the action,
 * while a long press on an arrow steps at once. The text is fetched anew from the value callback
 * at each draw, so nothing here has to be updated after a step.
 */
#include "gui/textsel.h"

#include "config/display.h"
#include "core/buttons.h"
#include "gfx/lcd_gfx.h"
#include "gui/label.h"

namespace {
constexpr int ARROW_ZONE = 4;  // pixels at each end that step the value
constexpr int TEXT_INSET = 3;  // the text keeps clear of the arrows

GuiTextSelect *as_selector(GuiObject *obj) {
    return obj->type == TypeTextSelect ? reinterpret_cast<GuiTextSelect *>(obj) : nullptr;
}

uint32_t plate_style(uint8_t enable) { return (enable & TEXTSEL_PRESS_ENABLED) ? LABEL_STYLE_BOX : LABEL_STYLE_CENTER; }

// Each arrow is two lines meeting at a tip on the box's edge, 3 pixels wide and 5 high. For x 20
// and width 60 the left one spans 20..22 and the right one 77..79.
void draw_arrows(const GuiBox &b) {
    const int x = b.x, w = b.width, cy = b.y + b.height / 2;
    LCD_DrawLine(GUI_Coord(x), GUI_Coord(cy), GUI_Coord(x + 2), GUI_Coord(cy - 2), 1);
    LCD_DrawLine(GUI_Coord(x), GUI_Coord(cy), GUI_Coord(x + 2), GUI_Coord(cy + 2), 1);
    LCD_DrawLine(GUI_Coord(x + w - 3), GUI_Coord(cy - 2), GUI_Coord(x + w - 1), GUI_Coord(cy), 1);
    LCD_DrawLine(GUI_Coord(x + w - 3), GUI_Coord(cy + 2), GUI_Coord(x + w - 1), GUI_Coord(cy), 1);
}

// Step 0 asks for the text without changing the value; a missing callback or a null answer gives
// an empty text.
const char *text_of(GuiTextSelect *ts) {
    const char *text = ts->value_cb ? ts->value_cb(&ts->header, 0, ts->data) : nullptr;
    return text ? text : "";
}

void step(GuiTextSelect *ts, int8_t dir) {
    if (ts->value_cb) ts->value_cb(&ts->header, dir, ts->data);
}

// Goes by the zone recorded at the press, not by where the release happens. The state is back to
// idle before a callback runs, and a release without a recorded press is not taken.
uint8_t release(GuiTextSelect *ts) {
    const uint8_t state = ts->state;
    if (state == TEXTSEL_IDLE) return 0;
    ts->state = TEXTSEL_IDLE;
    _GUI_Redraw(&ts->header);
    if (state & TEXTSEL_STEPPED) return 1;  // a long press has stepped already
    if (state == TEXTSEL_LEFT)
        step(ts, -1);
    else if (state == TEXTSEL_RIGHT)
        step(ts, 1);
    else if (state == TEXTSEL_MIDDLE && ts->select_cb)
        ts->select_cb(&ts->header, ts->data);
    return 1;
}

// Rounds v to the nearest multiple of m, halves away from zero.
int64_t round_to(int64_t v, int64_t m) {
    return v >= 0 ? (v + m / 2) / m * m : -((-v + m / 2) / m * m);
}

int64_t clamp(int64_t v, int64_t min, int64_t max) { return v > max ? max : v < min ? min : v; }
}  // namespace

GuiObject *GUI_CreateTextSourcePlate(GuiTextSelect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                     const LabelDesc *desc, GuiSelectActionCallback select_cb,
                                     GuiSelectValueCallback value_cb, GuiSelectInputCallback input_cb, void *data) {
    *obj = GuiTextSelect{};
    // A copy, so that later changes of style touch neither the caller's description nor the one in
    // Display.
    obj->desc = desc ? *desc : Display.label[LABEL_TEXTSEL];
    obj->kind = TEXTSEL_PLATE;
    obj->value_cb = value_cb;
    obj->select_cb = select_cb;
    obj->input_cb = input_cb;
    obj->data = data;
    obj->enable = static_cast<uint8_t>(TEXTSEL_ENABLED | (select_cb ? TEXTSEL_PRESS_ENABLED : 0));
    obj->desc.style = plate_style(obj->enable);
    if ((w == 0 || h == 0) && obj->desc.style != LABEL_STYLE_UNDERLINE) obj->desc.style = LABEL_STYLE_NONE;
    // Must follow the reset of the whole struct above, which clears the header too.
    init_object(&obj->header, x, y, w, h, TypeTextSelect, OBJ_SELECTABLE);
    return &obj->header;
}

GuiObject *GUI_CreateTextSelectPlate(GuiTextSelect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                     const LabelDesc *desc, GuiSelectActionCallback select_cb,
                                     GuiSelectValueCallback value_cb, void *data) {
    return GUI_CreateTextSourcePlate(obj, x, y, w, h, desc, select_cb, value_cb, nullptr, data);
}

void GUI_DrawTextSelect(GuiObject *obj) {
    GuiTextSelect *ts = as_selector(obj);
    if (!ts) return;
    const char *text = text_of(ts);
    const GuiBox &b = obj->box;
    GUI_DrawBackground(b.x, b.y, b.width, b.height);
    if (ts->enable & TEXTSEL_ENABLED)
        draw_arrows(b);
    else
        ts->desc.style = plate_style(ts->enable);
    // A box too narrow for the inset is sized to its text, as one of width 0.
    const int inner = b.width > 2 * TEXT_INSET ? b.width - 2 * TEXT_INSET : 0;
    // Width 60 leaves 54 pixels for the text, starting 3 pixels in.
    GUI_DrawLabelHelper(b.x + TEXT_INSET, b.y, inner, b.height, text, &ts->desc, obj == objSELECTED);
}

uint8_t GUI_TouchTextSelect(GuiObject *obj, const GuiPoint *point, int8_t press_type) {
    GuiTextSelect *ts = as_selector(obj);
    if (!ts) return 0;
    if (press_type == TOUCH_RELEASE) return release(ts);
    if (!point) return 0;
    const GuiBox &b = obj->box;
    const int px = point->x;
    const bool left = px >= b.x && px < b.x + ARROW_ZONE;
    // For x 20 and width 60 the left zone is 20..23 and the right zone 76..79. In a box so narrow
    // that the zones overlap, the left one wins.
    const bool right = !left && px >= b.x + b.width - ARROW_ZONE && px < b.x + b.width;
    if (left || right) {
        // A disabled selector ignores its arrows (and does not take them for the middle).
        if (!(ts->enable & TEXTSEL_ENABLED)) return 0;
        if (press_type == TOUCH_LONG_PRESS) {
            _GUI_Redraw(obj);
            step(ts, left ? -2 : 2);
            // Added to the recorded zone, for example 1 becomes 0x81, so the release does not add
            // a small step after the big ones. Every further long press steps again.
            ts->state |= TEXTSEL_STEPPED;
        } else if (ts->state == TEXTSEL_IDLE) {
            ts->state = left ? TEXTSEL_LEFT : TEXTSEL_RIGHT;
            _GUI_Redraw(obj);
        }
        return 1;
    }
    // Only a first press starts the action. A long press in the middle falls through and is not
    // taken, but the recorded state stays, so the release still runs the action.
    if (press_type == TOUCH_PRESS && ts->state == TEXTSEL_IDLE && ts->select_cb && (ts->enable & TEXTSEL_PRESS_ENABLED)) {
        ts->state = TEXTSEL_MIDDLE;
        _GUI_Redraw(obj);
        return 1;
    }
    return 0;
}

// For x 20 and width 60, Left becomes x 21, Right 77 and Enter 50, which fall in the left zone,
// the right zone and the middle. The y is of no account to the touch code.
uint8_t GUI_PressTextSelect(GuiObject *obj, uint8_t button, int8_t press_type) {
    const GuiBox &b = obj->box;
    int x;
    switch (button) {
        case BUT_LEFT: x = b.x + 1; break;
        case BUT_RIGHT: x = b.x + b.width - 3; break;
        case BUT_ENTER: x = b.x + b.width / 2; break;
        default: return 0;
    }
    // Right in a box of width 0 at x 1 gives -2, which would turn into 65534 in the unsigned
    // point.
    if (x < 0) return 0;
    const GuiPoint point{static_cast<uint16_t>(x), static_cast<uint16_t>(b.y + 1)};
    return GUI_TouchTextSelect(obj, &point, press_type);
}

void GUI_TextSelectEnable(GuiTextSelect *obj, uint8_t enable) {
    if (GUI_SetBits(&obj->enable, TEXTSEL_ENABLED, enable)) _GUI_Redraw(&obj->header);
}

uint8_t GUI_IsTextSelectEnabled(const GuiTextSelect *obj) { return obj->enable & TEXTSEL_ENABLED; }

void GUI_TextSelectEnablePress(GuiTextSelect *obj, uint8_t enable) {
    GUI_SetBits(&obj->enable, TEXTSEL_PRESS_ENABLED, enable);
    if (obj->kind == TEXTSEL_PLATE) obj->desc.style = plate_style(obj->enable);
}

// Works in 64 bits so that a step near the int32_t limits cannot overflow. With limits 0..100 and
// small step 5, 97 stepped up gives 102 and is cut to 100, while 12 gives 17 and is rounded to 15.
// Step 0 rounds and clamps as well, so 12 becomes 10 and counts as changed.
int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int8_t step_dir, uint32_t small_step,
                             uint32_t big_step, uint8_t *changed) {
    int64_t v = value;
    if (step_dir > 0 && value < max) v += step_dir > 1 ? big_step : small_step;
    if (step_dir < 0 && value > min) v -= step_dir < -1 ? big_step : small_step;
    if (v > max || v < min) {
        v = clamp(v, min, max);
    } else if (small_step > 1) {
        // Rounding may pass a limit that is not itself a multiple: the limit holds.
        v = clamp(round_to(v, small_step), min, max);
    }
    if (changed) *changed = v != value;
    return static_cast<int32_t>(v);
}
