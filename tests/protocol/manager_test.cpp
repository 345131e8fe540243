// The protocol manager on its own: starting and stopping, the safety check, binding state, stick
// movement, stick orders, module detection and the dialog pump.
#include <gtest/gtest.h>

#include <string>

#include "gui/dialog.h"
#include "host/clock.h"
#include "host/host.h"
#include "protocol/protocol.h"
#include "support/model_builder.h"

namespace {

// Calls the protocol manager directly, without booting the firmware. A test fills in the global
// Model, Transmitter and mixer inputs, calls manager functions and reads proto_state or their
// results. No loop runs in the background, so timers move only when ALARMhandler is called and
// dialogs only when PROTOCOL_CheckDialogs is. The fixture's SetUp puts the globals back to a known
// start, with the radio chips fitted, and tests take chips away from there.
int timer_calls;
uint16_t count_timer_call() {
    timer_calls++;
    return 1;
}

class Manager : public ::testing::Test {
protected:
    // The CYRF6936 is not fitted here, yet tests find it present after MCU_InitModules and remove
    // it with unfit when they need it gone. The pins come after that call so that it cannot undo
    // them.
    void SetUp() override {
        orvane_test::ResetModel();
        MCU_InitModules();
        fit(A7105, "A1");
        fit(CC2500, "A2");
        fit(NRF24L01, "A3");
        timer_calls = 0;
    }
    static void fit(uint8_t module, const char *pin) { MCU_SetPin(&Transmitter.module_enable_pin[module], pin); }
    static void unfit(uint8_t module) { Transmitter.module_enable_pin[module] = {0, 0}; }
    // Arms a protocol timer that is due at once, runs a tick, and says whether the timer was armed.
    static bool timer_runs_after(void (*action)()) {
        // The count is taken after the action, so only the tick itself can raise it: a higher
        // count means that the action left the timer armed. Actions are passed as plain function
        // pointers, so their lambdas cannot capture anything.
        CLOCK_StartTimer(0, count_timer_call);
        action();
        const int before = timer_calls;
        ALARMhandler();
        return timer_calls > before;
    }
};

TEST_F(Manager, NoneStartsNothingAndStopsTheTimer) {
    Model.protocol = PROTOCOL_NONE;
    EXPECT_FALSE(timer_runs_after([] { PROTOCOL_Init(0); }));
    // Having no protocol still counts as loaded and ready, so nothing is left waiting for a start.
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Manager, InitDeInitAndBindMoveThroughTheStates) {
    Model.protocol = PROTOCOL_DSM2;
    PROTOCOL_Bind();  // not loaded: starts the protocol first, then DSM2 binds
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY | PROTO_STATE_BINDING);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
    PROTOCOL_DeInit();
    EXPECT_EQ(proto_state, 0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);

    // A protocol loaded by the model file (not by PROTOCOL_Init) is started by the bind button.
    PROTOCOL_Load();
    // Loading only sets the command function and leaves the state at 0. That is why the bind
    // button has to start the protocol before it can bind.
    EXPECT_NE(PROTO_Cmds, nullptr);
    EXPECT_EQ(proto_state, 0);
    PROTOCOL_Bind();
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY | PROTO_STATE_BINDING);
}

TEST_F(Manager, AbsentModuleLeavesNoProtocol) {
    unfit(CYRF6936);
    Model.protocol = PROTOCOL_DEVO;
    Model.fixed_id = 4242;
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_DEVO));
    EXPECT_FALSE(timer_runs_after([] { PROTOCOL_Init(0); }));
    EXPECT_EQ(PROTO_Cmds, nullptr);
    // Without a command function the queries give fixed defaults: 16 channels, id 0, no options,
    // no telemetry and automatic binding. The model's fixed id 4242 does not show through.
    EXPECT_EQ(PROTOCOL_NumChannels(), 16);
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
}

