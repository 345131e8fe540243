// Dialogs: their buttons and what the keys do with them, the focus before and after, the frame and
// the body text as drawn and redrawn, and closing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/display.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;

// Filled by the done callback, one entry per call in both lists, so equal indexes belong together.
// They are globals because the callback is a free function that knows nothing of the fixture, and
// SetUp clears them since they outlive a test.
std::vector<int> results;
std::vector<void *> result_data;
void record(uint8_t result, void *data) {
    results.push_back(result);
    result_data.push_back(data);
}
// Counts presses that reach the page's own button; while a dialog is open there must be none.
int page_presses;
void page_pressed(GuiObject *, const void *) { page_presses++; }

// Puts one focused button on the page before each test, so there is a known focus for a dialog to
// take over and to give back.
class Dialogs : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        results.clear();
        result_data.clear();
        page_presses = 0;
        GUI_CreateButtonPlateText(&page, 0, 0, 20, 9, nullptr, nullptr, page_pressed, "page");
        GUI_SetSelected(&page.header);
    }
    // Opens a dialog without a string callback, in which case the last argument is the body text
    // itself and not data for the callback. The cast is needed because that parameter is not
    // const. The screen is drawn at once, so the keys that follow meet a dialog already shown.
    GuiObject *open(uint8_t kind, const char *text = "1") {
        GuiObject *d = GUI_CreateDialog(&dialog, 10, 5, 108, 50, "title", nullptr, record, kind,
                                        const_cast<char *>(text));
        GUI_DrawScreen();
        return d;
    }
    GuiButton page{};
    GuiDialog dialog{};
};

