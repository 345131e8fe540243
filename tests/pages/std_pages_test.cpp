// The standard mixer mode's pages of channels and fixed roles: reverse, sub-trim, fail-safe, travel
// adjust, throttle hold, gyro sense, swash, switch assignment and dual rates, on a helicopter made
// from the card's standard template. Each edits the model at once: what the channels then carry
// and what the saved model holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/pages.h"
#include "support/std_rig.h"

namespace {
using namespace orvane_test;

// Works the pages with keys on a helicopter model and compares up to four views of the same edit:
// the text in focus, the fields of Model, the channel values and the sections of the saved file.
// boot_heli() takes text replacements for the model, so a test can start from another state than
// the template's. Channel values are in hundredths of a percent, 10000 being 100 %, and the waits
// of 100 ms let the mixer pass an edit or a stick movement on to them. Rows are reached by
// counting key presses, so the order of the rows on a page matters here.
class StdPages : public StdPageTest {};

// Channel 4 is the rudder, channel 3 the throttle (the DEVO stick order).
constexpr int RUDDER = 3, THROTTLE = 2, GEAR = 4;

TEST_F(StdPages, ReverseFromTheKeys) {
    boot_heli();
    open("Reverse");
    EXPECT_TRUE(ShowsScreen("std_reverse"));
    press("Down", 3);
    EXPECT_EQ(FocusedText(), "Normal");
    key("Right");
    EXPECT_EQ(FocusedText(), "Reversed");
    key("Right");
    EXPECT_EQ(FocusedText(), "Reversed") << "Right sets, it does not toggle";
    key("Return");
    EXPECT_EQ(FocusedText(), "Reversed") << "Enter does nothing here";
    press("w", 2);  // rudder right
    wait(100);
    const int32_t reversed = sim->channel(RUDDER);
    EXPECT_LT(reversed, 0);
    EXPECT_TRUE(ShowsScreen("std_reverse_rudder"));
    // The line breaks on both sides make this match the whole line, so a longer key or value that
    // contains the text does not count.
    EXPECT_NE(Section(saved_model(), "[channel4]").find("\nreverse=1\n"), std::string::npos);

    // And back on the next run.
    boot();
    open("Reverse");
    press("Down", 3);
    key("Left");
    EXPECT_EQ(FocusedText(), "Normal");
    press("w", 2);
    wait(100);
    // The same two steps of the stick give the same deflection with the opposite sign, since only
    // the direction differs between the two runs.
    EXPECT_EQ(sim->channel(RUDDER), -reversed);
}

TEST_F(StdPages, SubtrimInTenthsOfAPercent) {
    boot_heli();
    open("Subtrim");
    press("Down", 3);
    EXPECT_EQ(FocusedText(), "0.0");
    ASSERT_TRUE(press_until("Left", "-2.5"));
    // The limit holds tenths of a percent: -2.5 is stored as -25 and moves the centred channel by
    // -250. In the same way 0.5 below becomes 5 and then 50.
    EXPECT_EQ(Model.limits[RUDDER].subtrim, -25);
    wait(100);
    EXPECT_EQ(sim->channel(RUDDER), -250);
    EXPECT_TRUE(ShowsScreen("std_subtrim"));
    ASSERT_TRUE(press_until("Right", "0.5"));
    wait(100);
    EXPECT_EQ(sim->channel(RUDDER), 50);
    EXPECT_NE(Section(saved_model(), "[channel4]").find("\nsubtrim=5\n"), std::string::npos);
}

TEST_F(StdPages, FailSafeIsTurnedOnAndOffWithEnter) {
    boot_heli();
    open("Fail-safe");
    EXPECT_TRUE(ShowsScreen("std_failsafe"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Fail-safe", "1-ELE", "Off", "2-AIL", "Off", "3-THR", "-100", "4-RUD", "Off",
                                    "5-SW B", "Off"}));
    press("Down", 3);
    key("Right");
    EXPECT_EQ(FocusedText(), "Off") << "no value while it is off";
    key("Return");
    EXPECT_EQ(FocusedText(), "0");
    key("Right", 800);
    // How far the value runs in 800 ms is not fixed here, so the text is kept and looked for again
    // in the saved model.
    const std::string held = FocusedText();
    EXPECT_EQ(std::stoi(held) % 5, 0) << "five at a time while held: " << held;
    // Up moves from the rudder to the throttle, which the template starts with at -100, so Enter
    // turns that one off.
    key("Up");
    key("Return");
    EXPECT_EQ(FocusedText(), "Off");
    const std::string model = saved_model();
    EXPECT_NE(Section(model, "[channel4]").find("\nfailsafe=" + held + "\n"), std::string::npos) << model;
    // A fail-safe that is off is saved by leaving its key out, not by writing a value.
    EXPECT_EQ(Section(model, "[channel3]").find("failsafe"), std::string::npos) << model;
}

