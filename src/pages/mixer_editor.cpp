// The mixer editor of one channel: a template selector and "Save" beside the channel's name, and
// the rows of its template kind beside a graph of the mixer edited (and, for "Complex", a bar of
// the channel's output). It edits copies of the channel's limit and mixers in the mixer page's
// state; "Save" (or a long Enter, which stays) writes them into the model, Exit drops them.
#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/bargraph.h"
#include "gui/button.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"
#include "mixer/curves.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/trims.h"
#include "pages/curve_editor.h"
#include "pages/dialogs.h"
#include "pages/mixer_page.h"
#include "pages/reorder_list.h"

namespace {
constexpr int TEMPLATE_X = 46, TEMPLATE_W = 46, SAVE_X = 94, SAVE_W = 34;
constexpr int GRAPH_X = 77, GRAPH_Y = 16, GRAPH_SIZE = 48;
constexpr int BAR_X = 70, BAR_Y = 15, BAR_W = 5, BAR_H = 48;
constexpr int SHORT_LABEL_X = 17;  // the selector after a short label ("Src", "Mux")
constexpr int32_t FULL = 10000;    // 100 %
constexpr int32_t GRAPH_MAX = 12500;
constexpr int PERCENT_MAX = 125;  // scale and offset
constexpr unsigned INPUT_THRESHOLD = 100;  // input movement that redraws the graphs
constexpr uint8_t CURRENT = 0xff;  // a row's mixer: the one the complex view edits

struct EditorObjs {
    GuiTextSelect kind;
    GuiButton save;
    PageList list;
    GuiXYGraph graph;
    GuiBarGraph bar;
};

enum RowKind : uint8_t { ROW_SOURCE, ROW_SWITCH, ROW_CURVE, ROW_SCALE, ROW_OFFSET, ROW_COUNT, ROW_PAGE, ROW_MUX, ROW_TRIM };

struct RowDef {
    RowKind kind;
    uint8_t mixer;        // index into the copies, or CURRENT
    uint8_t source_slot;  // source and switch rows: their PageSource in the state
    const char *label;    // null: made by the row ("Scale%s", the trim button)
};
constexpr RowDef simple_rows[] = {{ROW_SOURCE, 0, 0, _tr_noop("Src")},
                                   {ROW_CURVE, 0, 0, _tr_noop("Curve")},
                                   {ROW_SCALE, 0, 0, _tr_noop("Scale")},
                                   {ROW_OFFSET, 0, 0, _tr_noop("Offset")}};
constexpr RowDef expo_rows[] = {
    {ROW_SOURCE, 0, 0, _tr_noop("Src")},     {ROW_CURVE, 0, 0, _tr_noop("High-Rate")}, {ROW_SCALE, 0, 0, nullptr},
    {ROW_SWITCH, 1, 1, _tr_noop("Switch1")}, {ROW_CURVE, 1, 0, _tr_noop("Mid-Rate")},  {ROW_SCALE, 1, 0, nullptr},
    {ROW_SWITCH, 2, 2, _tr_noop("Switch2")}, {ROW_CURVE, 2, 0, _tr_noop("Low-Rate")},  {ROW_SCALE, 2, 0, nullptr}};
constexpr RowDef complex_rows[] = {
    {ROW_COUNT, CURRENT, 0, _tr_noop("Mixers")}, {ROW_PAGE, CURRENT, 0, _tr_noop("Page")},
    {ROW_SWITCH, CURRENT, 0, _tr_noop("Switch")}, {ROW_MUX, CURRENT, 0, _tr_noop("Mux")},
    {ROW_SOURCE, CURRENT, 1, _tr_noop("Src")},   {ROW_CURVE, CURRENT, 0, _tr_noop("Curve")},
    {ROW_SCALE, CURRENT, 0, _tr_noop("Scale")},  {ROW_OFFSET, CURRENT, 0, _tr_noop("Offset")},
    {ROW_TRIM, CURRENT, 0, nullptr}};

// What a template kind shows: its rows in a list beside the graph.
struct View {
    const RowDef *rows;
    uint8_t count;
    uint8_t width;  // of the list, its scroll bar included
    uint8_t value_x, value_w;
    bool bar;  // the channel's output beside the graph
};
constexpr View simple_view{simple_rows, sizeof simple_rows / sizeof simple_rows[0], 76, 31, 41, false};
constexpr View expo_view{expo_rows, sizeof expo_rows / sizeof expo_rows[0], 76, 35, 37, false};
constexpr View complex_view{complex_rows, sizeof complex_rows / sizeof complex_rows[0], BAR_X - 1, 31, 34, true};

constexpr const char *mux_names[MUX_LAST] = {_tr_noop("replace"), _tr_noop("mult"), _tr_noop("add"), _tr_noop("max"),
                                             _tr_noop("min"),     _tr_noop("delay"), _tr_noop("beep")};
constexpr const char *scale_parts[] = {"", "1", "2"};  // the expo view's rates

MixerPageState &state() { return MIXPAGE_State(); }
EditorObjs &objs() { return PAGE_Objects<EditorObjs>(); }
uint8_t kind() { return state().setup.template_kind; }
// Only a heli has the cyclic kinds.
unsigned last_kind() { return Model.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC3 : MIXERTEMPLATE_COMPLEX; }

const View *view() {
    switch (kind()) {
        case MIXERTEMPLATE_SIMPLE: return &simple_view;
        case MIXERTEMPLATE_EXPO_DR: return &expo_view;
        case MIXERTEMPLATE_COMPLEX: return &complex_view;
        default: return nullptr;
    }
}

uint8_t index_of(uint8_t mixer) {
    const uint8_t i = mixer == CURRENT ? state().cur_mixer : mixer;
    return i < PAGE_SETUP_MIXERS ? i : 0;
}
Mixer &mixer_at(uint8_t mixer) { return state().setup.mixer[index_of(mixer)]; }
uint8_t mixer_of(const void *data) { return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(data)); }
void *data_of(uint8_t mixer) { return reinterpret_cast<void *>(static_cast<uintptr_t>(mixer)); }

