// Toggle icons: the icon set of the card's strips, and the selector screen with its palette,
// positions and Revert.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "pages/page_table.h"
#include "pages/pages.h"
#include "pages/toggle_select.h"
#include "support/gfx_fixtures.h"
#include "support/main_screen_rig.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;
using Texts = std::vector<std::string>;

// Toggles on SW A (three positions), on HOLD (two) and one without a switch.
const char *const TOGGLES =
    "name=CAB\n[gui-128x64]\nToggle=24,40,1,2,3,SW A\nToggle=40,40,4,0,0,HOLD\nToggle=56,40,1,0,0,None\n";

void open_layout_editor(void *) { PAGE_ChangeByID(PAGEID_MAINCFG, 0); }
void select_toggle(void *element) {
    TGLICO_Select(nullptr, static_cast<int>(reinterpret_cast<intptr_t>(element)));
}

class ToggleSelect : public MainScreenTest {
protected:
    void open(intptr_t element) {
        model(TOGGLES);
        boot();
        in_main_loop(open_layout_editor);
        in_main_loop(select_toggle, reinterpret_cast<void *>(element));
    }
    const uint8_t *icons(int element) const { return Model.layout[element].extra; }
    // The row of position k: its label is inverted while k is being edited.
    bool editing(int k) const { return screen()[8 + 5 + 13 * k][0] == '#'; }
};

// The fixture strip alone: five icons, numbered 0-4.
TEST_F(ToggleSelect, IconSetFromOneStrip) {
    model(TOGGLES);
    boot();
    EXPECT_EQ(get_toggle_icon_count(), 5u);
    for (unsigned icon = 0; icon < 4; icon++) EXPECT_EQ(get_next_icon(icon), static_cast<int>(icon + 1));
    EXPECT_EQ(get_next_icon(4), -1);
    struct Case {
        uint8_t icon;
        const char *file;
        uint16_t x_off;
    };
    const Case cases[] = {
        {3, "media/toggle0.bmp", 24},
        {7, "media/toggle0.bmp", 0},    // beyond the strip's width: icon 0
        {65, "media/toggle0.bmp", 0},   // a strip that is not on the card
        {255, "media/toggle0.bmp", 0},
    };
    for (const Case &c : cases) {
        const ToggleIconImage img = TGLICO_GetImage(c.icon);
        EXPECT_STREQ(img.file, c.file) << int(c.icon);
        EXPECT_EQ(img.x_off, c.x_off) << int(c.icon);
        EXPECT_EQ(img.y_off, 0) << int(c.icon);
    }
}

// A missing strip in the middle is skipped; a truncated one counts no icons; the counts, once
// read, are kept for the run.
TEST_F(ToggleSelect, IconSetAcrossStrips) {
    card.write("media/toggle1.bmp", "BM\x10\x00");
    card.write("media/toggle3.bmp", BitmapFile(BitmapKind::RGB565, std::vector<std::string>(11, std::string(16, 'K'))));
    model(TOGGLES);
    boot();
    EXPECT_EQ(get_toggle_icon_count(), 7u);
    EXPECT_EQ(get_next_icon(4), 3 << 6);
    EXPECT_EQ(get_next_icon((3 << 6) + 1), -1);
    const ToggleIconImage img = TGLICO_GetImage((3 << 6) + 1);
    EXPECT_STREQ(img.file, "media/toggle3.bmp");
    EXPECT_EQ(img.x_off, 8);
    card.write("media/toggle2.bmp", BitmapFile(BitmapKind::RGB565, std::vector<std::string>(11, std::string(8, 'K'))));
    EXPECT_EQ(get_toggle_icon_count(), 7u);
}

TEST_F(ToggleSelect, ShowsThePositionsAndThePalette) {
    open(0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG) << "a sub-screen of the layout editor";
    EXPECT_EQ(ScreenTexts(), (Texts{"SW A", "Revert", "0:", "1:", "2:"}));
    EXPECT_TRUE(ShowsScreen("toggle_select"));
}

// Up and Down move between the switch's positions, wrapping round; a two-position switch has two.
TEST_F(ToggleSelect, UpAndDownChooseThePosition) {
    open(1);
    EXPECT_EQ(ScreenTexts(), (Texts{"HOLD", "Revert", "0:", "1:"}));
    EXPECT_TRUE(editing(0));
    key("Up");
    EXPECT_TRUE(editing(1));
    EXPECT_FALSE(editing(0));
    key("Down");
    EXPECT_TRUE(editing(0));
}

// The focus starts on the icon the position has; Right and Left move it through the palette and
// Enter takes the focused icon for the position. Revert puts back all three icons as they were.
TEST_F(ToggleSelect, EnterChoosesAnIconAndRevertUndoesEveryChoice) {
    open(0);
    key("Right");
    key("Return");
    EXPECT_EQ(icons(0)[0], 2);
    key("Down");
    key("Right");
    key("Right");
    key("Return");
    EXPECT_EQ(icons(0)[1], 4);
    EXPECT_TRUE(editing(1)) << "the same position is shown again after a choice";
    key("Down");
    key("Left");
    key("Left");
    key("Left");
    key("Return");
    EXPECT_EQ(icons(0)[2], 0) << "icon 0 is the first of the palette: no icon";
    EXPECT_EQ((std::vector<int>{icons(0)[0], icons(0)[1], icons(0)[2]}), (std::vector<int>{2, 4, 0}));

    key("Left");  // from the first icon to Revert
    key("Return");
    EXPECT_EQ((std::vector<int>{icons(0)[0], icons(0)[1], icons(0)[2]}), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(editing(0));
}

TEST_F(ToggleSelect, WithoutASwitchNothingOpens) {
    model(TOGGLES);
    boot();
    in_main_loop(open_layout_editor);
    const Texts editor = ScreenTexts();
    ASSERT_EQ(editor.at(0), "Layout: Long-Press ENT");
    in_main_loop(select_toggle, reinterpret_cast<void *>(intptr_t{2}));
    EXPECT_EQ(ScreenTexts(), editor);
}

// From a toggle's button in the layout editor's list, and back to the same row.
TEST_F(ToggleSelect, OpensFromTheLayoutEditorAndExitGoesBackToItsRow) {
    model(TOGGLES);
    boot();
    in_main_loop(open_layout_editor);
    key("Down");
    key("Down");
    ASSERT_EQ(FocusedText(), "Toggle2");
    key("Return");
    EXPECT_EQ(ScreenTexts(), (Texts{"HOLD", "Revert", "0:", "1:"}));
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    EXPECT_EQ(ScreenTexts().at(0), "Layout: Long-Press ENT");
    EXPECT_EQ(FocusedText(), "Toggle2");
}
}  // namespace
