// The page helpers: a list of label and value rows as setup pages build it, over a page shown.
#include "pages/page_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/misc.h"
#include "gui/textsel.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

constexpr int ROWS = 10;
// These outlive a page, so an edit made before leaving it still counts after the list is rebuilt.
int32_t values[ROWS];
const char *const names[ROWS] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};

// Serves both to change and to print a row's value: step moves it within 0 to 100, by 1 or by 10
// for a big step. The text lies in the shared tempstring, so the next writer there overwrites it.
const char *value_text(GuiObject *, int8_t step, void *data) {
    int32_t &v = values[reinterpret_cast<intptr_t>(data)];
    v = GUI_TextSelectHelper(v, 0, 100, step, 1, 10);
    tfp_snprintf(tempstring, sizeof tempstring, "%d", static_cast<int>(v));
    return tempstring;
}

void describe(int absrow, PageListRow *row, void *) {
    row->label = names[absrow];
    row->value_cb = value_text;
    // The row index itself travels in the pointer, which value_text casts back and must not
    // dereference.
    row->data = reinterpret_cast<void *>(static_cast<intptr_t>(absrow));
    row->disabled = absrow == 2;
}

struct ListObjs {
    PageList list;
};

class LabelList : public PageTest {
protected:
    void SetUp() override {
        // The array is static, so edits from an earlier test would otherwise carry over.
        for (int32_t &v : values) v = 50;
        boot();
    }
    // The list as a page's init would build it, over the About page (which has no event or exit
    // that would act on the list's storage).
    void show(uint16_t position) {
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_ABOUT, 0), 1);
        PAGE_StartPage("Timers", PAGE_ExitToMenu);
        PAGE_ShowLabelList(&PAGE_Objects<ListObjs>().list, ROWS, 63, 60, describe, nullptr, position);
        wait(100);
    }
    PageList &list() { return PAGE_Objects<ListObjs>().list; }
};

TEST_F(LabelList, RowsOfLabelAndValueUnderTheHeader) {
    show(0);
    EXPECT_TRUE(ShowsScreen("label_list"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Timers", "One", "50", "Two", "50", "Three", "50", "Four", "50", "Five", "50"}));
    key("Right");
    EXPECT_EQ(values[0], 51);
    key("Left", 800);
    EXPECT_GE(51 - values[0], 20) << "big steps down while held";
    // From 51, big steps give 41, 31 and so on; a small step, or reaching the limit at 0, would
    // leave a remainder.
    EXPECT_EQ((51 - values[0]) % 10, 0) << "and no small step at the release";
    key("Down");
    key("Down");
    key("Right");
    EXPECT_EQ(values[2], 50) << "a disabled row does not change";
}

TEST_F(LabelList, ScrollsAndComesBackToTheRowItWasLeftOn) {
    show(0);
    for (int i = 0; i < 6; i++) key("Down");
    // Five rows fit, so focus on index 6 puts index 2 at the top; text 0 is the title.
    EXPECT_EQ(ScreenTexts().at(1), "Three") << "scrolled by two rows";
    key("Right");
    EXPECT_EQ(values[6], 51);
    // Must be read before Escape, since the list lives in the page's object area.
    const uint16_t kept = PAGE_ListPosition(&list());
    key("Escape");
    show(kept);
    key("Right");
    EXPECT_EQ(values[6], 52) << "the same row has the focus again";
    EXPECT_EQ(ScreenTexts().at(1), "Three");
    EXPECT_NE(GUI_GetScrollableObj(&list().scrollable, 6, 0), nullptr);
    EXPECT_EQ(GUI_GetScrollableObj(&list().scrollable, 0, 0), nullptr) << "not built while scrolled away";
}

}  // namespace