// A rate of the expo and dual-rate view that uses the high-rate curve.
bool linked(uint8_t mixer) {
    const uint8_t i = index_of(mixer);
    return kind() == MIXERTEMPLATE_EXPO_DR && i >= 1 && i <= 2 && (state().link_curves & (1 << (i - 1)));
}

// Sets the copies up as the template kind needs them (after every change).
void build_mixers() {
    MixerSetup &setup = state().setup;
    Mixer *m = setup.mixer;
    switch (kind()) {
        case MIXERTEMPLATE_SIMPLE:
            m[0].sw = 0;
            m[0].mux = MUX_REPLACE;
            setup.num_mixers = 1;
            break;
        case MIXERTEMPLATE_EXPO_DR:
            m[0].sw = 0;
            m[0].mux = MUX_REPLACE;
            m[0].offset = 0;
            setup.num_mixers = 1;
            for (uint8_t r = 1; r <= 2; r++) {
                m[r].src = m[0].src;
                m[r].dest = m[0].dest;
                m[r].mux = MUX_REPLACE;
                m[r].offset = 0;
                m[r].apply_trim = m[0].apply_trim;
                if (linked(r)) m[r].curve = m[0].curve;
                if (m[r].sw) setup.num_mixers++;
            }
            break;
        case MIXERTEMPLATE_COMPLEX: setup.num_mixers = state().num_complex; break;
        default: setup.num_mixers = 0; break;
    }
}

// The set-up as it is saved: the expo and dual-rate view keeps the rates whose switch is set.
MixerSetup saved_setup() {
    build_mixers();
    const MixerSetup &setup = state().setup;
    MixerSetup out = setup;
    if (kind() == MIXERTEMPLATE_EXPO_DR) {
        int n = 0;
        for (int r = 0; r < 3; r++)
            if (r == 0 || setup.mixer[r].sw) out.mixer[n++] = setup.mixer[r];
        out.num_mixers = static_cast<uint8_t>(n);
    }
    return out;
}

bool save() {
    const MixerSetup out = saved_setup();
    if (PAGE_SaveMixerSetup(&out)) return true;
    BUTTON_InterruptLongPress();
    PAGE_ReportProblem("Too many mixers: the channel is not saved");
    return false;
}

// ---- Graphs --------------------------------------------------------------------------------------

int32_t graph_curve(int32_t x, const void *) {
    return MIXPAGE_EvalMixer(x, &mixer_at(state().graph_mixer), -GRAPH_MAX, GRAPH_MAX);
}

