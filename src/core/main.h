// Start-up, the scheduler flags and the main loop.
#pragma once

#include <stdint.h>

// Scheduler flag bits of priority_ready, also the indices of the clock's millisecond callbacks.
enum : uint8_t {
    PRIORITY_MEDIUM = 0,  // set after each 5 ms mixer run
    PRIORITY_LOW = 1,     // set every 100 ms: the user-interface tasks are due
};

extern volatile uint8_t priority_ready;

void Init(void);
void EventLoop(void);
// Plays the shutdown tune (when the settings ask for it) and switches off.
[[noreturn]] void PowerOff(void);
void medium_priority_cb(void);
