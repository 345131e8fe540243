/*
 * Builds the main screen from Model.layout and keeps it current. PAGE_MainInit makes a widget for
 * each element that has something to show and fills an ElemState in the same slot, so layout,
 * widget and state share one index. PAGE_MainEvent then compares live values with those states and
 * asks for redraws where they differ. Label and bar callbacks fetch their value when drawn, except
 * the battery text, which prints the stored voltage. PAGE_MainInit has to run first, because the
 * update pass relies on the states it prepares.
 */
#include "pages/main_page.h"

#include <stdint.h>
#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gfx/lcd_image.h"
#include "gui/bargraph.h"
#include "gui/image.h"
#include "gui/label.h"
#include "host/clock.h"
#include "host/power.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/trims.h"
#include "pages/page_table.h"
#include "pages/pages.h"
#include "pages/toggle_select.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"
#include "telemetry/timer.h"

namespace {
struct ElemSize {
    uint8_t w, h;
};
// Indexed by element kind, so the rows must keep the order of the ELEM_ values; the assertion
// below catches a missing row but not two swapped ones.
constexpr ElemSize elem_sizes[] = {
    {48, 10},  // small box
    {48, 14},  // big box
    {8, 11},   // toggle
    {4, 24},   // bar graph
    {4, 49},   // vertical trim
    {49, 4},   // horizontal trim
    {52, 36},  // model icon, unless its bitmap says otherwise
    {26, 6},   // battery
    {26, 6},   // transmit power
};
static_assert(sizeof elem_sizes / sizeof elem_sizes[0] == ELEM_LAST, "a size per element kind");

constexpr int BAR_MIN = -10000, BAR_MAX = 10000;
constexpr uint16_t NO_BATTERY_MV = 1000;  // at or below: no reading

// One widget per element, in the element's slot.
union ElemWidget {
    // Reaches the common part of whichever widget the slot holds, for hiding and redrawing, so
    // each widget type here has to begin with its GuiObject.
    GuiObject header;
    GuiLabel label;
    GuiImage image;
    GuiBarGraph bar;
};
struct MainObjs {
    GuiLabel name;
    ElemWidget elem[NUM_ELEMS];
};

// What each element showed last. type is ELEM_LAST for an element without a widget.
struct ElemState {
    // Kept in the unit that is compared: whole percent for a channel box, the raw channel value
    // for a bar, the unscaled trim for a trim bar. Toggles, icons, battery and power do not use
    // it.
    int32_t shown;
    uint8_t type, src;
    // For a toggle, the icon number of each position, 0 meaning no icon there.
    uint8_t extra[3];
};
struct MainState {
    ElemState elem[NUM_ELEMS];
    // The voltage on screen, not the latest reading: update_battery leaves it alone while a change
    // is too small to show.
    uint16_t battery;  // mV
};

uint32_t next_battery_scan;

MainObjs &objs() { return PAGE_Objects<MainObjs>(); }
MainState &state() { return PAGE_Mem<MainState>(); }

// An element at 0,0 ends the layout, so no element can sit in that corner and entries after it are
// ignored.
bool is_end(const LayoutElement &e) { return e.x == 0 && e.y == 0; }

// The source number itself travels as the callback's pointer value, so nothing has to be kept
// alive for it; from_data takes the low 8 bits back and the pointer is never dereferenced.
const void *as_data(unsigned v) { return reinterpret_cast<const void *>(static_cast<uintptr_t>(v)); }
uint8_t from_data(const void *data) { return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(data)); }

// ---- Box sources ---------------------------------------------------------------------------------

enum BoxKind : uint8_t { BOX_NONE, BOX_TIMER, BOX_TELEMETRY, BOX_CHANNEL };

// The tests run upwards through adjoining ranges, so their order matters: with four timers, 1-4
// are timers, 5-62 telemetry, 63-96 channels, and 0 or 97 and above nothing.
BoxKind box_kind(uint8_t src) {
    if (src == BOX_SRC_NONE || src > BOX_SRC_LAST) return BOX_NONE;
    if (src < BOX_SRC_TELEM_FIRST) return BOX_TIMER;
    if (src < BOX_SRC_CHANNEL_FIRST) return BOX_TELEMETRY;
    return BOX_CHANNEL;
}
uint8_t timer_of(uint8_t src) { return static_cast<uint8_t>(src - BOX_SRC_TIMER_FIRST); }
// Telemetry values count from 1, unlike timers and channels, which count from 0: source 5 becomes
// 1 and source 62 becomes 58.
int telemetry_of(uint8_t src) { return src - BOX_SRC_TELEM_FIRST + 1; }
unsigned channel_of(uint8_t src) { return static_cast<unsigned>(src - BOX_SRC_CHANNEL_FIRST); }

