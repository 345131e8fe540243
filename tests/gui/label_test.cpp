// Labels, buttons, rectangles and images: how each is drawn, focused and not, and what they do.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/display.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/rect.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;
using Rows = std::vector<std::string>;

// Returns a copy of the default label descriptor with just the style replaced, so font and colours
// follow the configuration. A test may change further fields of the result without touching the
// shared Display table.
LabelDesc Style(uint32_t style) {
    LabelDesc d = Display.label[LABEL_DEFAULT];
    d.style = style;
    return d;
}

// The callbacks are plain functions without a context of their own, so they report through these
// globals. Types are kept in the order they arrive, which lets a test tell a press from the
// release that follows it.
std::vector<int8_t> presses;
void record_press(GuiObject *, int8_t type, const void *) { presses.push_back(type); }
int button_presses;
void count_button(GuiObject *, const void *) { button_presses++; }

class Labels : public GuiTest {
protected:
    // The globals outlive a single test, so each test starts by emptying them; otherwise the
    // counts would depend on which tests ran before.
    void SetUp() override {
        GuiTest::SetUp();
        presses.clear();
        button_presses = 0;
    }
};

// Styles 0..10 from the left, each in a 10 x 9 box with the text "A": the first row as drawn, the
// second focused.
TEST_F(Labels, EachStyleFocusedAndNot) {
    // Relies on the style constants being consecutive, because the value is also the column
    // number: style 0 starts at x = 1 and style 10 at x = 111, ending at x = 120. Boxes are 10
    // wide at a step of 11, so one dark column separates them; the rows start at y = 1 and y = 11.
    for (uint32_t style = LABEL_STYLE_NONE; style <= LABEL_STYLE_BRACKET; style++) {
        const LabelDesc d = Style(style);
        // The helper paints at once and needs no object, so focus is simply its last argument. In
        // the unfocused centred box, which starts at x = 12, the letter covers x = 16 to 18, and
        // the 5 rows of text in a height of 9 leave 2 rows above and 2 below.
        GUI_DrawLabelHelper(1 + 11 * static_cast<int>(style), 1, 10, 9, "A", &d, false);
        GUI_DrawLabelHelper(1 + 11 * static_cast<int>(style), 11, 10, 9, "A", &d, true);
    }
    //  none       center     fill       outline    underline  squarebox  inverted   left       right      box        bracket
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "..........................................................................................................................",
        "........................................................##########.##########.........................######.....#....#...",
        "........................................................#........#.##########........................#......#...#......#..",
        "...#.............#..........#..........#......#.........#....#...#.#####.####...#..............#....#....#...#.#....#...#.",
        "..#.#...........#.#........#.#........#.#....#.#........#...#.#..#.####.#.###..#.#............#.#...#...#.#..#.#...#.#..#.",
        "..###...........###........###........###....###........#...###..#.####...###..###............###...#...###..#.#...###..#.",
        "..#.#...........#.#........#.#........#.#....#.#........#...#.#..#.####.#.###..#.#............#.#...#...#.#..#.#...#.#..#.",
        "..#.#...........#.#........#.#........#.#....##########.#...#.#..#.####.#.###..#.#............#.#...#...#.#..#.#...#.#..#.",
        "........................................................#........#.##########........................#......#...#......#..",
        "........................................................##########.##########.........................######.....#....#...",
        "..........................................................................................................................",
        ".##########.##########.##########.##########.##########.##########.##########.##########.##########...######.....######...",
        ".##########.##########.##########.##########.##########.##########.##########.##########.##########..########...########..",
        ".##.#######.#####.####.#####.####.#####.####.#.########.#####.####.#####.####.##.#######.######.###.#####.####.#####.####.",
        ".#.#.######.####.#.###.####.#.###.####.#.###..#.#######.####.#.###.####.#.###.#.#.######.#####.#.##.####.#.###.####.#.###.",
        ".#...######.####...###.####...###.####...###....#######.####...###.####...###.#...######.#####...##.####...###.####...###.",
        ".#.#.######.####.#.###.####.#.###.####.#.###..#.#######.####.#.###.####.#.###.#.#.######.#####.#.##.####.#.###.####.#.###.",
        ".#.#.######.####.#.###.####.#.###.####.#.###..#.#######.####.#.###.####.#.###.#.#.######.#####.#.##.####.#.###.####.#.###.",
        ".##########.##########.##########.##########.##########.##########.##########.##########.##########..########...########..",
        ".##########.##########.##########.##########.##########.##########.##########.##########.##########...######.....######...",
        "..........................................................................................................................",
    }, "label_styles"));
}

