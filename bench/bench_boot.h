// The start of a benchmark of the running firmware: an empty card in a temporary folder, booted
// and stopped before the radio modules are started (the first 100 ms tick), so that the benchmark
// sets the model up as the card would have.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include "host/headless.h"

inline void BENCH_BootOnEmptyCard() {
    static char card[] = "/tmp/orvane-bench-XXXXXX";
    static bool made = false;
    if (!made && !mkdtemp(card)) abort();
    made = true;
    SIM_Boot(card);
    SIM_Run(50);
}
