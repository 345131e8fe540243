/*
 * Keeps the emulated screen and controls in the one record gui. Drawing sets a window with
 * LCD_DrawStart, then feeds pixels that advance a cursor through it; LCD_DrawStop marks the
 * picture changed, and LCD_ForceUpdate repaints only then. Control values are written and read
 * with relaxed atomics, so the tick context can read them while keys or a joystick move them.
 */
#include "host/lcd.h"

#include <string.h>

#include "host/inputs.h"
#include "host/power.h"

HostGui gui;

namespace {
// Set when the framebuffer changed since the last repaint.
uint8_t changed;

constexpr int32_t ANALOG_HALF = 10000;  // an input value's full deflection either way
constexpr int32_t ANALOG_STEP = 2 * ANALOG_HALF / ANALOG_MAX;  // one key press

void set_ink(int x, int y, uint16_t color) {
    uint8_t *p = &gui.framebuffer[(y * HOST_LCD_WIDTH + x) * 3];
    const uint8_t v = color ? HOST_INK : HOST_BACKGROUND;
    p[0] = p[1] = p[2] = v;
}
}  // namespace

const uint8_t *HOST_Framebuffer(void) { return gui.framebuffer; }

void LCD_Init(void) {
    memset(&gui, 0, sizeof gui);
    changed = 0;
    HOST_WindowOpen();
    // Has to follow the memset, which would clear it; LCD_PlaceSticksIfPending then acts once for
    // each LCD_Init.
    gui.sticks_pending = 1;
}

void LCD_Clear(uint16_t /*color*/) {
    memset(gui.framebuffer, HOST_BACKGROUND, sizeof gui.framebuffer);
    changed = 1;
}

void LCD_DrawStart(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint8_t dir) {
    gui.win_x0 = x0;
    gui.win_x1 = x1;
    gui.win_y0 = y0;
    gui.win_y1 = y1;
    gui.cur_x = x0;
    if (dir == DRAW_NWSE) {
        gui.cur_y = y0;
        gui.row_step = 1;
    } else if (dir == DRAW_SWNE) {
        gui.cur_y = y1;
        gui.row_step = -1;
    }
    HOST_Dispatch();
}

void LCD_DrawPixel(uint16_t color) {
    // A pixel off the screen is dropped but still moves the cursor, so the rest of the window
    // keeps its place. With columns 10..12, the fourth pixel lands in column 10 of the next row.
    if (gui.cur_x < HOST_LCD_WIDTH && gui.cur_y < HOST_LCD_HEIGHT) set_ink(gui.cur_x, gui.cur_y, color);
    gui.cur_x++;
    if (gui.cur_x > gui.win_x1) {
        gui.cur_x = gui.win_x0;
        gui.cur_y = static_cast<uint16_t>(gui.cur_y + gui.row_step);
    }
}

void LCD_DrawPixelXY(uint16_t x, uint16_t y, uint16_t color) {
    gui.win_x0 = x;
    gui.cur_x = x;
    gui.cur_y = y;
    // This does not mark the picture changed; LCD_DrawStop has to follow before LCD_ForceUpdate
    // will repaint.
    LCD_DrawPixel(color);
}

void LCD_DrawStop(void) { changed = 1; }

void LCD_ForceUpdate(void) {
    if (!changed) return;
    changed = 0;
    HOST_Repaint();
}

void LCD_PlaceSticksIfPending(void) {
    if (!gui.sticks_pending) return;
    gui.sticks_pending = 0;
    set_stick_positions();
}

int32_t LCD_AnalogPosition(HostAnalog axis) { return __atomic_load_n(&gui.analog[axis], __ATOMIC_RELAXED); }

int32_t LCD_SwitchCounter(HostSwitchKey key) { return __atomic_load_n(&gui.switches[key], __ATOMIC_RELAXED); }

void LCD_SetAnalogPosition(HostAnalog axis, int32_t position) {
    if (position < 0) position = 0;
    if (position > ANALOG_MAX) position = ANALOG_MAX;
    __atomic_store_n(&gui.analog[axis], position, __ATOMIC_RELAXED);
    __atomic_store_n(&gui.analog_value[axis], position * ANALOG_STEP, __ATOMIC_RELAXED);
}

void LCD_SetAnalogValue(HostAnalog axis, int32_t value) {
    if (value < -ANALOG_HALF) value = -ANALOG_HALF;
    if (value > ANALOG_HALF) value = ANALOG_HALF;
    const int32_t from_bottom = value + ANALOG_HALF;
    // Adding half a step rounds to the nearest position: value 4900 gives 14900 from the bottom
    // and position 7, while the exact 14900 is kept below. The next plus key goes to position 8,
    // value 6000.
    __atomic_store_n(&gui.analog[axis], (from_bottom + ANALOG_STEP / 2) / ANALOG_STEP, __ATOMIC_RELAXED);
    __atomic_store_n(&gui.analog_value[axis], from_bottom, __ATOMIC_RELAXED);
}

int32_t LCD_AnalogValue(HostAnalog axis) {
    return __atomic_load_n(&gui.analog_value[axis], __ATOMIC_RELAXED) - ANALOG_HALF;
}

void LCD_SetSwitchCounter(HostSwitchKey key, int32_t counter) {
    counter %= SWITCH_STEPS;
    // The remainder keeps the sign of a negative counter: -1 becomes 5.
    if (counter < 0) counter += SWITCH_STEPS;
    __atomic_store_n(&gui.switches[key], counter, __ATOMIC_RELAXED);
}

uint32_t ScanButtons(void) { return __atomic_load_n(&gui.button_bits, __ATOMIC_RELAXED); }

int PWR_CheckPowerSwitch(void) {
    // Dispatching first lets a power key handled during this call count in its result.
    HOST_Dispatch();
    return gui.power_pressed;
}

void PWR_CancelPowerSwitch(void) { gui.power_pressed = 0; }

void PWR_Shutdown(void) { HOST_Exit(0); }

void PWR_Sleep(void) {
    HOST_Wait(100);
    SOUND_Service();
}
