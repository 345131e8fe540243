// What the window program's entry sets up before the firmware starts.
#pragma once

// The card directory the firmware mounts (default "filesystem/k7zr"; empty: no card, USB mode).
// Returns 0, changing nothing, for a path too long to keep.
int WINDOW_SetCardPath(const char *path);
// A question in a dialog before the firmware's window exists: returns 1 for yes (Return), 0 for
// no (Escape or the close box).
int WINDOW_Ask(const char *message, const char *no, const char *yes);
// A message in a dialog, for a pilot who started the program from the desktop and sees no terminal.
void WINDOW_Alert(const char *message);
