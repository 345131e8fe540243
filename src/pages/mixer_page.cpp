// The mixer list (page 13): one row per channel, output channels first, then the virtual ones.
// A row's name button opens the limit editor of an output channel, its template button the mixer
// editor; the row ends with the source of the channel's first mixer. Holding Right reorders the
// channels, holding Left shows the channel monitor over the list.
#include "pages/mixer_page.h"

#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/button.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/chantest_page.h"
#include "pages/dialogs.h"
#include "pages/page_table.h"
#include "pages/reorder_list.h"
#include "protocol/protocol.h"

namespace {
constexpr int NAME_W = 44, TEMPLATE_X = 46, TEMPLATE_W = 40, SOURCE_X = 88, SOURCE_W = 36;
constexpr int STICK_ORDER_CHANNELS = 5;  // channels named after the protocol's stick order

struct ListRow {
    GuiButton name;
    GuiLabel plain_name;  // a swash input's name: not renamed
    GuiButton kind;
    GuiLabel source;
};
struct ListObjs {
    GuiScrollable list;
    ListRow rows[PAGE_LIST_ROWS];
};
struct RenameObjs {
    GuiKeyboard keyboard;
};

// Across visits: the list position to come back to.
uint16_t current_selected;
// The virtual channel being renamed, and how the keyboard was left (1 Done, 0 Exit).
unsigned callback_result;
int32_t keyboard_result;
// The channel monitor is shown over the list: it has the page memory then.
bool show_chantest;

ListObjs &objs() { return PAGE_Objects<ListObjs>(); }

int output_rows() { return Model.num_channels < NUM_OUT_CHANNELS ? Model.num_channels : NUM_OUT_CHANNELS; }
int list_rows() { return output_rows() + NUM_VIRT_CHANNELS; }

// Row r of the list shows channel_of_row(r); a row past the list gives NUM_CHANNELS.
unsigned channel_of_row(int row) {
    const int outputs = output_rows();
    if (row < 0 || row >= outputs + NUM_VIRT_CHANNELS) return NUM_CHANNELS;
    return static_cast<unsigned>(row < outputs ? row : NUM_OUT_CHANNELS + row - outputs);
}

unsigned channel_of(const void *data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }
const void *data_of(unsigned channel) { return reinterpret_cast<const void *>(static_cast<uintptr_t>(channel)); }

bool is_cyclic(unsigned kind) { return kind >= MIXERTEMPLATE_CYC1 && kind <= MIXERTEMPLATE_CYC3; }

// Virtual channels 1-3 are the swash inputs of a heli with a cyclic output.
bool is_swash_input(unsigned channel) {
    if (Model.type != MODELTYPE_HELI || channel < NUM_OUT_CHANNELS || channel >= NUM_OUT_CHANNELS + 3) return false;
    for (int ch = 0; ch < NUM_OUT_CHANNELS; ch++)
        if (is_cyclic(Model.templates[ch])) return true;
    return false;
}

bool reversed(unsigned channel) {
    return channel < NUM_OUT_CHANNELS && (Model.limits[channel].flags & CH_REVERSE);
}

const char *template_text(GuiObject *, const void *data) { return MIXER_TemplateName(MIXER_GetTemplate(channel_of(data))); }

// The source of the channel's first mixer; nothing for a fixed curve (it has no input).
const char *source_text(GuiObject *, const void *data) {
    Mixer m;
    if (!MIXER_GetMixers(channel_of(data), &m, 1) || m.curve.type == CURVE_FIXED) return "";
    return INPUT_SourceName(tempstring, m.src);
}

void remember_row() {
    if (objs().list.header.flags & OBJ_USED) {
        const uint16_t position = GUI_ScrollableGetObjRowOffset(&objs().list, objSELECTED);
        if (position != 0xffff) current_selected = position;
    }
}

// The name a virtual channel has without one of its own.
const char *default_name(char *buf, int size, unsigned channel) {
    tfp_snprintf(buf, size, "Virt%d", static_cast<int>(channel - NUM_OUT_CHANNELS + 1));
    return buf;
}

void renamed(GuiObject *, int32_t *result) {
    MixerPageState &s = MIXPAGE_State();
    const unsigned channel = callback_result;
    if (result && *result == 1 && channel >= NUM_OUT_CHANNELS && channel < NUM_CHANNELS) {
        // The name it would show anyway is no name of its own.
        char fallback[VIRT_NAME_SIZE];
        const bool plain = strcmp(s.rename, default_name(fallback, sizeof fallback, channel)) == 0;
        char *name = Model.virtname[channel - NUM_OUT_CHANNELS];
        strlcpy(name, plain ? "" : s.rename, VIRT_NAME_SIZE);
    }
    MIXPAGE_ShowList();
}

// The on-screen keyboard with the channel's name, or the name it shows without one.
void rename_channel(unsigned channel) {
    MixerPageState &s = MIXPAGE_State();
    s.screen = MIXSCREEN_OTHER;
    callback_result = channel;
    const char *name = Model.virtname[channel - NUM_OUT_CHANNELS];
    if (name[0])
        strlcpy(s.rename, name, sizeof s.rename);
    else
        default_name(s.rename, sizeof s.rename, channel);
    keyboard_result = 0;
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(nullptr);
    GUI_SelectionNotify(nullptr);
    GUI_CreateKeyboard(&PAGE_Objects<RenameObjs>().keyboard, KEYBOARD_LETTERS, s.rename, VIRT_NAME_SIZE - 1, renamed,
                       &keyboard_result);
}

void name_pressed(GuiObject *, const void *data) {
    const unsigned channel = channel_of(data);
    if (channel >= NUM_CHANNELS) return;
    remember_row();
    if (channel >= NUM_OUT_CHANNELS) {
        rename_channel(channel);
        return;
    }
    MIXPAGE_State().setup.channel = static_cast<uint8_t>(channel);
    MIXPAGE_EditLimits();
}

void template_pressed(GuiObject *, const void *data) {
    remember_row();
    MIXPAGE_EditMixers(channel_of(data));
}

int list_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    const unsigned channel = channel_of_row(absrow);
    if (channel >= NUM_CHANNELS) return 0;
    ListRow &r = objs().rows[relrow];
    r = ListRow{};
    const uint16_t top = static_cast<uint16_t>(y), h = Display.metrics.line_height;
    const void *data = data_of(channel);
    int selectable = 0;
    if (is_swash_input(channel)) {
        GUI_CreateLabelBox(&r.plain_name, 0, top, NAME_W, h, &Display.label[LABEL_DEFAULT], MIXPAGE_ChanNameProtoCB,
                           nullptr, data);
    } else {
        GUI_CreateButtonPlateText(&r.name, 0, top, NAME_W, h, &Display.label[LABEL_BUTTON], MIXPAGE_ChanNameProtoCB,
                                  name_pressed, data);
        selectable++;
    }
    GUI_CreateButtonPlateText(&r.kind, TEMPLATE_X, top, TEMPLATE_W, h, &Display.label[LABEL_BUTTON], template_text,
                              template_pressed, data);
    selectable++;
    GUI_CreateLabelBox(&r.source, SOURCE_X, top, SOURCE_W, h, &Display.label[LABEL_DEFAULT], source_text, nullptr,
                       data);
    return selectable;
}

