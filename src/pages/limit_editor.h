// The limit editor's rows, for the pages that edit the same fields of a channel's limit (the
// standard-mode channel lists): each steps its field of limit by step (as a text selector's value
// callback gets it: 0 only the text, -1 / +1 a step, -2 / +2 a step of 5), sets *changed when the
// field changed, and returns the text to show (in tempstring, or a translation).
#pragma once

#include <stdint.h>

#include "config/model.h"

// "Normal" / "Reversed": a step up sets the reverse flag, a step down clears it.
const char *MIXPAGE_LimitReverse(Limit *limit, int8_t step, uint8_t *changed);
void MIXPAGE_LimitToggleReverse(Limit *limit);
// "Off" while the fail-safe is disabled, else its value -125..125.
const char *MIXPAGE_LimitFailsafe(Limit *limit, int8_t step, uint8_t *changed);
void MIXPAGE_LimitToggleFailsafe(Limit *limit);
// Sub-trim -50.0..50.0 % (stored in tenths).
const char *MIXPAGE_LimitSubtrim(Limit *limit, int8_t step, uint8_t *changed);
