// List boxes: drawing, their own keys, touch.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/display.h"
#include "gui/button.h"
#include "gui/listbox.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;

// One log for all callbacks, so a test can check the order of events between the list and the
// button as well as within the list. Indexes count from 0.
std::vector<std::string> events;
// The text is returned by pointer and must outlive the call, hence the static buffers. Eight of
// them keep the texts of eight neighbouring entries apart; index 13 writes '3' into buffer 5. The
// second character is never written and stays the terminating zero.
const char *entry(uint8_t index, void *) {
    static char text[8][2];
    text[index % 8][0] = static_cast<char>('0' + index % 10);
    return text[index % 8];
}
void selected_cb(GuiObject *, uint16_t index, void *) { events.push_back("select " + std::to_string(index)); }
void activated_cb(GuiObject *, uint16_t index, void *) { events.push_back("activate " + std::to_string(index)); }
void button_cb(GuiObject *, const void *) { events.push_back("button"); }

class Listboxes : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        events.clear();
    }
    // The test framework builds a new fixture for each test, so these start zeroed every time.
    // Whether a test passes desc or a null pointer decides which keys the list takes.
    GuiListbox list{}, other{};
    GuiButton button{};
    LabelDesc desc = Display.label[LABEL_DEFAULT];
};

// Left: three entries in room for five, entry 1 selected (outlined): no scroll bar. Right: eight
// entries, three a page, entry 5 selected and the list focused (the bar filled, its text in
// background), the page at the end, the scroll bar at its last position.
TEST_F(Listboxes, Drawing) {
    GUI_CreateListBoxPlateText(&list, 1, 1, 20, 30, 3, 1, nullptr, LISTBOX_KEYS_UPDOWN, entry, nullptr, nullptr, nullptr);
    GUI_CreateListBoxPlateText(&other, 30, 1, 20, 18, 8, 5, nullptr, LISTBOX_KEYS_UPDOWN, entry, nullptr, nullptr, nullptr);
    // Entries lie 6 rows apart, so a height of 30 has room for 5, but the page is limited to the 3
    // that exist. With everything visible the scroll bar stays hidden.
    EXPECT_EQ(list.entries_per_page, 3);
    EXPECT_TRUE(list.scrollbar.header.flags & OBJ_HIDDEN);
    // cur_pos is the first visible entry. With 8 entries and 3 a page it can be at most 8 - 3 = 5,
    // so the page shows 5, 6 and 7.
    EXPECT_EQ(other.cur_pos, 5);
    GUI_SetSelected(&other.header);
    GUI_DrawScreen();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "..................................................",
        "..............................####################",
        ".###.............................##############..#",
        ".#.#...........................################..#",
        ".#.#............................###############..#",
        ".#.#..........................##.##############..#",
        ".###............................###############..#",
        ".################.............................#..#",
        ".##.............#..............##.............#..#",
        ".##.............#.............#...............#..#",
        ".##.............#.............###.............#..#",
        ".##.............#.............#.#.............#..#",
        ".################.............###.............#..#",
        "..............................................####",
        ".##...........................###.............####",
        "...#............................#.............####",
        "..#............................#..............####",
        ".#.............................#..............####",
        ".###...........................#..............####",
        "..................................................",
    }, "list_boxes"));
}

