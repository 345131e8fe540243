// The timer page and the permanent timer's set page, driven by keys on the whole firmware: every
// timer field, what each type shows, the heli's throttle-only switch, the totals entered, the
// saved model and the alarm of a countdown set up from the keys.
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer_standard.h"
#include "pages/dialogs.h"
#include "pages/pages.h"
#include "support/page_rig.h"
#include "telemetry/timer.h"

namespace {
using namespace orvane_test;

// Single notes, so that each tone heard is one event.
constexpr char SOUNDS[] = "[alarm1]\nd1 = 10\n";
constexpr uint16_t ALARM1_HZ = 587;

class TimerPage : public PageTest {
protected:
    void boot_model(const std::string &model) { PageTest::boot_model(model, SOUNDS); }
    // Times (s, from now) at which a tone of frequency hz started.
    std::vector<int> heard(uint16_t hz, uint32_t since) const {
        std::vector<int> at;
        for (const SimTone &t : sim->tones())
            if (t.frequency == hz && t.time_ms >= since) at.push_back(static_cast<int>((t.time_ms - since + 500) / 1000));
        return at;
    }
    // The texts of the timer in view (the header left out).
    static Texts item() {
        Texts t = ScreenTexts();
        t.erase(t.begin());
        return t;
    }
};

TEST_F(TimerPage, CountdownSetUpFromTheKeysSoundsItsAlarmAndIsSaved) {
    boot_model("name=T\n");
    open_from_menu("Model menu", "Timers");
    ASSERT_EQ(PAGE_GetID(), PAGEID_TIMER);
    EXPECT_TRUE(ShowsScreen("timer_first_entry"));
    EXPECT_EQ(item(), (Texts{"Timer1", "stopwatch", "Switch", "None", "Reset sw", "None"}));

    key("Right");
    key("Right");  // stopwatch, stop-prop, countdown
    EXPECT_EQ(item(), (Texts{"Timer1", "countdown", "Switch", "None", "Reset sw", "None", "Start", "00:00"}));
    EXPECT_TRUE(ShowsScreen("timer_countdown"));

    key("Down");
    key("z");  // the switch moved: it becomes the start switch
    EXPECT_EQ(FocusedText(), "HOLD1");
    key("Down");
    key("Down");
    for (int i = 0; i < 4; i++) key("Right");  // 20 s, in steps of 5 s
    EXPECT_EQ(FocusedText(), "00:20");
    EXPECT_TRUE(ShowsScreen("timer_countdown_set"));
    ASSERT_EQ(Model.timer[0].time, 20);

    const uint32_t start = sim->now();
    wait(25000);
    EXPECT_EQ(heard(ALARM1_HZ, start), (std::vector<int>{20})) << "the alarm at zero";
    EXPECT_LT(TIMER_GetValue(0), -4000);

    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit());
    const std::string saved = card.read("models/model1.ini");
    EXPECT_NE(saved.find("[timer1]\ntype=countdown\nsrc=HOLD1\ntime=20\n"), std::string::npos) << saved;
}

TEST_F(TimerPage, EveryChangeResetsTheTimer) {
    boot_model("name=T\n[timer1]\ntype=stopwatch\nsrc=HOLD1\n");
    key("z");  // running
    wait(3000);
    ASSERT_GT(TIMER_GetValue(0), 2000);
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, -1), 1);
    wait(100);
    key("Down");
    key("Return");  // Enter inverts the start switch
    EXPECT_EQ(FocusedText(), "!HOLD1");
    EXPECT_EQ(Model.timer[0].src, static_cast<uint8_t>(INP_HOLD1 | SRC_INVERT));
    EXPECT_LT(TIMER_GetValue(0), 300) << "reset, and stopped while the inverted switch is off";
    key("Return");
    EXPECT_EQ(FocusedText(), "HOLD1");

    key("Down");  // the reset switch: moving a switch takes it too
    key("x");
    EXPECT_NE(FocusedText(), "None");
    EXPECT_NE(Model.timer[0].resetsrc, 0);
}

