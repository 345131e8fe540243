#include "host/inputs.h"

#include <string.h>

#include "config/tx.h"
#include "host/lcd.h"

namespace {
constexpr int32_t ON = 10000;
constexpr int32_t OFF = -10000;

constexpr uint32_t bits(int first, int last) {
    uint32_t set = 0;
    for (int i = first; i <= last; i++) set |= 1u << i;
    return set;
}

struct SwitchWord {
    const char *word;
    uint32_t present;  // inputs the word makes present
};

// The two-position groups count from SW H down, the three-position ones from SW A up.
constexpr uint32_t TWO_POS_H = bits(29, 30);
constexpr uint32_t TWO_POS_G = TWO_POS_H | bits(27, 28);
constexpr uint32_t TWO_POS_F = TWO_POS_G | bits(25, 26);
constexpr uint32_t TWO_POS_E = TWO_POS_F | bits(23, 24);
constexpr uint32_t TWO_POS_D = TWO_POS_E | bits(20, 21);
constexpr uint32_t TWO_POS_C = TWO_POS_D | bits(17, 18);
constexpr uint32_t TWO_POS_B = TWO_POS_C | bits(14, 15);
constexpr uint32_t TWO_POS_A = TWO_POS_B | bits(11, 12);
constexpr uint32_t THREE_POS_A = bits(11, 13);
constexpr uint32_t THREE_POS_B = bits(11, 16);
constexpr uint32_t THREE_POS_C = bits(11, 19);
constexpr uint32_t THREE_POS_D = bits(11, 22);
constexpr uint32_t STOCK_SWITCHES = bits(7, 10);

constexpr SwitchWord switch_words[] = {
    {"3x4", THREE_POS_D}, {"3x3", THREE_POS_C}, {"3x2", THREE_POS_B}, {"3x1", THREE_POS_A},
    {"2x8", TWO_POS_A},   {"2x7", TWO_POS_B},   {"2x6", TWO_POS_C},   {"2x5", TWO_POS_D},
    {"2x4", TWO_POS_E},   {"2x3", TWO_POS_F},   {"2x2", TWO_POS_G},   {"2x1", TWO_POS_H},
    {"potx2", bits(5, 6)}, {"potx1", bits(5, 5)},
};

bool present(uint32_t group) { return (Transmitter.missing_inputs & group) == 0; }

// Value of position k of a switch whose key counter is c.
int32_t position(int32_t c, int positions, int k) { return c % positions == k ? ON : OFF; }

// An extra switch: its first input, its key, the group that makes it three-position (0 for none)
// and the group that makes it two-position.
struct ExtraSwitch {
    int first;
    HostSwitchKey key;
    uint32_t three_pos;
    uint32_t two_pos;
};
constexpr ExtraSwitch extra_switches[] = {
    {11, SWKEY_Z, THREE_POS_A, TWO_POS_A}, {14, SWKEY_X, THREE_POS_B, TWO_POS_B},
    {17, SWKEY_C, THREE_POS_C, TWO_POS_C}, {20, SWKEY_V, THREE_POS_D, TWO_POS_D},
    {23, SWKEY_B, 0, TWO_POS_E},           {25, SWKEY_N, 0, TWO_POS_F},
    {27, SWKEY_M, 0, TWO_POS_G},           {29, SWKEY_COMMA, 0, TWO_POS_H},
};

// A switch input of the standard set: its key, its number of positions and its position.
struct StockInput {
    HostSwitchKey key;
    uint8_t positions;  // 0: not emulated, reads 0
    uint8_t k;
};
constexpr int FIRST_SWITCH_INPUT = 7;
constexpr int LAST_SWITCH_INPUT = 30;
constexpr int SWITCH_INPUTS = LAST_SWITCH_INPUT - FIRST_SWITCH_INPUT + 1;

// The switch inputs of both sets by input number, so that a read needs no search: the mixer reads
// every input each tick.
struct SwitchTables {
    StockInput stock[SWITCH_INPUTS];
    int8_t extra[SWITCH_INPUTS];  // index into extra_switches, -1 for HOLD and FMODE
};

constexpr SwitchTables make_switch_tables() {
    SwitchTables t{};
    struct Std {
        int first, count;
        HostSwitchKey key;
    };
    constexpr Std standard[] = {
        {7, 2, SWKEY_Z}, {9, 2, SWKEY_X}, {11, 3, SWKEY_C}, {14, 3, SWKEY_V}, {27, 2, SWKEY_B}, {29, 2, SWKEY_N},
    };
    for (int i = 0; i < SWITCH_INPUTS; i++) {
        t.stock[i] = {SWKEY_Z, 0, 0};
        t.extra[i] = -1;
    }
    for (const Std &std : standard)
        for (int k = 0; k < std.count; k++)
            t.stock[std.first + k - FIRST_SWITCH_INPUT] = {std.key, static_cast<uint8_t>(std.count), static_cast<uint8_t>(k)};
    for (int s = 0; s < 8; s++) {
        const int end = s + 1 < 8 ? extra_switches[s + 1].first : LAST_SWITCH_INPUT + 1;
        for (int ch = extra_switches[s].first; ch < end; ch++) t.extra[ch - FIRST_SWITCH_INPUT] = static_cast<int8_t>(s);
    }
    return t;
}
constexpr SwitchTables switch_tables = make_switch_tables();

// Which key's counter switch input channel (7..30) reads in the current set, as position k of a
// switch with positions positions; false when the set does not emulate the input.
bool switch_input(int channel, HostSwitchKey *key, int *positions, int *k) {
    const int i = channel - FIRST_SWITCH_INPUT;
    if (present(STOCK_SWITCHES)) {
        const StockInput &in = switch_tables.stock[i];
        *key = in.key;
        *positions = in.positions;
        *k = in.k;
        return in.positions != 0;
    }
    if (switch_tables.extra[i] < 0) return false;
    const ExtraSwitch &s = extra_switches[switch_tables.extra[i]];
    *key = s.key;
    *k = channel - s.first;
    *positions = s.three_pos && present(s.three_pos) ? 3 : present(s.two_pos) && *k < 2 ? 2 : 0;
    return *positions != 0;
}

// The value of switch input channel (7..30) in the current set.
int32_t read_switch(int channel) {
    HostSwitchKey key;
    int positions, k;
    return switch_input(channel, &key, &positions, &k) ? position(LCD_SwitchCounter(key), positions, k) : 0;
}

int32_t stick_value(HostAnalog axis) { return LCD_AnalogValue(axis); }
}  // namespace

