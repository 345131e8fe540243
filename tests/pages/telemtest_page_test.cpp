// The telemetry monitor on the whole firmware: the layout of each family with the values the
// protocols deliver (the bundled card's DEVO and FrSky X models), stale and alarming values, the
// GPS page, muting, resetting, and the switch to the monitor when an alarm sounds.
#include <string.h>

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

// Checks the monitor page against two sources of telemetry. The bundled card's models receive
// packets through their protocols, so expected texts are mostly formatted from the current values
// at the time of comparison. The DSM tests inject values with set(), which also marks them fresh;
// they call it in a loop wherever a value has to stay fresh or keep its alarm going, and stop
// calling it to let values go stale. Looks are checked by whole pictures or by one pixel of a
// cell.
constexpr char SOUNDS[] = "[telem_alarm1]\ne1 = 10\n[telem_alarm4]\ng1 = 10\n";
// The first is the pitch of e1 in SOUNDS. The reset beep lies far above the notes there, so the
// two cannot be confused.
constexpr uint16_t TELEM_ALARM1_HZ = 659, RESET_BEEP_HZ = 3951;
// Where the DEVO layout's columns start, and the top of its first row.
constexpr int COL_VOLT = 48, COL_RPM = 87, FIRST_ROW_Y = 10;

class TelemtestPage : public PageTest {
protected:
    void boot_dsm() { boot_model(DSM_TELEMETRY_MODEL, SOUNDS); }
    // The bundled card with its current model n, on the main page.
    void boot_bundled(int n) {
        card.copy_bundled_card();
        std::string tx = card.read("tx.ini");
        // The elements of a braced list must share one type, which is why the second literal is
        // wrapped in std::string like the sum in the first.
        for (const auto &kv : {std::make_pair("current_model=1\n", "current_model=" + std::to_string(n) + "\n"),
                               std::make_pair("splash_delay=35\n", std::string("splash_delay=0\n"))}) {
            const size_t at = tx.find(kv.first);
            // The search text must match the card's tx.ini exactly, line end included. A failure
            // returns before boot(), but the calling test still goes on.
            ASSERT_NE(at, std::string::npos) << kv.first;
            tx.replace(at, strlen(kv.first), kv.second);
        }
        card.write("tx.ini", tx);
        boot();
    }
    // Storing the number alone would not do: the page judges freshness by the update mark, not by
    // the value.
    static void set(int id, int32_t value) {
        Telemetry.value[id] = value;
        TELEMETRY_SetUpdated(id);
    }
    // The texts the layout shows for these ids, the value's text in place of each id.
    static Texts with_values(std::initializer_list<std::pair<const char *, int>> entries) {
        Texts texts;
        char buf[TELEM_STR_SIZE];
        // An entry with a name gives that text and its id is ignored; nullptr asks for the value
        // of the id. buf is reused, so each text is stored before the next call overwrites it.
        for (const auto &e : entries) texts.push_back(e.first ? e.first : TELEMETRY_GetValueStr(buf, e.second));
        return texts;
    }
    // Whether the value cell at (x, y) is drawn highlighted (a highlighted cell is filled).
    static bool highlighted(int x, int y) { return CurrentScreen().at(y).at(x) == '#'; }
};

