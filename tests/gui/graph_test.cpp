// Bar graphs and XY graphs: every bar and trim kind, the scale ticks, clamping, the grid, the axes,
// the curve, points at the edges and touches.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/display.h"
#include "gui/bargraph.h"
#include "gui/xygraph.h"
#include "host/lcd.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;

const std::string GRAPH_THEME = std::string(FIXTURE_THEME) +
                                "[bargraph]\nbg_color=000000\nfg_color=ffffff\noutline_color=ffffff\n"
                                "[trim]\nbg_color=000000\nfg_color=ffffff\noutline_color=ffffff\n"
                                "[xygraph]\nbg_color=000000\nfg_color=ffffff\ngrid_color=ffffff\n"
                                "axis_color=ffffff\npoint_color=ffffff\noutline_color=ffffff\n";

int32_t value_of(const void *data) { return *static_cast<const int32_t *>(data); }

class Graphs : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        theme(GRAPH_THEME.c_str());
    }
};

// Values 5 of 0..10, beyond max, below min and without a callback.
TEST_F(Graphs, BarsFillFromTheirStartAndClampToTheRange) {
    static GuiBarGraph g[6];
    static const int32_t half = 5, over = 99, under = -7;
    GUI_CreateBarGraph(&g[0], 1, 1, 12, 5, 0, 10, BAR_HORIZONTAL, value_of, &half);
    GUI_CreateBarGraph(&g[1], 1, 7, 12, 5, 0, 10, BAR_HORIZONTAL, value_of, &over);
    GUI_CreateBarGraph(&g[2], 1, 13, 12, 5, 0, 10, BAR_HORIZONTAL, value_of, &under);
    GUI_CreateBarGraph(&g[3], 15, 1, 5, 12, 0, 10, BAR_VERTICAL, value_of, &half);
    GUI_CreateBarGraph(&g[4], 21, 1, 5, 12, 0, 10, BAR_VERTICAL, value_of, &over);
    GUI_CreateBarGraph(&g[5], 27, 1, 5, 12, 0, 10, BAR_VERTICAL, nullptr, nullptr);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "................................",
        ".############..#####.#####.#####",
        ".######.....#..#...#.#####.#...#",
        ".######.....#..#...#.#####.#...#",
        ".######.....#..#...#.#####.#...#",
        ".############..#...#.#####.#...#",
        "...............#...#.#####.#...#",
        ".############..#####.#####.#...#",
        ".############..#####.#####.#...#",
        ".############..#####.#####.#...#",
        ".############..#####.#####.#...#",
        ".############..#####.#####.#...#",
        "...............#####.#####.#####",
        ".############...................",
        ".#..........#...................",
        ".#..........#...................",
        ".#..........#...................",
        ".############...................",
    }, "bargraph_bars"));
}

// The part the bar leaves: the theme's bg_color, or cleared when the bargraph section is transparent.
TEST_F(Graphs, TheRestOfABarIsItsBackgroundColourUnlessTransparent) {
    struct Case {
        const char *bargraph;
        int ink_in_rest;
    };
    const Case cases[] = {
        {"bg_color=ffffff\noutline_color=ffffff\ntransparent=0\n", 4 * 3},
        {"bg_color=ffffff\noutline_color=ffffff\ntransparent=1\n", 0},
        {"bg_color=000000\noutline_color=ffffff\ntransparent=0\n", 0},
    };
    for (const Case &c : cases) {
        theme((std::string(FIXTURE_THEME) + "[bargraph]\n" + c.bargraph).c_str());
        LCD_Clear(0);
        static GuiBarGraph g;
        static const int32_t quarter = 25;
        GUI_CreateBarGraph(&g, 0, 0, 10, 5, 0, 100, BAR_HORIZONTAL, value_of, &quarter);
        GUI_DrawObject(&g.header);
        const std::vector<std::string> s = screen();
        int ink = 0, bar = 0;
        for (int y = 1; y <= 3; y++) {
            bar += s[y].substr(1, 2) == "##";
            for (int x = 3; x <= 8; x++) ink += s[y][x] == '#' && x < 7;
        }
        EXPECT_EQ(bar, 3) << c.bargraph;
        EXPECT_EQ(ink, c.ink_in_rest) << c.bargraph;
        GUI_RemoveObj(&g.header);
    }
}

// Ticks straddle the edges at the centre, and at +-100 on a -125..125 scale only; the marker is 3
// pixels thick at the centre value, else 1. From the top: -125..125 at 0, -10000..10000 at 2000,
// mirrored -125..125 at 60; at the right, vertical -125..125 at 50 and -10000..10000 at 0.
TEST_F(Graphs, TrimsShowTheirScaleAndAMarker) {
    static GuiBarGraph g[5];
    static const int32_t zero = 0, fifth = 2000, sixty = 60, fifty = 50;
    GUI_CreateBarGraph(&g[0], 2, 2, 11, 5, -125, 125, TRIM_HORIZONTAL, value_of, &zero);
    GUI_CreateBarGraph(&g[1], 2, 10, 11, 5, -10000, 10000, TRIM_HORIZONTAL, value_of, &fifth);
    GUI_CreateBarGraph(&g[2], 2, 18, 11, 5, -125, 125, TRIM_INVHORIZONTAL, value_of, &sixty);
    GUI_CreateBarGraph(&g[3], 17, 2, 3, 11, -125, 125, TRIM_VERTICAL, value_of, &fifty);
    GUI_CreateBarGraph(&g[4], 23, 2, 3, 11, -10000, 10000, TRIM_VERTICAL, value_of, &zero);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "...........................",
        "...#...#...#...............",
        "..###########....###...###.",
        "..#...###...#...##.##..#.#.",
        "..#...###...#....#.#...#.#.",
        "..#...###...#....###...#.#.",
        "..###########....#.#...###.",
        "...#...#...#....##.##.#####",
        ".................#.#...###.",
        ".......#.........#.#...#.#.",
        "..###########....#.#...#.#.",
        "..#.....#...#...##.##..#.#.",
        "..#.....#...#....###...###.",
        "..#.....#...#..............",
        "..###########..............",
        ".......#...................",
        "...........................",
        "...#...#...#...............",
        "..###########..............",
        "..#..#......#..............",
        "..#..#......#..............",
        "..#..#......#..............",
        "..###########..............",
        "...#...#...#...............",
    }, "bargraph_trims"));
}

