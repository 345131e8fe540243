// The LCD pixel interface and the emulated controls (sticks, knobs, switches, buttons, power key).
#pragma once

#include <stdint.h>

#include "host/host.h"

enum HostAnalog : uint8_t {
    ANALOG_LEFT_V,   // keys q / a
    ANALOG_LEFT_H,   // keys w / s
    ANALOG_RIGHT_V,  // keys e / d
    ANALOG_RIGHT_H,  // keys r / f
    ANALOG_KNOB1,    // keys t / g
    ANALOG_KNOB2,    // keys y / h
    ANALOG_COUNT,
};
constexpr int32_t ANALOG_MAX = 10;

// Switch keys, in key order "zxcvbnm,"; each press steps the counter 0..5.
enum HostSwitchKey : uint8_t { SWKEY_Z, SWKEY_X, SWKEY_C, SWKEY_V, SWKEY_B, SWKEY_N, SWKEY_M, SWKEY_COMMA, SWKEY_COUNT };
constexpr int32_t SWITCH_STEPS = 6;

enum : uint8_t { DRAW_NWSE = 0, DRAW_SWNE = 1 };  // LCD_DrawStart directions: top down, bottom up

// The host state record, zero-filled when the window is created.
struct HostGui {
    uint16_t win_x0, win_x1, win_y0, win_y1;
    uint16_t cur_x, cur_y;
    int8_t row_step;
    uint32_t button_bits;  // bit i = button i + 1
    int32_t analog[ANALOG_COUNT];       // positions 0..10
    // Input value of each axis + 10000 (0..20000, so that the zero-filled record reads -100 %): the
    // position's value, or what a joystick set.
    int32_t analog_value[ANALOG_COUNT];
    int32_t switches[SWKEY_COUNT];      // counters 0..5
    uint8_t power_pressed;
    void *input_readout[30];            // toolkit handles of the read-outs (window program only)
    void *channel_readout[12];
    uint8_t framebuffer[HOST_LCD_WIDTH * HOST_LCD_HEIGHT * 3];
    uint8_t scaled[HOST_LCD_WIDTH * 2 * HOST_LCD_HEIGHT * 2 * 3];
    uint8_t sticks_pending;
};
extern HostGui gui;

void LCD_Init(void);
void LCD_Clear(uint16_t color);
void LCD_DrawStart(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint8_t dir);
void LCD_DrawPixel(uint16_t color);
void LCD_DrawPixelXY(uint16_t x, uint16_t y, uint16_t color);
void LCD_DrawStop(void);
void LCD_ForceUpdate(void);

// Places the sticks on the first call after the window was created (the first main-loop pass).
void LCD_PlaceSticksIfPending(void);
// Current positions, safe to read from the tick context.
int32_t LCD_AnalogPosition(HostAnalog axis);
int32_t LCD_SwitchCounter(HostSwitchKey key);
// A key's step: the axis goes to position 0..10 (clamped), which is value position x 2000 - 10000.
void LCD_SetAnalogPosition(HostAnalog axis, int32_t position);
// A joystick's move: the axis goes to value (clamped to -10000..10000); its position becomes the
// nearest step, from which the keys go on.
void LCD_SetAnalogValue(HostAnalog axis, int32_t value);
// The axis as an input value, -10000..10000 (tick context too).
int32_t LCD_AnalogValue(HostAnalog axis);
// A switch goes to counter 0..5 (wrapped), as that many presses of its key from 0 would put it.
void LCD_SetSwitchCounter(HostSwitchKey key, int32_t counter);
