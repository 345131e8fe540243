// Tests of the main screen and the toggle icon selector on the whole firmware: a card with a small
// fixture font (media/fx.fon), a theme that draws every label kind in it, a fixture icon strip
// (media/toggle0.bmp, five cells: none, up, square, down, cross) and a small model icon
// (modelico/fx.bmp), the stock switch set of hardware.ini, no welcome page; the test's model file
// is written before boot().
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim.h"

namespace orvane_test {

// Font "fx", 5 pixels high: space, '%', '-', '.', digits, ':', 'A'-'F', 'H', 'L', 'O', 'R', 'S',
// 'V', 'W', 'e', 'm', 'r'-'v'.
std::string MainScreenFont();
// The five 8 x 11 cells of the fixture strip, 40 x 11 pixels, as rows of 'K' (ink) and 'W'.
extern const std::vector<std::string> FIXTURE_STRIP;

class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Writes models/model1.ini: the name line and the rest given (sections, layout).
    void model(const std::string &body);
    // Boots the firmware on the card (its battery reading battery_mv) and runs until the main
    // screen shows.
    void boot(uint16_t battery_mv = 8400);
    void key(const char *name, uint32_t hold_ms = 100);
    void wait(uint32_t ms) { sim->wait(ms); }
    // Runs fn in the firmware's main loop (between two passes), then lets 200 ms pass.
    void in_main_loop(void (*fn)(void *), void *context = nullptr);
    std::vector<std::string> screen() const { return sim->screen(); }

    Card card;
    std::unique_ptr<Sim> sim;
};

}  // namespace orvane_test
