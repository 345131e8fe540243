// The bundled card's DEVO model on the whole firmware: it starts bound (or binds when its fixed id
// is taken out), hops, and its telemetry screens have data.
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "support/sim.h"
#include "telemetry/telemetry.h"

namespace {

using orvane_test::BusFrame;
using orvane_test::Card;
using orvane_test::Sim;

// What the radio chip was told to send, rebuilt from the bus traffic.
struct Sent {
    std::vector<uint8_t> channels;  // the RF channel of each packet
    int packets = 0;
};

// Replays the bus frames in order. A two-byte frame writing the channel register sets the current
// channel, and a 17-byte frame, the register address plus 16 data bytes, counts as one packet on
// that channel. Packets before the first channel write are recorded as channel 0.
Sent packets(const std::vector<BusFrame> &frames) {
    Sent s;
    uint8_t channel = 0;
    for (const BusFrame &f : frames) {
        if (f.module != CYRF6936) continue;
        if (f.bytes.size() == 2 && f.bytes[0] == (CYRF_WRITE | CYRF_00_CHANNEL)) channel = f.bytes[1];
        if (f.bytes.size() == 17 && f.bytes[0] == (CYRF_WRITE | CYRF_20_TX_BUFFER)) {
            s.channels.push_back(channel);
            s.packets++;
        }
    }
    return s;
}

TEST(DevoOnTheBundledCard, StartsBoundHopsAndFillsTheTelemetry) {
    Card card;
    card.copy_bundled_card();
    Sim sim(card.path());
    sim.wait(1000);
    EXPECT_EQ(PROTOCOL_CurrentID(), 431729u) << "model 1's fixed id";
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    sim.wait(30000);
    const Sent s = packets(sim.bus());
    EXPECT_EQ(s.packets, 12);
    // Index 8 is read below, so a shorter list has to stop the test here; the count check above
    // only reports and carries on.
    ASSERT_GE(s.channels.size(), 9u);
    EXPECT_EQ(s.channels[0], s.channels[3]);
    EXPECT_NE(s.channels[3], s.channels[4]) << "a hop after the fourth packet";
    // Packets 4 to 7 form the second group of four, so the next hop falls between indexes 7 and 8.
    EXPECT_NE(s.channels[7], s.channels[8]);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_DEVO);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1));
    char buf[TELEM_STR_SIZE];
    EXPECT_STRNE(TELEMETRY_GetValueStr(buf, TELEM_DEVO_VOLT1), "");
}

TEST(DevoOnTheBundledCard, WithoutFixedIdItBindsFirst) {
    Card card;
    card.copy_bundled_card();
    std::string model = card.read("models/model1.ini");
    const size_t at = model.find("fixed_id=431729\n");
    // Erasing at npos would throw, so the test stops here if the card's model no longer has this
    // line.
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of the searched text with its newline: 9 for the key and equals sign, 6
    // digits and 1.
    model.erase(at, 16);
    card.write("models/model1.ini", model);
    Sim sim(card.path());
    sim.wait(1000);
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
    sim.wait(10000);
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING) << "four packets later";
    EXPECT_NE(PROTOCOL_CurrentID(), 0u);
}

}  // namespace
