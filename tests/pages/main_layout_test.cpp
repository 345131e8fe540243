// The main screen's layout editor: its list of elements, quick pages, adding, deleting and
// loading; the position mode; and what the main screen shows afterwards.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "pages/dialogs.h"
#include "pages/main_layout.h"
#include "pages/main_page.h"
#include "pages/page_table.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "support/page_rig.h"
#include "telemetry/telemetry.h"

namespace {
using namespace orvane_test;

// A button held this long gives one long-press repeat.
constexpr uint32_t ONE_REPEAT_MS = 750;

class LayoutEditor : public PageTest {
protected:
    // The model (its name line and what follows), booted, and the editor opened from the menus.
    void open(const std::string &model) {
        write("models/model1.ini", "name=L\n" + model);
        boot();
        for (int i = 0; i < 3 && PAGE_DialogVisible(); i++) key("Return");  // a binding box
        open_from_menu("Model menu", "Main page config");
        ASSERT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    }
    void keys(const char *name, int n) {
        for (int i = 0; i < n; i++) key(name);
    }
    void focus(const std::string &text) {
        for (int i = 0; i < 60 && FocusedText() != text; i++) key("Down");
        ASSERT_EQ(FocusedText(), text);
    }
    // Holding Enter: the position mode.
    void positions() { key("Return", ONE_REPEAT_MS); }
    int used() const {
        int n = 0;
        while (n < NUM_ELEMS && (Model.layout[n].x || Model.layout[n].y)) n++;
        return n;
    }
    std::vector<int> sources() const {
        std::vector<int> out;
        for (int i = 0; i < used(); i++) out.push_back(Model.layout[i].src);
        return out;
    }
};

const char *const THREE_BOXES = "[gui-128x64]\nSmall-box=2,12,Timer1\nBig-box=2,26,Timer2\nSmall-box=2,44,Timer3\n"
                                "Toggle=60,12,1,2,0,SW A\nV-trim=120,10,1\nBattery=90,1\n";

TEST_F(LayoutEditor, ListsTheElementsByKindThenTheQuickPagesAddingAndLoading) {
    open(THREE_BOXES);
    EXPECT_TRUE(ShowsScreen("layout_list"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Layout: Long-Press ENT", "Box1", "Timer1", "Box2", "Timer2", "Box3", "Timer3",
                                    "Toggle1", "SW A", "Trimbar1", "Trim1"}));
    focus("Trim1");
    key("Down");
    EXPECT_EQ(FocusedText(), "None") << "the battery shows nothing to choose";
    keys("Down", 4);
    EXPECT_EQ(ScreenTexts(),
              (Texts{"Layout: Long-Press ENT", "Menu 3", "None", "Menu 4", "None", "Small-box", "Add", "Load"}));
    key("Down");
    EXPECT_EQ(FocusedText(), "Small-box");
    key("Down");
    EXPECT_EQ(FocusedText(), "Add");
    key("Down");
    EXPECT_EQ(FocusedText(), "Load");
    EXPECT_TRUE(ShowsScreen("layout_list_end"));

