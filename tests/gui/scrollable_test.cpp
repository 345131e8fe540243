// Scrollables: rows built by the page's callback as the focus moves, scrolled one row at a time,
// restored from a saved position; the scroll bar; the text view.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/display.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;

constexpr int MAX_ROWS = 8;

// The page side of a list: one slot per visible row, a label (and optionally a selector) each.
struct List {
    int rows = 0;
    bool pressable = true;  // the labels take the focus
    bool selectors = false; // a selector after each label
    bool mixed = false;     // every fourth row (1, 5, 9, ...) is two units high
    uint32_t tall = 0;      // or the rows of these bits, their label on their second unit
    GuiLabel labels[MAX_ROWS];
    GuiTextSelect selectors_[MAX_ROWS];
    int row_of_slot[MAX_ROWS];
    char text[MAX_ROWS][8];
    GuiScrollable scrollable;
};
List list;

void nothing(GuiObject *, int8_t, const void *) {}
const char *value(GuiObject *, int8_t, void *) { return "0"; }

int size_cb(int absrow, void *);

int row_cb(int absrow, int relrow, int y, void *) {
    snprintf(list.text[relrow], sizeof list.text[relrow], "%d", absrow);
    // A tall row of the tall set keeps its label on its last line, as a row under a title does.
    if (list.tall) y += (size_cb(absrow, nullptr) - 1) * list.scrollable.row_height;
    list.row_of_slot[relrow] = absrow;
    const LabelDesc &d = Display.label[LABEL_DEFAULT];
    GUI_CreateLabelBox(&list.labels[relrow], 0, static_cast<uint16_t>(y), 40, 7, &d, nullptr,
                       list.pressable ? nothing : nullptr, list.text[relrow]);
    if (!list.selectors) return list.pressable ? 1 : 0;
    GUI_CreateTextSelectPlate(&list.selectors_[relrow], 50, static_cast<uint16_t>(y), 30, 7, nullptr, nullptr, value,
                              nullptr);
    return 2;
}
GuiObject *getobj_cb(int relrow, int col, void *) {
    return col == 0 ? &list.labels[relrow].header : &list.selectors_[relrow].header;
}
int size_cb(int absrow, void *) {
    if (list.tall) return absrow < 32 && (list.tall >> absrow) & 1 ? 2 : 1;
    return list.mixed && absrow % 4 == 1 ? 2 : 1;
}

class Scrollables : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        list = List{};
    }
    GuiObject *create(int rows, uint16_t y, uint16_t h, uint8_t row_height = 8) {
        list.rows = rows;
        return GUI_CreateScrollable(&list.scrollable, 0, y, 128, h, row_height, static_cast<uint8_t>(rows), row_cb,
                                    getobj_cb, list.mixed || list.tall ? size_cb : nullptr, nullptr);
    }
    // The absolute row of the focused object (-1 when the focus is not on a row's object).
    int focused_row() const {
        for (int i = 0; i < MAX_ROWS; i++) {
            if (objSELECTED == &list.labels[i].header || objSELECTED == &list.selectors_[i].header)
                return list.row_of_slot[i];
        }
        return -1;
    }
    uint8_t top() const { return GUI_ScrollableCurrentRow(&list.scrollable); }
    uint8_t shown() const { return GUI_ScrollableVisibleRows(&list.scrollable); }
};

// The top row while the focus is on row r, scrolling down from the top and up from the end: 30 rows,
// rows 1, 5, 9, ... two units high, 7 units shown. Down onto a row that only partly fits makes it
// the last row shown; going up, the end of the list never leaves room empty.
constexpr int down_top[30] = {0, 0, 0, 0, 0, 1, 2, 2, 3, 5, 6, 6, 7, 9, 10, 10, 11, 13, 14, 14, 15, 17, 18, 18, 19, 21, 22, 22, 23, 25};
constexpr int up_top[30] = {0, 1, 2, 3, 3, 5, 6, 7, 7, 9, 10, 11, 11, 13, 14, 15, 15, 17, 18, 19, 19, 21, 22, 23, 23, 25, 25, 25, 25, 25};