// The underline in the previous test lies on the last row of the text, not on the bottom of the
// box. Here the fill covers the whole box instead, and the letter is cut out of it in the font
// colour.
TEST_F(Labels, FilledStylesUseTheFillColourAndATallBoxGetsItsBracketsAcross) {
    LabelDesc fill = Style(LABEL_STYLE_FILL), square = Style(LABEL_STYLE_SQUAREBOX);
    // The default colours show no filled block for LABEL_STYLE_FILL, so both colours are set by
    // hand: 0xffff comes out lit and 0 dark. In a 7 x 7 box the letter then takes columns 2 to 4
    // and rows 1 to 5.
    fill.fill_color = square.fill_color = 0xffff;
    fill.font_color = square.font_color = 0;
    GUI_DrawLabelHelper(0, 0, 7, 7, "A", &fill, false);
    GUI_DrawLabelHelper(8, 0, 7, 7, "A", &square, false);
    const LabelDesc bracket = Style(LABEL_STYLE_BRACKET);
    // The box is higher than it is wide, 6 x 13, so the brackets lie along the top and bottom
    // edges, in rows 0 to 2 and 10 to 12. In the 10 x 9 boxes of the style test they stand at the
    // left and right.
    GUI_DrawLabelHelper(16, 0, 6, 13, "", &bracket, false);
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "#######.#######...##..",
        "###.###.###.###..#..#.",
        "##.#.##.##.#.##.#....#",
        "##...##.##...##.......",
        "##.#.##.##.#.##.......",
        "##.#.##.##.#.##.......",
        "#######.#######.......",
        "......................",
        "......................",
        "......................",
        "................#....#",
        ".................#..#.",
        "..................##..",
    }, "label_filled"));
}

// A label sized 0 takes the text's size (width + 1) and no frame; an underlined one keeps its line;
// a text wider than its box starts at x + 1 and is not cut.
TEST_F(Labels, SizeZeroTakesTheTextsSize) {
    // The GUI draws these later without being handed them again, so it works on the caller's
    // objects. Static storage keeps them valid after the test body has returned.
    static GuiLabel centred, underlined, wide;
    const LabelDesc center = Style(LABEL_STYLE_CENTER), underline = Style(LABEL_STYLE_UNDERLINE);
    // Each letter advances 4 columns, so "AB" is 8 wide and the label becomes 9 x 5. This is the
    // one label here with a callback, because it has to take the focus further down.
    GUI_CreateLabelBox(&centred, 1, 1, 0, 0, &center, nullptr, record_press, "AB");
    GUI_CreateLabelBox(&underlined, 20, 1, 0, 0, &underline, nullptr, nullptr, "AB");
    // Four letters need 16 columns but the box has 6. The text starts at x = 41 and its last
    // letter ends at x = 55, well past the box's right edge at x = 45.
    GUI_CreateLabelBox(&wide, 40, 1, 6, 7, &center, nullptr, nullptr, "ABCD");
    // The style is changed in the label's own descriptor; the one passed in is const and stays as
    // it was.
    EXPECT_EQ(centred.desc.style, LABEL_STYLE_NONE);
    EXPECT_EQ(underlined.desc.style, LABEL_STYLE_UNDERLINE);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "........................................................",
        "...#..##.............#..##..............................",
        "..#.#.#.#...........#.#.#.#...............#..##...##.##.",
        "..###.##............###.##...............#.#.#.#.#...#.#",
        "..#.#.#.#...........#.#.#.#..............###.##..#...#.#",
        "..#.#.##............#########............#.#.#.#.#...#.#",
        ".........................................#.#.##...##.##.",
        "........................................................",
    }, "label_size0"));
    // Focus inverts the whole box, which makes its size visible: columns 1 to 9 and rows 1 to 5,
    // the 9 x 5 worked out from the text.
    GUI_SetSelected(&centred.header);
    refresh();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "...........",
        ".##.##..##.",
        ".#.#.#.#.#.",
        ".#...#..##.",
        ".#.#.#.#.#.",
        ".#.#.#..##.",
        "...........",
    }, "label_size0_focused"));
}

TEST_F(Labels, AFocusedLabelIsPressedWithEnterAndActsOnTheRelease) {
    static GuiLabel item, plain;
    const LabelDesc d = Style(LABEL_STYLE_NONE);
    GUI_CreateLabelBox(&plain, 0, 0, 40, 7, &d, nullptr, nullptr, "A");
    GUI_CreateLabelBox(&item, 0, 10, 40, 7, &d, nullptr, record_press, "B");
    // A label without a press callback cannot take the focus, so only the second one can be
    // selected and receive Enter.
    EXPECT_FALSE(GUI_IsSelectable(&plain.header));
    GUI_SetSelected(&item.header);
    // Press and release are sent separately, with a wait after each so the GUI can handle it, to
    // show that the callback runs for both. A callback that should act once per stroke has to look
    // at the type and choose one of them.
    press("Return");
    wait(100);
    EXPECT_EQ(presses, (std::vector<int8_t>{TOUCH_PRESS}));
    release("Return");
    wait(100);
    EXPECT_EQ(presses, (std::vector<int8_t>{TOUCH_PRESS, TOUCH_RELEASE}));
    // The release also ends the hold: no object is left marked as touched.
    EXPECT_EQ(objTOUCHED, nullptr);
}

