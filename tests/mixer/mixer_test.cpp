/*
 * Checks the channel mixer from single combine steps up to whole control ticks. Some tests hand a
 * private values array straight to MIXER_ApplyMixer or MIXER_ApplyLimits; others set up the global
 * Model, move simulated sticks and switches, run Ticks and compare Channels, the limited outputs,
 * or raw, the values before the limits. Model and the trainer globals are shared state, so the
 * fixture resets the model and centres the sticks before each test. A moved stick or switch must
 * be followed by Ticks to reach a channel. On this scale 10000 is 100 %.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/trims.h"
#include "support/model_builder.h"

using namespace orvane_test;

namespace {

// Stick mode 1: AIL is the right stick's horizontal axis, ELE the left vertical, THR the right
// vertical, RUD the left horizontal. Position 5 is the centre, each step 2000.
class MixerTest : public ::testing::Test {
protected:
    // Centred sticks read 0, so a test has to name just the inputs it moves.
    void SetUp() override {
        ResetModel(1);
        for (HostAnalog a : {ANALOG_RIGHT_H, ANALOG_LEFT_V, ANALOG_RIGHT_V, ANALOG_LEFT_H}) SetStick(a, 5);
    }
    // Points into the mixer's live array: what a test writes here is what the next MIXER_ call
    // reads. A channel's entry is its value before the limits, so it can pass the end points that
    // Channels obeys.
    int32_t *raw = MIXER_GetInputs();
};

// At file scope because the observer is a plain function that cannot reach the fixture; a test
// that records must clear it first.
std::vector<SimTone> tones;
void record_tone(const SimTone &t, void *) { tones.push_back(t); }

// Runs one mixer on a private array, with no tick and no limits. The source AIL is 6000 and the
// switch source ELE is -10000, which counts as off. Each case lists its fields in MixerSpec order:
// source, destination, mode, scale, offset, switch, curve, trim flag.
TEST_F(MixerTest, OneMixerStepPerCombineMode) {
    // Gives 500 units, added just in the cases that set the trim flag: 6000 + 500 = 6500. An
    // inverted source takes the trim with the opposite sign, -6000 - 500 = -6500, so the trim
    // follows the inversion.
    Model.trims[0].src = INP_AILERON;  // 5 % on AIL
    Model.trims[0].step = 10;
    Model.trims[0].value[0] = 5;
    struct Case {
        const char *name;
        MixerSpec mixer;
        int32_t dest_before;
        int32_t expected;
    };
    // Worked values: multiply gives 5000 * 6000 / 10000 = 3000; add gives 30000 + 6000 = 36000,
    // cut to 32767. The fixed curve turns any input into 10000 and the scale then halves it to
    // 5000; with the scale first the result would be 10000.
    const Case cases[] = {
        {"replace, scale 50, offset 10", {INP_AILERON, 0, MUX_REPLACE, 50, 10}, 777, 6000 * 50 / 100 + 1000},
        {"multiply", {INP_AILERON, 0, MUX_MULTIPLY}, 5000, 3000},
        {"add", {INP_AILERON, 0, MUX_ADD}, 5000, 11000},
        {"max keeps the larger destination", {INP_AILERON, 0, MUX_MAX}, 7000, 7000},
        {"max takes the larger value", {INP_AILERON, 0, MUX_MAX}, 5000, 6000},
        {"min", {INP_AILERON, 0, MUX_MIN}, 5000, 5000},
        {"codes past beep replace", {INP_AILERON, 0, 9}, 5000, 6000},
        {"inverted source", {INP_AILERON | SRC_INVERT, 0}, 0, -6000},
        {"curve before the scale", {INP_AILERON, 0, MUX_REPLACE, 50, 0, 0, CURVE_FIXED}, 0, 5000},
        {"result clamped to 16 bits", {INP_AILERON, 0, MUX_ADD}, 30000, 32767},
        {"switch off leaves the destination", {INP_AILERON, 0, MUX_REPLACE, 100, 0, INP_ELEVATOR}, 1234, 1234},
        {"inverted switch on", {INP_AILERON, 0, MUX_REPLACE, 100, 0, INP_ELEVATOR | SRC_INVERT}, 1234, 6000},
        {"trim added", {INP_AILERON, 0, MUX_REPLACE, 100, 0, 0, CURVE_NONE, 1}, 0, 6500},
        {"trim subtracted for an inverted source",
         {INP_AILERON | SRC_INVERT, 0, MUX_REPLACE, 100, 0, 0, CURVE_NONE, 1}, 0, -6500},
    };
    for (const Case &c : cases) {
        int32_t values[NUM_SOURCES] = {};
        values[INP_AILERON] = 6000;
        values[INP_ELEVATOR] = -10000;
        // The destination's old value matters: the combining modes read it, and a mixer whose
        // switch is off must leave it as it is.
        values[SRC_CHANNEL_FIRST] = c.dest_before;
        Mixer m = MakeMixer(c.mixer);
        MIXER_ApplyMixer(&m, values, nullptr);
        EXPECT_EQ(values[SRC_CHANNEL_FIRST], c.expected) << c.name;
    }
}

// Two replacing mixers share one channel under different positions of the same switch, so at most
// one writes per tick. With none active nothing writes the destination, and it holds its last
// value.
TEST_F(MixerTest, ChannelFollowsTheMixerWhoseSwitchIsOnAndHoldsWhenNoneIs) {
    SetChannel(0, {{INP_AILERON, 0, MUX_REPLACE, 100, 0, INP_SWA0}, {INP_ELEVATOR, 0, MUX_REPLACE, 100, 0, INP_SWA1}});
    SetStick(ANALOG_RIGHT_H, 8);  // AIL 6000
    SetStick(ANALOG_LEFT_V, 2);   // ELE -6000
    SetSwitch(SWKEY_C, 0);
    Ticks(1);
    EXPECT_EQ(Channels[0], 6000);
    SetSwitch(SWKEY_C, 1);
    Ticks(1);
    EXPECT_EQ(Channels[0], -6000);
    SetSwitch(SWKEY_C, 2);  // SW A2: neither mixer acts
    // Moves ELE to 8000, so a channel still following the stick would be told apart from one that
    // holds -6000.
    SetStick(ANALOG_LEFT_V, 9);
    Ticks(3);
    EXPECT_EQ(Channels[0], -6000);
}

// Nothing clears a destination between ticks, so an add with no replacing mixer before it builds
// on its own last result: 10000 more per tick until the 16-bit clamp. That is why a channel
// normally starts with a replacing mixer.
TEST_F(MixerTest, AddAloneAccumulatesEachTickUntilClamped) {
    SetChannel(0, {{INP_AILERON, 0, MUX_ADD}});
    SetStick(ANALOG_RIGHT_H, 10);
    const int32_t expected[] = {10000, 20000, 30000, 32767, 32767};
    for (int32_t e : expected) {
        Ticks(1);
        EXPECT_EQ(raw[SRC_CHANNEL_FIRST], e);
    }
    EXPECT_EQ(Channels[0], 15000);  // the default end point, 150 %
}

// The first mixer writes the target, the second lets the channel move toward it from the previous
// tick's value by at most speed / 1000. A speed of 10000 gives 10 units, so 10000 units take 1000
// ticks.
TEST_F(MixerTest, DelayOfHundredPercentMovesTenUnitsPerTick) {
    // The speed comes from a fixed curve: 10000, i.e. 100 %.
    SetChannel(0, {{INP_AILERON, 0}, {INP_AILERON, 0, MUX_DELAY, 100, 0, 0, CURVE_FIXED}});
    // Lets the channel settle at 0, so the ramp that follows starts from a known value.
    Ticks(5);
    ASSERT_EQ(Channels[0], 0);
    SetStick(ANALOG_RIGHT_H, 10);
    Ticks(1);
    EXPECT_EQ(Channels[0], 10);
    Ticks(998);
    EXPECT_EQ(Channels[0], 9990);
    Ticks(1);
    EXPECT_EQ(Channels[0], 10000);  // 1000 ticks, 5 s
    // One more tick shows that the ramp ends on the target and does not overshoot.
    Ticks(1);
    EXPECT_EQ(Channels[0], 10000);
}

// The step is a whole number: 20 / 1000 truncates to 0, which would freeze the channel. Such a
// speed is taken as no limit, and the channel jumps to its target in one tick.
TEST_F(MixerTest, DelayBelowOnePercentDoesNotLimit) {
    // ELE 2000 at scale 1 % gives a speed of 20: no step can be formed from it.
    SetStick(ANALOG_LEFT_V, 6);
    SetChannel(0, {{INP_AILERON, 0}, {INP_ELEVATOR, 0, MUX_DELAY, 1}});
    Ticks(1);
    SetStick(ANALOG_RIGHT_H, 10);
    Ticks(1);
    EXPECT_EQ(Channels[0], 10000);
}

// A beep mixer compares the destination's new value with the previous tick's and never changes the
// channel. Its own source, curve and scale only form the threshold, here 10000 * 40 / 100 = 4000.
TEST_F(MixerTest, BeepSoundsOnceWhenTheDestinationCrossesOrReachesTheThreshold) {
    tones.clear();
    SIM_SetToneObserver(record_tone, nullptr);
    Model.trims[0].src = INP_AILERON;  // a trim on the beep's own source must not move the channel
    Model.trims[0].step = 10;
    Model.trims[0].value[0] = 10;
    // Threshold 4000: a fixed curve scaled to 40 %.
    SetChannel(0, {{INP_ELEVATOR, 0}, {INP_AILERON, 0, MUX_BEEP, 40, 0, 0, CURVE_FIXED, 1}});
    // With ELE at 0 on both ticks the destination stays below the threshold, so no tone may come
    // from start-up.
    Ticks(2);
    ASSERT_TRUE(tones.empty());

    SetStick(ANALOG_LEFT_V, 8);  // 0 -> 6000 crosses 4000
    Ticks(1);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency, 3951);
    EXPECT_EQ(tones[0].volume, 100);
    EXPECT_EQ(Channels[0], 6000);
    // Staying above the threshold is no new crossing, so the count must not grow.
    Ticks(3);
    EXPECT_EQ(tones.size(), 1u);

    SetStick(ANALOG_LEFT_V, 7);  // reaches 4000 exactly: once, however long it stays
    Ticks(4);
    EXPECT_EQ(tones.size(), 2u);
    EXPECT_EQ(Channels[0], 4000);

    SetStick(ANALOG_LEFT_V, 8);  // away by more than 100, then back
    Ticks(1);
    SetStick(ANALOG_LEFT_V, 7);
    Ticks(1);
    EXPECT_EQ(tones.size(), 3u);
    // Detaches the recorder, so that tones of later tests do not end up in the shared vector.
    SIM_SetToneObserver(nullptr, nullptr);
}

// Calls the limit steps directly. Their order shows in the results: safety value, scale, reverse
// and sub-trim, end points, then 16 bits. In the safety case -100 % becomes -10000, scaled by 50
// to -5000, and the lower end point of 40 stops it at -4000.
TEST_F(MixerTest, LimitSteps) {
    struct Case {
        const char *name;
        int32_t value;
        unsigned flags;
        // A scalar_neg of 0 means that scalar serves both directions: -8000 at 50 is -4000,
        // reversed to 4000. The min field is a positive percentage for the negative side, so 50
        // stops at -5000.
        uint8_t reverse, scalar, scalar_neg, max, min;
        int16_t subtrim;
        uint8_t safetysw;
        int16_t safetyval;
        int32_t expected;
    };
    const Case cases[] = {
        {"scale then reverse", -8000, APPLY_ALL, 1, 50, 0, 150, 150, 0, 0, 0, 4000},
        {"negative scale for negative values", -8000, APPLY_ALL, 0, 100, 25, 150, 150, 0, 0, 0, -2000},
        {"negative scale leaves positive values", 8000, APPLY_ALL, 0, 50, 25, 150, 150, 0, 0, 0, 4000},
        {"sub-trim 2.5 %", 1000, APPLY_ALL, 0, 100, 0, 150, 150, 25, 0, 0, 1250},
        {"upper end point", 12000, APPLY_ALL, 0, 100, 0, 100, 150, 0, 0, 0, 10000},
        {"lower end point", -12000, APPLY_ALL, 0, 100, 0, 150, 50, 0, 0, 0, -5000},
        {"without end points, 16 bits", 40000, APPLY_ALL & ~APPLY_LIMITS, 0, 100, 0, 150, 150, 0, 0, 0, 32767},
        {"safety value, then scaled and limited", 3000, APPLY_ALL, 0, 50, 0, 150, 40, 0, INP_HOLD1, -100, -4000},
        {"safety switch off", 3000, APPLY_ALL, 0, 100, 0, 150, 150, 0, INP_HOLD0, -100, 3000},
        {"steps not asked for are skipped", -8000, APPLY_SAFETY, 1, 50, 0, 150, 150, 25, 0, 0, -8000},
    };
    for (const Case &c : cases) {
        int32_t values[NUM_SOURCES] = {};
        // One hold input is off and the other on, so a case picks its safety state by naming
        // INP_HOLD0 or INP_HOLD1.
        values[INP_HOLD0] = -10000;
        values[INP_HOLD1] = 10000;
        values[SRC_CHANNEL_FIRST] = c.value;
        Limit l = {};
        // Fills the fields that the table does not name, such as the speed; the assignments below
        // must come after it.
        MIXER_SetDefaultLimit(&l);
        l.flags = c.reverse ? CH_REVERSE : 0;
        l.scalar = c.scalar;
        l.scalar_neg = c.scalar_neg;
        l.max = c.max;
        l.min = c.min;
        l.subtrim = c.subtrim;
        l.safetysw = c.safetysw;
        l.safetyval = c.safetyval;
        EXPECT_EQ(MIXER_ApplyLimits(0, &l, values, nullptr, c.flags), c.expected) << c.name;
    }
}

// Speed 60 allows 500 units per tick, so the 20000 units from end to end take 40 ticks. Each tick
// is checked, so an uneven ramp with the right total would fail too.
TEST_F(MixerTest, SpeedSixtyCrossesFullTravelInFortyTicks) {
    SetChannel(0, {{INP_AILERON, 0}});
    Model.limits[0].speed = 60;
    SetStick(ANALOG_RIGHT_H, 0);
    // From the centre the lower end is 20 ticks away; 30 leave some to spare before the ramp is
    // timed.
    Ticks(30);
    ASSERT_EQ(Channels[0], -10000);
    SetStick(ANALOG_RIGHT_H, 10);
    for (int tick = 1; tick <= 40; tick++) {
        Ticks(1);
        ASSERT_EQ(Channels[0], -10000 + 500 * tick) << "tick " << tick;
    }
    Ticks(1);
    EXPECT_EQ(Channels[0], 10000);
}

// The safety value is applied at once, 20000 units in one tick, where speed 1 would allow 8. It
// still meets the end points: -120 % is -12000, and min 100 stops it at -10000.
TEST_F(MixerTest, SafetyBypassesTheSpeedLimitButNotTheEndPoints) {
    SetChannel(0, {{INP_AILERON, 0}});
    SetStick(ANALOG_RIGHT_H, 10);
    Ticks(1);
    ASSERT_EQ(Channels[0], 10000);
    Limit &l = Model.limits[0];
    l.speed = 1;  // 8 units per tick
    l.safetysw = INP_HOLD1;
    l.safetyval = -120;
    l.min = 100;
    SetSwitch(SWKEY_Z, 1);  // HOLD1 on
    Ticks(1);
    EXPECT_EQ(Channels[0], -10000);
    SetSwitch(SWKEY_Z, 0);
    Ticks(1);
    // The speed limit resumes from the forced output, not from where the channel was before:
    // -10000 + 8 = -9992, although the stick still asks for 10000.
    EXPECT_EQ(Channels[0], -9992);
}

// Removing mixers does not zero an output. A channel nobody writes keeps 6000, however the stick
// moves afterwards.
TEST_F(MixerTest, ChannelWithoutMixersKeepsItsLastValue) {
    SetChannel(0, {{INP_AILERON, 0}});
    SetStick(ANALOG_RIGHT_H, 8);
    Ticks(1);
    ASSERT_EQ(Channels[0], 6000);
    // The template goes first: the call with no mixers then only compacts the list, and compaction
    // drops the mixers of a channel without a template.
    Model.templates[0] = MIXERTEMPLATE_NONE;
    MIXER_SetMixers(nullptr, 0);
    Mixer none[1];
    ASSERT_EQ(MIXER_GetMixers(0, none, 1), 0u);
    SetStick(ANALOG_RIGHT_H, 0);
    Ticks(2);
    EXPECT_EQ(raw[SRC_CHANNEL_FIRST], 6000);
    EXPECT_EQ(Channels[0], 6000);
}

// Mixers run in one pass by destination, so a channel reads fresh values from lower channels and
// last tick's from higher ones. Ch5 sees Ch1's 6000 at once; Ch2 runs before Ch5 and is one tick
// late.
TEST_F(MixerTest, LaterDestinationsSeeThisTickEarlierOnesThePrevious) {
    // Set out of order on purpose: the list is kept in destination order.
    SetChannel(4, {{SRC_CHANNEL_FIRST + 0, 4}});  // Ch5 = Ch1
    SetChannel(1, {{SRC_CHANNEL_FIRST + 4, 1}});  // Ch2 = Ch5
    SetChannel(0, {{INP_AILERON, 0}});            // Ch1 = AIL
    SetStick(ANALOG_RIGHT_H, 8);
    Ticks(1);
    EXPECT_EQ(Channels[0], 6000);
    EXPECT_EQ(Channels[4], 6000);  // same tick
    EXPECT_EQ(Channels[1], 0);     // Ch5 of the previous tick
    Ticks(1);
    EXPECT_EQ(Channels[1], 6000);
}

// Outputs with templates CYC1 to CYC3 are computed from the virtual channels, not from mixers of
// their own. For type 120 they are c - e, c + e/2 + a and c + e/2 - a: 3600 - 2400 = 1200, then
// 3600 + 1200 + 1200 = 6000 and 3600 + 1200 - 1200 = 3600. Type 120X swaps the roles of a and e,
// 140 uses the whole e, and 90 gives c - e, c + a, c - a. Type none skips the mix percentage too.
TEST_F(MixerTest, SwashOutputs) {
    // Virtual channels 1-3 (aileron, elevator, collective) from AIL 2000, ELE 4000, THR 6000.
    SetChannel(16, {{INP_AILERON, 16}});
    SetChannel(17, {{INP_ELEVATOR, 17}});
    SetChannel(18, {{INP_THROTTLE, 18}});
    SetStick(ANALOG_RIGHT_H, 6);
    SetStick(ANALOG_LEFT_V, 7);
    SetStick(ANALOG_RIGHT_V, 8);
    // Relies on the three cyclic template values being consecutive.
    for (unsigned k = 0; k < 3; k++) Model.templates[k] = MIXERTEMPLATE_CYC1 + k;
    struct Case {
        const char *name;
        SwashType type;
        uint8_t invert;
        int32_t out[3];
    };
    // With the default mix of 60 %: a 1200, e 2400, c 3600.
    const Case cases[] = {
        {"none passes the virtual channels", SWASH_TYPE_NONE, 0, {2000, 4000, 6000}},
        {"120", SWASH_TYPE_120, 0, {1200, 6000, 3600}},
        {"120X", SWASH_TYPE_120X, 0, {2400, 6600, 1800}},
        {"140", SWASH_TYPE_140, 0, {1200, 7200, 4800}},
        {"90", SWASH_TYPE_90, 0, {1200, 4800, 2400}},
        {"120, elevator inverted", SWASH_TYPE_120, SWASH_INV_ELEVATOR, {6000, 3600, 1200}},
        {"90, aileron and collective inverted", SWASH_TYPE_90, SWASH_INV_AILERON | SWASH_INV_COLLECTIVE,
         {-6000, -4800, -2400}},
    };
    for (const Case &c : cases) {
        Model.swash_type = c.type;
        Model.swash_invert = c.invert;
        Ticks(1);
        for (int k = 0; k < 3; k++) EXPECT_EQ(Channels[k], c.out[k]) << c.name << ", output " << k + 1;
    }
}

// The first output is c - e = 1, the second c + e/2 + a with everything but e at 0. Division gives
// 0 there, while an arithmetic right shift of -1 would leave -1.
TEST_F(MixerTest, SwashHalvesTruncateTowardZero) {
    SetChannel(17, {{INP_ELEVATOR, 17, MUX_REPLACE, 100, -1}});  // ELE centred: -100
    Model.swashmix[1] = 1;                                       // e = -1
    Model.swash_type = SWASH_TYPE_120;
    Model.templates[0] = MIXERTEMPLATE_CYC1;
    Model.templates[1] = MIXERTEMPLATE_CYC2;
    Ticks(1);
    EXPECT_EQ(Channels[0], 1);
    EXPECT_EQ(Channels[1], 0);  // e / 2 of -1 is 0, not -1
}

// The list is one array for all channels, sorted by destination and ended by an entry with source
// 0. That is why an entry with an empty source cannot be stored as it is.
TEST_F(MixerTest, KeepingTheListInOrder) {
    Model.templates[2] = MIXERTEMPLATE_SIMPLE;
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    // Channel 2 is stored before channel 0, so the second call has to insert in front of an
    // existing entry.
    Mixer ch2 = MakeMixer({INP_THROTTLE, 2, MUX_REPLACE, 33});
    ASSERT_EQ(MIXER_SetMixers(&ch2, 1), 1);
    Mixer ch0[3] = {MakeMixer({INP_AILERON, 0, MUX_REPLACE, 1}), MakeMixer({0, 0, MUX_ADD, 2, 0, 0, CURVE_FIXED}),
                    MakeMixer({0, 0, MUX_ADD, 3})};
    ASSERT_EQ(MIXER_SetMixers(ch0, 3), 1);

    // Points at the live list, so the checks after the compaction below read the changed entries
    // through the same pointer.
    const Mixer *m = MIXER_GetAllMixers();
    // Channel 0 first, in its own order; the empty source with a fixed curve becomes source 1, the
    // plain empty one is skipped; the simple channel's mixer got the trim flag.
    EXPECT_EQ(m[0].dest, 0);
    EXPECT_EQ(m[0].scalar, 1);
    EXPECT_EQ(m[1].scalar, 2);
    EXPECT_EQ(m[1].src, 1);
    EXPECT_EQ(m[2].dest, 2);
    EXPECT_EQ(m[2].apply_trim, 1);
    EXPECT_EQ(m[1].apply_trim, 0);
    EXPECT_EQ(m[3].src, 0);

    // Channels that lost their template, or became cyclic, lose their mixers on the next compaction.
    Model.templates[0] = MIXERTEMPLATE_CYC1;
    MIXER_SetMixers(nullptr, 0);
    EXPECT_EQ(m[0].dest, 2);
    EXPECT_EQ(m[1].src, 0);
}

// The calls show the capacity: after 100 entries five more are refused and four accepted. A
// refused call stores nothing, not even the part that would fit, so channel 1 still has 0 mixers.
TEST_F(MixerTest, SetMixersRefusesWhatDoesNotFit) {
    Model.templates[0] = Model.templates[1] = MIXERTEMPLATE_COMPLEX;
    Mixer list[NUM_MIXERS];
    for (Mixer &m : list) m = MakeMixer({INP_AILERON, 0});
    ASSERT_EQ(MIXER_SetMixers(list, 100), 1);
    for (Mixer &m : list) m = MakeMixer({INP_ELEVATOR, 1});
    EXPECT_EQ(MIXER_SetMixers(list, 5), 0);
    Mixer got[NUM_MIXERS];
    EXPECT_EQ(MIXER_GetMixers(0, got, NUM_MIXERS), 100u);
    EXPECT_EQ(MIXER_GetMixers(1, got, NUM_MIXERS), 0u);
    EXPECT_EQ(MIXER_SetMixers(list, 4), 1);
    EXPECT_EQ(MIXER_GetMixers(1, got, NUM_MIXERS), 4u);
    // Replacing a channel's mixers frees their slots first.
    for (Mixer &m : list) m = MakeMixer({INP_THROTTLE, 0});
    // The list is full here, 100 + 4, so 100 new entries fit only in the place of channel 0's old
    // ones.
    EXPECT_EQ(MIXER_SetMixers(list, 100), 1);
    ASSERT_EQ(MIXER_GetMixers(0, got, NUM_MIXERS), 100u);
    EXPECT_EQ(got[0].src, INP_THROTTLE);
}

// Takes one model through the three trainer modes. In stick mode ppm_map names the input that a
// trainer channel replaces, in channel mode the index of the output; -1 leaves it unused. The
// first two modes need the trainer switch on.
TEST_F(MixerTest, TrainerInputReplacesSticksOrChannels) {
    ppmSync = 1;
    ppmChannels[0] = 3000;
    ppmChannels[1] = -4000;
    Model.train_sw = INP_HOLD1;
    SetSwitch(SWKEY_Z, 1);
    SetChannel(0, {{INP_AILERON, 0}});
    SetChannel(2, {{INP_THROTTLE, 2}});
    Model.limits[2].flags = CH_REVERSE;  // a replaced channel skips its limit steps
    SetStick(ANALOG_RIGHT_H, 8);
    SetStick(ANALOG_RIGHT_V, 8);

    Model.ppmin_mode = PPM_IN_STICK;
    Model.ppm_map[0] = INP_AILERON;
    Ticks(2);  // the trainer switch is seen from the tick after it was read
    EXPECT_EQ(Channels[0], 3000);
    ppmSync = 0;  // no frames: the input keeps what it had
    Ticks(1);
    EXPECT_EQ(Channels[0], 3000);
    SetSwitch(SWKEY_Z, 0);
    Ticks(2);
    EXPECT_EQ(Channels[0], 6000);

    Model.ppmin_mode = PPM_IN_CHANNEL;
    Model.ppm_map[0] = -1;
    Model.ppm_map[1] = 2;
    SetSwitch(SWKEY_Z, 1);
    ppmSync = 1;
    Ticks(2);
    // The reverse flag would make this 4000, so -4000 shows that the trainer value went past the
    // limits.
    EXPECT_EQ(Channels[2], -4000);
    ppmSync = 0;
    // Changed while no frames arrive, so an output of 0 would show that the stale buffer had still
    // been read.
    ppmChannels[1] = 0;
    Ticks(1);
    EXPECT_EQ(Channels[2], -4000);

    Model.ppmin_mode = PPM_IN_EXTEND;
    Model.ppmin_num_channels = 1;
    ppmSync = 1;
    Ticks(1);
    EXPECT_EQ(raw[SRC_PPM_FIRST], 3000);
    EXPECT_EQ(raw[SRC_PPM_FIRST + 1], 0);  // beyond the model's PPM channel count
    // Channel numbers from NUM_CHANNELS on read the trainer inputs.
    EXPECT_EQ(MIXER_GetChannel(NUM_CHANNELS, APPLY_ALL), 3000);
    // The frame flag is a global outside the model, so it is cleared by hand for the tests that
    // follow.
    ppmSync = 0;
}

// Mode 2 swaps inputs 2 and 3, mode 3 swaps 1 and 4, mode 4 does both, and input 5 stays. Each row
// is its own inverse, so one function maps from physical stick to logical input and back; a new
// mode must keep that.
TEST_F(MixerTest, StickModeMapping) {
    const unsigned expected[5][5] = {
        {1, 2, 3, 4, 5},  // mode 0 (unknown) as mode 1
        {1, 2, 3, 4, 5},
        {1, 3, 2, 4, 5},
        {4, 2, 3, 1, 5},
        {4, 3, 2, 1, 5},
    };
    for (uint32_t mode = 0; mode <= 4; mode++) {
        Transmitter.mode = mode;
        for (unsigned input = 1; input <= 5; input++) {
            EXPECT_EQ(MIXER_MapChannel(input), expected[mode][input - 1]) << "mode " << mode << " input " << input;
            EXPECT_EQ(MIXER_MapChannel(MIXER_MapChannel(input)), input);
        }
    }
}

// No tick runs here, so the values written to raw stay as set.
TEST_F(MixerTest, SourcesAsValuesAndSwitches) {
    raw[INP_SWA0] = -9000;
    EXPECT_FALSE(MIXER_SourceAsBoolean(INP_SWA0));  // on only above -90 %
    raw[INP_SWA0] = -8999;
    EXPECT_TRUE(MIXER_SourceAsBoolean(INP_SWA0));
    raw[INP_SWA0] = 9500;
    EXPECT_FALSE(MIXER_SourceAsBoolean(INP_SWA0 | SRC_INVERT));
    // Source 0 is off, and so is its inverted form: an empty source must not turn on through the
    // invert bit. Mixers with an empty switch still act, as the tests above show.
    EXPECT_FALSE(MIXER_SourceAsBoolean(0));
    EXPECT_FALSE(MIXER_SourceAsBoolean(SRC_INVERT));

    // Channels are read through their limits; virtual channels with their trim.
    raw[SRC_CHANNEL_FIRST] = 12000;
    Model.limits[0].max = 100;
    EXPECT_EQ(MIXER_GetSourceVal(SRC_CHANNEL_FIRST, APPLY_ALL), 10000);
    Model.trims[0].src = SRC_VIRT_FIRST;
    Model.trims[0].step = 10;
    Model.trims[0].value[0] = -3;
    raw[SRC_VIRT_FIRST] = 500;
    // The trim of -3 at 1 % per step is -300, so 500 becomes 200.
    EXPECT_EQ(MIXER_GetSourceVal(SRC_VIRT_FIRST, APPLY_ALL), 200);
    // One past the last trainer input: the index is out of range and reads 0.
    EXPECT_EQ(MIXER_GetChannel(NUM_CHANNELS + MAX_PPM_IN_CHANNELS, APPLY_ALL), 0);
}

// An input counts as moved when it differs from the copy by more than the threshold: 100 does not,
// 101 does. Only moved entries are refreshed, so a slow drift adds up against the old copy until
// it is reported.
TEST_F(MixerTest, CachedInputsReportAndRefreshOnlyWhatMoved) {
    int32_t copy[NUM_INPUTS + 1] = {};
    raw[INP_AILERON] = 100;
    raw[INP_ELEVATOR] = 101;
    EXPECT_TRUE(MIXER_GetCachedInputs(copy, 100));
    EXPECT_EQ(copy[INP_AILERON], 0);
    EXPECT_EQ(copy[INP_ELEVATOR], 101);
    EXPECT_FALSE(MIXER_GetCachedInputs(copy, 100));
}

}  // namespace
