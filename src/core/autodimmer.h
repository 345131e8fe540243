// Backlight dimming after a time without button presses.
#pragma once

void AUTODIMMER_Init(void);
void AUTODIMMER_Check(void);
void AUTODIMMER_Update(void);
