// Firmware clock: millisecond count, the 5 ms and 100 ms callbacks and the protocol timer.
#pragma once

#include <stdint.h>

void CLOCK_Init(void);
uint32_t CLOCK_getms(void);
void CLOCK_SetMsecCallback(int index, uint32_t period_ms);
void CLOCK_ClearMsecCallback(int index);
// Arms the protocol timer: callback runs delay ms from now in the tick context; a non-zero result
// is the delay to its next run, counted from the previous deadline; 0 runs it again next tick.
void CLOCK_StartTimer(uint32_t delay, uint16_t (*callback)(void));
void CLOCK_StopTimer(void);
// The callback CLOCK_StartTimer armed last (null before any): benchmarks run a protocol's
// callbacks one at a time outside the tick.
uint16_t (*CLOCK_TimerCallback(void))(void);
void CLOCK_StartWatchdog(void);
void CLOCK_ResetWatchdog(void);
// One turn of a busy-wait loop in the main context.
void CLOCK_BusyWait(void);
// True while the tick context runs (the code called by ALARMhandler).
int CLOCK_InTick(void);

// The millisecond count, not before now, of the next tick that has work: the earliest armed
// deadline (now itself when one is already reached), or now + CLOCK_IDLE_MS when nothing is
// armed. A tick before it would do nothing, so a backend may leave those ticks out.
uint32_t CLOCK_NextWork(uint32_t now);
constexpr uint32_t CLOCK_IDLE_MS = 100;
// The same for the protocol timer alone: the ticks a backend runs at their time while the firmware
// waits in the toolkit.
uint32_t CLOCK_NextProtocolCall(uint32_t now);
// Whether the other ticks may wait while the firmware waits in the toolkit (main context, as it
// starts waiting). Their mixer passes and flags change nothing anyone sees before the firmware
// runs again, unless a pass can start a beep: then every tick runs at its time.
int CLOCK_MayPutOffTicks(void);
// Runs the ticks of milliseconds first..last that have work, in order, each as it would have run
// at its time: the clock reads the tick's own millisecond meanwhile. ran (may be null) is told the
// millisecond of each. A backend runs the ticks it put off this way before anything can look at
// what they change: before a protocol call, when the firmware stops waiting, and before an input
// event reaches the controls.
void CLOCK_RunLateTicks(uint32_t first, uint32_t last, void (*ran)(uint32_t ms));
// The longest a backend puts a tick off.
constexpr uint32_t CLOCK_PUT_OFF_MS = 1000;
