// The whole firmware through the scenario runner: a mix built in the mixer editor and a limit
// edited from the keys alone, the channel following, and both in the model written at power-off.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/model_ini.h"
#include "support/sim.h"

using namespace orvane_test;

namespace {

// Script lines pressing each key in turn, with a pass of the main loop after each.
std::string keys(std::initializer_list<const char *> names, int times = 1) {
    std::string s;
    for (int i = 0; i < times; i++)
        for (const char *k : names) s += std::string("key ") + k + "\nwait 100\n";
    return s;
}

TEST(MixerSetup, ASimpleMixAndAReversedChannelFromTheKeys) {
    Card card;
    card.copy_bundled_card();  // its theme and fonts
    card.write("tx.ini", "splash_delay=0\n");
    card.write("models/model1.ini", "name=Keys\n[radio]\nprotocol=PPM\nnum_channels=4\n");
    const std::string script =
        "wait 500\n" + keys({"Return", "Return", "Down", "Return"}) +  // main menu, model menu, Mixer
        keys({"Down", "Return"}) +                                     // Ch1's template: the editor
        keys({"Right", "Down", "Down", "Down"}) +                      // Simple; Src (AIL), then its curve
        keys({"Left"}, 7) +                                            // EXPO 0 back to 1-to-1
        keys({"Down"}) + keys({"Left"}, 50) +                          // scale 50
        "lcd " + card.file("editor.png") + "\n" +                      //
        keys({"Up"}, 3) + keys({"Return"}) +                           // Save
        keys({"r", "r"}) +                                             // aileron +40 %
        "print channels\n" +                                           //
        keys({"Up", "Return", "Right"}) +                              // the limit editor: Reversed
        "wait 100\nprint channels\n" +                                 // (written at the next page event)
        keys({"Escape"}) + "quit\n";
    const RunResult r = RunSimProgram({card.path()}, script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "channels: 2000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "channels: -2000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_TRUE(card.exists("editor.png"));

    const auto file = ParseIni(card.read("models/model1.ini"));
    const auto channel = SectionsNamed(file, "channel1");
    ASSERT_EQ(channel.size(), 1u);
    EXPECT_EQ(channel[0].get("reverse"), "1");
    EXPECT_EQ(channel[0].get("template"), "simple");
    const auto mixers = MixersOf(file, "Ch1");
    ASSERT_EQ(mixers.size(), 1u);
    EXPECT_EQ(mixers[0].get("src"), "AIL");
    EXPECT_EQ(mixers[0].get("scalar"), "50");
    EXPECT_FALSE(mixers[0].has("curvetype"));
}

}  // namespace
