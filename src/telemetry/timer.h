// The model's timers.
#pragma once

void TIMER_Update(void);