TEST_F(TelemtestPage, DevoShowsTheGeneratedTelemetryOfTheBundledCard) {
    boot_bundled(1);
    ASSERT_EQ(TELEMETRY_Type(), TELEM_TYPE_DEVO);
    key("Up", 800);  // the model's first quick page
    ASSERT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
    // Packets of different kinds arrive in turn, so it takes a while until the values have been
    // received.
    wait(30000);
    EXPECT_EQ(ScreenTexts(), with_values({{"", 0},
                                          {"Temp", 0},
                                          {"Volt", 0},
                                          {"RPM", 0},
                                          {"->", 0},
                                          {"1", 0},
                                          {nullptr, TELEM_DEVO_TEMP1},
                                          {nullptr, TELEM_DEVO_VOLT1},
                                          {nullptr, TELEM_DEVO_RPM1},
                                          {"2", 0},
                                          {nullptr, TELEM_DEVO_TEMP2},
                                          {nullptr, TELEM_DEVO_VOLT2},
                                          {nullptr, TELEM_DEVO_RPM2},
                                          {"3", 0},
                                          {nullptr, TELEM_DEVO_TEMP3},
                                          {nullptr, TELEM_DEVO_VOLT3},
                                          {"4", 0},
                                          {nullptr, TELEM_DEVO_TEMP4}}));
    // The comparison above would also hold if nothing had been received and both sides read zero.
    EXPECT_NE(TELEMETRY_GetValue(TELEM_DEVO_VOLT1), 0) << "values arrived";
    // Fresh values in the normal look, the others highlighted.
    EXPECT_EQ(highlighted(COL_VOLT + 1, FIRST_ROW_Y + 1), !TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1));
    // Which values are fresh at this moment is not fixed, so the look is compared with the update
    // mark instead of a constant. RPM2 is in the second row, ten pixels below the first.
    EXPECT_EQ(highlighted(COL_RPM + 1, FIRST_ROW_Y + 11), !TELEMETRY_IsUpdated(TELEM_DEVO_RPM2));

    key("Right");
    const Texts gps = ScreenTexts();
    ASSERT_GE(gps.size(), 7u);
    char buf[TELEM_STR_SIZE];
    // Both calls write to the same buf. That works because a braced list is built from left to
    // right: the latitude has become a string before the longitude overwrites it.
    EXPECT_EQ(Texts(gps.begin(), gps.begin() + 7),
              (Texts{"Telemetry monitor", "GPS", "<-", "Latitude:", TELEMETRY_GetValueStr(buf, TELEM_GPS_LAT),
                     "Longitude:", TELEMETRY_GetValueStr(buf, TELEM_GPS_LONG)}));
}

TEST_F(TelemtestPage, FrskyShowsTheStoredReturnPacketsOfTheBundledCard) {
    boot_bundled(2);
    ASSERT_EQ(TELEMETRY_Type(), TELEM_TYPE_FRSKY);
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TELEMMON, 0), 1);
    wait(20000);
    const Texts texts = ScreenTexts();
    ASSERT_GE(texts.size(), 9u);
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + 9),
              with_values({{"", 0},
                           {"Misc", 0},
                           {"Bat", 0},
                           {"Cells", 0},
                           {"->", 0},
                           {"1", 0},
                           {nullptr, TELEM_FRSKY_RSSI},
                           {nullptr, TELEM_FRSKY_VOLT1},
                           {nullptr, TELEM_FRSKY_CELL1}}));
    // The stored packets are the same on each run, so here a literal can be expected. It also
    // shows that real data came through, which the comparison with the current values cannot.
    EXPECT_EQ(texts[7], "4.50V");
    // Eight rows: the list scrolls to the last, LQI and LRSSI.
    for (int i = 0; i < 3; i++) key("Down");
    const Texts end = ScreenTexts();
    EXPECT_EQ(Texts(end.end() - 3, end.end()),
              with_values({{"8", 0}, {nullptr, TELEM_FRSKY_LQI}, {nullptr, TELEM_FRSKY_LRSSI}}));
}

