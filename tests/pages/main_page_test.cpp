// The main screen: every element kind as drawn from a layout, what the updates redraw (and that
// they redraw nothing when nothing changed), box texts and their inversion, toggles, the battery
// text and the buttons.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "host/headless.h"
#include "pages/main_page.h"
#include "pages/pages.h"
#include "support/gfx_fixtures.h"
#include "support/gui_rig.h"
#include "support/main_screen_rig.h"
#include "support/page_rig.h"
#include "telemetry/telemetry.h"

namespace {
using namespace orvane_test;
using Texts = std::vector<std::string>;

// Every element kind: timer, channel and telemetry boxes, a toggle on SW A, a channel bar, both
// trims, the model icon, battery and transmit power.
const char *const EVERY_KIND =
    "name=CAB\nicon=fx.bmp\n[radio]\nprotocol=None\ntx_power=150mW\n"
    "[channel2]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch2\ncurvetype=fixed\nscalar=50\n"
    "[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\nvalue=20,0,0,0,0,0\n"
    "[trim2]\nsrc=RIGHT_H\nvalue=-50,0,0,0,0,0\n"
    "[timer1]\ntype=countdown\ntime=65\n"
    "[gui-128x64]\n"
    "Battery=100,1\nTxPower=70,1\nModel=10,12\n"
    "Small-box=64,10,Timer1\nBig-box=64,22,Ch2\nSmall-box=64,38,TelemV1\n"
    "Toggle=24,40,1,2,3,SW A\nBargraph=40,12,Ch2\nV-trim=1,10,1\nH-trim=8,58,2\n";

TEST_F(MainScreenTest, ShowsEveryElementKind) {
    model(EVERY_KIND);
    boot();
    EXPECT_TRUE(ShowsScreen("main_every_kind"));
    EXPECT_EQ(ScreenTexts(), (Texts{"CAB", " 8.40V", "150mW", "01:05", " 45%", "0V"}));
}

// A box's inside (just within its outline): ink when the box is inverted.
bool inverted(const std::vector<std::string> &screen, int x, int y) { return screen[y + 1][x + 1] == '#'; }

// After the first draw only what changed is drawn again: nothing at all while nothing changes, and
// only the element concerned when one thing does. Boxes are (x0, y0, x1, y1), one pixel larger
// than the element (images clear a pixel around them, trims tick outside their box).
TEST_F(MainScreenTest, RedrawsOnlyWhatChanged) {
    struct Case {
        const char *what;
        const char *key;  // null: no key
        uint32_t wait_ms;
        std::vector<int> within;
    };
    const Case cases[] = {
        {"nothing changes for 10 s", nullptr, 10000, {}},
        {"SW A moves to position 1", "c", 500, {23, 39, 32, 51}},
        {"trim 1 steps up", "Shift+Q", 500, {0, 9, 5, 59}},
        {"Right starts Timer1", "Right", 3000, {63, 9, 112, 20}},
    };
    model(EVERY_KIND);
    boot();
    wait(1000);
    for (const Case &c : cases) {
        MarkScreen();
        if (c.key) key(c.key);
        wait(c.wait_ms);
        if (c.within.empty()) {
            EXPECT_EQ(PixelsDrawn(), 0) << c.what;
            continue;
        }
        EXPECT_GT(PixelsDrawn(), 0) << c.what;
        const std::vector<int> box = DrawnBox();
        EXPECT_TRUE(box[0] >= c.within[0] && box[1] >= c.within[1] && box[2] <= c.within[2] &&
                    box[3] <= c.within[3])
            << c.what << ": drawn in " << box[0] << "," << box[1] << " - " << box[2] << "," << box[3];
    }
}

// The first element moved to 0,0 (a free slot, which ends the list; a file cannot give one, the
// editor can), and the main screen entered again.
void first_element_to_origin(void *) {
    Model.layout[0].x = 0;
    Model.layout[0].y = 0;
    PAGE_ChangeByID(PAGEID_MAIN, 0);
}

// Nothing but the model name: when the first element sits at 0,0, and when the boxes, bar and
// trims have no source.
TEST_F(MainScreenTest, OnlyTheNameWithoutUsableElements) {
    const std::vector<std::string> name_only = ScreenWith(0, 1, {
        "..##..#..##.",
        ".#...#.#.#.#",
        ".#...###.##.",
        ".#...#.#.#.#",
        "..##.#.#.##.",
    });
    model(std::string("name=CAB\nicon=fx.bmp\n[gui-128x64]\n") + "Small-box=64,10,Timer1\nBattery=100,1\nModel=10,12\n");
    boot();
    in_main_loop(first_element_to_origin);
    EXPECT_EQ(ScreenTexts(), Texts{"CAB"});
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, name_only, "main_name_only"));

    model("name=CAB\n[gui-128x64]\n"
          "Small-box=64,10,Nothing\nBig-box=64,22,AIL\nBargraph=40,12,AIL\nV-trim=1,10,0\nH-trim=8,58,0\n");
    boot();
    ASSERT_EQ(Model.layout[4].type, ELEM_HTRIM) << "all five read";
    EXPECT_EQ(ScreenTexts(), Texts{"CAB"});
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, name_only, "main_no_sources"));
    MarkScreen();
    wait(1000);
    EXPECT_EQ(PixelsDrawn(), 0) << "nothing to update";
}