TEST_F(Labels, ANewDescriptorRedrawsOnlyWhenItDiffers) {
    static GuiLabel l;
    LabelDesc d = Style(LABEL_STYLE_CENTER);
    GUI_CreateLabelBox(&l, 0, 0, 20, 7, &d, nullptr, nullptr, "A");
    // Creating the label leaves a redraw pending. The refresh settles it, so the flag tested below
    // can only come from GUI_SetLabelDesc.
    refresh();
    d.style = LABEL_STYLE_INVERTED;
    // The same address is passed at creation and in both later calls, yet this one is noticed. The
    // comparison is therefore between the contents and what the label holds, not between pointers.
    GUI_SetLabelDesc(&l, &d);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&l.header));
    refresh();
    GUI_SetLabelDesc(&l, &d);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&l.header));
}

// Plates left to right: enabled, focused, disabled (no frame, but still pressed).
TEST_F(Labels, ButtonPlates) {
    static GuiButton plain, focused, disabled;
    GUI_CreateButtonPlateText(&plain, 1, 1, 12, 9, nullptr, nullptr, count_button, "A");
    GUI_CreateButtonPlateText(&focused, 15, 1, 12, 9, nullptr, nullptr, count_button, "A");
    GUI_CreateButtonPlateText(&disabled, 29, 1, 12, 9, nullptr, nullptr, count_button, "A");
    // Both states are set before the single draw, so one picture shows all three plates. Disabling
    // takes away the frame but leaves the text.
    GUI_ButtonEnable(&disabled, 0);
    GUI_SetSelected(&focused.header);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "...........................................",
        "...########......########..................",
        "..#........#....##########.................",
        ".#..........#..############................",
        ".#.....#....#..######.#####........#.......",
        ".#....#.#...#..#####.#.####.......#.#......",
        ".#....###...#..#####...####.......###......",
        ".#....#.#...#..#####.#.####.......#.#......",
        "..#...#.#..#....####.#.###........#.#......",
        "...########......########..................",
        "...........................................",
    }, "button_plates"));

    // Disabling does not block the focus or the callback, so a callback that must do nothing while
    // disabled has to check GUI_IsButtonEnabled itself. The count is 1 although the key gives a
    // press and a release: a button reports a whole stroke once.
    GUI_SetSelected(&disabled.header);
    key("Return");
    EXPECT_EQ(button_presses, 1);
    EXPECT_FALSE(GUI_IsButtonEnabled(&disabled));
}

TEST_F(Labels, ButtonTypesAndTheirSizes) {
    static GuiButton standard, unknown;
    GUI_CreateButton(&standard, 0, 0, BUTTON_TYPE_PLATE, nullptr, nullptr, "A");
    EXPECT_EQ(standard.header.box.width, 37);
    EXPECT_EQ(standard.header.box.height, 15);
    // The size functions agree with the box of a created button, so a layout can be worked out
    // before the button exists.
    EXPECT_EQ(GUI_ButtonWidth(BUTTON_TYPE_PLATE), 37);
    EXPECT_EQ(GUI_ButtonHeight(BUTTON_TYPE_PLATE), 15);
    // A type without an entry is as large as its text ("A": 4 x 5).
    GUI_CreateButton(&unknown, 50, 0, 7, nullptr, nullptr, "A");
    EXPECT_EQ(GUI_ButtonWidth(7), 0);
    EXPECT_EQ(unknown.header.box.width, 0);
    GUI_DrawScreen();
    const Rows s = screen();
    int inside = 0, outside = 0;
    // Counts lit pixels in the 4 x 5 area of the letter and in the rest of the screen from x = 40
    // on. The scan starts there to leave out the standard button, which ends at x = 36. Nothing
    // lit outside means that no plate was drawn.
    for (int y = 0; y < 64; y++)
        for (int x = 40; x < 128; x++) (x >= 50 && x < 54 && y < 5 ? inside : outside) += s[y][x] == '#';
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// The fixture does not reset this counter, so a test using it has to set it to 0 first.
int draws;
void count_draw(GuiObject *, const void *) { draws++; }

// An outlined rectangle is cleared and framed; a filled one is framed in its outline colour when it
// differs, and its callback draws over it.
TEST_F(Labels, Rectangles) {
    static GuiRect outlined, filled;
    LabelDesc d{};
    d.style = LABEL_STYLE_OUTLINE;
    d.outline_color = 1;
    GUI_CreateRect(&outlined, 1, 1, 6, 5, &d);
    // The descriptor is reused before anything has been drawn, and the first rectangle still
    // appears with its outline. Each rectangle therefore keeps the values it was created with.
    d.style = LABEL_STYLE_FILL;
    d.fill_color = 1;
    d.outline_color = 0;
    draws = 0;
    // The outline colour is 0, so the frame comes out dark and just the inner 4 x 3 pixels stay
    // lit, at x = 10 to 13. The callback draws nothing, which leaves the picture to the fill, and
    // being a draw callback it does not make the rectangle selectable.
    GUI_CreateRectCB(&filled, 9, 1, 6, 5, &d, count_draw, nullptr);
    GUI_DrawScreen();
    EXPECT_EQ(draws, 1);
    EXPECT_FALSE(GUI_IsSelectable(&filled.header));
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "................",
        ".######.........",
        ".#....#...####..",
        ".#....#...####..",
        ".#....#...####..",
        ".######.........",
        "................",
    }, "rectangles"));
}

