// Text selectors: the plates, the press state machine driven by real button events, the helper.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/textsel.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;

// What the selectors' callbacks saw.
struct Calls {
    // Step 0 never gets in here, since value() filters it out; a call that merely asks for the
    // text leaves the list empty.
    std::vector<int> steps;
    int actions = 0;
    std::vector<int> inputs;
};
// Global because the selectors take plain function pointers; every test shares it, so SetUp has to
// clear it.
Calls calls;

// Doubles as text source and recorder. The fixed "12" is part of the picture in Plates, so another
// text here means redrawing that picture.
const char *value(GuiObject *, int8_t step, void *) {
    if (step) calls.steps.push_back(step);
    return "12";
}
void action(GuiObject *, void *) { calls.actions++; }
void input(GuiObject *, int source, int32_t, void *) { calls.inputs.push_back(source); }

class Selectors : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        calls = Calls{};
    }
    // GoogleTest builds a new fixture for each test, so these start zeroed every time, unlike the
    // global calls.
    GuiTextSelect plain{}, pressable{}, focused{}, disabled{};
};

// Left to right: not pressable (centred), pressable (rounded box), focused, disabled (no arrows).
TEST_F(Selectors, Plates) {
    // Each plate is 20 wide and starts 22 after the one before, which leaves two empty columns
    // between them. A box sits 4 columns inside its plate to make room for the arrows: the one at
    // 23 spans columns 27 to 38.
    GUI_CreateTextSelectPlate(&plain, 1, 1, 20, 9, nullptr, nullptr, value, nullptr);
    GUI_CreateTextSelectPlate(&pressable, 23, 1, 20, 9, nullptr, action, value, nullptr);
    GUI_CreateTextSelectPlate(&focused, 45, 1, 20, 9, nullptr, action, value, nullptr);
    GUI_CreateTextSelectPlate(&disabled, 67, 1, 20, 9, nullptr, action, value, nullptr);
    // Disabling takes the arrows away but keeps the box and its text, at the same inset: 67 + 4 =
    // 71.
    GUI_TextSelectEnable(&disabled, 0);
    GUI_SetSelected(&focused.header);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "..........................................................................................",
        "............................##########............##########............##########........",
        "...........................#..........#..........############..........#..........#.......",
        "...#.....#..##....#......##....#..##...##......######.##..#####.......#....#..##...#......",
        "..#.....##....#....#....#.#...##....#..#.#....#.####..####.###.#......#...##....#..#......",
        ".#.......#...#......#..#..#....#...#...#..#..#..#####.###.####..#.....#....#...#...#......",
        "..#......#..#......#....#.#....#..#....#.#....#.#####.##.#####.#......#....#..#....#......",
        "...#....###.###...#......##...###.###..##......#####...#...####.......#...###.###..#......",
        "...........................#..........#..........############..........#..........#.......",
        "............................##########............##########............##########........",
        "..........................................................................................",
    }, "selector_plates"));
    // The style follows from the press callback alone: nullptr gave the centred label, action the
    // box.
    EXPECT_EQ(plain.desc.style, LABEL_STYLE_CENTER);
    EXPECT_EQ(pressable.desc.style, LABEL_STYLE_BOX);
}

TEST_F(Selectors, ShortLeftAndRightStepOnceAtTheRelease) {
    GUI_CreateTextSelectPlate(&plain, 0, 0, 30, 9, nullptr, nullptr, value, nullptr);
    GUI_SetSelected(&plain.header);
    press("Right");
    // 200 ms is well short of the first repeat at 500 ms, so nothing may be reported while the
    // button is still down.
    wait(200);
    EXPECT_TRUE(calls.steps.empty());
    release("Right");
    wait(100);
    key("Left");
    EXPECT_EQ(calls.steps, (std::vector<int>{1, -1}));
}

// Held for a second: a big step at each repeat (the first after 500 ms), none more at the release.
TEST_F(Selectors, HeldRightStepsBigAndTheReleaseAddsNothing) {
    GUI_CreateTextSelectPlate(&plain, 0, 0, 30, 9, nullptr, nullptr, value, nullptr);
    GUI_SetSelected(&plain.header);
    key("Right", 1000);
    // A range instead of an exact count, so the test does not hang on the precise repeat rate. A
    // short step added by the release would show up as a 1 among the 2s.
    ASSERT_GE(calls.steps.size(), 4u);
    EXPECT_LE(calls.steps.size(), 6u);
    for (int s : calls.steps) EXPECT_EQ(s, 2);
    // Without this the steps of 2 from Right would fail the check for -2 below.
    calls.steps.clear();
    key("Left", 1000);
    ASSERT_GE(calls.steps.size(), 4u);
    for (int s : calls.steps) EXPECT_EQ(s, -2);
    EXPECT_EQ(objTOUCHED, nullptr);
}