TEST_F(TelemtestPage, DsmValuesAreHighlightedUntilTheyArriveAndOnceTheyAreStale) {
    boot_dsm();
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TELEMMON, 0), 1);
    wait(100);
    EXPECT_TRUE(ShowsScreen("telemtest_dsm_nothing_yet"));
    set(TELEM_DSM_FLOG_FADESA, 12);
    set(TELEM_DSM_FLOG_FRAMELOSS, 3);
    set(TELEM_DSM_FLOG_HOLDS, 1);
    set(TELEM_DSM_FLOG_VOLT1, 512);
    set(TELEM_DSM_FLOG_RPM1, 2450);
    wait(200);
    EXPECT_TRUE(ShowsScreen("telemtest_dsm_values"));
    // Values never set, such as B, L and Temp, still show as zero; their highlight is what tells
    // them from a received zero. The raw 512 is in hundredths of a volt and reads 5.12V.
    EXPECT_EQ(ScreenTexts(), (Texts{"Telemetry monitor", "DSM", "->", "A", "12", "B", "0", "F", "3", "L", "0", "R", "0",
                                    "H", "1", "Temp", "0C", "RxV", "5.12V", "Bat", "0V", "RPM", "2450"}));
    set(TELEM_DSM_FLOG_FADESA, 13);
    wait(200);
    EXPECT_EQ(ScreenTexts().at(4), "13") << "redrawn as it changes";
    // Nothing calls set() during these 11 s, which is longer than a value counts as fresh.
    wait(11000);
    EXPECT_TRUE(ShowsScreen("telemtest_dsm_stale")) << "no longer fresh: all highlighted again";
}

TEST_F(TelemtestPage, AlarmingValuesBlinkUntilMuted) {
    boot_dsm();
    Model.telem_alarm[0] = TELEM_DSM_FLOG_FADESB;
    Model.telem_alarm_val[0] = 10;
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TELEMMON, 0), 1);
    sim->clear_observed();
    // Both values are renewed every 100 ms because a stale one would be highlighted too and could
    // not be told from a blinking one.
    for (int i = 0; i < 30; i++) {  // the value keeps arriving
        set(TELEM_DSM_FLOG_FADESA, 1);
        set(TELEM_DSM_FLOG_FADESB, 20);
        wait(100);
    }
    ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_DSM_FLOG_FADESB));
    EXPECT_GE(tones_at(TELEM_ALARM1_HZ), 1);
    int lit = 0, lit_fresh = 0;
    for (int i = 0; i < 8; i++) {
        set(TELEM_DSM_FLOG_FADESA, 1);
        set(TELEM_DSM_FLOG_FADESB, 20);
        wait(100);
        // (51, 11) lies in the cell of B, which alarms, and (9, 11) in the cell of A, which does
        // not.
        lit += highlighted(51, 11);
        lit_fresh += highlighted(9, 11);
    }
    // Eight samples span two whole blink cycles of four refreshes, so the count is 2 wherever in
    // the cycle the loop starts.
    EXPECT_EQ(lit, 2) << "every fourth refresh";
    EXPECT_EQ(lit_fresh, 0) << "a fresh value without alarm stays plain";

    key("Return");  // mutes
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DSM_FLOG_FADESB));
    // Tones from before the mute must not count. The value stays at 20, above the threshold of 10,
    // for the next 3 s, so silence here means that the mute holds while the condition does.
    sim->clear_observed();
    lit = 0;
    for (int i = 0; i < 30; i++) {
        set(TELEM_DSM_FLOG_FADESB, 20);
        wait(100);
        lit += highlighted(51, 11);
    }
    EXPECT_EQ(tones_at(TELEM_ALARM1_HZ), 0);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON) << "Enter stays on the page";
}

TEST_F(TelemtestPage, ExitMutesAndReturnsToTheMenu) {
    boot_dsm();
    // No threshold is written, so the slot keeps the one from the loaded model, which the 20 sent
    // below has to exceed.
    Model.telem_alarm[0] = TELEM_DSM_FLOG_HOLDS;
    open_from_menu("Transmitter menu", "Telemetry monitor");
    for (int i = 0; i < 20; i++) {
        set(TELEM_DSM_FLOG_HOLDS, 20);
        wait(100);
    }
    // The alarm has to be on first, or its absence after Escape would prove nothing.
    ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_DSM_FLOG_HOLDS));
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(FocusedText(), "Telemetry monitor");
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DSM_FLOG_HOLDS));
}