int32_t box_value(uint8_t src) {
    switch (box_kind(src)) {
        case BOX_TIMER: return TIMER_GetValue(timer_of(src));
        case BOX_TELEMETRY: return TELEMETRY_GetValue(telemetry_of(src));
        // Dividing by 100 gives whole percent, cut towards zero: 5040 and 5060 both become 50, so
        // a channel box is not redrawn for a change its text cannot show.
        case BOX_CHANNEL: return MIXER_GetChannel(channel_of(src), APPLY_SAFETY | APPLY_SCALAR) / 100;
        case BOX_NONE: break;
    }
    return 0;
}

// The flag selects the highlighted look in general: timers set it below zero, telemetry boxes
// while they are in alert.
const LabelDesc &box_desc(uint8_t type, bool negative) {
    if (type == ELEM_BIGBOX) return Display.label[negative ? LABEL_BIGBOXNEG : LABEL_BIGBOX];
    return Display.label[negative ? LABEL_SMALLBOXNEG : LABEL_SMALLBOX];
}

// ---- Texts (all printed into tempstring) ---------------------------------------------------------

const char *box_text(GuiObject *, const void *data) {
    const uint8_t src = from_data(data);
    switch (box_kind(src)) {
        case BOX_TIMER: return TIMER_SetString(tempstring, TIMER_GetValue(timer_of(src)));
        case BOX_TELEMETRY: return TELEMETRY_GetValueStr(tempstring, telemetry_of(src));
        case BOX_CHANNEL: tfp_snprintf(tempstring, sizeof tempstring, "%3d%%", static_cast<int>(box_value(src))); break;
        case BOX_NONE: tempstring[0] = '\0'; break;
    }
    return tempstring;
}

// Prints the stored voltage with two decimals, cut rather than rounded: 3987 mV gives 3 and 98,
// shown as 3.98V.
const char *voltage_text(GuiObject *, const void *) {
    const unsigned mv = state().battery;
    if (mv <= NO_BATTERY_MV)
        tempstring_cpy(_tr("-.--V"));
    else
        tfp_snprintf(tempstring, sizeof tempstring, "%2d.%02dV", mv / 1000, (mv % 1000) / 10);
    return tempstring;
}

// A power setting outside the name table gives an empty text. Periodic updates do not redraw this
// box, so a changed setting appears when something else causes a redraw.
const char *power_text(GuiObject *, const void *) {
    tempstring_cpy(Model.tx_power < TXPOWER_LAST ? _tr(RADIO_TX_POWER_VAL[Model.tx_power]) : "");
    return tempstring;
}

// ---- Graph values --------------------------------------------------------------------------------

int32_t channel_value(uint8_t src) { return MIXER_GetChannel(src - 1u, APPLY_SAFETY); }
// Graph sources count from 1 and trims from 0. A source of 0 would wrap to a huge index, so
// create_widget refuses it before this pointer is read.
int32_t trim_value(uint8_t src) { return *MIXER_GetTrim(src - 1u); }

int32_t bar_cb(const void *data) { return channel_value(from_data(data)); }
// Stretches a trim to the bar's range: a trim of 50 is drawn at 5000, halfway from the centre to
// the end.
int32_t trim_cb(const void *data) { return trim_value(from_data(data)) * 100; }

// ---- Toggles -------------------------------------------------------------------------------------

// The icon the toggle shows now, 0 for none. A switch's positions are the inputs n, n+1, ...
uint8_t toggle_icon(const ElemState &e) {
    const unsigned n = SRC_NUM(e.src);
    // create_widget does not check a toggle's source, so the range has to be checked here, before
    // n indexes the inputs.
    if (n == 0 || n > SRC_LAST) return 0;
    const int32_t *raw = MIXER_GetInputs();
    // An input that is not a switch has two states: the first icon at zero or below, the second
    // above zero.
    if (n < INP_HOLD0 || n > INP_LAST) return e.extra[raw[n] > 0 ? 1 : 0];
    // Only the switch's own positions: the inputs after its last belong to the next switch.
    const int positions = INPUT_NumSwitchPos(n) - INPUT_SwitchPos(n);
    // The limit of 3 is the size of extra. If the source is the second input of a three-position
    // switch, two positions remain and k stops after 1. The first active position with an icon
    // wins.
    for (int k = 0; k < 3 && k < positions; k++)
        if (e.extra[k] && raw[n + static_cast<unsigned>(k)] > 0) return e.extra[k];
    return 0;
}

