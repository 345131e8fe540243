/*
 * Turns key, mouse and joystick events into changes of the firmware's controls. Key and mouse
 * events arrive from the window's handler, joystick events through descriptors registered with
 * FLTK. Before a control changes, TICK_CatchUp runs the ticks put off so far, so that they still
 * see the old state. The held panel button and the registered descriptors are remembered from one
 * event to the next.
 */
#include "host/window_input.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <stdio.h>

#include <string>

#include "host/beside_card.h"
#include "host/host.h"
#include "host/inputs.h"
#include "host/joystick.h"
#include "host/lcd.h"
#include "host/screenshot.h"
#include "host/tick_thread.h"
#include "host/window_panel.h"
#include "host/window_status.h"

namespace {
constexpr char JOYSTICK_FOLDER[] = "/dev/input";
constexpr int SCREENSHOT_SCALE = 2;  // the window's LCD view
// Counted from one, as CHAN_SetSwitchInput takes it; the read-out array counts from zero, so the
// search starts at index 6.
constexpr int FIRST_SWITCH_INPUT = 7;

int mouse_button = -1;  // the panel button the mouse holds
int watched_device = -1, watched_folder = -1;

// The right and bottom edges are outside: a widget at x = 346, 60 wide, holds 346 to 405. A null
// widget holds no point.
bool inside(const Fl_Widget *w, int x, int y) {
    return w && x >= w->x() && x < w->x() + w->w() && y >= w->y() && y < w->y() + w->h();
}

void screenshot() {
    char message[1024];
    const int ok = SCREENSHOT_Write(SCREENSHOT_SCALE, message, sizeof message);
    fprintf(ok ? stdout : stderr, "orvane: %s\n", message);
    fflush(ok ? stdout : stderr);
    STATUS_SetMessage(message);
}

void on_joystick(int, void *);

// The descriptors change when a joystick comes or goes.
void watch_descriptors() {
    int device, folder;
    JOY_Descriptors(&device, &folder);
    // A negative number means no descriptor. The old one is taken off FLTK's list before the new
    // one is added, and an unchanged one is left alone.
    if (device != watched_device) {
        if (watched_device >= 0) Fl::remove_fd(watched_device);
        if (device >= 0) Fl::add_fd(device, FL_READ, on_joystick);
        watched_device = device;
    }
    if (folder != watched_folder) {
        if (watched_folder >= 0) Fl::remove_fd(watched_folder);
        if (folder >= 0) Fl::add_fd(folder, FL_READ, on_joystick);
        watched_folder = folder;
    }
}

void on_joystick(int, void *) {
    TICK_CatchUp();
    JOY_Poll();
    // Comes after the poll, which may have opened or closed a device.
    watch_descriptors();
    STATUS_SetJoystick(JOY_Description());
}
}  // namespace

int WINDOW_HandleKey(int event) {
    // A screenshot changes no control, so F12 returns before the ticks are caught up.
    if (event == FL_KEYDOWN && Fl::event_key() == FL_F + 12) {
        screenshot();
        return 1;
    }
    TICK_CatchUp();
    if (event == FL_KEYDOWN)
        HOST_KeyDown(Fl::event_text(), Fl::event_key(), Fl::event_state(FL_SHIFT) != 0);
    else
        HOST_KeyUp(Fl::event_text(), Fl::event_key(), Fl::event_state(FL_SHIFT) != 0);
    return 1;
}

// A panel button stays pressed while the mouse button is held (wherever the pointer goes); a
// click on a switch position's read-out puts the switch in that position.
int WINDOW_HandleMouse(int event) {
    const int x = Fl::event_x(), y = Fl::event_y();
    if (event == FL_PUSH) {
        const int b = PANEL_ButtonAt(x, y);
        TICK_CatchUp();
        if (b >= 0 && mouse_button < 0) {
            mouse_button = b;
            // Ticks may run on another thread, so the bit is set atomically and the other buttons'
            // bits are kept. Button 3 sets the value 8.
            __atomic_or_fetch(&gui.button_bits, 1u << b, __ATOMIC_RELAXED);
            PANEL_ShowPressed(b, true);
            return 1;
        }
        for (int j = FIRST_SWITCH_INPUT - 1; j < NUM_TX_INPUTS; j++)
            if (inside(static_cast<Fl_Widget *>(gui.input_readout[j]), x, y)) CHAN_SetSwitchInput(j + 1);
        return 1;  // the read-outs never take the keyboard's focus
    }
    // The panel button is let go only when no mouse button is down any more, so releasing one of
    // two held mouse buttons keeps it pressed.
    if (event == FL_RELEASE && mouse_button >= 0 && !Fl::event_buttons()) {
        TICK_CatchUp();
        __atomic_and_fetch(&gui.button_bits, ~(1u << mouse_button), __ATOMIC_RELAXED);
        PANEL_ShowPressed(mouse_button, false);
        mouse_button = -1;
    }
    return 1;
}

void WINDOW_WatchJoystick(void) {
    const std::string mapping = HOST_FolderBesideCard() + "/" + JOYSTICK_MAPPING_FILE;
    // Opened first, so that watch_descriptors has descriptors to register.
    JOY_Open(JOYSTICK_FOLDER, mapping.c_str());
    watch_descriptors();
    STATUS_SetJoystick(JOY_Description());
}
