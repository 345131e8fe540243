// Dual rates and expo of the standard mixer mode: for aileron, elevator or rudder, the rate and the
// expo of the mixer of each position of the axis's dual-rate switch, beside a graph of the rate the
// focus is on.
#include "config/display.h"
#include "config/language.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "mixer/mixer_standard.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
constexpr const char *axis_names[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("RUD")};
constexpr int NUM_AXES = sizeof axis_names / sizeof axis_names[0];
// Parallel to axis_names and to the channel table in role_channel: drexp_type indexes all three,
// so an axis must hold the same position in each.
constexpr StdSwitchSlot axis_slots[NUM_AXES] = {SWITCHFUNC_DREXP_AIL, SWITCHFUNC_DREXP_ELE, SWITCHFUNC_DREXP_RUD};

constexpr int AXIS_W = 60;
constexpr int LIST_W = 76, LABEL_W = 67;
constexpr int RATE_X = 0, RATE_W = 30, EXPO_X = 31, EXPO_W = 36;
constexpr int EXPO_MAX = 100;
constexpr int16_t GRAPH_RANGE = 12510;
constexpr int32_t POINT_LIMIT = 12500;
enum Column : int { COL_RATE, COL_EXPO };

struct DrExpObjs {
    GuiLabel invalid;
    GuiTextSelect axis;
    GuiScrollable list;
    StdPairRow rows[STD_MAX_ROLE_MIXERS];
    GuiXYGraph graph;
};

// The value callbacks write through these mixer pointers, so an edit lands directly in the mixer
// that the rows and the graph read.
struct DrExpState {
    Mixer *mixers[STD_MAX_ROLE_MIXERS];
    unsigned count;
    StdGraph graph;
    uint8_t rebuild;  // the axis changed: the page is built again at the next event
};

// Kept across visits: the axis shown, and the row whose curve the graph shows.
uint8_t drexp_type;
uint8_t current_pit_mode;

DrExpState &state() { return PAGE_Mem<DrExpState>(); }
DrExpObjs &objs() { return PAGE_Objects<DrExpObjs>(); }

// An index outside the table falls back to the first axis instead of reading past the array.
uint8_t role_channel() {
    const StdMixerChannels &m = mapped_std_channels;
    const uint8_t channels[NUM_AXES] = {m.aile, m.elev, m.rudd};
    return channels[drexp_type < NUM_AXES ? drexp_type : 0];
}

// The graph follows the row last changed or focused.
void follow(GuiObject *obj, unsigned row, bool changed) {
    // The value callbacks also run just to give their text. Such a call moves the graph only if
    // its object has the focus and its row is not the one already shown, which saves needless
    // redraws. An edit always passes, because the curve has a new shape even when the row stays
    // the same.
    if (!changed && (obj != objSELECTED || row == current_pit_mode)) return;
    current_pit_mode = static_cast<uint8_t>(row);
    state().graph.mixer = state().mixers[row];
    _GUI_Redraw(&objs().graph.header);
}

const char *axis_value(GuiObject *, int8_t step, void *) {
    uint8_t changed = 0;
    drexp_type = static_cast<uint8_t>(STDPAGE_Step(drexp_type, 0, NUM_AXES - 1, step, &changed, 1));
    // Only a flag is set here: the rebuild creates this same selector anew, so it waits until the
    // callback has returned.
    if (changed) state().rebuild = 1;
    return _tr(axis_names[drexp_type < NUM_AXES ? drexp_type : 0]);
}

const char *rate_value(GuiObject *obj, int8_t step, void *data) {
    const unsigned row = static_cast<unsigned>(STDPAGE_Index(data));
    Mixer *mixer = state().mixers[row];
    uint8_t changed = 0;
    mixer->scalar = static_cast<int8_t>(STDPAGE_Step(mixer->scalar, 0, MAX_SCALAR, step, &changed));
    follow(obj, row, changed);
    return STDPAGE_Print("%d%%", mixer->scalar);
}

const char *expo_value(GuiObject *obj, int8_t step, void *data) {
    const unsigned row = static_cast<unsigned>(STDPAGE_Index(data));
    Mixer *mixer = state().mixers[row];
    uint8_t changed = 0;
    // Only the first point is read, and both are written only on a change. A curve with points 20
    // and 40 shows 20% and keeps its 40 until a step, say to 21, sets both to 21.
    const int expo = STDPAGE_Step(mixer->curve.points[0], -EXPO_MAX, EXPO_MAX, step, &changed);
    if (changed) mixer->curve.points[0] = mixer->curve.points[1] = static_cast<int8_t>(expo);
    follow(obj, row, changed);
    return expo ? STDPAGE_Print("%d%%", expo) : _tr("LIN");
}

