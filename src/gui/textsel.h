// Text selectors: a value shown as text between two arrows. Left and Right step it down and up
// (held, in big steps at every repeat), Enter runs an extra action. The widget holds no value: the
// page's value callback steps the value and returns its text, most often through
// GUI_TextSelectHelper. A source selector also takes the input the user moves or switches on.
#pragma once

#include <stdint.h>

#include "gui/button.h"
#include "gui/gui.h"

// step: 0 only the text, -1 / +1 a small step, -2 / +2 a big step (a repeat of a held button).
typedef const char *(*GuiSelectValueCallback)(GuiObject *obj, int8_t step, void *data);
typedef void (*GuiSelectActionCallback)(GuiObject *obj, void *data);
typedef void (*GuiSelectInputCallback)(GuiObject *obj, int source, int32_t value, void *data);

// Press states; TEXTSEL_STEPPED is added once a long press has stepped the value.
enum : uint8_t {
    TEXTSEL_IDLE = 0,
    TEXTSEL_LEFT = 1,
    TEXTSEL_RIGHT = 2,
    TEXTSEL_MIDDLE = 4,
    TEXTSEL_STEPPED = 0x80,
};

// Kinds: 0-3 image-based selectors (none in this build), 4 a plate.
enum : uint32_t { TEXTSEL_PLATE = 4 };

enum : uint8_t {
    TEXTSEL_ENABLED = 0x01,        // arrows shown, the value can change
    TEXTSEL_PRESS_ENABLED = 0x02,  // the action reacts
};

struct GuiTextSelect {
    GuiObject header;
    const GuiImageMap *image;  // image-based kinds only
    uint8_t state;
    uint32_t kind;
    GuiSelectValueCallback value_cb;
    GuiSelectActionCallback select_cb;  // null: no action
    GuiSelectInputCallback input_cb;    // source selectors only
    void *data;
    LabelDesc desc;
    uint8_t enable;
};

// A pressable plate (with select_cb) is drawn in a rounded box, another one centred without frame;
// a width or height of 0 gives style LABEL_STYLE_NONE unless the style is underlined.
GuiObject *GUI_CreateTextSelectPlate(GuiTextSelect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                     const LabelDesc *desc, GuiSelectActionCallback select_cb,
                                     GuiSelectValueCallback value_cb, void *data);
GuiObject *GUI_CreateTextSourcePlate(GuiTextSelect *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                                     const LabelDesc *desc, GuiSelectActionCallback select_cb,
                                     GuiSelectValueCallback value_cb, GuiSelectInputCallback input_cb, void *data);
void GUI_DrawTextSelect(GuiObject *obj);
// The press state machine: presses in the 4-pixel arrow zones step the value (at the release, or
// at once for a long press), a press in the middle runs the action at the release.
uint8_t GUI_TouchTextSelect(GuiObject *obj, const GuiPoint *point, int8_t press_type);
// The button form of a touch: Left (9), Right (10), Enter (13).
uint8_t GUI_PressTextSelect(GuiObject *obj, uint8_t button, int8_t press_type);
void GUI_TextSelectEnable(GuiTextSelect *obj, uint8_t enable);
uint8_t GUI_IsTextSelectEnabled(const GuiTextSelect *obj);
// Turns the action on or off; a plate takes the matching style at its next redraw.
void GUI_TextSelectEnablePress(GuiTextSelect *obj, uint8_t enable);
// value stepped by step_dir (big steps for |step_dir| > 1) within min..max, rounded to a multiple
// of small_step when that is above 1; changed tells whether the result differs from value.
int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int8_t step_dir, uint32_t small_step,
                             uint32_t big_step, uint8_t *changed = nullptr);
