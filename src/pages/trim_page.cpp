// The trim page: the model's six trims with their source, step and increase button, and the
// editor of one trim (source, step, the two buttons and the switch that selects its value).
//
// Trim sources 1-4 are the physical sticks: the page shows (and takes a moved stick as) the
// logical source each feeds in the current stick mode.
#include <stdint.h>

#include <initializer_list>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "gfx/lcd_string.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/trims.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"

namespace {
// The list's columns.
constexpr int SOURCE_W = 44;
constexpr int STEP_X = 46, STEP_W = 40;
constexpr int BUTTON_X = 88;
// The editor.
constexpr int SAVE_X = 77;
constexpr int EDIT_VALUE_X = 56, EDIT_VALUE_W = 66;

// ---- Steps ----
// The selector's order: the four switch modes, then 0.1 .. 9.9, then 10 .. 100.
constexpr int NUM_STEP_CHOICES = 4 + 190;
constexpr int STEP_FAST = 5;
const char *const switch_step_names[] = {_tr_noop("On/Off"), _tr_noop("Toggle"), _tr_noop("Momentary"),
                                         _tr_noop("3 Pos")};

int step_choice(uint8_t step) {
    if (step >= TRIM_ONOFF && step <= TRIM_3POS) return step - TRIM_ONOFF;
    if (step > 190) return NUM_STEP_CHOICES - 1;
    return step ? step + 3 : 4;  // a step of 0 (not a step) steps on from 0.1
}
uint8_t step_of_choice(int choice) {
    return static_cast<uint8_t>(choice < 4 ? TRIM_ONOFF + choice : choice - 3);
}

// Steps *step by dir and gives its text; changed tells whether it moved.
const char *step_value(uint8_t *step, int8_t dir, bool *changed) {
    if (dir) {
        const int choice = GUI_TextSelectHelper(step_choice(*step), 0, NUM_STEP_CHOICES - 1, dir, 1, STEP_FAST);
        const uint8_t next = step_of_choice(choice);
        *changed = next != *step;
        *step = next;
    }
    const uint8_t s = *step;
    if (s >= TRIM_ONOFF && s <= TRIM_3POS) return _tr(switch_step_names[s - TRIM_ONOFF]);
    if (s >= 100)
        tfp_snprintf(tempstring, sizeof tempstring, "%d", s - 90);
    else
        tfp_snprintf(tempstring, sizeof tempstring, "%d.%d", s / 10, s % 10);
    return tempstring;
}

bool is_switch_step(uint8_t step) { return step >= TRIM_ONOFF && step <= TRIM_3POS; }
// Toggle and momentary trims use the increase button only.
bool uses_neg_button(uint8_t step) { return step != TRIM_TOGGLE && step != TRIM_MOMENTARY; }

// ---- Sources through the stick mode ----

unsigned shown_source(uint8_t src) { return src >= 1 && src <= NUM_STICKS ? MIXER_MapChannel(src) : src; }
uint8_t stored_source(unsigned logical) {
    return static_cast<uint8_t>(logical >= 1 && logical <= NUM_STICKS ? MIXER_MapChannel(logical) : logical);
}

void *as_data(unsigned v) { return reinterpret_cast<void *>(static_cast<uintptr_t>(v)); }
unsigned index_of(const void *data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }

// ---- The trim list ----

struct TrimListRow {
    GuiButton source;
    GuiTextSelect step;
    GuiLabel pos;
};

struct TrimListObjs {
    GuiLabel columns[2];
    GuiScrollable list;
    TrimListRow rows[PAGE_LIST_ROWS];
};

// The editor: a list of five rows under the header and its Save button.
enum EditRow : int { EDIT_SOURCE, EDIT_STEP, EDIT_NEG, EDIT_POS, EDIT_SWITCH, EDIT_ROWS };

struct TrimEditObjs {
    GuiButton save;
    PageList list;
};

struct TrimState {
    uint8_t index;  // the trim edited
    Trim trim;      // its record as edited, until Save
};

uint16_t current_selected;  // the list's position to return to

TrimListObjs &list_objs() { return PAGE_Objects<TrimListObjs>(); }
TrimEditObjs &edit_objs() { return PAGE_Objects<TrimEditObjs>(); }
TrimState &state() { return PAGE_Mem<TrimState>(); }

void show_editor(unsigned index);

const char *source_text(GuiObject *, const void *data) {
    return INPUT_SourceName(tempstring, shown_source(Model.trims[index_of(data)].src));
}

void source_pressed(GuiObject *, const void *data) {
    current_selected = GUI_ScrollableGetObjRowOffset(&list_objs().list, objSELECTED);
    show_editor(index_of(data));
}

// The column is narrow: a text too wide for it ("Momentary") is drawn in the smallest font.
void fit_font(GuiTextSelect *ts, const char *text) {
    constexpr int INSET = 3 + 3 + 1;  // the arrows' room and the text's margin
    uint16_t w = 0, h = 0;
    LCD_SetFont(Display.label[LABEL_TEXTSEL].font);
    LCD_GetStringDimensions(text, &w, &h);
    const bool fits = w + INSET <= ts->header.box.width;
    ts->desc.font = fits ? Display.label[LABEL_TEXTSEL].font : Display.label[LABEL_MICRO].font;
}

const char *list_step_value(GuiObject *obj, int8_t dir, void *data) {
    bool changed = false;
    const char *text = step_value(&Model.trims[index_of(data)].step, dir, &changed);
    if (obj->type == TypeTextSelect) fit_font(reinterpret_cast<GuiTextSelect *>(obj), text);
    return text;
}

const char *pos_text(GuiObject *, const void *data) { return INPUT_ButtonName(Model.trims[index_of(data)].pos); }

int trim_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS || absrow < 0 || absrow >= NUM_TRIMS) return 0;
    TrimListRow &row = list_objs().rows[relrow];
    void *data = as_data(static_cast<unsigned>(absrow));
    const uint16_t top = static_cast<uint16_t>(y), h = Display.metrics.line_height;
    GUI_CreateButtonPlateText(&row.source, 0, top, SOURCE_W, h, &Display.label[LABEL_BUTTON], source_text,
                              source_pressed, data);
    GUI_CreateTextSelectPlate(&row.step, STEP_X, top, STEP_W, h, &Display.label[LABEL_TEXTSEL], nullptr,
                              list_step_value, data);
    GUI_CreateLabelBox(&row.pos, BUTTON_X, top, 0, h, &Display.label[LABEL_DEFAULT], pos_text, nullptr, data);
    return 2;
}

