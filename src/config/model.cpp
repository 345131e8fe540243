#include "config/model.h"

#include "config/tx.h"

// The model file reader and writer arrive with the model record; until then nothing is loaded.
int CONFIG_ReadModel(int /*n*/) { return 0; }
uint8_t CONFIG_GetCurrentModel(void) { return Transmitter.current_model; }
void CONFIG_SaveModelIfNeeded(void) {}
