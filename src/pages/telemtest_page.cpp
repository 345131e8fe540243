// The telemetry monitor: the current telemetry values in a fixed layout of the protocol's family
// (Right shows the GPS page, Left goes back), stale values highlighted and alarming ones blinking.
// Enter or Exit mutes the alarms, holding Up resets the values.
#include <stdint.h>
#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "telemetry/telemetry.h"

namespace {
// The two values pages are requested through show(); PAGE_UNAVAILABLE is never requested, but
// replaces the request when the telemetry state check fails. PAGE_TelemtestEvent later compares it
// with a new check to notice that telemetry came or went.
enum MonitorPage : uint8_t { PAGE_VALUES, PAGE_GPS, PAGE_UNAVAILABLE };

// What an entry of a layout shows.
enum EntryKind : uint8_t {
    ENTRY_TEXT,   // a fixed text
    ENTRY_NAME,   // the value's short name and ":"
    ENTRY_VALUE,  // the value, highlighted when stale or (blinking) alarming
};

// One constant cell of a layout. Its index in the body table is also the index of its label in
// TelemtestObjs::entry, and its address is handed to the label as callback data, so the tables
// must outlive the page's objects.
struct MonitorEntry {
    uint8_t row;   // row of the list (or 0 in the header)
    uint8_t line;  // line within a row of several lines
    EntryKind kind;
    uint8_t x, w;  // w 0: as wide as the text
    uint8_t id;    // value id (ENTRY_NAME, ENTRY_VALUE)
    const char *text;  // ENTRY_TEXT, and the header's columns
};

// Ties a header and a body table to the geometry of the list. The rows named by the body entries
// must lie below rows, and their line below row_lines, or a cell is never built or falls into the
// next row.
struct MonitorLayout {
    const PageColumn *header;  // the first column is the title's place
    uint8_t header_count;
    bool titled;  // the title shows in the first column (else the columns replace it)
    const MonitorEntry *body;
    uint8_t body_count;
    uint8_t rows;
    uint8_t row_lines;
};

constexpr MonitorEntry text(uint8_t row, uint8_t x, uint8_t w, const char *t) {
    return {row, 0, ENTRY_TEXT, x, w, 0, t};
}
// The line comes last and defaults to 0, so that just the two-line GPS rows have to give it.
constexpr MonitorEntry value(uint8_t row, uint8_t x, uint8_t w, uint8_t id, uint8_t line = 0) {
    return {row, line, ENTRY_VALUE, x, w, id, nullptr};
}
constexpr MonitorEntry name(uint8_t row, uint8_t id) { return {row, 0, ENTRY_NAME, 0, 0, id, nullptr}; }

// ---- The layouts ----
// Three columns of values beside a row number (DEVO, FrSky); pairs of names and values (DSM).
constexpr uint8_t COL1 = 8, COL2 = 48, COL3 = 87;
// The widths leave a gap before the next column: 8 + 38 ends at 46 with COL2 at 48, and 48 + 37
// ends at 85 with COL3 at 87.
constexpr uint8_t W1 = 38, W2 = 37, W3 = 36;
constexpr uint8_t ARROW_X = 117;

// _tr_noop only marks the texts for translation, since a constant table can't look them up. show()
// translates them with _tr when it builds the header.
constexpr PageColumn devo_header[] = {
    {0, ""}, {COL1, _tr_noop("Temp")}, {COL2, _tr_noop("Volt")}, {COL3, _tr_noop("RPM")}, {ARROW_X, "->"}};
// A cell without a reading simply has no entry: row 3 has a temperature only, and the rest of that
// line stays empty.
constexpr MonitorEntry devo_body[] = {
    text(0, 0, COL1, "1"), value(0, COL1, W1, TELEM_DEVO_TEMP1), value(0, COL2, W2, TELEM_DEVO_VOLT1), value(0, COL3, W3, TELEM_DEVO_RPM1),
    text(1, 0, COL1, "2"), value(1, COL1, W1, TELEM_DEVO_TEMP2), value(1, COL2, W2, TELEM_DEVO_VOLT2), value(1, COL3, W3, TELEM_DEVO_RPM2),
    text(2, 0, COL1, "3"), value(2, COL1, W1, TELEM_DEVO_TEMP3), value(2, COL2, W2, TELEM_DEVO_VOLT3),
    text(3, 0, COL1, "4"), value(3, COL1, W1, TELEM_DEVO_TEMP4),
};

constexpr PageColumn frsky_header[] = {
    {0, ""}, {COL1, _tr_noop("Misc")}, {COL2, _tr_noop("Bat")}, {COL3, _tr_noop("Cells")}, {ARROW_X, "->"}};
constexpr MonitorEntry frsky_body[] = {
    text(0, 0, COL1, "1"), value(0, COL1, W1, TELEM_FRSKY_RSSI), value(0, COL2, W2, TELEM_FRSKY_VOLT1), value(0, COL3, W3, TELEM_FRSKY_CELL1),
    text(1, 0, COL1, "2"), value(1, COL1, W1, TELEM_FRSKY_TEMP1), value(1, COL2, W2, TELEM_FRSKY_VOLT2), value(1, COL3, W3, TELEM_FRSKY_CELL2),
    text(2, 0, COL1, "3"), value(2, COL1, W1, TELEM_FRSKY_TEMP2), value(2, COL2, W2, TELEM_FRSKY_VOLT3), value(2, COL3, W3, TELEM_FRSKY_CELL3),
    text(3, 0, COL1, "4"), value(3, COL1, W1, TELEM_FRSKY_RPM), value(3, COL2, W2, TELEM_FRSKY_MIN_CELL), value(3, COL3, W3, TELEM_FRSKY_CELL4),
    text(4, 0, COL1, "5"), value(4, COL1, W1, TELEM_FRSKY_FUEL), value(4, COL2, W2, TELEM_FRSKY_ALL_CELL), value(4, COL3, W3, TELEM_FRSKY_CELL5),
    text(5, 0, COL1, "6"), value(5, COL1, W1, TELEM_FRSKY_ALTITUDE), value(5, COL2, W2, TELEM_FRSKY_VOLTA), value(5, COL3, W3, TELEM_FRSKY_CELL6),
    text(6, 0, COL1, "7"), value(6, COL1, W1, TELEM_FRSKY_VARIO), value(6, COL2, W2, TELEM_FRSKY_CURRENT), value(6, COL3, W3, TELEM_FRSKY_DISCHARGE),
    text(7, 0, COL1, "8"), value(7, COL1, W1, TELEM_FRSKY_LQI), value(7, COL2, W2, TELEM_FRSKY_LRSSI),
};

constexpr uint8_t TITLE_END = 90;
constexpr PageColumn dsm_header[] = {{0, _tr_noop("Telemetry monitor")}, {TITLE_END, _tr_noop("DSM")}, {ARROW_X, "->"}};
constexpr MonitorEntry dsm_body[] = {
    text(0, 0, 8, _tr_noop("A")), value(0, 8, 32, TELEM_DSM_FLOG_FADESA),
    text(0, 42, 8, _tr_noop("B")), value(0, 50, 32, TELEM_DSM_FLOG_FADESB),
    text(0, 84, 8, _tr_noop("F")), value(0, 92, 32, TELEM_DSM_FLOG_FRAMELOSS),
    text(1, 0, 8, _tr_noop("L")), value(1, 8, 32, TELEM_DSM_FLOG_FADESL),
    text(1, 42, 8, _tr_noop("R")), value(1, 50, 32, TELEM_DSM_FLOG_FADESR),
    text(1, 84, 8, _tr_noop("H")), value(1, 92, 32, TELEM_DSM_FLOG_HOLDS),
    text(2, 0, 22, _tr_noop("Temp")), value(2, 23, 37, TELEM_DSM_FLOG_TEMP1),
    text(2, 62, 20, _tr_noop("RxV")), value(2, 82, 42, TELEM_DSM_FLOG_VOLT1),
    text(3, 0, 22, _tr_noop("Bat")), value(3, 23, 37, TELEM_DSM_FLOG_VOLT2),
    text(3, 62, 20, _tr_noop("RPM")), value(3, 82, 42, TELEM_DSM_FLOG_RPM1),
};

// Each GPS field: its name, and its text across the screen on the next line.
constexpr uint8_t GPS_W = 124;
constexpr PageColumn gps_header[] = {{0, _tr_noop("Telemetry monitor")}, {TITLE_END, _tr_noop("GPS")}, {ARROW_X, "<-"}};
constexpr MonitorEntry gps_body[] = {
    name(0, TELEM_GPS_LAT), value(0, 0, GPS_W, TELEM_GPS_LAT, 1),
    name(1, TELEM_GPS_LONG), value(1, 0, GPS_W, TELEM_GPS_LONG, 1),
    name(2, TELEM_GPS_ALT), value(2, 0, GPS_W, TELEM_GPS_ALT, 1),
    name(3, TELEM_GPS_SPEED), value(3, 0, GPS_W, TELEM_GPS_SPEED, 1),
    name(4, TELEM_GPS_TIME), value(4, 0, GPS_W, TELEM_GPS_TIME, 1),
};

// Taking the array by reference gets N from its type, so a count can't drift from its table, and a
// plain pointer doesn't compile.
template <typename T, size_t N>
constexpr uint8_t count_of(const T (&)[N]) {
    return static_cast<uint8_t>(N);
}

constexpr MonitorLayout gps_page = {gps_header, count_of(gps_header), true, gps_body, count_of(gps_body), 5, 2};
// By family (TELEM_TYPE_*), the values page.
constexpr MonitorLayout value_pages[TELEM_TYPE_LAST] = {
    {frsky_header, count_of(frsky_header), false, frsky_body, count_of(frsky_body), 8, 1},
    {devo_header, count_of(devo_header), false, devo_body, count_of(devo_body), 4, 1},
    {dsm_header, count_of(dsm_header), true, dsm_body, count_of(dsm_body), 4, 1},
};

// The largest body is FrSky's: seven rows of four entries and one of three make 31. A layout that
// outgrows this limit stops the build at the assertion below.
constexpr int MAX_ENTRIES = 32;
constexpr int MAX_COLUMNS = 5;
constexpr int BLINK_EVERY = 4;  // alarming values are highlighted at every fourth refresh
static_assert(count_of(frsky_body) <= MAX_ENTRIES && count_of(dsm_body) <= MAX_ENTRIES &&
                  count_of(devo_body) <= MAX_ENTRIES && count_of(gps_body) <= MAX_ENTRIES,
              "every entry of a layout has its label");

// The header needs one label less than it has columns, because the first column is the title's
// place. The entry labels are indexed by body entry and not by visible row, so scrolling doesn't
// change which label belongs to which value.
struct TelemtestObjs {
    GuiLabel columns[MAX_COLUMNS - 1];
    GuiLabel message;  // telemetry not available
    GuiScrollable list;
    GuiLabel entry[MAX_ENTRIES];  // by entry of the body
};

// The page's state between events. layout is set by show() only when telemetry is available, so it
// must not be followed while current_page is PAGE_UNAVAILABLE.
struct TelemtestState {
    uint8_t current_page;
    uint8_t blink;
    const MonitorLayout *layout;
    TelemetryRecord last;  // the values as at the previous refresh
    char message[64];
};

TelemtestObjs &objs() { return PAGE_Objects<TelemtestObjs>(); }
TelemtestState &state() { return PAGE_Mem<TelemtestState>(); }

const MonitorEntry *entry_of(const void *data) { return static_cast<const MonitorEntry *>(data); }

// Builds the text when the label asks for it, so a redraw picks up the current value. Names and
// values are written to the shared tempstring, so the result holds only until something else
// writes there.
const char *entry_text(GuiObject *, const void *data) {
    const MonitorEntry *e = entry_of(data);
    switch (e->kind) {
        case ENTRY_NAME: {
            // A local buffer is enough here, as its text is formatted into tempstring before the
            // function returns.
            char name[TELEM_STR_SIZE];
            tfp_snprintf(tempstring, sizeof tempstring, "%s:", TELEMETRY_ShortName(name, e->id));
            return tempstring;
        }
        case ENTRY_VALUE: return TELEMETRY_GetValueStr(tempstring, e->id);
        default: return _tr(e->text);
    }
}

// The raw reading behind id, to see that it changed.
int64_t reading(const TelemetryRecord &t, int id) {
    switch (id) {
        case TELEM_GPS_LAT: return t.gps.latitude;
        case TELEM_GPS_LONG: return t.gps.longitude;
        case TELEM_GPS_ALT: return t.gps.altitude;
        case TELEM_GPS_SPEED: return t.gps.velocity;
        case TELEM_GPS_TIME: return t.gps.time;
        case TELEM_GPS_HEADING: return t.gps.heading;
        case TELEM_GPS_SATCOUNT: return t.gps.satcount;
        // An id outside the table reads as 0 both times it is compared, so it never counts as
        // changed and never indexes past the array.
        default: return id > 0 && id < TELEM_NUM_VALUES ? t.value[id] : 0;
    }
}

// Works on a copy of the default description, so the shared entry in Display keeps its style.
LabelDesc value_look(bool highlighted) {
    LabelDesc desc = Display.label[LABEL_DEFAULT];
    desc.style = highlighted ? LABEL_STYLE_INVERTED : LABEL_STYLE_CENTER;
    return desc;
}

// A stale value stays highlighted at any count, while an alarming one is highlighted only at
// counts 0, 4, 8 and so on. The 8-bit counter wraps from 255 to 0, and as 256 is a multiple of 4
// the rhythm has no jump there.
bool highlighted(int id, uint8_t blink) {
    return !TELEMETRY_IsUpdated(id) || (blink % BLINK_EVERY == 0 && TELEMETRY_HasAlarm(id));
}

// Row callback of the list. It scans the whole body for the entries of absrow, so a table needs no
// order by row. The look is chosen here as well as in refresh_values(), so a row scrolled into
// view is right at once.
int monitor_row(int absrow, int, int y, void *) {
    const MonitorLayout *layout = state().layout;
    const uint16_t h = Display.metrics.line_height;
    for (int i = 0; i < layout->body_count; i++) {
        const MonitorEntry &e = layout->body[i];
        if (e.row != absrow) continue;
        const LabelDesc desc = e.kind == ENTRY_VALUE ? value_look(highlighted(e.id, state().blink))
                                                     : Display.label[LABEL_DEFAULT];
        const int top = y + e.line * Display.metrics.line_space;
        GUI_CreateLabelBox(&objs().entry[i], e.x, static_cast<uint16_t>(top), e.w, h, &desc, entry_text, nullptr, &e);
    }
    return 0;  // nothing to select: the list scrolls as a whole
}

GuiObject *no_object(int, int, void *) { return nullptr; }

// Builds the whole screen anew for the requested page. The old objects go first, because the same
// label storage is used again. Blink count and remembered values restart too, so the first refresh
// compares with the readings of this moment.
void show(uint8_t page) {
    TelemtestState &st = state();
    TelemtestObjs &o = objs();
    PAGE_RemoveAllObjects();
    st.current_page = page;
    st.blink = 0;
    st.last = Telemetry;
    // The failed check overrides the page stored just above, and the branch below then returns
    // before any layout is chosen.
    if (!PAGE_TelemStateCheck(st.message, sizeof st.message)) st.current_page = PAGE_UNAVAILABLE;
    if (st.current_page == PAGE_UNAVAILABLE) {
        PAGE_ShowHeader(_tr("Telemetry monitor"));
        PAGE_ShowTelemStateMessage(&o.message, st.message, sizeof st.message);
        return;
    }
    const int family = TELEMETRY_Type();
    // A family beyond the table gets the DEVO layout, which keeps the index within value_pages.
    st.layout = st.current_page == PAGE_GPS ? &gps_page : &value_pages[family < TELEM_TYPE_LAST ? family : TELEM_TYPE_DEVO];
    const MonitorLayout &layout = *st.layout;
    PageColumn columns[MAX_COLUMNS];
    const int count = layout.header_count < MAX_COLUMNS ? layout.header_count : MAX_COLUMNS;
    for (int k = 0; k < count; k++) columns[k] = {layout.header[k].x, _tr(layout.header[k].text)};
    PAGE_ShowHeaderColumns(columns, count, o.columns);

    // Only whole rows in view: a row of two lines is not cut in half at the bottom.
    const int top = Display.metrics.header_height;
    const int row_h = Display.metrics.line_space * layout.row_lines;
    const int room = LCD_HEIGHT - top;
    // Integer division drops the partial row: a room of 53 with rows of 16 gives 53 / 16 * 16 =
    // 48. A row height of 0, or one larger than the room, takes the full room, which also avoids
    // dividing by zero.
    const int h = row_h > 0 && row_h <= room ? room / row_h * row_h : room;
    GUI_CreateScrollable(&o.list, 0, static_cast<uint16_t>(top), LCD_WIDTH, static_cast<uint16_t>(h),
                         static_cast<uint8_t>(row_h), layout.rows, monitor_row, no_object, nullptr, nullptr);
    // The rows offer no object to select, so the list itself is selected.
    GUI_SetSelected(&o.list.header);
}

// The order of the tests matters: Exit, Enter and the held Up come before the PAGE_UNAVAILABLE
// test and so work without telemetry too, while Left and Right need a layout to switch to.
unsigned monitor_buttons(uint32_t buttons, uint8_t flags, void *) {
    TelemtestState &st = state();
    if (PAGE_IsPress(buttons, flags, BUT_EXIT)) {
        TELEMETRY_MuteAlarm();
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    if (PAGE_IsPress(buttons, flags, BUT_ENTER)) {
        TELEMETRY_MuteAlarm();
        return 1;
    }
    if ((flags & BUTTON_EV_LONGPRESS) && (buttons & BUTTON_MASK(BUT_UP))) {
        // Once for a hold: the repeats of the long press end here.
        TELEMETRY_ResetValues();
        BUTTON_InterruptLongPress();
        return 1;
    }
    if (st.current_page == PAGE_UNAVAILABLE) return 0;
    if (PAGE_IsPress(buttons, flags, BUT_RIGHT)) {
        // On the page already shown the key is still reported as handled, but nothing is rebuilt.
        if (st.current_page != PAGE_GPS) show(PAGE_GPS);
        return 1;
    }
    if (PAGE_IsPress(buttons, flags, BUT_LEFT)) {
        if (st.current_page != PAGE_VALUES) show(PAGE_VALUES);
        return 1;
    }
    return 0;
}

// Periodic update without rebuilding the list; it needs the layout set by show(). Advancing the
// count first makes the first refresh after show() use 1, so an alarm lit at count 0 goes dark and
// lights again at 4.
void refresh_values() {
    TelemtestState &st = state();
    st.blink++;
    const MonitorLayout &layout = *st.layout;
    for (int i = 0; i < layout.body_count; i++) {
        const MonitorEntry &e = layout.body[i];
        GuiLabel &label = objs().entry[i];
        // Fixed texts and names don't change, and a label not in use has nothing on the screen to
        // update.
        if (e.kind != ENTRY_VALUE || !(label.header.flags & OBJ_USED)) continue;
        const LabelDesc look = value_look(highlighted(e.id, st.blink));
        // The look is set even when the reading is the same, since a value can go stale or blink
        // without changing.
        GUI_SetLabelDesc(&label, &look);
        if (reading(Telemetry, e.id) != reading(st.last, e.id)) _GUI_Redraw(&label.header);
    }
    // Must follow the loop: copied earlier, the two readings would always be equal and no changed
    // value would be redrawn.
    st.last = Telemetry;
}
}  // namespace

void PAGE_TelemtestInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(monitor_buttons);
    show(PAGE_VALUES);
}

// Rebuilds the screen only when availability differs from what is shown. If telemetry goes while
// the GPS page is open and then returns, the monitor comes back with the values page.
void PAGE_TelemtestEvent(void) {
    TelemtestState &st = state();
    // The check writes its message to this throwaway buffer, so the text in the state that the
    // page is showing stays untouched.
    char unused[sizeof st.message];
    const bool available = PAGE_TelemStateCheck(unused, sizeof unused);
    if (available != (st.current_page != PAGE_UNAVAILABLE)) {
        show(PAGE_VALUES);
        return;
    }
    if (available) refresh_values();
}

// Leaves the monitor alone if it is already open, which keeps the GPS page in view, and doesn't
// pull the user out of the telemetry configuration.
void PAGE_ShowTelemetryAlarm(void) {
    const uint8_t page = PAGE_GetID();
    if (page != PAGEID_TELEMMON && page != PAGEID_TELEMCFG) PAGE_ChangeByID(PAGEID_TELEMMON, 0);
}
