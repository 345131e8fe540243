// The transmitter configuration page: every setting stepped from the keys, the stick mode seen
// on the channels, the dimmer rows, the remembered row, the stick calibration, and tx.ini written
// at power-off with exactly what changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/tx.h"
#include "core/music.h"
#include "gui/gui.h"
#include "gui/textsel.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "support/model_files.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

// The transmitter settings as written with nothing changed, the welcome page off.
const char default_tx_ini[] =
    "current_model=1\nlanguage=0\nmusic_shutdown=0\nmode=2\nbrightness=5\ncontrast=5\nvolume=10\nvibration=0\n"
    "power_alarm=0\nbatt_alarm=7400\nbatt_critical=7100\nbatt_warning_interval=30\nsplash_delay=0\n"
    "[calibrate1]\n  max=0\n  min=0\n  zero=0\n[calibrate2]\n  max=0\n  min=0\n  zero=0\n"
    "[calibrate3]\n  max=0\n  min=0\n  zero=0\n[calibrate4]\n  max=0\n  min=0\n  zero=0\n"
    "[calibrate5]\n  max=0\n  min=0\n  zero=0\n[calibrate6]\n  max=0\n  min=0\n  zero=0\n"
    "[autodimmer]\ntimer=20000\ndimvalue=0\n"
    "[countdowntimersettings]\nprealerttime=30000\nprealertinterval=10000\ntimeupinterval=10000\n"
    "[telemetry]\ntemp=celcius\nlength=meters\n";

// text with its first line "key=..." replaced by "key=value".
std::string with_line(std::string text, const std::string &key, const std::string &value) {
    // The search is a plain substring match, not tied to the start of a line, so "alarm" would hit
    // power_alarm. "timer" finds the one in [autodimmer], as no earlier text holds "timer=".
    const size_t start = text.find(key + "=");
    // A missing key gives back the text with the key's name added, so a comparison with the
    // written file fails and shows which key was wrong.
    if (start == std::string::npos) return text + "(no " + key + ")";
    const size_t end = text.find('\n', start);
    return text.replace(start, end - start, key + "=" + value);
}

// Base for the tests of this page. tx.ini holds the full default text before any boot, so a test
// can step a setting from a known value and compare the file written at power-off with
// default_tx_ini plus its own changes. A test that needs other settings writes the file again
// before it calls boot().
class TxConfig : public PageTest {
protected:
    void SetUp() override { write("tx.ini", default_tx_ini); }
    // The page remembers its row, so only the first visit after a boot starts at row 0. A failed
    // ASSERT here leaves just this helper, and the test itself goes on.
    void open() {
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_TXCFG, -1), 1);
        wait(100);
    }
    // Down to row (from the first row, where the page opens on a first visit).
    void to_row(int row) {
        // Rows are counted in controls that take the focus, from 0 for the language. The steps are
        // relative to the present focus, so from row 3 a call with 8 lands on row 11.
        for (int i = 0; i < row; i++) key("Down");
    }
    // The type is checked before the cast because a row may hold another kind of control. False
    // therefore means either no text selector in focus or a greyed one.
    bool focused_enabled() const {
        return objSELECTED && objSELECTED->type == TypeTextSelect &&
               GUI_IsTextSelectEnabled(reinterpret_cast<GuiTextSelect *>(objSELECTED));
    }
};

