// The stick calibration of the transmitter configuration page: records the centre and the
// extremes of the sticks and knobs (inputs 1..6) into the transmitter record's calibration.
#pragma once

#include <stdint.h>

// Takes the screen over with its own loop until the pilot has finished or cancelled: the radio is
// stopped meanwhile and the other 100 ms tasks of the main loop wait. A cancel (Exit before the
// done message, or the power key) puts the previous calibration back. Then the radio restarts and
// done (the calling page's init, given -1) rebuilds the screen. The power key is left pending for
// the main loop, which saves and switches off as usual.
void PAGE_CalibrateSticks(void (*done)(int8_t arg));
