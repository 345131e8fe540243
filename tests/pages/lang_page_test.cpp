// The language chooser of the transmitter configuration page: its list, choosing, and the choice
// kept in tx.ini.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/tx.h"
#include "pages/pages.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

// SetUp puts the language files on the card before the test calls boot(), and open() then walks
// the menus by key presses. A choice is checked in the texts on screen and in
// Transmitter.language, which holds the place in the list: 0 for English, then 1 to 3 for the
// files.
class LanguageChooser : public PageTest {
protected:
    void SetUp() override {
        // In listing order (names of at most 12 characters, as on the card): lang_de, lang_e, lang_k;
        // other files are no languages.
        write("language/lang_de.txt",
              "\xEF\xBB\xBF"
              "Deutsch\r\n"
              ":Main menu\r\nHauptmen\xC3\xBC\r\n"
              ":Configure\r\nEinstellen\r\n"
              ":Language\r\nSprache\r\n"
              ":Change\r\n\xC3\x84ndern\r\n");
        // An empty file has no first line to take a name from, so it is listed as Unknown, at
        // place 2.
        write("language/lang_e.txt", "");
        // Starts straight with a translation, so it has no name either; its lines end in a bare
        // line feed, unlike those of lang_de.txt.
        write("language/lang_k.txt", ":Main menu\nMENU\n");
        write("language/readme.txt", "Deutsch\n");
    }
    // The chooser, from the transmitter menu's configuration page.
    void open() {
        key("Return");
        key("Down");
        key("Return");
        key("Return");
        // A failed ASSERT returns from this helper alone: the last Return is then not sent, but
        // the test body goes on.
        ASSERT_EQ(PAGE_GetID(), PAGEID_TXCFG);
        key("Return");  // "Change"
    }
};

TEST_F(LanguageChooser, ListsEnglishAndEveryLanguageFile) {
    boot();
    open();
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG) << "a sub-page of the configuration page";
    EXPECT_EQ(PAGE_GetModal(), 1);
    EXPECT_TRUE(ShowsScreen("language_list"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Press ENT to change", "English", "Deutsch", "Unknown", "Unknown"}));
    EXPECT_EQ(FocusedText(), "English");
    EXPECT_EQ(PAGE_ChangeByID(PAGEID_MAIN, 0), 0) << "no page change from a sub-page";

    key("Escape");
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(ScreenTexts().at(0), "Configure");
    EXPECT_EQ(FocusedText(), "Change") << "back on the row it was opened from";
    EXPECT_EQ(Transmitter.language, 0);
}

TEST_F(LanguageChooser, ChoosingALanguageRebuildsTheScreensAndIsKeptAfterPowerOff) {
    boot();
    open();
    key("Down");
    ASSERT_EQ(FocusedText(), "Deutsch");
    key("Return");
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_EQ(PAGE_GetModal(), 0);
    const Texts texts = ScreenTexts();
    ASSERT_GE(texts.size(), 4u);
    // "Generic settings" has no entry in lang_de.txt, so it stays English among the German texts.
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + 4), (Texts{"Einstellen", "Sprache", "\xC3\x84ndern", "Generic settings"}));
    EXPECT_TRUE(ShowsScreen("txconfig_german"));

    key("Return");  // the chooser again: on the language in use
    EXPECT_EQ(FocusedText(), "Deutsch");
    key("Escape");

    sim->press("\\");
    // tx.ini is read only once the run has ended; the boot() after it must come up in German from
    // the card.
    ASSERT_TRUE(sim->run_until_exit(2000));
    EXPECT_NE(card.read("tx.ini").find("language=1\n"), std::string::npos) << card.read("tx.ini");
    boot();
    key("Return");
    EXPECT_EQ(ScreenTexts().at(0), "Hauptmen\xC3\xBC");
}

TEST_F(LanguageChooser, AFileListedAsUnknownStillLoads) {
    boot();
    open();
    key("Down");
    key("Down");
    key("Down");
    // Two entries read Unknown, so the focused text can't tell them apart; place 3 in
    // Transmitter.language shows that lang_k.txt was chosen.
    ASSERT_EQ(FocusedText(), "Unknown");
    key("Return");
    EXPECT_EQ(Transmitter.language, 3);
    key("Escape");
    key("Escape");
    ASSERT_EQ(PAGE_GetID(), PAGEID_MENU);
    EXPECT_EQ(ScreenTexts().at(0), "MENU");
}

}  // namespace
