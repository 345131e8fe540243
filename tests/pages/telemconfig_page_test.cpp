// The telemetry alarm page, driven by keys on the whole firmware: the values each family offers,
// thresholds and their steps, the direction, the message without telemetry, and an alarm set up
// on a DEVO model heard and saved.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "pages/pages.h"
#include "support/model_files.h"
#include "support/page_rig.h"
#include "telemetry/telemetry.h"

namespace {
using namespace orvane_test;

// Boots the whole firmware on a small model, moves through the alarm page with simulated keys, and
// checks the result on the drawn screen, in Model and in the tones played. A test that needs a
// slot already filled writes Model after boot_model() and before open(), so that the page opens on
// those values. Tests that listen call clear_observed() just before the stretch they count. Raw
// values are integers while the screen shows them formatted, so 2 for a DEVO voltage appears as
// 0.2V.
constexpr char SOUNDS[] = "[telem_alarm1]\ne1 = 10\n[telem_alarm3]\nf1 = 10\n";
// These are the pitches of e1 and f1 in SOUNDS and have to change with them. Each alarm is a
// single note, so a count of tones is a count of alarms, and the two pitches tell slot 1 from slot
// 3.
constexpr uint16_t TELEM_ALARM1_HZ = 659, TELEM_ALARM3_HZ = 698;

class TelemconfigPage : public PageTest {
protected:
    void boot_model(const char *model) { PageTest::boot_model(model, SOUNDS); }
    void open() {
        // A failed ASSERT leaves just this helper, and the calling test runs on, so look at the
        // first failure reported.
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_TELEMCFG, -1), 1);
        wait(100);
    }
};

TEST_F(TelemconfigPage, AlarmSetUpOnADevoModelSoundsAndIsSaved) {
    boot_model(DEVO_TELEMETRY_MODEL);
    open_from_menu("Model menu", "Telemetry config");
    ASSERT_EQ(PAGE_GetID(), PAGEID_TELEMCFG);
    EXPECT_TRUE(ShowsScreen("telemconfig_first_entry"));
    key("Right");  // the first value: Volt1
    // A slot has three focus stops in this order: value, direction, threshold.
    key("Down");
    key("Down");  // the threshold
    EXPECT_EQ(FocusedText(), "0V");
    key("Right");  // to the least a DEVO voltage reads
    EXPECT_EQ(FocusedText(), "0.2V");
    EXPECT_TRUE(ShowsScreen("telemconfig_alarm_set"));
    // The generated packets come in random kinds: the first voltage may take a while.
    for (int i = 0; i < 60 && TELEMETRY_GetValue(TELEM_DEVO_VOLT1) <= 2; i++) wait(1000);
    // Without a voltage above the threshold, the tone count below would say nothing about the
    // alarm.
    ASSERT_GT(TELEMETRY_GetValue(TELEM_DEVO_VOLT1), 2);
    sim->clear_observed();
    wait(10000);
    // Ten seconds at one tone every 2 s gives about five. The range 3 to 6 leaves room for where
    // in the cycle the window starts.
    EXPECT_GE(tones_at(TELEM_ALARM1_HZ), 3) << "every 2 s while the voltage is above 0.2 V";
    EXPECT_LE(tones_at(TELEM_ALARM1_HZ), 6);

    sim->press("\\");
    ASSERT_TRUE(sim->run_until_exit());
    const std::string saved = card.read("models/model1.ini");
    // The threshold is saved as the raw 2, not as 0.2, and value has to follow source directly for
    // this search to match.
    EXPECT_NE(saved.find("[telemalarm1]\nsource=Volt1\nvalue=2\n"), std::string::npos) << saved;
}

TEST_F(TelemconfigPage, DsmOffersEveryValueThatHasARange) {
    boot_model(DSM_TELEMETRY_MODEL);
    open();
    EXPECT_EQ(FocusedText(), "None");
    std::vector<std::string> offered;
    // There are 56 values to offer, so 60 presses go past the end. The surplus presses leave the
    // text unchanged and add nothing; a list that wrapped round would add "None" and fail the
    // comparison.
    for (int i = 0; i < 60; i++) {
        key("Right");
        if (offered.empty() || offered.back() != FocusedText()) offered.push_back(FocusedText());
    }
    std::vector<std::string> expected;
    char name[TELEM_STR_SIZE];
    for (int id = 1; id <= 58; id++)
        if (id != TELEM_DSM_JETCAT_STATUS && id != TELEM_DSM_JETCAT_OFFCOND)
            expected.push_back(TELEMETRY_ShortName(name, id));
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(Model.telem_alarm[0], 58);
    key("Left", 1500);  // held: back to None, never below
    EXPECT_EQ(FocusedText(), "None");
    // Each slot takes four texts after the title: slot 1 has its value at index 2 and its
    // threshold at 4, slot 3 its value at 10.
    EXPECT_EQ(ScreenTexts().at(4), "----") << "no threshold without a value";
    key("Down");
    key("Down");
    key("Right");
    EXPECT_EQ(FocusedText(), "----");
}

