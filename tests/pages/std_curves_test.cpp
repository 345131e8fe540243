// The throttle and pitch curve pages of the standard mixer mode, on a helicopter made from the
// card's standard template: points from the keys, the points computed from their neighbours, the
// flight modes and the pitch's throttle hold, and the curve editor behind a long Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/pages.h"
#include "support/std_rig.h"

namespace {
using namespace orvane_test;

constexpr int PITCH = NUM_OUT_CHANNELS + 2;  // virtual channel 3, the swash collective
constexpr int THROTTLE = 2;

class StdCurves : public StdPageTest {
protected:
    // The points of the pitch (or throttle) mixer k, as the page shows them: L, 2-4, M, 6-8, H.
    std::vector<int> points(int channel, unsigned k) {
        Mixer mixers[4];
        const unsigned n = MIXER_GetMixers(static_cast<unsigned>(channel), mixers, 4);
        if (k >= n) return {};
        return std::vector<int>(mixers[k].curve.points, mixers[k].curve.points + 9);
    }
    unsigned mixer_count(int channel) {
        Mixer mixers[NUM_MIXERS];
        return MIXER_GetMixers(static_cast<unsigned>(channel), mixers, NUM_MIXERS);
    }
    // From the mode selector to the editor of point L, H or M.
    void to_point(const char *name) {
        const int downs = std::string(name) == "L" ? 1 : std::string(name) == "H" ? 2 : 3;
        press("Down", downs);
    }
};

const std::string IDLE_UP_1 = "switch=SW A1\nusetrim=0\ncurvetype=9point\npoints=-100,-75,-50,-25,0,25,50,75,100";
const std::string IDLE_UP_2 = "switch=SW A2\nusetrim=0\ncurvetype=9point\npoints=-100,-75,-50,-25,0,25,50,75,100";

TEST_F(StdCurves, PitchPointFromTheKeysMovesTheSwash) {
    boot_heli();
    open("Pitch curves");
    EXPECT_TRUE(ShowsScreen("std_pitch_curves"));
    EXPECT_EQ(sim->channel(0), -1800) << "Normal at low throttle: -30 % of collective, 60 % of it on the servos";
    to_point("L");
    EXPECT_EQ(FocusedText(), "-30");
    press("Left", 10);
    EXPECT_EQ(FocusedText(), "-40");
    // The points between follow, all of them computed.
    EXPECT_EQ(points(PITCH, 0), (std::vector<int>{-40, -23, -5, 12, 30, 47, 65, 82, 100}));
    wait(100);
    for (int servo : {0, 1, 5}) EXPECT_EQ(sim->channel(servo), -2400) << "servo " << servo + 1;
    EXPECT_TRUE(ShowsScreen("std_pitch_curves_low_point"));

    const std::vector<std::string> pitch = Mixers(Section(saved_model(), "[virtchan3]"));
    ASSERT_EQ(pitch.size(), 4u);
    EXPECT_NE(pitch[0].find("points=-40,-23,-5,12,30,47,65,82,100"), std::string::npos) << pitch[0];
}

TEST_F(StdCurves, ComputedPointsFollowTheNeighboursTheyHave) {
    boot_heli({{IDLE_UP_1, "switch=SW A1\nusetrim=0\ncurvetype=9point\npoints=-100,0,0,0,0,0,0,0,100"},
               {IDLE_UP_2, "switch=SW A2\nusetrim=0\ncurvetype=9point\npoints=0,0,0,0,10,0,0,0,100"}});
    open("Pitch curves");
    key("Right");  // Idle Up 1
    to_point("H");
    key("Left");
    key("Right");
    EXPECT_EQ(points(PITCH, 1), (std::vector<int>{-100, -75, -50, -25, 0, 25, 50, 75, 100}));

    press("Up", 2);
    key("Right");  // Idle Up 2
    to_point("M");
    key("Right");
    EXPECT_EQ(points(PITCH, 2), (std::vector<int>{0, 0, 0, 0, 10, 0, 0, 0, 100})) << "a computed point does not change";
    key("Return");
    EXPECT_EQ(points(PITCH, 2), (std::vector<int>{0, 0, 0, 0, 10, 0, 0, 0, 100})) << "taking it over changes nothing";
    key("Right");
    key("Left");
    EXPECT_EQ(points(PITCH, 2), (std::vector<int>{0, 2, 5, 7, 10, 32, 55, 77, 100}));
    EXPECT_TRUE(ShowsScreen("std_pitch_curves_point_set"));
    key("Return");
    EXPECT_EQ(points(PITCH, 2), (std::vector<int>{0, 12, 25, 37, 50, 62, 75, 87, 100})) << "given back";

    // Each mode keeps its own points set; Idle Up 1 has none.
    press("Up", 3);
    key("Left");
    to_point("M");
    key("Right");
    EXPECT_EQ(points(PITCH, 1)[4], 0);
}

TEST_F(StdCurves, ThrottleHoldModeOfThePitch) {
    boot_heli();
    open("Pitch curves");
    press("Right", 3);
    EXPECT_EQ(FocusedText(), "Thr hold");
    EXPECT_EQ(ScreenTexts().at(2), "On") << "the pitch has a hold mixer";
    key("Down");
    key("Left");
    EXPECT_EQ(mixer_count(PITCH), 3u) << "the hold mixer is gone";
    EXPECT_EQ(ScreenTexts(), (Texts{"Mode", "Thr hold", "Off"})) << "no points and no graph without it";
    EXPECT_TRUE(ShowsScreen("std_pitch_curves_hold_off"));

    key("Right");
    ASSERT_EQ(mixer_count(PITCH), 4u);
    EXPECT_EQ(points(PITCH, 3), points(PITCH, 0)) << "a copy of Normal";
    Mixer mixers[4];
    MIXER_GetMixers(PITCH, mixers, 4);
    EXPECT_EQ(mixers[3].sw, INP_HOLD0 | SRC_INVERT);
    EXPECT_TRUE(ShowsScreen("std_pitch_curves_hold_on"));

    // Its low point, and the hold switch on: the pitch follows the hold curve.
    key("Down");
    press("Left", 10);
    key("z");
    EXPECT_EQ(sim->channel(0), -2400);
    key("z");
    EXPECT_EQ(sim->channel(0), -1800) << "Normal again";
}

TEST_F(StdCurves, ATwoPositionFlyModeSwitchAndTheHold) {
    // Fly modes on FMODE: two throttle mixers, and the pitch's Normal, Idle Up 1 and hold.
    boot_heli({{"dest=Virt3\nswitch=SW A1", "dest=Virt3\nswitch=FMODE1"}});
    open("Pitch curves");
    EXPECT_EQ(mixer_count(PITCH), 3u);
    key("Right");
    EXPECT_EQ(FocusedText(), "Idle Up 1");
    key("Right");
    EXPECT_EQ(FocusedText(), "Thr hold") << "there is no Idle Up 2";
    key("Left");
    EXPECT_EQ(FocusedText(), "Idle Up 1");

    key("Escape");
    key("Up");  // the menu row of the throttle curves
    key("Return");
    ASSERT_EQ(PAGE_GetID(), PAGEID_THROCURVES);
    EXPECT_EQ(mixer_count(THROTTLE), 2u);
    EXPECT_EQ(FocusedText(), "Idle Up 1") << "the mode is shared";
    key("Right");
    EXPECT_EQ(FocusedText(), "Idle Up 1") << "the throttle has no hold mode";
    to_point("H");
    key("Left");
    EXPECT_EQ(points(THROTTLE, 1), (std::vector<int>{40, 43, 47, 50, 54, 58, 61, 65, 69}));
    key("q");  // throttle up to -80 %, on the first segment of the curve
    key("x");  // FMODE to position 1
    EXPECT_EQ(sim->channel(THROTTLE), 4200) << "Idle Up 1";
}

TEST_F(StdCurves, TheThrottlePageLeftInTheHoldModeShowsNormal) {
    boot_heli();
    open("Pitch curves");
    press("Right", 3);
    ASSERT_EQ(FocusedText(), "Thr hold");
    key("Escape");
    key("Up");
    key("Return");
    ASSERT_EQ(PAGE_GetID(), PAGEID_THROCURVES);
    EXPECT_EQ(FocusedText(), "Normal");
    EXPECT_TRUE(ShowsScreen("std_throttle_curves"));
}

TEST_F(StdCurves, ALongEnterOpensTheCurveEditor) {
    boot_heli();
    open("Throttle curves");
    to_point("M");
    key("Return", 1000);
    EXPECT_EQ(ScreenTexts().at(1), "9 Point") << "the curve editor";
    key("Escape");
    ASSERT_EQ(PAGE_GetID(), PAGEID_THROCURVES);
    EXPECT_EQ(ScreenTexts().at(0), "Mode");
    EXPECT_EQ(points(THROTTLE, 0)[4], 20);
    key("Down");
    key("Down");
    key("Down");
    key("Right");
    EXPECT_EQ(points(THROTTLE, 0)[4], 20) << "the hold did not take the point over";
}

TEST_F(StdCurves, ARoleWithoutItsMixersIsNotEdited) {
    boot_heli({{"[virtchan3]\ntemplate=complex", "[virtchan3]\ntemplate=none"}});
    open("Pitch curves");
    EXPECT_EQ(ScreenTexts(), (Texts{"Invalid model ini!"}));
    EXPECT_TRUE(ShowsScreen("std_invalid"));
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

}  // namespace
