// The backlight dimmer: dimmed after the set time without a button press, restored by the next
// press, which still does what it does.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "host/headless.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

constexpr uint16_t TRIM_AWAY_HZ = 1300;  // the tone of a trim step away from the centre

// Counts trim steps by their tone, so a test can tell that a press reached its normal action as
// well as the backlight.
int trim_tones(const Sim &sim) {
    int n = 0;
    for (const SimTone &t : sim.tones()) n += t.frequency == TRIM_AWAY_HZ;
    return n;
}

void write_card(const Card &card, const char *dimmer) {
    card.write("tx.ini", std::string("brightness=5\n[autodimmer]\n") + dimmer);
    card.write("models/model1.ini", "name=Dim\n[radio]\nprotocol=None\n[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n");
}

TEST(AutoDimmer, DimsAfterTheTimeWithoutPressesAndAPressRestores) {
    Card card;
    write_card(card, "timer=20000\ndimvalue=0\n");
    Sim sim(card.path());
    sim.wait(10000);
    sim.key("Shift+Q");
    // Puts the press 100 ms before key() returned. The next wait runs to 19800 ms after that
    // moment and the 300 ms one to 20100, either side of the 20000 ms timer.
    const uint32_t pressed = sim.now() - 100;
    sim.wait(19800 - (sim.now() - pressed));
    EXPECT_EQ(SIM_Backlight(), 5u) << "not yet 20 s since the press";
    sim.wait(300);
    EXPECT_EQ(SIM_Backlight(), 0u);
    EXPECT_EQ(trim_tones(sim), 1);

    sim.key("Shift+Q");
    EXPECT_EQ(SIM_Backlight(), 5u);
    EXPECT_EQ(trim_tones(sim), 2) << "the press that woke the light is a trim step too";
    // By now the first press is far more than 20 s old, so the light stays on only because the
    // second press restarted the time.
    sim.wait(19000);
    EXPECT_EQ(SIM_Backlight(), 5u) << "the wake-up press counts as the last press";
}

TEST(AutoDimmer, NeverActsWhenOffOrWhenDimmingWouldNotLowerTheLight) {
    // The card sets brightness 5. The cases are a timer of 0, a dim value equal to the brightness
    // and one above it; the 25 s wait outlasts the 20 s timer.
    for (const char *dimmer : {"timer=0\ndimvalue=0\n", "timer=20000\ndimvalue=5\n", "timer=20000\ndimvalue=9\n"}) {
        Card card;
        write_card(card, dimmer);
        Sim sim(card.path());
        sim.wait(25000);
        EXPECT_EQ(SIM_Backlight(), 5u) << dimmer;
        sim.key("Shift+Q");
        sim.wait(60000);
        EXPECT_EQ(SIM_Backlight(), 5u) << dimmer;
    }
}
}  // namespace
