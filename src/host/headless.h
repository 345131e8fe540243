// The headless backend: the whole firmware on a virtual millisecond clock, driven step by step by
// a test or the scenario runner. Runs are deterministic: the same card and the same calls give
// the same results.
#pragma once

#include <stdint.h>

#include "host/fs.h"

// Puts every static record of the firmware back to its state at program load, as a power-on
// reset does on the transmitter. Nothing of an earlier run survives.
void SIM_Reset(void);
// Resets, then prepares a run on the card directory (the one that holds tx.ini; a directory that
// does not exist means a missing card). The virtual clock starts at clock_origin. The firmware
// starts with the first SIM_Run. With audio non-zero the tones play on the host's default audio
// output and virtual time never runs ahead of the wall clock; without it nothing touches a sound
// device and tone sequences follow virtual time.
void SIM_Boot(const char *card_dir, uint32_t clock_origin = 0, int audio = 0);
// Runs the firmware until ms of virtual time have passed or it has ended.
void SIM_Run(uint32_t ms);
// Runs until the firmware ends or max_ms have passed; returns 1 when it ended.
int SIM_RunUntilExit(uint32_t max_ms);
// Stops the audio output of the run (so a recording device gets everything); the firmware's end
// and SIM_Reset do it too.
void SIM_StopAudio(void);
// Runs the clock's tick on every millisecond, as the transmitter's timer interrupt does, instead
// of only on those where something is due. Both give the same run; tests compare them.
void SIM_TickEveryMs(int on);
// Moves the virtual clock on by ms without running the firmware: for module tests that drive
// parts of it directly (button scans, screen refreshes) on a run that has not booted.
void SIM_AdvanceClock(uint32_t ms);
// Watches folder for a joystick, as the window program watches /dev/input, with the axis
// mapping of joystick.ini beside the card; the firmware sees its moves at each toolkit dispatch.
void SIM_AttachJoystick(const char *folder);
int SIM_Ended(void);
int SIM_ExitCode(void);
uint32_t SIM_Now(void);

// A key of the window's key map, by name: a lower-case stick or switch key ("a", ","), "Shift+A"
// for a trim button, "Left" "Right" "Up" "Down" "Return" "Escape", "\" or "'" for power.
struct SimKey {
    char text[4];
    int keycode;
    int shift;
};
int SIM_ParseKey(const char *name, SimKey *key);  // 1 when the name is a key of the map
// The key goes down or up; the firmware sees it at its next toolkit dispatch.
void SIM_KeyDown(const SimKey &key);
void SIM_KeyUp(const SimKey &key);

// Runs fn(context) in the firmware's main loop, where the toolkit runs its callbacks: at the next
// wait between two passes (never in the middle of one). One call at a time; a second replaces a
// first that has not run yet.
void SIM_CallInMainLoop(void (*fn)(void *context), void *context);

// The window's close box is pressed; choice is the button picked in the dialog that follows
// (0 "Save & Exit", 1 "Exit"), then_choice the one picked when the save fails (0 "Exit",
// 1 "Cancel"). The firmware sees it at its next toolkit dispatch.
void SIM_CloseWindow(int choice, int then_choice = 0);

// Observers, called as things happen (also from the tick); null to stop observing.
struct SimBusFrame {
    uint32_t time_ms;
    int module;  // -1 for bytes sent with no chip selected
    int length;
    const uint8_t *bytes;
};
void SIM_SetBusObserver(void (*observer)(const SimBusFrame &frame, void *context), void *context);
// The emulated radio's answer to each byte: given the frame so far (the byte just sent last), the
// byte that comes back. Without a responder the bus loops back, as in the window program.
void SIM_SetBusResponder(uint8_t (*responder)(const SimBusFrame &frame, void *context), void *context);
struct SimTone {
    uint32_t time_ms;
    uint16_t frequency;
    uint16_t ms;
    uint8_t volume;
};
void SIM_SetToneObserver(void (*observer)(const SimTone &tone, void *context), void *context);
// What the protocols without a radio chip put out: a PPM frame on the trainer port (notch and pulse
// widths in microseconds, the widths up to the terminating 0) and a USB joystick report.
struct SimPpm {
    uint32_t time_ms;
    unsigned notch_us;
    int count;
    const volatile uint16_t *widths;
};
void SIM_SetPpmObserver(void (*observer)(const SimPpm &frame, void *context), void *context);
struct SimHidReport {
    uint32_t time_ms;
    int length;
    const int8_t *bytes;
};
void SIM_SetHidObserver(void (*observer)(const SimHidReport &report, void *context), void *context);

// What the firmware reports to the pilot (HOST_Report), one line each; without an observer the
// reports go to standard error.
void SIM_SetReportObserver(void (*observer)(const char *text, void *context), void *context);

// Makes a coming save fail as on a full card: the creation of its temporary file, its n-th block
// written (counted from now), its sync or its rename (FS_InjectFault). Armed after SIM_Boot, which
// withdraws it.
void SIM_FailCardWrite(FsFault step, unsigned n = 1);

// The battery voltage the firmware reads from now on (8400 mV after SIM_Boot).
void SIM_SetBatteryVoltage(uint16_t mv);
// The backlight level the firmware set last, and whether it leaves the memory open to writes.
unsigned SIM_Backlight(void);
int SIM_FlashWritable(void);

// Writes the screen as a plain PBM (P1) or, for any other name, a PNG; ink is black. Returns 1 on
// success.
int SIM_WriteScreen(const char *path);
