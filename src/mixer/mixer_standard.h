// Standard mixer mode: a helicopter set-up with fixed roles (aileron, elevator, throttle, rudder,
// pitch, gear, second gyro), each a channel whose mixers are one "replace" mixer per position of
// an assigned switch, edited on the standard screens while the ordinary mixer runs underneath.
#pragma once

#include <stdint.h>

// The switch slots and the roles they drive.
enum StdSwitchSlot : uint8_t {
    SWITCHFUNC_FLYMODE,     // throttle and pitch curves: Normal, Idle Up 1, Idle Up 2
    SWITCHFUNC_HOLD,        // throttle hold: the throttle channel's safety switch, the pitch hold mixer
    SWITCHFUNC_GYROSENSE,   // gear and aux2
    SWITCHFUNC_DREXP_AIL,   // dual rates of aileron, elevator, rudder
    SWITCHFUNC_DREXP_ELE,
    SWITCHFUNC_DREXP_RUD,
    SWITCHFUNC_LAST,
};

// Where the roles are: mixer destinations (0-15 output channels, 16-25 virtual channels).
struct StdMixerChannels {
    uint8_t aile;         // virtual channel 1, the swash aileron input
    uint8_t elev;         // virtual channel 2, the swash elevator input
    uint8_t thro;         // the output channel that carries THR in the protocol's stick order
    uint8_t rudd;
    uint8_t pitch;        // virtual channel 3, the swash collective input
    uint8_t gear;
    uint8_t aux2;
    uint8_t actual_aile;  // output channels that carry AIL and ELE in the stick order
    uint8_t actual_elev;
    uint8_t switches[SWITCHFUNC_LAST];  // source bytes
};
static_assert(sizeof(StdMixerChannels) == 15, "fifteen bytes of role channels and switches");

extern StdMixerChannels mapped_std_channels;

// The mode words of the model file and the screens: "Advanced" (0), "Standard" (1), translated.
const char *STDMIXER_ModeName(unsigned mode);
// After every model or template load: in standard mode, the roles at their places and the switch
// assignment read back from the model and written into its role mixers; 1 when done, 0 for an
// advanced model, which is left alone.
int STDMIXER_Preset(void);
// Reads the switch slots back from the model's mixers and the throttle channel's safety switch.
void STDMIXER_InitSwitches(void);
// Rebuilds every role's mixers for the switch slots: one mixer per switch position (the pitch
// keeps its hold mixer).
void STDMIXER_SaveSwitches(void);
// Whether the model has the standard shape (the standard screens show nothing else).
int STDMIXER_ValidateTraditionModel(void);
// Moves the throttle, aileron and elevator roles to the channels of the protocol's stick order
// (after a template load and a protocol change in standard mode).
void STDMIXER_SetChannelOrderByProtocol(void);
