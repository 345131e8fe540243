// The mixer editor: simple, expo and dual-rate and complex mixes built from the keys alone and
// found in the saved model; nothing saved without Save; the template kinds a model offers; linked
// rates; the channel bar with unsaved edits; a long Enter; the mixers reordered.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "config/model.h"
#include "gui/bargraph.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/pages.h"
#include "support/mixer_rig.h"

namespace {
using namespace orvane_test;

// The focus order of the editor: the template selector, Save, then the rows of the view.
constexpr int FIRST_ROW = 2;
// Rows of the views, as Downs from the template selector.
enum SimpleRow { SIMPLE_SRC = FIRST_ROW, SIMPLE_CURVE, SIMPLE_SCALE, SIMPLE_OFFSET };
enum ExpoRow {
    EXPO_SRC = FIRST_ROW,
    EXPO_HIGH_CURVE,
    EXPO_HIGH_SCALE,
    EXPO_SWITCH1,
    EXPO_MID_BUTTON,
    EXPO_MID_CURVE,
    EXPO_MID_SCALE,
    EXPO_SWITCH2,
    EXPO_LOW_BUTTON,
    EXPO_LOW_CURVE,
    EXPO_LOW_SCALE,
};
enum ComplexRow {
    COMPLEX_MIXERS = FIRST_ROW,
    COMPLEX_PAGE,
    COMPLEX_SWITCH,
    COMPLEX_MUX,
    COMPLEX_SRC,
    COMPLEX_CURVE,
    COMPLEX_SCALE,
    COMPLEX_OFFSET,
    COMPLEX_TRIM,
};
// Rows of the list.
enum { CH1, CH2, CH3, CH4, CH5, CH6 };

class MixerEditor : public MixerPageTest {
protected:
    // From the template selector to a row of the view.
    void to(int row) { down(row); }
    void press(const char *name, int times) {
        for (int i = 0; i < times; i++) key(name);
    }
    std::string header() { return ScreenTexts().at(0); }
    GuiBarGraph *bar() {
        for (GuiObject *o = objHEAD; o; o = o->next)
            if (o->type == TypeBarGraph) return reinterpret_cast<GuiBarGraph *>(o);
        return nullptr;
    }
};

TEST_F(MixerEditor, BuildsASimpleMixFromTheKeys) {
    open();
    edit(CH4);
    EXPECT_EQ(ScreenTexts(), (Texts{"Ch4", "None", "Save"})) << "nothing to edit for none";
    key("Right");
    EXPECT_TRUE(ShowsScreen("mixer_simple"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Ch4", "Simple", "Save", "Src", "RUD", "Curve", "EXPO 0", "Scale", "100", "Offset", "0"}));
    to(SIMPLE_SRC);
    key("Left");    // THR
    key("Return");  // inverted
    EXPECT_EQ(FocusedText(), "!THR");
    key("Down");
    press("Left", 7);  // back to the straight line
    EXPECT_EQ(FocusedText(), "1-to-1");
    key("Down");
    press("Left", 2);
    key("Down");
    key("Right");
    EXPECT_EQ(ScreenTexts(), (Texts{"Ch4", "Simple", "Save", "Src", "!THR", "Curve", "1-to-1", "Scale", "98", "Offset", "1"}));
    EXPECT_EQ(Model.templates[CH4], MIXERTEMPLATE_NONE) << "nothing saved yet";
    keys({"Up", "Up", "Up", "Up", "Return"});  // Save
    EXPECT_EQ(header(), "Mixer    Reorder:Hold R+");
    EXPECT_EQ(ScreenTexts().at(11), "Simple");
    EXPECT_EQ(ScreenTexts().at(12), "!THR");
    wait(20);
    EXPECT_EQ(sim->channel(CH4), -MIXER_GetInputs()[INP_THROTTLE] * 98 / 100 + 100) << "the channel follows at once";

    const auto file = saved_model();
    EXPECT_EQ(SectionsNamed(file, "channel4").at(0).get("template"), "simple");
    const auto mixers = MixersOf(file, "Ch4");
    ASSERT_EQ(mixers.size(), 1u);
    EXPECT_EQ(mixers[0].get("src"), "!THR");
    EXPECT_EQ(mixers[0].get("scalar"), "98");
    EXPECT_EQ(mixers[0].get("offset"), "1");
    EXPECT_FALSE(mixers[0].has("curvetype")) << "1-to-1";
    EXPECT_FALSE(mixers[0].has("switch"));
}

// Only the second rate's switch set: the high rate and the low rate are saved, the low rate with
// the high rate's source and (linked) curve.
TEST_F(MixerEditor, BuildsAnExpoAndDualRateMixWithOnlyTheSecondSwitch) {
    open();
    edit(CH6);
    key("Right");
    key("Right");
    EXPECT_EQ(ScreenTexts().at(1), "Expo&DR");
    to(EXPO_SRC);
    key("Left");  // AUX4
    key("Down");
    key("Right");  // the high rate's curve: a deadband
    to(EXPO_SWITCH2 - EXPO_HIGH_CURVE);
    EXPECT_EQ(FocusedText(), "None");
    key("c");  // SW A moved to position 1: the switch selector takes it
    EXPECT_EQ(FocusedText(), "SW A1");
    to(EXPO_LOW_SCALE - EXPO_SWITCH2);
    press("Left", 3);
    EXPECT_EQ(FocusedText(), "97");
    EXPECT_TRUE(ShowsScreen("mixer_expo"));
    for (int i = 0; i < EXPO_LOW_SCALE - 1; i++) key("Up");  // Save
    key("Return");

    const auto mixers = MixersOf(saved_model(), "Ch6");
    ASSERT_EQ(mixers.size(), 2u);
    EXPECT_EQ(mixers[0].get("src"), "AUX4");
    EXPECT_FALSE(mixers[0].has("switch"));
    EXPECT_EQ(mixers[0].get("curvetype"), "deadband");
    EXPECT_EQ(mixers[1].get("src"), "AUX4");
    EXPECT_EQ(mixers[1].get("switch"), "SW A1");
    EXPECT_EQ(mixers[1].get("scalar"), "97");
    EXPECT_EQ(mixers[1].get("curvetype"), "deadband") << "the linked low rate has the high rate's curve";
}

TEST_F(MixerEditor, BuildsAComplexMixFromTheKeys) {
    open();
    edit(CH3);
    EXPECT_EQ(ScreenTexts().at(1), "Complex");
    to(COMPLEX_MIXERS);
    key("Right");
    EXPECT_EQ(FocusedText(), "3");
    key("Down");
    press("Right", 2);
    EXPECT_EQ(FocusedText(), "3") << "the new third mixer";
    key("Down");
    key("c");  // its switch: SW A1
    key("Down");
    press("Right", 3);
    EXPECT_EQ(FocusedText(), "max");
    key("Down");
    key("Right");  // RUD (a new mixer starts with the source of the channel's number: THR)
    to(COMPLEX_SCALE - COMPLEX_SRC);
    press("Left", 30);
    key("Down");
    press("Right", 4);
    EXPECT_TRUE(ShowsScreen("mixer_complex"));
    for (int i = 1; i < COMPLEX_OFFSET; i++) key("Up");  // Save
    key("Return");

    const auto file = saved_model();
    const auto mixers = MixersOf(file, "Ch3");
    ASSERT_EQ(mixers.size(), 3u);
    EXPECT_EQ(mixers[0].get("src"), "THR");
    EXPECT_EQ(mixers[1].get("muxtype"), "add");
    EXPECT_EQ(mixers[2].get("src"), "RUD");
    EXPECT_EQ(mixers[2].get("switch"), "SW A1");
    EXPECT_EQ(mixers[2].get("muxtype"), "max");
    EXPECT_EQ(mixers[2].get("scalar"), "70");
    EXPECT_EQ(mixers[2].get("offset"), "4");
    EXPECT_EQ(mixers[2].get("curvetype"), "expo") << "a new mixer's curve";
    EXPECT_EQ(mixers[2].get("usetrim"), "") << "trimmed unless switched off";
}

// The trim button shows only for a source that a trim acts on.
TEST_F(MixerEditor, TheTrimButtonOfASourceWithATrim) {
    open(std::string(MIXER_TEST_MODEL) + "[trim1]\nsrc=AUX4\npos=TRIMLV+\nneg=TRIMLV-\n");
    edit(CH3);
    to(COMPLEX_SRC);
    down(COMPLEX_OFFSET - COMPLEX_SRC + 1);
    EXPECT_EQ(FocusedText(), "Complex") << "past Offset: no trim button for THR, round to the title";
    key("Up");
    for (int i = 0; i < COMPLEX_OFFSET - COMPLEX_SRC; i++) key("Up");
    press("Right", 2);  // AUX4, which trim 1 adjusts
    EXPECT_EQ(FocusedText(), "AUX4");
    down(COMPLEX_TRIM - COMPLEX_SRC);
    EXPECT_EQ(FocusedText(), "Trim");
    key("Return");
    EXPECT_EQ(FocusedText(), "No Trim");
    for (int i = 1; i < COMPLEX_TRIM; i++) key("Up");
    key("Return");  // Save
    const auto mixers = MixersOf(saved_model(), "Ch3");
    ASSERT_EQ(mixers.size(), 2u);
    EXPECT_EQ(mixers[0].get("src"), "AUX4");
    EXPECT_EQ(mixers[0].get("usetrim"), "0");
}

// Mixers that do not fit the model's mixer list: the model stays as it was, the editor stays
// with the edits, and the pilot is told.
TEST_F(MixerEditor, MixersThatDoNotFitAreNotSavedAndThePilotIsTold) {
    std::string model = "name=Full\n[radio]\nprotocol=PPM\nnum_channels=2\n[channel2]\ntemplate=complex\n";
    for (int i = 0; i < NUM_MIXERS - 2; i++) model += "[mixer]\nsrc=AIL\ndest=Ch2\n";
    open(model);
    edit(CH1);
    press("Right", 3);  // complex
    to(COMPLEX_MIXERS);
    press("Right", 2);  // three mixers: one too many
    keys({"Up", "Return"});  // Save
    EXPECT_EQ(header(), "Ch1") << "still editing";
    EXPECT_EQ(Model.templates[CH1], MIXERTEMPLATE_NONE);
    Mixer m[1];
    EXPECT_EQ(MIXER_GetMixers(CH1, m, 1), 0u);
    wait(200);
    EXPECT_TRUE(ShowsScreen("mixer_too_many"));
    key("Return");  // Ok: the focus back on Save
    keys({"Down", "Left"});  // two mixers fit
    keys({"Up", "Return"});
    EXPECT_EQ(header(), "Mixer    Reorder:Hold R+");
    EXPECT_EQ(MIXER_GetMixers(CH1, m, 1), 1u);
}

TEST_F(MixerEditor, LeavingWithoutSavingChangesNothing) {
    open();
    const ModelRecord before = Model;
    for (int row : {CH1, CH2, CH3}) {
        SCOPED_TRACE(row);
        edit(row);
        key("Down");
        key("Down");
        press("Right", 3);  // the first row's value
        keys({"Up", "Up", "Left"});  // and the template
        key("Escape");
        EXPECT_EQ(header(), "Mixer    Reorder:Hold R+");
    }
    EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0);
}

TEST_F(MixerEditor, ATemplateChangeDropsTheMixersOnlyWhenSaved) {
    open();
    edit(CH3);
    press("Left", 3);
    EXPECT_EQ(ScreenTexts(), (Texts{"Ch3", "None", "Save"}));
    key("Right");
    key("Right");
    key("Right");
    EXPECT_EQ(ScreenTexts().at(1), "Complex");
    key("Down");
    key("Down");
    EXPECT_EQ(FocusedText(), "2") << "the mixers kept while the template changed";
    key("Escape");
    Mixer m[4];
    EXPECT_EQ(MIXER_GetMixers(CH3, m, 4), 2u) << "Exit keeps them";

    key("Return");
    press("Left", 3);
    keys({"Down", "Return"});  // Save with "None"
    EXPECT_EQ(MIXER_GetMixers(CH3, m, 4), 0u);
    EXPECT_EQ(Model.templates[CH3], MIXERTEMPLATE_NONE);
    EXPECT_EQ(ScreenTexts().at(8), "None");
    EXPECT_EQ(ScreenTexts().at(9), "") << "no source left";
}

TEST_F(MixerEditor, APlaneOffersFourKindsAHeliTheCyclicOnesToo) {
    for (const char *type : {"plane", "heli"}) {
        SCOPED_TRACE(type);
        open(std::string("name=M\ntype=") + type + "\n[radio]\nprotocol=PPM\nnum_channels=2\n[channel2]\ntemplate=cyclic2\n");
        edit(CH1);
        press("Right", 8);
        const bool heli = std::string(type) == "heli";
        EXPECT_EQ(ScreenTexts().at(1), heli ? "Cyclic3" : "Complex");
        key("Escape");
        edit(CH2);
        EXPECT_EQ(ScreenTexts().at(1), heli ? "Cyclic2" : "None") << "a plane keeps no cyclic kind";
        key("Escape");
    }
}

TEST_F(MixerEditor, ARateKeepsTheCurveItHadWhenUnlinked) {
    open();
    edit(CH2);
    to(EXPO_MID_CURVE);
    EXPECT_EQ(FocusedText(), "Linked");
    key("Right");
    EXPECT_EQ(FocusedText(), "Linked") << "a linked curve cannot be changed";
    key("Up");
    key("Return");  // Mid-Rate: unlink
    key("Down");
    EXPECT_EQ(FocusedText(), "EXPO 30") << "the curve it had";
    keys({"Up", "Up", "Up", "Up"});
    key("Right");  // the high rate to a deadband
    EXPECT_EQ(FocusedText(), "Deadband");
    to(EXPO_MID_CURVE - EXPO_HIGH_CURVE);
    EXPECT_EQ(FocusedText(), "EXPO 30") << "nothing copied into an unlinked rate";
    // The low rate's curve differed from the high rate's at the start: unlinked; without a switch
    // its button does nothing.
    to(EXPO_LOW_CURVE - EXPO_MID_CURVE);
    EXPECT_EQ(FocusedText(), "EXPO 0");
    key("Up");
    key("Return");
    key("Down");
    EXPECT_EQ(FocusedText(), "EXPO 0");
    key("Return", 700);  // long Enter: saved without leaving
    EXPECT_EQ(header(), "!Ch2");
    Mixer m[3];
    ASSERT_EQ(MIXER_GetMixers(CH2, m, 3), 2u);
    EXPECT_EQ(m[0].curve.type, CURVE_DEADBAND);
    EXPECT_EQ(m[1].curve.type, CURVE_EXPO);
    EXPECT_EQ(m[1].curve.points[0], 30);
}

// A rate whose curve differs from the high rate's opens unlinked.
TEST_F(MixerEditor, ARateWithItsOwnCurveOpensUnlinked) {
    open(
        "name=M\n[radio]\nprotocol=PPM\nnum_channels=1\n[channel1]\ntemplate=expo_dr\n"
        "[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=expo\npoints=30,30\n"
        "[mixer]\nsrc=AIL\ndest=Ch1\nswitch=SW A1\ncurvetype=expo\npoints=20,20\n");
    edit(CH1);
    to(EXPO_MID_CURVE);
    EXPECT_EQ(FocusedText(), "EXPO 20");
}

TEST_F(MixerEditor, TheChannelBarShowsUnsavedEditsWithTheOtherChannels) {
    // Ch2 mixes Ch1, which follows AIL: the bar of Ch2 goes through Ch1's mixers first.
    open("name=M\n[radio]\nprotocol=PPM\nnum_channels=2\n"
         "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\nscalar=50\n"
         "[channel2]\nreverse=1\ntemplate=complex\n[mixer]\nsrc=Ch1\ndest=Ch2\n");
    key("r");
    key("r");  // the stick of AIL, 40 %
    const int32_t ail = sim->input(1);
    ASSERT_NE(ail, 0);
    edit(CH2);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->value_cb(nullptr), -ail / 2) << "reversed by the limit";
    to(COMPLEX_SCALE);
    press("Left", 50);
    EXPECT_EQ(bar()->value_cb(nullptr), -(ail / 2) / 2) << "the unsaved scale";
    EXPECT_EQ(sim->channel(1), -ail / 2) << "the channel itself as saved";
}

TEST_F(MixerEditor, ScaleAndOffsetStopAtTheirLimits) {
    open();
    edit(CH1);
    to(SIMPLE_SCALE);
    key("Right", 3000);
    EXPECT_EQ(FocusedText(), "125");
    key("Left", 8000);
    EXPECT_EQ(FocusedText(), "-125");
    key("Down");
    key("Left", 4000);
    EXPECT_EQ(FocusedText(), "-125");
}

TEST_F(MixerEditor, ReordersTheMixersOfAComplexChannel) {
    open();
    edit(CH3);
    to(COMPLEX_PAGE);
    key("Return");
    EXPECT_TRUE(ShowsScreen("reorder_mixers"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Up", "Dn", "Mixer 1", "Copy To", "+", "-", "Save", "Mixer 1", "Mixer 2"}));
    keys({"Down", "Return"});             // Dn: Mixer 1 after Mixer 2
    keys({"Down", "Down", "Down", "Return"});  // +: a new one after it
    keys({"Down", "Down", "Return"});      // Save
    EXPECT_EQ(ScreenTexts().at(1), "Complex");
    EXPECT_EQ(FocusedText(), "2") << "the current mixer follows its entry";
    key("Up");
    EXPECT_EQ(FocusedText(), "3") << "three mixers now";
    key("Down");
    keys({"Down", "Down", "Down"});
    EXPECT_EQ(FocusedText(), "THR") << "Mixer 1 is the second one";
    for (int i = 0; i < COMPLEX_SRC - 1; i++) key("Up");
    key("Return");  // Save

    const auto mixers = MixersOf(saved_model(), "Ch3");
    ASSERT_EQ(mixers.size(), 3u);
    EXPECT_EQ(mixers[0].get("src"), "RUD");
    EXPECT_EQ(mixers[1].get("src"), "THR");
    EXPECT_EQ(mixers[2].get("src"), "AIL") << "an inserted mixer has source 1";
}

}  // namespace
