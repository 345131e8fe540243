// The language chooser, a sub-page of the transmitter configuration page.
#pragma once

#include <stdint.h>

// Shows the list of languages (page-modal) over the current page; choosing one loads it, and both
// choosing and Exit then call done (the calling page's init, given -1), which rebuilds the screen
// in the language now loaded.
void LANGPage_Select(void (*done)(int8_t arg));