TEST_F(Scrollables, ThirtyRowsOfMixedHeightsOneRowAtATime) {
    list.mixed = true;
    create(30, 8, 56);
    // Row 5 is built (and drawn) but ends too far below the box to count as shown.
    EXPECT_EQ(shown(), 5);
    EXPECT_TRUE(list.labels[5].header.flags & OBJ_USED);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 0));
    EXPECT_EQ(focused_row(), 0);
    for (int r = 1; r < 30; r++) {
        key("Down");
        ASSERT_EQ(focused_row(), r);
        EXPECT_EQ(top(), down_top[r]) << "down to row " << r;
        EXPECT_LT(r, top() + shown());
    }
    key("Down");  // past the end: the list is all there is, so back to its top
    EXPECT_EQ(focused_row(), 0);
    EXPECT_EQ(top(), 0);
    key("Up");  // and from the top to the end
    EXPECT_EQ(focused_row(), 29);
    for (int r = 29; r >= 0; r--) {
        if (r < 29) key("Up");
        ASSERT_EQ(focused_row(), r);
        EXPECT_EQ(top(), up_top[r]) << "up to row " << r;
        EXPECT_LT(r, top() + shown());
    }
}

// Scrolling down onto a tall row can leave fewer rows (and selectable objects) shown than before:
// the focus still lands on the next row, and the focused row is always on screen whole (a tall row
// past the units of the view is drawn, not counted), both ways.
TEST_F(Scrollables, TallRowsBetweenShortOnesOneRowAtATime) {
    list.tall = 1u << 0 | 1u << 3 | 1u << 9 | 1u << 13 | 1u << 16;
    create(18, 10, 54, 10);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 0));
    auto on_screen = [] { return objSELECTED->box.y >= 10 && objSELECTED->box.y + objSELECTED->box.height <= 64; };
    int fewer = 0;
    for (int r = 1; r < 18; r++) {
        const uint8_t before = shown();
        key("Down");
        ASSERT_EQ(focused_row(), r);
        EXPECT_TRUE(on_screen()) << "row " << r;
        if (shown() < before) fewer++;
    }
    EXPECT_GT(fewer, 0) << "the case the test is about";
    for (int r = 16; r >= 0; r--) {
        key("Up");
        ASSERT_EQ(focused_row(), r);
        EXPECT_TRUE(on_screen()) << "row " << r;
    }
}

TEST_F(Scrollables, APositionSavedOnExitIsRestored) {
    list.mixed = true;
    create(30, 8, 56);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 0));
    for (int r = 1; r <= 20; r++) key("Down");
    const uint16_t saved = GUI_ScrollableGetObjRowOffset(&list.scrollable, objSELECTED);
    EXPECT_EQ(saved, (15 << 8) | 5);
    EXPECT_EQ(GUI_ScrollableGetObjRowOffset(&list.scrollable, &list.scrollable.header), 0xffff);

    GUI_RemoveAllObjects();  // the page goes, and comes back
    create(30, 8, 56);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, saved));
    EXPECT_EQ(top(), 15);
    EXPECT_EQ(focused_row(), 20);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 0xffff));
    EXPECT_EQ(top(), 25);
    EXPECT_EQ(focused_row(), 29);
    EXPECT_EQ(GUI_ShowScrollableRowCol(&list.scrollable, 3, 0), &list.labels[0].header);
    EXPECT_EQ(top(), 3);
    EXPECT_EQ(GUI_GetScrollableObj(&list.scrollable, 2, 0), nullptr);
}

// Ten one-unit rows, four shown, a button below the list.
class TenRows : public Scrollables {
protected:
    void SetUp() override {
        Scrollables::SetUp();
        create(10, 0, 32);
        GUI_CreateButtonPlateText(&below, 0, 40, 20, 9, nullptr, nullptr, nullptr, "1");
    }
    GuiButton below{};
};

TEST_F(TenRows, DownPastTheFourthRowScrollsByOneAndMovesTheBar) {
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 3));
    EXPECT_EQ(focused_row(), 3);
    key("Down");
    EXPECT_EQ(top(), 1);
    EXPECT_EQ(focused_row(), 4);
    EXPECT_EQ(list.scrollable.scrollbar.cur_pos, 3);  // (2 * 1 + 4) / 2
    GUI_DrawScreen();
    // The bar at the right: frame, thumb 6 high at (32 - 6) * 3 / 9 = 8.
    const std::vector<std::string> bar = {
        "####", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "####", "####", "####", "####",
        "####", "####", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#",
        "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "####",
    };
    EXPECT_TRUE(ScreenMatches(screen(), 124, 0, bar, "scroll_bar"));
}

TEST_F(TenRows, TheFocusLeavesAtTheEndsAndEntersFromBelowAtTheEnd) {
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 0xffff));
    EXPECT_EQ(focused_row(), 9);
    key("Down");
    EXPECT_EQ(objSELECTED, &below.header);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 0));
    key("Up");  // above the first row: wraps to the last object, the button
    EXPECT_EQ(objSELECTED, &below.header);
    key("Up");  // into the list from below: its end
    EXPECT_EQ(focused_row(), 9);
    EXPECT_EQ(top(), 6);
    key("Down");
    key("Down");  // wraps into the list from above: its top
    EXPECT_EQ(focused_row(), 0);
    EXPECT_EQ(top(), 0);
}

