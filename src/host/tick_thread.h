// The window program's 1 ms tick. A tick thread keeps the time; the tick itself runs either on
// that thread while the main thread is parked in the toolkit (it runs no firmware code then), or
// on the main thread in a signal handler, which interrupts it between any two instructions as a
// timer interrupt would. Never both at once.
#pragma once

#include <stdint.h>

int TICK_Start(void);
// The main thread stops (park) and resumes (unpark) running firmware code. Unparking first runs
// the ticks put off meanwhile.
void TICK_Park(void);
void TICK_Unpark(void);
// The parked main thread is about to change the controls (an input event in the toolkit): the
// ticks put off run first, with the controls as they were.
void TICK_CatchUp(void);
// The main context armed or moved a clock deadline: the tick thread looks again at when the next
// tick with work is due.
void TICK_Reschedule(void);
// No more ticks; called before the process ends.
void TICK_Stop(void);
uint32_t TICK_NowMs(void);

// For measurements: called for every tick with its millisecond and its lateness against the start
// of that millisecond in nanoseconds; or TICK_LEFT_OUT for a tick left out because it had nothing
// to do, TICK_PUT_OFF for one that ran later (seeing its own millisecond on the clock) because
// nobody could see its work before. Reported as the ticks run.
constexpr int64_t TICK_LEFT_OUT = -1;
constexpr int64_t TICK_PUT_OFF = -2;
typedef void (*TickProbe)(uint32_t ms, int64_t late_ns);
void TICK_SetProbe(TickProbe probe);