TEST_F(MainScreenTest, CountdownBoxTurnsInvertedWhenItRunsOut) {
    model("name=CAB\n[timer1]\ntype=countdown\ntime=2\n[gui-128x64]\nSmall-box=64,10,Timer1\n");
    boot();
    key("Right");
    wait(1500);
    EXPECT_EQ(ScreenTexts(), (Texts{"CAB", "00:00"}));
    // Inverted at the first update that sees the time negative (the timers move on after the page's
    // update in each pass, so the screen is at most one pass behind), never while it is positive.
    bool was_negative = false, went_negative = false;
    for (int step = 0; step < 8; step++) {
        wait(100);
        const bool negative = ScreenTexts().at(1)[0] == '-';
        const bool shown = inverted(screen(), 64, 10);
        EXPECT_TRUE(!shown || negative) << "inverted while positive, at step " << step;
        EXPECT_TRUE(!was_negative || shown) << "still not inverted, at step " << step;
        went_negative |= negative;
        was_negative = negative;
    }
    EXPECT_TRUE(went_negative);
    wait(2000);
    EXPECT_EQ(ScreenTexts(), (Texts{"CAB", "-00:02"}));
    EXPECT_TRUE(inverted(screen(), 64, 10));
    key("Left");
    EXPECT_EQ(ScreenTexts(), (Texts{"CAB", "00:02"}));
    EXPECT_FALSE(inverted(screen(), 64, 10)) << "reset: positive again";
}

// Telemetry of a protocol's making: Volt1 written and marked fresh by the test.
void set_volt1(void *value) {
    Telemetry.value[TELEM_DEVO_VOLT1] = static_cast<int32_t>(reinterpret_cast<intptr_t>(value));
    TELEMETRY_SetUpdated(TELEM_DEVO_VOLT1);
}

// The box is inverted while its alarm (above 10.0 V) sounds and while no telemetry arrives; its
// number stays current either way.
TEST_F(MainScreenTest, TelemetryBoxIsInvertedDuringItsAlarm) {
    model("name=CAB\n[telemalarm1]\nsource=Volt1\nvalue=100\n[gui-128x64]\nSmall-box=64,10,TelemV1\n");
    boot();
    EXPECT_TRUE(inverted(screen(), 64, 10)) << "no telemetry yet";
    struct Step {
        intptr_t volts;  // tenths
        const char *text;
        bool inverted;
    };
    const Step steps[] = {
        {95, "9.5V", false}, {120, "12.0V", true}, {125, "12.5V", true}, {90, "9.0V", false}, {96, "9.6V", false},
    };
    for (const Step &s : steps) {
        in_main_loop(set_volt1, reinterpret_cast<void *>(s.volts));
        wait(1500);  // the alarm looks at its slot every 600 ms
        EXPECT_EQ(ScreenTexts(), (Texts{"CAB", s.text}));
        EXPECT_EQ(inverted(screen(), 64, 10), s.inverted) << s.text;
    }
    wait(11000);
    EXPECT_TRUE(inverted(screen(), 64, 10)) << "10 s without telemetry";
}

