// The model timers and the inactivity alarm: values, texts, and the tunes a running firmware plays.
#include <math.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "host/headless.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "support/model_builder.h"
#include "support/sim.h"
#include "telemetry/timer.h"

namespace {
using namespace orvane_test;

// Milliseconds are cut, not rounded, so 999 still shows 00:00, and the minus sign stays even when
// the digits are all zero, as for -500. Hours appear from 3600000 on and may grow to three digits.
// INT32_MIN has no positive counterpart in 32 bits, so its magnitude needs an unsigned or wider
// type: 2147483 s are 596 h, 31 min and 23 s.
TEST(TimerText, MinutesAndSecondsOrHoursMinutesAndSeconds) {
    const struct {
        int32_t ms;
        const char *text;
    } cases[] = {
        {0, "00:00"},          {999, "00:00"},         {-5000, "-00:05"},       {-500, "-00:00"},
        {59999, "00:59"},      {3599999, "59:59"},     {3600000, "01:00:00"},   {3723000, "01:02:03"},
        {-3723000, "-01:02:03"}, {359999899, "99:59:59"}, {360000000, "100:00:00"}, {INT32_MIN, "-596:31:23"},
    };
    for (const auto &c : cases) {
        char buf[TIMER_STRING_SIZE];
        EXPECT_STREQ(TIMER_SetString(buf, c.ms), c.text) << c.ms;
    }
}

// Timers count from 0 in code but from 1 in their names. The list below must follow the order of
// the type constants, because the index is the type; one past the last type gives a null pointer,
// which a caller can use as the end of the list.
TEST(TimerText, NamesAndTypeNames) {
    char buf[TIMER_NAME_SIZE];
    EXPECT_STREQ(TIMER_Name(buf, 0), "Timer1");
    EXPECT_STREQ(TIMER_Name(buf, 3), "Timer4");

    const char *names[] = {"stopwatch", "stop-prop", "countdown", "cntdn-prop", "permanent"};
    for (unsigned t = 0; t < TIMER_LAST; t++) EXPECT_STREQ(TIMER_TypeName(t), names[t]);
    EXPECT_EQ(TIMER_TypeName(TIMER_LAST), nullptr);
}

// The timer operations on their own, on a cleared model at clock time 0.
class TimerModule : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
    // Writes the slot directly and does not touch the running timer, so a new setting takes effect
    // at the next TIMER_Init or TIMER_Reset.
    static void set(uint8_t i, uint8_t type, uint16_t time = 0, uint32_t val = 0) {
        Model.timer[i] = Timer{0, 0, time, val, type};
    }
};

// All four timers get the same 90 s and the same stored total of 5000 ms, so the value each one
// starts with shows which field its type uses: none for the stopwatch, the time for both
// countdowns, the total for the permanent timer.
TEST_F(TimerModule, ResetStartsEachTypeFromItsOwnValue) {
    set(0, TIMER_STOPWATCH, 90, 5000);
    set(1, TIMER_COUNTDOWN, 90, 5000);
    set(2, TIMER_COUNTDOWN_PROP, 90, 5000);
    set(3, TIMER_PERMANENT, 90, 5000);
    TIMER_Init();
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(TIMER_GetValue(1), 90000);
    EXPECT_EQ(TIMER_GetValue(2), 90000);
    EXPECT_EQ(TIMER_GetValue(3), 5000);

    // Only a permanent timer can be set; out-of-range timers are ignored.
    for (uint8_t i = 0; i < NUM_TIMERS; i++) TIMER_SetValue(i, 1234);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(TIMER_GetValue(1), 90000);
    EXPECT_EQ(TIMER_GetValue(3), 1234);
    // NUM_TIMERS is the first index outside the array. Writing, resetting and starting it must do
    // nothing, and reading it gives 0.
    TIMER_SetValue(NUM_TIMERS, 1);
    TIMER_Reset(NUM_TIMERS);
    TIMER_StartStop(NUM_TIMERS);
    EXPECT_EQ(TIMER_GetValue(NUM_TIMERS), 0);
}