// Result 1 stands for Ok and 0 for Cancel. With both buttons the focus starts on Cancel, so Enter
// alone gives 0, and Up or Down must move it first to get 1. The same dialog object is opened
// again for each case, which works because closing it releases both buttons.
TEST_F(Dialogs, ButtonsKeysAndResults) {
    struct Case {
        const char *name;
        uint8_t kind;
        std::vector<const char *> keys;
        std::vector<int> results;
    };
    const Case cases[] = {
        {"Ok alone: Enter", DIALOG_OK, {"Return"}, {1}},
        {"Ok alone: Exit presses the default button", DIALOG_OK, {"Escape"}, {1}},
        {"Cancel alone: Enter", DIALOG_CANCEL, {"Return"}, {0}},
        {"Ok and Cancel open on Cancel", DIALOG_OK_CANCEL, {"Return"}, {0}},
        {"Ok and Cancel: Exit is Cancel", DIALOG_OK_CANCEL, {"Escape"}, {0}},
        {"Ok and Cancel: Up to Ok", DIALOG_OK_CANCEL, {"Up", "Return"}, {1}},
        {"Ok and Cancel: Down wraps to Ok", DIALOG_OK_CANCEL, {"Down", "Return"}, {1}},
        {"no buttons: Enter and Exit do nothing", DIALOG_NO_BUTTONS, {"Return", "Escape", "Down", "Return"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        open(c.kind);
        for (const char *k : c.keys) key(k);
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(page_presses, 0) << "the page's focused button is not pressed through the dialog";
        // Without buttons no key can end the dialog and nothing has the focus. It is closed by
        // hand here, which also reports its result, so that the checks below hold for this case
        // too.
        if (c.results.empty()) {
            EXPECT_EQ(objDIALOG, &dialog.header) << "only its owner closes it";
            EXPECT_EQ(objSELECTED, nullptr);
            DialogClose(&dialog.header, 0);
            EXPECT_EQ(results, std::vector<int>{0});
        }
        EXPECT_EQ(objDIALOG, nullptr);
        EXPECT_EQ(objSELECTED, &page.header) << "the focus is back where it was";
        EXPECT_FALSE(dialog.but1.header.flags & OBJ_USED);
        EXPECT_FALSE(dialog.but2.header.flags & OBJ_USED);
    }
}

// The buttons are 37 wide and centred on the dialog, whose middle is 10 + 108 / 2 = 64. One button
// starts at 64 - 18.5, rounded down to 45. Two with a gap of 2 take 76 columns, so they start at
// 64 - 38 = 26 and 26 + 37 + 2 = 65.
TEST_F(Dialogs, ButtonsSitAboveTheBottomEdgeAndTheDefaultOneIsFocused) {
    struct Case {
        uint8_t kind;
        std::vector<uint16_t> xs;  // but1, but2 when used
        bool default_is_second;
    };
    // Only the dialog with both buttons has its default in second place; a single button is always
    // but1, whether it is Ok or Cancel.
    const Case cases[] = {
        {DIALOG_OK, {45}, false},
        {DIALOG_CANCEL, {45}, false},
        {DIALOG_OK_CANCEL, {26, 65}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        open(c.kind);
        const GuiButton *buttons[] = {&dialog.but1, &dialog.but2};
        for (size_t i = 0; i < 2; i++) {
            // A button without an expected position must be unused, so a leftover from the case
            // before would fail here.
            const bool used = i < c.xs.size();
            EXPECT_EQ(static_cast<bool>(buttons[i]->header.flags & OBJ_USED), used);
            if (!used) continue;
            EXPECT_EQ(buttons[i]->header.box.x, c.xs[i]);
            // Top edge of the dialog plus its height, less 15 for the button and 3 for the margin
            // below it.
            EXPECT_EQ(buttons[i]->header.box.y, 5 + 50 - 15 - 3);
            EXPECT_EQ(buttons[i]->header.box.width, 37);
        }
        const GuiObject *def = c.default_is_second ? &dialog.but2.header : &dialog.but1.header;
        // The default button is both the one recorded for the dialog and the one that has the
        // focus.
        EXPECT_EQ(objModalButton, def);
        EXPECT_EQ(objSELECTED, def);
        DialogClose(&dialog.header, 0);
    }
}

// The frame twice, the text centred in the height above the buttons, the buttons' plates (their
// captions are not in the fixture font).
TEST_F(Dialogs, FrameTextAndButtons) {
    GuiDialog small{};
    // The dialog covers the page's button in the same corner, which must not show through. The two
    // lines of text take up rows 7 to 11 and 13 to 17, and the buttons start at 40 - 15 - 3 = 22.
    // The filled plate on the right is the focused Cancel, the outlined one on the left is Ok.
    GUI_CreateDialog(&small, 0, 0, 80, 40, nullptr, nullptr, record, DIALOG_OK_CANCEL, const_cast<char *>("1A\nB2"));
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "..############################################################################..",
        ".#.##########################################################################.#.",
        "#.#..........................................................................#.#",
        "##............................................................................##",
        "##............................................................................##",
        "##............................................................................##",
        "##............................................................................##",
        "##.........#...#..............................................................##",
        "##........##..#.#.............................................................##",
        "##.........#..###.............................................................##",
        "##.........#..#.#.............................................................##",
        "##........###.#.#.............................................................##",
        "##............................................................................##",
        "##........##..##..............................................................##",
        "##........#.#...#.............................................................##",
        "##........##...#..............................................................##",
        "##........#.#.#...............................................................##",
        "##........##..###.............................................................##",
        "##............................................................................##",
        "##............................................................................##",
        "##............................................................................##",
        "##............................................................................##",
        "##..#################################......#################################..##",
        "##.#.................................#....###################################.##",
        "###...................................#..#######################################",
        "###...................................#..#######################################",
        "###...................................#..#######################################",
        "###...................................#..#######################################",
        "###...................................#..#############..########################",
        "###...................................#..############.##########################",
        "###...................................#..############.##########################",
        "###...................................#..############.##########################",
        "###...................................#..#############..########################",
        "###...................................#..#######################################",
        "###...................................#..#######################################",
        "##.#.................................#....###################################.##",
        "##..#################################......#################################..##",
        "#.#..........................................................................#.#",
        ".#.##########################################################################.#.",
        "..############################################################################..",
    }, "dialog_frame"));
}

