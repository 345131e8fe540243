// What the pages of the standard mixer mode share: the role mixers they edit in place, the names
// of flight modes and channels, and the shapes they repeat (the page of a model that does not fit,
// rows of label and selector below the header, the graph of a role mixer).
//
// These pages edit the model at once: limits, swash fields and the values inside the role mixers
// that the standard mode arranges (one "replace" mixer per position of the role's switch).
#pragma once

#include <stdint.h>

#include "config/model.h"
#include "gui/label.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"
#include "mixer/inputs.h"
#include "pages/page_helpers.h"

// Mixers of one role: three switch positions and the pitch's hold mixer.
constexpr unsigned STD_MAX_ROLE_MIXERS = 4;
// The largest dual rate, in percent.
constexpr int MAX_SCALAR = 125;

// References to the first max mixers (in list order) that have a source and go to channel; the
// entries of out after them, up to max, become null. Returns how many were found.
unsigned STDMIX_GetMixers(Mixer **out, unsigned channel, unsigned max);
// "Normal" (0), "Idle Up 1", "Idle Up 2", "Thr hold" (any other), translated.
const char *STDMIX_ModeName(unsigned mode);
// The row label of channel index (a label's text callback; data is the index): its number and the
// stick of the protocol's stick order on the first channels, else GEAR, PIT or AUX<n>.
const char *STDMIX_channelname_cb(GuiObject *obj, const void *data);
// The mixer's output for input x: its curve (of -x for an inverted source), scale and offset,
// within min..max.
int32_t STDMIX_EvalMixerCb(int32_t x, const Mixer *mixer, int32_t max, int32_t min);

// Row data of the callbacks: an index as the opaque pointer and back.
inline void *STDPAGE_Data(int index) { return reinterpret_cast<void *>(static_cast<intptr_t>(index)); }
inline int STDPAGE_Index(const void *data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// A value stepped as the standard pages step them: one unit a press, fast units while held, into
// min..max; without a step (a draw) the value stays as it is, in range or not.
int32_t STDPAGE_Step(int32_t value, int32_t min, int32_t max, int8_t step, uint8_t *changed, uint32_t fast = 5);
// The number in tempstring with the format (one int conversion).
const char *STDPAGE_Print(const char *format, int value);

// The page of a role whose mixers do not fit its switch: only "Invalid model ini!" (in the page's
// label message), and Exit.
void STDPAGE_ShowInvalid(GuiLabel *message);

// Row index of a page of fixed rows: the label at (0, y), the selector at (value_x, y), with y
// one pixel below the header and a line apart. Returns the selector.
GuiObject *STDPAGE_ShowRow(PageLabelRow *row, int index, int value_x, int value_w, const char *label,
                           GuiStringCallback label_cb, GuiSelectValueCallback value_cb, void *data);

// A list row of a label and two selectors (a travel down and up, a rate and its expo).
struct StdPairRow {
    GuiLabel label;
    GuiTextSelect value[2];
};
// Selector col (0 or 1) of visible row relrow of the count rows, for a scrollable's object
// callback; null outside them.
GuiObject *STDPAGE_PairObject(StdPairRow *rows, int count, int relrow, int col);

// The graph of a role mixer beside its rows: 50 x 50 at (77, header_height), x -100..100 %, with the
// current point at the mixer's source. The record stays in the page memory with the graph.
struct StdGraph {
    Mixer *mixer;    // the mixer drawn; null draws nothing
    int32_t limit;   // the current point within -limit..limit
    uint8_t scaled;  // the curve times the mixer's scale (else the curve alone)
    int32_t inputs[NUM_INPUTS + 1];  // the inputs as last drawn
};
GuiObject *STDPAGE_CreateGraph(GuiXYGraph *obj, StdGraph *graph, int16_t y_range);
// Redraws a shown graph when an input moved by more than 1 %.
void STDPAGE_GraphEvent(GuiXYGraph *obj, StdGraph *graph);
