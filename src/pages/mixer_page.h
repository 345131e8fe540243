// The mixer page family (page 13, advanced mixer mode): the mixer list (mixer_page.cpp), the mixer
// editor of one channel (mixer_editor.cpp) and the limit editor of one output channel
// (limit_editor.cpp). They show one after the other over the same page and share one state in the
// page memory; the curve editor and the reorder list they open keep theirs apart (curve_editor.h,
// reorder_list.h).
//
// The mixer editor works on copies and writes them into the model only on "Save" (or a long Enter);
// the limit editor writes its copy into the model at the next page event after every change.
#pragma once

#include <stdint.h>

#include "config/model.h"
#include "gui/gui.h"
#include "pages/page_helpers.h"
#include "pages/pages.h"

// Which of the family shows.
enum MixerScreen : uint8_t { MIXSCREEN_LIST, MIXSCREEN_EDITOR, MIXSCREEN_LIMITS, MIXSCREEN_OTHER };

// Bits of MixerPageState::link_curves.
enum : uint8_t { LINK_MID_RATE = 0x01, LINK_LOW_RATE = 0x02 };

constexpr int MIXPAGE_TITLE_SIZE = 24;

struct MixerPageState {
    MixerSetup setup;      // the channel edited: template kind, limit and mixer copies
    uint8_t num_read;      // mixers the channel had in the model
    uint8_t num_complex;   // "Mixers" of the complex view, 1..PAGE_SETUP_MIXERS
    uint8_t cur_mixer;     // the mixer the complex view edits
    uint8_t graph_mixer;   // the mixer the graph shows
    uint8_t link_curves;   // rates of the expo and dual-rate view that use the high-rate curve
    uint8_t screen;        // MixerScreen
    uint8_t limit_changed;  // the limit editor's copy waits to be written into the model
    uint8_t rebuild;        // the editor's rows changed in number: the view waits to be built again
    Limit origin_limit;     // the limit as the limit editor found it
    int32_t raw[NUM_SOURCES];  // the inputs the graphs were drawn for
    PageSource sources[3];     // the source selectors shown
    uint8_t order[NUM_CHANNELS];  // the entries of the reorder list shown
    uint16_t editor_position;     // the editor's row to come back to from the screens it opens
    char rename[VIRT_NAME_SIZE];  // a virtual channel's name on the keyboard
    char title[MIXPAGE_TITLE_SIZE];
};
MixerPageState &MIXPAGE_State(void);

// Names of channel 0..25 (data is the channel index): the source name of the channel, and the name
// the lists show (stick-order names on the first channels, "!" for a reversed output, the swash
// inputs of a heli). Both print into tempstring.
const char *MIXPAGE_ChannelNameCB(GuiObject *obj, const void *data);
const char *MIXPAGE_ChanNameProtoCB(GuiObject *obj, const void *data);
// The same into buf (of size bytes).
const char *MIXPAGE_ChanName(char *buf, int size, unsigned channel);

// The mixer list (the page's init); the row left last is shown again.
void MIXPAGE_ShowList(void);
// Opens the mixer editor on channel 0..25.
void MIXPAGE_EditMixers(unsigned channel);
// The editor shows the template kind of the state: the mixers are built again for it and, with
// rebuild, its rows and graphs too.
void MIXPAGE_ChangeTemplate(int rebuild);
// Redraws the editor's graph (and the channel bar of the complex view).
void MIXPAGE_RedrawGraphs(void);
// The editor's part of the page event.
void MIXPAGE_EditorEvent(void);
// The limit editor on the output channel of the state.
void MIXPAGE_EditLimits(void);

// The output of mixer m for input x (the source's value): the curve of x (negated first when the
// source is inverted), times the scale, plus the offset; clamped to min..max.
int32_t MIXPAGE_EvalMixer(int32_t x, const Mixer *m, int32_t min, int32_t max);
