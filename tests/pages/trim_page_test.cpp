// The trim page and the trim editor, driven by keys on the whole firmware: the list, the steps,
// the sticks through the stick mode, the rows a switch step leaves out, saving, and the channel
// moving by the step chosen.
#include <string>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "mixer/inputs.h"
#include "pages/pages.h"
#include "support/model_files.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

class TrimPage : public PageTest {
protected:
    void boot_sticks(const std::string &tx = "splash_delay=0\n") {
        write("tx.ini", tx);
        write("models/model1.ini", STICKS_MODEL);
        boot();
    }
    // Press and release a trim button, held long enough for a main-loop pass.
    void trim(const char *button) {
        sim->press(button);
        wait(150);
        sim->release(button);
        wait(150);
    }
};

TEST_F(TrimPage, ListShowsEachTrimsSourceStepAndIncreaseButton) {
    boot_sticks();
    open_from_menu("Model menu", "Trims");
    ASSERT_EQ(PAGE_GetID(), PAGEID_TRIM);
    EXPECT_TRUE(ShowsScreen("trim_list"));
    // Stick mode 2: RIGHT_H feeds AIL, LEFT_V THR, RIGHT_V ELE, LEFT_H RUD.
    EXPECT_EQ(ScreenTexts(), (Texts{"Input", "Step", "Trim +",                      //
                                    "AIL", "0.1", "TRIMRH+", "THR", "0.1", "TRIMLV+",  //
                                    "ELE", "0.1", "TRIMRV+", "RUD", "0.1", "TRIMLH+",  //
                                    "None", "0.1", "None"}));
}

TEST_F(TrimPage, SticksAreShownAsTheSourceTheyFeedInTheStickMode) {
    struct Case {
        const char *mode;
        const char *left_v;  // what the LEFT_V trim shows
    };
    for (const Case &c : {Case{"1", "ELE"}, Case{"2", "THR"}, Case{"3", "ELE"}, Case{"4", "THR"}}) {
        SCOPED_TRACE(std::string("mode ") + c.mode);
        boot_sticks(std::string("splash_delay=0\nmode=") + c.mode + "\n");
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_TRIM, -1), 1);
        EXPECT_EQ(ScreenTexts().at(6), c.left_v);
    }
}

TEST_F(TrimPage, ChangedStepMovesTheChannelByTheNewStep) {
    boot_sticks();
    open_from_menu("Model menu", "Trims");
    key("Down");
    key("Down");
    key("Down");  // the step of the LEFT_V trim, the throttle's in mode 2
    ASSERT_EQ(FocusedText(), "0.1");
    const int32_t start = sim->channel(2);
    trim("Shift+Q");  // TRIMLV+
    EXPECT_EQ(sim->channel(2) - start, 10) << "0.1 %";

    for (int i = 0; i < 9; i++) key("Right");
    EXPECT_EQ(FocusedText(), "1.0");
    EXPECT_TRUE(ShowsScreen("trim_list_step_changed"));
    ASSERT_EQ(Model.trims[1].step, 10);
    wait(200);
    EXPECT_EQ(sim->channel(2) - start, 100) << "the trim's value 1 is now 1 %";
    trim("Shift+Q");
    EXPECT_EQ(sim->channel(2) - start, 200) << "and each press 1 % more";
    trim("Shift+A");  // TRIMLV-
    trim("Shift+A");
    EXPECT_EQ(sim->channel(2) - start, 0);
}

TEST_F(TrimPage, StepsStopAtBothEnds) {
    boot_sticks();
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TRIM, -1), 1);
    key("Down");
    struct Case {
        uint8_t from;
        const char *key;
        const char *shown;
        uint8_t to;
    };
    const Case cases[] = {
        {1, "Left", "3 Pos", 194},    {194, "Left", "Momentary", 193}, {191, "Left", "On/Off", 191},
        {191, "Right", "Toggle", 192}, {194, "Right", "0.1", 1},        {99, "Right", "10", 100},
        {190, "Right", "100", 190},   {100, "Left", "9.9", 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.key);
        Model.trims[0].step = c.from;
        key(c.key);
        EXPECT_EQ(FocusedText(), c.shown);
        EXPECT_EQ(Model.trims[0].step, c.to);
    }
    Model.trims[0].step = 1;
    key("Right", 900);  // held: five codes a repeat
    EXPECT_EQ((Model.trims[0].step - 1) % 5, 0);
    EXPECT_GT(Model.trims[0].step, 10);
}

