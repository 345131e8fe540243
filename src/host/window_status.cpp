/*
 * Shows three status texts, each in a box whose label points at the text kept beside it. The
 * STATUS setters go through set, which copies and redraws only a change. STATUS_Build has to come
 * first, because a text set before its box exists is dropped.
 */
#include "host/window_status.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <string.h>

#include "host/radio_monitor.h"

namespace {
constexpr int LABEL_SIZE = 9;
constexpr int LINE_H = 12;

struct Line {
    Fl_Box *box;
    char text[512];
};
Line monitor, joystick, message;

void build(Line *line, int x, int y, int w, int lines) {
    line->text[0] = 0;
    line->box = new Fl_Box(FL_FLAT_BOX, x, y, w, lines * LINE_H, line->text);  // a change is drawn over the old text
    line->box->labelsize(LABEL_SIZE);
    line->box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
}

// The box's label points at the line's text: only a change is copied and redrawn.
void set(Line *line, const char *text) {
    // Compares only the 511 characters that can be kept, so an overlong text does not look new
    // each time.
    if (!line->box || strncmp(line->text, text, sizeof line->text - 1) == 0) return;
    strncpy(line->text, text, sizeof line->text - 1);
    // strncpy adds no terminating zero when the text fills the space.
    line->text[sizeof line->text - 1] = 0;
    line->box->label(line->text);
    line->box->redraw();
}
}  // namespace

// With y = 4 the boxes start at 4, 30 and 56 and the last ends at 92, above the legend at 98.
void STATUS_Build(int x, int y, int w) {
    build(&monitor, x, y, w, 2);
    build(&joystick, x, y + 2 * LINE_H + 2, w, 2);
    build(&message, x, y + 4 * LINE_H + 4, w, 3);
}

void STATUS_RefreshMonitor(void) {
    char text[sizeof monitor.text];
    MONITOR_Text(text, sizeof text);
    set(&monitor, text);
}

void STATUS_SetJoystick(const char *text) { set(&joystick, text); }

void STATUS_SetMessage(const char *text) { set(&message, text); }