TEST_F(Listboxes, ItsKeysMoveTheSelectionAndThePageFocusedOrNot) {
    // The descriptor matters here: with it the list follows the key style it is given. A height of
    // 18 at 6 rows an entry gives the page of 3.
    GUI_CreateListBoxPlateText(&list, 0, 0, 40, 18, 8, 0, &desc, LISTBOX_KEYS_UPDOWN, entry, selected_cb, activated_cb,
                               nullptr);
    EXPECT_EQ(list.text_height, 5);
    EXPECT_EQ(list.entries_per_page, 3);
    GUI_CreateButtonPlateText(&button, 50, 0, 20, 9, nullptr, nullptr, button_cb, "1");
    GUI_SetSelected(&button.header);
    // The page first shows 0 to 2. Moving to entry 3 shifts it by just one, to 1 to 3, and the
    // scroll bar follows the page start rather than the selection.
    for (int i = 0; i < 3; i++) key("Down");
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(list.cur_pos, 1);
    EXPECT_EQ(list.scrollbar.cur_pos, 1);
    key("Return");  // not focused: Enter goes on to the focused button
    GUI_SetSelected(&list.header);
    key("Return");
    // Three steps lead from entry 3 back to 0, which lies above the page start of 1, so the page
    // has to move back as well.
    key("Up");
    key("Up");
    key("Up");
    EXPECT_EQ(list.cur_pos, 0);
    const std::vector<std::string> expected = {"select 1", "select 2", "select 3", "button", "activate 3",
                                               "select 2", "select 1", "select 0"};
    EXPECT_EQ(events, expected);
    key("Down", 1000);  // held: a step at every repeat
    // A lower bound, because the number of repeats within the second depends on timing.
    EXPECT_GE(list.selected, 4);
}

// A list box without descriptor moves with Left and Right whatever its key style.
TEST_F(Listboxes, WithoutDescriptorTheKeysAreLeftAndRight) {
    GUI_CreateListBoxPlateText(&list, 0, 0, 40, 30, 5, 0, nullptr, LISTBOX_KEYS_UPDOWN, entry, selected_cb, nullptr,
                               nullptr);
    GUI_CreateButtonPlateText(&button, 50, 0, 20, 9, nullptr, nullptr, button_cb, "1");
    // The list does not need the focus for its own keys: 0, 1, 2 and back to 1, with a select
    // event for each step.
    key("Right");
    key("Right");
    key("Left");
    EXPECT_EQ(list.selected, 1);
    key("Down");  // navigation
    // Down is not one of this list's keys, so it moves the focus to the list and leaves the
    // selection at 1.
    EXPECT_EQ(objSELECTED, &list.header);
    key("Return");  // no activate callback: select again
    EXPECT_EQ(events, (std::vector<std::string>{"select 1", "select 2", "select 1", "select 1"}));
}

TEST_F(Listboxes, RemovalTakesItsKeysAndBarAway) {
    // The descriptor makes Down one of the list's keys. Without it Down would be navigation from
    // the start, and the check after the removal would show nothing.
    GUI_CreateListBoxPlateText(&list, 0, 0, 40, 18, 8, 0, &desc, LISTBOX_KEYS_UPDOWN, entry, selected_cb, nullptr, nullptr);
    GUI_CreateButtonPlateText(&button, 50, 0, 20, 9, nullptr, nullptr, button_cb, "1");
    GUI_RemoveObj(&list.header);
    // The scroll bar is an object with a header of its own. The button being both first and last
    // shows that removing the list unlinked the bar too.
    EXPECT_EQ(objHEAD, &button.header);
    EXPECT_EQ(button.header.next, nullptr);
    key("Down");
    // With the list gone its hold on Down is gone as well, so the key navigates to the button and
    // no select event is logged.
    EXPECT_EQ(objSELECTED, &button.header);
    EXPECT_TRUE(events.empty());
}

TEST_F(Listboxes, TouchSelectsAnEntryAndALongTouchOnItActivates) {
    GUI_CreateListBoxPlateText(&list, 0, 0, 40, 18, 8, 0, &desc, LISTBOX_KEYS_UPDOWN, entry, selected_cb, activated_cb,
                               nullptr);
    // At 6 rows an entry, y = 7 falls into entry 1, which covers rows 6 to 11.
    const GuiPoint second{5, 7};
    EXPECT_TRUE(GUI_CheckTouch(&second, 0));
    GUI_TouchRelease();
    // The second argument marks a long touch. Entry 1 is already selected by now, so this adds an
    // activate event and no second select; the release in between ends the first touch.
    EXPECT_TRUE(GUI_CheckTouch(&second, 1));
    GUI_TouchRelease();
    EXPECT_EQ(events, (std::vector<std::string>{"select 1", "activate 1"}));
}
}  // namespace