GuiObject *trim_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    TrimListRow &row = list_objs().rows[relrow];
    return col == 0 ? &row.source.header : col == 1 ? &row.step.header : nullptr;
}

// ---- The editor ----

const char *edit_source_value(GuiObject *, int8_t dir, void *) {
    uint8_t &src = state().trim.src;
    src = stored_source(INPUT_SelectSource(static_cast<uint8_t>(shown_source(src)), dir, nullptr));
    return INPUT_SourceName(tempstring, shown_source(src));
}

void edit_source_input(GuiObject *, int input, int32_t, void *) {
    if (input > 0 && input <= SRC_LAST) state().trim.src = stored_source(static_cast<unsigned>(input));
}

GuiTextSelect *edit_selector(int row) {
    GuiObject *obj = GUI_GetScrollableObj(&edit_objs().list.scrollable, row, 0);
    return obj && obj->type == TypeTextSelect ? reinterpret_cast<GuiTextSelect *>(obj) : nullptr;
}

bool row_enabled(int row) {
    const uint8_t step = state().trim.step;
    if (row == EDIT_NEG) return uses_neg_button(step);
    if (row == EDIT_SWITCH) return !is_switch_step(step);
    return true;
}

const char *edit_step_value(GuiObject *, int8_t dir, void *) {
    bool changed = false;
    const char *text = step_value(&state().trim.step, dir, &changed);
    if (changed) {
        for (int row : {EDIT_NEG, EDIT_SWITCH})
            if (GuiTextSelect *ts = edit_selector(row)) GUI_TextSelectEnable(ts, row_enabled(row));
    }
    return text;
}

bool button_missing(unsigned button) { return button && ((Transmitter.missing_buttons >> (button - 1)) & 1); }

// Steps a button number through 0..14, past the buttons the transmitter lacks.
uint8_t step_button(uint8_t button, int8_t dir) {
    if (!dir) return button;
    const int d = dir > 0 ? 1 : -1;
    for (int b = button + d; b >= 0 && b <= NUM_BUTTONS; b += d)
        if (!button_missing(static_cast<unsigned>(b))) return static_cast<uint8_t>(b);
    return button;
}

