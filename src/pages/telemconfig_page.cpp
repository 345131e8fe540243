// The telemetry alarms: for each of the model's six slots the value watched, the direction (above
// the threshold, or at or below it) and the threshold.
#include <stdint.h>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "core/misc.h"
#include "core/music.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "telemetry/telemetry.h"

namespace {
constexpr int INDEX_W = 8;
constexpr int VALUE_X = 9, VALUE_W = 46;
constexpr int DIR_X = 56, DIR_W = 25;
constexpr int LIMIT_X = 82, LIMIT_W = 41;

struct AlarmRow {
    GuiLabel index;
    GuiTextSelect value;
    GuiTextSelect direction;
    GuiTextSelect limit;
};

struct TelemconfigObjs {
    GuiLabel message;  // telemetry not available
    GuiScrollable list;
    AlarmRow rows[NUM_TELEM_ALARMS];
};

struct TelemconfigState {
    bool available;  // the list is shown (else the message)
    char message[64];
};

// The selected row offset, kept across visits: the exit function stores it and the init function
// restores it.
uint16_t current_selected;

TelemconfigObjs &objs() { return PAGE_Objects<TelemconfigObjs>(); }
TelemconfigState &state() { return PAGE_Mem<TelemconfigState>(); }

void *as_data(unsigned v) { return reinterpret_cast<void *>(static_cast<uintptr_t>(v)); }
unsigned slot_of(const void *data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }

// Id 0 means no alarm and can always be chosen, whatever its maximum.
bool usable(int id) { return id == 0 || TELEMETRY_GetMaxValue(id) != 0; }

// The value ids in order, skipping those that cannot be watched (a maximum of 0).
uint8_t step_value_id(uint8_t id, int8_t dir) {
    const int count = TELEMETRY_GetNumTelemSrc();
    if (!dir) return id;
    const int d = dir > 0 ? 1 : -1;
    // A step beyond 1 either way, as from a held button, moves ten usable ids instead of one.
    const int steps = dir > 1 || dir < -1 ? 10 : 1;
    int best = id > count ? count : id;
    // Only usable ids count towards n. If id 4 cannot be watched, one step up from 3 lands on 5.
    // When the ids run out early, the last usable one found is kept, so the choice stops at the
    // ends and does not wrap.
    for (int n = 0, v = best + d; v >= 0 && v <= count && n < steps; v += d) {
        if (!usable(v)) continue;
        best = v;
        n++;
    }
    return static_cast<uint8_t>(best);
}

AlarmRow *row_of_slot(unsigned slot) {
    // Slots and row widgets differ once the list is scrolled. Column 0 is the value selector, so
    // the object found for the slot is matched against each row's value to get the whole row. A
    // slot without a visible object gives null.
    GuiObject *obj = GUI_GetScrollableObj(&objs().list, static_cast<int>(slot), 0);
    if (!obj) return nullptr;
    for (AlarmRow &row : objs().rows)
        if (&row.value.header == obj) return &row;
    return nullptr;
}

const char *index_text(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, "%d", slot_of(data) + 1);
    return tempstring;
}

const char *value_text(GuiObject *, int8_t dir, void *data) {
    const unsigned slot = slot_of(data);
    uint8_t &id = Model.telem_alarm[slot];
    const uint8_t next = step_value_id(id, dir);
    // Drawing passes dir 0, which returns the same id, so the threshold selector is touched only
    // on a real change.
    if (next != id) {
        id = next;
        if (AlarmRow *row = row_of_slot(slot)) {
            // The threshold can be edited only while a value is watched. Its text also depends on
            // the id, so it must be redrawn even if the number is the same.
            GUI_TextSelectEnable(&row->limit, id != 0);
            _GUI_Redraw(&row->limit.header);
        }
    }
    return TELEMETRY_ShortName(tempstring, id);
}

const char *direction_text(GuiObject *, int8_t dir, void *data) {
    const unsigned slot = slot_of(data);
    // One bit per slot: slot 2 uses bit value 4. A set bit means at or below, a clear one means
    // above.
    const uint8_t bit = static_cast<uint8_t>(1u << slot);
    const bool at_or_below = Model.telem_flags & bit;
    if (dir) {
        const bool next = dir > 0;
        // Stepping up selects "<=" and stepping down selects ">", without wrapping. A repeated
        // step in the same direction changes nothing and does not reset the alarm.
        if (next != at_or_below) {
            Model.telem_flags = static_cast<uint8_t>(next ? Model.telem_flags | bit : Model.telem_flags & ~bit);
            TELEMETRY_ResetAlarm(static_cast<int>(slot));
        }
    }
    return (Model.telem_flags & bit) ? "<=" : ">";
}

// Enter plays the slot's alarm, to hear which it is.
void direction_pressed(GuiObject *, void *data) { MUSIC_Play(static_cast<Music>(MUSIC_TELEMALARM1 + slot_of(data))); }