TEST_F(StdPages, ChannelsAreNamedByTheProtocolsStickOrder) {
    struct Case {
        const char *name;
        ModelEdit protocol;
        std::string hardware_extra;
        Texts first_five;
    };
    const Case cases[] = {
        {"AETRG", {"protocol=DEVO", "protocol=FrskyX"}, "", {"1-AIL", "2-ELE", "3-THR", "4-RUD", "5-SW B"}},
        // Without a stick order the roles sit where the standard mode puts them then.
        {"no protocol", {"protocol=DEVO\n", ""}, "", {"1-ELE", "2-AIL", "3-THR", "4-RUD", "5-GEAR"}},
        {"no stock switches", {"", ""}, "extra-switches=nostock\n", {"1-ELE", "2-AIL", "3-THR", "4-RUD", "5-GEAR"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boot_heli({c.protocol});
        if (!c.hardware_extra.empty()) {
            write("hardware.ini", c.hardware_extra + card.read("hardware.ini"));  // before its sections
            // The first start came before the change to hardware.ini, so a second one is needed to
            // read it.
            boot();
        }
        open("Reverse");
        Texts labels;
        const Texts texts = ScreenTexts();
        // The title is text 0, then label and value alternate, so the labels are at the odd
        // places.
        for (size_t i = 1; i < texts.size(); i += 2) labels.push_back(texts[i]);
        EXPECT_EQ(labels, c.first_five);
        key("Escape");
        key("Escape");
        key("Escape");
    }
    // Runs on the setup of the last case, without stock switches. Going up from the first row
    // wraps round to the end of the list, and three steps bring channels 6 to 8 into view.
    open("Subtrim");
    press("Up", 3);
    const Texts texts = ScreenTexts();
    // Counted from the end, the labels are at 6, 4 and 2 with their values in between, so the
    // number of texts before them does not matter.
    EXPECT_EQ((Texts{texts.at(texts.size() - 6), texts.at(texts.size() - 4), texts.at(texts.size() - 2)}),
              (Texts{"6-PIT", "7-AUX2", "8-AUX3"}));
}

TEST_F(StdPages, ChannelsPastTheLimitsShowNone) {
    boot_heli({{"num_channels=8", "num_channels=18"}});
    ASSERT_EQ(Model.num_channels, 18);
    for (const char *page : {"Reverse", "Subtrim", "Fail-safe"}) {
        SCOPED_TRACE(page);
        open(page);
        // Up from the first row wraps to the last one, so channel 18 is reached without stepping
        // through the whole list.
        ASSERT_TRUE(press_until("Up", "None", 4)) << "the last row";
        key("Right");
        key("Return");
        EXPECT_EQ(FocusedText(), "None");
        const Texts texts = ScreenTexts();
        EXPECT_EQ(texts.at(texts.size() - 2), "18-AUX13");
        key("Escape");
        key("Escape");
        key("Escape");
    }
}

TEST_F(StdPages, TravelAdjustSetsEachSideOfAChannel) {
    boot_heli();
    open("Travel adjust");
    EXPECT_TRUE(ShowsScreen("std_travel_adjust"));
    // A channel has its Down cell before its Up cell. Three channels take six steps, which lands
    // on the rudder's Down, and the seventh reaches its Up.
    press("Down", 7);  // the Up of the rudder
    ASSERT_TRUE(press_until("Right", "+160"));
    // A reference into the live model, so the checks below see the later key presses without
    // fetching it again.
    const Limit &rudder = Model.limits[RUDDER];
    EXPECT_EQ(rudder.max, 160) << "the end point opens up";
    // A scalar_neg of 0 means that Down uses the scale of Up. Changing Up alone therefore has to
    // write the old 100 here, or Down would move along with it.
    EXPECT_EQ(rudder.scalar_neg, 100) << "Down no longer follows Up";
    key("Up");
    EXPECT_EQ(FocusedText(), "-100") << "and stays where it was";
    press_until("Left", "-130");
    EXPECT_EQ(rudder.scalar_neg, 130);
    EXPECT_EQ(rudder.min, 150) << "a travel at or below 150 leaves the end point";
    ASSERT_TRUE(press_until("Left", "-160"));
    EXPECT_EQ(rudder.scalar_neg, 0) << "the same as Up: Down follows Up again";
    EXPECT_EQ(rudder.min, 160);
    EXPECT_TRUE(ShowsScreen("std_travel_adjust_rudder"));

    // A key press moves the stick by 20 %: five go from the centre to full right, and the ten
    // below from there to full left.
    press("w", 5);  // the rudder stick full right
    wait(100);
    EXPECT_EQ(sim->channel(RUDDER), 16000);
    press("s", 10);
    wait(100);
    EXPECT_EQ(sim->channel(RUDDER), -16000);

    // The list comes back on the row it was left on.
    key("Escape");
    key("Return");
    EXPECT_EQ(FocusedText(), "-160");

    const std::string rudd = Section(saved_model(), "[channel4]");
    EXPECT_NE(rudd.find("\nmax=160\n"), std::string::npos) << rudd;
    // The model holds the lower end point as a positive 160, while the file writes it with its
    // sign.
    EXPECT_NE(rudd.find("\nmin=-160\n"), std::string::npos) << rudd;
    EXPECT_NE(rudd.find("\nscalar=160\n"), std::string::npos) << rudd;
    // No separate scale is saved for Down while it follows Up.
    EXPECT_EQ(rudd.find("scalar-"), std::string::npos) << rudd;
}

TEST_F(StdPages, ThrottleHoldForcesTheThrottleWhileItsSwitchIsOn) {
    struct Case {
        const char *safetyval;
        int16_t after_on;
    };
    // A hold position of 0 becomes -110 when the hold is turned on; another one stays.
    for (const Case &c : {Case{"-100", -100}, Case{"0", -110}}) {
        SCOPED_TRACE(c.safetyval);
        boot_heli({{"safetyval=-100", std::string("safetyval=") + c.safetyval}});
        open("Throttle hold");
        // The stored picture shows a hold position of -100, so it is compared in that case only.
        if (c.after_on == -100) {
            EXPECT_TRUE(ShowsScreen("std_throttle_hold"));
        }
        key("Left");
        EXPECT_EQ(Model.limits[THROTTLE].safetysw, 0);
        EXPECT_EQ(ScreenTexts(), (Texts{"Throttle hold", "Thr hold", "Off", "Hold position", "Off"}));
        key("Down");
        key("Right");
        EXPECT_EQ(FocusedText(), "Off") << "no hold position without the hold";
        key("Up");
        key("Right");
        // The inverted position 0 makes the hold active whenever the switch is anywhere but in
        // position 0.
        EXPECT_EQ(Model.limits[THROTTLE].safetysw, INP_HOLD0 | SRC_INVERT);
        EXPECT_EQ(Model.limits[THROTTLE].safetyval, c.after_on);
        key("Down");
        key("Right");
        EXPECT_EQ(Model.limits[THROTTLE].safetyval, c.after_on + 1);

        key("q");  // some throttle
        key("z");  // the hold switch away from its position 0
        // The hold position is in percent: -100 raised by one step is -99, and the channel then
        // stands at -9900 whatever the stick says.
        EXPECT_EQ(sim->channel(THROTTLE), (c.after_on + 1) * 100);
        key("z");
        EXPECT_NE(sim->channel(THROTTLE), (c.after_on + 1) * 100);
    }
    // The model saved here is that of the second case, where 0 became -110 and one step to the
    // right made it -109.
    const std::string thr = Section(saved_model(), "[channel3]");
    EXPECT_NE(thr.find("\nsafetysw=!HOLD0\n"), std::string::npos) << thr;
    EXPECT_NE(thr.find("\nsafetyval=-109\n"), std::string::npos) << thr;
}

TEST_F(StdPages, GyroSenseInPercentOfEachSwitchPosition) {
    boot_heli({{"scalar=40", "scalar=-100"}});
    open("Gyro sense");
    EXPECT_TRUE(ShowsScreen("std_gyro_sense"));
    key("Down");
    EXPECT_EQ(FocusedText(), "0%") << "a scale of -100";
    press_until("Right", "51%");
    Mixer gear[3];
    ASSERT_EQ(MIXER_GetMixers(GEAR, gear, 3), 3u);
    // The page shows scales from -100 to 100 as 0 to 100 %, which is scale / 2 + 50. So 51 % is a
    // scale of 2, or 200 on the channel, and the 60 % further down is a scale of 20, or 2000.
    EXPECT_EQ(gear[0].scalar, 2);
    wait(100);
    EXPECT_EQ(sim->channel(GEAR), 200) << "SW A in position 0";

    // To the other channel: the mixers move with it.
    key("Up");
    key("Right");
    EXPECT_EQ(FocusedText(), "AUX2/Ch7");
    // The same array is filled again for both channels. The old channel must have lost its mixers
    // and its template, or two channels would carry the gyro sense.
    EXPECT_EQ(MIXER_GetMixers(GEAR, gear, 3), 0u);
    ASSERT_EQ(MIXER_GetMixers(6, gear, 3), 3u);
    EXPECT_EQ(gear[0].scalar, 2);
    EXPECT_EQ(Model.templates[6], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[GEAR], MIXERTEMPLATE_NONE);
    key("c");  // SW A to position 1
    wait(100);
    EXPECT_EQ(sim->channel(6), 2000) << "the value of position 1 (60 %)";
    EXPECT_EQ(ScreenTexts(), (Texts{"Gyro sense", "Channel", "AUX2/Ch7", "Value 0", "51%", "Value 1", "60%",
                                    "Value 2", "55%"}));

    // Seen again on the next visit.
    key("Escape");
    key("Return");
    EXPECT_EQ(FocusedText(), "AUX2/Ch7");
    const std::string model = saved_model();
    EXPECT_EQ(Mixers(Section(model, "[channel7]")).size(), 3u) << model;
    EXPECT_EQ(Section(model, "[channel5]").find("[mixer]"), std::string::npos) << model;
}

TEST_F(StdPages, SwashMixesAreSignedAndNoneForOneServo) {
    boot_heli();
    open("Swash");
    EXPECT_TRUE(ShowsScreen("std_swash"));
    key("Down");
    key("Down");  // AIL Mix
    ASSERT_TRUE(press_until("Left", "-60"));
    // The amount and the sign are kept apart: swashmix holds 60 and a bit of swash_invert makes it
    // negative. Going up through zero to 1 has to clear that bit.
    EXPECT_EQ(Model.swashmix[0], 60);
    EXPECT_EQ(Model.swash_invert, SWASH_INV_AILERON);
    key("Right");
    EXPECT_EQ(FocusedText(), "-59");
    EXPECT_EQ(Model.swashmix[0], 59);
    ASSERT_TRUE(press_until("Right", "1"));
    EXPECT_EQ(Model.swash_invert, 0) << "positive again";

    key("Up");
    key("Up");
    press("Left", 4);  // swash type 1 servo
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_EQ(ScreenTexts(), (Texts{"SwashType", "1Servo", "ELE Mix", "None", "AIL Mix", "None", "PIT Mix", "None"}));
    key("Down");
    key("Right");
    // The elevator mix is swashmix[1] although its row comes before the aileron's, whose index is
    // 0. It keeps its 60 while the page shows None.
    EXPECT_EQ(Model.swashmix[1], 60) << "disabled while there is one servo";
    EXPECT_TRUE(ShowsScreen("std_swash_one_servo"));
}

TEST_F(StdPages, SwitchAssignmentRebuildsTheRolesWithEnter) {
    boot_heli();
    open("Switch assignment");
    EXPECT_TRUE(ShowsScreen("std_switch_assignment"));
    EXPECT_EQ(FocusedText(), "SW A");
    key("Left");
    EXPECT_EQ(FocusedText(), "FMODE");
    key("Left");
    key("Left");
    EXPECT_EQ(FocusedText(), "HOLD") << "the first switch";
    key("Left");
    EXPECT_EQ(FocusedText(), "HOLD") << "stays the first switch";
    // Exit leaves the roles as they were.
    key("Escape");
    EXPECT_EQ(mapped_std_channels.switches[SWITCHFUNC_FLYMODE], INP_SWA1);
    key("Return");
    EXPECT_EQ(FocusedText(), "SW A");

    // Fly modes on SW B, with Enter.
    key("Right");
    EXPECT_EQ(FocusedText(), "SW B");
    key("Return");
    EXPECT_EQ(mapped_std_channels.switches[SWITCHFUNC_FLYMODE], INP_SWB0);
    key("q");
    key("q");  // some throttle, where the curves of Normal and Idle Up 1 differ
    key("v");  // SW B to position 1
    // Keeps the throttle of Idle Up 1 as the reference: moving SW A must leave it alone, and SW B
    // back in position 0 must change it.
    const int32_t idle_up = sim->channel(THROTTLE);
    key("c");  // SW A no longer changes the throttle
    EXPECT_EQ(sim->channel(THROTTLE), idle_up);
    key("v");
    key("v");  // SW B back to position 0
    EXPECT_NE(sim->channel(THROTTLE), idle_up);

    const std::string thr = Section(saved_model(), "[channel3]");
    const std::vector<std::string> mixers = Mixers(thr);
    // One mixer for each position of SW B. The first is Normal, and the other two carry the switch
    // positions that replace it.
    ASSERT_EQ(mixers.size(), 3u) << thr;
    EXPECT_NE(mixers[1].find("switch=SW B1"), std::string::npos) << thr;
    EXPECT_NE(mixers[2].find("switch=SW B2"), std::string::npos) << thr;
}

TEST_F(StdPages, DualRateAndExpoOfEachAxis) {
    boot_heli();
    open("D/R & Exp");
    EXPECT_TRUE(ShowsScreen("std_drexp"));
    press("Right", 2);
    EXPECT_EQ(FocusedText(), "RUD");
    key("Down");
    EXPECT_EQ(FocusedText(), "100%");
    key("Left");
    EXPECT_EQ(FocusedText(), "99%");
    // The text is one step short of proving a limit, so one more press follows to show that the
    // rate stays at 125 %.
    ASSERT_TRUE(press_until("Right", "125%"));
    key("Right");
    EXPECT_EQ(FocusedText(), "125%") << "the largest rate";
    key("Down");
    ASSERT_TRUE(press_until("Left", "LIN")) << "an expo of 0";

    press("w", 3);  // rudder at +60 %
    wait(100);
    // The expo has to be LIN first, as a curve would bend the 60 % and the product would no longer
    // be exact.
    EXPECT_EQ(sim->channel(RUDDER), 7500) << "6000 at 125 %, with no expo";
    // Idle Up 1 has its own rate.
    key("Down");
    key("Left");
    EXPECT_EQ(FocusedText(), "84%");
    EXPECT_TRUE(ShowsScreen("std_drexp_rudder"));
    key("v");  // SW B to position 1
    wait(100);
    // 84 % of 6000 is 5040 before any expo, so a value below 6000 shows that the rate of 125 % no
    // longer applies.
    EXPECT_LT(sim->channel(RUDDER), 6000);

    const std::vector<std::string> rudder = Mixers(Section(saved_model(), "[channel4]"));
    ASSERT_EQ(rudder.size(), 3u);
    EXPECT_NE(rudder[0].find("scalar=125"), std::string::npos) << rudder[0];
    EXPECT_NE(rudder[0].find("points=0,0"), std::string::npos) << rudder[0];
    EXPECT_NE(rudder[1].find("scalar=84"), std::string::npos) << rudder[1];
}

TEST_F(StdPages, RolesThatDoNotFitTheirSwitchAreNotEdited) {
    // No aileron mixers for the three positions of SW B.
    boot_heli({{"[virtchan1]\ntemplate=expo_dr", "[virtchan1]\ntemplate=none"}});
    // The edit takes the aileron's mixers away, and the page opens on that axis. The error
    // replaces the values but leaves the axis selector in focus, so Right can still move on to the
    // elevator.
    open("D/R & Exp");
    EXPECT_EQ(ScreenTexts(), (Texts{"Invalid model ini!", "AIL"}));
    EXPECT_TRUE(ShowsScreen("std_invalid_drexp"));
    key("Right");
    EXPECT_EQ(FocusedText(), "ELE") << "the other axes are still there";
    EXPECT_EQ(ScreenTexts().at(2), "Normal");
}

}  // namespace
