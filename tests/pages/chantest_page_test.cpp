// The channel monitor: which bars each view lists, the bars and values following the sticks, the
// two views, where Exit goes, and the monitor shown over another page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/chantest_page.h"
#include "pages/pages.h"
#include "support/model_files.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

class ChannelMonitor : public PageTest {
protected:
    // The argument picks the page Exit leads to, and the default -1 keeps the one given before.
    // The assertion ends this helper alone, so a refused page change is reported here and the test
    // goes on without the page.
    void open(int8_t arg = -1) {
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_CHANMON, arg), 1);
        wait(200);
    }
};

TEST_F(ChannelMonitor, OutputsWithoutATemplateAreLeftOutAndTheBarsFollowTheSticks) {
    boot_model(STICKS_MODEL);
    open();
    // The list reads as title, then name and value per bar, then the arrow to the other view. Ch3
    // starts at -100 because the throttle rests at its bottom.
    EXPECT_EQ(ScreenTexts(), (Texts{"Mixer output", "Ch1", "0", "Ch2", "0", "Ch3", "-100", "Ch4", "0", "->"}));
    EXPECT_TRUE(ShowsScreen("chantest_outputs"));

    // A press moves a stick by 20 %: five take the aileron from 0 to 100, two take the throttle
    // from -100 to -60, and one takes the rudder to -20.
    for (const char *k : {"r", "r", "r", "r", "r", "q", "q", "s"}) key(k);  // aileron full, throttle up 40 %, rudder -20 %
    wait(200);
    EXPECT_EQ(ScreenTexts(), (Texts{"Mixer output", "Ch1", "100", "Ch2", "0", "Ch3", "-60", "Ch4", "-20", "->"}));
    EXPECT_TRUE(ShowsScreen("chantest_outputs_moved"));
}

TEST_F(ChannelMonitor, VirtualChannelsInUseFollowTheOutputs) {
    boot_model("name=V\n[channel1]\ntemplate=simple\n[virtchan2]\ntemplate=simple\n"
               "[mixer]\nsrc=AIL\ndest=Virt2\nscalar=50\n");
    open();
    // One step of aileron is 20 %, and the mixer's scalar of 50 halves it to the 10 expected of
    // Virt2. Ch1 has a template but no mixer, so it stays at 0.
    key("r");
    wait(200);
    EXPECT_EQ(ScreenTexts(), (Texts{"Mixer output", "Ch1", "0", "Virt2", "10", "->"}))
        << "the virtual channel's own value, before limits";
}

TEST_F(ChannelMonitor, InputsOfTheTransmitterOnly) {
    struct Case {
        const char *name;
        const char *hardware;
        const char *model;
        // A row holds two bars, hence eight names for four rows.
        Texts first_rows;  // the names of the first four rows
        Texts after;       // the names shown after scrolling to the end
    };
    const Case cases[] = {
        {"StockSwitches", "", "name=S\n", {"AIL", "ELE", "THR", "RUD", "HOLD0", "HOLD1", "FMODE0", "FMODE1"}, {}},
        {"NoStockTwoByTwoAndKnobs", "extra-switches=nostock\nextra-switches=2x2\nextra-switches=potx2\n", "name=S\n",
         {"AIL", "ELE", "THR", "RUD", "AUX4", "AUX5", "SW G0", "SW G1"},
         {"THR", "RUD", "AUX4", "AUX5", "SW G0", "SW G1", "SW H0", "SW H1"}},
        {"PpmInputsFirst", "", "name=P\n[ppm-in]\nmode=extend\nnum_channels=3\n",
         {"PPM1", "PPM2", "PPM3", "AIL", "ELE", "THR", "RUD", "HOLD0"},
         {"ELE", "THR", "RUD", "HOLD0", "HOLD1", "FMODE0", "FMODE1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("hardware.ini", c.hardware);
        boot_model(c.model);
        open();
        key("Right");
        auto names = [] {
            Texts n;
            const Texts t = ScreenTexts();
            // Index 0 is the title and the last entry the arrow; between them names stand at odd
            // indexes with their values after them. Eight bars give 18 texts, so i runs from 1 to
            // 15.
            for (size_t i = 1; i + 1 < t.size(); i += 2) n.push_back(t[i]);
            return n;
        };
        ASSERT_EQ(ScreenTexts().front(), "Stick input");
        EXPECT_EQ(ScreenTexts().back(), "<-");
        EXPECT_EQ(names(), c.first_rows);
        if (c.after.empty()) continue;
        // Ten inputs take five rows and eleven take six, so at most two lie below the first four;
        // three Downs reach the end, and a press there must change nothing.
        for (int i = 0; i < 3; i++) key("Down");
        EXPECT_EQ(names(), c.after);
    }
}

TEST_F(ChannelMonitor, StickInputViewShowsTheRawInputs) {
    write("hardware.ini", "extra-switches=nostock\nextra-switches=2x2\nextra-switches=potx2\n");
    boot();
    open();
    key("Right");
    for (const char *k : {"e", "e", "t", "m"}) key(k);  // elevator +40 %, the first knob +20 %, SW G flipped
    wait(200);
    EXPECT_TRUE(ShowsScreen("chantest_inputs"));
    key("Left");
    EXPECT_EQ(ScreenTexts().front(), "Mixer output");
    key("Left");
    EXPECT_EQ(ScreenTexts().front(), "Mixer output") << "Left again stays";
    key("Right");
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    open();
    EXPECT_EQ(ScreenTexts().front(), "Stick input") << "the view it was left in";
}

TEST_F(ChannelMonitor, ExitGoesBackToTheConfigurationPageWhenOpenedFromThere) {
    boot();
    open(2);
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    open(-1);
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG) << "the argument is kept until another is given";
    open(1);
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

int8_t came_back_with = 0;
void back_here(int8_t arg) { came_back_with = arg; }

TEST_F(ChannelMonitor, ShownOverAnotherPageReturnsToIt) {
    boot_model(STICKS_MODEL);
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, 0), 1);
    // Cleared first, so that the -1 seen below comes from this test's callback, even when tests
    // are repeated in one process.
    came_back_with = 0;
    PAGE_ChantestModal(back_here, 0);
    wait(200);
    // The page underneath stays the current one while the monitor is up.
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    EXPECT_EQ(PAGE_GetModal(), 1);
    EXPECT_EQ(PAGE_ChangeByID(PAGEID_MAIN, 0), 0) << "no page change meanwhile";
    EXPECT_EQ(ScreenTexts().front(), "Mixer output");
    key("Escape");
    EXPECT_EQ(came_back_with, -1);
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
}

}  // namespace