const char *button_value(uint8_t *button, int row, int8_t dir) {
    if (!row_enabled(row)) return _tr("None");
    *button = step_button(*button, dir);
    return INPUT_ButtonName(*button);
}
const char *neg_value(GuiObject *, int8_t dir, void *) { return button_value(&state().trim.neg, EDIT_NEG, dir); }
const char *pos_value(GuiObject *, int8_t dir, void *) { return button_value(&state().trim.pos, EDIT_POS, dir); }

// The switches: None, then the first position of each switch the transmitter has.
bool is_switch_entry(unsigned source) {
    return source <= NUM_INPUTS && (source == 0 || (INPUT_SwitchPos(source) == 0 && !INPUT_IsMissing(source)));
}

uint8_t step_switch(uint8_t sw, int8_t dir) {
    if (!dir) return sw;
    const int d = dir > 0 ? 1 : -1;
    for (int s = SRC_NUM(sw) + d; s >= 0 && s <= NUM_INPUTS; s += d)
        if (is_switch_entry(static_cast<unsigned>(s))) return static_cast<uint8_t>(s);
    return sw;
}

const char *switch_value(GuiObject *, int8_t dir, void *) {
    if (!row_enabled(EDIT_SWITCH)) return _tr("None");
    uint8_t &sw = state().trim.sw;
    sw = step_switch(sw, dir);
    return INPUT_SourceNameAbbrevSwitch(tempstring, sw);
}

void edit_row(int absrow, PageListRow *row, void *) {
    switch (absrow) {
        case EDIT_SOURCE:
            row->label = _tr("Input");
            row->value_cb = edit_source_value;
            row->input_cb = edit_source_input;
            break;
        case EDIT_STEP:
            row->label = _tr("Trim Step");
            row->value_cb = edit_step_value;
            break;
        case EDIT_NEG:
            row->label = _tr("Trim -");
            row->value_cb = neg_value;
            break;
        case EDIT_POS:
            row->label = _tr("Trim +");
            row->value_cb = pos_value;
            break;
        default:
            row->label = _tr("Switch");
            row->value_cb = switch_value;
            break;
    }
    row->disabled = !row_enabled(absrow);
}

void save_pressed(GuiObject *, const void *) {
    const TrimState &st = state();
    Model.trims[st.index] = st.trim;
    MIXER_RegisterTrimButtons();
    PAGE_TrimInit(-1);
}

unsigned edit_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!PAGE_IsPress(buttons, flags, BUT_EXIT)) return 0;
    PAGE_TrimInit(-1);  // back to the list; nothing is kept
    return 1;
}

void show_editor(unsigned index) {
    if (index >= NUM_TRIMS) return;
    TrimState &st = state();
    st.index = static_cast<uint8_t>(index);
    st.trim = Model.trims[index];
    PAGE_StartSubPage(_tr("Edit"), edit_buttons);
    TrimEditObjs &o = edit_objs();
    const int top = Display.metrics.header_height;
    GUI_CreateButtonPlateText(&o.save, SAVE_X, 0, LCD_WIDTH - 4 - SAVE_X, static_cast<uint16_t>(top - 1),
                              &Display.label[LABEL_BUTTON], nullptr, save_pressed, _tr("Save"));
    PAGE_ShowLabelList(&o.list, EDIT_ROWS, EDIT_VALUE_X, EDIT_VALUE_W, edit_row, nullptr, 0);
}
}  // namespace

void PAGE_TrimInit(int8_t) {
    PAGE_StartPage(_tr("Input"), PAGE_ExitToMenu);
    TrimListObjs &o = list_objs();
    const PageColumn columns[] = {{0, _tr("Input")}, {STEP_X, _tr("Step")}, {BUTTON_X, _tr("Trim +")}};
    PAGE_ShowHeaderColumns(columns, 3, o.columns);
    PAGE_CreateList(&o.list, NUM_TRIMS, trim_row, trim_object, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&o.list, current_selected));
}

void PAGE_TrimEvent(void) {}

void PAGE_TrimExit(void) {
    // The editor is a sub-page: the page is never left from it.
    if (!PAGE_GetModal()) current_selected = GUI_ScrollableGetObjRowOffset(&list_objs().list, objSELECTED);
}