// Two selectable objects a row: the focus keeps its place in the row across a scroll.
TEST_F(Scrollables, TheFocusIndexIsCarriedOverARebuild) {
    list.selectors = true;
    create(10, 0, 32);
    EXPECT_EQ(list.scrollable.num_selectable, 8);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 7));  // row 3's selector
    key("Down");
    EXPECT_EQ(top(), 1);
    EXPECT_EQ(objSELECTED, GUI_GetScrollableObj(&list.scrollable, 4, 0));  // row 4's label
    key("Down");
    EXPECT_EQ(objSELECTED, GUI_GetScrollableObj(&list.scrollable, 4, 1));
    for (int i = 0; i < 7; i++) key("Up");  // up to row 1's label, at the top
    EXPECT_EQ(objSELECTED, GUI_GetScrollableObj(&list.scrollable, 1, 0));
    key("Up");
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(objSELECTED, GUI_GetScrollableObj(&list.scrollable, 0, 1));  // row 0's selector
}

// Rows without selectable objects: the list holds the focus and scrolls a row per key.
TEST_F(Scrollables, ATextViewScrollsARowPerKeyThenLetsTheFocusGo) {
    list.pressable = false;
    create(10, 0, 32);
    GuiButton after{};
    GUI_CreateButtonPlateText(&after, 0, 40, 20, 9, nullptr, nullptr, nullptr, "1");
    EXPECT_EQ(objSELECTED, &list.scrollable.header);
    for (int r = 1; r <= 6; r++) {
        key("Down");
        EXPECT_EQ(top(), r);
        EXPECT_EQ(objSELECTED, &list.scrollable.header);
    }
    key("Down");  // the last row is shown: on to the button
    EXPECT_EQ(objSELECTED, &after.header);
    key("Up");  // back into the text view, where it was
    EXPECT_EQ(objSELECTED, &list.scrollable.header);
    EXPECT_EQ(top(), 6);
    for (int r = 5; r >= 0; r--) {
        key("Up");
        EXPECT_EQ(top(), r);
        EXPECT_EQ(objSELECTED, &list.scrollable.header);
    }
    key("Up");
    EXPECT_EQ(objSELECTED, &after.header);
}

TEST_F(Scrollables, AShortListHasNoScrollBar) {
    create(3, 0, 32);
    EXPECT_EQ(shown(), 3);
    EXPECT_TRUE(list.scrollable.scrollbar.header.flags & OBJ_HIDDEN);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 124, 0, std::vector<std::string>(32, "...."), "no_scroll_bar"));
}

// Fewer rows than the box has units, one of them tall: all of them fit, and show.
TEST_F(Scrollables, AShortListWithATallRowShowsWhole) {
    list.tall = 1u << 1;
    create(4, 0, 40);  // 5 units of 8 pixels for 1 + 2 + 1 + 1
    EXPECT_EQ(shown(), 4);
    EXPECT_TRUE(list.scrollable.scrollbar.header.flags & OBJ_HIDDEN);
}

TEST_F(Scrollables, RemovingTheListRemovesItsRowsAndBar) {
    create(10, 0, 32);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 2));
    GUI_RemoveObj(&list.scrollable.header);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(objSELECTED, nullptr);
    EXPECT_EQ(list.scrollable.rows, nullptr);
    for (const GuiLabel &l : list.labels) EXPECT_FALSE(l.header.flags & OBJ_USED);
    EXPECT_FALSE(list.scrollable.scrollbar.header.flags & OBJ_USED);
}

// A card without media/config.ini has no line spacing: the list falls back to one and says so.
TEST_F(Scrollables, ARowHeightOfZeroFallsBackAndSaysSo) {
    theme(nullptr);
    ASSERT_EQ(Display.metrics.line_space, 0);
    testing::internal::CaptureStderr();
    create(30, 0, 64, Display.metrics.line_space);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("row height"), std::string::npos) << err;
    EXPECT_GT(list.scrollable.row_height, 0);
    EXPECT_GT(shown(), 0);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list.scrollable, 0));
    for (int i = 0; i < 40; i++) key("Down");
    EXPECT_EQ(focused_row(), 10);  // 40 steps through 30 rows and round again
    GUI_DrawScreen();
}
}  // namespace