GuiObject *list_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return nullptr;
    ListRow &r = objs().rows[relrow];
    const bool named = r.name.header.flags & OBJ_USED;
    if (col == 0) return named ? &r.name.header : &r.kind.header;
    return col == 1 && named ? &r.kind.header : nullptr;
}

// ---- Channel reorder -----------------------------------------------------------------------------

const char *reorder_text(uint8_t id) {
    return MIXPAGE_ChanName(tempstring, sizeof tempstring, channel_of_row(id - 1));
}

// Moves every channel of the list to the place it has in order (count places): its mixers (in
// their order), its template, its limit (an output place that gets a virtual channel gets the
// default limit) and its name (virtual places). Channels the list does not show stay as they
// are. 0, with the model unchanged, when the copies would not fit the mixer list.
int apply_order(const uint8_t *order, int count) {
    static Mixer before[NUM_MIXERS];
    static Mixer after[NUM_MIXERS];
    memcpy(before, Model.mixers, sizeof before);
    const int rows = list_rows() < count ? list_rows() : count;
    bool listed[NUM_CHANNELS] = {};
    for (int p = 0; p < rows; p++) listed[channel_of_row(p)] = true;

    int n = 0;
    for (const Mixer &m : before)
        if (m.src && m.dest < NUM_CHANNELS && !listed[m.dest]) after[n++] = m;
    for (int p = 0; p < rows; p++) {
        const unsigned from = channel_of_row(order[p] - 1), to = channel_of_row(p);
        for (const Mixer &m : before) {
            if (!m.src || m.dest != from) continue;
            if (n == NUM_MIXERS) return 0;
            after[n] = m;
            after[n++].dest = static_cast<uint8_t>(to);
        }
    }

    uint8_t templates[NUM_CHANNELS];
    Limit limits[NUM_OUT_CHANNELS];
    char names[NUM_VIRT_CHANNELS][VIRT_NAME_SIZE];
    memcpy(templates, Model.templates, sizeof templates);
    memcpy(limits, Model.limits, sizeof limits);
    memcpy(names, Model.virtname, sizeof names);
    for (int p = 0; p < rows; p++) {
        const unsigned from = channel_of_row(order[p] - 1), to = channel_of_row(p);
        if (to >= NUM_CHANNELS) continue;
        const bool known = from < NUM_CHANNELS;
        Model.templates[to] = known ? templates[from] : static_cast<uint8_t>(MIXERTEMPLATE_NONE);
        if (to < NUM_OUT_CHANNELS) {
            if (known && from < NUM_OUT_CHANNELS) {
                Model.limits[to] = limits[from];
            } else {
                Model.limits[to] = Limit{};
                MIXER_SetDefaultLimit(&Model.limits[to]);
            }
        } else {
            char *name = Model.virtname[to - NUM_OUT_CHANNELS];
            if (known && from >= NUM_OUT_CHANNELS)
                memcpy(name, names[from - NUM_OUT_CHANNELS], VIRT_NAME_SIZE);
            else
                memset(name, 0, VIRT_NAME_SIZE);
        }
    }
    memset(after + n, 0, (NUM_MIXERS - n) * sizeof(Mixer));
    memcpy(Model.mixers, after, sizeof after);
    MIXER_SetMixers(nullptr, 0);
    return 1;
}