TEST_F(Manager, DisplayNamesMarkAbsentModules) {
    unfit(CC2500);
    struct Case {
        unsigned protocol;
        const char *name;
    };
    // With the CC2500 gone, the protocols that need it get a star. PPM needs no radio chip and
    // stays plain, and numbers from PROTOCOL_COUNT up read as None.
    const Case cases[] = {
        {PROTOCOL_DEVO, "DEVO"},       {PROTOCOL_FRSKY, "*Frsky"}, {PROTOCOL_E010, "*E010"},
        {PROTOCOL_V202, "V202"},       {PROTOCOL_PPM, "PPM"},      {PROTOCOL_NONE, "None"},
        {PROTOCOL_COUNT, "None"},      {250, "None"},
    };
    for (const Case &c : cases) {
        char buf[16];
        EXPECT_STREQ(PROTOCOL_DisplayName(c.protocol, buf, sizeof buf), c.name);
    }
    // Four bytes hold three characters and the terminator, and the star takes one of the three.
    char small[4];
    EXPECT_STREQ(PROTOCOL_DisplayName(PROTOCOL_FRSKYX, small, sizeof small), "*Fr");
}

TEST_F(Manager, PowerAmplifierFromTheHardwareDescription) {
    // The mask has one bit per module, at the module's own number.
    Transmitter.module_has_pa = 1 << CC2500;
    EXPECT_FALSE(PROTOCOL_HasPowerAmp(PROTOCOL_DEVO));
    EXPECT_TRUE(PROTOCOL_HasPowerAmp(PROTOCOL_FRSKYX));
    Transmitter.module_has_pa = 0xff;
    EXPECT_FALSE(PROTOCOL_HasPowerAmp(PROTOCOL_PPM)) << "no module, no amplifier";
    EXPECT_FALSE(PROTOCOL_HasPowerAmp(PROTOCOL_NONE));
}

TEST_F(Manager, StickOrderPlaces) {
    struct Case {
        unsigned protocol;
        int input, expected;
    };
    // Places count from 30 for the protocol's first channel, one less than that channel's index
    // among the mixer inputs: DSM2 puts throttle, input 3, at 30, which is raw[31] in the safety
    // tests. An input without a place, or a protocol without a stick order, gives back the
    // caller's fallback, here -7.
    const Case cases[] = {
        {PROTOCOL_DEVO, 2, 30},  {PROTOCOL_DEVO, 1, 31},   {PROTOCOL_DEVO, 3, 32},    {PROTOCOL_DEVO, 15, 34},
        {PROTOCOL_DSM2, 3, 30},  {PROTOCOL_DSM2, 2, 32},   {PROTOCOL_FRSKY, 1, 30},   {PROTOCOL_FRSKY, 4, 33},
        {PROTOCOL_DEVO, 5, -7},  {PROTOCOL_PPM, 3, -7},    {PROTOCOL_NONE, 1, -7},    {PROTOCOL_COUNT, 1, -7},
    };
    for (const Case &c : cases) {
        Model.protocol = static_cast<uint8_t>(c.protocol);
        // PROTOCOL_COUNT is itself a case, so the remainder keeps the name lookup inside the
        // table.
        EXPECT_EQ(PROTOCOL_MapChannel(c.input, -7), c.expected) << ProtocolNames[c.protocol % PROTOCOL_COUNT] << " " << c.input;
    }
}

// ---- Safety ----