TEST_F(Selectors, EnterRunsTheActionOnlyWhenThereIsOne) {
    GUI_CreateTextSelectPlate(&plain, 0, 0, 30, 9, nullptr, nullptr, value, nullptr);
    GUI_CreateTextSelectPlate(&pressable, 0, 10, 30, 9, nullptr, action, value, nullptr);
    GUI_SetSelected(&plain.header);
    key("Return");
    EXPECT_EQ(calls.actions, 0);
    // Return on a selector without an action must not leave it marked as touched.
    EXPECT_EQ(objTOUCHED, nullptr);
    GUI_SetSelected(&pressable.header);
    press("Return");
    wait(100);
    EXPECT_EQ(calls.actions, 0);  // at the release
    release("Return");
    wait(100);
    EXPECT_EQ(calls.actions, 1);
    // The action callback stays set; just the press is switched off, so the count has to remain at
    // 1.
    GUI_TextSelectEnablePress(&pressable, 0);
    key("Return");
    EXPECT_EQ(calls.actions, 1);
    EXPECT_TRUE(calls.steps.empty());
}

// A disabled selector ignores its arrows, without taking them for its action either.
TEST_F(Selectors, DisabledIgnoresLeftAndRight) {
    GUI_CreateTextSelectPlate(&pressable, 0, 0, 30, 9, nullptr, action, value, nullptr);
    GUI_TextSelectEnable(&pressable, 0);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&pressable));
    GUI_SetSelected(&pressable.header);
    key("Right");
    // 800 ms is past the first repeat, so the big steps are tried as well as the short one of the
    // line above.
    key("Left", 800);
    EXPECT_TRUE(calls.steps.empty());
    EXPECT_EQ(calls.actions, 0);
    key("Return");
    // Disabling stops the stepping only: Return still reaches the action.
    EXPECT_EQ(calls.actions, 1);
}

TEST_F(Selectors, OnlyAFocusedSourceSelectorTakesInputs) {
    GUI_CreateTextSourcePlate(&plain, 0, 0, 30, 9, nullptr, nullptr, value, input, nullptr);
    GUI_CreateTextSelectPlate(&pressable, 0, 10, 30, 9, nullptr, action, value, nullptr);
    GUI_HandleInput(3, 10000);
    GUI_SetSelected(&plain.header);
    // Clears the redraw that the change of focus asked for, so the flag checked below can only
    // come from the input.
    refresh();
    GUI_HandleInput(3, 10000);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&plain.header));
    GUI_SetSelected(&pressable.header);
    GUI_HandleInput(4, 10000);
    // Three inputs were sent and one arrives: the 3 given while plain had the focus. The 4 went to
    // a focused selector that was made without an input callback.
    EXPECT_EQ(calls.inputs, (std::vector<int>{3}));
}

struct HelperCase {
    const char *name;
    int32_t value, min, max;
    // The sign is the direction and the size picks the step: 1 for small, 2 for big, 0 for none.
    int8_t dir;
    // The small step is also the unit that results are rounded to, even when dir is 0.
    uint32_t small, big;
    int32_t result;
};
// Worked rows: 7 + 5 = 12, whose nearest multiple of 5 is 10. 95 + 10 = 105 is cut to 100. 99
// would round to 100, past its max of 99, so it stays. 2147483600 + 100 does not fit in an
// int32_t, so the sum must not wrap before it is limited.
const HelperCase helper_cases[] = {
    {"big step clamped to max", 95, 0, 100, 2, 1, 10, 100},
    {"rounded to the small step", 7, 0, 100, 1, 5, 50, 10},
    {"at max nothing is added", 100, 0, 100, 1, 1, 10, 100},
    {"at min nothing is taken", -100, -100, 100, -2, 1, 10, -100},
    {"small step down", 0, -100, 100, -1, 1, 10, -1},
    {"big step down", 0, -100, 100, -2, 1, 10, -10},
    {"big step clamped to min", -95, -100, 100, -2, 1, 10, -100},
    {"no step keeps the value", 42, 0, 100, 0, 1, 10, 42},
    {"no step still rounds", 42, 0, 100, 0, 5, 10, 40},
    {"negative values round to the nearest multiple", -7, -100, 100, -1, 5, 10, -10},
    {"rounding does not pass a limit", 99, 0, 99, 0, 5, 10, 99},
    {"no overflow near the 32-bit limit", 2147483600, 0, 2147483647, 2, 1, 100, 2147483647},
};

TEST(TextSelectHelper, Cases) {
    for (const HelperCase &c : helper_cases) {
        // 2 is neither of the expected answers, so a helper that forgets to write the flag fails,
        // also where nothing changes.
        uint8_t changed = 2;
        EXPECT_EQ(GUI_TextSelectHelper(c.value, c.min, c.max, c.dir, c.small, c.big, &changed), c.result) << c.name;
        // The flag reports a different value, not a step: 42 rounded to 40 with dir 0 counts as
        // changed, while 100 stepped up at its max does not.
        EXPECT_EQ(changed, c.result != c.value) << c.name;
    }
    EXPECT_EQ(GUI_TextSelectHelper(5, 0, 10, 1, 1, 2), 6);  // changed may be left out
}
}  // namespace