// The tunes, each a single distinct note, so every tone in the log is one event.
constexpr const char SOUNDS[] =
    "[shutdown]\nc1 = 10\n"
    "[alarm1]\nd1 = 10\n[alarm2]\ne1 = 10\n[alarm3]\nf1 = 10\n[alarm4]\ng1 = 10\n"
    "[timer_warning]\na1 = 10\n";

// Maps the whole-hertz pitch of a tune's single note back to its event. An unknown pitch becomes
// "?", so an unexpected tone shows up in the compared text instead of vanishing.
const char *event_of(uint16_t frequency) {
    switch (frequency) {
    case 523: return "shutdown";
    case 587: return "alarm1";
    case 659: return "alarm2";
    case 698: return "alarm3";
    case 784: return "alarm4";
    case 880: return "warning";
    default: return "?";
    }
}

// The firmware running on a card with those tunes; timers are set up as a model load leaves them.
class TimerRun : public ::testing::Test {
protected:
    // The card has to be filled before the firmware starts, as the files are read then. The 300 ms
    // let startup finish, and what was heard meanwhile is dropped. An empty tx_ini writes nothing,
    // so a tx.ini from an earlier boot in the same test stays on the card.
    void boot(const std::string &tx_ini = "") {
        card.write("media/sound.ini", SOUNDS);
        if (!tx_ini.empty()) card.write("tx.ini", tx_ini);
        sim.reset();  // one run at a time
        sim.reset(new Sim(card.path()));
        sim->wait(300);
        sim->clear_observed();
    }
    // Returns the slot in the model so that a test can adjust further fields, such as the reset
    // source. Changing val this way needs another TIMER_Reset, because the running value was
    // already loaded here. Call it after boot.
    static Timer &timer(uint8_t i, uint8_t type, uint8_t src = 0, uint16_t time = 0) {
        Model.timer[i] = Timer{src, 0, time, 0, type};
        TIMER_Reset(i);
        return Model.timer[i];
    }
    // A channel that holds percent of full scale.
    static void fixed_channel(unsigned ch, int8_t percent) {
        SetChannel(ch, {{INP_AILERON, 0, MUX_REPLACE, percent, 0, 0, CURVE_FIXED}});
    }
    void start_clock() { t0 = sim->now(); }
    // The events heard since start_clock, each at the nearest second after it; only those of one
    // kind when given (a trim button beeps too).
    std::string heard(const char *only = nullptr) const {
        std::string s;
        for (const SimTone &t : sim->tones()) {
            if (only && strcmp(event_of(t.frequency), only) != 0) continue;
            if (!s.empty()) s += " ";
            // The difference is made signed before the division, so a tone from before start_clock
            // gets a negative second instead of a huge one; the inactivity test relies on this.
            s += std::string(event_of(t.frequency)) + "@" + std::to_string(lround((int32_t(t.time_ms - t0)) / 1000.0));
        }
        return s;
    }
    void wait_s(uint32_t s) { sim->wait(s * 1000); }

    // Declared before sim so that it is destroyed after it: members go in reverse order, and the
    // firmware runs on this card until it ends.
    Card card;
    std::unique_ptr<Sim> sim;
    uint32_t t0 = 0;
};

