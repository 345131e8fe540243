// The curve editor: opened only for a curve with points, a point curve edited point by point and
// found in the saved model, the number of points, the two sides of expo and deadband curves, the
// deadband's tenths, the mirrored graph, touches, a long Enter, Exit.
#include <gtest/gtest.h>

#include <string>

#include "gui/xygraph.h"
#include "mixer/curves.h"
#include "mixer/mixer.h"
#include "pages/curve_editor.h"
#include "pages/mixer_page.h"
#include "pages/pages.h"
#include "support/mixer_rig.h"

namespace {
using namespace orvane_test;

// From the mixer editor's template selector (simple view): Save, Src, then the curve row.
constexpr int TO_CURVE = 3;

std::string model_with_curve(const std::string &curve) {
    return "name=C\n[radio]\nprotocol=PPM\nnum_channels=2\n[channel1]\ntemplate=simple\n[mixer]\n" + curve +
           "dest=Ch1\n";
}

class CurveEditor : public MixerPageTest {
protected:
    // The curve editor of Ch1's mixer, from the list.
    void open_curve(const std::string &curve) {
        open(model_with_curve(curve));
        edit(0);
        down(TO_CURVE);
        key("Return");
    }
    GuiXYGraph *graph() {
        for (GuiObject *o = objHEAD; o; o = o->next)
            if (o->type == TypeXYGraph) return reinterpret_cast<GuiXYGraph *>(o);
        return nullptr;
    }
    // Touches the graph at graph values (x, y) and lets go.
    void touch(int32_t x, int32_t y) {
        const GuiXYGraph *g = graph();
        ASSERT_NE(g, nullptr);
        const GuiBox &b = g->header.box;
        const GuiPoint p{static_cast<uint16_t>(b.x + (x + 10000) * b.width / 20001),
                         static_cast<uint16_t>(b.y + b.height - 1 - (y + 10000) * b.height / 20001)};
        ASSERT_TRUE(GUI_CheckTouch(&p, 0));
        GUI_TouchRelease();
        wait(100);
    }
    Mixer mixer() {
        Mixer m{};
        MIXER_GetMixers(0, &m, 1);
        return m;
    }
};

int exits;
void count_exit() { exits++; }

TEST_F(CurveEditor, OpensOnlyForACurveWithAType) {
    open_curve("src=AIL\n");  // 1-to-1
    EXPECT_EQ(ScreenTexts().at(0), "Ch1") << "still the mixer editor";
    Curve none{};
    exits = 0;
    MIXPAGE_EditCurves(&none, count_exit);
    wait(100);
    EXPECT_EQ(ScreenTexts().at(0), "Ch1");
    EXPECT_EQ(exits, 0);
    key("Right");  // the curve "Fixed": nothing to edit either
    key("Return");
    EXPECT_EQ(ScreenTexts().at(0), "Ch1");
}

TEST_F(CurveEditor, EditsAPointCurvePointByPoint) {
    open_curve("src=AIL\ncurvetype=5point\npoints=-100,-50,0,50,100\n");
    EXPECT_EQ(ScreenTexts(), (Texts{"", "5 Point", "Save", "Smooth", "No", "Point", "1", "Value", "-100"}));
    // The focus starts on Smooth; before it come the type selector and Save.
    EXPECT_EQ(FocusedText(), "No");
    keys({"Down", "Down"});
    for (int i = 0; i < 10; i++) key("Right");
    EXPECT_EQ(FocusedText(), "-90");
    keys({"Up", "Right", "Down"});  // point 2
    key("Right", 750);  // held: a step of 5 at the first repeat, none at the release
    EXPECT_EQ(FocusedText(), "-45");
    key("Right", 750);
    EXPECT_EQ(FocusedText(), "-40");
    keys({"Up", "Right", "Right", "Right", "Down"});  // point 5
    for (int i = 0; i < 20; i++) key("Left");
    EXPECT_EQ(FocusedText(), "80");
    keys({"Up", "Up", "Right"});
    EXPECT_EQ(FocusedText(), "Yes");
    EXPECT_TRUE(ShowsScreen("curve_points"));
    EXPECT_EQ(mixer().curve.points[0], -100) << "a copy until saved";
    keys({"Up", "Return"});  // Save
    EXPECT_EQ(ScreenTexts().at(0), "Ch1");
    EXPECT_EQ(FocusedText(), "5 Point") << "back on the curve row";
    keys({"Up", "Up", "Return"});  // the editor's Save

    const auto mixers = MixersOf(saved_model(), "Ch1");
    ASSERT_EQ(mixers.size(), 1u);
    EXPECT_EQ(mixers[0].get("curvetype"), "5point");
    EXPECT_EQ(mixers[0].get("points"), "-90,-40,0,50,80");
    EXPECT_EQ(mixers[0].get("smooth"), "1");
}

TEST_F(CurveEditor, TheTypeSelectorChangesTheNumberOfPoints) {
    open_curve("src=AIL\ncurvetype=5point\npoints=-100,-50,0,50,100\n");
    key("Down");
    key("Right", 1500);
    EXPECT_EQ(FocusedText(), "5") << "the last point";
    keys({"Up", "Up", "Up"});
    key("Right", 1500);
    EXPECT_EQ(FocusedText(), "13 Point") << "the most points";
    key("Left", 1500);
    EXPECT_EQ(FocusedText(), "3 Point") << "the fewest: other types are no point curves";
    EXPECT_EQ(ScreenTexts().at(6), "3") << "the point follows";
}

TEST_F(CurveEditor, ExpoSidesTogetherOrApart) {
    open_curve("src=AIL\ncurvetype=expo\npoints=30,30\n");
    EXPECT_EQ(ScreenTexts(), (Texts{"EXPO 30", "Save", "Pos/Neg", "Symmetric", "Value", "30"}));
    EXPECT_EQ(FocusedText(), "Symmetric") << "both points alike";
    key("Down");
    key("Right");
    EXPECT_EQ(ScreenTexts().at(0), "EXPO 31") << "the title follows";
    keys({"Up", "Up", "Return"});  // Save: both sides
    EXPECT_EQ(ScreenTexts().at(0), "Ch1");
    EXPECT_EQ(FocusedText(), "EXPO 31");
    key("Return");
    keys({"Right", "Right"});  // Neg
    EXPECT_EQ(FocusedText(), "Neg");
    key("Down");
    key("Left");
    EXPECT_EQ(FocusedText(), "30");
    key("Escape");  // nothing kept
    const Mixer m = MIXPAGE_State().setup.mixer[0];
    EXPECT_EQ(m.curve.points[0], 31);
    EXPECT_EQ(m.curve.points[1], 31);
}

TEST_F(CurveEditor, ADeadbandInTenthsOfAPercent) {
    open_curve("src=AIL\ncurvetype=deadband\npoints=25,25\n");
    EXPECT_EQ(ScreenTexts().at(5), "2.5");
    key("Down");
    key("Right", 6000);
    EXPECT_EQ(FocusedText(), "25.5") << "at most 255 tenths";
    keys({"Up", "Up", "Return"});
    EXPECT_EQ(static_cast<uint8_t>(MIXPAGE_State().setup.mixer[0].curve.points[1]), 255);
}

TEST_F(CurveEditor, TheGraphOfAnInvertedSourceIsMirrored) {
    for (const char *src : {"AIL", "!AIL"}) {
        SCOPED_TRACE(src);
        open_curve(std::string("src=") + src + "\ncurvetype=3point\npoints=0,50,100\n");
        const GuiXYGraph *g = graph();
        ASSERT_NE(g, nullptr);
        Curve c{};
        c.type = CURVE_3POINT;
        c.points[0] = 0, c.points[1] = 50, c.points[2] = 100;
        const int32_t x = src[0] == '!' ? -5000 : 5000;
        EXPECT_EQ(g->curve_cb(5000, g->data), CURVE_Evaluate(x, &c));
    }
}

TEST_F(CurveEditor, ATouchPicksTheNearestPointAndSetsItsValue) {
    open_curve("src=AIL\ncurvetype=5point\npoints=-100,-50,0,50,100\n");
    // Values to the graph's resolution: 50 pixels for 200 %.
    touch(400, 6000);
    EXPECT_EQ(ScreenTexts().at(6), "3") << "the middle point";
    EXPECT_NEAR(std::stoi(ScreenTexts().at(8)), 60, 4) << "the touched height";
    open_curve("src=AIL\ncurvetype=zero/max\npoints=0\n");
    touch(-5000, 0);
    EXPECT_NEAR(std::stoi(ScreenTexts().at(3)), -50, 4) << "the touched x is the threshold";
}

TEST_F(CurveEditor, ALongEnterSavesTheCurveAndTheChannelAndStays) {
    open_curve("src=AIL\ncurvetype=3point\npoints=0,0,0\n");
    keys({"Down", "Down"});
    key("Right");
    key("Return", 700);
    EXPECT_EQ(ScreenTexts().at(1), "3 Point") << "still the curve editor";
    EXPECT_EQ(mixer().curve.points[0], 1) << "in the model";
    key("Escape");
    EXPECT_EQ(FocusedText(), "3 Point");
}

}  // namespace