TEST_F(TxConfig, OpensOnTheFirstSectionWithTheLanguageFocused) {
    boot();
    open();
    EXPECT_TRUE(ShowsScreen("txconfig_top"));
    // In list order: a row's section title comes after its label and control.
    EXPECT_EQ(ScreenTexts(), (Texts{"Configure", "Language", "Change", "Generic settings", "Stick mode", "Mode 2",
                                    "Sticks", "Calibrate", "Buzz volume", "10", "Buzz settings"}));
    EXPECT_EQ(FocusedText(), "Change");
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

// Each row stepped once from its default (or as the case says), what it shows and stores.
TEST_F(TxConfig, EverySettingStepsAndStoresItsField) {
    // The lambdas capture nothing, as they must to convert to the plain function pointer in
    // stored. A hold of 100 ms is one step, while 700 ms brings in the key repeat: the battery
    // alarm then goes from 7400 to 7900, where a single press moves it by 10.
    struct Case {
        const char *name;
        int row;
        const char *before;
        const char *key;
        uint32_t hold_ms;
        const char *after;
        uint32_t (*stored)();
        uint32_t value;
    };
    // Rows 0, 2, 3, 9 and 12 are left out here; apart from the language, other tests step or run
    // them. Temperature and Length share telem_units, and Length expects TELEMUNIT_FEET alone, so
    // the Fahrenheit of the case before must not carry over.
    const Case cases[] = {
        {"StickMode", 1, "Mode 2", "Right", 100, "Mode 3", [] { return Transmitter.mode; }, 3},
        {"Vibration", 4, "Off", "Right", 100, "On", [] { return uint32_t{Transmitter.vibration}; }, 1},
        {"PowerOnAlarm", 5, "Off", "Right", 100, " 1mn", [] { return uint32_t{Transmitter.power_alarm}; }, 1},
        {"BatteryAlarmFastStep", 6, " 7.40V", "Right", 700, " 7.90V", [] { return uint32_t{Transmitter.batt_alarm}; },
         7900},
        {"AlarmInterval", 7, "00:30", "Right", 100, "00:35",
         [] { return uint32_t{Transmitter.batt_warning_interval}; }, 35},
        {"ShutdownTune", 8, "Off", "Right", 100, "On", [] { return uint32_t{Transmitter.music_shutdown}; }, 1},
        {"Contrast", 10, "5", "Left", 100, "4", [] { return uint32_t{Transmitter.contrast}; }, 4},
        {"DimmerTime", 11, "00:20", "Right", 100, "00:25", [] { return Transmitter.auto_dimmer.timer; }, 25000},
        {"PrealertTime", 13, "00:30", "Left", 100, "00:25",
         [] { return Transmitter.countdown_timer_settings.prealerttime; }, 25000},
        {"PrealertInterval", 14, "10", "Right", 700, "15",
         [] { return uint32_t{Transmitter.countdown_timer_settings.prealertinterval}; }, 15000},
        {"TimeupInterval", 15, "10", "Left", 100, "9",
         [] { return uint32_t{Transmitter.countdown_timer_settings.timeupinterval}; }, 9000},
        {"Temperature", 16, "Celsius", "Right", 100, "Fahren",
         [] { return uint32_t{Transmitter.telem_units}; }, TELEMUNIT_FAREN},
        {"Length", 17, "Meter", "Right", 100, "Foot", [] { return uint32_t{Transmitter.telem_units}; },
         TELEMUNIT_FEET},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new boot for each case reads the defaults from the card again and puts the focus on
        // the first row, which to_row() counts from.
        boot();
        open();
        to_row(c.row);
        // Checks that the row number still leads to the intended setting before the key changes
        // it. Adding a row to the page shifts the numbers after it.
        ASSERT_EQ(FocusedText(), c.before);
        key(c.key, c.hold_ms);
        EXPECT_EQ(FocusedText(), c.after);
        EXPECT_EQ(c.stored(), c.value);
    }
}

TEST_F(TxConfig, BatteryAlarmStopsAtItsLowestAndRoundsToItsStep) {
    // 3305 lies between two steps of 10 mV, so it tells rounding on display from rounding on a key
    // press. The page shows it as 3.30 V.
    write("tx.ini", with_line(default_tx_ini, "batt_alarm", "3305"));
    boot();
    open();
    to_row(6);
    EXPECT_EQ(FocusedText(), " 3.30V");
    wait(500);
    EXPECT_EQ(Transmitter.batt_alarm, 3305) << "showing a value changes nothing";
    // One step down gives 3300, not 3295: the result is both on the 10 mV grid and at the lower
    // limit, where the long hold that follows leaves it.
    key("Left");
    EXPECT_EQ(Transmitter.batt_alarm, 3300);
    key("Left", 1000);
    EXPECT_EQ(Transmitter.batt_alarm, 3300) << "not below 3.30 V";
    key("Right");
    EXPECT_EQ(FocusedText(), " 3.31V");
}

TEST_F(TxConfig, VolumeChangePlaysTheVolumeTuneAtTheNewVolume) {
    // The two tunes have different notes, so the frequency of the first tone shows that the volume
    // tune was played and not the startup one.
    write("media/sound.ini", "[volume]\nc2=100\n[startup]\nc3=100\n");
    boot();
    open();
    to_row(3);
    // Drops whatever sounded during boot and on the way to the row, so the first tone seen belongs
    // to the key press.
    sim->clear_observed();
    key("Left");
    EXPECT_EQ(Transmitter.volume, 9);
    ASSERT_FALSE(sim->tones().empty());
    EXPECT_EQ(sim->tones().front().frequency, 1047);
    // The tone's volume is ten times the setting: 9 gives 90 here, and 1 gives 10 below. It proves
    // that the new value is in force before the tune starts.
    EXPECT_EQ(sim->tones().front().volume, 90);
    key("Left", 3000);  // down to "Off": silent
    EXPECT_EQ(FocusedText(), "Off");
    sim->clear_observed();
    key("Right");
    EXPECT_EQ(FocusedText(), "1");
    ASSERT_FALSE(sim->tones().empty());
    EXPECT_EQ(sim->tones().back().volume, 10);
}

TEST_F(TxConfig, BacklightIsAppliedAtOnce) {
    boot();
    open();
    to_row(9);
    // The simulated backlight starts at the brightness from tx.ini. Each check after a key
    // compares the hardware level with the text shown, with "Off" standing for 0.
    EXPECT_EQ(SIM_Backlight(), 5u);
    key("Right");
    EXPECT_EQ(FocusedText(), "6");
    EXPECT_EQ(SIM_Backlight(), 6u);
    key("Left", 2000);
    EXPECT_EQ(FocusedText(), "Off");
    EXPECT_EQ(SIM_Backlight(), 0u);
}

TEST_F(TxConfig, DimmerTargetOnlyWhileTheDimmerIsOn) {
    boot();
    open();
    // Row 12 is the dimmer's target and row 11 above it the dimmer's time, so Up and Down switch
    // between the value under test and the setting that enables it.
    to_row(12);
    EXPECT_TRUE(focused_enabled());
    key("Right");
    EXPECT_EQ(Transmitter.auto_dimmer.dimvalue, 1);
    key("Up");
    for (int i = 0; i < 4; i++) key("Left");  // 20 s down to "Off" in steps of 5 s
    EXPECT_EQ(FocusedText(), "Off");
    EXPECT_EQ(Transmitter.auto_dimmer.timer, 0u);
    // A greyed row still takes the focus, which is what lets the test press Right on it and see
    // that the value stays 1.
    key("Down");
    EXPECT_FALSE(focused_enabled()) << "greyed out";
    EXPECT_TRUE(ShowsScreen("txconfig_dimmer_off"));
    key("Right");
    EXPECT_EQ(Transmitter.auto_dimmer.dimvalue, 1) << "and not changed";
    key("Up");
    // One step up from "Off" is 5 s and enables the target again. The next Right takes it from 1
    // to 2, so the value was kept while the row was greyed.
    key("Right");
    EXPECT_EQ(FocusedText(), "00:05");
    key("Down");
    EXPECT_TRUE(focused_enabled());
    key("Right");
    EXPECT_EQ(Transmitter.auto_dimmer.dimvalue, 2);

    // Built anew (scrolled away and back, or on a later visit) the target is as the dimmer says.
    key("Up");
    // From 5 s back to "Off", then out of the page. The page reopens on row 11, so a single Down
    // reaches the target, which must be greyed without any change of the time on this visit.
    key("Left");
    key("Escape");
    open();
    key("Down");
    EXPECT_FALSE(focused_enabled());
}

TEST_F(TxConfig, LeavingAndComingBackShowsTheSameRow) {
    boot();
    open();
    // Row 15 shows "10" as well, so the text alone could not tell the two intervals apart. The
    // Right after coming back settles it by the field that changes, from 10000 to 11000.
    to_row(14);
    ASSERT_EQ(FocusedText(), "10");
    const Texts shown = ScreenTexts();
    key("Escape");
    ASSERT_EQ(PAGE_GetID(), PAGEID_MENU);
    open();
    EXPECT_EQ(ScreenTexts(), shown);
    key("Right");
    EXPECT_EQ(Transmitter.countdown_timer_settings.prealertinterval, 11000) << "the prealert interval again";
    EXPECT_TRUE(ShowsScreen("txconfig_timer_rows"));
}

TEST_F(TxConfig, TheLastRowsShowTheTelemetryUnits) {
    boot();
    open();
    // Row 17 is the last one that takes the focus, so one more Down wraps to the language button
    // in row 0.
    to_row(17);
    EXPECT_TRUE(ShowsScreen("txconfig_bottom"));
    key("Down");
    EXPECT_EQ(FocusedText(), "Change") << "round to the top";
}

// Which stick moves which channel, in each stick mode chosen on the page.
TEST_F(TxConfig, StickModeChosenFromTheKeysMapsTheSticks) {
    boot_model(STICKS_MODEL);
    open();
    to_row(1);
    struct Mode {
        const char *shown;
        const char *channel_of[4];  // the key that moves Ch1..Ch4 up by 20 %
    };
    // r and e are the right stick's horizontal and vertical, w and q the left stick's. Modes 1 and
    // 2 differ in which vertical moves Ch2 and Ch3, modes 1 and 3 in which horizontal moves Ch1
    // and Ch4, and mode 4 has both swaps against mode 1.
    const Mode modes[] = {
        {"Mode 1", {"r", "q", "e", "w"}},
        {"Mode 2", {"r", "e", "q", "w"}},
        {"Mode 3", {"w", "q", "e", "r"}},
        {"Mode 4", {"w", "e", "q", "r"}},
    };
    // The default is mode 2, so one step left lines the page up with the first entry of the table.
    // The Right at the end of each pass moves on to the next.
    key("Left");
    wait(100);
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.shown);
        ASSERT_EQ(FocusedText(), m.shown);
        for (int ch = 0; ch < 4; ch++) {
            int32_t before[4];
            // The sticks stay where the keys put them, so each press is measured against fresh
            // readings. In four modes each stick is pressed four times, 8000 in all, which keeps
            // it short of its end: the throttle starts at -10000 and the others at 0.
            for (int k = 0; k < 4; k++) before[k] = sim->channel(k);
            key(m.channel_of[ch]);
            wait(100);  // the main loop may see the key a pass later
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(sim->channel(k) - before[k], k == ch ? 2000 : 0) << "key " << m.channel_of[ch] << ", Ch" << k + 1;
        }
        key("Right");
        // Changing the mode moves channels by itself, as the sticks are off centre by then. The
        // wait lets that settle before the next readings are taken.
        wait(100);
    }
}

