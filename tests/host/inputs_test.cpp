// Emulated inputs: every switch-configuration word and its combinations, seen through the
// input values after switch and knob keys, and the start positions of the sticks.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/tx.h"
#include "host/inputs.h"
#include "support/sim.h"

namespace {

using orvane_test::Card;
using orvane_test::Sim;

struct SwitchCase {
    const char *words;  // extra-switches lines of hardware.ini, comma separated
    uint32_t missing;
    // Inputs 7..30 after the switch keys, grouped as 7-10, SW A 11-13, SW B 14-16, SW C 17-19,
    // SW D 20-22, then two inputs each for SW E..SW H: '+' +10000, '-' -10000, '0' zero.
    const char *switches;
    int32_t knob1, knob2;
};

// Standard set: HOLD z, FMODE x, SW A c, SW B v (three positions), SW G b, SW H n.
constexpr char STANDARD[] = "-++- +-- -+- 000 000 00 00 -+ -+";

const SwitchCase switch_cases[] = {
    {"", 0x7ffff860, STANDARD, 0, 0},
    {"potx1", 0x7ffff840, STANDARD, 2000, 0},
    {"potx2", 0x7ffff800, STANDARD, 2000, 4000},
    {"2x2,potx2", 0x07fff800, STANDARD, 2000, 4000},
    {"2x2,2X2", 0x7ffff860, STANDARD, 0, 0},
    {"3x4", 0x7f800060, STANDARD, 0, 0},
    {"nostock", 0x7fffffe0, "0000 000 000 000 000 00 00 00 00", 0, 0},
    {"nostock,potx2", 0x7fffff80, "0000 000 000 000 000 00 00 00 00", 2000, 4000},
    {"nostock,3x4", 0x7f8007e0, "0000 -+- --+ +-- -+- 00 00 00 00", 0, 0},
    {"nostock,3x3", 0x7ff007e0, "0000 -+- --+ +-- 000 00 00 00 00", 0, 0},
    {"nostock,3x2", 0x7ffe07e0, "0000 -+- --+ 000 000 00 00 00 00", 0, 0},
    {"nostock,3x1", 0x7fffc7e0, "0000 -+- 000 000 000 00 00 00 00", 0, 0},
    {"nostock,2x8", 0x004927e0, "0000 -+0 +-0 -+0 +-0 -+ -+ +- -+", 0, 0},
    {"nostock,2x7", 0x00493fe0, "0000 000 +-0 -+0 +-0 -+ -+ +- -+", 0, 0},
    {"nostock,2x6", 0x0049ffe0, "0000 000 000 -+0 +-0 -+ -+ +- -+", 0, 0},
    {"nostock,2x5", 0x004fffe0, "0000 000 000 000 +-0 -+ -+ +- -+", 0, 0},
    {"nostock,2x4", 0x007fffe0, "0000 000 000 000 000 -+ -+ +- -+", 0, 0},
    {"nostock,2x3", 0x01ffffe0, "0000 000 000 000 000 00 -+ +- -+", 0, 0},
    {"nostock,2x2", 0x07ffffe0, "0000 000 000 000 000 00 00 +- -+", 0, 0},
    {"nostock,2x1", 0x1fffffe0, "0000 000 000 000 000 00 00 00 -+", 0, 0},
    {"nostock,3x1,2x7", 0x004907e0, "0000 -+- +-0 -+0 +-0 -+ -+ +- -+", 0, 0},
};

std::string hardware_ini(const std::string &words) {
    std::string ini;
    std::stringstream s(words);
    for (std::string w; std::getline(s, w, ',');) ini += "extra-switches=" + w + "\n";
    return ini;
}

std::string without_blanks(const char *s) {
    std::string r;
    for (; *s; s++)
        if (*s != ' ') r += *s;
    return r;
}

// A run on card with the case's extra-switches words in its hardware.ini, past the first pass of
// the main loop.
std::unique_ptr<Sim> boot(const Card &card, const SwitchCase &c) {
    card.write("hardware.ini", hardware_ini(c.words));
    std::unique_ptr<Sim> sim(new Sim(card.path()));
    sim->wait(300);
    return sim;
}

TEST(EmulatedInputs, SwitchWordsAndKeys) {
    // Different press counts per key, so that a switch read from the wrong key shows.
    const struct {
        const char *key;
        int presses;
    } presses[] = {{"z", 1}, {"x", 2}, {"c", 3}, {"v", 4}, {"b", 5}, {"n", 1}, {"m", 2}, {",", 3}, {"t", 1}, {"y", 2}};
    for (const SwitchCase &c : switch_cases) {
        SCOPED_TRACE(std::string("extra-switches ") + c.words);
        Card card;
        const std::unique_ptr<Sim> run = boot(card, c);
        Sim &sim = *run;
        EXPECT_EQ(Transmitter.missing_inputs, c.missing);
        for (const auto &p : presses)
            for (int i = 0; i < p.presses; i++) sim.key(p.key, 20);
        std::string got;
        for (int n = 7; n <= 30; n++) {
            const int32_t v = sim.input(n);
            got += v == 10000 ? '+' : v == -10000 ? '-' : v == 0 ? '0' : '?';
        }
        EXPECT_EQ(got, without_blanks(c.switches));
        EXPECT_EQ(sim.input(5), c.knob1);
        EXPECT_EQ(sim.input(6), c.knob2);
        EXPECT_EQ(sim.input(0), 0);
        EXPECT_EQ(sim.input(31), 0);
    }
}

// A switch read-out clicked in the window: its switch goes to the position the read-out shows, in
// every configuration; inputs that are no switch of the configuration do nothing.
TEST(EmulatedInputs, ClickingASwitchPositionPutsTheSwitchThere) {
    for (const SwitchCase &c : switch_cases) {
        SCOPED_TRACE(std::string("extra-switches ") + c.words);
        Card card;
        const std::unique_ptr<Sim> run = boot(card, c);
        Sim &sim = *run;
        sim.key("c", 20);  // SW A or SW C away from position 0
        sim.key("c", 20);
        for (int n = 1; n <= 30; n++) {
            const bool emulated = n >= 7 && sim.input(n) != 0;
            ASSERT_EQ(CHAN_SetSwitchInput(n), emulated ? 1 : 0) << "input " << n;
            if (!emulated) continue;
            EXPECT_EQ(sim.input(n), 10000) << "input " << n;
            EXPECT_EQ(CHAN_SetSwitchInput(n), 1) << "already there: it stays";
            EXPECT_EQ(sim.input(n), 10000) << "input " << n;
        }
    }
}

std::vector<int> printed_inputs(const std::string &out) {
    std::vector<int> values;
    const size_t at = out.find("inputs:");
    if (at == std::string::npos) return values;
    std::stringstream s(out.substr(at + 7));
    for (int v; values.size() < 30 && s >> v;) values.push_back(v);
    return values;
}

TEST(EmulatedInputs, SticksStartCentredWithThrottleLow) {
    const struct {
        int mode;
        std::vector<int> sticks;  // inputs 1..4: right horizontal, left vertical, right vertical, left horizontal
    } cases[] = {
        {1, {0, 0, -10000, 0}}, {2, {0, -10000, 0, 0}}, {3, {0, 0, -10000, 0}},
        {4, {0, -10000, 0, 0}}, {7, {0, -10000, 0, 0}},  // no stick mode: the default, mode 2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Card card;
        card.write("tx.ini", "mode=" + std::to_string(c.mode) + "\n");
        const orvane_test::RunResult r = orvane_test::RunSimProgram({card.path()}, "wait 300\nprint inputs\nkey r\nkey q\nprint inputs\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<int> first = printed_inputs(r.out);
        ASSERT_EQ(first.size(), 30u) << r.out;
        EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 4), c.sticks);
        // One step up on the right horizontal and the left vertical axis: 20 % each.
        const std::vector<int> second = printed_inputs(r.out.substr(r.out.find("inputs:") + 1));
        ASSERT_EQ(second.size(), 30u) << r.out;
        EXPECT_EQ(second[0], c.sticks[0] + 2000);
        EXPECT_EQ(second[1], c.sticks[1] + 2000);
    }
}

}  // namespace