TEST_F(TimerPage, EnterStepsThroughTheTypesAndEachShowsItsFields) {
    boot_model("name=T\n[timer1]\ntype=stopwatch\ntime=90\nval=7384000\n");
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, -1), 1);
    wait(100);
    struct Step {
        const char *type;
        Texts rest;  // the lines after the type
    };
    const Step steps[] = {
        {"stop-prop", {"Control", "None", "Reset sw", "None"}},
        {"countdown", {"Switch", "None", "Reset sw", "None", "Start", "01:30"}},
        {"cntdn-prop", {"Control", "None", "Reset sw", "None", "Start", "01:30"}},
        // The stored total, and no start or reset switch.
        {"permanent", {"Switch", "None", "Reset", "02:03:04", "", "Set to"}},
        {"stopwatch", {"Switch", "None", "Reset sw", "None"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.type);
        key("Return");
        Texts expected{"Timer1", s.type};
        expected.insert(expected.end(), s.rest.begin(), s.rest.end());
        EXPECT_EQ(item(), expected);
        EXPECT_EQ(FocusedText(), s.type) << "the focus stays on the type";
    }
    key("Return");
    key("Return");
    key("Return");
    key("Return");
    EXPECT_TRUE(ShowsScreen("timer_permanent"));
}

TEST_F(TimerPage, EachTimerIsAScreenOfItsOwn) {
    boot_model("name=T\n[timer2]\ntype=countdown\ntime=300\n[timer4]\ntype=permanent\n");
    open_from_menu("Model menu", "Timers");
    for (int i = 0; i < 3; i++) key("Down");  // past the three lines of timer 1
    EXPECT_EQ(item(), (Texts{"Timer2", "countdown", "Switch", "None", "Reset sw", "None", "Start", "05:00"}));
    EXPECT_EQ(FocusedText(), "countdown");
    key("Up");
    EXPECT_EQ(item().front(), "Timer1");
    key("Up");
    key("Up");
    EXPECT_EQ(FocusedText(), "stopwatch");
    key("Up");  // from the first line of timer 1: the last line of the last timer
    EXPECT_EQ(item(), (Texts{"Timer4", "permanent", "Switch", "None", "Reset", "00:00", "", "Set to"}));
    EXPECT_EQ(FocusedText(), "Set to");
    // The page is left and opened again on the line it was left on.
    key("Escape");
    key("Return");
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    EXPECT_EQ(FocusedText(), "Set to");
}

TEST_F(TimerPage, StartTimeStepsByFiveSecondsUpToNinetyNineMinutes) {
    boot_model("name=T\n[timer1]\ntype=countdown\ntime=5930\n");
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, -1), 1);
    wait(100);
    for (int i = 0; i < 3; i++) key("Down");
    ASSERT_EQ(FocusedText(), "98:50");
    key("Right");
    key("Right");
    key("Right");
    EXPECT_EQ(FocusedText(), "99:00");
    key("Left", 900);  // held: steps of 30 s
    EXPECT_EQ(Model.timer[0].time % 30, 0);
    EXPECT_LT(Model.timer[0].time, 5940 - 30);
    Model.timer[0].time = 3;
    key("Left");
    EXPECT_EQ(FocusedText(), "00:00") << "never below 0";
}

TEST_F(TimerPage, HeliInStandardModeStartsItsTimersOnlyFromTheThrottleChannel) {
    boot_model("name=H\ntype=heli\nmixermode=Standard\n");
    ASSERT_EQ(Model.mixer_mode, MIXER_STANDARD);
    const std::string throttle = "Ch" + std::to_string(mapped_std_channels.thro + 1);
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, -1), 1);
    wait(100);
    EXPECT_EQ(item(), (Texts{"Timer1", "stopwatch", "Switch", "None"})) << "no reset switch in standard mode";
    key("Down");
    key("Right");
    EXPECT_EQ(FocusedText(), throttle);
    key("Right");
    EXPECT_EQ(FocusedText(), throttle) << "nothing after the throttle";
    key("Return");
    EXPECT_EQ(FocusedText(), "!" + throttle) << "the inversion is kept";
    key("z");
    EXPECT_EQ(FocusedText(), "!" + throttle) << "a moved switch is not taken";
    key("Left");
    EXPECT_EQ(FocusedText(), "None");
    EXPECT_EQ(Model.timer[0].src, SRC_INVERT);
    key("Right");
    EXPECT_EQ(FocusedText(), "!" + throttle);
}

