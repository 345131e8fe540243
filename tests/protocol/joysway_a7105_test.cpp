// Joysway on the whole firmware: the packet bytes, the channel sequence and the bind packet under
// the common id every 254 packets.
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "support/a7105_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"

namespace {

using namespace orvane_test;

// Boots a simulated transmitter with a Joysway model and checks the packets it sends through the
// A7105. The fixture's start boots it, with optional model settings, and packets runs the clock
// until the wanted number has been sent and decodes them from the bus log. Ids are written to the
// chip apart from the packets, so they are read from the same log separately. Packet counts begin
// at boot, which is why start comes before each series.
constexpr uint32_t FIRST_PACKET_MS = 100 + 2400;
constexpr uint32_t PACKET_MS = 6000;

class Joysway : public ::testing::Test {
protected:
    void start(const std::function<void(Sim &)> &setup = {}) {
        sim.reset();
        sim = BootA7105Model(card, PROTOCOL_JOYSWAY, setup);
    }
    // The wait ends at an absolute time since boot, not after n further packets: for n = 2 at 2500
    // + 6000 = 8500. Call it once after start, while the clock is still before that time.
    std::vector<A7105Packet> packets(int n) {
        const size_t from = sim->bus().size();
        sim->wait(FIRST_PACKET_MS + (n - 1) * PACKET_MS - sim->now());
        return A7105Packets(sim->bus(), from);
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

// The id is stored high byte first. The cast comes before the shift by 24 because a byte of 0x80
// or more would not fit in a signed int there, and these ids start with 0xF8 or above.
uint32_t id_in(const A7105Packet &p) {
    return static_cast<uint32_t>(p.bytes[1]) << 24 | p.bytes[2] << 16 | p.bytes[3] << 8 | p.bytes[4];
}

TEST_F(Joysway, PacketBytes) {
    start([](Sim &) {
        Model.num_channels = 3;
        SetFixedChannel(1, 100);
        SetFixedChannel(2, -100);
        SetFixedChannel(3, 100);  // beyond the model's three
    });
    // The expected list borrows its last entry from the result, so this proves that exactly two
    // ids were written and that the common one came first.
    EXPECT_EQ(A7105Ids(sim->bus()), (std::vector<uint32_t>{A7105_COMMON_ID, A7105Ids(sim->bus()).back()}))
        << "calibrated under the common id, then under the own one";
    const std::vector<A7105Packet> p = packets(2);
    ASSERT_EQ(p.size(), 2u);
    const uint32_t id = A7105Ids(sim->bus()).back();
    EXPECT_EQ(id & 0xF8000000, 0xF8000000u);
    for (const A7105Packet &q : p) {
        ASSERT_EQ(q.bytes.size(), 16u);
        EXPECT_EQ(id_in(q), id);
        EXPECT_EQ(q.bytes[15], static_cast<uint8_t>(std::accumulate(q.bytes.begin(), q.bytes.end() - 1, 0)));
    }
    // The scale is 102 plus 1.02 per percent: 0 gives 0x66, 100 gives 0xCC and -100 gives 0x00.
    // Byte 11 is 0x64 and not 0x66 because the model has no fourth channel.
    EXPECT_EQ(PacketBytes(p[0], 5, 14), "00 66 CC 64 64 00 64 64 64 30")
        << "channels 1-4 in bytes 6, 7, 10 and 11; the first packet of a round";
    EXPECT_EQ(p[0].bytes[0], 0xDD);
    EXPECT_EQ(p[1].bytes[0], 0xFF);
    EXPECT_EQ(p[1].bytes[14], 0xAA);

    // All four channels, limited to a byte.
    start([](Sim &) {
        SetFixedChannel(0, 100, 50);    // +150 %
        SetFixedChannel(1, -100, -50);  // -150 %
    });
    const std::vector<A7105Packet> q = packets(1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].bytes[6], 0xFF);
    EXPECT_EQ(q[0].bytes[7], 0x00);
    EXPECT_EQ(q[0].bytes[10], 0x66);
    EXPECT_EQ(q[0].bytes[11], 0x66);

    // The id follows the model's fixed id.
    start([](Sim &) { Model.fixed_id = 4321; });
    EXPECT_NE(A7105Ids(sim->bus()).back(), id);
}

TEST_F(Joysway, ChannelSequenceAndTheBindPacketEvery254) {
    start();
    const uint32_t own = A7105Ids(sim->bus()).back();
    const size_t from = sim->bus().size();
    const std::vector<A7105Packet> p = packets(258);
    ASSERT_EQ(p.size(), 258u);
    EXPECT_EQ(p[1].time - p[0].time, PACKET_MS);
    // Odd packets stay on 48 and even ones step through 48 to 68: packet 250 is on 48 + 125 % 21 =
    // 68, packet 252 on 48 again.
    for (int k = 0; k < 254; k++) {
        const int expected = k % 2 ? 48 : 48 + (k / 2) % 21;
        EXPECT_EQ(p[k].channel, expected) << k;
    }
    EXPECT_EQ(p[252].channel, 48) << "the running channel back at 48";
    EXPECT_EQ(p[254].channel, 10) << "the bind packet";
    EXPECT_EQ(p[254].bytes[0], 0xDD);
    EXPECT_EQ(p[254].bytes[14], 0x30);
    EXPECT_EQ(id_in(p[254]), own);
    EXPECT_EQ(p[255].channel, 48);
    EXPECT_EQ(p[256].channel, 49) << "the running channel goes on where it was";
    EXPECT_EQ(p[256].bytes[0], 0xFF);
    // The own id is written again at the third packet of each round, the common id before a bind packet.
    EXPECT_EQ(A7105Ids(sim->bus(), from), (std::vector<uint32_t>{own, A7105_COMMON_ID, own}));
}

}  // namespace
