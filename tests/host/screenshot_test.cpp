// Screenshots of the window's F12 key: two PNG files beside the card, never over an existing
// file, and a clear message when they cannot be written.
#include "host/screenshot.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "support/png_read.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::PngImage;
using orvane_test::ReadPng;
using orvane_test::Sim;

std::string shoot(int *ok) {
    char message[512];
    *ok = SCREENSHOT_Write(2, message, sizeof message);
    return message;
}

TEST(Screenshot, WritesBothSizesBesideTheCardUnderAFreeNumber) {
    Card folder;  // holds the card's folder; the card is missing, so the LCD shows the USB logo
    folder.write("orvane-screen-001.png", "a file of the pilot's");
    folder.write("orvane-screen-003-x2.png", "another");
    Sim sim(folder.file("k7zr"));
    sim.wait(500);
    char dir[4096];
    ASSERT_TRUE(realpath(folder.path().c_str(), dir));
    const std::string where = std::string(dir) + "/";
    int ok;
    EXPECT_EQ(shoot(&ok), "Screenshot: " + where + "orvane-screen-002.png and orvane-screen-002-x2.png");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(shoot(&ok), "Screenshot: " + where + "orvane-screen-004.png and orvane-screen-004-x2.png")
        << "a number with either file taken is skipped";
    EXPECT_EQ(folder.read("orvane-screen-001.png"), "a file of the pilot's");
    EXPECT_EQ(folder.read("orvane-screen-003-x2.png"), "another");
    EXPECT_FALSE(folder.exists("orvane-screen-003.png"));

    const PngImage small = ReadPng(folder.file("orvane-screen-002.png"));
    const PngImage large = ReadPng(folder.file("orvane-screen-002-x2.png"));
    ASSERT_EQ(small.error, "");
    ASSERT_EQ(large.error, "");
    EXPECT_EQ(small.rows, sim.screen());
    ASSERT_EQ(large.width, 256u);
    ASSERT_EQ(large.height, 128u);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 256; x++) ASSERT_EQ(large.rows[y][x], small.rows[y / 2][x / 2]) << x << "," << y;
}

TEST(Screenshot, SaysWhyItCannotWrite) {
    Card folder;
    const std::string missing = folder.file("no-such-folder");
    Sim sim(missing + "/k7zr");  // nothing beside the card to write into
    sim.wait(500);
    int ok;
    EXPECT_EQ(shoot(&ok), "Screenshot failed: cannot write " + missing + "/orvane-screen-001.png: No such file or directory");
    EXPECT_EQ(ok, 0);
    char message[128];
    EXPECT_EQ(SCREENSHOT_Write(0, message, sizeof message), 0);
    EXPECT_STREQ(message, "Screenshot failed: no scale 0");
}

}  // namespace
