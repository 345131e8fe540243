// The window's status lines: the radio monitor (the running protocol, its module, packets per
// second and the last packet's bytes), which joystick moves the sticks, and the last message (where
// a screenshot went).
#pragma once

// Made inside the window being built, stacked from x, y down in a column w wide: seven lines of
// the small font.
void STATUS_Build(int x, int y, int w);
// Refreshes the monitor from the firmware's records; main context only.
void STATUS_RefreshMonitor(void);
void STATUS_SetJoystick(const char *text);
void STATUS_SetMessage(const char *text);