void reorder_done(const uint8_t *order, uint8_t count) {
    if (order && !apply_order(order, count))
        PAGE_ReportProblem("Too many mixers: the channels keep their order");
    MIXPAGE_ShowList();
}

void reorder_channels() {
    remember_row();
    MixerPageState &s = MIXPAGE_State();
    s.screen = MIXSCREEN_OTHER;
    const GuiScrollable &list = objs().list;
    int selected = list.cur_row;
    for (int n = 0; n < list.visible_rows && n < PAGE_LIST_ROWS; n++) {
        const ListRow &r = objs().rows[n];
        if (objSELECTED == &r.name.header || objSELECTED == &r.kind.header) selected = list.cur_row + n;
    }
    PAGE_ShowReorderList(s.order, static_cast<uint8_t>(list_rows()), static_cast<uint8_t>(selected), 0, reorder_text,
                         reorder_done);
}

void chantest_closed(int8_t) {
    show_chantest = false;
    PAGE_MixerInit(-1);
}

void show_monitor() {
    remember_row();
    show_chantest = true;
    PAGE_ChantestModal(chantest_closed, 0);
}

unsigned list_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (flags & BUTTON_EV_RELEASE) return (buttons & BUTTON_MASK(BUT_EXIT)) != 0;
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    if ((flags & BUTTON_EV_LONGPRESS) && (buttons & BUTTON_MASK(BUT_RIGHT))) {
        reorder_channels();
        return 1;
    }
    if ((flags & BUTTON_EV_LONGPRESS) && (buttons & BUTTON_MASK(BUT_LEFT))) {
        show_monitor();
        return 1;
    }
    return 0;
}

