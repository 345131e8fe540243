// The range test: the transmit power drops to its lowest level (100uW) while the test runs, so that
// the pilot can check the link at a distance; the model's power comes back when it stops.
#pragma once

#include <stdint.h>

// Starts (on) or stops the test; nothing when it already is so. The page shows the new state.
void RANGE_test(uint8_t on);
