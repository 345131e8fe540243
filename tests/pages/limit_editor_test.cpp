// The limit editor: every row, edits acting on the channel at once, the ranges' ends, the safety
// value without a safety source, the negative scale that follows the positive one, Revert.
#include <gtest/gtest.h>

#include <string>

#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/pages.h"
#include "support/mixer_rig.h"

namespace {
using namespace orvane_test;

// Rows of the editor, as Downs from the first (Reverse).
enum Row { REVERSE, FAILSAFE, SAFETY, SAFE_VAL, MIN_LIMIT, MAX_LIMIT, SCALE_NEG, SCALE_POS, SUBTRIM, SPEED };

// Channel 1 has a mixer fed by AIL, so its output can be followed; channel 2 starts with limits of
// its own. subtrim counts tenths of a percent: -25 is -2.5 %, or -250 in channel output, where
// 10000 is 100 %.
const char LIMIT_MODEL[] =
    "name=L\n[radio]\nprotocol=PPM\nnum_channels=2\n"
    "[channel1]\nsubtrim=-25\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
    "[channel2]\nmin=-100\nmax=120\nscalar=80\nspeed=10\nfailsafe=-30\n";

// The tests move the focus by keys and read results in three places: the screen, Model.limits and
// the simulated channel output. An edit shows on screen first and reaches the model with a later
// page event, hence wait(100) before the model or the output is read.
class LimitEditor : public MixerPageTest {
protected:
    // The limit editor of channel 1 (row) from the list: its name button.
    void open_limits(int row = 0) {
        open(LIMIT_MODEL);
        down(2 * row);
        key("Return");
    }
    // Moves by a number of rows, not to a fixed one: to(X) lands on row X only when the focus is
    // on Reverse.
    void to(int row) { down(row); }
    // Row r's value as shown (the texts are the header, Revert, then label and value per row).
    std::string value(int r) {
        const Texts t = ScreenTexts();
        // The first value shown is text 3. With Max Limit (5) at the top, Speed (9) is at 3 + 2 *
        // 4 = 11, the last of 12 texts; with Reverse at the top, Subtrim (8) gives 19, past the
        // end.
        const size_t i = 3 + 2 * static_cast<size_t>(r - first_shown());
        return i < t.size() ? t[i] : "(not shown)";
    }
    int first_shown() {
        const Texts t = ScreenTexts();
        // Must keep the order of Row, as the index found here is used as a row number.
        static const char *const labels[] = {"Reverse", "Fail-safe", "Safety", "Safe Val", "Min Limit",
                                             "Max Limit", "Scale-",    "Scale+", "Subtrim",  "Speed"};
        for (int r = 0; r < 10; r++)
            if (t.size() > 2 && t[2] == labels[r]) return r;
        return 0;
    }
    int32_t ail() { return MIXER_GetInputs()[INP_AILERON]; }
};

TEST_F(LimitEditor, ShowsEveryRowOfTheChannel) {
    open_limits(1);
    EXPECT_TRUE(ShowsScreen("limits"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Ch2", "Revert", "Reverse", "Normal", "Fail-safe", "-30", "Safety", "None",
                                    "Safe Val", "0", "Min Limit", "-100"}));
    to(SPEED);
    EXPECT_EQ(ScreenTexts(), (Texts{"Ch2", "Revert", "Max Limit", "120", "Scale-", "80", "Scale+", "80", "Subtrim",
                                    "0.0", "Speed", "10"}));
    key("Escape");
    EXPECT_EQ(ScreenTexts().at(0), "Mixer    Reorder:Hold R+");
    EXPECT_EQ(FocusedText(), "Ch2") << "back on the row";
}

TEST_F(LimitEditor, EditsActOnTheChannelAtOnce) {
    open_limits();
    key("r");
    key("r");  // AIL to 40 %
    ASSERT_EQ(ail(), 4000);
    EXPECT_EQ(sim->channel(0), 4000 - 250) << "the sub-trim of -2.5 %";
    EXPECT_EQ(value(SUBTRIM), "(not shown)");
    key("Right");
    EXPECT_EQ(FocusedText(), "Reversed");
    wait(100);
    // The sub-trim is added after the reversal and keeps its sign: -4250, not -3750.
    EXPECT_EQ(sim->channel(0), -4000 - 250);
    EXPECT_EQ(ScreenTexts().at(0), "!Ch1") << "the title says it";
    to(SCALE_POS);
    for (int i = 0; i < 50; i++) key("Left");
    EXPECT_EQ(FocusedText(), "50");
    wait(100);  // the next page event writes it into the model
    EXPECT_EQ(sim->channel(0), -2000 - 250);
    key("Down");
    EXPECT_EQ(FocusedText(), "-2.5");
    for (int i = 0; i < 30; i++) key("Right");
    EXPECT_EQ(FocusedText(), "0.5");
    wait(100);
    EXPECT_EQ(sim->channel(0), -2000 + 50);
    keys({"Up", "Up", "Up", "Up"});  // Max Limit... up to Min Limit
    for (int i = 0; i < 135; i++) key("Right");
    EXPECT_EQ(FocusedText(), "-15");
    wait(100);
    // Scale and sub-trim alone give -1950, so the end point is applied after both; the model keeps
    // it without its sign.
    EXPECT_EQ(sim->channel(0), -1500) << "held at the end point";
    EXPECT_EQ(Model.limits[0].min, 15);
}