// Warnings come when the time left reaches a multiple of the interval within the pre-alert time.
// With the defaults of 30 s and 10 s, a 25 s countdown passes 20 s left after 5 s and 10 s left
// after 15 s; at 0 the alarm takes the place of a warning. The file gives these times in
// milliseconds.
TEST_F(TimerRun, CountdownWarnsBeforeZeroAndRepeatsItsAlarmAfter) {
    const struct {
        const char *name;
        const char *settings;  // prealerttime, prealertinterval, timeupinterval
        uint16_t seconds;
        const char *heard;
    } cases[] = {
        {"defaults: warnings at 30, 20, 10 s left, alarm at 0, -10, -20 s", "", 60,
         "warning@30 warning@40 warning@50 alarm1@60 alarm1@70 alarm1@80"},
        {"a start inside the pre-alert time warns only at the multiples below it", "", 25,
         "warning@5 warning@15 alarm1@25 alarm1@35 alarm1@45"},
        {"pre-alerts every 5 s in the last 15 s", "prealerttime=15000\nprealertinterval=5000\n", 30,
         "warning@15 warning@20 warning@25 alarm1@30 alarm1@40 alarm1@50"},
        {"no pre-alert time: no warnings", "prealerttime=0\n", 40, "alarm1@40 alarm1@50 alarm1@60"},
        {"no pre-alert interval: no warnings", "prealertinterval=0\n", 40, "alarm1@40 alarm1@50 alarm1@60"},
        {"no time-up interval: one alarm", "timeupinterval=0\n", 20, "warning@10 alarm1@20"},
        {"repeats every 3 s", "timeupinterval=3000\nprealerttime=0\n", 20,
         "alarm1@20 alarm1@23 alarm1@26 alarm1@29 alarm1@32 alarm1@35 alarm1@38 alarm1@41 alarm1@44"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boot(std::string("[countdowntimersettings]\n") + c.settings);
        timer(0, TIMER_COUNTDOWN, 0, c.seconds);
        TIMER_StartStop(0);
        // No simulated time passes between the start of the timer and this call, so the seconds in
        // the expected texts are also seconds of timer run time.
        start_clock();
        // The extra 25 s after zero leave room for two default repeats, and for eight repeats at 3
        // s.
        wait_s(c.seconds + 25);
        EXPECT_EQ(heard(), c.heard);
        EXPECT_NEAR(TIMER_GetValue(0), -25000, 200) << "counts on into negative time";
    }
}

TEST_F(TimerRun, EachTimerPlaysItsOwnAlarm) {
    boot("[countdowntimersettings]\nprealerttime=0\ntimeupinterval=0\n");
    for (uint8_t i = 0; i < NUM_TIMERS; i++) {
        // Gives 40, 30, 20 and 10 s, so the timers end in reverse order and a mixed-up alarm
        // number would show. Warnings and repeats are off, which leaves one tone per timer.
        timer(i, TIMER_COUNTDOWN, 0, static_cast<uint16_t>(40 - 10 * i));
        TIMER_StartStop(i);
    }
    start_clock();
    wait_s(45);
    EXPECT_EQ(heard(), "alarm4@10 alarm3@20 alarm2@30 alarm1@40");
}

// Speed is the size of the channel value relative to full scale, without its sign: at 50 % the
// stopwatch gains 5 s in 10 s and the 20 s countdown takes 40 s. The row with 127, the most an
// int8_t can hold, checks that the speed stops rising at full scale.
TEST_F(TimerRun, ProportionalTimersRunAtTheMagnitudeOfTheirSource) {
    const struct {
        const char *name;
        int8_t percent;  // of the source channel; 127 for no source
        const char *heard;
        int32_t stopwatch;  // after 10 s
    } cases[] = {
        {"+100 %: full speed", 100, "alarm1@20", 10000},
        {"-100 %: full speed", -100, "alarm1@20", 10000},
        {"+50 %: half speed", 50, "alarm1@40", 5000},
        {"-50 %: half speed", -50, "alarm1@40", 5000},
        {"+150 %: no faster than full", 127, "alarm1@20", 10000},
        {"0 %: stands still", 0, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boot("[countdowntimersettings]\nprealerttime=0\ntimeupinterval=0\n");
        fixed_channel(4, c.percent);
        // The source number and the channel index both count from 0, so + 4 refers to the channel
        // set in the line above.
        timer(0, TIMER_COUNTDOWN_PROP, SRC_CHANNEL_FIRST + 4, 20);
        timer(1, TIMER_STOPWATCH_PROP, SRC_CHANNEL_FIRST + 4);
        TIMER_StartStop(0);  // proportional timers are not started or stopped by hand
        TIMER_StartStop(1);
        start_clock();
        wait_s(10);
        EXPECT_NEAR(TIMER_GetValue(1), c.stopwatch, 100);
        // Brings the run to 45 s, past the latest alarm expected, at 40 s.
        wait_s(35);
        EXPECT_EQ(heard(), c.heard);
    }
}

TEST_F(TimerRun, ProportionalTimerWithoutSourceStandsStill) {
    boot();
    fixed_channel(4, 100);
    // The timer with a source comes first on purpose: if its speed were carried over to the next
    // timer in the update loop, timer 1 would move.
    timer(0, TIMER_STOPWATCH_PROP, SRC_CHANNEL_FIRST + 4);
    timer(1, TIMER_STOPWATCH_PROP);
    timer(2, TIMER_COUNTDOWN_PROP, 0, 5);
    wait_s(10);
    EXPECT_NEAR(TIMER_GetValue(0), 10000, 100);
    EXPECT_EQ(TIMER_GetValue(1), 0) << "not the speed of the timer before it";
    EXPECT_EQ(TIMER_GetValue(2), 5000);
    EXPECT_EQ(heard(), "");
}

TEST_F(TimerRun, StartedAndStoppedByHand) {
    boot("[countdowntimersettings]\nprealerttime=0\ntimeupinterval=0\n");
    timer(0, TIMER_COUNTDOWN, 0, 20);
    TIMER_StartStop(0);
    start_clock();
    wait_s(5);
    TIMER_StartStop(0);
    // Read right after the stop, then compared exactly 10 s later: a stopped timer may not drift
    // even by a millisecond.
    const int32_t paused = TIMER_GetValue(0);
    EXPECT_NEAR(paused, 15000, 100);
    wait_s(10);
    EXPECT_EQ(TIMER_GetValue(0), paused);
    TIMER_StartStop(0);
    wait_s(20);
    EXPECT_EQ(heard(), "alarm1@30") << "the 10 s stop moved the alarm";
}

// A countdown that was started by hand and a proportional stopwatch must both halt while the
// protocol waits, although neither the start state nor the source channel changes.
TEST_F(TimerRun, FrozenWhileTheProtocolWaitsForSafeControls) {
    boot();
    fixed_channel(4, 100);
    timer(0, TIMER_COUNTDOWN, 0, 20);
    timer(1, TIMER_STOPWATCH_PROP, SRC_CHANNEL_FIRST + 4);
    TIMER_StartStop(0);
    start_clock();
    wait_s(5);

    Model.safety[INP_THROTTLE] = SAFE_MIN;
    sim->key("q");  // throttle off its minimum: transmission is held back
    PROTOCOL_Init(0);
    ASSERT_TRUE(PROTOCOL_WaitingForSafe());
    // Leaves time for a last timer update around the moment of the hold, so that the values noted
    // next can be compared exactly.
    sim->wait(100);
    const int32_t countdown = TIMER_GetValue(0), stopwatch = TIMER_GetValue(1);
    wait_s(30);
    EXPECT_EQ(TIMER_GetValue(0), countdown);
    EXPECT_EQ(TIMER_GetValue(1), stopwatch);
    EXPECT_EQ(heard(), "");

    PROTOCOL_Init(1);  // the user confirms the safety warning
    ASSERT_FALSE(PROTOCOL_WaitingForSafe());
    wait_s(20);
    // 5 s ran before the hold and about 30 s were spent in it, so the remaining 15 s end at 50;
    // the warning at 10 s left falls at 40.
    EXPECT_EQ(heard(), "warning@40 alarm1@50") << "the time held back is not made up afterwards";
}

// Switch keys: "z" steps HOLD (HOLD1 on at odd counts), "x" steps FMODE (FMODE1 on at odd counts).
TEST_F(TimerRun, StartSourceRunsAndStopsTheTimer) {
    // The phases last 3 s off, 10 s on and 5 s off. A source active while the switch is on gives
    // 10 s, an inverted one 3 + 5 = 8 s, and a channel that stays positive all 18 s. With the
    // safety switch the channel drops to -100 % during the 10 s, which stops the timer and leaves
    // 8 s.
    const struct {
        const char *name;
        uint8_t src;
        uint8_t safety_switch;  // of channel 5, which holds +100 % and -100 % under safety
        int32_t value;          // after 3 s off, 10 s on, 5 s off again
    } cases[] = {
        {"runs while the switch is on", INP_HOLD1, 0, 10000},
        {"inverted: runs while it is off", INP_HOLD1 | SRC_INVERT, 0, 8000},
        {"the other position", INP_HOLD0, 0, 8000},
        {"a channel", SRC_CHANNEL_FIRST + 4, 0, 18000},
        {"a channel under its safety switch", SRC_CHANNEL_FIRST + 4, INP_HOLD1, 8000},
        {"no source: stopped until started by hand", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        fixed_channel(4, 100);
        Model.limits[4].safetysw = c.safety_switch;
        Model.limits[4].safetyval = -100;
        timer(0, TIMER_STOPWATCH, c.src);
        timer(1, TIMER_COUNTDOWN, c.src, 20);
        wait_s(3);
        sim->key("z");
        // The key press itself takes 100 ms of simulated time, so 9900 ms more make a full 10 s.
        sim->wait(9900);
        sim->key("z");
        sim->wait(4900);
        // The source is looked at every 100 ms: each start and stop may cost up to that.
        EXPECT_NEAR(TIMER_GetValue(0), c.value, 250);
        // The longest run is 18 s, so the 20 s countdown stays above zero and is the exact mirror
        // of the stopwatch.
        EXPECT_NEAR(TIMER_GetValue(1), 20000 - c.value, 250) << "a countdown follows its source the same way";
    }
}

TEST_F(TimerRun, ResetSourceHoldsTheTimerAtItsStart) {
    boot("[countdowntimersettings]\ntimeupinterval=0\n");
    sim->key("z");  // start source on
    // The reset source is added through the returned reference; unlike a changed total it needs no
    // new TIMER_Reset.
    timer(0, TIMER_COUNTDOWN, INP_HOLD1, 20).resetsrc = INP_FMOD1;
    timer(1, TIMER_STOPWATCH).resetsrc = INP_FMOD1;
    TIMER_StartStop(1);
    start_clock();
    sim->wait(8000);
    sim->key("x");  // reset on for 4 s
    sim->wait(3900);
    // The start source is still on at this point, so an exact 20000 shows that the reset source
    // wins over it.
    EXPECT_EQ(TIMER_GetValue(0), 20000);
    EXPECT_EQ(TIMER_GetValue(1), 0);
    sim->key("x");
    wait_s(25);
    // The reset ends at 8 + 4 = 12 s, the full 20 s then end at 32, and 10 s are left at 22.
    EXPECT_EQ(heard(), "warning@22 alarm1@32") << "the countdown starts again once the reset is off";
    EXPECT_EQ(TIMER_GetValue(1), 0) << "a timer started by hand stays stopped after a reset";
}

TEST_F(TimerRun, PermanentTimerAccumulatesIntoTheModelAndWrapsAfter99Hours) {
    boot();
    Timer &t = timer(0, TIMER_PERMANENT, INP_HOLD1);
    // Starts 2 s before the highest total. The first 2 s of running reach it, and another 2 s pass
    // it, leaving a little under 2 s on the clock.
    t.val = 359999899 - 2000;  // 99:59:57.899
    TIMER_Reset(0);
    EXPECT_EQ(TIMER_GetValue(0), 359997899);
    sim->key("z");
    sim->wait(1900);
    EXPECT_NEAR(TIMER_GetValue(0), 359999899, 150);
    // The stored total follows the timer while it is still running, so a save at any moment does
    // not depend on stopping it first.
    EXPECT_EQ(t.val, uint32_t(TIMER_GetValue(0))) << "the model holds the total to save";
    sim->wait(2000);
    EXPECT_NEAR(TIMER_GetValue(0), 1900, 150) << "past 99:59:59.899 it starts again at 0";
    EXPECT_EQ(t.val, uint32_t(TIMER_GetValue(0)));

    sim->key("z");  // stopped
    const int32_t stopped = TIMER_GetValue(0);
    wait_s(5);
    EXPECT_EQ(TIMER_GetValue(0), stopped);
    TIMER_Init();  // as a model load does
    EXPECT_EQ(TIMER_GetValue(0), stopped) << "a model load goes on from the saved total";
}

// The full round trip through the model file. Section timer2 is index 1 in code, and the total is
// kept in milliseconds: 3600000 is one hour, and 10 s with the switch on make it 3610000.
TEST_F(TimerRun, PermanentTotalIsSavedWithTheModelAndReadBack) {
    card.write("models/model1.ini", "name=Glider\n[timer2]\ntype=permanent\nsrc=HOLD1\nval=3600000\n");
    boot();
    EXPECT_EQ(TIMER_GetValue(1), 3600000);
    sim->key("z");
    wait_s(10);
    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit());
    const std::string saved = card.read("models/model1.ini");
    // Finds the first "val=" in the whole file, so this works as long as no earlier line contains
    // that text. The check before the conversion keeps the offset from being added to npos.
    const size_t at = saved.find("val=");
    ASSERT_NE(at, std::string::npos) << saved;
    const int32_t total = atoi(saved.c_str() + at + 4);
    EXPECT_NEAR(total, 3610000, 250);

    // Boots from the same card without writing the model again. The switch starts off in the new
    // run, so the total can be compared exactly.
    boot();
    EXPECT_EQ(TIMER_GetValue(1), total) << "the next start goes on from the saved total";
}

// The inactivity alarm on a transmitter with power_alarm = 1: the first alarm after a control is
// used 30 s into the run.
TEST_F(TimerRun, InactivityAlarmWaitsForSticksAndButtons) {
    const struct {
        const char *name;
        int mode;
        const char *key;  // pressed (and held for 100 ms) 30 s in; null for none
        int first;        // second of the first alarm; 0 for none within two minutes
    } cases[] = {
        {"untouched", 2, nullptr, 60},
        {"a knob is not use", 2, "t", 60},
        {"mode 2: throttle moved once", 2, "q", 90},
        {"mode 2: elevator held off centre", 2, "e", 0},
        {"mode 2: aileron held off centre", 2, "r", 0},
        {"mode 2: rudder held off centre", 2, "w", 0},
        {"mode 1: elevator held off centre", 1, "q", 0},
        {"mode 1: throttle moved once", 1, "e", 90},
        {"a button", 2, "Shift+A", 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boot("power_alarm=1\nmode=" + std::to_string(c.mode) + "\n");
        start_clock();
        wait_s(30);
        if (c.key) sim->key(c.key);
        sim->wait(90000);
        const std::string h = heard("shutdown");
        // The alarm repeats, so the text is cut at the first space to keep the first event;
        // without a space, or with no event at all, substr returns the text as it is.
        EXPECT_EQ(h.substr(0, h.find(' ')), c.first ? "shutdown@" + std::to_string(c.first) : "");
    }
}

TEST_F(TimerRun, InactivityAlarmRepeatsEveryTwoSecondsUntilUse) {
    boot("power_alarm=1\n");
    start_clock();
    wait_s(65);
    EXPECT_EQ(heard(), "shutdown@60 shutdown@62 shutdown@64");
    sim->key("Shift+A");
    // Moves the zero point to about 65 s without clearing the tones, so the earlier alarms at 60,
    // 62 and 64 s now read as -5, -3 and -1, and the new one must come a full 60 s later.
    start_clock();
    wait_s(59);
    EXPECT_EQ(heard("shutdown"), "shutdown@-5 shutdown@-3 shutdown@-1") << "a full period again after use";
    wait_s(2);
    EXPECT_EQ(heard("shutdown"), "shutdown@-5 shutdown@-3 shutdown@-1 shutdown@60");
}

TEST_F(TimerRun, InactivityAlarmOff) {
    boot("power_alarm=0\n");
    wait_s(300);
    // Looks at the raw tone list rather than one kind of event, so no sound at all is accepted in
    // five minutes, five times the period used above.
    EXPECT_EQ(sim->tones().size(), 0u);
}
}  // namespace
