/*
 * Edits one curve on a private copy, with a list of fields beside a graph that can also be
 * touched. The list, the graph and the header all work on the same CurveState, and each change
 * ends in changed(), which brings the three back into step. The caller's curve is written only by
 * Save or by a long press of Enter; Exit leaves without writing. The editor keeps a pointer to
 * that curve, which must stay valid until the editor is left.
 */
#include "pages/curve_editor.h"

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/button.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"
#include "mixer/curves.h"
#include "pages/page_helpers.h"
#include "pages/pages.h"

namespace {
constexpr int TYPE_W = 52, SAVE_X = 94, SAVE_W = 34;
constexpr int LIST_W = 76, VALUE_X = 33, VALUE_W = 39;
constexpr int GRAPH_X = 77, GRAPH_SIZE = 50;
constexpr int32_t FULL = 10000;
constexpr int8_t SYMMETRIC = -1;  // both points of an expo or deadband curve together
constexpr int DEADBAND_MAX = 255;  // tenths of a percent
constexpr int POINT_MAX = 100;

// copy takes all the edits and target is touched only by write_back. save_all may be null, on_exit
// may not.
struct CurveState {
    Curve copy;
    Curve *target;
    void (*on_exit)(void);
    void (*save_all)(void);
    int8_t point;  // SYMMETRIC, or the point edited
    uint8_t inverted;
    char title[CURVE_NAME_SIZE];
};

struct CurveObjs {
    GuiTextSelect type;
    GuiButton save;
    PageList list;
    GuiXYGraph graph;
};

enum RowKind : uint8_t { ROW_SMOOTH, ROW_POINT, ROW_POS_NEG, ROW_VALUE };
constexpr RowKind point_rows[] = {ROW_SMOOTH, ROW_POINT, ROW_VALUE};
constexpr RowKind two_sided_rows[] = {ROW_POS_NEG, ROW_VALUE};
constexpr RowKind value_rows[] = {ROW_VALUE};

CurveState &state() { return PAGE_SubMem<CurveState>(); }
CurveObjs &objs() { return PAGE_Objects<CurveObjs>(); }

// Relies on the point curve types being consecutive in the curve enumeration.
bool is_point_curve(unsigned type) { return type >= CURVE_3POINT && type <= CURVE_13POINT; }
bool is_two_sided(unsigned type) { return type == CURVE_EXPO || type == CURVE_DEADBAND; }

struct Rows {
    const RowKind *kinds;
    int count;
};
// The order of the kinds is the order of the rows on the screen.
Rows rows_of(unsigned type) {
    if (is_point_curve(type)) return {point_rows, sizeof point_rows / sizeof point_rows[0]};
    if (is_two_sided(type)) return {two_sided_rows, sizeof two_sided_rows / sizeof two_sided_rows[0]};
    return {value_rows, 1};
}

// Never below 1, so that a point range always holds at least point 0.
int num_points() {
    const int n = static_cast<int>(CURVE_NumPoints(&state().copy));
    return n < 1 ? 1 : n;
}

// The point the Value row edits.
int edited_point() { return state().point < 0 ? 0 : state().point; }

// The curve as the graph shows it: in "Symmetric" mode the negative side has the positive point.
Curve shown_curve() {
    // Works on a further copy, so the negative point survives while "Symmetric" is only being
    // tried: going back to "Neg" brings its old value back.
    Curve c = state().copy;
    if (state().point == SYMMETRIC) c.points[1] = c.points[0];
    return c;
}

// Serves both directions, from graph to curve and from curve to graph, because negating twice
// gives the same x again.
int32_t mirrored(int32_t x) { return state().inverted ? -x : x; }

int32_t graph_curve(int32_t x, const void *) {
    const Curve c = shown_curve();
    return CURVE_Evaluate(mirrored(x), &c);
}

// The distance between neighbouring points: 5 points have 4 gaps of 5000. A single point counts as
// one gap, which avoids a division by zero.
int32_t spacing() { return 2 * FULL / (num_points() > 1 ? num_points() - 1 : 1); }

bool graph_point(int32_t *x, int32_t *y, uint8_t index, const void *) {
    // Only index 0 gives a marker, that of the point being edited, and only on point curves. Point
    // 1 of 5 sits at x = -5000, or at 5000 when inverted.
    if (index || !is_point_curve(state().copy.type)) return false;
    const int p = edited_point();
    *x = mirrored(-FULL + p * spacing());
    *y = state().copy.points[p] * 100;
    return true;
}

// To be called after every change of the copy or of the chosen point, since the title, graph and
// rows all depend on them.
void changed() {
    CurveState &s = state();
    CURVE_GetName(s.title, &s.copy);  // an expo curve's name holds its first point
    PAGE_RedrawHeader();
    _GUI_Redraw(&objs().graph.header);
    PAGE_ListRefresh(&objs().list);
}

void set_value(int point, int value) {
    const bool deadband = state().copy.type == CURVE_DEADBAND;
    const int lo = deadband ? 0 : -POINT_MAX, hi = deadband ? DEADBAND_MAX : POINT_MAX;
    // Limited before the narrowing cast below. A deadband of 200 is stored in the signed byte as
    // -56, and readers must go through uint8_t to get 200 back.
    value = value < lo ? lo : value > hi ? hi : value;
    state().copy.points[point] = static_cast<int8_t>(static_cast<uint8_t>(value));
}

bool graph_touched(int32_t x, int32_t y, const void *) {
    CurveState &s = state();
    x = mirrored(x);
    // Relies on the order of the curve types: from expo on a touch sets a height, while the types
    // between fixed and expo take the x position instead.
    if (s.copy.type >= CURVE_EXPO) {
        if (is_point_curve(s.copy.type)) {
            // Half a gap is added to find the nearest point: with 5 points, x = 2000 gives 14500 /
            // 5000 = 2, the middle one.
            int p = static_cast<int>(((x + FULL) + spacing() / 2) / spacing());
            // A touch beyond the outer points selects the first or last of them.
            s.point = static_cast<int8_t>(p < 0 ? 0 : p >= num_points() ? num_points() - 1 : p);
        }
        set_value(edited_point(), static_cast<int>(y / 100));
    } else if (s.copy.type > CURVE_FIXED) {
        set_value(0, static_cast<int>(x / 100));  // the threshold
    }
    changed();
    return true;
}

const char *smooth_value(GuiObject *, int8_t step, void *) {
    CurveState &s = state();
    uint8_t ch = 0;
    s.copy.smooth = GUI_TextSelectHelper(s.copy.smooth, 0, 1, step, 1, 1, &ch) & 1;
    if (ch) changed();
    return s.copy.smooth ? _tr("Yes") : _tr("No");
}

const char *point_value(GuiObject *, int8_t step, void *) {
    CurveState &s = state();
    uint8_t ch = 0;
    // Points count from 0 inside and from 1 on the screen.
    s.point = static_cast<int8_t>(GUI_TextSelectHelper(edited_point(), 0, num_points() - 1, step, 1, 1, &ch));
    if (ch) changed();
    tfp_snprintf(tempstring, sizeof tempstring, "%d", s.point + 1);
    return tempstring;
}

// The three choices are -1, 0 and 1, the last two being the index of the point itself. Choosing
// "Symmetric" leaves the second point of the copy alone until write_back.
const char *pos_neg_value(GuiObject *, int8_t step, void *) {
    CurveState &s = state();
    uint8_t ch = 0;
    s.point = static_cast<int8_t>(GUI_TextSelectHelper(s.point, SYMMETRIC, 1, step, 1, 1, &ch));
    if (ch) changed();
    return s.point == SYMMETRIC ? _tr("Symmetric") : s.point == 0 ? _tr("Pos") : _tr("Neg");
}

const char *value_value(GuiObject *, int8_t step, void *) {
    CurveState &s = state();
    const int p = edited_point();
    const bool deadband = s.copy.type == CURVE_DEADBAND;
    // A deadband is read as unsigned, the counterpart of the cast in set_value; other curves keep
    // their sign.
    const int before = deadband ? static_cast<uint8_t>(s.copy.points[p]) : s.copy.points[p];
    uint8_t ch = 0;
    const int v = GUI_TextSelectHelper(before, deadband ? 0 : -POINT_MAX, deadband ? DEADBAND_MAX : POINT_MAX, step,
                                       1, 5, &ch);
    if (ch) {
        set_value(p, v);
        changed();
    }
    // Deadbands are held in tenths, so 125 reads as 12.5.
    if (deadband)
        tfp_snprintf(tempstring, sizeof tempstring, "%d.%d", v / 10, v % 10);
    else
        tfp_snprintf(tempstring, sizeof tempstring, "%d", v);
    return tempstring;
}

// Moves only among the point curves. These share the same rows, so the list made at opening still
// fits after a change.
const char *type_value(GuiObject *, int8_t step, void *) {
    CurveState &s = state();
    uint8_t ch = 0;
    s.copy.type = GUI_TextSelectHelper(s.copy.type, CURVE_3POINT, CURVE_13POINT, step, 1, 1, &ch) & 0x7f;
    if (ch) {
        // The chosen point may lie past the end of a shorter curve: point 10 of a 13-point curve
        // becomes point 2 of a 3-point one.
        if (s.point >= num_points()) s.point = static_cast<int8_t>(num_points() - 1);
        changed();
    }
    return CURVE_GetName(s.title, &s.copy);
}

void curve_row(int absrow, PageListRow *row, void *) {
    const Rows rows = rows_of(state().copy.type);
    // A row outside the table is left as it was passed in.
    if (absrow < 0 || absrow >= rows.count) return;
    switch (rows.kinds[absrow]) {
        case ROW_SMOOTH:
            row->label = _tr("Smooth");
            row->value_cb = smooth_value;
            break;
        case ROW_POINT:
            row->label = _tr("Point");
            row->value_cb = point_value;
            break;
        case ROW_POS_NEG:
            row->label = _tr("Pos/Neg");
            row->value_cb = pos_neg_value;
            row->lines = 2;
            break;
        case ROW_VALUE:
            row->label = _tr("Value");
            row->value_cb = value_value;
            break;
    }
}

// Writes the copy back into the curve.
void write_back() {
    CurveState &s = state();
    // The negative side takes the positive value only here, when the curve is really written.
    if (s.point == SYMMETRIC) s.copy.points[1] = s.copy.points[0];
    *s.target = s.copy;
}

void save_pressed(GuiObject *, const void *) {
    write_back();
    state().on_exit();
}

const char *save_text(GuiObject *, const void *) { return _tr("Save"); }

// The release of Exit is consumed as its press was, while other releases are passed on. Exit
// leaves at once, and edits made since the last write are dropped with the copy.
unsigned curve_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (flags & BUTTON_EV_RELEASE) return (buttons & BUTTON_MASK(BUT_EXIT)) != 0;
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        state().on_exit();
        return 1;
    }
    if ((flags & BUTTON_EV_LONGPRESS) && (buttons & BUTTON_MASK(BUT_ENTER))) {
        // Writes the curve and runs the caller's save but keeps the editor open, so a later Exit
        // loses only what was changed afterwards.
        write_back();
        if (state().save_all) state().save_all();
        // Stops the hold from repeating, which would save again and again.
        BUTTON_InterruptLongPress();
        PAGE_CancelTouch();
        return 1;
    }
    return 0;
}
}  // namespace

