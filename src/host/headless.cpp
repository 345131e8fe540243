// The headless backend: virtual clock, scripted input and observers; the firmware runs as a
// coroutine on its own stack, so that its main loop (which never returns) hands control back to
// the driver whenever virtual time reaches the point the driver asked for.
#include "host/headless.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <ucontext.h>

#include <string>

#include "core/misc.h"
#include "host/beside_card.h"
#include "host/clock.h"
#include "host/fs.h"
#include "host/headless_reset.h"
#include "host/joystick.h"
#include "host/host.h"
#include "host/lcd.h"
#include "host/png.h"
#include "host/radio_monitor.h"
#include "telemetry/datalog.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define HEADLESS_ASAN 1
#endif

namespace {
constexpr uint32_t FIRST_TICK_MS = 100;
constexpr int MAX_PENDING_KEYS = 64;
constexpr int MAX_FRAME = 1024;

struct KeyEvent {
    SimKey key;
    bool down;
};

struct Headless {
    char card[4096];
    uint32_t now;       // virtual milliseconds
    uint32_t deadline;  // the driver gets control back when now reaches it
    bool ticking;
    uint32_t last_tick;  // the last millisecond whose tick ran or was left out (the first tick
                         // comes 100 ms after the clock starts)
    bool waiting;        // the firmware waits in the toolkit: ticks without protocol work wait too
    bool every_tick;     // run every tick all the same, none put off
    bool joystick;       // a joystick folder is watched
    bool woken;
    bool started;
    bool ended;
    int exit_code;
    KeyEvent keys[MAX_PENDING_KEYS];
    int key_count;
    bool close_pending;  // the close box was pressed
    void (*main_loop_call)(void *);  // to run at the next wait of the main loop
    void *main_loop_context;
    int close_choices[2];  // the buttons the user picks in the close dialog and a question after it
    int close_asked;
    void (*bus_observer)(const SimBusFrame &, void *);
    void *bus_context;
    uint8_t (*bus_responder)(const SimBusFrame &, void *);
    void *responder_context;
    void (*tone_observer)(const SimTone &, void *);
    void *tone_context;
    void (*report_observer)(const char *, void *);
    void *report_context;
    void (*ppm_observer)(const SimPpm &, void *);
    void *ppm_context;
    void (*hid_observer)(const SimHidReport &, void *);
    void *hid_context;
    bool audio;              // tones play on the audio output; the clock keeps to the wall clock
    uint32_t clock_origin;
    int64_t wall_origin_ns;
    int frame_module;  // -1: no chip selected
    int frame_length;
    uint8_t frame[MAX_FRAME];
};
Headless sim;

ucontext_t driver_context;
ucontext_t firmware_context;
#if HEADLESS_ASAN
const void *driver_stack_bottom;
size_t driver_stack_size;
#endif

void enter_firmware() {
#if HEADLESS_ASAN
    void *fake_stack = nullptr;
    size_t size;
    void *stack = headless_fiber_stack(&size);
    __sanitizer_start_switch_fiber(&fake_stack, stack, size);
#endif
    swapcontext(&driver_context, &firmware_context);
#if HEADLESS_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
}

void leave_firmware(bool for_good) {
#if HEADLESS_ASAN
    void *fake_stack = nullptr;
    __sanitizer_start_switch_fiber(for_good ? nullptr : &fake_stack, driver_stack_bottom, driver_stack_size);
#else
    (void)for_good;
#endif
    swapcontext(&firmware_context, &driver_context);
#if HEADLESS_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, &driver_stack_bottom, &driver_stack_size);
#endif
}

void firmware_entry() {
#if HEADLESS_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &driver_stack_bottom, &driver_stack_size);
#endif
    firmware_main();
}

bool reached(uint32_t ms) { return static_cast<int32_t>(sim.now - ms) >= 0; }

// Runs the ticks put off while the firmware waited, before anything looks at what they change.
void catch_up() {
    if (!sim.ticking || sim.every_tick || static_cast<int32_t>(sim.now - sim.last_tick) <= 0) return;
    CLOCK_RunLateTicks(sim.last_tick + 1, sim.now, nullptr);
    sim.last_tick = sim.now;
}

// Hands control to the driver until it asks for more time.
void yield_to_driver() {
    if (sim.now == sim.deadline) catch_up();  // the driver may look at anything
    while (sim.now == sim.deadline && !sim.ended) leave_firmware(false);
}

int64_t wall_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// With audio on, virtual time may not run ahead of the wall clock: the tones would be cut short.
void keep_to_wall_clock() {
    const int64_t due = sim.wall_origin_ns + static_cast<int64_t>(sim.now - sim.clock_origin) * 1000000;
    const timespec t{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// One millisecond of virtual time, with the tick when it is due. As in the window program, a tick
// with nothing to do is left out, and while the firmware waits in the toolkit a tick without
// protocol work waits too (for at most CLOCK_PUT_OFF_MS).
void pass_ms() {
    sim.now++;
    if (sim.audio) keep_to_wall_clock();
    if (sim.ticking && sim.every_tick && reached(sim.last_tick + 1)) {
        ALARMhandler();
        sim.last_tick = sim.now;
    } else if (!sim.waiting || reached(CLOCK_NextProtocolCall(sim.last_tick + 1)) ||
               sim.now - sim.last_tick >= CLOCK_PUT_OFF_MS) {
        catch_up();
    }
    SOUND_AdvanceMs();
}

// Hands the queued input to the firmware, as the toolkit dispatches events; false when none. The
// ticks put off run first, each with the controls as they were at its time.
bool dispatch_keys() {
    if (sim.joystick) catch_up();  // a joystick is polled, not waited for: no tick waits meanwhile
    const bool joystick = sim.joystick && JOY_Poll();
    if (!sim.key_count && !sim.close_pending) return joystick;
    catch_up();
    for (int i = 0; i < sim.key_count; i++) {
        const KeyEvent &e = sim.keys[i];
        if (e.down)
            HOST_KeyDown(e.key.text, e.key.keycode, e.key.shift);
        else
            HOST_KeyUp(e.key.text, e.key.keycode, e.key.shift);
    }
    sim.key_count = 0;
    if (sim.close_pending) {
        // The firmware's close callback asks its question, which the driver answered in advance.
        sim.close_pending = false;
        close_window();
    }
    return true;
}

void queue_key(const SimKey &key, bool down) {
    if (sim.key_count == MAX_PENDING_KEYS) dispatch_keys();  // the firmware would have seen them long ago
    sim.keys[sim.key_count++] = {key, down};
}

void end_frame() {
    if (sim.frame_length && sim.bus_observer) {
        const SimBusFrame f{sim.now, sim.frame_module, sim.frame_length, sim.frame};
        sim.bus_observer(f, sim.bus_context);
    }
    sim.frame_length = 0;
}

struct NamedKey {
    const char *name;
    SimKey key;
};
constexpr NamedKey named_keys[] = {
    {"Left", {"", HOST_KEY_LEFT, 0}},     {"Right", {"", HOST_KEY_RIGHT, 0}},
    {"Up", {"", HOST_KEY_UP, 0}},         {"Down", {"", HOST_KEY_DOWN, 0}},
    {"Return", {"\r", HOST_KEY_RETURN, 0}}, {"Escape", {"\033", HOST_KEY_ESCAPE, 0}},
    {"\\", {"\\", '\\', 0}},              {"'", {"'", '\'', 0}},
    {",", {",", ',', 0}},
};
constexpr char plain_keys[] = "qawsedrftgyhzxcvbnm";
constexpr char trim_keys[] = "AQDESWFR";

bool write_pbm(FILE *f, const uint8_t *fb) {
    fprintf(f, "P1\n%d %d\n", HOST_LCD_WIDTH, HOST_LCD_HEIGHT);
    for (int y = 0; y < HOST_LCD_HEIGHT; y++) {
        for (int x = 0; x < HOST_LCD_WIDTH; x++) fputc(fb[(y * HOST_LCD_WIDTH + x) * 3] == HOST_INK ? '1' : '0', f);
        fputc('\n', f);
    }
    return !ferror(f);
}
}  // namespace

// ---- Backend operations ------------------------------------------------------------------------

int HOST_ClockStart(void) {
    sim.ticking = true;
    sim.last_tick = sim.now + FIRST_TICK_MS - 1;
    return 1;
}

uint32_t HOST_NowMs(void) { return sim.now; }

// The next tick with work is looked up at every millisecond.
void HOST_ClockChanged(void) {}

void HOST_Spin(void) {
    yield_to_driver();
    pass_ms();
}

void HOST_SleepUs(uint32_t) {}

void HOST_WindowOpen(void) { dispatch_keys(); }

namespace {
void wait_for_events(unsigned max_ms) {
    for (unsigned elapsed = 0;;) {
        if (sim.main_loop_call) {
            void (*fn)(void *) = sim.main_loop_call;
            sim.main_loop_call = nullptr;
            sim.waiting = false;
            catch_up();
            fn(sim.main_loop_context);
            return;
        }
        if (dispatch_keys()) return;
        if (sim.woken) {
            sim.woken = false;
            return;
        }
        if (elapsed == max_ms) return;
        if (sim.now == sim.deadline) {
            yield_to_driver();
            continue;
        }
        pass_ms();
        elapsed++;
    }
}
}  // namespace

void HOST_Wait(unsigned max_ms) {
    sim.waiting = CLOCK_MayPutOffTicks() != 0;
    wait_for_events(max_ms);
    sim.waiting = false;
    catch_up();
}

void HOST_Dispatch(void) { dispatch_keys(); }

void HOST_Repaint(void) { dispatch_keys(); }

void HOST_Wake(void) { sim.woken = true; }

// There is nobody to ask: the close box is never pressed headless.
int HOST_Choice(const char *, const char *, const char *) {
    const int asked = sim.close_asked < 2 ? sim.close_asked++ : 1;
    return sim.close_choices[asked];
}

void HOST_Exit(int code) {
    SOUND_Close();
    sim.ended = true;
    sim.exit_code = code;
    leave_firmware(true);
    abort();  // an ended run is never resumed
}

void HOST_Report(const char *text) {
    if (sim.report_observer)
        sim.report_observer(text, sim.report_context);
    else
        fprintf(stderr, "orvane: %s\n", text);
}

const char *HOST_CardPath(void) { return sim.card; }

int HOST_AudioOutput(void) { return sim.audio; }
// The firmware runs on the driver's thread and nothing interrupts it.
void HOST_LibraryEnter(void) {}
void HOST_LibraryLeave(void) {}

void HOST_OnBusSelect(int module, int selected) {
    MONITOR_OnBusSelect(module, selected);
    end_frame();
    sim.frame_module = selected ? module : -1;
}

uint8_t HOST_OnBusByte(uint8_t byte) {
    MONITOR_OnBusByte(byte);
    if (sim.frame_length == MAX_FRAME) end_frame();
    sim.frame[sim.frame_length++] = byte;
    if (!sim.bus_responder) return byte;
    const SimBusFrame f{sim.now, sim.frame_module, sim.frame_length, sim.frame};
    return sim.bus_responder(f, sim.responder_context);
}

void HOST_OnTone(uint16_t frequency, uint16_t ms, uint8_t volume) {
    if (sim.tone_observer) sim.tone_observer(SimTone{sim.now, frequency, ms, volume}, sim.tone_context);
}

void HOST_OnPpm(unsigned notch_us, const volatile uint16_t *widths, int count) {
    MONITOR_OnPpm(notch_us, widths, count);
    if (sim.ppm_observer) sim.ppm_observer(SimPpm{sim.now, notch_us, count, widths}, sim.ppm_context);
}

void HOST_OnHidReport(const int8_t *report, uint8_t length) {
    MONITOR_OnHidReport(report, length);
    if (sim.hid_observer) sim.hid_observer(SimHidReport{sim.now, length, report}, sim.hid_context);
}

// ---- Driver interface --------------------------------------------------------------------------

void SIM_Reset(void) {
    SOUND_Close();  // the audio thread must not run into the restore
    JOY_Close();
    FS_CloseDir();
    DATALOG_Close();
    headless_restore_data();
#if HEADLESS_ASAN
    size_t size;
    void *stack = headless_fiber_stack(&size);
    __asan_unpoison_memory_region(stack, size);
#endif
}

void SIM_Boot(const char *card_dir, uint32_t clock_origin, int audio) {
    SIM_Reset();
    strlcpy(sim.card, card_dir, sizeof sim.card);
    sim.audio = audio != 0;
    sim.clock_origin = clock_origin;
    sim.wall_origin_ns = wall_ns();
    sim.now = clock_origin;
    sim.deadline = clock_origin;
    sim.frame_module = -1;
    size_t size;
    void *stack = headless_fiber_stack(&size);
    getcontext(&firmware_context);
    firmware_context.uc_stack.ss_sp = stack;
    firmware_context.uc_stack.ss_size = size;
    firmware_context.uc_link = nullptr;
    makecontext(&firmware_context, firmware_entry, 0);
}

void SIM_Run(uint32_t ms) {
    if (sim.ended) return;
    sim.deadline = sim.now + ms;
    if (!sim.started) sim.started = true;
    enter_firmware();
}

int SIM_RunUntilExit(uint32_t max_ms) {
    const uint32_t end = sim.now + max_ms;
    while (!sim.ended && sim.now != end) SIM_Run(end - sim.now > 100 ? 100 : end - sim.now);
    return sim.ended;
}

void SIM_StopAudio(void) { SOUND_Close(); }

void SIM_TickEveryMs(int on) { sim.every_tick = on != 0; }

void SIM_AttachJoystick(const char *folder) {
    const std::string mapping = HOST_FolderBesideCard() + "/" + JOYSTICK_MAPPING_FILE;
    JOY_Open(folder, mapping.c_str());
    sim.joystick = true;
}

void SIM_AdvanceClock(uint32_t ms) {
    sim.now += ms;
    sim.deadline = sim.now;
}

int SIM_Ended(void) { return sim.ended; }
int SIM_ExitCode(void) { return sim.exit_code; }
uint32_t SIM_Now(void) { return sim.now; }

int SIM_ParseKey(const char *name, SimKey *key) {
    for (const NamedKey &k : named_keys) {
        if (strcmp(name, k.name) == 0) {
            *key = k.key;
            return 1;
        }
    }
    if (name[0] && !name[1] && strchr(plain_keys, name[0])) {
        *key = SimKey{{name[0], 0}, name[0], 0};
        return 1;
    }
    if (strncmp(name, "Shift+", 6) == 0 && name[6] && !name[7] && strchr(trim_keys, name[6])) {
        *key = SimKey{{name[6], 0}, name[6] + 32, 1};
        return 1;
    }
    return 0;
}

void SIM_KeyDown(const SimKey &key) { queue_key(key, true); }

void SIM_CallInMainLoop(void (*fn)(void *), void *context) {
    sim.main_loop_call = fn;
    sim.main_loop_context = context;
}

void SIM_CloseWindow(int choice, int then_choice) {
    sim.close_choices[0] = choice;
    sim.close_choices[1] = then_choice;
    sim.close_asked = 0;
    sim.close_pending = true;
}
void SIM_KeyUp(const SimKey &key) { queue_key(key, false); }

void SIM_SetBusObserver(void (*observer)(const SimBusFrame &, void *), void *context) {
    sim.bus_observer = observer;
    sim.bus_context = context;
}

void SIM_SetBusResponder(uint8_t (*responder)(const SimBusFrame &, void *), void *context) {
    sim.bus_responder = responder;
    sim.responder_context = context;
}

void SIM_SetToneObserver(void (*observer)(const SimTone &, void *), void *context) {
    sim.tone_observer = observer;
    sim.tone_context = context;
}

void SIM_SetReportObserver(void (*observer)(const char *text, void *context), void *context) {
    sim.report_observer = observer;
    sim.report_context = context;
}

void SIM_FailCardWrite(FsFault step, unsigned n) { FS_InjectFault(step, n); }

void SIM_SetBatteryVoltage(uint16_t mv) { HOST_SetBatteryVoltage(mv); }
unsigned SIM_Backlight(void) { return HOST_Backlight(); }
int SIM_FlashWritable(void) { return HOST_FlashWritable(); }

void SIM_SetPpmObserver(void (*observer)(const SimPpm &, void *), void *context) {
    sim.ppm_observer = observer;
    sim.ppm_context = context;
}

void SIM_SetHidObserver(void (*observer)(const SimHidReport &, void *), void *context) {
    sim.hid_observer = observer;
    sim.hid_context = context;
}

int SIM_WriteScreen(const char *path) {
    FILE *f = fopen(path, "wb");
    if (!f) return 0;
    const size_t n = strlen(path);
    const bool pbm = n >= 4 && strcmp(path + n - 4, ".pbm") == 0;
    bool ok = pbm ? write_pbm(f, HOST_Framebuffer()) : PNG_WriteLcd(f, HOST_Framebuffer(), 1, 0xFF) != 0;
    ok = (fclose(f) == 0) && ok;
    return ok ? 1 : 0;
}
