// The safety wait: transmission starts by itself once the controls are at their safe values.
#include "pages/dialogs.h"

#include <gtest/gtest.h>

#include "protocol/protocol.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

size_t frames_on(const Sim &sim, int module) {
    size_t n = 0;
    for (const auto &f : sim.bus()) n += f.module == module;
    return n;
}

TEST(SafetyWait, StartsOnceTheControlsAreSafeAndNotBefore) {
    struct Case {
        const char *name;
        const char *safety;
        bool starts;
    };
    // The protocol is loaded before the first main-loop pass has placed the sticks, when every
    // axis still reads -100 %: aileron "zero" is unsafe then, and safe once the stick is centred.
    const Case cases[] = {
        {"centred stick", "AIL=zero", true},
        {"stick never at its maximum", "AIL=max", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        card.write("models/model1.ini", std::string("name=Safe\n[radio]\nprotocol=DEVO\nnum_channels=6\n"
                                                    "fixed_id=4321\n[safety]\n") + c.safety + "\n");
        Sim sim(card.path());
        sim.wait(150);
        EXPECT_TRUE(PROTOCOL_WaitingForSafe());
        sim.clear_observed();
        sim.wait(6000);
        EXPECT_EQ(PROTOCOL_WaitingForSafe(), !c.starts);
        EXPECT_EQ(frames_on(sim, 0) > 0, c.starts) << "radio traffic only once started";
    }
}

}  // namespace