void CHAN_Init(void) {}

int32_t CHAN_ReadInput(int channel) {
    if (channel >= FIRST_SWITCH_INPUT && channel <= LAST_SWITCH_INPUT) return read_switch(channel);
    switch (channel) {
    case 1: return stick_value(ANALOG_RIGHT_H);
    case 2: return stick_value(ANALOG_LEFT_V);
    case 3: return stick_value(ANALOG_RIGHT_V);
    case 4: return stick_value(ANALOG_LEFT_H);
    case 5: return present(bits(5, 5)) ? stick_value(ANALOG_KNOB1) : 0;
    case 6: return present(bits(5, 6)) ? stick_value(ANALOG_KNOB2) : 0;
    default: return 0;
    }
}

int32_t CHAN_ReadRawInput(int channel) { return CHAN_ReadInput(channel); }

int CHAN_SetSwitchInput(int channel) {
    HostSwitchKey key;
    int positions, k;
    if (channel < FIRST_SWITCH_INPUT || channel > LAST_SWITCH_INPUT || !switch_input(channel, &key, &positions, &k)) return 0;
    if (LCD_SwitchCounter(key) % positions != k) LCD_SetSwitchCounter(key, k);
    return 1;
}

void CHAN_SetSwitchCfg(const char *word) {
    if (strcmp(word, "nostock") == 0) {
        Transmitter.missing_inputs |= STOCK_SWITCHES;
        return;
    }
    for (const SwitchWord &w : switch_words) {
        if (strcmp(word, w.word) == 0) {
            Transmitter.missing_inputs &= ~w.present;
            return;
        }
    }
    Transmitter.missing_inputs = DEFAULT_MISSING_INPUTS;
}

void set_stick_positions(void) {
    constexpr HostAnalog sticks[] = {ANALOG_LEFT_V, ANALOG_LEFT_H, ANALOG_RIGHT_V, ANALOG_RIGHT_H};
    for (HostAnalog a : sticks) LCD_SetAnalogPosition(a, 5);
    switch (Transmitter.mode) {
    case 1:
    case 3: LCD_SetAnalogPosition(ANALOG_RIGHT_V, 0); break;
    case 2:
    case 4: LCD_SetAnalogPosition(ANALOG_LEFT_V, 0); break;
    default: break;
    }
    LCD_SetAnalogPosition(ANALOG_KNOB1, 5);
    LCD_SetAnalogPosition(ANALOG_KNOB2, 5);
}
