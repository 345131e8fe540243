// Start-up, USB mode and the ways the program ends, on the headless backend.
#include "core/main.h"

#include <gtest/gtest.h>

#include "config/tx.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::MissingDirectory;
using orvane_test::Sim;

// Both corners belong to the box, so 4..122 is 119 columns. The screen is indexed by row first,
// then column.
int ink_count(const std::vector<std::string> &screen, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) n += screen[y][x] == '#';
    return n;
}

int all_ink(const std::vector<std::string> &screen) { return ink_count(screen, 0, 0, 127, 63); }

TEST(Startup, ClearsTheScreenAndKeepsRunning) {
    Card card;
    Sim sim(card.path());
    sim.wait(2000);
    EXPECT_FALSE(sim.ended());
    EXPECT_EQ(all_ink(sim.screen()), 0) << "the cleared screen shows the background";
}

TEST(Startup, PowerKeyDuringStartEndsAtOnceWithoutTouchingTheScreen) {
    Card card;
    Sim sim(card.path());
    // Pressed before any wait, so the key is already down when the firmware first looks at it.
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit(1000));
    EXPECT_EQ(sim.exit_code(), 0);
    EXPECT_EQ(sim.now(), 0u) << "the power key is looked at before the clock's first tick";
    EXPECT_EQ(all_ink(sim.screen()), 128 * 64) << "the screen was never cleared";
}

// The two ways into USB mode: Enter held at the start with a card present, or no card directory at
// all.
struct UsbCase {
    const char *name;
    bool hold_enter;
    bool card_present;
};

class UsbMode : public ::testing::TestWithParam<UsbCase> {};

TEST_P(UsbMode, ShowsTheLogoWaitsForThePowerKeyAndWritesNothing) {
    const UsbCase &c = GetParam();
    Card card;
    card.write("tx.ini", "mode=1\n");
    // Taken before the start, to be compared after the exit: an equal stamp shows that USB mode
    // did not write the settings.
    const std::string before = card.stamp("tx.ini");
    Sim sim(c.card_present ? card.path() : MissingDirectory());
    if (c.hold_enter) sim.press("Return");
    sim.wait(10000);
    ASSERT_FALSE(sim.ended());
    const std::vector<std::string> screen = sim.screen();
    // The logo is 119 x 54, centred: columns 4..122, rows 5..58, on the cleared screen.
    EXPECT_GT(ink_count(screen, 4, 5, 122, 58), 500);
    // The count for the whole screen can equal the count for the logo's box only if no ink lies
    // outside it.
    EXPECT_EQ(all_ink(screen), ink_count(screen, 4, 5, 122, 58)) << "nothing outside the logo";

    sim.release("Return");
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit(1000));
    EXPECT_EQ(sim.exit_code(), 0);
    EXPECT_EQ(card.stamp("tx.ini"), before);
    EXPECT_FALSE(card.exists("models"));
}

INSTANTIATE_TEST_SUITE_P(Startup, UsbMode,
                         ::testing::Values(UsbCase{"EnterHeld", true, true}, UsbCase{"NoCard", false, false}),
                         [](const ::testing::TestParamInfo<UsbCase> &i) { return std::string(i.param.name); });

TEST(PowerOff, EndsWithinAPassWithoutTheShutdownTune) {
    Card card;
    card.make_dir("models");  // the model is saved, so nothing delays the switch-off
    Sim sim(card.path());
    sim.wait(1000);
    const uint32_t pressed = sim.now();
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit(1000));
    EXPECT_EQ(sim.exit_code(), 0);
    // Far below the 700 ms that the shutdown tune would add, so the limit also shows that there
    // was no wait for it.
    EXPECT_LE(sim.now() - pressed, 100u);
}

TEST(PowerOff, StaysAlive700msForTheShutdownTune) {
    Card card;
    card.make_dir("models");  // the model is saved, so nothing delays the switch-off
    Sim sim(card.path());
    sim.wait(1000);
    // Set in memory after the start. The card has no sound.ini, so the wait tested here comes from
    // this setting and not from the length of any notes.
    Transmitter.music_shutdown = 1;
    const uint32_t pressed = sim.now();
    sim.press("\\");
    sim.wait(700);
    // Together with the limit of 800 ms below, this places the end between 700 and 800 ms after
    // the key.
    EXPECT_FALSE(sim.ended());
    ASSERT_TRUE(sim.run_until_exit(1000));
    EXPECT_EQ(sim.exit_code(), 0);
    EXPECT_LE(sim.now() - pressed, 800u);
}

TEST(PowerOff, ShutdownWaitIsWholeAcrossTheClockWrap) {
    Card card;
    card.make_dir("models");  // the model is saved, so nothing delays the switch-off
    // This origin is 4096 ms before the wrap. After the 3800 ms wait 296 ms are left, so the count
    // passes zero during the shutdown wait, where a plain comparison with a wrapped end time would
    // go wrong.
    Sim sim(card.path(), 0xFFFFF000u);
    sim.wait(3800);  // the wrap lies inside the 700 ms wait
    Transmitter.music_shutdown = 1;
    sim.press("\\");
    sim.wait(700);
    EXPECT_FALSE(sim.ended());
    EXPECT_TRUE(sim.run_until_exit(1000));
}

}  // namespace

namespace {
// The window's close box: "Save & Exit" writes what changed, "Exit" discards it; neither plays the
// shutdown tune.
TEST(CloseBox, SaveAndExitWritesExitDiscards) {
    struct Case {
        const char *name;
        // The number handed to SIM_CloseWindow: 0 is "Save & Exit", 1 is "Exit".
        int choice;
        bool saved;
    };
    const Case cases[] = {{"SaveAndExit", 0, true}, {"Exit", 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        card.write("tx.ini", "volume=10\nmusic_shutdown=1\n");
        Sim sim(card.path());
        sim.wait(1000);
        // The card says 10 and only the memory says 3, so volume=3 can appear in the file only if
        // the exit saved it.
        Transmitter.volume = 3;
        const uint32_t closed = sim.now();
        SIM_CloseWindow(c.choice);
        ASSERT_TRUE(sim.run_until_exit(1000));
        EXPECT_EQ(sim.exit_code(), 0);
        // The card turns music_shutdown on, so an exit that honoured it would take at least 700
        // ms.
        EXPECT_LT(sim.now() - closed, 700u) << "no shutdown tune on this path";
        EXPECT_EQ(card.read("tx.ini").find("volume=3\n") != std::string::npos, c.saved) << card.read("tx.ini");
    }
}
}  // namespace
