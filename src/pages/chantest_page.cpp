/*
 * Shows the sources of one view in two columns, each as a name, a number and a bar, and keeps them
 * live. show() rebuilds the page for a view: it lists the sources, clears the stored values and
 * creates the list, whose rows bar_row fills. The page event then reads each source, stores its
 * percentage and redraws just the visible widgets whose value changed. The widget callbacks draw
 * from those stored values and not from the mixer. The page runs either on its own or modally over
 * another page, and back_to tells Exit which case applies.
 */
#include "pages/chantest_page.h"

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/bargraph.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"

namespace {
enum ChantestView : uint32_t { VIEW_OUTPUTS = 0, VIEW_INPUTS = 1 };

constexpr int MAX_BARS = 30;
constexpr int COLUMNS = 2;
constexpr int ROW_SLOTS = 8;  // rows built at a time: more than fit under the header
constexpr int ARG_FROM_TXCFG = 2;
constexpr int BAR_MIN = -125, BAR_MAX = 125;
// Text and bar fit within the row pitch: an output row needs 8 + 4 of its 13 pixels, and an input
// row leaves 5 under the text for a bar of 4.
constexpr int OUTPUT_ITEM_H = 8, OUTPUT_ROW_PITCH = 13, INPUT_ROW_GAP = 5;
constexpr int COLUMN_X[COLUMNS] = {1, 64};
constexpr int VALUE_DX = 40, VALUE_W = 18;
constexpr int BAR_W = 59, BAR_H = 4;

struct ChanItem {
    GuiLabel name;
    GuiLabel value;
    GuiBarGraph bar;
};
struct ChantestObjs {
    GuiScrollable list;
    GuiLabel arrow;
    ChanItem items[ROW_SLOTS][COLUMNS];
};
// The stored values serve both as what the widgets draw and as the previous reading that the event
// compares with.
struct ChantestState {
    uint8_t count;  // bars
    uint8_t source[MAX_BARS];
    int16_t value[MAX_BARS];  // percent, as shown
    uint8_t cur_row;          // the first bar pair of the page
};

// Kept from one visit to the next (the page memory holds other pages' state between visits): the
// view, the last positive page argument, and what Exit goes back to while shown over another page.
uint32_t view;  // ChantestView
int8_t opened_with;
void (*back_to)(int8_t);

ChantestObjs &objs() { return PAGE_Objects<ChantestObjs>(); }
ChantestState &state() { return PAGE_Mem<ChantestState>(); }

// The item number itself travels as the callback's data pointer. It is never dereferenced, and
// item_of turns it back.
const void *as_data(unsigned item) { return reinterpret_cast<const void *>(static_cast<uintptr_t>(item)); }
unsigned item_of(const void *data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }

// The sources the view lists, in order.
uint8_t list_sources(uint32_t listed, uint8_t *sources) {
    int n = 0;
    auto add = [&](unsigned source) {
        // Sources past MAX_BARS are dropped, which keeps the fixed arrays of the state within
        // bounds.
        if (n < MAX_BARS) sources[n++] = static_cast<uint8_t>(source);
    };
    if (listed == VIEW_OUTPUTS) {
        for (unsigned ch = 0; ch < NUM_CHANNELS; ch++)
            if (Model.templates[ch] != MIXERTEMPLATE_NONE) add(SRC_CHANNEL_FIRST + ch);
    } else {
        // PPM channels come first, so when the list is full it is the last inputs that are left
        // out.
        if (Model.ppmin_mode == PPM_IN_EXTEND)
            for (unsigned ch = 0; ch < Model.ppmin_num_channels && ch < MAX_PPM_IN_CHANNELS; ch++)
                add(SRC_PPM_FIRST + ch);
        for (unsigned input = 1; input <= NUM_INPUTS; input++)
            if (!INPUT_IsMissing(input)) add(input);
    }
    return static_cast<uint8_t>(n);
}

// The output channels after their limits, everything else as the mixer's source value; percent.
int16_t source_percent(uint32_t shown_view, uint8_t source) {
    // Virtual channels have no entry taken from Channels here, so even in the output view they
    // show the mixer's source value.
    const bool output = shown_view == VIEW_OUTPUTS && source >= SRC_CHANNEL_FIRST && source < SRC_VIRT_FIRST;
    const int32_t v = output ? Channels[source - SRC_CHANNEL_FIRST] : MIXER_GetInputs()[source];
    // A hundred units make one percent and the division cuts toward zero: 7550 shows as 75 and -50
    // as 0.
    return static_cast<int16_t>(v / 100);
}

const char *name_text(GuiObject *, const void *data) {
    const unsigned item = item_of(data);
    return item < state().count ? INPUT_SourceName(tempstring, state().source[item]) : "";
}

const char *value_text(GuiObject *, const void *data) {
    const unsigned item = item_of(data);
    tfp_snprintf(tempstring, sizeof tempstring, "%d", item < state().count ? state().value[item] : 0);
    return tempstring;
}

int32_t bar_value(const void *data) {
    const unsigned item = item_of(data);
    return item < state().count ? state().value[item] : 0;
}

int item_height(uint32_t shown_view) {
    return shown_view == VIEW_INPUTS ? Display.metrics.line_height : OUTPUT_ITEM_H;
}

// Builds one list row. absrow chooses the items and relrow the widget slots, so absolute row 3
// holds items 6 and 7 in whichever slot it is shown.
int bar_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= ROW_SLOTS) return 0;
    const ChantestState &st = state();
    const int h = item_height(view);
    const uint16_t yy = static_cast<uint16_t>(y);
    const LabelDesc &name_desc = Display.label[view == VIEW_INPUTS ? LABEL_DEFAULT : LABEL_MICRO];
    LabelDesc value_desc = Display.label[LABEL_MICRO];
    // Set on a copy, so that the shared micro label keeps its own style.
    value_desc.style = LABEL_STYLE_RIGHT;
    for (int col = 0; col < COLUMNS; col++) {
        const unsigned item = static_cast<unsigned>(absrow * COLUMNS + col);
        // With an odd count the right half of the last row stays empty.
        if (item >= st.count) break;
        ChanItem &it = objs().items[relrow][col];
        const uint16_t x = static_cast<uint16_t>(COLUMN_X[col]);
        GUI_CreateLabelBox(&it.name, x, yy, 0, static_cast<uint16_t>(h), &name_desc, name_text, nullptr,
                           as_data(item));
        GUI_CreateLabelBox(&it.value, static_cast<uint16_t>(x + VALUE_DX), yy, VALUE_W, static_cast<uint16_t>(h),
                           &value_desc, value_text, nullptr, as_data(item));
        GUI_CreateBarGraph(&it.bar, static_cast<uint16_t>(x - 1), static_cast<uint16_t>(y + h), BAR_W, BAR_H, BAR_MIN,
                           BAR_MAX, TRIM_HORIZONTAL, bar_value, as_data(item));
    }
    return 0;
}

