// The transmitter menu through the scenario runner: the stick mode changed from the keys moves the
// elevator onto the left stick, and the range test's power shows on the radio log.
#include <gtest/gtest.h>

#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/model_files.h"
#include "support/sim.h"

using namespace orvane_test;

namespace {

// The time and the power level of each write of the CYRF6936's TX_CFG register in a radio log.
std::vector<std::pair<unsigned, int>> power_writes(const std::string &log) {
    std::vector<std::pair<unsigned, int>> writes;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        unsigned ms, module, reg, value;
        if (sscanf(line.c_str(), "%u %u %x %x", &ms, &module, &reg, &value) == 4 && module == 0 && reg == 0x83)
            writes.push_back({ms, static_cast<int>(value & 7)});
    }
    return writes;
}

TEST(TxMenuThroughTheRunner, StickModeAndRangeTest) {
    Card card;
    card.write("tx.ini", "splash_delay=0\n");
    card.write("models/model1.ini",
               std::string(STICKS_MODEL) + "[radio]\nprotocol=DEVO\nfixed_id=1234\ntx_power=150mW\n");
    const std::string log = card.file("radio.log");
    const RunResult r = RunSimProgram(
        {card.path()},
        "wait 500\n"
        "key Return\nwait 200\nkey Down\nwait 200\nkey Return\nwait 200\n"  // the transmitter menu
        "key Return\nwait 200\n"                                          // its configuration page
        "key Down\nwait 200\nkey Left\nwait 200\n"                        // stick mode 1
        "print channels\n"
        "key q\nwait 200\n"  // the left stick up a step: the elevator now
        "print channels\n"
        "key Escape\nwait 200\nkey Down\nwait 100\nkey Down\nwait 100\nkey Down\nwait 100\n"
        "key Return\nwait 200\n"  // the range test
        "radio " + log + "\n"
        "wait 11000\nkey Return\nwait 11000\nkey Return\nwait 11000\n"
        "quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "channels: 0 -10000 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "channels: 0 -8000 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_NE(card.read("tx.ini").find("mode=1\n"), std::string::npos);

    const auto writes = power_writes(card.read("radio.log"));
    ASSERT_EQ(writes.size(), 3u) << "one hop in each 11 s";
    EXPECT_EQ(writes[0].second, 7) << "150mW before the test";
    EXPECT_EQ(writes[1].second, 0) << "100uW during it";
    EXPECT_EQ(writes[2].second, 7) << "150mW after it";
}

}  // namespace