// Without an icon the widget is hidden, not removed, so a later switch position can bring it back
// in the same slot.
void update_toggle(ElemWidget &w, const ElemState &e) {
    const uint8_t icon = toggle_icon(e);
    if (!icon) {
        GUI_SetHidden(&w.header, 1);
        return;
    }
    const ToggleIconImage img = TGLICO_GetImage(icon);
    GUI_ChangeImage(&w.image, img.file, img.x_off, img.y_off);
    GUI_SetHidden(&w.header, 0);
}

// ---- Creating ------------------------------------------------------------------------------------

// The element's widget in its slot; false when the element shows nothing (no source).
bool create_widget(const LayoutElement &elem, ElemWidget &w, ElemState &e) {
    uint16_t x, y, width, height;
    if (!GetWidgetLoc(&elem, &x, &y, &width, &height)) return false;
    switch (elem.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: {
            if (box_kind(e.src) == BOX_NONE) return false;
            // Stored before the look is chosen, so the box and the state agree on the sign and
            // update_timer_box notices the next crossing of zero.
            e.shown = box_value(e.src);
            const bool negative = box_kind(e.src) == BOX_TIMER && e.shown < 0;
            GUI_CreateLabelBox(&w.label, x, y, width, height, &box_desc(elem.type, negative), box_text, nullptr,
                               as_data(e.src));
            return true;
        }
        case ELEM_TOGGLE: {
            // Starts with the first icon whatever the switch position; the update_element call in
            // PAGE_MainInit then picks the right one or hides the widget.
            const ToggleIconImage img = TGLICO_GetImage(e.extra[0]);
            GUI_CreateImageOffset(&w.image, x, y, width, height, img.x_off, img.y_off, img.file, nullptr, nullptr);
            return true;
        }
        case ELEM_BAR:
            // A bar's source is a channel number from 1, not a box source, where channels start at
            // 63.
            if (e.src == 0 || e.src > NUM_CHANNELS + MAX_PPM_IN_CHANNELS) return false;
            e.shown = channel_value(e.src);
            GUI_CreateBarGraph(&w.bar, x, y, width, height, BAR_MIN, BAR_MAX, BAR_VERTICAL, bar_cb, as_data(e.src));
            return true;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            if (e.src == 0 || e.src > NUM_TRIMS) return false;
            e.shown = trim_value(e.src);
            GUI_CreateBarGraph(&w.bar, x, y, width, height, BAR_MIN, BAR_MAX,
                               elem.type == ELEM_VTRIM ? TRIM_VERTICAL : TRIM_INVHORIZONTAL, trim_cb, as_data(e.src));
            return true;
        case ELEM_MODELICO:
            GUI_CreateImageOffset(&w.image, x, y, width, height, 0, 0, CONFIG_GetCurrentIcon(), nullptr, nullptr);
            return true;
        case ELEM_BATTERY:
            GUI_CreateLabelBox(&w.label, x, y, width, height, &Display.label[LABEL_MICRO], voltage_text, nullptr,
                               nullptr);
            return true;
        case ELEM_TXPOWER:
            GUI_CreateLabelBox(&w.label, x, y, width, height, &Display.label[LABEL_MICRO], power_text, nullptr,
                               nullptr);
            return true;
    }
    return false;
}

// ---- Updating ------------------------------------------------------------------------------------

// Redraws w and keeps value when it differs from what w showed.
void show_if_changed(ElemWidget &w, ElemState &e, int32_t value) {
    if (value == e.shown) return;
    e.shown = value;
    _GUI_Redraw(&w.header);
}

void update_timer_box(ElemWidget &w, ElemState &e) {
    const int32_t value = box_value(e.src);
    // The sign is compared first because division cuts towards zero: 400 and -300 both give 0
    // seconds, and the box would keep its old look. Otherwise only a new second counts: 61200 to
    // 61050 changes nothing, 61200 to 60900 redraws.
    if ((value < 0) != (e.shown < 0)) {
        GUI_SetLabelDesc(&w.label, &box_desc(e.type, value < 0));
        e.shown = value;
        _GUI_Redraw(&w.header);
    } else if (value / 1000 != e.shown / 1000) {
        e.shown = value;
        _GUI_Redraw(&w.header);
    }
}

