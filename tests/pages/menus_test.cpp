// The menus: what each lists in either mixer mode, the way in and out, and the remembered rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/model.h"
#include "pages/pages.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

class Menus : public PageTest {
protected:
    void boot_mode(const char *mode) {
        write("models/model1.ini", std::string("name=M\nmixermode=") + mode + "\n");
        boot();
    }
    // The rows of the menu shown, from the focused one on, by moving the focus down through all
    // of them (the list scrolls and wraps round).
    Texts rows() {
        Texts seen{FocusedText()};
        for (int i = 0; i < 40; i++) {
            key("Down");
            if (FocusedText() == seen.front()) break;
            seen.push_back(FocusedText());
        }
        return seen;
    }
};

TEST_F(Menus, EnterOnTheMainPageOpensTheMainMenu) {
    boot_mode("Advanced");
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    key("Return");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_TRUE(ShowsScreen("main_menu"));
    EXPECT_EQ(rows(), (Texts{"Model menu", "Transmitter menu", "USB", "About Orvane"}));
}

TEST_F(Menus, ModelMenuFollowsTheMixerMode) {
    struct Case {
        const char *mode;
        const char *picture;
        Texts rows;
    };
    const Case cases[] = {
        {"Advanced", "model_menu_advanced",
         {"Model setup", "Mixer", "Timers", "Telemetry config", "Trims", "Datalog", "Main page config"}},
        {"Standard", "model_menu_standard",
         {"Model setup", "Reverse", "D/R & Exp", "Subtrim", "Travel adjust", "Throttle curves", "Pitch curves",
          "Throttle hold", "Gyro sense", "Swash", "Fail-safe", "Switch assignment", "Timers", "Telemetry config",
          "Datalog", "Main page config"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        boot_mode(c.mode);
        key("Return");
        key("Return");
        EXPECT_TRUE(ShowsScreen(c.picture));
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(Menus, TransmitterMenu) {
    boot_mode("Advanced");
    key("Return");
    key("Down");
    key("Return");
    EXPECT_EQ(rows(), (Texts{"Transmitter config", "Channel monitor", "Telemetry monitor", "Range Test", "Scanner"}));
}

TEST_F(Menus, ExitReturnsToTheMenuItCameFromOnTheRowLeft) {
    boot_mode("Advanced");
    key("Return");
    key("Return");  // the model menu
    for (int i = 0; i < 5; i++) key("Down");
    ASSERT_EQ(FocusedText(), "Datalog");
    key("Return");
    EXPECT_EQ(PAGE_GetID(), PAGEID_DATALOG);
    EXPECT_TRUE(ShowsScreen("datalog_no_log"));

    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(FocusedText(), "Datalog");
    EXPECT_TRUE(ShowsScreen("model_menu_on_datalog"));

    // Exit in the model menu: the main menu, on the row that opened the model menu.
    key("Escape");
    EXPECT_EQ(FocusedText(), "Model menu");
    // Back into the model menu: the row is still remembered.
    key("Return");
    EXPECT_EQ(FocusedText(), "Datalog");
    key("Escape");
    // Exit in the main menu: the main page.
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(Menus, EachMenuRemembersItsOwnRow) {
    boot_mode("Advanced");
    key("Return");
    key("Down");
    key("Down");  // USB
    key("Return");
    ASSERT_EQ(PAGE_GetID(), PAGEID_USB);
    key("Escape");
    EXPECT_EQ(FocusedText(), "USB");
    key("Up");
    key("Return");  // the transmitter menu
    key("Down");
    key("Down");
    ASSERT_EQ(FocusedText(), "Telemetry monitor");
    key("Escape");
    EXPECT_EQ(FocusedText(), "Transmitter menu");
    key("Up");
    key("Return");  // the model menu, at its first row
    EXPECT_EQ(FocusedText(), "Model setup");
    key("Escape");
    key("Down");
    key("Return");
    EXPECT_EQ(FocusedText(), "Telemetry monitor");
}

}  // namespace
