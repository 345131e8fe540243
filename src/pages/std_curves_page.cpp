// Throttle and pitch curves of the standard mixer mode: the nine-point curve of each flight mode
// (and of the pitch's throttle hold), beside a graph of it. Points the pilot has not taken over
// (Enter on a point) follow from their neighbours in a straight line. A long Enter opens the curve
// editor on the curve shown, for what the page does not offer (smoothing, the number of points).
#include "config/display.h"
#include "config/language.h"
#include "gui/label.h"
#include "gui/textsel.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/curve_editor.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
enum CurveMode : uint8_t { CURVE_MODE_PITCH, CURVE_MODE_THROTTLE };
constexpr uint8_t MODE_HOLD = 3;  // the pitch's "Thr hold" mode
constexpr int NUM_MODES = MODE_HOLD + 1;
constexpr int NUM_POINTS = 9;
constexpr int LAST_POINT = NUM_POINTS - 1;
constexpr int POINT_MAX = 100;

// The point editors in the order the focus takes them: a label and, 6 pixels to its right, the
// value, on five lines below the header.
struct PointPlace {
    uint8_t point;
    const char *label;
    uint8_t x;
    uint8_t line;
};
constexpr PointPlace point_places[NUM_POINTS] = {
    {0, "L", 0, 0},  {8, "H", 40, 0}, {4, "M", 20, 1}, {1, "2", 0, 2}, {2, "3", 40, 2},
    {3, "4", 0, 3},  {5, "6", 40, 3}, {6, "7", 0, 4},  {7, "8", 40, 4},
};
constexpr int LABEL_W = 6, VALUE_W = 32, POINT_H = 9, LINE_STEP = 10;
constexpr int MODE_X = 35, MODE_W = 55, HOLD_X = 92, HOLD_W = 36;

struct PointEditor {
    GuiLabel label;
    GuiTextSelect value;
};

struct CurvesObjs {
    GuiLabel invalid;
    GuiTextSelect mode;
    GuiTextSelect hold;
    PointEditor points[NUM_POINTS];
    GuiXYGraph graph;
};

struct CurvesState {
    Mixer *mixers[STD_MAX_ROLE_MIXERS];
    unsigned count;
    uint8_t positions;  // of the "Fly mode" switch
    StdGraph graph;     // its mixer is the current one, or null
    uint8_t editing;    // the curve editor is shown over the page
};

// Kept across visits.
uint8_t pit_mode;        // the flight mode shown, shared by both pages
uint8_t curve_mode;      // the page open
uint8_t pit_hold_state;  // the open page's channel has a hold mixer
// Per page and mode: bit k-1 set = point k (1-7) is set by the pilot, else computed.
uint8_t selectable_bitmaps[2 * NUM_MODES];

CurvesState &state() { return PAGE_Mem<CurvesState>(); }
CurvesObjs &objs() { return PAGE_Objects<CurvesObjs>(); }

uint8_t role_channel() { return curve_mode == CURVE_MODE_THROTTLE ? mapped_std_channels.thro : mapped_std_channels.pitch; }
uint8_t hold_switch() {
    return static_cast<uint8_t>(INPUT_GetFirstSwitch(SRC_NUM(mapped_std_channels.switches[SWITCHFUNC_HOLD])));
}
uint8_t &point_bits() { return selectable_bitmaps[pit_mode + NUM_MODES * curve_mode]; }
bool point_set(int point) { return point == 0 || point == LAST_POINT || (point_bits() & (1u << (point - 1))); }

// The pitch has a hold mixer when its last mixer (the fourth, else the third) is switched by the
// "Thr hold" switch.
void read_mixers() {
    CurvesState &s = state();
    s.count = STDMIX_GetMixers(s.mixers, role_channel(), STD_MAX_ROLE_MIXERS);
    pit_hold_state = 0;
    if (curve_mode == CURVE_MODE_PITCH && s.count >= 3) {
        const uint8_t hold = hold_switch();
        pit_hold_state = hold && SRC_NUM(s.mixers[s.count - 1]->sw) == hold;
    }
}

bool mode_offered(unsigned mode) {
    return mode < state().positions || (curve_mode == CURVE_MODE_PITCH && mode == MODE_HOLD);
}