// The icon of the position the switch is in, hidden where the position has none; a stick or knob
// has two positions (at or below centre, above it); a two-position switch never looks at the
// inputs after its own.
TEST_F(MainScreenTest, ToggleShowsTheIconOfTheSwitchPosition) {
    model("name=CAB\n[gui-128x64]\nToggle=24,40,1,0,3,SW A\nToggle=40,40,2,4,0,THR\nToggle=56,40,0,0,2,HOLD\n");
    boot();
    auto cell = [](int n) {
        std::vector<std::string> rows;
        for (const std::string &r : FIXTURE_STRIP) {
            std::string row = r.substr(static_cast<size_t>(8 * n), 8);
            for (char &ch : row) ch = ch == 'K' ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    };
    const std::vector<std::string> none(11, "........");
    struct Step {
        const char *keys;
        int sw_a, thr, hold;  // cell shown, 0 for hidden
    };
    const Step steps[] = {
        {"", 1, 2, 0},
        {"c", 0, 2, 0},
        {"c", 3, 2, 0},
        {"qqqqqq", 3, 4, 0},  // throttle from the bottom to +20 %
        {"z", 3, 4, 0},       // HOLD to position 1, which has no icon either
    };
    for (const Step &s : steps) {
        for (const char *k = s.keys; *k; k++) {
            const char name[2] = {*k, 0};
            key(name);
        }
        const std::vector<std::string> sc = screen();
        EXPECT_TRUE(ScreenMatches(sc, 24, 40, s.sw_a ? cell(s.sw_a) : none, "main_toggle_sw_a")) << s.keys;
        EXPECT_TRUE(ScreenMatches(sc, 40, 40, s.thr ? cell(s.thr) : none, "main_toggle_thr")) << s.keys;
        EXPECT_TRUE(ScreenMatches(sc, 56, 40, s.hold ? cell(s.hold) : none, "main_toggle_hold")) << s.keys;
    }
}

TEST_F(MainScreenTest, BatteryText) {
    struct Case {
        uint16_t mv;
        const char *text;
    };
    const Case cases[] = {
        {0, "-.--V"}, {1000, "-.--V"}, {1001, " 1.00V"}, {7345, " 7.34V"}, {12345, "12.34V"},
    };
    for (const Case &c : cases) {
        model("name=CAB\n[gui-128x64]\nBattery=100,1\n");
        boot(c.mv);
        // The main screen's own texts come first; a voltage below the warning level also opens
        // the low-battery box over them.
        Texts texts = ScreenTexts();
        if (texts.size() > 2) texts.resize(2);
        EXPECT_EQ(texts, (Texts{"CAB", c.text})) << c.mv;
    }
}

// Read every 2 s; a rise of one 10 mV step is not shown; below batt_alarm the text turns inverted
// and stays so.
TEST_F(MainScreenTest, BatteryTextFollowsTheVoltage) {
    model("name=CAB\n[gui-128x64]\nBattery=100,1\n");
    boot();
    struct Step {
        uint16_t mv;
        const char *text;
        bool inverted;
    };
    const Step steps[] = {
        {8410, " 8.40V", false}, {8425, " 8.42V", false}, {8415, " 8.41V", false},
        {7399, " 7.39V", true},  {8400, " 8.40V", true},
    };
    for (const Step &s : steps) {
        SIM_SetBatteryVoltage(s.mv);
        wait(2100);
        EXPECT_EQ(ScreenTexts(), (Texts{"CAB", s.text})) << s.mv;
        int ink = 0;
        for (int x = 100; x < 126; x++) ink += screen()[1][x] == '#';
        EXPECT_EQ(ink == 26, s.inverted) << s.mv;
    }
}

// Right starts and stops all four timers, Left resets them; Enter opens the main menu.
TEST_F(MainScreenTest, ButtonsRunTheTimersAndOpenTheMenu) {
    model("name=CAB\n[timer2]\ntype=countdown\ntime=10\n"
          "[gui-128x64]\nSmall-box=64,10,Timer1\nSmall-box=64,22,Timer2\n");
    boot();
    key("Right");
    wait(2900);
    EXPECT_EQ(ScreenTexts(), (Texts{"CAB", "00:03", "00:07"}));
    key("Right");
    wait(3000);
    EXPECT_EQ(ScreenTexts(), (Texts{"CAB", "00:03", "00:07"})) << "stopped";
    key("Left");
    EXPECT_EQ(ScreenTexts(), (Texts{"CAB", "00:00", "00:10"}));
    key("Return");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

// Buttons the main screen takes from the toolkit still reach a trim set on them.
TEST_F(MainScreenTest, TrimsOnNavigationButtonsStillStep) {
    model("name=CAB\n[trim1]\nsrc=LEFT_V\npos=Up\nneg=Down\n[gui-128x64]\nV-trim=1,10,1\n");
    boot();
    key("Up");
    key("Up");
    EXPECT_EQ(Model.trims[0].value[0], 2);
    key("Down");
    EXPECT_EQ(Model.trims[0].value[0], 1);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST(MainScreenLayout, ElementSizesAndPlaces) {
    uint16_t w, h;
    GetElementSize(ELEM_TOGGLE, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 11);
    GetElementSize(ELEM_LAST, &w, &h);
    EXPECT_EQ(w + h, 0);
    SIM_Reset();
    Model.layout[0] = LayoutElement{10, 12, ELEM_MODELICO, 0, {}};  // default icon size, cut at the edges
    Model.layout[1] = LayoutElement{100, 40, ELEM_MODELICO, 0, {}};
    Model.layout[2] = LayoutElement{64, 10, ELEM_BIGBOX, 1, {}};
    Model.layout[3] = LayoutElement{1, 10, ELEM_HTRIM, 1, {}};
    uint16_t x, y;
    ASSERT_TRUE(GetWidgetLoc(&Model.layout[1], &x, &y, &w, &h));
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{100, 40, 28, 24}));
    EXPECT_FALSE(GetWidgetLoc(&Model.layout[4], &x, &y, &w, &h)) << "the end marker";
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_SMALLBOX, 0), 2) << "small and big boxes are one type";
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_VTRIM, 0), 3) << "so are the trims";
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_MODELICO, 1), 1);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_TOGGLE, 0), -1);
}
}  // namespace