// The cursor: where the source is now.
bool graph_point(int32_t *x, int32_t *y, uint8_t index, const void *) {
    if (index) return false;
    const Mixer &m = mixer_at(state().graph_mixer);
    int32_t v = MIXER_GetInputs()[SRC_NUM(m.src) < NUM_SOURCES ? SRC_NUM(m.src) : 0];
    v = v > FULL ? FULL : v < -FULL ? -FULL : v;
    *x = v;
    *y = MIXPAGE_EvalMixer(v, &m, -GRAPH_MAX, GRAPH_MAX);
    return true;
}

// The channel's output with the edits: every other channel's mixers, then the copies, then the
// copy of the limit.
int32_t channel_bar(const void *) {
    const MixerSetup &setup = state().setup;
    int32_t values[NUM_SOURCES];
    memcpy(values, MIXER_GetInputs(), sizeof values);
    for (const Mixer &model_mixer : Model.mixers) {
        if (!model_mixer.src) break;
        if (model_mixer.dest == setup.channel) continue;
        Mixer m = model_mixer;
        MIXER_ApplyMixer(&m, values, nullptr);
    }
    for (int i = 0; i < setup.num_mixers && i < PAGE_SETUP_MIXERS; i++) {
        Mixer m = setup.mixer[i];
        MIXER_ApplyMixer(&m, values, nullptr);
    }
    const int32_t v = MIXER_ApplyLimits(setup.channel, &setup.limit, values, nullptr, APPLY_ALL);
    return v > FULL ? FULL : v < -FULL ? -FULL : v;
}

// ---- Rows ----------------------------------------------------------------------------------------

void view_changed();

void source_changed(void *) { view_changed(); }

const char *print_int(int v) {
    tfp_snprintf(tempstring, sizeof tempstring, "%d", v);
    return tempstring;
}

// Steps a value of the copies; true when it changed.
template <typename Field>
bool step_field(Field *field, int min, int max, int8_t step, uint32_t big_step) {
    uint8_t changed = 0;
    const int v = GUI_TextSelectHelper(*field, min, max, step, 1, big_step, &changed);
    *field = static_cast<Field>(v);
    return changed;
}

const char *curve_value(GuiObject *, int8_t step, void *data) {
    if (linked(mixer_of(data))) return _tr("Linked");
    Curve &c = mixer_at(mixer_of(data)).curve;
    uint8_t type = c.type;
    if (step_field(&type, CURVE_NONE, CURVE_LAST - 1, step, 1)) {
        c.type = type & 0x7f;
        view_changed();
    }
    return CURVE_GetName(tempstring, &c);
}

void show_editor(uint16_t position, bool fresh);
void curve_closed() { show_editor(state().editor_position, false); }
void curve_save_all() { save(); }

void curve_pressed(GuiObject *, void *data) {
    const uint8_t i = mixer_of(data);
    Mixer &m = mixer_at(i);
    if (linked(i) || m.curve.type <= CURVE_FIXED) return;
    MixerPageState &s = state();
    s.editor_position = PAGE_ListPosition(&objs().list);
    s.screen = MIXSCREEN_OTHER;
    MIXPAGE_EditCurves(&m.curve, curve_closed, SRC_IS_INVERTED(m.src), curve_save_all);
}

const char *scale_value(GuiObject *, int8_t step, void *data) {
    Mixer &m = mixer_at(mixer_of(data));
    if (step_field(&m.scalar, -PERCENT_MAX, PERCENT_MAX, step, 5)) view_changed();
    return print_int(m.scalar);
}

const char *offset_value(GuiObject *, int8_t step, void *data) {
    Mixer &m = mixer_at(mixer_of(data));
    if (step_field(&m.offset, -PERCENT_MAX, PERCENT_MAX, step, 5)) view_changed();
    return print_int(m.offset);
}

const char *scale_label(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, _tr_format("Scale%s"), scale_parts[index_of(mixer_of(data)) % 3]);
    return tempstring;
}

const char *rate_label(GuiObject *, const void *data) {
    return _tr(index_of(mixer_of(data)) == 1 ? "Mid-Rate" : "Low-Rate");
}

// Enter on a rate's button links its curve to the high rate or unlinks it (which keeps the curve
// it had); a rate without a switch has nothing to link.
void rate_pressed(GuiObject *, const void *data) {
    const uint8_t i = index_of(mixer_of(data));
    if (!mixer_at(i).sw) return;
    state().link_curves ^= static_cast<uint8_t>(1 << (i - 1));
    view_changed();
}

const char *count_value(GuiObject *, int8_t step, void *) {
    MixerPageState &s = state();
    if (step_field(&s.num_complex, s.cur_mixer + 1, PAGE_SETUP_MIXERS, step, 1)) view_changed();
    return print_int(s.num_complex);
}

