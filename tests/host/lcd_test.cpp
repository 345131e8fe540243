/*
 * Checks the emulated display and the key map through the same calls the program and the window
 * use. The display tests open a drawing window, feed it pixels one at a time and compare a cut-out
 * of the screen as text, '#' for a set pixel and '.' for a clear one. The key tests send key
 * presses and releases and read back buttons, sticks, knobs, switch counters and the power switch.
 * All of this state is global, so each test starts from SIM_Reset.
 */
#include "host/lcd.h"

#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/inputs.h"
#include "host/power.h"
#include "support/sim.h"

namespace {

class Lcd : public ::testing::Test {
protected:
    void SetUp() override {
        SIM_Reset();
        LCD_Clear(0);
    }
    // Cuts w by h characters out of the screen text with the top left corner at x, y. The rows
    // must lie on the screen, as all[r] is not range checked. Tests ask for a margin around the
    // window so that stray pixels show.
    static std::vector<std::string> rows(int x, int y, int w, int h) {
        const std::vector<std::string> all = orvane_test::CurrentScreen();
        std::vector<std::string> out;
        for (int r = y; r < y + h; r++) out.push_back(all[r].substr(x, w));
        return out;
    }
};

TEST_F(Lcd, WindowFillsTopDownAndWrapsAtItsRightEdge) {
    // Both corners belong to the window: columns 2 to 4, rows 1 to 2. Pixels 1 0 1 fill row 1,
    // then 0 1 1 fill row 2.
    LCD_DrawStart(2, 1, 4, 2, DRAW_NWSE);
    for (uint16_t c : {1, 0, 1, 0, 1, 1}) LCD_DrawPixel(c);
    LCD_DrawStop();
    EXPECT_EQ(rows(0, 0, 6, 4), (std::vector<std::string>{"......", "..#.#.", "...##.", "......"}));
}

TEST_F(Lcd, BottomUpWindowStartsAtItsLastRow) {
    // Rows go upwards but columns still go left to right: 1 1 lands on row 2, 1 0 on row 1, 0 1 on
    // row 0.
    LCD_DrawStart(0, 0, 1, 2, DRAW_SWNE);
    for (uint16_t c : {1, 1, 1, 0, 0, 1}) LCD_DrawPixel(c);
    EXPECT_EQ(rows(0, 0, 3, 3), (std::vector<std::string>{".#.", "#..", "##."}));
}

TEST_F(Lcd, RowsAreNotBoundedByTheWindowBottom) {
    // A window one column wide moves to the next row after each pixel, so three pixels reach row 2
    // although the window ends at row 0.
    LCD_DrawStart(0, 0, 0, 0, DRAW_NWSE);
    for (int i = 0; i < 3; i++) LCD_DrawPixel(1);
    EXPECT_EQ(rows(0, 0, 1, 4), (std::vector<std::string>{"#", "#", "#", "."}));
}

TEST_F(Lcd, PixelsOffTheScreenAreDroppedButTheCursorAdvances) {
    // A window wider than the screen wraps at its own right edge, not at column 127.
    LCD_DrawStart(126, 0, 129, 1, DRAW_NWSE);
    // Four columns, 126 to 129, take eight pixels in two rows, with columns 128 and 129 dropped.
    // Wrapping at column 127 would have filled four rows.
    for (int i = 0; i < 8; i++) LCD_DrawPixel(1);
    EXPECT_EQ(rows(124, 0, 4, 3), (std::vector<std::string>{"..##", "..##", "...."}));
    EXPECT_EQ(rows(0, 0, 2, 2), (std::vector<std::string>{"..", ".."})) << "nothing wraps to the left edge";
    LCD_DrawStart(0, 63, 1, 64, DRAW_NWSE);
    // The first two pixels fill row 63, the last one; the other two fall on row 64 and vanish.
    for (int i = 0; i < 4; i++) LCD_DrawPixel(1);
    EXPECT_EQ(rows(0, 63, 3, 1), (std::vector<std::string>{"##."}));
}

TEST_F(Lcd, UnknownDirectionKeepsTheRowState) {
    LCD_DrawStart(0, 5, 0, 9, DRAW_SWNE);  // cursor row 9, moving up
    LCD_DrawStart(3, 0, 3, 0, 7);          // sets x only
    LCD_DrawPixel(1);
    LCD_DrawPixel(1);
    // The pixels land on row 9 and then row 8, in column 3 from the second call.
    EXPECT_EQ(rows(3, 8, 1, 2), (std::vector<std::string>{"#", "#"}));
}

TEST_F(Lcd, DrawPixelXYDrawsAtThePoint) {
    LCD_DrawPixelXY(10, 20, 1);
    LCD_DrawPixelXY(11, 20, 0);
    EXPECT_EQ(rows(9, 20, 3, 1), (std::vector<std::string>{".#."}));
}

TEST_F(Lcd, ClearPaintsTheBackgroundGrey) {
    const uint8_t *fb = HOST_Framebuffer();
    for (int i = 0; i < HOST_LCD_WIDTH * HOST_LCD_HEIGHT * 3; i++) ASSERT_EQ(fb[i], HOST_BACKGROUND);
    LCD_DrawPixelXY(0, 0, 0xffff);
    EXPECT_EQ(fb[0], 0x00);
    EXPECT_EQ(fb[1], 0x00);
    EXPECT_EQ(fb[2], 0x00);
}

// The key map, as the window hands keys over.
TEST(KeyMap, SticksButtonsSwitchesAndPower) {
    SIM_Reset();
    set_stick_positions();
    // Later checks are relative to this value, because the throttle stick does not start centred.
    const int32_t left_v = LCD_AnalogPosition(ANALOG_LEFT_V);
    HOST_KeyDown("a", 'a', 0);
    EXPECT_EQ(LCD_AnalogPosition(ANALOG_LEFT_V), left_v - 1) << "a moves the left stick down";
    HOST_KeyDown("A", 'a', 1);
    EXPECT_EQ(ScanButtons(), 1u) << "Shift+A is the TRIMLV- button";
    EXPECT_EQ(LCD_AnalogPosition(ANALOG_LEFT_V), left_v - 1) << "and does not move the stick";
    HOST_KeyUp("A", 'a', 1);
    EXPECT_EQ(ScanButtons(), 0u);

    HOST_KeyDown("", HOST_KEY_UP, 0);
    EXPECT_EQ(ScanButtons(), 1u << 11);
    HOST_KeyDown("\r", HOST_KEY_RETURN, 0);
    EXPECT_EQ(ScanButtons(), (1u << 11) | (1u << 12));
    HOST_KeyUp("", HOST_KEY_UP, 0);
    HOST_KeyUp("\r", HOST_KEY_RETURN, 0);
    HOST_KeyDown("\033", HOST_KEY_ESCAPE, 0);
    EXPECT_EQ(ScanButtons(), 1u << 13);
    HOST_KeyUp("\033", HOST_KEY_ESCAPE, 0);

    // More presses than the knob has steps: it stops at 10, and below at 0, instead of wrapping.
    for (int i = 0; i < 20; i++) HOST_KeyDown("t", 't', 0);
    EXPECT_EQ(LCD_AnalogPosition(ANALOG_KNOB1), 10);
    for (int i = 0; i < 20; i++) HOST_KeyDown("g", 'g', 0);
    EXPECT_EQ(LCD_AnalogPosition(ANALOG_KNOB1), 0);

    for (int i = 0; i < 5; i++) HOST_KeyDown("c", 'c', 0);
    EXPECT_EQ(LCD_SwitchCounter(SWKEY_C), 5);
    HOST_KeyDown("c", 'c', 0);
    // The counter runs from 0 to 5. Six divides by both two and three, so the wrap suits switches
    // with either number of positions.
    EXPECT_EQ(LCD_SwitchCounter(SWKEY_C), 0) << "six presses are a whole number of turns";

    EXPECT_EQ(HOST_KeyDown("p", 'p', 0), 0) << "unmapped keys do nothing";
    EXPECT_EQ(PWR_CheckPowerSwitch(), 0);
    HOST_KeyDown("'", '\'', 0);
    EXPECT_EQ(PWR_CheckPowerSwitch(), 1);
}

TEST(KeyMap, LettingShiftGoFirstStillReleasesTheTrimButton) {
    SIM_Reset();
    HOST_KeyDown("R", 'r', 1);
    EXPECT_EQ(ScanButtons(), 1u << 7);
    // The release arrives as a plain r without Shift, so it has to be matched by key and not by
    // the Shift state, or the button would stay pressed.
    HOST_KeyUp("r", 'r', 0);
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST(KeyMap, BackslashIsThePowerKey) {
    SIM_Reset();
    HOST_KeyDown("\\", '\\', 0);
    EXPECT_EQ(PWR_CheckPowerSwitch(), 1);
}

}  // namespace
