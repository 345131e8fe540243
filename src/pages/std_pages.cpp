/*
 * Holds the helpers the standard mixer pages call: finding a role's mixers, naming modes and
 * channels, stepping and printing values, and laying out rows, the invalid-model page and the
 * graph. Role mixers are handed out as pointers into Model.mixers, so a page writing through them
 * edits the model itself. Channel names and printed numbers share tempstring, so the next call
 * overwrites the last text. For a graph, a page fills a StdGraph, creates the widget on it, then
 * calls the event function to redraw it as inputs move.
 */
#include "pages/std_pages.h"

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gui/label.h"
#include "gui/textsel.h"
#include "mixer/curves.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"

namespace {
constexpr const char *mode_names[] = {_tr_noop("Normal"), _tr_noop("Idle Up 1"), _tr_noop("Idle Up 2"),
                                     _tr_noop("Thr hold")};
constexpr unsigned NUM_MODE_NAMES = sizeof mode_names / sizeof mode_names[0];

constexpr int GRAPH_X = 77, GRAPH_SIZE = 50;
constexpr int32_t FULL = 10000;
constexpr unsigned INPUT_MOVE = 100;  // 1 %

// Compared as a whole mask: the fifth channel loses its stick name only when all four of these
// inputs are missing.
constexpr uint32_t STOCK_SWITCHES = (1u << INP_HOLD0) | (1u << INP_HOLD1) | (1u << INP_FMOD0) | (1u << INP_FMOD1);

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t graph_curve(int32_t x, const void *data) {
    const StdGraph *g = static_cast<const StdGraph *>(data);
    if (!g->mixer) return 0;
    const int32_t y = CURVE_Evaluate(x, &g->mixer->curve);
    return g->scaled ? y * g->mixer->scalar / 100 : y;
}

bool graph_point(int32_t *x, int32_t *y, uint8_t index, const void *data) {
    const StdGraph *g = static_cast<const StdGraph *>(data);
    // Only index 0 gives a point, so a mixer has a single marker, and without a mixer there is
    // none.
    if (index || !g->mixer) return false;
    *x = clamp(MIXER_GetInputs()[SRC_NUM(g->mixer->src)], -FULL, FULL);
    *y = STDMIX_EvalMixerCb(*x, g->mixer, g->limit, -g->limit);
    return true;
}
}  // namespace

unsigned STDMIX_GetMixers(Mixer **out, unsigned channel, unsigned max) {
    unsigned count = 0;
    // The pointers stay tied to the list entries, so fetch them again after the mixer list is
    // rewritten, as the curves page does after MIXER_SetMixers.
    for (Mixer &m : Model.mixers)
        if (count < max && m.src && m.dest == channel) out[count++] = &m;
    for (unsigned k = count; k < max; k++) out[k] = nullptr;
    return count;
}

const char *STDMIX_ModeName(unsigned mode) { return _tr(mode_names[mode < NUM_MODE_NAMES ? mode : NUM_MODE_NAMES - 1]); }

const char *STDMIX_channelname_cb(GuiObject *, const void *data) {
    const int channel = STDPAGE_Index(data);
    // Without the stock switches the fifth channel is no stick of the order.
    const int sticks = (Transmitter.missing_inputs & STOCK_SWITCHES) == STOCK_SWITCHES ? 4 : 5;
    const uint8_t *order = PROTOCOL_StickOrder(Model.protocol);
    // Without a stick order the roles sit where the standard mode puts them then.
    if (!order && channel < 4) order = EATRG;
    if (order && channel >= 0 && channel < sticks) {
        char name[INPUT_NAME_SIZE];
        tfp_snprintf(tempstring, sizeof tempstring, "%d-%s", channel + 1,
                     INPUT_SourceNameAbbrevSwitch(name, order[channel]));
    } else if (channel == 4 || channel == 5) {
        tfp_snprintf(tempstring, sizeof tempstring, "%d-%s", channel + 1, _tr(channel == 4 ? "GEAR" : "PIT"));
    } else {
        // Index 6 gives "7-AUX2": the number counts from 1, while AUX counts from the channel
        // after PIT.
        tfp_snprintf(tempstring, sizeof tempstring, "%d-%s%d", channel + 1, _tr("AUX"), channel - 4);
    }
    return tempstring;
}

int32_t STDMIX_EvalMixerCb(int32_t x, const Mixer *mixer, int32_t max, int32_t min) {
    if (SRC_IS_INVERTED(mixer->src)) x = -x;
    int32_t y = CURVE_Evaluate(x, &mixer->curve);
    // The offset is in percent and y in hundredths of a percent, hence the 100. A curve value of
    // 5000 with scalar 125 and offset 10 gives 6250 + 1000 = 7250, and the limits apply only to
    // this sum.
    y = y * mixer->scalar / 100 + mixer->offset * 100;
    return clamp(y, min, max);
}

int32_t STDPAGE_Step(int32_t value, int32_t min, int32_t max, int8_t step, uint8_t *changed, uint32_t fast) {
    // Only a step changes the value: drawing a value outside the range (from a file) leaves it.
    if (!step) {
        if (changed) *changed = 0;
        return value;
    }
    return GUI_TextSelectHelper(value, min, max, step, 1, fast, changed);
}

const char *STDPAGE_Print(const char *format, int value) {
    tfp_snprintf(tempstring, sizeof tempstring, format, value);
    return tempstring;
}

void STDPAGE_ShowInvalid(GuiLabel *message) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(PAGE_ExitToMenu);
    // Old objects go before the message is created, otherwise the label would be removed with
    // them.
    PAGE_RemoveAllObjects();
    GUI_CreateLabelBox(message, 0, 10, 0, 0, &Display.label[LABEL_DEFAULT], nullptr, nullptr, _tr("Invalid model ini!"));
}

GuiObject *STDPAGE_ShowRow(PageLabelRow *row, int index, int value_x, int value_w, const char *label,
                           GuiStringCallback label_cb, GuiSelectValueCallback value_cb, void *data) {
    const int y = Display.metrics.header_height + 1 + index * Display.metrics.line_space;
    return PAGE_CreateLabelRow(row, y, value_x, value_w, label, label_cb, value_cb, nullptr, data);
}

GuiObject *STDPAGE_PairObject(StdPairRow *rows, int count, int relrow, int col) {
    // Bounds are checked before rows is indexed, so a row scrolled out of view gives null.
    if (relrow < 0 || relrow >= count || col < 0 || col > 1) return nullptr;
    return &rows[relrow].value[col].header;
}

GuiObject *STDPAGE_CreateGraph(GuiXYGraph *obj, StdGraph *graph, int16_t y_range) {
    // Drawn for the inputs as they are now; the event redraws it when they move.
    MIXER_GetCachedInputs(graph->inputs, 0);
    return GUI_CreateXYGraph(obj, GRAPH_X, Display.metrics.header_height, GRAPH_SIZE, GRAPH_SIZE,
                             static_cast<int16_t>(-FULL), static_cast<int16_t>(-y_range), static_cast<int16_t>(FULL),
                             y_range, 0, 0, graph_curve, graph_point, nullptr, graph);
}

void STDPAGE_GraphEvent(GuiXYGraph *obj, StdGraph *graph) {
    // The curves page's event also runs after STDPAGE_ShowInvalid, when no graph was created.
    if (!(obj->header.flags & OBJ_USED)) return;
    if (MIXER_GetCachedInputs(graph->inputs, INPUT_MOVE)) _GUI_Redraw(&obj->header);
}
