// The window program's backend: the FLTK window with the LCD view and the read-outs, and the real
// tick. The button panel and legend (window_panel.cpp), the status lines (window_status.cpp) and the
// input from keys, mouse and joystick (window_input.cpp) have files of their own.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "core/misc.h"
#include "host/host.h"
#include "host/inputs.h"
#include "host/lcd.h"
#include "host/radio_monitor.h"
#include "host/tick_thread.h"
#include "host/window.h"
#include "host/window_input.h"
#include "host/window_panel.h"
#include "host/window_status.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"

namespace {
// Each LCD pixel is shown as a 2 by 2 block. pixel_mult writes that doubling out in its loops, so
// a new factor here needs a change there and in the size of gui.scaled.
constexpr int LCD_VIEW_W = HOST_LCD_WIDTH * 2;
constexpr int LCD_VIEW_H = HOST_LCD_HEIGHT * 2;
constexpr int WINDOW_W = LCD_VIEW_W + 320;
constexpr int WINDOW_H = 416;
constexpr int IMAGE_YPOS = (WINDOW_H - LCD_VIEW_H) / 2;
constexpr double MIN_DISPATCH_INTERVAL_S = 0.005;  // long drawing still lets events through
// The left column above and below the LCD view: status lines and legend, then the button panel.
constexpr int COLUMN_X = 4;
constexpr int COLUMN_W = 290;
constexpr int LEGEND_Y = 98;
constexpr int PANEL_Y = IMAGE_YPOS + LCD_VIEW_H + 4;

const char *const stick_names[4] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

char card_path[4096] = "filesystem/k7zr";
// Read end, then write end. Both stay -1 until HOST_WindowOpen makes the pipe, and HOST_Wake does
// nothing while the write end is negative.
int wake_pipe[2] = {-1, -1};
// FLTK widgets keep only the pointer to their label, so these texts need storage that lasts as
// long as the window.
char input_labels[NUM_TX_INPUTS][INPUT_NAME_SIZE];
char channel_labels[12][8];
// When the toolkit last ran, in seconds on the monotonic clock. toolkit_check and HOST_Wait set
// it, and HOST_Dispatch measures its interval from it.
double last_dispatch;

class image_box : public Fl_Box {
public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    ~image_box() override = default;
    void draw() override;
};

class mywin : public Fl_Window {
public:
    mywin(int w, int h) : Fl_Window(w, h) {}
    ~mywin() override = default;
    int handle(int event) override;
};

mywin *main_window;
image_box *image;

// Doubles the framebuffer into gui.scaled, three bytes to a pixel. The pixel at x = 3, y = 1 lands
// in columns 6 and 7 of rows 2 and 3.
void pixel_mult() {
    const int row_bytes = LCD_VIEW_W * 3;
    for (int y = 0; y < HOST_LCD_HEIGHT; y++) {
        uint8_t *out = &gui.scaled[y * 2 * row_bytes];
        for (int x = 0; x < HOST_LCD_WIDTH; x++) {
            const uint8_t *p = &gui.framebuffer[(y * HOST_LCD_WIDTH + x) * 3];
            for (int k = 0; k < 2; k++, out += 3) memcpy(out, p, 3);
        }
        // The odd row is a copy of the finished even row above it, so each source row is widened
        // only once.
        memcpy(&gui.scaled[(y * 2 + 1) * row_bytes], &gui.scaled[y * 2 * row_bytes], row_bytes);
    }
}

void image_box::draw() {
    pixel_mult();
    fl_draw_image(gui.scaled, x(), y(), LCD_VIEW_W, LCD_VIEW_H, 3);
}

int mywin::handle(int event) {
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        // Returning 1 accepts the keyboard focus, so that key events reach this handler.
        return 1;
    case FL_KEYDOWN:
        redraw();
        return WINDOW_HandleKey(event);
    case FL_KEYUP:
        return WINDOW_HandleKey(event);
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE:
        // Mouse presses, drags and releases end here and are not passed on to Fl_Window::handle,
        // so the child widgets get none of them.
        return WINDOW_HandleMouse(event);
    default:
        return Fl_Window::handle(event);
    }
}

