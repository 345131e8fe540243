// Button events: presses, releases and long presses delivered to registered handlers.
//
// Button n (1..14) is bit n - 1 of every button set.
#pragma once

#include <stdint.h>

enum : uint8_t {
    BUTTON_EV_PRESS = 0x01,
    BUTTON_EV_RELEASE = 0x02,
    BUTTON_EV_LONGPRESS = 0x04,
    BUTTON_EV_LONGRELEASE = 0x40,  // added to the release that ends a long press
    BUTTON_EV_PRIORITY = 0x80,     // registration only: in front of the other handlers
};

// Ids of the navigation buttons (the trim buttons are 1..8).
enum : uint8_t { BUT_LEFT = 9, BUT_RIGHT = 10, BUT_DOWN = 11, BUT_UP = 12, BUT_ENTER = 13, BUT_EXIT = 14 };
// The bit of button id in a button set.
constexpr uint32_t BUTTON_MASK(uint8_t id) { return 1u << (id - 1); }

constexpr uint32_t BUTTON_NAVIGATION = 0x3f00;  // Left, Right, Down, Up, Enter, Exit
constexpr uint32_t BUTTON_ALL = 0xffffffff;

// Returns non-zero when it takes the event.
typedef unsigned (*ButtonCallback)(uint32_t buttons, uint8_t flags, void *data);

// Owned by whoever registers it; it must be unregistered before its memory goes away.
struct ButtonHook {
    uint32_t buttons;
    uint8_t flags;
    ButtonCallback callback;
    void *data;
    ButtonHook *next;
};

int BUTTON_RegisterCallback(ButtonHook *hook, uint32_t buttons, uint8_t flags, ButtonCallback callback, void *data);
void BUTTON_UnregisterCallback(ButtonHook *hook);
void BUTTON_InterruptLongPress(void);
void BUTTON_Handler(void);

void TOUCH_Handler(void);
