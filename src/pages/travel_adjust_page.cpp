// Travel adjust of the standard mixer mode: the scale of each channel downwards and upwards. Down
// follows Up (scalar_neg 0) until it is set apart; the end points open up for travels past 150 %.
#include "config/display.h"
#include "config/language.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "pages/page_table.h"
#include "pages/std_pages.h"

namespace {
constexpr int DOWN_X = 50, UP_X = 88, VALUE_W = 35;
constexpr int DOWN_LABEL_X = 52, UP_LABEL_X = 90;
constexpr int TRAVEL_MIN = 1, TRAVEL_MAX = 175;
constexpr int LIMIT_DEFAULT = 150;
// Indexes the two value widgets of a row, in their order from left to right.
enum Column : int { COL_DOWN, COL_UP };

struct TravelObjs {
    GuiLabel titles[2];
    GuiScrollable list;
    StdPairRow rows[PAGE_LIST_ROWS];
};

// The row offset of the list, kept across visits.
uint16_t current_selected;

// The end point never drops below 150: a travel of 100 gives 150, a travel of 160 gives 160.
uint8_t end_point(int travel) { return static_cast<uint8_t>(travel > LIMIT_DEFAULT ? travel : LIMIT_DEFAULT); }

const char *up_value(GuiObject *, int8_t step, void *data) {
    Limit &limit = Model.limits[STDPAGE_Index(data)];
    // Kept because the step overwrites scalar, while a scalar_neg of 0 means that down equals the
    // old value. Stepping up from 100 to 101 stores 100 in scalar_neg, so down still shows -100.
    const uint8_t before = limit.scalar;
    uint8_t changed = 0;
    limit.scalar = static_cast<uint8_t>(STDPAGE_Step(limit.scalar, TRAVEL_MIN, TRAVEL_MAX, step, &changed));
    if (changed) {
        limit.max = end_point(limit.scalar);
        if (!limit.scalar_neg) limit.scalar_neg = before;  // the down travel stays where it was
    }
    return STDPAGE_Print("+%d", limit.scalar);
}

// Steps the travel as a negative number from -175 to -1 but stores its magnitude. That is at least
// 1, so it cannot be mistaken for the 0 that means "same as up".
const char *down_value(GuiObject *, int8_t step, void *data) {
    Limit &limit = Model.limits[STDPAGE_Index(data)];
    const int shown = -(limit.scalar_neg ? limit.scalar_neg : limit.scalar);
    uint8_t changed = 0;
    const int down = STDPAGE_Step(shown, -TRAVEL_MAX, -TRAVEL_MIN, step, &changed);
    if (changed) {
        const uint8_t magnitude = static_cast<uint8_t>(-down);
        limit.min = end_point(magnitude);
        // Reaching the up value joins the two again: with up at 100, stepping down from -101 to
        // -100 stores 0.
        limit.scalar_neg = magnitude == limit.scalar ? 0 : magnitude;
    }
    return STDPAGE_Print("%d", down);
}

// Builds one channel's name and two value selectors. All three get the same data, from which the
// value callbacks recover the channel's index in Model.limits.
int travel_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    StdPairRow &row = PAGE_Objects<TravelObjs>().rows[relrow];
    const uint16_t h = Display.metrics.line_height;
    const uint16_t top = static_cast<uint16_t>(y);
    void *data = STDPAGE_Data(absrow);
    GUI_CreateLabelBox(&row.label, 0, top, 0, h, &Display.label[LABEL_DEFAULT], STDMIX_channelname_cb, nullptr, data);
    GUI_CreateTextSelectPlate(&row.value[COL_DOWN], DOWN_X, top, VALUE_W, h, &Display.label[LABEL_TEXTSEL], nullptr, down_value,
                              data);
    GUI_CreateTextSelectPlate(&row.value[COL_UP], UP_X, top, VALUE_W, h, &Display.label[LABEL_TEXTSEL], nullptr, up_value,
                              data);
    return 2;
}

GuiObject *travel_object(int relrow, int col, void *) {
    return STDPAGE_PairObject(PAGE_Objects<TravelObjs>().rows, PAGE_LIST_ROWS, relrow, col);
}

}  // namespace

void PAGE_TravelAdjInit(int8_t) {
    PAGE_StartPage("", PAGE_ExitToMenu);
    TravelObjs &objs = PAGE_Objects<TravelObjs>();
    const PageColumn columns[] = {{0, ""}, {DOWN_LABEL_X, _tr("Down")}, {UP_LABEL_X, _tr("Up")}};
    PAGE_ShowHeaderColumns(columns, 3, objs.titles);
    // Bounds the list by the output channels as well, so a larger count in the model adds no rows
    // beyond them.
    const int channels = Model.num_channels < NUM_OUT_CHANNELS ? Model.num_channels : NUM_OUT_CHANNELS;
    PAGE_CreateList(&objs.list, channels, travel_row, travel_object, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&objs.list, current_selected));
}

// Stores the offset of the selected row while the list still exists; PAGE_TravelAdjInit() uses it
// to reopen the list at the same place.
void PAGE_TravelAdjExit(void) {
    current_selected = GUI_ScrollableGetObjRowOffset(&PAGE_Objects<TravelObjs>().list, objSELECTED);
}
