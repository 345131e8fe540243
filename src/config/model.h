// The model file.
#pragma once

#include <stdint.h>

int CONFIG_ReadModel(int n);
uint8_t CONFIG_GetCurrentModel(void);
void CONFIG_SaveModelIfNeeded(void);
