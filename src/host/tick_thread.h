// The window program's 1 ms tick. A tick thread keeps the time; the tick itself runs either on
// that thread while the main thread is parked in the toolkit (it runs no firmware code then), or
// on the main thread in a signal handler, which interrupts it between any two instructions as a
// timer interrupt would. Never both at once.
#pragma once

#include <stdint.h>

int TICK_Start(void);
// The main thread stops (park) and resumes (unpark) running firmware code.
void TICK_Park(void);
void TICK_Unpark(void);
// The main context armed or moved a clock deadline: the tick thread looks again at when the next
// tick with work is due.
void TICK_Reschedule(void);
// No more ticks; called before the process ends.
void TICK_Stop(void);
uint32_t TICK_NowMs(void);

// For measurements: called for every tick with its millisecond and its lateness against the start
// of that millisecond in nanoseconds, or TICK_LEFT_OUT for a tick left out because it had nothing
// to do (reported when the next tick runs).
constexpr int64_t TICK_LEFT_OUT = -1;
typedef void (*TickProbe)(uint32_t ms, int64_t late_ns);
void TICK_SetProbe(TickProbe probe);
