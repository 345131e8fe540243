// Page tests on the whole firmware: a card with the shipped theme, fonts and bitmaps (media/)
// and the test's own tx.ini and model files, booted to the main page and driven by keys. What a
// page shows is read back as a screen (compared with a picture kept as text under
// tests/pages/screens/) and as the texts of its widgets.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gui.h"
#include "support/sim.h"

namespace orvane_test {

class PageTest : public ::testing::Test {
protected:
    // The card's files, written before boot() (media/ files written first are kept). tx.ini
    // defaults to one without the welcome page; model 1 (if not written) is the cleared model,
    // which has no protocol.
    void write(const std::string &relative, const std::string &content) { card.write(relative, content); }
    // Copies media/ of the shipped card at the first boot, writes tx.ini unless the test did, makes
    // the models folder, and boots (again: a fresh firmware on the same card); runs 300 ms, by when the main page shows
    // unless the welcome page lasts.
    void boot();
    // Model 1 (and, when given, the tunes of media/sound.ini) written, then boot().
    void boot_model(const std::string &model, const char *sound_ini = nullptr);
    // Press, hold, release, then 100 ms for the release to be seen and drawn.
    void key(const char *name, uint32_t hold_ms = 100);
    void wait(uint32_t ms) { sim->wait(ms); }
    // From the main page, by keys as a pilot does: the main menu, its row menu ("Model menu",
    // "Transmitter menu"), then that menu's row page. Fails the test when a row is not there.
    void open_from_menu(const char *menu, const char *page);
    std::vector<std::string> screen() const { return sim->screen(); }
    // How many tones of frequency hz were heard (since the last clear_observed).
    int tones_at(uint16_t hz) const;

    Card card;
    std::unique_ptr<Sim> sim;

private:
    bool media_copied_ = false;
};

// The picture tests/pages/screens/NAME.txt: 64 rows of '#' (ink) and '.'.
std::vector<std::string> ExpectedScreen(const std::string &name);
// The screen against that picture, its first rows rows only when given (on a mismatch the actual
// screen is written beside the test binary as NAME.actual.pbm).
::testing::AssertionResult ShowsScreen(const std::string &name, int rows = 64);

using Texts = std::vector<std::string>;
// The texts the widgets on screen show, in list order (the rows of lists included): labels and
// buttons their text, text selectors their value, list boxes the entries in view.
Texts ScreenTexts();
// The text of the focused widget ("" when nothing is focused; a list box's selected entry).
std::string FocusedText();

}  // namespace orvane_test