void MIXPAGE_EditCurves(Curve *curve, void (*on_exit)(void), uint8_t inverted, void (*save_all)(void)) {
    // Refused before anything on the page is touched, so the caller's screen stays as it is.
    if (!curve || !on_exit || curve->type == CURVE_NONE || curve->type >= CURVE_LAST) return;
    CurveState &s = state();
    // Clears what the shared page memory held before and makes point 0, the positive side of a
    // two-sided curve, the starting choice.
    s = CurveState{};
    s.copy = *curve;
    s.target = curve;
    s.on_exit = on_exit;
    s.save_all = save_all;
    s.inverted = inverted;
    // Equal sides open as "Symmetric", so one edit keeps them equal; differing sides can be edited
    // one at a time.
    if (is_two_sided(s.copy.type) && s.copy.points[0] == s.copy.points[1]) s.point = SYMMETRIC;
    CURVE_GetName(s.title, &s.copy);

    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_SetActionCB(curve_buttons);
    GUI_SelectionNotify(nullptr);
    CurveObjs &o = objs();
    const uint16_t widget_h = Display.metrics.header_widget_height;
    // Only a point curve can change its type here, so it gets a selector in the header where the
    // others show their name.
    if (is_point_curve(s.copy.type)) {
        PAGE_ShowHeader("");
        GUI_CreateTextSelectPlate(&o.type, 0, 0, TYPE_W, widget_h, &Display.label[LABEL_TEXTSEL], nullptr, type_value,
                                  nullptr);
    } else {
        PAGE_ShowHeader(s.title);
    }
    GUI_CreateButtonPlateText(&o.save, SAVE_X, 0, SAVE_W, widget_h, &Display.label[LABEL_BUTTON], save_text,
                              save_pressed, nullptr);
    const Rows rows = rows_of(s.copy.type);
    PAGE_ShowLabelList(&o.list, rows.count, VALUE_X, VALUE_W, curve_row, nullptr, 0, LIST_W);
    // Both axes run from -10000 to 10000, the scale of the curve evaluation, on which one percent
    // of a point is 100.
    GUI_CreateXYGraph(&o.graph, GRAPH_X, Display.metrics.line_space, GRAPH_SIZE, GRAPH_SIZE, -FULL, -FULL, FULL, FULL,
                      0, 0, graph_curve, graph_point, graph_touched, nullptr);
}