TEST_F(Manager, SafetyLimitsInPercent) {
    struct Case {
        uint8_t kind;
        int32_t value;  // input 5 on the value scale
        bool unsafe;
    };
    // 100 on the value scale is one percent, and the part below a percent is dropped. SAFE_ZERO
    // allows one percent either way: 199 counts as 1 and passes, 200 counts as 2 and fails.
    // SAFE_MIN needs -99 or lower, so -9899, cut to -98, fails; SAFE_MAX mirrors it. An unknown
    // kind such as 7 is never unsafe.
    const Case cases[] = {
        {SAFE_ZERO, -100, false}, {SAFE_ZERO, 0, false},     {SAFE_ZERO, 100, false},  {SAFE_ZERO, 199, false},
        {SAFE_ZERO, -199, false}, {SAFE_ZERO, 200, true},    {SAFE_ZERO, -200, true},  {SAFE_ZERO, 10000, true},
        {SAFE_MIN, -10000, false}, {SAFE_MIN, -9900, false}, {SAFE_MIN, -9899, true},  {SAFE_MIN, 0, true},
        {SAFE_MAX, 10000, false}, {SAFE_MAX, 9900, false},   {SAFE_MAX, 9899, true},   {SAFE_MAX, -10000, true},
        {SAFE_NONE, 5000, false}, {7, 5000, false},
    };
    for (const Case &c : cases) {
        Model.safety[5] = c.kind;
        MIXER_GetInputs()[5] = c.value;
        const SafetySet set = PROTOCOL_CheckSafe();
        EXPECT_EQ(PROTOCOL_IsUnsafe(set, 5), c.unsafe) << int(c.kind) << " at " << c.value;
        EXPECT_EQ(PROTOCOL_AnyUnsafe(set), c.unsafe);
    }
}

TEST_F(Manager, SafetyOfTheThrottleFollowsTheStickOrder) {
    // Throttle low on channel 1, high on channel 3.
    int32_t *raw = MIXER_GetInputs();
    raw[31] = -10000;
    raw[33] = 10000;
    Model.safety[0] = SAFE_MIN;
    struct Case {
        unsigned protocol;
        bool unsafe;
    };
    // Entry 0 means the throttle wherever the protocol sends it. DSM2 has it on channel 1, which
    // is low and passes SAFE_MIN; DEVO has it on channel 3, which is high and fails. PPM has no
    // stick order and is unsafe here too.
    const Case cases[] = {{PROTOCOL_DSM2, false}, {PROTOCOL_DEVO, true}, {PROTOCOL_FRSKY, true}, {PROTOCOL_PPM, true}};
    for (const Case &c : cases) {
        Model.protocol = static_cast<uint8_t>(c.protocol);
        EXPECT_EQ(PROTOCOL_IsUnsafe(PROTOCOL_CheckSafe(), 0), c.unsafe) << ProtocolNames[c.protocol];
    }
}

TEST_F(Manager, SafetyOfChannelsSeesTheSafetySwitch) {
    int32_t *raw = MIXER_GetInputs();
    raw[31 + 4] = 8000;  // channel 5
    raw[10] = 10000;     // input 10 is on
    Model.limits[4].safetysw = 10;
    Model.limits[4].safetyval = -100;
    Model.safety[31 + 4] = SAFE_MIN;
    EXPECT_FALSE(PROTOCOL_AnyUnsafe(PROTOCOL_CheckSafe())) << "the safety switch holds channel 5 at -100 %";
    // With the switch off the channel's own 80 % counts again, far above the -99 % that SAFE_MIN
    // asks for.
    raw[10] = -10000;
    EXPECT_TRUE(PROTOCOL_IsUnsafe(PROTOCOL_CheckSafe(), 35));
}

TEST_F(Manager, EveryEntryHasItsOwnFlag) {
    int32_t *raw = MIXER_GetInputs();
    // Entry 64 lies beyond the bits of one 64-bit word. If the set folded its indexes, entry 0
    // would be flagged along with it, so every source is checked. Entry 2 is watched as well but
    // rests at zero and must stay clear.
    raw[64] = 5000;  // PPM input 8
    raw[1] = 5000;
    Model.safety[64] = SAFE_ZERO;
    Model.safety[1] = SAFE_ZERO;
    Model.safety[2] = SAFE_ZERO;
    const SafetySet set = PROTOCOL_CheckSafe();
    for (unsigned i = 0; i < NUM_SOURCES; i++) EXPECT_EQ(PROTOCOL_IsUnsafe(set, i), i == 1 || i == 64) << i;
    EXPECT_FALSE(PROTOCOL_IsUnsafe(set, NUM_SOURCES));
}

