/*
 * Checks the LCD drawing primitives pixel by pixel against pictures written as text, where '#' is
 * ink and '.' is clear. Most shapes are entries of one table, each drawn on a blank screen and
 * compared with the whole screen, so a stray pixel anywhere fails. Two further tests compare
 * drawings with each other or draw over existing ink. All of them need the screen cleared first,
 * since the primitives add to what is already there.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/lcd_gfx.h"
#include "host/lcd.h"
#include "support/gfx_fixtures.h"
#include "support/sim.h"

namespace {
using orvane_test::CurrentScreen;
using orvane_test::ScreenMatches;
using orvane_test::ScreenWith;
using Rows = std::vector<std::string>;

// Gives each test a reset simulator and a blank screen, so no ink carries over from the test
// before.
class Primitives : public ::testing::Test {
protected:
    void SetUp() override {
        SIM_Reset();
        LCD_Clear(0);
    }
};

// One drawing and the picture it must leave. The lambda is stored and not run while the table is
// built, so it draws only when the loop calls it on a cleared screen.
struct ShapeCase {
    const char *name;
    std::function<void()> draw;
    int x, y;  // where the expected art lies; the rest of the screen stays clear
    // An empty list expects a blank screen, as the zero and negative sizes do.
    Rows art;
};

// Dashes are counted from the start given, not from the screen edge. In dashed_off_left the line
// starts at x = -4 with dashes of 2: gap at -4 and -3, dash at -2 and -1, gap at 0 and 1, then ink
// at 2 and 3, giving "..##..". The entries at the right and bottom edges show the limits, x = 127
// and y = 63.
const ShapeCase shape_cases[] = {
    {"vline", [] { LCD_DrawFastVLine(1, 1, 3, 1); }, 0, 0, {"...", ".#.", ".#.", ".#.", "..."}},
    {"zero_lengths",
     [] {
         // A zero length must draw nothing, not a single pixel, and a rectangle with one zero side
         // must not shrink to a line.
         LCD_DrawFastHLine(1, 1, 0, 1);
         LCD_DrawFastVLine(1, 1, 0, 1);
         LCD_FillRect(1, 1, 0, 4, 1);
         LCD_FillRect(1, 1, 4, 0, 1);
     },
     0, 0, {}},
    {"negative_sizes",
     [] {
         LCD_DrawRect(5, 5, -3, 4, 1);
         LCD_FillRect(5, 5, 3, -4, 1);
         // The 6 by 6 size is valid here; the negative radius alone must suppress the whole shape.
         LCD_DrawRoundRect(5, 5, 6, 6, -1, 1);
         LCD_DrawCircle(5, 5, -2, 1);
         LCD_FillCircle(5, 5, -2, 1);
     },
     0, 0, {}},
    {"rect", [] { LCD_DrawRect(1, 1, 5, 4, 1); }, 0, 0, {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
    {"rect_width_1", [] { LCD_DrawRect(1, 1, 1, 3, 1); }, 0, 0, {"...", ".#.", ".#.", ".#.", "..."}},
    {"rect_height_1", [] { LCD_DrawRect(1, 1, 4, 1, 1); }, 0, 0, {"......", ".####.", "......"}},
    {"fill_rect", [] { LCD_FillRect(1, 1, 3, 2, 1); }, 0, 0, {".....", ".###.", ".###.", "....."}},
    {"dashed_hline", [] { LCD_DrawDashedHLine(0, 10, 8, 2, 1); }, 0, 10, {"..##..##."}},
    {"dashed_hline_leaves_gaps_untouched",
     [] {
         // A line starts with a gap, so the dashes cover x = 2, 3, 6 and 7. Drawn in colour 0 over
         // eight inked pixels they clear just those four, and the ink left at 0, 1, 4 and 5 shows
         // that gaps are skipped, not painted in the opposite colour.
         LCD_FillRect(0, 10, 8, 1, 1);
         LCD_DrawDashedHLine(0, 10, 8, 2, 0);
     },
     0, 10, {"##..##.."}},
    {"dashed_vline", [] { LCD_DrawDashedVLine(1, 0, 6, 3, 1); }, 0, 0, {"...", "...", "...", ".#.", ".#.", ".#.", "..."}},
    {"line_shallow", [] { LCD_DrawLine(0, 0, 5, 2, 1); }, 0, 0, {"##....", "..##..", "....##"}},
    {"line_shallow_right_to_left", [] { LCD_DrawLine(5, 2, 0, 0, 1); }, 0, 0, {"##....", "..##..", "....##"}},
    {"line_steep", [] { LCD_DrawLine(0, 0, 2, 5, 1); }, 0, 0, {"#..", "#..", ".#.", ".#.", "..#", "..#"}},
    {"line_diagonal", [] { LCD_DrawLine(0, 3, 3, 0, 1); }, 0, 0, {"...#", "..#.", ".#..", "#..."}},
    {"circle",
     [] { LCD_DrawCircle(4, 4, 3, 1); },
     0, 0,
     {".........", "...###...", "..#...#..", ".#.....#.", ".#.....#.", ".#.....#.", "..#...#..", "...###...", "........."}},
    {"circle_radius_0", [] { LCD_DrawCircle(1, 1, 0, 1); }, 0, 0, {"...", ".#.", "..."}},
    {"fill_circle",
     [] { LCD_FillCircle(4, 4, 3, 1); },
     0, 0,
     {".........", "...###...", "..#####..", ".#######.", ".#######.", ".#######.", "..#####..", "...###...", "........."}},
    {"circle_helper_lower_right",
     [] { drawCircleHelper(4, 4, 3, CORNER_LOWER_RIGHT, 1); },
     0, 0,
     {".........", ".........", ".........", ".........", ".........", ".......#.", "......#..", ".....#...", "........."}},
    {"round_rect",
     [] { LCD_DrawRoundRect(0, 0, 10, 8, 2, 1); },
     0, 0,
     {".########.", "#........#", "#........#", "#........#", "#........#", "#........#", "#........#", ".########."}},
    {"fill_round_rect",
     [] { LCD_FillRoundRect(0, 0, 10, 8, 2, 1); },
     0, 0,
     {".########.", "##########", "##########", "##########", "##########", "##########", "##########", ".########."}},
    {"triangle_outline",
     [] { LCD_DrawTriangle(0, 0, 4, 0, 0, 4, 1); },
     0, 0, {"#####.", "#..#..", "#.#...", "##....", "#.....", "......"}},
    {"fill_triangle_flat_top",
     [] { LCD_FillTriangle(0, 0, 6, 0, 0, 4, 1); },
     0, 0, {"#######.", "######..", "####....", "###.....", "#.......", "........"}},
    {"fill_triangle_flat_bottom",
     [] { LCD_FillTriangle(2, 0, 0, 4, 6, 4, 1); },
     0, 0, {"..#.....", "..##....", ".####...", ".#####..", "#######.", "........"}},
    {"fill_triangle_both_parts",
     [] { LCD_FillTriangle(1, 5, 0, 0, 4, 2, 1); },
     0, 0, {"#.....", "###...", "#####.", "####..", "###...", ".#....", "......"}},
    {"fill_triangle_one_row", [] { LCD_FillTriangle(5, 3, 1, 3, 3, 3, 1); }, 0, 3, {".#####."}},
    // Partly off the screen: only what falls on it, nothing wrapped to the other edge or row.
    {"fill_rect_off_top_left", [] { LCD_FillRect(-3, -2, 6, 5, 1); }, 0, 0, {"###.", "###.", "###.", "...."}},
    {"hline_off_right", [] { LCD_DrawFastHLine(120, 5, 20, 1); }, 120, 5, {"########"}},
    {"vline_off_bottom", [] { LCD_DrawFastVLine(3, 60, 10, 1); }, 2, 60, {".#.", ".#.", ".#.", ".#."}},
    {"dashed_off_left", [] { LCD_DrawDashedHLine(-4, 20, 10, 2, 1); }, 0, 20, {"..##.."}},
    {"line_off_top_left", [] { LCD_DrawLine(-5, -5, 5, 5, 1); }, 0, 0, {"#.....", ".#....", "..#...", "...#..", "....#.", ".....#"}},
    {"circle_off_left",
     [] { LCD_DrawCircle(0, 10, 3, 1); },
     0, 7, {"##...", "..#..", "...#.", "...#.", "...#.", "..#..", "##..."}},
    {"fill_triangle_off_top",
     [] { LCD_FillTriangle(3, -3, 0, 3, 6, 3, 1); },
     0, 0, {"..###...", ".#####..", ".#####..", "#######.", "........"}},
    {"fill_round_rect_off_bottom_right",
     [] { LCD_FillRoundRect(124, 60, 10, 8, 2, 1); },
     123, 60, {"..###", ".####", ".####", ".####"}},
};

TEST_F(Primitives, DrawExactlyTheirPixels) {
    for (const ShapeCase &c : shape_cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each entry needs its own reset and clear, or the
        // shapes would pile up.
        SIM_Reset();
        LCD_Clear(0);
        c.draw();
        // Compares from the top left corner over the full screen; the art's position is already
        // applied by ScreenWith. A mismatch is reported without stopping, so the remaining shapes
        // still run.
        EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(c.x, c.y, c.art), c.name));
    }
}

TEST_F(Primitives, RoundRectRadiusLimits) {
    LCD_DrawRect(3, 4, 9, 6, 1);
    // The plain rectangle is kept as the reference, so radius 0 must give the same square corners.
    const Rows plain = CurrentScreen();
    LCD_Clear(0);
    LCD_DrawRoundRect(3, 4, 9, 6, 0, 1);
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, plain, "round_rect_r0"));

    // A radius beyond half the height draws the pill of the largest radius that fits.
    LCD_Clear(0);
    // With a height of 6 the largest radius is 3. The filled shape covers rows 4 to 9 and the
    // outline rows 20 to 25, so one screen checks both without overlap.
    LCD_FillRoundRect(3, 4, 9, 6, 3, 1);
    LCD_DrawRoundRect(3, 20, 9, 6, 3, 1);
    const Rows pill = CurrentScreen();
    LCD_Clear(0);
    // Radius 20 exceeds half of either side and must come out the same as radius 3.
    LCD_FillRoundRect(3, 4, 9, 6, 20, 1);
    LCD_DrawRoundRect(3, 20, 9, 6, 20, 1);
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, pill, "round_rect_big_radius"));
}

TEST_F(Primitives, ColourZeroClearsInk) {
    LCD_FillRect(0, 0, 6, 6, 1);
    // Radius 1 clears a plus of five pixels around (2, 2), and the line below clears row 5 from x
    // = 0 to 5, both ends included. The ink around them must survive.
    LCD_FillCircle(2, 2, 1, 0);
    LCD_DrawLine(0, 5, 5, 5, 0);
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {"######", "##.###", "#...##", "##.###", "######", "......"}),
                              "clear_ink"));
}
}  // namespace
