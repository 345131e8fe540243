// Benchmarks of the running firmware: a boot on an empty scratch card, stopped before the radio
// modules are started (the first 100 ms tick), so that the bench can set the model up first.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include "host/headless.h"

inline void BootOnEmptyCard() {
    static char card[] = "/tmp/orvane-bench-XXXXXX";
    static bool made = false;
    if (!made && !mkdtemp(card)) abort();
    made = true;
    SIM_Boot(card);
    SIM_Run(50);
}