// Threshold steps by the value's range (and, for the widest ranges, by the threshold itself).
void limit_steps(int id, int32_t v, int8_t dir, uint32_t *small, uint32_t *big) {
    const int32_t min = TELEMETRY_GetMinValue(id), max = TELEMETRY_GetMaxValue(id);
    // The direction decides at the exact borders, so that steps up and down meet the same values.
    // From 1000 a small step up gives 1010 and one down gives 999; from 10000 they give 10100 and
    // 9990.
    const bool up = dir > 0;
    // Tested first, so a range starting at 50 or more steps by 50 whatever its maximum.
    if (min >= 50) {
        *small = 50, *big = 500;
    } else if (max < 1000) {
        *small = 1, *big = 10;
    } else if (max < 10000) {
        *small = 10, *big = 100;
    } else if (v > 10000 || (v == 10000 && up)) {
        *small = 100, *big = 1000;
    } else if (v > 1000 || (v == 1000 && up)) {
        *small = 10, *big = 100;
    } else {
        *small = 1, *big = 10;
    }
}

const char *limit_text(GuiObject *, int8_t dir, void *data) {
    const unsigned slot = slot_of(data);
    const int id = Model.telem_alarm[slot];
    // Without a watched value there is no range to step in, so this returns before the stored
    // threshold can change.
    if (!id) return "----";
    int32_t &v = Model.telem_alarm_val[slot];
    if (dir) {
        uint32_t small = 1, big = 10;
        limit_steps(id, v, dir, &small, &big);
        v = GUI_TextSelectHelper(v, TELEMETRY_GetMinValue(id), TELEMETRY_GetMaxValue(id), dir, small, big);
    }
    return TELEMETRY_GetValueStrByValue(tempstring, id, v);
}

int alarm_row(int absrow, int relrow, int y, void *) {
    // relrow picks the widget set and absrow the alarm slot, so both are checked against their
    // arrays.
    if (relrow < 0 || relrow >= NUM_TELEM_ALARMS || absrow < 0 || absrow >= NUM_TELEM_ALARMS) return 0;
    AlarmRow &row = objs().rows[relrow];
    // The callbacks get the slot, not the visible row, so they edit the right alarm when the list
    // is scrolled.
    void *data = as_data(static_cast<unsigned>(absrow));
    const uint16_t top = static_cast<uint16_t>(y), h = Display.metrics.line_height;
    const LabelDesc *sel = &Display.label[LABEL_TEXTSEL];
    GUI_CreateLabelBox(&row.index, 0, top, INDEX_W, h, &Display.label[LABEL_DEFAULT], index_text, nullptr, data);
    GUI_CreateTextSelectPlate(&row.value, VALUE_X, top, VALUE_W, h, sel, nullptr, value_text, data);
    GUI_CreateTextSelectPlate(&row.direction, DIR_X, top, DIR_W, h, sel, direction_pressed, direction_text, data);
    GUI_CreateTextSelectPlate(&row.limit, LIMIT_X, top, LIMIT_W, h, sel, nullptr, limit_text, data);
    // Matches what value_text does on a change, for a row created with no value watched.
    if (!Model.telem_alarm[absrow]) GUI_TextSelectEnable(&row.limit, 0);
    // The number of selectors in the row, which must agree with the columns alarm_object answers.
    // The index label is not one of them.
    return 3;
}

GuiObject *alarm_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= NUM_TELEM_ALARMS) return nullptr;
    AlarmRow &row = objs().rows[relrow];
    switch (col) {
        case 0: return &row.value.header;
        case 1: return &row.direction.header;
        case 2: return &row.limit.header;
        default: return nullptr;
    }
}
}  // namespace

void PAGE_TelemconfigInit(int8_t) {
    PAGE_StartPage(_tr("Telemetry config"), PAGE_ExitToMenu);
    TelemconfigState &st = state();
    TelemconfigObjs &o = objs();
    // Stored before the early return, because the event and exit functions read it to know whether
    // the list exists.
    st.available = PAGE_ShowTelemStateMessage(&o.message, st.message, sizeof st.message);
    if (!st.available) return;
    PAGE_CreateList(&o.list, NUM_TELEM_ALARMS, alarm_row, alarm_object, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&o.list, current_selected));
}

void PAGE_TelemconfigEvent(void) {
    // The protocol's telemetry turned on or off: the page shows what is now the case.
    char unused[sizeof state().message];
    // The check writes into a scratch buffer, so the message text of the page on show stays as it
    // is.
    const bool available = PAGE_TelemStateCheck(unused, sizeof unused);
    // The page is rebuilt only when the answer differs from what is shown, not on every event.
    if (available == state().available) return;
    // Exit must come first, while the state still describes the old page: a list about to vanish
    // saves its selection, and the init function then overwrites the state.
    PAGE_TelemconfigExit();
    PAGE_TelemconfigInit(-1);
}

void PAGE_TelemconfigExit(void) {
    // With only the message shown there is no list to ask, and the offset saved earlier is kept
    // for when the list returns.
    if (state().available) current_selected = GUI_ScrollableGetObjRowOffset(&objs().list, objSELECTED);
}