// A redraw after the body text changed clears the text it drew before, keeps the frame and looks
// as a fresh full draw does; so does a full redraw with the dialog open.
TEST_F(Dialogs, RedrawsShowTheTextOfNowOnTheSameFrame) {
    // Static, so that the lambda below can read it without a capture; a lambda that captures could
    // not be passed as a plain function pointer.
    static const char *text;
    // Wider and taller than the "1" that replaces it, so ink left over from the old text would
    // show.
    text = "88888\n88888";
    auto body = [](GuiObject *, const void *) { return text; };
    GUI_CreateDialog(&dialog, 10, 5, 108, 50, nullptr, body, record, DIALOG_OK, nullptr);
    GUI_DrawScreen();
    text = "1";
    // Only the dialog is redrawn here. The screen is saved after refresh() and serves as the
    // reference for the full redraw and for the fresh dialog, so the three ways of drawing must
    // agree to the pixel.
    _GUI_Redraw(&dialog.header);
    refresh();
    const std::vector<std::string> incremental = screen();
    GUI_DrawScreen();
    EXPECT_EQ(screen(), incremental);
    // A fresh dialog with that text draws the same.
    DialogClose(&dialog.header, 0);
    GUI_CreateDialog(&dialog, 10, 5, 108, 50, nullptr, body, record, DIALOG_OK, nullptr);
    refresh();
    EXPECT_EQ(screen(), incremental);
}

// The second close of the same dialog finds it closed already and must not call back again, so two
// dialogs give two results. With a string callback the last argument is the owner's data and comes
// back as the same pointer; without one it was the text, and the callback gets nullptr.
TEST_F(Dialogs, ClosingTwiceReportsOnceAndTheDataGoesWithAStringCallbackOnly) {
    int owner_data = 0;
    auto body = [](GuiObject *, const void *) { return "1"; };
    GUI_CreateDialog(&dialog, 10, 5, 108, 50, nullptr, body, record, DIALOG_OK, &owner_data);
    DialogClose(&dialog.header, 1);
    DialogClose(&dialog.header, 1);
    open(DIALOG_OK, "2");
    key("Return");
    EXPECT_EQ(results, (std::vector<int>{1, 1}));
    EXPECT_EQ(result_data, (std::vector<void *>{&owner_data, nullptr}));
}

// A done callback that opens the next dialog: the focus is in the new one, and back on the page
// once that one closes.
GuiDialog second;
// Opens the next dialog while the first one is still being closed. Anything the close did to the
// focus or to objDIALOG after this call would hit the new dialog.
void open_second(uint8_t result, void *data) {
    record(result, data);
    GUI_CreateDialog(&second, 20, 10, 88, 44, nullptr, nullptr, record, DIALOG_OK_CANCEL, const_cast<char *>("2"));
}

TEST_F(Dialogs, ADialogOpenedByTheDoneCallbackKeepsTheFocus) {
    // This object outlives the test, so it is set back to its empty state before use.
    second = GuiDialog{};
    GUI_CreateDialog(&dialog, 10, 5, 108, 50, nullptr, nullptr, open_second, DIALOG_OK, const_cast<char *>("1"));
    // One key closes the first dialog and opens the second. The focus must be on the Cancel button
    // of the new dialog, not back on the page.
    key("Return");
    EXPECT_EQ(objDIALOG, &second.header);
    EXPECT_EQ(objSELECTED, &second.but2.header);
    key("Escape");
    EXPECT_EQ(results, (std::vector<int>{1, 0}));
    // The page's button gets the focus back, and not a button of the first dialog, which was
    // closed in between.
    EXPECT_EQ(objSELECTED, &page.header);
}

}  // namespace
