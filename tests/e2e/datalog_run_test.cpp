// A minute of logging on the whole firmware, read back with orvane-datalog: a stopwatch, a
// telemetry value and the four stick channels once a second.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/lcd.h"
#include "support/model_builder.h"
#include "support/model_files.h"
#include "support/sim.h"
#include "telemetry/datalog.h"
#include "telemetry/telemetry.h"

namespace {
using namespace orvane_test;

TEST(DatalogMinute, AtOneSecondReadsBackAsLogged) {
    Card card;
    card.write("models/model1.ini", std::string(STICKS_MODEL) +
                                        "[timer1]\nsrc=HOLD0\n"
                                        "[datalog]\nswitch=HOLD0\nrate=1 sec\nsource=Timer1\nsource=TelemV1\n"
                                        "source=Ch1\nsource=Ch2\nsource=Ch3\nsource=Ch4\n");
    card.write("datalog.bin", std::string(4096, '\0'));
    Sim sim(card.path());
    sim.wait(1);
    const auto next_sample = [&] {
        const uint32_t room = DATALOG_Remaining();
        for (int i = 0; i < 200 && DATALOG_Remaining() == room; i++) sim.wait(10);
    };
    next_sample();  // the first, at the first pass of the main loop

    std::vector<std::string> expected = {"Timer1,TelemV1,Ch1,Ch2,Ch3,Ch4"};
    for (int k = 1; k <= 60; k++) {
        // Stick positions 0..10 are -100 %..100 % in steps of 20 %; the voltage has one decimal.
        const int ail = k % 11, ele = (k * 3) % 11, thr = (k * 7) % 11, rud = 10 - k % 11;
        SetStick(ANALOG_RIGHT_H, ail);
        SetStick(ANALOG_RIGHT_V, ele);
        SetStick(ANALOG_LEFT_V, thr);
        SetStick(ANALOG_LEFT_H, rud);
        const int volts = 100 + 7 * k;
        Telemetry.value[TELEM_DEVO_VOLT1] = volts;
        next_sample();
        std::ostringstream row;
        row << k << "," << volts / 10 << "." << volts % 10 << "V," << ail * 20 - 100 << "," << ele * 20 - 100 << ","
            << thr * 20 - 100 << "," << rud * 20 - 100;
        expected.push_back(row.str());
    }
    EXPECT_EQ(DATALOG_Remaining(), 4096u - 20 - 61 * (1 + 2 + 2 + 4));

    const RunResult r = RunDatalogReader({card.file("datalog.bin")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> got = Lines(r.out);
    ASSERT_EQ(got.size(), 62u);
    EXPECT_EQ(got[0], expected[0]);
    EXPECT_EQ(got[1].substr(0, 5), "0,0V,") << "the stopwatch starts with the log";
    for (size_t k = 1; k < expected.size(); k++) EXPECT_EQ(got[k + 1], expected[k]) << "sample " << k;
}

}  // namespace