// Builds on Labels so that the press log is emptied here too. In the bitmaps one letter is one
// pixel: K appears lit, W dark, and the dash stands for a transparent pixel, which needs the
// format with an alpha bit.
class ImageWidgets : public Labels {
protected:
    void SetUp() override {
        Labels::SetUp();
        card.write("media/big.bmp", BitmapFile(BitmapKind::RGB565, {"KKKK", "KWWK", "KWWK", "KKKK"}));
        card.write("media/small.bmp", BitmapFile(BitmapKind::RGB565, {"KK", "KK"}));
        card.write("media/clear.bmp", BitmapFile(BitmapKind::ARGB1555, {"K-", "-K"}));
    }
};

TEST_F(ImageWidgets, FocusedImageIsFramedAndPressable) {
    static GuiImage img;
    // The image covers 2 to 5 in both directions while the focus frame runs from 1 to 6. The frame
    // lies outside the box, so a selectable image needs a free pixel on every side.
    GUI_CreateImageOffset(&img, 2, 2, 4, 4, 0, 0, "media/big.bmp", record_press, nullptr);
    EXPECT_TRUE(GUI_IsSelectable(&img.header));
    EXPECT_FALSE(img.header.flags & OBJ_TRANSPARENT);
    GUI_SetSelected(&img.header);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        ".......",
        ".######",
        ".######",
        ".##..##",
        ".##..##",
        ".######",
        ".######",
        ".......",
    }, "image_focused"));
    key("Return");
    EXPECT_EQ(presses, (std::vector<int8_t>{TOUCH_PRESS, TOUCH_RELEASE}));
}

TEST_F(ImageWidgets, ReplacingWithASmallerBitmapClearsTheUncoveredStrips) {
    static GuiImage img;
    GUI_CreateImageOffset(&img, 0, 0, 4, 4, 0, 0, "media/big.bmp", nullptr, nullptr);
    // The old picture has to be on the screen first, or there would be nothing to clear.
    GUI_DrawScreen();
    // The box shrinks from 4 x 4 to 2 x 2, and a redraw of the new box would not reach columns 2
    // and 3 or rows 2 and 3. Until the refresh the remaining corner still shows the old bitmap,
    // which is why its pixel at (1, 1) is dark.
    GUI_ReplaceImage(&img, "media/small.bmp", 0, 0);
    EXPECT_EQ(img.header.box.width, 2);
    EXPECT_EQ(img.header.box.height, 2);
    // The strips are cleared at once, the new picture drawn at the refresh.
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {"##...", "#....", ".....", ".....", "....."}, "image_replace_strips"));
    refresh();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {"##...", "##...", ".....", ".....", "....."}, "image_replaced"));
}

// The name's text counts, not only its pointer: a reused buffer with another name is a change;
// the same name and offsets again are not.
TEST_F(ImageWidgets, ChangesAreSeenByTheNamesText) {
    static GuiImage img;
    static char name[32] = "media/big.bmp";
    GUI_CreateImageOffset(&img, 0, 0, 2, 2, 0, 0, name, nullptr, nullptr);
    refresh();
    GUI_ChangeImage(&img, name, 0, 0);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&img.header));
    GUI_ChangeImage(&img, name, 1, 1);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&img.header));
    // Settles the redraw caused by the new offsets, so that the next check depends on the name
    // alone.
    refresh();
    snprintf(name, sizeof name, "media/clear.bmp");
    // Pointer and offsets are the same as in the call before; just the characters differ. The
    // image must remember something of the old text, since its pointer already leads to the new
    // one. The transparent flag follows the new file's format.
    GUI_ChangeImage(&img, name, 1, 1);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&img.header));
    EXPECT_TRUE(img.header.flags & OBJ_TRANSPARENT);
    EXPECT_EQ(img.header.box.width, 2);  // changing keeps the box
}
}  // namespace