// Inverted while the value's alarm sounds or no telemetry arrives, normal otherwise; the number is
// redrawn whenever it changes, inverted or not.
void update_telemetry_box(ElemWidget &w, ElemState &e) {
    // The second test is not tied to this box's value, so losing telemetry puts every telemetry
    // box in alert.
    const bool alert = TELEMETRY_HasAlarm(telemetry_of(e.src)) || !TELEMETRY_IsUpdated(TELEMETRY_ANY_ID);
    GUI_SetLabelDesc(&w.label, &box_desc(e.type, alert));
    show_if_changed(w, e, box_value(e.src));
}

void update_battery(ElemWidget &w) {
    MainState &s = state();
    const uint16_t mv = PWR_ReadVoltage();
    if (mv < Transmitter.batt_alarm) {
        // Stays inverted until the page is entered again.
        LabelDesc desc = w.label.desc;
        // Only a local copy changes, because the Display.label entry it came from also serves the
        // transmit power box.
        desc.style = LABEL_STYLE_INVERTED;
        GUI_SetLabelDesc(&w.label, &desc);
    }
    // A rise of one 10 mV step is not shown: the reading flickers by that much.
    const unsigned now = mv / 10u, before = s.battery / 10u;
    // From 3980 mV, a reading of 3990 is held back and the stored value stays, so 4000 is two
    // steps up and is shown. A fall of one step, to 3970, is shown at once.
    if (now != before && now != before + 1) {
        s.battery = mv;
        _GUI_Redraw(&w.header);
    }
}

// Dispatches on the kind recorded at creation, so the slot's widget is used as the type it was
// created as. The caller has already skipped slots marked ELEM_LAST.
void update_element(ElemWidget &w, ElemState &e, bool scan_battery) {
    switch (e.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            switch (box_kind(e.src)) {
                case BOX_TIMER: update_timer_box(w, e); break;
                case BOX_TELEMETRY: update_telemetry_box(w, e); break;
                case BOX_CHANNEL: show_if_changed(w, e, box_value(e.src)); break;
                case BOX_NONE: break;
            }
            break;
        case ELEM_TOGGLE: update_toggle(w, e); break;
        case ELEM_BAR: show_if_changed(w, e, channel_value(e.src)); break;
        case ELEM_VTRIM:
        case ELEM_HTRIM: show_if_changed(w, e, trim_value(e.src)); break;
        case ELEM_BATTERY:
            if (scan_battery) update_battery(w);
            break;
        case ELEM_MODELICO:
        case ELEM_TXPOWER: break;
    }
}

// ---- Buttons -------------------------------------------------------------------------------------

// Every event is taken, so the toolkit's focus navigation never acts on this screen.
unsigned main_buttons(uint32_t buttons, uint8_t flags, void *data) {
    const bool press = flags & BUTTON_EV_PRESS;
    // Only presses act for these three keys, and Enter wins if several are down. Other events,
    // including releases of the same keys, go to the quick pages first and reach the trims only if
    // not used there.
    if (press && (buttons & BUTTON_MASK(BUT_ENTER))) {
        PAGE_ChangeByID(PAGEID_MENU, MENU_MAIN);
    } else if (press && (buttons & BUTTON_MASK(BUT_RIGHT))) {
        for (uint8_t i = 0; i < NUM_TIMERS; i++) TIMER_StartStop(i);
    } else if (press && (buttons & BUTTON_MASK(BUT_LEFT))) {
        for (uint8_t i = 0; i < NUM_TIMERS; i++) TIMER_Reset(i);
    } else if (!PAGE_QuickPage(buttons, flags)) {
        MIXER_UpdateTrim(buttons, flags, data);
    }
    return 1;
}
}  // namespace

void GetElementSize(unsigned type, uint16_t *w, uint16_t *h) {
    const ElemSize s = type < ELEM_LAST ? elem_sizes[type] : ElemSize{0, 0};
    *w = s.w;
    *h = s.h;
}