TEST_F(TrimPage, EditorChangesTheTrimOnlyWhenSaved) {
    boot_sticks();
    open_from_menu("Model menu", "Trims");
    key("Return");  // the AIL trim
    EXPECT_EQ(ScreenTexts(), (Texts{"Edit", "Save", "Input", "AIL", "Trim Step", "0.1", "Trim -", "TRIMRH-", "Trim +",
                                    "TRIMRH+", "Switch", "None"}));
    EXPECT_TRUE(ShowsScreen("trim_editor"));
    for (int i = 0; i < 3; i++) key("e");  // the right stick up: the elevator, so RIGHT_V in mode 2
    EXPECT_EQ(FocusedText(), "ELE");
    key("Down");
    key("Right");
    key("Down");
    key("Right");  // Trim -: TRIMRH- to TRIMRH+
    key("Down");
    key("Left");  // Trim +: TRIMRH+ to TRIMRH-
    key("Down");
    key("Right");
    key("Right");  // Switch: HOLD, FMODE
    EXPECT_EQ(ScreenTexts(), (Texts{"Edit", "Save", "Input", "ELE", "Trim Step", "0.2", "Trim -", "TRIMRH+", "Trim +",
                                    "TRIMRH-", "Switch", "FMODE"}));
    key("Escape");  // without saving
    EXPECT_EQ(PAGE_GetID(), PAGEID_TRIM);
    EXPECT_EQ(FocusedText(), "AIL");
    EXPECT_EQ(Model.trims[0].src, 1);
    EXPECT_EQ(Model.trims[0].step, 1);

    key("Return");
    for (int i = 0; i < 3; i++) key("d");  // back down: moved again
    EXPECT_EQ(FocusedText(), "ELE");
    key("Down");
    key("Right");
    key("Down");
    key("Down");
    key("Left");  // Trim +: TRIMRH-
    key("Down");
    key("Right");
    key("Right");
    key("Up");
    key("Up");
    key("Up");
    key("Up");
    key("Up");  // Save, in the header
    ASSERT_EQ(FocusedText(), "Save");
    key("Return");
    EXPECT_EQ(PAGE_GetID(), PAGEID_TRIM);
    EXPECT_EQ(FocusedText(), "ELE") << "back on the trim's row";
    const Trim &t = Model.trims[0];
    EXPECT_EQ(t.src, 3) << "RIGHT_V, the stick that feeds ELE";
    EXPECT_EQ(t.step, 2);
    EXPECT_EQ(t.pos, 7) << "TRIMRH-";
    EXPECT_EQ(t.neg, 7);
    EXPECT_EQ(t.sw, INP_FMOD0);
    // The trim is in effect: TRIMRH- now trims the elevator (its decrease comes first), not the aileron.
    const int32_t aileron = sim->channel(0), elevator = sim->channel(1);
    trim("Shift+F");
    EXPECT_EQ(sim->channel(1) - elevator, -20) << "one step of 0.2 %";
    EXPECT_EQ(sim->channel(0), aileron);
}

TEST_F(TrimPage, SwitchStepsLeaveOutTheRowsTheyDoNotUse) {
    boot_sticks();
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TRIM, -1), 1);
    key("Return");
    key("Down");
    struct Case {
        const char *key;
        const char *step;
        const char *neg;  // "Trim -"
        const char *sw;   // "Switch"
    };
    const Case cases[] = {
        {"Left", "3 Pos", "TRIMRH-", "None"},  {"Left", "Momentary", "None", "None"},
        {"Left", "Toggle", "None", "None"},    {"Left", "On/Off", "TRIMRH-", "None"},
        {"Right", "Toggle", "None", "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        key(c.key);
        const Texts t = ScreenTexts();
        EXPECT_EQ(t.at(5), c.step);
        EXPECT_EQ(t.at(7), c.neg);
        EXPECT_EQ(t.at(11), c.sw);
    }
    EXPECT_TRUE(ShowsScreen("trim_editor_toggle"));
    // The rows left out take no change.
    key("Down");
    key("Right");
    EXPECT_EQ(ScreenTexts().at(7), "None");
    key("Down");
    key("Down");
    key("Right");
    EXPECT_EQ(ScreenTexts().at(11), "None");
    key("Up");
    key("Up");
    key("Up");
    key("Right");
    key("Right");
    key("Right");
    key("Right");  // Toggle, Momentary, 3 Pos, 0.1, 0.2
    const Texts t = ScreenTexts();
    EXPECT_EQ(t.at(5), "0.2");
    EXPECT_EQ(t.at(7), "TRIMRH-") << "kept while left out";
    EXPECT_EQ(t.at(11), "None");
}

TEST_F(TrimPage, ButtonsTheTransmitterLacksAreNotOffered) {
    boot_sticks();
    Transmitter.missing_buttons = (1u << (9 - 1)) | (1u << (10 - 1));  // no Left, no Right buttons
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TRIM, -1), 1);
    key("Return");
    key("Down");
    key("Down");  // Trim -
    Texts seen{FocusedText()};
    for (int i = 0; i < 16; i++) {
        key("Right");
        if (FocusedText() != seen.back()) seen.push_back(FocusedText());
    }
    EXPECT_EQ(seen, (Texts{"TRIMRH-", "TRIMRH+", "Down", "Up", "Enter", "Exit"}));
}

}  // namespace