TEST_F(TimerPage, PermanentTotalIsResetOnlyWhenConfirmed) {
    boot_model("name=T\n[timer1]\ntype=permanent\nval=3723000\n[timer2]\ntype=permanent\nval=60000\n");
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, -1), 1);
    wait(100);
    key("Down");
    key("Down");
    ASSERT_EQ(FocusedText(), "01:02:03");
    key("Return");
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_TRUE(ShowsScreen("timer_reset_dialog"));
    key("Return");  // Cancel, the default
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(TIMER_GetValue(0), 3723000);
    EXPECT_EQ(FocusedText(), "01:02:03") << "the focus back on the button";
    EXPECT_TRUE(ShowsScreen("timer_permanent_kept"));

    key("Return");
    key("Up");  // Ok
    key("Return");
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(Model.timer[0].val, 0u);
    EXPECT_EQ(FocusedText(), "00:00");
    EXPECT_EQ(TIMER_GetValue(1), 60000) << "the other timer keeps its total";
}

// ---- The set page ----

class SetTimerPage : public TimerPage {
protected:
    // Timer 2 permanent with total ms; the set page opened from its "Set to".
    void open_set_page(int32_t ms) {
        boot_model("name=T\n[timer2]\ntype=permanent\nval=" + std::to_string(ms) + "\n");
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, -1), 1);
        wait(100);
        for (int i = 0; i < 6; i++) key("Down");
        ASSERT_EQ(FocusedText(), "Set to");
        key("Return");
        ASSERT_EQ(PAGE_GetID(), PAGEID_SETTIMER);
    }
};

TEST_F(SetTimerPage, AddsTheEnteredTimeToTheTotal) {
    open_set_page(2 * 3600000 + 61000);
    EXPECT_EQ(ScreenTexts(), (Texts{"Set permanent timer 2", "02:01:01", "Hour", "0", "00:00", "Add", "02:01:01"}));
    EXPECT_TRUE(ShowsScreen("settimer_first_entry"));
    key("Down");
    key("Right");  // 1 hour
    key("Up");
    key("Left");
    key("Left");  // the unit: seconds
    key("Down");
    for (int i = 0; i < 3; i++) key("Right");
    EXPECT_EQ(ScreenTexts(), (Texts{"Set permanent timer 2", "02:01:01", "Second", "3", "01:00:03", "Add", "02:01:01"}));
    key("Down");
    key("Return");
    EXPECT_EQ(ScreenTexts().back(), "03:01:04");
    EXPECT_TRUE(ShowsScreen("settimer_added"));
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    EXPECT_EQ(FocusedText(), "Set to") << "back on the timer";
    EXPECT_EQ(Model.timer[1].val, 3u * 3600000 + 64000);
    EXPECT_NEAR(TIMER_GetValue(1), 3 * 3600000 + 64000, 0);
}

TEST_F(SetTimerPage, SetReplacesTheTotal) {
    open_set_page(5 * 3600000);
    key("Down");
    key("Right");
    key("Right");  // 2 hours
    key("Down");
    key("Left");  // "Set"
    EXPECT_EQ(FocusedText(), "Set");
    key("Return");
    EXPECT_EQ(ScreenTexts().back(), "02:00:00");
    key("Escape");
    EXPECT_EQ(TIMER_GetValue(1), 2 * 3600000);
}

TEST_F(SetTimerPage, TotalsOverOneHundredHoursBecomeZero) {
    open_set_page(2 * 3600000);
    key("Down");
    key("Right", 2000);  // held: in tens, up to 99
    EXPECT_EQ(FocusedText(), "99");
    key("Down");
    key("Return");
    EXPECT_EQ(ScreenTexts().back(), "00:00") << "101 hours";
    key("Escape");
    EXPECT_EQ(TIMER_GetValue(1), 0);
    EXPECT_EQ(Model.timer[1].val, 0u);
}

TEST_F(SetTimerPage, ExitWithoutSetOrAddKeepsTheTotal) {
    open_set_page(60000);
    TIMER_SetValue(1, 90000);  // the timer ran on while the page was shown
    key("Down");
    key("Right");
    key("Escape");
    EXPECT_EQ(TIMER_GetValue(1), 90000);
    EXPECT_EQ(Model.timer[1].val, 60000u);
}

}  // namespace