// The value each read-out shows: its text is formatted again only when the value changed (the
// read-outs are refreshed before every toolkit wait, mostly with nothing new).
int32_t shown_inputs[NUM_TX_INPUTS];
int32_t shown_channels[12];
bool readouts_filled;

// A value of 10000 is 100%, so 2550 shows as 25.50%. The remembered value counts only once
// readouts_filled is set: the array starts at zero, and a first reading of 0 would otherwise leave
// its box empty.
void set_readout(void *handle, int32_t value, int32_t *shown) {
    if (readouts_filled && value == *shown) return;
    *shown = value;
    char text[16];
    snprintf(text, sizeof text, "%6.2f%%", value * 100.0 / 10000);
    Fl_Output *o = static_cast<Fl_Output *>(handle);
    if (strcmp(o->value(), text) != 0) o->value(text);
}

void update_channels(void *) {
    if (!gui.input_readout[0]) return;
    for (int i = 0; i < NUM_TX_INPUTS; i++) set_readout(gui.input_readout[i], CHAN_ReadInput(i + 1), &shown_inputs[i]);
    for (int i = 0; i < 12; i++) set_readout(gui.channel_readout[i], Channels[i], &shown_channels[i]);
    // Set after both loops, so that the first pass writes every box whatever its value.
    readouts_filled = true;
}

Fl_Output *readout(int x, int y, int w, const char *label) {
    Fl_Output *o = new Fl_Output(x, y, w, 15, label);
    o->textsize(10);
    o->labelsize(10);
    return o;
}

void on_close(Fl_Widget *, void *) {
    // Escape is the transmitter's Exit button, never a request to close the window.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    // FLTK calls this from inside a wait or check, with the main thread parked. The state is
    // turned round for close_window and put back afterwards, because the caller unparks once the
    // toolkit returns.
    TICK_Unpark();  // firmware code runs from here
    close_window();
    TICK_Park();  // the pilot went back: the toolkit's wait goes on
}

// Reads until the non-blocking pipe is empty, so many wake-ups count as one. Bytes left behind
// would keep the descriptor readable and end the next wait at once.
void drain_wake_pipe(int fd, void *) {
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

double now_s() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs the pending toolkit work with the main thread parked. The time is taken afterwards, so a
// slow pass does not use up the interval before the next one.
void toolkit_check() {
    TICK_Park();
    Fl::check();
    TICK_Unpark();
    last_dispatch = now_s();
}
}  // namespace

int HOST_ClockStart(void) { return TICK_Start(); }

uint32_t HOST_NowMs(void) { return TICK_NowMs(); }

void HOST_ClockChanged(void) { TICK_Reschedule(); }

void HOST_Spin(void) { __builtin_ia32_pause(); }

void HOST_SleepUs(uint32_t us) {
    timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    // A signal, such as the one that brings a tick, cuts the sleep short. nanosleep then stores
    // the time left in t, and the loop sleeps only that remainder instead of starting over.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Widgets made between the window's constructor and end() become its children, so the read-outs,
// status lines, legend and panel must all be built before end(). The closing toolkit_check gives
// the new window its first pass of events and drawing.
void HOST_WindowOpen(void) {
    Fl::visual(FL_RGB);
    main_window = new mywin(WINDOW_W, WINDOW_H);
    main_window->xclass("orvane");
    image = new image_box(0, IMAGE_YPOS, LCD_VIEW_W, LCD_VIEW_H);
    for (int j = 0; j < NUM_TX_INPUTS; j++) {
        if (j < 4)
            strlcpy(input_labels[j], stick_names[j], sizeof input_labels[j]);
        else
            INPUT_SourceName(input_labels[j], static_cast<unsigned>(j + 1));
        // Fifteen inputs fill the first column and the rest go into the second: j = 17 comes to x
        // = 486, y = 45.
        const int x = j < 15 ? 346 : 486;
        const int y = 5 + 20 * (j < 15 ? j : j - 15);
        gui.input_readout[j] = readout(x, y, 60, input_labels[j]);
    }
    for (int r = 0; r < 4; r++) {
        const int y = 331 + 20 * r;
        const int xs[3] = {306, 406, 516};
        for (int c = 0; c < 3; c++) {
            // Channels run down each column of four: r = 1, c = 2 gives index 9, labelled Ch10.
            const int ch = r + 4 * c;
            snprintf(channel_labels[ch], sizeof channel_labels[ch], "Ch%d", ch + 1);
            gui.channel_readout[ch] = readout(xs[c], y, 50, channel_labels[ch]);
        }
    }
    STATUS_Build(COLUMN_X, 4, COLUMN_W);
    PANEL_BuildLegend(COLUMN_X, LEGEND_Y, COLUMN_W, IMAGE_YPOS - LEGEND_Y - 4);
    PANEL_Build(COLUMN_X, PANEL_Y);
    main_window->end();
    main_window->show();
    main_window->callback(on_close);
    Fl::add_check(update_channels);
    // Non-blocking at both ends: draining stops at an empty pipe, and HOST_Wake cannot hang on a
    // full one. If no pipe can be made, waits end only by events or their time limit.
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) == 0) Fl::add_fd(wake_pipe[0], FL_READ, drain_wake_pipe);
    WINDOW_WatchJoystick();
    toolkit_check();
}

