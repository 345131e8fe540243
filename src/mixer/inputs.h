// Input sources: numbers, names, switch positions and change detection.
//
// A source byte holds a source number 0..64 in bits 0-6; bit 7 inverts the source.
#pragma once

#include <stdint.h>

enum : uint8_t {
    INP_NONE,
    INP_AILERON,
    INP_ELEVATOR,
    INP_THROTTLE,
    INP_RUDDER,
    INP_AUX4,
    INP_AUX5,
    INP_HOLD0,
    INP_HOLD1,
    INP_FMOD0,
    INP_FMOD1,
    INP_SWA0,
    INP_SWA1,
    INP_SWA2,
    INP_SWB0,
    INP_SWB1,
    INP_SWB2,
    INP_SWC0,
    INP_SWC1,
    INP_SWC2,
    INP_SWD0,
    INP_SWD1,
    INP_SWD2,
    INP_SWE0,
    INP_SWE1,
    INP_SWF0,
    INP_SWF1,
    INP_SWG0,
    INP_SWG1,
    INP_SWH0,
    INP_SWH1,
    INP_LAST = INP_SWH1,
};

constexpr uint8_t NUM_INPUTS = INP_LAST;
constexpr uint8_t SRC_CHANNEL_FIRST = 31;  // output channels 1..16
constexpr uint8_t SRC_VIRT_FIRST = 47;     // virtual channels 1..10
constexpr uint8_t SRC_PPM_FIRST = 57;      // PPM input channels 1..8
constexpr uint8_t SRC_LAST = 64;
constexpr uint8_t SRC_INVERT = 0x80;

constexpr uint8_t SRC_NUM(uint8_t source) { return source & 0x7f; }
constexpr bool SRC_IS_INVERTED(uint8_t source) { return source & SRC_INVERT; }

// Buffers given to the naming functions hold at least this many bytes.
constexpr int INPUT_NAME_SIZE = 24;

constexpr int NUM_BUTTONS = 14;
constexpr int NUM_STICKS = 4;

// The physical stick axes, as trims name them: inputs 1..4 in the order of the emulated axes.
extern const char *const tx_stick_names[NUM_STICKS];

// Names: full, never the virtual channel's own name (files), and with a switch position shown by
// its switch's name alone. Each writes into buf and returns it.
const char *INPUT_SourceName(char *buf, unsigned source);
const char *INPUT_SourceNameReal(char *buf, unsigned source);
const char *INPUT_SourceNameAbbrevSwitch(char *buf, unsigned source);
const char *INPUT_SourceNameAbbrevSwitchReal(char *buf, unsigned source);
const char *INPUT_ButtonName(unsigned button);
// Old source names still accepted in files: alias k and its target; null past the table.
const char *INPUT_MapSourceName(unsigned k, unsigned *target);
// The name written in files back to a source byte; 0 for an unknown name.
uint8_t INPUT_ParseSourceName(const char *name);
// 0 when the names are equal ignoring case, with a space and an underscore the same.
int mapstrcasecmp(const char *a, const char *b);

int INPUT_SwitchPos(unsigned source);
int INPUT_NumSwitchPos(unsigned source);
unsigned INPUT_GetFirstSwitch(unsigned source);
int INPUT_IsMissing(unsigned source);
unsigned INPUT_GetAbbrevSource(unsigned old_source, unsigned new_source, int direction);
uint8_t INPUT_SelectSource(uint8_t current, int8_t direction, uint8_t *changed);
uint8_t INPUT_SelectAbbrevSource(uint8_t current, int8_t direction);
uint8_t INPUT_SelectInput(uint8_t current, uint8_t new_source, uint8_t *changed);

void INPUT_CheckChanges(void);
