// The main screen of every model on the shipped card, as the window shows it after start-up.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "pages/pages.h"
#include "support/page_rig.h"
#include "support/sim.h"

namespace {
using namespace orvane_test;

// Takes the value of the first line that starts with name=, in whatever section it stands; the
// (^|\n) group keeps a key that merely ends in name from matching. Without such a line the result
// is empty.
std::string name_in(const Card &card, int n) {
    std::smatch m;
    const std::string text = card.read("models/model" + std::to_string(n) + ".ini");
    return std::regex_search(text, m, std::regex("(^|\n)name=([^\n]*)")) ? m[2].str() : "";
}

TEST(CardMainScreens, EveryModelShowsItsMainScreen) {
    for (int n = 1; n <= 6; n++) {
        SCOPED_TRACE("model " + std::to_string(n));
        Card card;
        card.copy_bundled_card();
        std::string tx = card.read("tx.ini");
        // Both settings are edited before Sim is built on the card's path, so the start-up already
        // sees them.
        tx = std::regex_replace(tx, std::regex("current_model=[0-9]+"), "current_model=" + std::to_string(n));
        tx = std::regex_replace(tx, std::regex("splash_delay=[0-9]+"), "splash_delay=0");
        card.write("tx.ini", tx);
        Sim sim(card.path());
        sim.wait(300);
        ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
        const std::vector<std::string> texts = ScreenTexts();
        // Guards the index reads below; with fewer texts the test ends here, for the remaining
        // models too.
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[0], name_in(card, n));
        EXPECT_EQ(texts[1], "150mW");
        EXPECT_EQ(texts[2], " 8.40V");
        if (n == 1) {
            EXPECT_TRUE(ShowsScreen("card_trainer"));
        }
    }
}
}  // namespace