TEST_F(TelemconfigPage, ThresholdStepsFollowTheValuesRange) {
    struct Case {
        const char *name;
        uint8_t id;
        int32_t from;
        const char *key;
        int32_t to;
    };
    // The step depends on the value's range and on where the threshold stands. At a boundary the
    // direction decides: 10000 goes up by 100 to 10100 but down by 10 to 9990. Results are held
    // within the range, so RPM 240 less 50 stops at 200.
    const Case cases[] = {
        {"fades, below 1000", 1, 5, "Right", 6},
        {"voltage up to 6000", 8, 100, "Right", 110},
        {"RPM, from 200 on", 9, 200, "Right", 250},
        {"RPM, down to its least", 9, 240, "Left", 200},
        {"wide range, above 10000", 34, 20000, "Left", 19900},
        {"wide range, at 10000 up", 34, 10000, "Right", 10100},
        {"wide range, at 10000 down", 34, 10000, "Left", 9990},
        {"wide range, at 1000 up", 34, 1000, "Right", 1010},
        {"wide range, at 1000 down", 34, 1000, "Left", 999},
        {"wide range, small", 34, 500, "Right", 501},
        {"at the top", 1, 999, "Right", 999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boot_model(DSM_TELEMETRY_MODEL);  // the page opens on its first row
        Model.telem_alarm[0] = c.id;
        Model.telem_alarm_val[0] = c.from;
        open();
        key("Down");
        key("Down");
        key(c.key);
        EXPECT_EQ(Model.telem_alarm_val[0], c.to);
    }
    // Held: the big steps.
    boot_model(DSM_TELEMETRY_MODEL);
    Model.telem_alarm[0] = 9;
    Model.telem_alarm_val[0] = 200;
    open();
    key("Down");
    key("Down");
    key("Right", 800);
    // How often the key repeats in 800 ms does not matter: steps of 500 from 200 give 700, 1200
    // and so on, all leaving 200. One small step of 50 would leave 250.
    EXPECT_EQ(Model.telem_alarm_val[0] % 500, 200);
    EXPECT_GT(Model.telem_alarm_val[0], 200);
}

TEST_F(TelemconfigPage, DirectionChangeResetsTheSlotAndEnterPlaysItsAlarm) {
    boot_model(DSM_TELEMETRY_MODEL);
    Model.telem_alarm[2] = TELEM_DSM_FLOG_HOLDS;
    Model.telem_alarm_val[2] = 5;
    open();
    // Seven presses: three stops each for slots 1 and 2, then one from the value of slot 3 to its
    // direction.
    key("Down");
    key("Down");
    key("Down");
    key("Down");
    key("Down");
    key("Down");
    key("Down");  // the direction of slot 3
    EXPECT_EQ(FocusedText(), ">");
    EXPECT_EQ(ScreenTexts().at(2 + 2 * 4), "Holds");
    // The slot sounds while holds are above 5.
    Telemetry.value[TELEM_DSM_FLOG_HOLDS] = 9;
    TELEMETRY_SetUpdated(TELEM_DSM_FLOG_HOLDS);
    wait(1500);
    ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_DSM_FLOG_HOLDS));
    key("Right");
    EXPECT_EQ(FocusedText(), "<=");
    // The bit number is the slot's index, and a set bit means "<=".
    EXPECT_EQ(Model.telem_flags, 1 << 2);
    // The value is still 9, which is not <= 5, so the alarm has no reason to come back either.
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DSM_FLOG_HOLDS)) << "the slot starts again";
    EXPECT_TRUE(ShowsScreen("telemconfig_direction"));

    // Drops the tones of the alarm that was sounding, so the single tone counted next can come
    // from Enter alone.
    sim->clear_observed();
    key("Return");
    EXPECT_EQ(tones_at(TELEM_ALARM3_HZ), 1) << "the slot's own alarm, to hear it";
    EXPECT_EQ(FocusedText(), "<=");
}

TEST_F(TelemconfigPage, WithoutTelemetryOnlyTheReasonIsShown) {
    struct Case {
        const char *name;
        const char *model;
        const char *picture;
    };
    const Case cases[] = {
        {"no protocol", "name=N\n", "telemconfig_not_supported"},
        {"turned off", "name=D\n[radio]\nprotocol=DSMX\n[protocol_opts]\nTelemetry=Off\n", "telemconfig_turned_off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boot_model(c.model);
        open();
        EXPECT_TRUE(ShowsScreen(c.picture));
        // The title and the message, so no slot rows are drawn.
        EXPECT_EQ(ScreenTexts().size(), 2u);
        key("Escape");
        EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    }
}

}  // namespace
