// The whole firmware through the scenario runner: stick and trim keys move the output channels.
#include <gtest/gtest.h>

#include "support/model_files.h"
#include "support/sim.h"

using namespace orvane_test;

namespace {

TEST(SticksAndTrims, KeysMoveTheChannelsOfTheStartUpModel) {
    Card card;  // no settings: stick mode 2, throttle on the left stick, starting at the bottom
    card.write("models/model1.ini", STICKS_MODEL);
    const RunResult r = RunSimProgram({card.path()},
                                      "wait 500\n"
                                      "print channels\n"
                                      "key r\nkey r\n"  // aileron +40 %
                                      "key e\n"         // elevator +20 %
                                      "key w\n"         // rudder +20 %
                                      "key q\nkey q\n"  // throttle from -100 % to -60 %
                                      // trim buttons, held long enough for a main-loop pass
                                      "press Shift+R\nwait 150\nrelease Shift+R\nwait 150\n"  // aileron +0.1 %
                                      "press Shift+D\nwait 150\nrelease Shift+D\nwait 150\n"  // elevator -0.1 %
                                      "press Shift+D\nwait 150\nrelease Shift+D\nwait 150\n"
                                      "print channels\n"
                                      "quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "channels: 0 0 -10000 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "channels: 4010 1980 -6000 2000 0 0 0 0 0 0 0 0 0 0 0 0\n");
}

}  // namespace
