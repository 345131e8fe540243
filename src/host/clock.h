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