// Declared ahead because the button handler and show() refer to each other.
void show(uint32_t shown_view);

// Events other than presses are swallowed. A press without a use here returns 0 and stays open to
// other handling, and that includes Right or Left when its view is already shown.
unsigned chantest_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!(flags & BUTTON_EV_PRESS)) return 1;
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        if (back_to) {
            void (*back)(int8_t) = back_to;
            // The pointer is cleared and the modal state ended before the call, because the
            // callback sets up another page and must not find this one's leftovers.
            back_to = nullptr;
            PAGE_SetModal(0);
            back(-1);
        } else {
            PAGE_ChangeByID(opened_with == ARG_FROM_TXCFG ? PAGEID_TXCFG : PAGEID_MENU, -1);
        }
        return 1;
    }
    if ((buttons & BUTTON_MASK(BUT_RIGHT)) && view == VIEW_OUTPUTS) {
        show(VIEW_INPUTS);
        return 1;
    }
    if ((buttons & BUTTON_MASK(BUT_LEFT)) && view == VIEW_INPUTS) {
        show(VIEW_OUTPUTS);
        return 1;
    }
    return 0;
}

void show(uint32_t shown_view) {
    ChantestState &st = state();
    view = shown_view == VIEW_INPUTS ? VIEW_INPUTS : VIEW_OUTPUTS;
    PAGE_SetActionCB(chantest_buttons);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(_tr(view == VIEW_INPUTS ? "Stick input" : "Mixer output"));

    // Filled before the list is created, since bar_row relies on the count and the callbacks on
    // the sources.
    st.count = list_sources(view, st.source);
    // The widgets start out showing 0, so the first event has to redraw only the items that differ
    // from it.
    for (int16_t &v : st.value) v = 0;
    st.cur_row = 0;
    const int pitch = view == VIEW_INPUTS ? Display.metrics.line_height + INPUT_ROW_GAP : OUTPUT_ROW_PITCH;
    ChantestObjs &o = objs();
    // Rounded up to whole rows: 5 bars need 3.
    PAGE_CreateList(&o.list, (st.count + 1) / COLUMNS, bar_row, nullptr, nullptr, nullptr, pitch);
    GUI_CreateLabelBox(&o.arrow, 118, 0, 10, Display.metrics.header_height, &Display.label[LABEL_DEFAULT], nullptr,
                       nullptr, view == VIEW_INPUTS ? "<-" : "->");
}
}  // namespace

void PAGE_ChantestInit(int8_t arg) {
    PAGE_SetModal(0);
    back_to = nullptr;
    // An argument of zero or less keeps the earlier opener, so Exit still leads back to it.
    if (arg > 0) opened_with = arg;
    show(view);
}

void PAGE_ChantestModal(void (*back)(int8_t), int8_t arg) {
    if (arg > 0) opened_with = arg;
    // This also replaces the remembered view, so the next ordinary visit starts with the outputs
    // unless the view is switched again.
    show(VIEW_OUTPUTS);
    PAGE_SetModal(1);
    back_to = back;
}

void PAGE_ChantestEvent(void) {
    ChantestState &st = state();
    ChantestObjs &o = objs();
    const int top = GUI_ScrollableCurrentRow(&o.list);
    const int shown = GUI_ScrollableVisibleRows(&o.list);
    for (unsigned item = 0; item < st.count && item < MAX_BARS; item++) {
        const int16_t v = source_percent(view, st.source[item]);
        if (v == st.value[item]) continue;
        // Stored for items outside the visible rows too, so a row scrolled into view has a current
        // value.
        st.value[item] = v;
        // Item 9 with row 2 at the top is in relative row 2, right column.
        const int relrow = static_cast<int>(item / COLUMNS) - top;
        if (relrow < 0 || relrow >= shown || relrow >= ROW_SLOTS) continue;
        ChanItem &it = o.items[relrow][item % COLUMNS];
        _GUI_Redraw(&it.value.header);
        _GUI_Redraw(&it.bar.header);
    }
}

// A caller's callback must not outlast the page.
void PAGE_ChantestExit(void) { back_to = nullptr; }