TEST_F(TxConfig, PowerOffWritesExactlyTheChangedSettings) {
    boot();
    open();
    to_row(1);
    key("Left");  // mode 1
    key("Down");
    key("Down");
    key("Left");  // volume 9
    // Counted from row 3, so this is row 11, the dimmer's time. The next call adds 6 and reaches
    // row 17, the length unit.
    to_row(8);
    key("Right", 700);  // dimmer 30 s
    to_row(6);
    key("Right");  // feet
    ASSERT_EQ(FocusedText(), "Foot");
    // The power key. The settings are written on the way out, so the file may be read only after
    // run_until_exit() has returned.
    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit(2000));
    std::string expected = with_line(default_tx_ini, "mode", "1");
    expected = with_line(expected, "volume", "9");
    expected = with_line(expected, "timer", "30000");
    expected = with_line(expected, "length", "feet");
    // The whole file is compared, so a setting that changed by accident or a line in another order
    // fails too.
    EXPECT_EQ(card.read("tx.ini"), expected);

    // Nothing changed on the next run: nothing written.
    const std::string stamp = card.stamp("tx.ini");
    boot();
    open();
    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit(2000));
    // The stamp is compared and not the text, because writing the same text again would pass a
    // comparison of contents.
    EXPECT_EQ(card.stamp("tx.ini"), stamp);
}

