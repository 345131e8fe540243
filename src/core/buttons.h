// Button events: presses, releases and long presses delivered to registered handlers.
#pragma once

void BUTTON_Handler(void);
void TOUCH_Handler(void);
