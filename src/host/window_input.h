// The window's input: keyboard events (the key map, and F12 for a screenshot), the mouse on the
// button panel and on the switch read-outs, and the joystick. All of it runs in the toolkit's
// event dispatch on the main thread, and each event first lets the ticks put off meanwhile run.
#pragma once

// The window's handler passes its keyboard and mouse events here; 1 when handled.
int WINDOW_HandleKey(int event);
int WINDOW_HandleMouse(int event);
// Starts watching the system's joystick devices; the window then shows which one is in use.
void WINDOW_WatchJoystick(void);
