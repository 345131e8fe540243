// The About and USB pages of the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/model.h"
#include "core/version.h"
#include "pages/pages.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

class MainMenuPages : public PageTest {
protected:
    // Opens row n (from 0) of the main menu.
    void open(int n) {
        // Must be called right after boot: the first Enter opens the main menu with row 0 in
        // focus, and the last one opens the chosen row. USB is row 2 and About row 3.
        key("Return");
        for (int i = 0; i < n; i++) key("Down");
        key("Return");
    }
};

TEST_F(MainMenuPages, AboutTakesEveryButtonAndExitsToTheMenu) {
    boot();
    open(3);
    ASSERT_EQ(PAGE_GetID(), PAGEID_ABOUT);
    // The version line differs between builds, so the picture is compared only above it and the
    // line's text is checked against OrvaneVersion.
    EXPECT_TRUE(ShowsScreen("about", 45)) << "the rows above the build line";
    EXPECT_EQ(ScreenTexts(), (Texts{"About Orvane", "www.orvane.example", "Orvane FW version:", OrvaneVersion}));
    for (const char *k : {"Up", "Down", "Left", "Right", "Return"}) key(k);
    key("Return", 800);
    EXPECT_EQ(PAGE_GetID(), PAGEID_ABOUT);
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(FocusedText(), "About Orvane");
}

TEST_F(MainMenuPages, UsbLendsTheCardBetweenTwoPressesOfEnter) {
    write("models/model1.ini", "name=OnTx\n");
    boot();
    open(2);
    ASSERT_EQ(PAGE_GetID(), PAGEID_USB);
    EXPECT_TRUE(ShowsScreen("usb_off"));

    // Changed in memory only. Finding XnTx on the card after Enter shows that the save comes
    // before the card is lent; otherwise the edit would be lost when the model is read back.
    Model.name[0] = 'X';  // a change not saved yet goes to the card first
    key("Return");
    EXPECT_TRUE(ShowsScreen("usb_on"));
    EXPECT_NE(card.read("models/model1.ini").find("name=XnTx\n"), std::string::npos);
    card.write("models/model1.ini", "name=FromPC\n");  // the computer changes the model
    key("Up");
    key("Escape");
    EXPECT_TRUE(ShowsScreen("usb_on")) << "only Enter ends it";

    key("Return");
    EXPECT_TRUE(ShowsScreen("usb_off"));
    EXPECT_STREQ(Model.name, "FromPC") << "the model is read back";
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(FocusedText(), "USB");
}

TEST_F(MainMenuPages, UsbIgnoresALongPressOfEnter) {
    boot();
    open(2);
    // 800 ms counts as a long press, which must not lend the card.
    key("Return", 800);
    EXPECT_TRUE(ShowsScreen("usb_off"));
    EXPECT_EQ(PAGE_GetID(), PAGEID_USB);
}

TEST_F(MainMenuPages, PowerKeyEndsTheProgramWhileTheCardIsLent) {
    boot();
    open(2);
    key("Return");
    // Pressed with the card still lent: the firmware must leave its main loop and exit with code 0
    // without a second Enter.
    sim->press("\\");
    EXPECT_TRUE(sim->run_until_exit(1000));
    EXPECT_EQ(sim->exit_code(), 0);
}

}  // namespace