TEST_F(Manager, UnsafeControlsHoldTransmissionBack) {
    Model.protocol = PROTOCOL_DSM2;
    Model.safety[3] = SAFE_MIN;
    MIXER_GetInputs()[3] = 0;  // throttle stick in the middle
    PROTOCOL_Init(0);
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_NE(PROTO_Cmds, nullptr) << "loaded, so its settings can be asked";
    PROTOCOL_Bind();
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED) << "no binding before it started";
    // The argument 1 skips the safety check; the stick is still in the middle.
    PROTOCOL_Init(1);  // the user confirmed the safety warning
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
}

// ---- Sticks ----

TEST_F(Manager, SticksMovedByMoreThan3000) {
    orvane_test::SetStick(ANALOG_RIGHT_H, 5);  // aileron, 0
    orvane_test::SetStick(ANALOG_LEFT_V, 5);   // elevator in stick mode 1, 0
    // The argument 1 stores the present positions as the new reference, elevator first and aileron
    // second, and so reports no movement. With 0 the call compares against that reference.
    EXPECT_FALSE(PROTOCOL_SticksMoved(1));
    EXPECT_EQ(bind_sticks[0], 0);
    EXPECT_EQ(bind_sticks[1], 0);
    struct Case {
        int32_t elevator, aileron;
        bool moved;
    };
    // The two distances are added without their signs and the sum must exceed 3000: 1000 + 2000 is
    // not enough, 1000 + 2001 is. The last pair would nearly cancel out if the signs counted.
    const Case cases[] = {
        {1000, -2000, false}, {3000, 0, false}, {0, -3000, false}, {1000, -2001, true}, {3001, 0, true}, {-1500, 1501, true},
    };
    for (const Case &c : cases) {
        // Moving the stored reference instead of the sticks gives the same distance.
        bind_sticks[0] = c.elevator;
        bind_sticks[1] = c.aileron;
        EXPECT_EQ(PROTOCOL_SticksMoved(0), c.moved) << c.elevator << ", " << c.aileron;
    }
}

TEST_F(Manager, SticksAreReadThroughTheStickMode) {
    Transmitter.mode = 2;  // elevator on the right stick
    for (HostAnalog a : {ANALOG_LEFT_V, ANALOG_LEFT_H, ANALOG_RIGHT_V, ANALOG_RIGHT_H}) orvane_test::SetStick(a, 5);
    PROTOCOL_SetBindState(5000);
    // Throttle moves by 8000 here, well past the limit, but only elevator and aileron are counted.
    orvane_test::SetStick(ANALOG_LEFT_V, 9);  // throttle in mode 2
    EXPECT_FALSE(PROTOCOL_SticksMoved(0));
    orvane_test::SetStick(ANALOG_RIGHT_V, 7);  // elevator, 4000 away
    EXPECT_TRUE(PROTOCOL_SticksMoved(0));
}

// ---- Module detection ----

TEST_F(Manager, DetectionWithEveryChipPresentStartsTheModel) {
    Model.protocol = PROTOCOL_FRSKY;
    PROTOCOL_InitModules();
    // Detection puts other protocols into the model while it tries the chips, so the model's own
    // one has to come back before it is started.
    EXPECT_EQ(Model.protocol, PROTOCOL_FRSKY) << "the model's protocol is restored";
    for (unsigned p : {PROTOCOL_DEVO, PROTOCOL_FLYSKY, PROTOCOL_FRSKY, PROTOCOL_V202}) EXPECT_TRUE(PROTOCOL_HasModule(p));
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
}

TEST_F(Manager, DetectionSkipsModulesThatAreNotFitted) {
    unfit(A7105);
    HOST_SetChipMissing(A7105, 1);  // not asked, so not reported
    Model.protocol = PROTOCOL_DSM2;
    PROTOCOL_InitModules();
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_HUBSAN4));
}

