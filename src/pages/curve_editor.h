// The curve editor: one mixer's curve, point by point, beside a graph of it. It works on a copy
// that "Save" writes back into the curve (a long Enter writes it back too and saves the caller's
// whole set-up, staying on the screen); Exit leaves it unchanged. Shown over the calling page, whose
// state it leaves alone (its own is in the sub-screen memory of pages/pages.h).
#pragma once

#include <stdint.h>

#include "config/model.h"

// Opens the editor on curve (nothing happens for a curve of type "none"). on_exit shows the calling
// screen again, after Save as after Exit. inverted: the mixer's source is inverted, so the graph is
// drawn mirrored (as the output follows the source). save_all, when given, saves the caller's set-up
// after a long Enter has written the curve back.
void MIXPAGE_EditCurves(Curve *curve, void (*on_exit)(void), uint8_t inverted = 0, void (*save_all)(void) = nullptr);
