// Input sources: numbers, names and change detection.
#pragma once

#include <stdint.h>

void INPUT_CheckChanges(void);
const char *INPUT_SourceName(char *buf, unsigned source);