TEST_F(Manager, ChipFailingItsResetIsReportedAndDisabled) {
    struct Case {
        const char *name;
        uint8_t hw_flags;
        bool stays_enabled;
    };
    const Case cases[] = {{"without force", 0, false}, {"with force", HWFLAG_FORCE_MODULES, true}};
    for (const Case &c : cases) {
        // GoogleTest calls SetUp once per test, so the second case has to ask for a fresh state
        // itself.
        SetUp();
        Transmitter.hw_flags = c.hw_flags;
        HOST_SetChipMissing(A7105, 1);
        Model.protocol = PROTOCOL_FLYSKY;
        Model.fixed_id = 1234;  // bound: Flysky starts without a binding period
        PROTOCOL_InitModules();
        EXPECT_EQ(Model.protocol, PROTOCOL_FLYSKY) << c.name;
        EXPECT_EQ(proto_state, PROTO_STATE_MODULE_DIALOG) << c.name << ": nothing starts under the warning";
        EXPECT_EQ(PROTOCOL_HasModule(PROTOCOL_FLYSKY), c.stays_enabled) << c.name;
        EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_DEVO)) << c.name;
        // The queries answer for the model's own protocol, not for the last one tried.
        EXPECT_EQ(PROTO_Cmds != nullptr, c.stays_enabled) << c.name;
        // Flysky itself has 12 channels; 16 is the default once its module is disabled and no
        // command function is left.
        EXPECT_EQ(PROTOCOL_NumChannels(), c.stays_enabled ? 12 : 16) << c.name;

        PROTOCOL_Init(0);
        EXPECT_EQ(proto_state, PROTO_STATE_MODULE_DIALOG) << c.name << ": not started while the warning is up";
        PROTOCOL_CheckDialogs();
        EXPECT_EQ(proto_state, PROTO_STATE_MODULE_DIALOG) << c.name << ": not while the warning is shown";
        ASSERT_NE(objDIALOG, nullptr) << c.name;
        // Closing the dialog does not start the model by itself; the next PROTOCOL_CheckDialogs
        // does. Both cases end up ready, since a disabled module simply leaves nothing to run.
        DialogClose(objDIALOG, 1);  // the pilot presses Ok
        PROTOCOL_CheckDialogs();
        EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY) << c.name;
    }
}

TEST_F(Manager, ModuleSwitch) {
    EXPECT_EQ(PROTOCOL_SetSwitch(CC2500), 0) << "no switch fitted";
    // Once the switch has a pin, PROTOCOL_SetSwitch returns 1 instead of 0.
    MCU_SetPin(&Transmitter.module_enable_pin[MULTIMOD], "B3");
    EXPECT_EQ(PROTOCOL_SetSwitch(CC2500), 1);
    HOST_SetChipMissing(CYRF6936, 1);
    PROTOCOL_InitModules();  // the switch answers: only the chip is missing
    EXPECT_EQ(proto_state, PROTO_STATE_MODULE_DIALOG);
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_DEVO));
}

// ---- Binding state and the dialog pump ----

TEST_F(Manager, BindingWithoutEnd) {
    PROTOCOL_SetBindState(BIND_FOREVER);
    EXPECT_EQ(bind_time, BIND_FOREVER);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Manager, DialogPumpFollowsBinding) {
    Model.protocol = PROTOCOL_DEVO;
    PROTOCOL_Init(0);
    PROTOCOL_SetBindState(12000);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(proto_state & PROTO_STATE_BIND_DIALOG);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(proto_state & PROTO_STATE_BIND_DIALOG);
    PROTOCOL_SetBindState(0);  // the protocol finished binding
    PROTOCOL_CheckDialogs();
    // Comparing the whole state shows that the binding and the dialog flags are both gone. The
    // dialog closes on the pump call, not when binding ends.
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
}

}  // namespace