    // Holding Enter shows the positions; Exit comes back to the same row.
    key("Up");
    key("Up");
    positions();
    EXPECT_TRUE(ShowsScreen("layout_positions"));
    EXPECT_EQ(ScreenTexts(), (Texts{"X:", "2", "Y:", "12", "1", "2", "3", "1", "1", "B: 1"}));
    key("Down");
    EXPECT_EQ(ScreenTexts().at(1), "2") << "the focused element's place";
    EXPECT_EQ(ScreenTexts().at(3), "26");
    key("Escape");
    EXPECT_EQ(FocusedText(), "Small-box");
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

// An element added, given a source, moved, and shown so on the main screen; then deleted.
TEST_F(LayoutEditor, AddMoveAndDeleteAsTheMainScreenShowsThem) {
    open("[gui-128x64]\nBattery=100,1\n");
    focus("Small-box");
    key("Right");  // Big-box
    key("Down");
    key("Return");
    ASSERT_EQ(used(), 2);
    EXPECT_EQ(Model.layout[1].type, ELEM_BIGBOX);
    EXPECT_EQ(Model.layout[1].x, 40u) << "centred";
    EXPECT_EQ(Model.layout[1].y, 30u) << "centred below the name line";
    EXPECT_EQ(FocusedText(), "Add") << "the focus stays on the add row";
    keys("Up", 7);
    ASSERT_EQ(FocusedText(), "None");
    keys("Right", 5);  // four timers, then (no telemetry without a protocol) the first channel
    EXPECT_EQ(FocusedText(), "Ch1");
    positions();
    key("Down");  // the box: the battery comes first in the layout
    key("Return");
    keys("Left", 3);
    key("Up");
    key("Escape");
    key("Escape");
    EXPECT_EQ(Model.layout[1].x, 37u);
    EXPECT_EQ(Model.layout[1].y, 29u);
    key("Escape");
    key("Escape");
    key("Escape");
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    const std::vector<std::string> sc = screen();
    EXPECT_EQ(ScreenTexts(), (Texts{"L", " 8.40V", "  0%"}));
    EXPECT_EQ(sc[29].substr(37, 48), std::string(48, '#')) << "the box's top edge where it was moved to";
    EXPECT_EQ(sc[30][86], '.') << "nothing of it where it was added";

    open_from_menu("Model menu", "Main page config");
    focus("Ch1");
    keys("Left", 6);  // back through the timers to none, then Delete
    EXPECT_EQ(FocusedText(), "Delete");
    key("Return");
    EXPECT_EQ(used(), 1);
    for (int i = 0; i < 3; i++) key("Escape");
    EXPECT_EQ(ScreenTexts(), (Texts{"L", " 8.40V"}));
}

// Deleting the second of three boxes moves the third into its slot and renumbers the boxes; the
// focus stays with the boxes.
TEST_F(LayoutEditor, DeletingTheSecondOfThreeBoxes) {
    open(THREE_BOXES);
    focus("Timer2");
    keys("Left", 3);
    ASSERT_EQ(FocusedText(), "Delete");
    key("Right");
    EXPECT_EQ(FocusedText(), "None") << "up from Delete: none again";
    key("Left");
    key("Return");
    EXPECT_EQ(sources(), (std::vector<int>{1, 3, 11, 1, 0})) << "Timer1, Timer3, SW A, trim 1, battery";
    EXPECT_EQ(Model.layout[1].y, 44u);
    EXPECT_EQ(FocusedText(), "Timer3");
    EXPECT_EQ(ScreenTexts(), (Texts{"Layout: Long-Press ENT", "Box1", "Timer1", "Box2", "Timer3", "Toggle1", "SW A",
                                    "Trimbar1", "Trim1", "Battery1", "None"}));
}

// 27 elements fill the layout: adding does nothing; the element in the last slot can be deleted,
// and then one added there.
TEST_F(LayoutEditor, TheLastSlot) {
    std::string layout = "[gui-128x64]\n";
    for (int i = 0; i < NUM_ELEMS; i++) layout += "Small-box=" + std::to_string(i + 1) + ",5,Timer1\n";
    layout.replace(layout.rfind("Small-box"), 9, "Battery");
    open(layout);
    ASSERT_EQ(used(), NUM_ELEMS);
    focus("Add");
    key("Return");
    EXPECT_EQ(used(), NUM_ELEMS) << "no 28th element";
    focus("None");  // the battery, in the last slot
    key("Left");
    key("Return");
    EXPECT_EQ(used(), NUM_ELEMS - 1);
    EXPECT_EQ(Model.layout[NUM_ELEMS - 1].type, ELEM_SMALLBOX);
    EXPECT_EQ(Model.layout[NUM_ELEMS - 1].x, 0u);
    EXPECT_EQ(FocusedText(), "None") << "the first quick page, where the battery's group was";
    focus("Add");
    key("Return");
    EXPECT_EQ(used(), NUM_ELEMS);
    EXPECT_EQ(Model.layout[NUM_ELEMS - 1].x, 40u);
}

// Box sources pass over the telemetry values the protocol does not deliver: with telemetry off,
// from the last timer straight to the first channel and back.
TEST_F(LayoutEditor, BoxSourcesSkipTelemetryThatIsNotDelivered) {
    open("[gui-128x64]\nSmall-box=2,12,Timer4\n");
    focus("Timer4");
    key("Right");
    EXPECT_EQ(Model.layout[0].src, 63u);
    EXPECT_EQ(FocusedText(), "Ch1");
    key("Left");
    EXPECT_EQ(Model.layout[0].src, 4u);

    // DEVO's telemetry is on: its values, up to its last, then the first channel.
    write("hardware.ini", "[modules]\nenable-cyrf6936=B12\n");
    open("[radio]\nprotocol=DEVO\n[gui-128x64]\nSmall-box=2,12,Timer4\n");
    ASSERT_EQ(PROTOCOL_GetTelemetryState(), 1);
    const unsigned last = 4 + static_cast<unsigned>(TELEMETRY_GetNumTelemSrc());
    ASSERT_GT(last, 4u);
    focus("Timer4");
    key("Right");
    EXPECT_EQ(Model.layout[0].src, 5u);
    keys("Right", static_cast<int>(last - 5));
    EXPECT_EQ(Model.layout[0].src, last);
    key("Right");
    EXPECT_EQ(Model.layout[0].src, 63u);
    key("Left");
    EXPECT_EQ(Model.layout[0].src, last);
}

// In the position mode an element moves within the screen: a box 48 wide no further right than
// x 80, none above y 1; held, by 10.
TEST_F(LayoutEditor, PositionsStayOnTheScreen) {
    open("[gui-128x64]\nSmall-box=75,3,Timer1\n");
    positions();
    key("Return");
    key("Right", ONE_REPEAT_MS);
    EXPECT_EQ(Model.layout[0].x, 80u) << "75 + 10, stopped at the edge";
    key("Right");
    EXPECT_EQ(Model.layout[0].x, 80u);
    keys("Up", 3);
    EXPECT_EQ(Model.layout[0].y, 1u);
    key("Down", ONE_REPEAT_MS);
    EXPECT_EQ(Model.layout[0].y, 12u) << "1 at the press, 10 at the repeat";
    EXPECT_EQ(ScreenTexts(), (Texts{"X:", "80", "Y:", "12", "1"}));
    key("Escape");  // stops moving: the arrows pick elements again
    key("Left");
    EXPECT_EQ(Model.layout[0].x, 80u);
}

// The quick pages offer the pages of the model's mixer mode.
TEST_F(LayoutEditor, QuickPagesSkipThePagesOfTheOtherMixerMode) {
    struct Case {
        const char *mode;
        std::vector<std::string> shown;  // stepping right from "None"
    };
    const Case cases[] = {
        {"Advanced", {"Mixer", "Model setup", "Timers"}},
        {"Standard", {"Reverse", "D/R & Exp", "Subtrim"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        write("models/model1.ini", std::string("name=Q\ntype=heli\nmixermode=") + c.mode + "\n");
        boot();
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_MAINCFG, -1), 1);
        wait(100);
        focus("None");
        key("Left");
        EXPECT_EQ(Model.quickpage[0], 0) << "below the first page the slot keeps its page";
        key("Right");
        EXPECT_EQ(Model.quickpage[0], 1);
        for (const std::string &page : c.shown) {
            key("Right");
            EXPECT_EQ(FocusedText(), page);
        }
    }
}

// Loading a layout: the files of the layout folder, then the models' layouts.
TEST_F(LayoutEditor, LoadsALayoutFileOrAModelsLayout) {
    write("layout/default.ini", "[gui-128x64]\nBattery=101,1\nquickpage1=Timers\n");
    write("layout/sport.ini", "[gui-128x64]\nBig-box=2,20,Timer1\nBig-box=60,20,Timer2\n");
    write("models/model2.ini", "name=Other\n[gui-128x64]\nTxPower=1,1\n");
    open("[gui-128x64]\nSmall-box=2,12,Timer1\n");
    focus("Load");
    key("Return");
    EXPECT_EQ(ScreenTexts(), (Texts{"Press ENT to load", "default", "sport", "(M) 1: L", "(M) 2: Other"}));
    EXPECT_EQ(FocusedText(), "default");
    key("Down");
    key("Return");
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(sources(), (std::vector<int>{1, 2}));
    EXPECT_EQ(FocusedText(), "Load") << "back on the row it was opened from";
    key("Return");
    keys("Down", 3);
    key("Return");
    EXPECT_EQ(used(), 1);
    EXPECT_EQ(Model.layout[0].type, ELEM_TXPOWER);
    key("Return");
    key("Left");  // a button the list does not use: back without loading
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(Model.layout[0].type, ELEM_TXPOWER);
}

// A page change while a screen of the editor's own is shown (an alarm opening the telemetry
// monitor, say) leaves the list's place kept as it was.
TEST_F(LayoutEditor, LeavingFromTheToggleIconsKeepsTheListRow) {
    open(THREE_BOXES);
    focus("Toggle1");
    key("Return");
    ASSERT_EQ(ScreenTexts().at(1), "Revert");
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_MENU, -1), 1);
    wait(100);
    key("Return");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    EXPECT_EQ(FocusedText(), "Toggle1");
}
}  // namespace
