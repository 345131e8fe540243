// Battery supervision on the 100 ms tick.
#pragma once

#include <stdint.h>

enum : uint8_t {
    BATTERY_CRITICAL = 0x01,  // everything saved, memory writes locked
    BATTERY_WARNING = 0x02,   // the battery tune repeats
};

uint8_t BATTERY_Check(void);
