#include "core/buttons.h"

// Button events arrive with the button handler registry; until then presses reach nobody.
void BUTTON_Handler(void) {}

// The transmitter has no touch screen.
void TOUCH_Handler(void) {}
