// The channel monitor: live bars and values of the mixer outputs ("Mixer output", the output
// channels and the virtual channels in use) or of the inputs ("Stick input"); Right and Left
// switch between the two.
#pragma once

#include <stdint.h>

// Shows the monitor's output view (page-modal) over the current page, as the mixer list does; Exit
// calls back (the calling page's init, given -1). The calling page's event runs the monitor's
// (PAGE_ChantestEvent) while it is shown.
void PAGE_ChantestModal(void (*back)(int8_t arg), int8_t arg);
