/*
 * Follows trims from a button event to the value added to a channel. The first group calls
 * MIXER_UpdateTrim and the value getters directly on the first trim of a reset model, with Ticks
 * where a switch or channel has to be read again. The second group boots the simulated firmware
 * from a card and holds real keys, so time, tones and key repeats count. Both change Model.trims
 * in place through a reference.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/buttons.h"
#include "mixer/inputs.h"
#include "mixer/trims.h"
#include "support/model_builder.h"
#include "support/model_files.h"
#include "support/sim.h"

using namespace orvane_test;

namespace {

// Button numbers count from 1 and go into the trim; events carry a mask, in which button n is bit
// n - 1.
constexpr uint8_t NEG = 1, POS = 2;  // TRIMLV- and TRIMLV+
constexpr uint32_t NEG_BIT = 1u << (NEG - 1), POS_BIT = 1u << (POS - 1);

class TrimsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModel(1);
        trim.src = INP_ELEVATOR;
        trim.neg = NEG;
        trim.pos = POS;
    }
    // Refers to the live model, so what the handler changes is visible here without reading it
    // again.
    Trim &trim = Model.trims[0];
};

// Steps below 10 make the stored value a count of steps; from 10 on it is a percentage and
// fractions are cut: 2.5 stores 2, and nine times 2.5, 22.5, stores 22. A repeat moves nine steps,
// except for the large step of 150, which moves 60 either way. A move that would cross the centre
// stops at 0, as 3 - 5 does, and the ends are -100 and 100.
TEST_F(TrimsTest, StepsStopAtTheCentreAndTheEnds) {
    struct Case {
        const char *name;
        uint8_t step;
        int8_t before;
        uint32_t button;
        uint8_t flags;
        int8_t after;
    };
    const Case cases[] = {
        {"0.1 % step to the centre", 1, 1, NEG_BIT, BUTTON_EV_PRESS, 0},
        {"0.1 % step past the centre", 1, 0, NEG_BIT, BUTTON_EV_PRESS, -1},
        {"0.1 % step repeated", 1, 0, POS_BIT, BUTTON_EV_LONGPRESS, 9},
        {"1 % step repeated", 10, 0, POS_BIT, BUTTON_EV_LONGPRESS, 9},
        {"2.5 % step", 25, 0, POS_BIT, BUTTON_EV_PRESS, 2},
        {"2.5 % step repeated", 25, 0, POS_BIT, BUTTON_EV_LONGPRESS, 22},
        {"5 % step would cross the centre", 50, 3, NEG_BIT, BUTTON_EV_PRESS, 0},
        {"60 % step", 150, 0, POS_BIT, BUTTON_EV_PRESS, 60},
        {"60 % step repeated is the same", 150, -10, NEG_BIT, BUTTON_EV_LONGPRESS, -70},
        {"held at the top end", 150, 60, POS_BIT, BUTTON_EV_PRESS, 100},
        {"held at the bottom end", 1, -100, NEG_BIT, BUTTON_EV_PRESS, -100},
        {"releases are ignored", 1, 5, POS_BIT, BUTTON_EV_RELEASE, 5},
        {"the negative button wins", 1, 5, POS_BIT | NEG_BIT, BUTTON_EV_PRESS, 4},
        {"steps past the switch kinds do nothing", 200, 5, POS_BIT, BUTTON_EV_PRESS, 5},
        {"other buttons", 1, 5, 1u << 8, BUTTON_EV_PRESS, 5},
    };
    for (const Case &c : cases) {
        trim.step = c.step;
        trim.value[0] = c.before;
        // The result is 1 in each case, also when the value did not move, so it does not tell
        // whether a step was taken.
        EXPECT_EQ(MIXER_UpdateTrim(c.button, c.flags, nullptr), 1u);
        EXPECT_EQ(trim.value[0], c.after) << c.name;
    }
}

// These kinds put the value at an end or at 0 instead of stepping it. The events of a case build
// on each other, so their order matters.
TEST_F(TrimsTest, SwitchTrims) {
    struct Event {
        uint32_t button;
        uint8_t flags;
        int8_t after;
    };
    struct Case {
        const char *name;
        uint8_t step;
        std::vector<Event> events;
    };
    // On/off ties one button to each end and ignores releases. Toggle flips on a press of either
    // button, and from 0 the first press gives -100. Momentary and three positions also act on the
    // release, going to -100 and 0.
    const Case cases[] = {
        {"on/off",
         TRIM_ONOFF,
         {{NEG_BIT, BUTTON_EV_PRESS, -100}, {NEG_BIT, BUTTON_EV_RELEASE, -100}, {POS_BIT, BUTTON_EV_PRESS, 100},
          {POS_BIT, BUTTON_EV_LONGPRESS, 100}}},
        {"toggle",
         TRIM_TOGGLE,
         {{POS_BIT, BUTTON_EV_PRESS, -100}, {POS_BIT, BUTTON_EV_RELEASE, -100}, {NEG_BIT, BUTTON_EV_PRESS, 100},
          {POS_BIT, BUTTON_EV_PRESS, -100}}},
        {"momentary",
         TRIM_MOMENTARY,
         {{POS_BIT, BUTTON_EV_PRESS, 100}, {POS_BIT, BUTTON_EV_LONGPRESS, 100},
          {POS_BIT, BUTTON_EV_RELEASE | BUTTON_EV_LONGRELEASE, -100}}},
        {"three positions",
         TRIM_3POS,
         {{NEG_BIT, BUTTON_EV_PRESS, -100}, {NEG_BIT, BUTTON_EV_RELEASE, 0}, {POS_BIT, BUTTON_EV_PRESS, 100},
          {POS_BIT, BUTTON_EV_RELEASE, 0}}},
    };
    for (const Case &c : cases) {
        trim.step = c.step;
        trim.value[0] = 0;
        int n = 0;
        for (const Event &e : c.events) {
            MIXER_UpdateTrim(e.button, e.flags, nullptr);
            EXPECT_EQ(trim.value[0], e.after) << c.name << ", event " << n++;
        }
    }
}

// Below step 10 the result is value * step * 10, so 3 at step 9 gives 270. From 10 on the value is
// a percentage and counts 100 each whatever the step, so 10 gives 1000 at step 10 and at step 25.
TEST_F(TrimsTest, ValueOnTheChannelScale) {
    struct Case {
        uint8_t step;
        int8_t value;
        int32_t expected;
    };
    const Case cases[] = {{5, 10, 500}, {1, -7, -70}, {9, 3, 270}, {10, 10, 1000}, {25, 10, 1000}, {150, -2, -200},
                          {TRIM_TOGGLE, 100, 10000}};
    for (const Case &c : cases) {
        trim.step = c.step;
        trim.value[0] = c.value;
        EXPECT_EQ(MIXER_GetTrimValue(0), c.expected) << "step " << int(c.step);
    }
    // One past the last trim: the index is out of range and yields 0.
    EXPECT_EQ(MIXER_GetTrimValue(NUM_TRIMS), 0);
}

TEST_F(TrimsTest, TrimReachesTheMixerThroughTheStickMode) {
    // LEFT_V (physical stick 2) in mode 2 is the throttle.
    Transmitter.mode = 2;
    // A trim names the physical stick, while get_trim takes the logical input, so the same trim
    // moves to another function when the mode changes.
    trim.src = 2;
    trim.step = 5;
    trim.value[0] = 10;
    EXPECT_EQ(get_trim(INP_THROTTLE), 500);
    EXPECT_EQ(get_trim(INP_ELEVATOR), 0);
    EXPECT_TRUE(MIXER_SourceHasTrim(INP_THROTTLE));
    EXPECT_FALSE(MIXER_SourceHasTrim(INP_ELEVATOR));

    // With the stick centred, all of the channel's 500 comes from the trim.
    SetStick(ANALOG_LEFT_V, 5);
    SetChannel(2, {{INP_THROTTLE, 2, MUX_REPLACE, 100, 0, 0, CURVE_NONE, 1}});
    Ticks(1);
    EXPECT_EQ(Channels[2], 500);
}

// With a switch set, its position picks which stored value is in use, for reading as well as for
// the buttons. The first position's source, INP_SWA0, stands for the whole switch.
TEST_F(TrimsTest, SwitchChoosesTheValue) {
    trim.sw = INP_SWA0;
    trim.step = 10;
    trim.value[0] = 1;
    trim.value[2] = -20;
    SetSwitch(SWKEY_C, 2);  // SW A in position 2
    // The switch is read during a tick; without one the trim would still use the old position.
    Ticks(1);
    EXPECT_EQ(MIXER_GetTrim(0), &trim.value[2]);
    EXPECT_EQ(get_trim(INP_ELEVATOR), -2000);
    MIXER_UpdateTrim(POS_BIT, BUTTON_EV_PRESS, nullptr);
    // Only the selected value steps: -20 to -19, while the first stays 1.
    EXPECT_EQ(trim.value[2], -19);
    EXPECT_EQ(trim.value[0], 1);
    SetSwitch(SWKEY_C, 0);
    Ticks(1);
    EXPECT_EQ(get_trim(INP_ELEVATOR), 100);
}

// A key held this long is seen by the main loop, which may sleep 100 ms between passes.
constexpr uint32_t HOLD = 150;

// Whole firmware: its built-in model has a trim on every stick, buttons beside the stick.
// A card whose model has the stick trims.
Card &sticks_card(Card &card) {
    card.write("models/model1.ini", STICKS_MODEL);
    return card;
}

// Members are built in the order written, and that order is needed: the card must exist before the
// simulator's initialiser writes the model file to it and takes its path.
class TrimButtonsTest : public ::testing::Test {
protected:
    // Gives the firmware time to start and load the model before a test touches the trim.
    void SetUp() override { sim.wait(500); }
    Card card;
    Sim sim{sticks_card(card).path()};
    Trim &throttle = Model.trims[1];  // LEFT_V, buttons TRIMLV- and TRIMLV+
};

// Kept at file scope because the button callback is a plain function; a test resets it before
// counting.
struct HookLog {
    int longpresses = 0;
    int presses = 0;
};
HookLog hook_log;
unsigned count_events(uint32_t, uint8_t flags, void *) {
    if (flags & BUTTON_EV_LONGPRESS) hook_log.longpresses++;
    if (flags & BUTTON_EV_PRESS) hook_log.presses++;
    return 0;  // let the trim handler have it
}

// Reaching 0 sounds the centre beep; other steps sound a pitched tone. Pitched tones are spaced at
// least 150 ms apart, hence the waits of 200 ms before a tone is expected.
TEST_F(TrimButtonsTest, CentreBeepThenPitchedTones) {
    throttle.value[0] = 1;
    sim.clear_observed();
    sim.key("Shift+A", HOLD);
    ASSERT_EQ(throttle.value[0], 0);
    ASSERT_EQ(sim.tones().size(), 1u);
    EXPECT_EQ(sim.tones()[0].frequency, 3951);
    EXPECT_EQ(sim.tones()[0].volume, 100);
    sim.wait(200);
    sim.key("Shift+A", HOLD);
    EXPECT_EQ(throttle.value[0], -1);
    ASSERT_EQ(sim.tones().size(), 2u);
    EXPECT_EQ(sim.tones()[1].frequency, 1300);  // away from the centre
    // Straight to the handler, so that no time passes between the two presses.
    throttle.value[0] = 5;
    sim.wait(200);
    MIXER_UpdateTrim(NEG_BIT, BUTTON_EV_PRESS, nullptr);
    EXPECT_EQ(throttle.value[0], 4);
    ASSERT_EQ(sim.tones().size(), 3u);
    EXPECT_EQ(sim.tones()[2].frequency, 1000);  // toward the centre
    MIXER_UpdateTrim(NEG_BIT, BUTTON_EV_PRESS, nullptr);
    // The missing tone does not hold up the trim: the value still steps from 4 to 3.
    EXPECT_EQ(throttle.value[0], 3);
    EXPECT_EQ(sim.tones().size(), 3u);  // within 150 ms of the last pitched tone
}

TEST_F(TrimButtonsTest, HoldingStepsNinePerRepeatAndStopsAtTheEnd) {
    // Static, so the hook stays in existence after the test body that registered it has ended.
    static ButtonHook watcher;
    hook_log = {};
    // Watches button 2, TRIMLV+, with priority so that it sees each event before the trim handler
    // does.
    BUTTON_RegisterCallback(&watcher, 1u << (2 - 1), BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS | BUTTON_EV_PRIORITY,
                            count_events, nullptr);
    sim.press("Shift+Q");
    sim.wait(HOLD);
    EXPECT_EQ(hook_log.presses, 1);
    EXPECT_EQ(throttle.value[0], 1);
    sim.wait(600);
    // Does not depend on how many repeats fit into the wait: after the first step of 1, each adds
    // 9.
    EXPECT_EQ((throttle.value[0] - 1) % 9, 0);
    EXPECT_GT(throttle.value[0], 1);
    sim.wait(2500);
    sim.release("Shift+Q");
    sim.wait(100);
    EXPECT_EQ(throttle.value[0], 100);
    EXPECT_EQ(hook_log.presses, 1);
    EXPECT_EQ(hook_log.longpresses, 11);  // 1 + 11 x 9 = 100: no repeat after that
    // The trim's 100 counts of 0.1 % are 1000 units, on top of a throttle stick at its lower end.
    EXPECT_EQ(sim.channel(2), -10000 + 1000);
}

}  // namespace
