// Loading another model, as the model page does when the pilot picks one.
#pragma once

// Makes model n (1..MAX_MODELS) the current model: saves the current one when it changed, stops
// the radio, reads model n, remembers it in tx.ini, and starts the mixer and the radio again.
// Nothing happens when n is already the current model.
void PAGE_LoadModel(int n);