const char *page_value(GuiObject *, int8_t step, void *) {
    MixerPageState &s = state();
    if (step_field(&s.cur_mixer, 0, s.num_complex - 1, step, 1)) {
        s.graph_mixer = s.cur_mixer;
        view_changed();
    }
    return print_int(s.cur_mixer + 1);
}

const char *mixer_text(uint8_t id) {
    if (id == REORDER_NEW) return _tr("New");
    tfp_snprintf(tempstring, sizeof tempstring, "%s %d", _tr("Mixer"), id);
    return tempstring;
}

// The mixers in their new order; an inserted one is an empty mixer of the channel.
void mixers_reordered(const uint8_t *order, uint8_t count) {
    MixerPageState &s = state();
    if (order && count) {
        Mixer before[PAGE_SETUP_MIXERS];
        memcpy(before, s.setup.mixer, sizeof before);
        const uint8_t cur = s.cur_mixer;
        s.cur_mixer = static_cast<uint8_t>(cur < count ? cur : count - 1);
        bool followed = false;
        for (int i = 0; i < PAGE_SETUP_MIXERS; i++) {
            const uint8_t id = i < count ? order[i] : 0;
            Mixer &m = s.setup.mixer[i];
            if (id >= 1 && id <= PAGE_SETUP_MIXERS) {
                m = before[id - 1];
                if (id == cur + 1 && !followed) {
                    s.cur_mixer = static_cast<uint8_t>(i);
                    followed = true;
                }
            } else {
                m = Mixer{};
                m.apply_trim = 1;
                MIXER_InitMixer(&m, s.setup.channel);
                if (id == REORDER_NEW) m.src = 1;
            }
        }
        s.num_complex = count;
        s.graph_mixer = s.cur_mixer;
    }
    show_editor(s.editor_position, false);
}

void page_pressed(GuiObject *, void *) {
    MixerPageState &s = state();
    s.editor_position = PAGE_ListPosition(&objs().list);
    s.screen = MIXSCREEN_OTHER;
    PAGE_ShowReorderList(s.order, s.num_complex, s.cur_mixer, PAGE_SETUP_MIXERS, mixer_text, mixers_reordered);
}

const char *mux_value(GuiObject *, int8_t step, void *data) {
    Mixer &m = mixer_at(mixer_of(data));
    uint8_t mux = m.mux < MUX_LAST ? m.mux : static_cast<uint8_t>(MUX_REPLACE);
    if (step_field(&mux, MUX_REPLACE, MUX_LAST - 1, step, 1)) {
        m.mux = mux & 0x0f;
        view_changed();
    }
    return _tr(mux_names[mux]);
}

const char *trim_text(GuiObject *, const void *data) {
    return mixer_at(mixer_of(data)).apply_trim ? _tr("Trim") : _tr("No Trim");
}

void trim_pressed(GuiObject *, const void *data) {
    Mixer &m = mixer_at(mixer_of(data));
    m.apply_trim = !m.apply_trim;
    view_changed();
}

void editor_row(int absrow, PageListRow *row, void *) {
    const View *v = view();
    if (!v || absrow < 0 || absrow >= v->count) return;
    const RowDef &d = v->rows[absrow];
    Mixer &m = mixer_at(d.mixer);
    row->label = d.label ? _tr(d.label) : nullptr;
    row->data = data_of(d.mixer);
    switch (d.kind) {
        case ROW_SOURCE:
        case ROW_SWITCH: {
            PageSource &source = state().sources[d.source_slot];
            source = PageSource{d.kind == ROW_SOURCE ? &m.src : &m.sw, source_changed, nullptr};
            row->data = &source;
            row->value_cb = PAGE_SourceValue;
            row->input_cb = PAGE_SourceInput;
            row->press_cb = PAGE_SourceInvert;
            if (d.kind == ROW_SOURCE) row->value_x = SHORT_LABEL_X;
            break;
        }
        case ROW_CURVE:
            row->lines = 2;
            row->value_cb = curve_value;
            row->press_cb = curve_pressed;
            row->disabled = linked(d.mixer);
            if (kind() == MIXERTEMPLATE_EXPO_DR && d.mixer > 0) {
                row->label = nullptr;
                row->label_cb = rate_label;
                row->label_press = rate_pressed;
                row->label_disabled = !m.sw;
            }
            break;
        case ROW_SCALE:
            row->value_cb = scale_value;
            if (!d.label) row->label_cb = scale_label;
            break;
        case ROW_OFFSET: row->value_cb = offset_value; break;
        case ROW_COUNT: row->value_cb = count_value; break;
        case ROW_PAGE:
            row->value_cb = page_value;
            row->press_cb = page_pressed;
            break;
        case ROW_MUX:
            row->value_cb = mux_value;
            row->value_x = SHORT_LABEL_X;
            break;
        case ROW_TRIM:
            row->label_cb = trim_text;
            row->label_press = trim_pressed;
            break;
    }
}