bool GetWidgetLoc(const LayoutElement *elem, uint16_t *x, uint16_t *y, uint16_t *w, uint16_t *h) {
    // On false the outputs are left unset, so callers must not read them.
    if (is_end(*elem) || elem->type >= ELEM_LAST) return false;
    *x = static_cast<uint16_t>(elem->x);
    *y = static_cast<uint16_t>(elem->y);
    GetElementSize(elem->type, w, h);
    if (elem->type == ELEM_MODELICO) {
        uint16_t iw, ih;
        // Without an icon name, or when the bitmap's size cannot be read, the default size from
        // the table stays.
        if (Model.icon[0] && LCD_ImageDimensions(CONFIG_GetCurrentIcon(), &iw, &ih)) {
            *w = iw;
            *h = ih;
        }
        // The icon ends at the screen's edge.
        const int room_w = LCD_WIDTH - *x, room_h = LCD_HEIGHT - *y;
        // With 30 pixels left, a 52 pixel wide icon is cut to 30. A start beyond the edge leaves
        // negative room, which must become 0 because the unsigned result would turn it into a huge
        // width.
        if (*w > room_w) *w = static_cast<uint16_t>(room_w > 0 ? room_w : 0);
        if (*h > room_h) *h = static_cast<uint16_t>(room_h > 0 ? room_h : 0);
    }
    return true;
}

// A negative start counts as 0. To walk through a group, pass the last result plus one; the search
// ends at the layout's end marker.
int MAINPAGE_FindNextElem(unsigned type, int start) {
    // Small and big boxes are one type, and so are the two trims.
    auto group = [](unsigned t) -> unsigned {
        return t == ELEM_BIGBOX ? unsigned{ELEM_SMALLBOX} : t == ELEM_HTRIM ? unsigned{ELEM_VTRIM} : t;
    };
    for (int i = start < 0 ? 0 : start; i < NUM_ELEMS && !is_end(Model.layout[i]); i++)
        if (group(Model.layout[i].type) == group(type)) return i;
    return -1;
}

void PAGE_MainInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(main_buttons);
    // The old widgets have to go before the memset below, which clears the memory the new ones are
    // built in.
    PAGE_RemoveAllObjects();
    MainObjs &o = objs();
    MainState &s = state();
    memset(&o, 0, sizeof o);
    memset(&s, 0, sizeof s);
    next_battery_scan = CLOCK_getms() + BATTERY_SCAN_MSEC;

    GUI_CreateLabelBox(&o.name, 0, 1, 0, 0, &Display.label[LABEL_SMALL], nullptr, nullptr, Model.name);
    // The memset left type 0, which is a real kind, so unused slots need this explicit mark.
    for (ElemState &e : s.elem) e.type = ELEM_LAST;
    for (int i = 0; i < NUM_ELEMS && !is_end(Model.layout[i]); i++) {
        const LayoutElement &elem = Model.layout[i];
        ElemState &e = s.elem[i];
        e.src = static_cast<uint8_t>(elem.src);
        memcpy(e.extra, elem.extra, sizeof e.extra);
        // A skipped element keeps its slot empty and its type at ELEM_LAST, so later elements keep
        // the same index in layout, widgets and states.
        if (!create_widget(elem, o.elem[i], e)) continue;
        e.type = static_cast<uint8_t>(elem.type);
        // What the element shows at this moment (the switch's icon, an inverted telemetry box)
        // before the screen is first drawn.
        update_element(o.elem[i], e, false);
    }
    // Gives voltage_text its first value. The alarm is not checked here, so the box can turn
    // inverted only from the first scan, BATTERY_SCAN_MSEC after entry.
    s.battery = PWR_ReadVoltage();
}

void PAGE_MainEvent(void) {
    // While a modal is open nothing is updated and the scan time stays put, so an overdue battery
    // scan happens on the first pass afterwards.
    if (PAGE_GetModal()) return;
    const uint32_t now = CLOCK_getms();
    // The signed difference stays right when the millisecond counter wraps: a scan due at
    // 0xFFFFFFF0 and a clock of 5 give 21, so it is due.
    const bool scan_battery = static_cast<int32_t>(now - next_battery_scan) >= 0;
    if (scan_battery) next_battery_scan = now + BATTERY_SCAN_MSEC;
    MainObjs &o = objs();
    MainState &s = state();
    for (int i = 0; i < NUM_ELEMS; i++)
        if (s.elem[i].type != ELEM_LAST) update_element(o.elem[i], s.elem[i], scan_battery);
}

void PAGE_MainExit(void) {}
