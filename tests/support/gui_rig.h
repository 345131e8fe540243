// Module tests of the widget toolkit on the headless backend: a card with a small fixture font
// and theme, the theme read, the toolkit's navigation handler registered, and button scans and
// screen refreshes run as the main loop runs them, on the virtual clock. No firmware main loop and
// no pages run, so the widgets a test builds (into its own storage) are the whole screen.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gfx_fixtures.h"
#include "support/sim.h"

namespace orvane_test {

// Font "fx", 5 pixels high: space (1 column), '+', '-', '0'..'9' and 'A'..'F' (3 columns each);
// every other code draws as the space.
std::string FixtureFont();
// Its glyphs of '0'..'9' and 'A'..'F', rows of '#' and '.', for other fixture fonts.
extern const std::vector<std::string> FIXTURE_DIGITS[10];
extern const std::vector<std::string> FIXTURE_LETTERS[6];
// The fixture theme: every label kind in font fx (white), the text selector centred, the list
// box in fx, line height 7 and line spacing 8, header height 8.
extern const char *const FIXTURE_THEME;

// Paints the framebuffer in a value that no drawing writes; PixelsDrawn() counts the pixels
// written since (a refresh that draws nothing leaves it 0), DrawnBox() is their bounding box
// (x0, y0, x1, y1; all -1 when none).
void MarkScreen();
int PixelsDrawn();
std::vector<int> DrawnBox();

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes media/config.ini (or removes it, for a null ini) and reads the theme again.
    void theme(const char *ini);
    // The bundled card's 5x8p font as the font of every label kind and of the keyboard, for
    // pictures with readable text.
    void card_font();
    // Tunes of the keyboard's events, each a single distinct note, heard through tones().
    void card_tunes();
    const std::vector<SimTone> &tones() const { return tones_; }
    void press(const char *key);
    void release(const char *key);
    // Press, hold for hold_ms, release, then 100 ms for the release to be seen and drawn.
    void key(const char *key, uint32_t hold_ms = 100);
    // Lets ms of virtual time pass: a button scan every millisecond, the refresh every 100 ms.
    void wait(uint32_t ms);
    void refresh();
    std::vector<std::string> screen() const { return CurrentScreen(); }

    void mark_screen() { MarkScreen(); }
    int drawn() const { return PixelsDrawn(); }

    Card card;

private:
    static void on_tone(const SimTone &t, void *self);
    std::unique_ptr<InDirectory> in_card_;
    std::vector<SimTone> tones_;
};

}  // namespace orvane_test
