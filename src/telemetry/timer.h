// The model's four timers (stopwatches, countdowns, their throttle-proportional forms and permanent
// timers) and the transmitter's inactivity alarm.
//
// Values are milliseconds; a countdown holds the time left, negative once it has run out.
#pragma once

#include <stdint.h>

// Buffers for TIMER_Name hold this many bytes (a longer translation is cut).
constexpr int TIMER_NAME_SIZE = 24;
// Buffers for TIMER_SetString hold this many bytes: the longest is "-596:31:23".
constexpr int TIMER_STRING_SIZE = 12;

// Every timer back to its start (after each model load).
void TIMER_Init(void);
// Proportional timers run from now, the others stop; the value becomes 0, the countdown start or
// the permanent total the model holds.
void TIMER_Reset(uint8_t timer);
// Starts or stops a timer by hand; proportional timers always run and ignore it.
void TIMER_StartStop(uint8_t timer);
int32_t TIMER_GetValue(uint8_t timer);
// Sets the total of a permanent timer; other timers are left alone.
void TIMER_SetValue(uint8_t timer, int32_t value);
// "Timer1".."Timer4", translated.
const char *TIMER_Name(char *buf, uint8_t timer);
// ms as "mm:ss", or "hh:mm:ss" from one hour, with a leading "-" when negative.
const char *TIMER_SetString(char *buf, int32_t ms);
// The 100 ms pass: advances the running timers, plays their alerts, runs the inactivity alarm.
void TIMER_Update(void);

// Untranslated type names as the model file stores them ("stopwatch", ... "permanent"); null for
// a number that is not a type.
const char *TIMER_TypeName(unsigned type);