// ---- Stick calibration ---------------------------------------------------------------------------

class Calibration : public TxConfig {
protected:
    // Both ini files must be on the card before boot_model() starts the firmware. The model has a
    // protocol, so the tests can see the radio stop and start around a calibration.
    void SetUp() override {
        TxConfig::SetUp();
        write("hardware.ini", "extra-switches=potx2\n");
        boot_model("name=D\n[radio]\nprotocol=DEVO\nfixed_id=1234\ntx_power=150mW\n");
        open();
        to_row(2);
        ASSERT_EQ(FocusedText(), "Calibrate");
        saved_ = calibration();
    }
    // Flattens every stick's max, min and zero into one list, so that two calibrations compare in
    // a single check.
    static std::vector<uint16_t> calibration() {
        std::vector<uint16_t> v;
        for (const StickCalibration &c : Transmitter.stick_calibration) v.insert(v.end(), {c.max, c.min, c.zero});
        return v;
    }
    // Enter on "Calibrate", then the centring message shows.
    void start() {
        key("Return");
        wait(200);
        ASSERT_EQ(PAGE_GetModal(), 1);
    }
    // The aileron stick to both ends and back, the throttle up to the middle and back, the first
    // knob a step either way.
    void sweep() {
        // Each press is 2000. From -2000, six r reach 10000, ten f reach -10000 and five r return
        // to 0. Five q lift the throttle from -10000 to 0 and five a bring it back. The knob goes
        // to 2000, then to -2000, and stays there.
        for (const char *k : {"r", "r", "r", "r", "r", "r", "f", "f", "f", "f", "f", "f", "f", "f", "f", "f", "r", "r",
                              "r", "r", "r", "q", "q", "q", "q", "q", "a", "a", "a", "a", "a", "t", "g", "g"})
            key(k);
    }
    std::vector<uint16_t> saved_;
};

