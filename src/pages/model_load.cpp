/*
 * Switches models in a fixed order: the old one is saved before another is read, and the protocol
 * restarts only after the mixer has calculated the channels.
 */
#include "pages/model_load.h"

#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"

void PAGE_LoadModel(int n) {
    if (n < 1 || n > MAX_MODELS || n == CONFIG_GetCurrentModel()) return;
    CONFIG_SaveModelIfNeeded();
    PROTOCOL_DeInit();
    CONFIG_ReadModel(n);
    // tx.ini remembers which model is current.
    CONFIG_SaveTxIfNeeded();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}