// The rows of the view: the complex view's last row, the trim button, only for a source that a
// trim acts on.
int row_count() {
    const View *v = view();
    if (!v) return 0;
    if (kind() == MIXERTEMPLATE_COMPLEX && !MIXER_SourceHasTrim(SRC_NUM(mixer_at(CURRENT).src))) return v->count - 1;
    return v->count;
}

// After every change: the copies built again, the rows and the graphs redrawn. A change of the
// rows themselves waits for the page event (the selector stepped must not go from under it).
void view_changed() {
    build_mixers();
    MIXPAGE_RedrawGraphs();
    PAGE_ListRefresh(&objs().list);
    if (row_count() != objs().list.scrollable.item_count) state().rebuild = 1;
}

// The expo and dual-rate view's graph shows the rate whose rows have the focus.
void focus_changed(GuiObject *) {
    if (state().screen != MIXSCREEN_EDITOR || kind() != MIXERTEMPLATE_EXPO_DR) return;
    const int row = PAGE_ListFocusedRow(&objs().list);
    if (row < 0) return;
    const uint8_t rate = expo_rows[row].mixer;
    if (rate == state().graph_mixer) return;
    state().graph_mixer = rate;
    MIXPAGE_RedrawGraphs();
}

// The view of the template kind under the title row; the focus goes to position in its list, or
// stays where it is (on the template selector) with keep_focus.
void show_view(uint16_t position, bool keep_focus) {
    EditorObjs &o = objs();
    GuiObject *focus = objSELECTED;
    GuiObject *parts[] = {&o.list.scrollable.header, &o.graph.header, &o.bar.header};
    for (GuiObject *part : parts)
        if (part->flags & OBJ_USED) GUI_RemoveObj(part);
    MixerPageState &s = state();
    if (s.cur_mixer >= s.num_complex) s.cur_mixer = 0;
    if (kind() != MIXERTEMPLATE_COMPLEX) s.graph_mixer = 0;
    if (kind() == MIXERTEMPLATE_COMPLEX) s.graph_mixer = s.cur_mixer;
    s.rebuild = 0;
    build_mixers();
    const View *v = view();
    if (!v) {
        GUI_SetSelected(&o.kind.header);
        return;
    }
    PAGE_ShowLabelList(&o.list, row_count(), v->value_x, v->value_w, editor_row, nullptr, position, v->width);
    if (v->bar)
        GUI_CreateBarGraph(&o.bar, BAR_X, BAR_Y, BAR_W, BAR_H, -FULL, FULL, BAR_VERTICAL, channel_bar, nullptr);
    GUI_CreateXYGraph(&o.graph, GRAPH_X, GRAPH_Y, GRAPH_SIZE, GRAPH_SIZE, -FULL, -GRAPH_MAX, FULL, GRAPH_MAX, 0, 0,
                      graph_curve, graph_point, nullptr, nullptr);
    if (keep_focus && focus && (focus->flags & OBJ_USED)) GUI_SetSelected(focus);
    focus_changed(objSELECTED);
}

const char *kind_value(GuiObject *, int8_t step, void *) {
    MixerPageState &s = state();
    uint8_t changed = 0;
    s.setup.template_kind = static_cast<uint8_t>(
        GUI_TextSelectHelper(s.setup.template_kind, MIXERTEMPLATE_NONE, last_kind(), step, 1, 1, &changed));
    if (changed) MIXPAGE_ChangeTemplate(1);
    return MIXER_TemplateName(s.setup.template_kind);
}

void save_pressed(GuiObject *, const void *) {
    if (save()) MIXPAGE_ShowList();
}

const char *save_text(GuiObject *, const void *) { return _tr("Save"); }