// Waits for events for at most max_ms, given to FLTK in seconds (250 becomes 0.25). The monitor
// line is refreshed after unparking because that belongs to the main context; a changed text is
// drawn in a later toolkit pass.
void HOST_Wait(unsigned max_ms) {
    TICK_Park();
    Fl::wait(max_ms / 1000.0);
    TICK_Unpark();
    last_dispatch = now_s();
    STATUS_RefreshMonitor();
}

// Cheap enough to call often during long work: the toolkit runs only when 5 ms have passed since
// its last pass ended.
void HOST_Dispatch(void) {
    if (now_s() - last_dispatch >= MIN_DISPATCH_INTERVAL_S) toolkit_check();
}

void HOST_Repaint(void) {
    // redraw only marks the view as damaged; the toolkit_check that follows does the drawing.
    // There is no view before HOST_WindowOpen.
    if (image) image->redraw();
    toolkit_check();
}

void HOST_Wake(void) {
    if (wake_pipe[1] >= 0) {
        const char c = 1;
        if (write(wake_pipe[1], &c, 1) < 0) {
            // A full pipe already holds a wake-up.
        }
    }
}

// The dialog runs its own event loop, so the main thread is parked for as long as it is open. The
// message goes through "%s", so a percent sign in it is not taken as a format.
int HOST_Choice(const char *message, const char *button0, const char *button1) {
    TICK_Park();
    const int r = fl_choice("%s", button0, button1, nullptr, message);
    TICK_Unpark();
    return r;
}

void HOST_Exit(int code) {
    SOUND_Close();  // no audio thread may run into the program's teardown
    // Ticks end before exit runs the static destructors, so none can use objects already torn
    // down.
    TICK_Stop();
    fflush(nullptr);
    exit(code);
}

void HOST_Report(const char *text) { fprintf(stderr, "orvane: %s\n", text); }

const char *HOST_CardPath(void) { return card_path; }

int WINDOW_SetCardPath(const char *path) { return strlcpy(card_path, path, sizeof card_path) < sizeof card_path; }

int WINDOW_Ask(const char *message, const char *no, const char *yes) {
    fl_message_title("Orvane");
    return fl_choice("%s", no, yes, nullptr, message) == 1;
}

void WINDOW_Alert(const char *message) {
    fl_message_title("Orvane");
    fl_alert("%s", message);
}

int HOST_AudioOutput(void) { return 1; }
// A library call is treated like a toolkit wait: ticks run on the tick thread until
// HOST_LibraryLeave, so the two calls must come in pairs.
void HOST_LibraryEnter(void) { TICK_Park(); }
void HOST_LibraryLeave(void) { TICK_Unpark(); }

// The radio monitor watches what goes out; the bus loops back.
void HOST_OnBusSelect(int module, int selected) { MONITOR_OnBusSelect(module, selected); }
uint8_t HOST_OnBusByte(uint8_t byte) {
    MONITOR_OnBusByte(byte);
    return byte;
}
void HOST_OnTone(uint16_t, uint16_t, uint8_t) {}
void HOST_OnPpm(unsigned notch_us, const volatile uint16_t *widths, int count) { MONITOR_OnPpm(notch_us, widths, count); }
void HOST_OnHidReport(const int8_t *report, uint8_t length) { MONITOR_OnHidReport(report, length); }