TEST_F(LimitEditor, ValuesStopAtTheEndsOfTheirRanges) {
    open_limits(1);
    struct Case {
        Row row;
        const char *key;
        const char *end;
    };
    // Sorted by row, so c.row - at is never negative. Each row goes to one end and then to the
    // other, so the second hold crosses the full range.
    const Case cases[] = {
        {FAILSAFE, "Right", "125"},  {FAILSAFE, "Left", "-125"}, {MIN_LIMIT, "Left", "-250"},
        {MIN_LIMIT, "Right", "0"},   {MAX_LIMIT, "Right", "250"}, {MAX_LIMIT, "Left", "0"},
        {SCALE_POS, "Left", "1"},    {SCALE_POS, "Right", "250"}, {SUBTRIM, "Left", "-50.0"},
        {SUBTRIM, "Right", "50.0"},  {SPEED, "Right", "250"},    {SPEED, "Left", "0"},
    };
    // Held long enough to cross the whole range (5 a step, a step every 100 ms).
    int at = REVERSE;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.key);
        to(c.row - at);
        at = c.row;
        // The sub-trim spans 1000 tenths: 200 steps of 5 take 20 s. The other rows span at most
        // 250, which takes 5 s.
        key(c.key, c.row == SUBTRIM ? 21000 : 11000);
        EXPECT_EQ(FocusedText(), c.end);
    }
    EXPECT_EQ(Model.limits[1].subtrim, 500);
    EXPECT_EQ(Model.limits[1].speed, 0);
}

TEST_F(LimitEditor, FailsafeAndReverseToggleWithEnter) {
    open_limits();
    key("Return");
    EXPECT_EQ(FocusedText(), "Reversed");
    key("Down");
    EXPECT_EQ(FocusedText(), "Off");
    key("Right");
    EXPECT_EQ(FocusedText(), "Off") << "no value while off";
    key("Return");
    EXPECT_EQ(FocusedText(), "0");
    wait(100);
    EXPECT_EQ(Model.limits[0].flags, CH_REVERSE | CH_FAILSAFE_EN);
}

TEST_F(LimitEditor, WithoutASafetySourceThereIsNoSafetyValue) {
    open_limits();
    to(SAFE_VAL);
    key("Right");
    EXPECT_EQ(FocusedText(), "0") << "disabled without a safety source";
    key("Up");
    // While Safety has the focus, moving a switch selects it as the source. Return then inverts
    // it, so the safety acts when SW A is out of position 1.
    key("c");  // SW A to position 1: the safety source
    EXPECT_EQ(FocusedText(), "SW A1");
    key("Return");
    EXPECT_EQ(FocusedText(), "!SW A1");
    key("Down");
    for (int i = 0; i < 3; i++) key("Left");
    EXPECT_EQ(FocusedText(), "-3");
    wait(100);
    EXPECT_EQ(Model.limits[0].safetyval, -3);
    EXPECT_EQ(sim->channel(0), -250) << "SW A in position 1: no safety";
    key("c");  // SW A to position 2 (the focus elsewhere: the source stays)
    EXPECT_EQ(sim->channel(0), -300 - 250) << "the safety value, and the sub-trim";
    key("Up");
    key("Left", 4000);  // back to no source
    EXPECT_EQ(FocusedText(), "None");
    key("Down");
    // Without a source the -3 is dropped, on screen and in the model.
    EXPECT_EQ(FocusedText(), "0");
    key("Left");
    EXPECT_EQ(FocusedText(), "0");
    wait(100);
    EXPECT_EQ(Model.limits[0].safetysw, 0);
    EXPECT_EQ(Model.limits[0].safetyval, 0);
}

// A stored scalar_neg of 0 means "as Scale+". 79 is stored as it is; back at 80, equal to Scale+,
// it becomes 0, and so Scale- shows 81 once Scale+ is raised to 81.
TEST_F(LimitEditor, ANegativeScaleLikeThePositiveOneFollowsIt) {
    open_limits(1);
    to(SCALE_NEG);
    key("Left");
    EXPECT_EQ(FocusedText(), "79");
    wait(100);
    EXPECT_EQ(Model.limits[1].scalar_neg, 79);
    key("Right");
    wait(100);
    EXPECT_EQ(Model.limits[1].scalar_neg, 0) << "the same as the positive scale: stored as 0";
    key("Down");
    key("Right");
    key("Up");
    EXPECT_EQ(FocusedText(), "81") << "and follows it";
    wait(100);
    EXPECT_EQ(Model.limits[1].scalar_neg, 0);
}

TEST_F(LimitEditor, RevertBringsBackTheLimitAsItWasAlsoInTheModel) {
    open_limits(1);
    const Limit before = Model.limits[1];
    key("Right");
    to(MIN_LIMIT);
    key("Left", 1500);
    to(SPEED - MIN_LIMIT);
    key("Right", 1500);
    wait(100);
    // Proves that the edits had reached the model; otherwise the comparison after Revert could
    // pass with nothing undone.
    EXPECT_NE(Model.limits[1].speed, before.speed);
    // Nine Ups lead from Speed to Reverse, the tenth to Revert.
    for (int i = 0; i < SPEED + 1; i++) key("Up");  // to Revert, before the rows
    EXPECT_EQ(FocusedText(), "Revert");
    key("Return");
    wait(100);
    EXPECT_EQ(memcmp(&Model.limits[1], &before, sizeof before), 0);
    EXPECT_EQ(value(REVERSE), "Normal");
    key("Escape");
    EXPECT_EQ(memcmp(&Model.limits[1], &before, sizeof before), 0) << "also after leaving";
}

}  // namespace
