// A game controller, or a transmitter that presents itself as a USB joystick, moving the sticks and
// knobs beside the keys: the first joystick device of a folder (/dev/input in the window program),
// Linux joystick devices (js0, js1, ...) before event devices (event0, ...). It is read without
// blocking, taken as soon as it is plugged in and let go when it vanishes; the controls then keep
// where it left them. Which axis moves which control is a table: the default, or the one of the
// file joystick.ini beside the card.
#pragma once

constexpr int JOY_MAX_AXES = 8;
// The axis mapping's file, beside the card.
constexpr char JOYSTICK_MAPPING_FILE[] = "joystick.ini";

// Starts watching folder for joysticks, with the axis mapping of mapping_file (null or a missing
// file: the default mapping), and takes the first joystick there. A second call starts afresh.
void JOY_Open(const char *folder, const char *mapping_file);
// Applies what the joystick sent and takes a joystick plugged in meanwhile; returns 1 when
// anything happened (the joystick moved, or one came or went). Never blocks.
int JOY_Poll(void);
// The descriptors that become readable when JOY_Poll has something to do (the device, and the
// watch on its folder), -1 for none. They may change at each JOY_Poll.
void JOY_Descriptors(int *device, int *folder);
// One line for the window: which device moves the sticks, or why none does.
const char *JOY_Description(void);
// Lets the device and the folder go.
void JOY_Close(void);
