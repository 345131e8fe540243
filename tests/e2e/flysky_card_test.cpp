// The bundled card's FlySky model ("Buggy") on the whole firmware: it starts, although no chip
// answers on this build's bus and the chip's calibration never reports success, and it transmits.
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "protocol/protocol.h"
#include "support/a7105_bus.h"
#include "support/sim.h"

namespace {

using namespace orvane_test;

TEST(FlyskyOnTheBundledCard, StartsAndTransmits) {
    Card card;
    const std::string cmd = "cp -r '" ORVANE_SOURCE_DIR "/filesystem/k7zr/.' '" + card.path() + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string tx = card.read("tx.ini");
    const size_t at = tx.find("current_model=1\n");
    ASSERT_NE(at, std::string::npos);
    tx.replace(at, 16, "current_model=6\n");
    card.write("tx.ini", tx);

    Sim sim(card.path());
    sim.wait(1000);
    EXPECT_EQ(Model.protocol, PROTOCOL_FLYSKY);
    EXPECT_EQ(PROTOCOL_CurrentID(), 28463u) << "the model's fixed id";
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    sim.wait(10000);
    const std::vector<A7105Packet> p = A7105Packets(sim.bus());
    ASSERT_EQ(p.size(), 6u) << "every 1.51 s from 2.5 s";
    EXPECT_EQ(Hex(std::vector<uint8_t>(p[0].bytes.begin(), p[0].bytes.begin() + 5)), "55 2F 6F 00 00");
    EXPECT_NE(p[0].channel, p[1].channel) << "hopping";
}

}  // namespace