TEST_F(Calibration, EnterThreeTimesRecordsCentreAndExtremesAndKeepsThem) {
    key("f");  // the aileron stick off centre when Enter takes the centre
    start();
    EXPECT_TRUE(ShowsScreen("calibrate_center"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Center all \nsticks and knobs\nthen press ENT"}));
    EXPECT_EQ(proto_state, 0) << "the radio is stopped";
    // Cleared once the radio has stopped, so frames sent before the calibration do not count in
    // the check of the bus below.
    sim->clear_observed();

    key("Return");
    EXPECT_TRUE(ShowsScreen("calibrate_move"));
    sweep();
    EXPECT_TRUE(sim->bus().empty()) << "nothing sent while calibrating";
    key("Return");
    EXPECT_TRUE(ShowsScreen("calibrate_done"));
    key("Return");
    wait(200);

    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(FocusedText(), "Calibrate") << "the page again, on the row it was left on";
    EXPECT_NE(proto_state & PROTO_STATE_READY, 0) << "and the radio again";
    const StickCalibration &ail = Transmitter.stick_calibration[0];
    // The fields are unsigned, so negative readings are stored modulo 65536 and need the cast:
    // -2000 is kept as 63536. The file holds the unsigned form, hence min=55536 for -10000.
    EXPECT_EQ(static_cast<int16_t>(ail.zero), -2000);
    EXPECT_EQ(static_cast<int16_t>(ail.max), 10000);
    EXPECT_EQ(static_cast<int16_t>(ail.min), -10000);
    const StickCalibration &thr = Transmitter.stick_calibration[1];  // left vertical: from the bottom up
    EXPECT_EQ(static_cast<int16_t>(thr.zero), -10000);
    EXPECT_EQ(static_cast<int16_t>(thr.max), 0);
    EXPECT_EQ(static_cast<int16_t>(thr.min), -10000);
    const StickCalibration &still = Transmitter.stick_calibration[2];  // never moved
    EXPECT_EQ(still.zero, 0);
    EXPECT_EQ(still.max, 0);
    EXPECT_EQ(still.min, 0);
    const StickCalibration &knob = Transmitter.stick_calibration[4];
    EXPECT_EQ(static_cast<int16_t>(knob.max), 2000);
    EXPECT_EQ(static_cast<int16_t>(knob.min), -2000);

    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit(2000));
    const std::string tx = card.read("tx.ini");
    EXPECT_NE(tx.find("[calibrate1]\n  max=10000\n  min=55536\n  zero=63536\n"), std::string::npos) << tx;
}

TEST_F(Calibration, ExitBeforeTheDoneMessagePutsThePreviousCalibrationBack) {
    // The same boot serves all cases, so each one must end with the modal closed and "Calibrate"
    // in focus for the next start() to work.
    struct Case {
        const char *name;
        int enters;  // before Exit
        bool kept;
    };
    // With two presses of Enter the recording is already complete when Exit comes, so the new
    // values stay. With fewer, Exit drops whatever was taken so far.
    const Case cases[] = {{"WhileCentring", 0, false}, {"WhileRecording", 1, false}, {"OnTheDoneMessage", 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        for (int i = 0; i < c.enters; i++) {
            key("Return");
            sweep();
        }
        key("Escape");
        wait(200);
        EXPECT_EQ(PAGE_GetModal(), 0);
        EXPECT_EQ(FocusedText(), "Calibrate");
        if (c.kept)
            EXPECT_NE(calibration(), saved_);
        else
            EXPECT_EQ(calibration(), saved_);
        saved_ = calibration();
    }
}

TEST_F(Calibration, PowerKeyMeanwhileSavesWhatChangedBeforeButNotTheUnfinishedCalibration) {
    key("Down");
    key("Left");  // volume 9
    key("Up");
    start();
    key("Return");
    sweep();
    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit(2000));
    // Only the volume differs from the defaults. The [calibrate] sections still hold zeros,
    // although the sweep had already moved the sticks to new extremes.
    EXPECT_EQ(card.read("tx.ini"), with_line(default_tx_ini, "volume", "9"));
}

// The radio restarts as at power-on: a throttle left up holds it back with the safety box, over
// the page, until the pilot accepts it.
TEST_F(Calibration, TheRadioRestartsThroughTheSafetyCheck) {
    // Replaces the model started by SetUp() with one that has a safety rule for the throttle. The
    // page is opened again because the boot starts the firmware anew.
    boot_model("name=D\n[radio]\nprotocol=DEVO\nfixed_id=1234\n[safety]\nTHR=min\n");
    open();
    to_row(2);
    start();
    key("Return");
    // Three steps up take the throttle from -10000 to -4000, away from the minimum the rule asks
    // for. The two presses of Enter that follow end the recording and close the last message,
    // which restarts the radio.
    for (const char *k : {"q", "q", "q"}) key(k);
    key("Return");
    key("Return");
    wait(300);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    ASSERT_NE(objDIALOG, nullptr) << "the safety box";
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    EXPECT_TRUE(ShowsScreen("txconfig_safety_box"));
    // The box has the keys while it is open, so this Enter accepts the throttle and does not start
    // another calibration on the row beneath.
    key("Return");  // Ok: the throttle as it is
    wait(200);
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_NE(proto_state & PROTO_STATE_READY, 0);
    EXPECT_EQ(FocusedText(), "Calibrate");
}

}  // namespace
