/*
 * Draws the button panel and the key legend, and finds which button lies under a point.
 * PANEL_Build files each box under its button bit, and PANEL_ButtonAt and PANEL_ShowPressed look
 * it up by that same index. Until it has run the entries are null, so no button is found and none
 * is redrawn. The label texts are static because the boxes only point at them.
 */
#include "host/window_panel.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <stdio.h>
#include <string.h>

#include "host/keymap.h"
#include "mixer/inputs.h"

namespace {
constexpr int BUTTONS = 14;
constexpr int COLUMNS = 4;
constexpr int BUTTON_W = 68;
constexpr int BUTTON_H = 31;
constexpr int GAP = 2;
constexpr int LABEL_SIZE = 9;

// Buttons by row: the trims in pairs (left vertical, right vertical; left horizontal, right
// horizontal), then the navigation buttons, then Enter and Exit. Indexes are button bits.
constexpr int layout[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 10, 9, 12, 13};
static_assert(sizeof layout / sizeof layout[0] == BUTTONS, "every button once");

Fl_Box *buttons[BUTTONS];
char labels[BUTTONS][32];
char legend[256];
}  // namespace

void PANEL_Build(int x, int y) {
    for (int i = 0; i < BUTTONS; i++) {
        // i is the place in the grid and b the button bit. Place 9 holds bit 11 in column 1, row
        // 2, at x + 70, y + 66.
        const int b = layout[i];
        const char *name = INPUT_ButtonName(static_cast<unsigned>(b + 1));
        const char *key = KEYMAP_ButtonKey(b);
        // The arrow buttons have the names of their keys.
        snprintf(labels[b], sizeof labels[b], "%s\n%s", name, strcmp(name, key) == 0 ? "arrow key" : key);
        Fl_Box *box = new Fl_Box(FL_UP_BOX, x + (i % COLUMNS) * (BUTTON_W + GAP), y + (i / COLUMNS) * (BUTTON_H + GAP),
                                 BUTTON_W, BUTTON_H, labels[b]);
        box->labelsize(LABEL_SIZE);
        buttons[b] = box;
    }
}

void PANEL_BuildLegend(int x, int y, int w, int h) {
    KEYMAP_Legend(legend, sizeof legend);
    Fl_Box *box = new Fl_Box(x, y, w, h, legend);
    box->labelsize(LABEL_SIZE);
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP);
}

// The gaps between boxes belong to no button, so a click there gives -1.
int PANEL_ButtonAt(int x, int y) {
    for (int b = 0; b < BUTTONS; b++) {
        const Fl_Box *box = buttons[b];
        if (box && x >= box->x() && x < box->x() + box->w() && y >= box->y() && y < box->y() + box->h()) return b;
    }
    return -1;
}

void PANEL_ShowPressed(int index, bool pressed) {
    // An index outside the panel, such as the -1 for no button, is ignored.
    if (index < 0 || index >= BUTTONS || !buttons[index]) return;
    buttons[index]->box(pressed ? FL_DOWN_BOX : FL_UP_BOX);
    buttons[index]->redraw();
}
