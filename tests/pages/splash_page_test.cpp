// The welcome page: how long it shows, what ends it, which pictures it shows.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "gui/gui.h"
#include "gui/label.h"
#include "pages/pages.h"
#include "support/gfx_fixtures.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

// The build line is at the bottom: the rows above it are the same for every build.
constexpr int ROWS_ABOVE_BUILD_LINE = 54;

// Starts the emulated transmitter with a chosen splash_delay and follows which page is current as
// simulated time passes or keys arrive. The settings and the picture are read from the card, so
// the tests write them before boot(). Pictures are checked by counting ink pixels inside and
// outside the rectangle where they belong, while the build text is checked as text because it
// changes between builds.
class Welcome : public PageTest {};

TEST_F(Welcome, ShowsThePictureAndTheBuildForTheConfiguredTime) {
    write("tx.ini", "splash_delay=35\n");
    boot();
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH);
    EXPECT_TRUE(ShowsScreen("welcome", ROWS_ABOVE_BUILD_LINE));
    EXPECT_EQ(ScreenTexts(), Texts{OrvaneVersion});
    // rfind() with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(std::string(OrvaneVersion).rfind("emu_k7zr-v", 0), 0u);
    // The delay is in tenths of a second: 35 is 3.5 s, so this looks just before the end and the
    // next wait goes just past it.
    wait(3150);  // 3.45 s since start
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH);
    wait(350);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(Welcome, AnyButtonEndsItAtOnce) {
    write("tx.ini", "splash_delay=35\n");
    for (const char *k : {"Return", "Escape", "Up", "Right"}) {
        SCOPED_TRACE(k);
        boot();
        ASSERT_EQ(PAGE_GetID(), PAGEID_SPLASH);
        key(k);
        EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "the main page, not what the key does there";
    }
}

TEST_F(Welcome, DelayZeroGoesStraightToTheMainPage) {
    write("tx.ini", "splash_delay=0\n");
    boot();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    EXPECT_EQ(ScreenTexts(), Texts{"Model1"}) << "the main screen of the cleared model: its name alone";
}

TEST_F(Welcome, WaitsWhileADialogIsOpen) {
    write("tx.ini", "splash_delay=10\n");
    boot();
    static GuiLabel box;
    GUI_CreateLabelBox(&box, 10, 10, 50, 20, nullptr, nullptr, nullptr, "dialog");
    // The flag makes a plain label box count as an open dialog. The delay of 1 s runs out during
    // the wait below, yet the page changes only once the box is removed.
    box.header.flags |= OBJ_MODAL;
    wait(3000);
    EXPECT_EQ(PAGE_GetID(), PAGEID_SPLASH);
    GUI_RemoveObj(&box.header);
    wait(200);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

// A black picture of w x h, as the card would hold it; ink on this display.
std::string black_picture(int w, int h) {
    return BitmapFile(BitmapKind::RGB565, std::vector<std::string>(static_cast<size_t>(h), std::string(w, 'K')));
}

TEST_F(Welcome, OnlyAPictureThatLeavesRoomForTheBuildLineIsShown) {
    struct Case {
        const char *name;
        std::string file;  // empty: no file
        int w, h;
        bool shown;
    };
    const Case cases[] = {
        {"126 wide", black_picture(126, 20), 126, 20, true},
        {"127 wide", black_picture(127, 20), 127, 20, false},
        {"51 high", black_picture(60, 51), 60, 51, true},
        {"52 high", black_picture(60, 52), 60, 52, false},
        {"not a bitmap", "not a picture", 0, 0, false},
        {"missing", "", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("tx.ini", "splash_delay=35\n");
        write("media/splash.bmp", c.file);
        // The card keeps its files from one case to the next, so the picture of the case before
        // has to be deleted for this one to have none.
        if (c.file.empty()) remove(card.file("media/splash.bmp").c_str());
        boot();
        ASSERT_EQ(PAGE_GetID(), PAGEID_SPLASH);
        EXPECT_EQ(ScreenTexts(), Texts{OrvaneVersion});
        const std::vector<std::string> screen = this->screen();
        // Centred above the build line (9 pixels high in the shipped theme).
        const int x0 = (128 - c.w) / 2, y0 = (64 - c.h - 9) / 2;
        int inside = 0, outside = 0;
        for (int y = 0; y < ROWS_ABOVE_BUILD_LINE; y++)
            for (int x = 0; x < 128; x++) {
                // For 60 x 51 the corner is (34, 2) and the last row is 52, still above the build
                // line. When no picture is expected, no pixel counts as inside, so any ink at all
                // is a failure.
                const bool in = c.shown && x >= x0 && x < x0 + c.w && y >= y0 && y < y0 + c.h;
                (in ? inside : outside) += screen[y][x] == '#';
            }
        EXPECT_EQ(inside, c.shown ? c.w * c.h : 0);
        EXPECT_EQ(outside, 0);
    }
}

}  // namespace