int32_t half_of(int32_t x, const void *) { return x / 2; }
// (0, 0) in the middle and (100, 50) at the top right corner, where the box cuts it.
bool two_points(int32_t *x, int32_t *y, uint8_t i, const void *) {
    static const int32_t px[] = {0, 100}, py[] = {0, 50};
    if (i >= 2) return false;
    *x = px[i];
    *y = py[i];
    return true;
}
bool endless_points(int32_t *x, int32_t *y, uint8_t, const void *) {
    *x = *y = 0;
    return true;
}

// Left: -100..100 by -50..50, a grid line every 50 in x, the axes through zero, y = x / 2 and two
// points. Right: 0..100 by 0..100 without grid: neither grid nor axes.
TEST_F(Graphs, XYGraphDrawsGridAxesCurveAndPointsInsideItsBox) {
    static GuiXYGraph g, h;
    GUI_CreateXYGraph(&g, 2, 2, 21, 11, -100, -50, 100, 50, 50, 0, half_of, two_points, nullptr, nullptr);
    GUI_CreateXYGraph(&h, 30, 2, 21, 11, 0, 0, 100, 100, 0, 0, half_of, nullptr, nullptr, nullptr);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "......................................................",
        "......................................................",
        "..#####################.......#####################...",
        "..#....#....#....#..###.......#...................#...",
        "..#....#....#....###.##.......#...................#...",
        "..#....#....#...##....#.......#...................#...",
        "..#....#..######.#....#.......#...................#...",
        "..#....#..#####..#....#.......#...................#...",
        "..#####################.......#...............#####...",
        "..#....########..#....#.......#...........####....#...",
        "..#...##..#####..#....#.......#.......####........#...",
        "..#.##.#....#....#....#.......#....###............#...",
        "..#####################.......#####################...",
        "......................................................",
    }, "xygraph"));
}

// A curve beyond the range runs along the box's edge; a point list that never ends is cut short.
TEST_F(Graphs, XYGraphKeepsToItsBox) {
    static GuiXYGraph g;
    GUI_CreateXYGraph(&g, 10, 10, 20, 10, -10, -10, 10, 10, 0, 0,
                      [](int32_t x, const void *) -> int32_t { return x * 1000; }, endless_points, nullptr, nullptr);
    GUI_DrawScreen();
    const std::vector<std::string> s = screen();
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 128; x++) {
            if (s[y][x] == '#') {
                EXPECT_TRUE(x >= 10 && x < 30 && y >= 10 && y < 20) << x << "," << y;
            }
        }
    }
}

struct Touch {
    int32_t x = 0, y = 0;
    int calls = 0;
    bool take = true;
};
bool record_touch(int32_t x, int32_t y, const void *data) {
    Touch *t = const_cast<Touch *>(static_cast<const Touch *>(data));
    t->x = x;
    t->y = y;
    t->calls++;
    return t->take;
}

// A touch becomes graph values (each pixel stands for the lowest values it covers: the top left
// pixel of a 20-row graph of -100..100 is x -100, y 90); taken, it redraws the graph.
TEST_F(Graphs, XYGraphTouchGivesGraphValues) {
    static GuiXYGraph g, plain;
    static Touch t;
    t = Touch{};
    GUI_CreateXYGraph(&plain, 0, 0, 8, 8, 0, 0, 7, 7, 0, 0, half_of, nullptr, nullptr, nullptr);
    GUI_CreateXYGraph(&g, 10, 10, 50, 20, -100, -100, 100, 100, 0, 0, half_of, nullptr, record_touch, &t);
    GUI_DrawScreen();
    const GuiPoint corner{10, 10}, centre{35, 20}, outside{2, 2};
    EXPECT_TRUE(GUI_CheckTouch(&corner, 0));
    GUI_TouchRelease();
    EXPECT_EQ(t.x, -100);
    EXPECT_EQ(t.y, 90);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&g.header));
    refresh();
    EXPECT_TRUE(GUI_CheckTouch(&centre, 0));
    GUI_TouchRelease();
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, -10);
    t.take = false;
    refresh();
    EXPECT_FALSE(GUI_CheckTouch(&centre, 0));
    GUI_TouchRelease();
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&g.header));
    EXPECT_FALSE(GUI_CheckTouch(&outside, 0));  // a graph without a touch callback takes none
    EXPECT_EQ(t.calls, 3);
}
}  // namespace
