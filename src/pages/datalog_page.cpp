// The data-log page: the switch that runs the logger, the sample rate, which sources are recorded
// (all or none at once, or one by one), the room left in the log file and its reset.
//
// The selection is refused while the logger's switch is on, so that a block never changes its
// sources while samples go into it.
#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "mixer/mixer.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "telemetry/datalog.h"
#include "telemetry/telemetry.h"

namespace {
enum DatalogRow : int { ROW_ENABLE, ROW_RESET, ROW_RATE, ROW_SELECT, ROW_FIRST_SOURCE };
// The rows after the timers and the family's telemetry values list the inputs and the GPS fields.
constexpr int LISTED_AFTER_TELEMETRY = NUM_DATALOG_SOURCES - DLOG_INPUT_FIRST;  // 68
constexpr int CHECK_EVERY_S = 5;

enum SelectType : uint8_t { SELECT_NONE, SELECT_ALL };

struct DatalogObjs {
    GuiLabel room;
    PageList list;
};

struct DatalogState {
    uint32_t room;      // the bytes left as last shown
    uint16_t check_at;  // the second after which the room is read again
    PageSource enable;
    char room_text[32];
};

uint8_t seltype;
uint16_t current_selected;

DatalogObjs &objs() { return PAGE_Objects<DatalogObjs>(); }
DatalogState &state() { return PAGE_Mem<DatalogState>(); }

uint16_t now_second() { return static_cast<uint16_t>(CLOCK_getms() / 1000); }

int telemetry_count() { return TELEMETRY_GetNumTelemSrc(); }
int row_count() { return ROW_FIRST_SOURCE + DLOG_TELEMETRY_FIRST + telemetry_count() + LISTED_AFTER_TELEMETRY; }

// The data-log source row r (r >= ROW_FIRST_SOURCE) shows: the timers and the family's values,
// then the inputs and the GPS fields.
unsigned source_of_row(int r) {
    const int s = r - ROW_FIRST_SOURCE;
    const int f = telemetry_count();
    return static_cast<unsigned>(s < DLOG_TELEMETRY_FIRST + f ? s : s - f - DLOG_TELEMETRY_FIRST + DLOG_INPUT_FIRST);
}

void *as_data(unsigned v) { return reinterpret_cast<void *>(static_cast<uintptr_t>(v)); }
unsigned from_data(const void *data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }

bool logging() { return MIXER_SourceAsBoolean(Model.datalog.enable); }

const char *room_text(GuiObject *, const void *) {
    DatalogState &st = state();
    tfp_snprintf(st.room_text, sizeof st.room_text, _tr_format("%d bytes left"), static_cast<int>(st.room));
    return st.room_text;
}

void show_room(uint32_t room) {
    state().room = room;
    _GUI_Redraw(&objs().room.header);
}

void enable_changed(void *) { DATALOG_UpdateState(); }

void reset_pressed(GuiObject *, const void *) {
    DATALOG_Reset();
    show_room(DATALOG_Remaining());
}

const char *reset_text(GuiObject *, const void *) { return _tr("Reset"); }

const char *rate_value(GuiObject *, int8_t step, void *) {
    Model.datalog.rate = static_cast<uint8_t>(GUI_TextSelectHelper(Model.datalog.rate, 0, NUM_DATALOG_RATES - 1, step, 1, 1));
    return DATALOG_RateString(Model.datalog.rate);
}

const char *select_value(GuiObject *, int8_t step, void *) {
    seltype = static_cast<uint8_t>(GUI_TextSelectHelper(seltype, SELECT_NONE, SELECT_ALL, step, 1, 1));
    return seltype == SELECT_ALL ? _tr("All") : _tr("None");
}

// The source buttons on screen, redrawn after a change of the set.
void redraw_sources() {
    GuiScrollable &list = objs().list.scrollable;
    const int top = GUI_ScrollableCurrentRow(&list);
    for (int r = top; r < top + GUI_ScrollableVisibleRows(&list); r++)
        if (r >= ROW_FIRST_SOURCE)
            if (GuiObject *obj = GUI_GetScrollableObj(&list, r, 0)) _GUI_Redraw(obj);
}

void select_pressed(GuiObject *, void *) {
    if (logging()) return;
    memset(Model.datalog.source, seltype == SELECT_ALL ? 0xff : 0, sizeof Model.datalog.source);
    DATALOG_UpdateState();
    redraw_sources();
}

const char *source_name(GuiObject *, const void *data) { return DATALOG_Source(tempstring, from_data(data)); }

const char *source_state(GuiObject *, const void *data) {
    return DATALOG_IsSelected(Model.datalog.source, from_data(data)) ? _tr("On") : _tr("Off");
}

void source_pressed(GuiObject *, const void *data) {
    if (logging()) return;
    const unsigned source = from_data(data);
    DATALOG_ApplyMask(source, !DATALOG_IsSelected(Model.datalog.source, source));
    DATALOG_UpdateState();
}

void datalog_row(int absrow, PageListRow *row, void *) {
    switch (absrow) {
        case ROW_ENABLE:
            row->label = _tr("Enable");
            row->value_cb = PAGE_SourceValue;
            row->input_cb = PAGE_SourceInput;
            row->data = &state().enable;
            break;
        case ROW_RESET:
            row->button_cb_text = reset_text;
            row->button_cb = reset_pressed;
            break;
        case ROW_RATE:
            row->label = _tr("Rate");
            row->value_cb = rate_value;
            break;
        case ROW_SELECT:
            row->label = _tr("Select");
            row->value_cb = select_value;
            row->press_cb = select_pressed;
            break;
        default:
            row->label_cb = source_name;
            row->button_cb_text = source_state;
            row->button_cb = source_pressed;
            row->data = as_data(source_of_row(absrow));
            break;
    }
}
}  // namespace

void PAGE_DatalogInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(PAGE_ExitToMenu);
    PAGE_RemoveAllObjects();
    seltype = SELECT_NONE;
    DatalogState &st = state();
    st = DatalogState{};
    st.enable = PageSource{&Model.datalog.enable, enable_changed, nullptr};
    st.room = DATALOG_Remaining();
    st.check_at = now_second();

    // The room left takes the header's place.
    LabelDesc desc = Display.label[LABEL_DEFAULT];
    desc.style = LABEL_STYLE_UNDERLINE;
    GUI_CreateLabelBox(&objs().room, 0, 0, LCD_WIDTH - 1, Display.metrics.line_height, &desc, room_text, nullptr,
                       nullptr);
    PAGE_ShowLabelList(&objs().list, row_count(), 63, 59, datalog_row, nullptr, current_selected);
}

void PAGE_DatalogEvent(void) {
    DatalogState &st = state();
    const uint16_t now = now_second();
    if (static_cast<int16_t>(now - st.check_at) <= 0) return;
    const uint32_t room = DATALOG_Remaining();
    if (room == st.room) return;
    st.check_at = static_cast<uint16_t>(now + CHECK_EVERY_S);
    show_room(room);
}

void PAGE_DatalogExit(void) { current_selected = PAGE_ListPosition(&objs().list); }
