// The start of a fuzz target on the running firmware: an empty card in a temporary folder, booted
// and stopped before the radio modules are started (the first 100 ms tick), so that the target
// sets the model up as the card would have.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include "host/headless.h"

// Boots once, on the first input; setup then sets the model up and the bus answers.
inline void FUZZ_BootOnce(void (*setup)()) {
    static bool booted = false;
    if (booted) return;
    booted = true;
    static char card[] = "/tmp/orvane-fuzz-XXXXXX";
    if (!mkdtemp(card)) abort();
    SIM_Boot(card);
    SIM_Run(50);
    setup();
}