// The mixer of the mode shown: in "Thr hold" the hold mixer, after one mixer per position.
Mixer *current_mixer() {
    const CurvesState &s = state();
    if (pit_mode == MODE_HOLD) return pit_hold_state ? s.mixers[s.positions] : nullptr;
    return pit_mode < s.count ? s.mixers[pit_mode] : nullptr;
}

// Each point not set by the pilot on the straight line between the set points around it.
void regenerate(Curve &curve) {
    int anchor = 0;
    for (int i = 1; i <= LAST_POINT; i++) {
        if (!point_set(i)) continue;
        const int from = curve.points[anchor], to = curve.points[i];
        for (int j = anchor + 1; j < i; j++) {
            const int v = from + (to - from) * (j - anchor) / (i - anchor);
            if (curve.points[j] != v) {
                curve.points[j] = static_cast<int8_t>(v);
                _GUI_Redraw(&objs().points[j].value.header);
            }
        }
        anchor = i;
    }
    _GUI_Redraw(&objs().graph.header);
}

// What the mode shown makes of the page: its mixer, the hold selector, which points can change.
void show_mode() {
    CurvesObjs &o = objs();
    Mixer *mixer = current_mixer();
    state().graph.mixer = mixer;
    GUI_SetHidden(&o.hold.header, pit_mode != MODE_HOLD);
    _GUI_Redraw(&o.hold.header);
    for (const PointPlace &place : point_places) {
        PointEditor &editor = o.points[place.point];
        GUI_SetHidden(&editor.label.header, !mixer);
        GUI_SetHidden(&editor.value.header, !mixer);
        GUI_TextSelectEnable(&editor.value, point_set(place.point));
        _GUI_Redraw(&editor.value.header);
    }
    GUI_SetHidden(&o.graph.header, !mixer);
    _GUI_Redraw(&o.graph.header);
}

const char *mode_value(GuiObject *, int8_t step, void *) {
    const int last = curve_mode == CURVE_MODE_PITCH ? MODE_HOLD : state().positions - 1;
    uint8_t changed = 0;
    int mode = STDPAGE_Step(pit_mode, 0, last, step, &changed, 1);
    // Between the last position and "Thr hold" there is nothing to show.
    if (changed && !mode_offered(static_cast<unsigned>(mode))) mode = step > 0 ? MODE_HOLD : state().positions - 1;
    if (changed) {
        pit_mode = static_cast<uint8_t>(mode);
        show_mode();
    }
    return STDMIX_ModeName(pit_mode);
}

// The hold mixer on: a copy of the "Normal" mixer, on while the "Thr hold" switch is away from
// its position 0; off: the mixers of the positions alone.
void set_hold(bool on) {
    CurvesState &s = state();
    const uint8_t hold = hold_switch();
    if (on && !hold) return;  // no switch to hold with
    Mixer mixers[STD_MAX_ROLE_MIXERS];
    for (unsigned i = 0; i < s.count; i++) mixers[i] = *s.mixers[i];
    unsigned count = s.positions;
    if (on) {
        if (s.count <= count) mixers[count] = mixers[0];
        mixers[count++].sw = static_cast<uint8_t>(hold | SRC_INVERT);
    }
    if (!MIXER_SetMixers(mixers, count)) return;
    read_mixers();
    show_mode();
}

const char *hold_value(GuiObject *, int8_t step, void *) {
    if (pit_mode != MODE_HOLD) return "";
    uint8_t changed = 0;
    const int on = STDPAGE_Step(pit_hold_state, 0, 1, step, &changed, 1);
    if (changed) set_hold(on);
    return pit_hold_state ? _tr("On") : _tr("Off");
}

const char *point_value(GuiObject *obj, int8_t step, void *data) {
    Mixer *mixer = current_mixer();
    if (!mixer) return "";
    const int point = STDPAGE_Index(data);
    uint8_t changed = 0;
    const int v = STDPAGE_Step(mixer->curve.points[point], -POINT_MAX, POINT_MAX, step, &changed);
    if (changed && GUI_IsTextSelectEnabled(reinterpret_cast<GuiTextSelect *>(obj))) {
        mixer->curve.points[point] = static_cast<int8_t>(v);
        regenerate(mixer->curve);
    }
    return STDPAGE_Print("%d", mixer->curve.points[point]);
}

