// The seam between the firmware and what runs it.
//
// Two backends implement the HOST_ operations below: the window program (FLTK window, a real 1 ms
// tick, audio) and the headless one (virtual millisecond clock, scripted input), used by the tests
// and the scenario runner. The firmware and the shared host code (clock, LCD, keys, inputs, card,
// stubs) are the same in both; only the backends touch the toolkit, the audio library or the
// operating system's threads and timers.
#pragma once

#include <stdint.h>

// ---- Provided by each backend ----------------------------------------------------------------

// Starts the 1 ms tick: ALARMhandler() first 100 ms from now, then every millisecond, never
// concurrently with main-context code. Returns 0 when the tick cannot be created.
int HOST_ClockStart(void);
// Millisecond count of the firmware clock (wraps at 2^32).
uint32_t HOST_NowMs(void);
// Main-context code armed or moved a clock deadline: a tick that sleeps until the next deadline
// (CLOCK_NextWork) looks again. Not called from the tick context, whose own changes the backend
// sees after each tick.
void HOST_ClockChanged(void);
// One turn of a main-context busy-wait. The window program just spins (the tick interrupts it);
// the headless backend lets one millisecond of virtual time pass.
void HOST_Spin(void);
// A short wait inside firmware code (also in the tick context). Virtual time does not pass.
void HOST_SleepUs(uint32_t us);

// Builds and shows the window (no window when headless).
void HOST_WindowOpen(void);
// The toolkit wait: returns after the first batch of input events, after a wake-up from the tick
// context, or after max_ms.
void HOST_Wait(unsigned max_ms);
// Dispatches pending input events without waiting.
void HOST_Dispatch(void);
// Repaints the LCD view from the framebuffer (and dispatches pending events).
void HOST_Repaint(void);
// Wakes HOST_Wait early. Callable from the tick context: takes no lock and allocates nothing.
void HOST_Wake(void);
// Asks the user to choose one of two buttons; returns 0 or 1.
int HOST_Choice(const char *message, const char *button0, const char *button1);
// Ends the program with the exit code. Main context only.
[[noreturn]] void HOST_Exit(int code);

// A problem the pilot must hear of (a card file that did not read cleanly, a save that failed),
// as one line of text: the window program prints it on standard error; the headless backend
// hands it to its observer, or prints it when there is none. Main context only.
void HOST_Report(const char *text);

// Root of the memory card, relative to the working directory or absolute.
const char *HOST_CardPath(void);

// 1 when tones are to play on the host's audio output (the window program always; a headless run
// only when asked, so that ordinary tests never touch a sound device).
int HOST_AudioOutput(void);
// Brackets the main context's calls into the audio library: the tick must not interrupt the main
// thread inside the library, so meanwhile it runs beside it (the library touches no firmware state).
void HOST_LibraryEnter(void);
void HOST_LibraryLeave(void);

// Observers of what the emulated hardware does. The window program ignores them; the headless
// backend records them for tests and the runner. Callable from the tick context.
void HOST_OnBusSelect(int module, int selected);  // chip select of radio module goes low (1) or high (0)
// One byte clocked out on the radio bus; returns the byte clocked in (the window program's bus loops
// back; a headless test may answer as a radio chip would).
uint8_t HOST_OnBusByte(uint8_t byte);
void HOST_OnTone(uint16_t frequency, uint16_t ms, uint8_t volume);  // the buzzer starts a tone
// The trainer port's PPM output is given a frame: the notch width and the count pulse widths before
// the terminating 0, all in microseconds.
void HOST_OnPpm(unsigned notch_us, const volatile uint16_t *widths, int count);
// A USB joystick report goes out.
void HOST_OnHidReport(const int8_t *report, uint8_t length);

// ---- Provided by the shared host code, used by the backends ------------------------------------

enum : int {
    HOST_LCD_WIDTH = 128,
    HOST_LCD_HEIGHT = 64,
    HOST_INK = 0x00,         // framebuffer byte of a set pixel
    HOST_BACKGROUND = 0xAA,  // framebuffer byte of a clear pixel
};

// 128 x 64 pixels, 3 bytes (R, G, B) each, rows top to bottom.
const uint8_t *HOST_Framebuffer(void);

// The battery reads a fixed 8400 mV (HOST_BATTERY_MV) unless a headless test sets another voltage.
enum : uint16_t { HOST_BATTERY_MV = 8400 };
void HOST_SetBatteryVoltage(uint16_t mv);
// What the firmware last asked of the stand-ins that have no visible effect here: the backlight
// level (BACKLIGHT_Brightness) and whether the memory takes writes (SPI_FlashBlockWriteEnable).
unsigned HOST_Backlight(void);
int HOST_FlashWritable(void);

// Emulates an unplugged radio chip (module 0..3: CYRF6936, A7105, CC2500, NRF24L01): its reset
// routine reports failure until the chip is plugged back (missing 0). All chips answer at start.
void HOST_SetChipMissing(int module, int missing);

// A key went down or up. text is the key's text (may be empty), keycode the toolkit key code
// (letters as lower-case ASCII, Left 0xff51, Up 0xff52, Right 0xff53, Down 0xff54,
// Escape 0xff1b, Return 0xff0d), shift whether Shift is held. Returns 1 when the key means
// something to the transmitter.
int HOST_KeyDown(const char *text, int keycode, int shift);
void HOST_KeyUp(const char *text, int keycode, int shift);

// Toolkit key codes the key map uses.
enum : int {
    HOST_KEY_LEFT = 0xff51,
    HOST_KEY_UP = 0xff52,
    HOST_KEY_RIGHT = 0xff53,
    HOST_KEY_DOWN = 0xff54,
    HOST_KEY_ESCAPE = 0xff1b,
    HOST_KEY_RETURN = 0xff0d,
};

// The firmware's program entry (start-up, then the main loop; never returns).
[[noreturn]] void firmware_main(void);
// The window's close box. Returns (the program goes on) only when the pilot cancels.
void close_window(void);
// One tick of the clock (the tick context's work).
void ALARMhandler(void);
// Services the main context owes the other contexts: starts the tones the tick asked for and
// reports the tones an audio stream moved on to. Called by PWR_Sleep.
void SOUND_Service(void);
// One millisecond of the firmware clock has passed (headless backend, outside the tick): moves on
// a tone sequence that no audio stream plays.
void SOUND_AdvanceMs(void);
// Stops and closes the audio output and shuts the audio library down; sound stays off.
void SOUND_Close(void);