unsigned editor_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (flags & BUTTON_EV_RELEASE) return (buttons & BUTTON_MASK(BUT_EXIT)) != 0;
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        MIXPAGE_ShowList();
        return 1;
    }
    if ((flags & BUTTON_EV_LONGPRESS) && (buttons & BUTTON_MASK(BUT_ENTER))) {
        save();
        PAGE_CancelTouch();
        return 1;
    }
    return 0;
}

// The copies of channel's limit, template and mixers.
void copy_channel(unsigned channel) {
    MixerPageState &s = state();
    MixerSetup &setup = s.setup;
    setup.channel = static_cast<uint8_t>(channel);
    MIXER_GetLimit(channel, &setup.limit);
    for (Mixer &m : setup.mixer) {
        m = Mixer{};
        m.apply_trim = 1;
        MIXER_InitMixer(&m, channel);
    }
    s.num_read = static_cast<uint8_t>(MIXER_GetMixers(channel, setup.mixer, PAGE_SETUP_MIXERS));
    setup.template_kind = static_cast<uint8_t>(MIXER_GetTemplate(channel));
    if (setup.template_kind > last_kind()) setup.template_kind = MIXERTEMPLATE_NONE;
    s.link_curves = LINK_MID_RATE | LINK_LOW_RATE;
    if (setup.template_kind == MIXERTEMPLATE_EXPO_DR && s.num_read > 1) {
        for (int r = 1; r <= 2; r++)
            if (memcmp(&setup.mixer[r].curve, &setup.mixer[0].curve, sizeof(Curve)) != 0)
                s.link_curves &= static_cast<uint8_t>(~(1 << (r - 1)));
    }
    s.num_complex = static_cast<uint8_t>(s.num_read ? s.num_read : 1);
    s.cur_mixer = 0;
    s.graph_mixer = 0;
    memcpy(s.raw, MIXER_GetInputs(), sizeof s.raw);
    MIXPAGE_ChanName(s.title, sizeof s.title, channel);
}

// The editor on the copies; fresh: just opened, the focus on the template selector; else back
// from a screen it opened, the focus on the list's row position.
void show_editor(uint16_t position, bool fresh) {
    MixerPageState &s = state();
    s.screen = MIXSCREEN_EDITOR;
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_SetActionCB(editor_buttons);
    GUI_SelectionNotify(focus_changed);
    PAGE_ShowHeader(s.title);
    EditorObjs &o = objs();
    const uint16_t widget_h = Display.metrics.header_widget_height;
    GUI_CreateTextSelectPlate(&o.kind, TEMPLATE_X, 0, TEMPLATE_W, widget_h, &Display.label[LABEL_TEXTSEL], nullptr,
                              kind_value, nullptr);
    GUI_CreateButtonPlateText(&o.save, SAVE_X, 0, SAVE_W, widget_h, &Display.label[LABEL_BUTTON], save_text,
                              save_pressed, nullptr);
    GUI_SetSelected(&o.kind.header);
    show_view(position, fresh);
}
}  // namespace

int32_t MIXPAGE_EvalMixer(int32_t x, const Mixer *m, int32_t min, int32_t max) {
    const int32_t in = SRC_IS_INVERTED(m->src) ? -x : x;
    int32_t v = CURVE_Evaluate(in, &m->curve);
    v = v * m->scalar / 100 + m->offset * 100;
    return v < min ? min : v > max ? max : v;
}

void MIXPAGE_EditMixers(unsigned channel) {
    if (channel >= NUM_CHANNELS) return;
    copy_channel(channel);
    show_editor(0, true);
}

void MIXPAGE_ChangeTemplate(int rebuild) {
    if (rebuild)
        show_view(0, true);
    else
        view_changed();
}

void MIXPAGE_RedrawGraphs(void) {
    EditorObjs &o = objs();
    if (o.graph.header.flags & OBJ_USED) _GUI_Redraw(&o.graph.header);
    if (o.bar.header.flags & OBJ_USED) _GUI_Redraw(&o.bar.header);
}

void MIXPAGE_EditorEvent(void) {
    MixerPageState &s = state();
    if (s.rebuild) {
        // The view again, its rows' count changed; the focus where it was.
        PageList &list = objs().list;
        const uint16_t position = PAGE_ListPosition(&list);
        const bool in_list = position != 0xffff;
        show_view(in_list ? position : static_cast<uint16_t>(list.scrollable.cur_row << 8), !in_list);
    }
    if (MIXER_GetCachedInputs(s.raw, INPUT_THRESHOLD)) MIXPAGE_RedrawGraphs();
}