// Enter takes a point over, or gives it back to its neighbours.
void point_pressed(GuiObject *obj, void *data) {
    Mixer *mixer = current_mixer();
    const int point = STDPAGE_Index(data);
    if (!mixer || point <= 0 || point >= LAST_POINT) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (point - 1));
    GuiTextSelect *value = reinterpret_cast<GuiTextSelect *>(obj);
    if (point_bits() & bit) {
        point_bits() &= static_cast<uint8_t>(~bit);
        GUI_TextSelectEnable(value, 0);
        regenerate(mixer->curve);
    } else {
        point_bits() |= bit;
        GUI_TextSelectEnable(value, 1);
    }
}

void STANDARD_DrawCurvePoints(CurvesObjs &o) {
    const LabelDesc *tiny = &Display.label[LABEL_TINY];
    for (const PointPlace &place : point_places) {
        PointEditor &editor = o.points[place.point];
        const uint16_t y = static_cast<uint16_t>(Display.metrics.line_space + LINE_STEP * place.line);
        GUI_CreateLabelBox(&editor.label, place.x, y, LABEL_W, POINT_H, tiny, nullptr, nullptr, place.label);
        const bool pressable = place.point > 0 && place.point < LAST_POINT;
        GUI_CreateTextSelectPlate(&editor.value, static_cast<uint16_t>(place.x + LABEL_W), y, VALUE_W, POINT_H, tiny,
                                  pressable ? point_pressed : nullptr, point_value, STDPAGE_Data(place.point));
    }
}

void show_curves(CurveMode mode);
// Back from the curve editor.
void reopen(void) { show_curves(static_cast<CurveMode>(curve_mode)); }

unsigned curves_buttons(uint32_t buttons, uint8_t flags, void *data) {
    if ((flags & BUTTON_EV_LONGPRESS) && (buttons & BUTTON_MASK(BUT_ENTER))) {
        Mixer *mixer = current_mixer();
        if (!mixer || mixer->curve.type == CURVE_NONE || mixer->curve.type >= CURVE_LAST) return 1;
        BUTTON_InterruptLongPress();
        state().editing = 1;
        MIXPAGE_EditCurves(&mixer->curve, reopen, SRC_IS_INVERTED(mixer->src));
        return 1;
    }
    return PAGE_ExitToMenu(buttons, flags, data);
}

void show_curves(CurveMode mode) {
    curve_mode = mode;
    CurvesState &s = state();
    s = CurvesState{};
    read_mixers();
    const int positions = INPUT_NumSwitchPos(mapped_std_channels.switches[SWITCHFUNC_FLYMODE]);
    s.positions = static_cast<uint8_t>(positions < 0 ? 0 : positions);
    CurvesObjs &o = objs();
    if (!s.count || s.count != s.positions + pit_hold_state || s.positions >= STD_MAX_ROLE_MIXERS) {
        STDPAGE_ShowInvalid(&o.invalid);
        return;
    }
    // A mode this page does not offer (left by the other page) shows "Normal".
    if (!mode_offered(pit_mode)) pit_mode = 0;

    PAGE_StartPage(_tr("Mode"), curves_buttons);
    const uint16_t widget_h = Display.metrics.header_widget_height;
    const LabelDesc *desc = &Display.label[LABEL_TEXTSEL];
    GUI_SetSelected(GUI_CreateTextSelectPlate(&o.mode, MODE_X, 0, MODE_W, widget_h, desc, nullptr, mode_value, nullptr));
    GUI_CreateTextSelectPlate(&o.hold, HOLD_X, 0, HOLD_W, widget_h, desc, nullptr, hold_value, nullptr);
    STANDARD_DrawCurvePoints(o);
    s.graph.limit = 10000;
    STDPAGE_CreateGraph(&o.graph, &s.graph, 10000);
    show_mode();
}
}  // namespace

void PAGE_ThroCurvesInit(int8_t) { show_curves(CURVE_MODE_THROTTLE); }
void PAGE_PitCurvesInit(int8_t) { show_curves(CURVE_MODE_PITCH); }
void PAGE_CurvesEvent(void) {
    if (!state().editing) STDPAGE_GraphEvent(&objs().graph, &state().graph);
}