int rate_row(int absrow, int relrow, int y, void *) {
    // Returning 0 reports no selectable objects, for a row past the mixers or one without a slot
    // in the object array.
    if (relrow < 0 || relrow >= static_cast<int>(STD_MAX_ROLE_MIXERS) || absrow >= static_cast<int>(state().count))
        return 0;
    StdPairRow &row = objs().rows[relrow];
    const uint16_t h = Display.metrics.line_height;
    // The values go one line below the label, which is why the list's row height is two line
    // spaces.
    const uint16_t top = static_cast<uint16_t>(y), below = static_cast<uint16_t>(y + Display.metrics.line_space);
    void *data = STDPAGE_Data(absrow);
    GUI_CreateLabelBox(&row.label, 0, top, LABEL_W, h, &Display.label[LABEL_DEFAULT], nullptr, nullptr,
                       STDMIX_ModeName(static_cast<unsigned>(absrow)));
    const LabelDesc *tiny = &Display.label[LABEL_TINY];
    GUI_CreateTextSelectPlate(&row.value[COL_RATE], RATE_X, below, RATE_W, h, tiny, nullptr, rate_value, data);
    GUI_CreateTextSelectPlate(&row.value[COL_EXPO], EXPO_X, below, EXPO_W, h, tiny, nullptr, expo_value, data);
    // Two selectable objects, the rate and then the expo, in the order of Column.
    return 2;
}

GuiObject *rate_object(int relrow, int col, void *) {
    return STDPAGE_PairObject(objs().rows, STD_MAX_ROLE_MIXERS, relrow, col);
}

void show_axis(DrExpObjs &o) {
    GUI_SetSelected(GUI_CreateTextSelectPlate(&o.axis, 0, 0, AXIS_W, Display.metrics.header_widget_height,
                                              &Display.label[LABEL_TEXTSEL], nullptr, axis_value, nullptr));
}
}  // namespace

void PAGE_DrExpInit(int8_t) {
    DrExpState &s = state();
    // This also clears rebuild, so a rebuild requested by the axis selector runs once and not at
    // each event.
    s = DrExpState{};
    if (drexp_type >= NUM_AXES) drexp_type = 0;
    s.count = STDMIX_GetMixers(s.mixers, role_channel(), STD_MAX_ROLE_MIXERS);
    const int positions = INPUT_NumSwitchPos(mapped_std_channels.switches[axis_slots[drexp_type]]);
    DrExpObjs &o = objs();
    // Each row stands for one switch position, so the counts must agree: a three-position switch
    // with two mixers gives the invalid page.
    if (!s.count || static_cast<int>(s.count) != positions) {
        STDPAGE_ShowInvalid(&o.invalid);
        // The other axes stay within reach.
        show_axis(o);
        return;
    }
    // The row is kept when the axis changes: row 2 of a three-position axis does not exist on one
    // with two mixers, so it becomes 0.
    if (current_pit_mode >= s.count) current_pit_mode = 0;

    PAGE_StartPage("", PAGE_ExitToMenu);
    show_axis(o);
    // As high as the rows that fit whole: the list scrolls to a row whose values would be cut off.
    const int top = Display.metrics.header_height, row_h = 2 * Display.metrics.line_space;
    // With 50 pixels left and rows of 18, this gives 2 rows and a list 36 high. At least one row
    // is kept, even if it does not fit.
    const int rows = (LCD_HEIGHT - top) / row_h;
    GUI_CreateScrollable(&o.list, 0, static_cast<uint16_t>(top), LIST_W, static_cast<uint16_t>((rows ? rows : 1) * row_h),
                         static_cast<uint8_t>(row_h), static_cast<uint8_t>(s.count), rate_row, rate_object, nullptr,
                         nullptr);
    s.graph.mixer = s.mixers[current_pit_mode];
    s.graph.limit = POINT_LIMIT;
    s.graph.scaled = 1;
    STDPAGE_CreateGraph(&o.graph, &s.graph, GRAPH_RANGE);
}

void PAGE_DrExpCurvesEvent(void) {
    // Init has just set up the whole page again, or shown the invalid one without a graph, so this
    // event leaves the graph alone.
    if (state().rebuild) {
        PAGE_DrExpInit(-1);
        return;
    }
    STDPAGE_GraphEvent(&objs().graph, &state().graph);
}