// A limit the limit editor changed reaches the model (and the editor's title shows the reversal).
void write_pending_limit() {
    MixerPageState &s = MIXPAGE_State();
    if (!s.limit_changed) return;
    MIXER_SetLimit(s.setup.channel, &s.setup.limit);
    s.limit_changed = 0;
    if (s.screen != MIXSCREEN_LIMITS) return;
    MIXPAGE_ChanName(s.title, sizeof s.title, s.setup.channel);
    PAGE_RedrawHeader();
}
}  // namespace

MixerPageState &MIXPAGE_State(void) { return PAGE_Mem<MixerPageState>(); }

const char *MIXPAGE_ChanName(char *buf, int size, unsigned channel) {
    char name[INPUT_NAME_SIZE];
    static const char *const swash_inputs[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("COL")};
    if (channel >= NUM_CHANNELS) {
        buf[0] = 0;
        return buf;
    }
    if (is_swash_input(channel)) {
        tfp_snprintf(buf, size, "%s-%s", _tr("CYC"), _tr(swash_inputs[channel - NUM_OUT_CHANNELS]));
        return buf;
    }
    const uint8_t *order = PROTOCOL_StickOrder(Model.protocol);
    // Without the HOLD and FMODE switches the fifth stick-order entry has nothing to name.
    const bool no_extra_switches = INPUT_IsMissing(INP_HOLD0) && INPUT_IsMissing(INP_HOLD1) &&
                                   INPUT_IsMissing(INP_FMOD0) && INPUT_IsMissing(INP_FMOD1);
    const unsigned named = no_extra_switches ? STICK_ORDER_CHANNELS - 1 : STICK_ORDER_CHANNELS;
    if (order && channel < named) {
        tfp_snprintf(buf, size, "%s%d-%s", reversed(channel) ? "!" : "", static_cast<int>(channel + 1),
                     INPUT_SourceNameAbbrevSwitch(name, order[channel]));
        return buf;
    }
    tfp_snprintf(buf, size, "%s%s", reversed(channel) ? "!" : "",
                 INPUT_SourceName(name, SRC_CHANNEL_FIRST + channel));
    return buf;
}

const char *MIXPAGE_ChannelNameCB(GuiObject *, const void *data) {
    const unsigned channel = channel_of(data);
    if (channel >= NUM_CHANNELS) return "";
    return INPUT_SourceName(tempstring, SRC_CHANNEL_FIRST + channel);
}

const char *MIXPAGE_ChanNameProtoCB(GuiObject *, const void *data) {
    return MIXPAGE_ChanName(tempstring, sizeof tempstring, channel_of(data));
}

void MIXPAGE_ShowList(void) {
    write_pending_limit();
    MIXPAGE_State().screen = MIXSCREEN_LIST;
    GUI_SelectionNotify(nullptr);
    PAGE_StartPage(_tr("Mixer    Reorder:Hold R+"), list_buttons);
    GuiScrollable &list = objs().list;
    PAGE_CreateList(&list, list_rows(), list_row, list_object, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list, current_selected));
}

// arg > 0: that row first; otherwise the row left last.
void PAGE_MixerInit(int8_t arg) {
    show_chantest = false;
    MixerPageState &s = MIXPAGE_State();
    s = MixerPageState{};
    if (arg > 0) current_selected = static_cast<uint16_t>(arg << 8);
    MIXPAGE_ShowList();
}

void PAGE_MixerEvent(void) {
    if (show_chantest) {
        PAGE_ChantestEvent();
        return;
    }
    write_pending_limit();
    if (MIXPAGE_State().screen == MIXSCREEN_EDITOR) MIXPAGE_EditorEvent();
}

void PAGE_MixerExit(void) {
    if (show_chantest) return;
    write_pending_limit();
    if (MIXPAGE_State().screen == MIXSCREEN_LIST) remember_row();
}