TEST_F(TelemtestPage, RightShowsTheGpsPageAndLeftTheValues) {
    boot_dsm();
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TELEMMON, 0), 1);
    // Latitude is kept in thousandths of a second of arc: 3600000 to a degree and 60000 to a
    // minute. The sum here is 170523500, and a positive value reads as north.
    Telemetry.gps.latitude = 3600000 * 47 + 60000 * 22 + 3500;  // 47 deg 22' 03.500"
    TELEMETRY_SetUpdated(TELEM_GPS_LAT);
    Telemetry.gps.altitude = 512250;
    TELEMETRY_SetUpdated(TELEM_GPS_ALT);
    key("Right");
    EXPECT_EQ(ScreenTexts(), (Texts{"Telemetry monitor", "GPS", "<-", "Latitude:", "N  47\xC2\xB0 22' 03.500\"",
                                    "Longitude:", "E   0\xC2\xB0 00' 00.000\""}));
    EXPECT_TRUE(ShowsScreen("telemtest_gps"));
    key("Down");
    key("Down");
    key("Down");  // rows of two lines: the list scrolls to the last
    const Texts end = ScreenTexts();
    // Neither speed nor time was set. A zero time prints with month and day 00 and the year
    // counted from 2000.
    EXPECT_EQ(Texts(end.end() - 4, end.end()), (Texts{"Speed:", "0.000km/h", "Time:", " 0:00:00 2000-00-00"}));
    key("Right");
    EXPECT_EQ(ScreenTexts().at(1), "GPS") << "stays";
    key("Left");
    EXPECT_EQ(ScreenTexts().at(1), "DSM");
}

TEST_F(TelemtestPage, HoldingUpResetsTheValuesWithOneBeep) {
    boot_dsm();
    // From the menu: reached from the main page, a held Up steps to the next quick page instead.
    open_from_menu("Transmitter menu", "Telemetry monitor");
    sim->clear_observed();
    key("Up", 2000);
    // Two seconds is long enough for the key to repeat, so exactly one beep shows that one hold
    // resets once.
    EXPECT_EQ(tones_at(RESET_BEEP_HZ), 1);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
}

TEST_F(TelemtestPage, WithoutTelemetryOnlyTheReasonIsShown) {
    boot_model("name=N\n");
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TELEMMON, 0), 1);
    wait(100);
    EXPECT_TRUE(ShowsScreen("telemtest_not_supported"));
    key("Right");
    // The message is a single text with a line break in it, and Right has not opened the GPS page.
    EXPECT_EQ(ScreenTexts(), (Texts{"Telemetry monitor", "Telemetry\nis not supported"}));
}

TEST_F(TelemtestPage, AnAlarmOfTheLastSlotsShowsTheMonitor) {
    boot_dsm();
    // Slot 4 (of the ones that call the monitor) on a DSM value among the first eleven.
    Model.telem_alarm[3] = TELEM_DSM_FLOG_HOLDS;
    // Slot 1 never does.
    Model.telem_alarm[0] = TELEM_DSM_FLOG_FADESA;
    for (int i = 0; i < 20; i++) {
        set(TELEM_DSM_FLOG_FADESA, 20);
        wait(100);
    }
    // Confirms that slot 1 really alarms; otherwise staying on the main page would show nothing.
    ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_DSM_FLOG_FADESA));
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TELEMCFG, 0), 1);
    for (int i = 0; i < 20; i++) {
        set(TELEM_DSM_FLOG_HOLDS, 20);
        wait(100);
    }
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMCFG) << "the alarm page itself stays";
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_MAIN, 0), 1);
    // The value keeps arriving so that the alarm of slot 4 stays live after the change of page.
    // The loop ends as soon as the page switches, or after 3 s, and the check below then decides.
    for (int i = 0; i < 30 && PAGE_GetID() == PAGEID_MAIN; i++) {
        set(TELEM_DSM_FLOG_HOLDS, 20);
        wait(100);
    }
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
}

}  // namespace
