// Bugs3: the receiver id to radio id mapping, and on the whole firmware binding, the packet bytes,
// arming, the hop list and the receive windows' telemetry.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "protocol/a7105.h"
#include "protocol/bugs3_a7105.h"
#include "protocol/protocol.h"
#include "support/a7105_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr uint32_t FIRST_CALL_MS = 100 + 100;
constexpr uint32_t PACKET_MS = 7 + 8 + 10;  // send, receive set-up, read
constexpr uint8_t MODE_READ = A7105_READ | A7105_00_MODE;
constexpr uint8_t FIFO_READ = A7105_READ | A7105_05_FIFO_DATA;
constexpr uint32_t FIXED_ID = 0x56358D96;

TEST(Bugs3RadioId, FromTheReceiverId) {
    struct Case {
        const char *name;
        uint16_t rxid;
        uint32_t radio_id;
    };
    const Case cases[] = {
        {"irregular", 0x046B, 0x52D6926D},
        {"irregular, the last", 0xFFFF, 0xAD96B2A3},
        {"second most popular of 127", 0x007F, 0x52D6926D},
        {"second most popular of 128", 0x80FF, 0x52D6926D},
        {"second most popular of 1: most popular of 2", 0x0001, 0x5986DA34},
        {"most popular of 231: one on from 128", 0x7671, 0x56358D96},
        {"most popular of 33: low nibble 1", 0x21FF, 0xACC56AB4},
    };
    for (const Case &c : cases) EXPECT_EQ(BUGS3_RxidToRadioid(c.rxid), c.radio_id) << c.name;
}

class Bugs3 : public ::testing::Test {
protected:
    void start(const std::function<void(Sim &)> &setup = {}) {
        sim.reset();
        sim = BootA7105Model(card, PROTOCOL_BUGS3, [&](Sim &s) {
            Model.fixed_id = FIXED_ID;
            if (setup) setup(s);
        });
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

uint8_t xor_of(const std::vector<uint8_t> &p) {
    uint8_t x = 0;
    for (uint8_t b : p) x ^= b;
    return x;
}

TEST_F(Bugs3, BindingDerivesTheRadioIdFromThePacketAndKeepsIt) {
    start([](Sim &) { Model.fixed_id = 0; });
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(A7105Ids(sim->bus()).back(), 0xAC59A453u) << "the bind set's id";
    const uint32_t t = sim->now() + 100;
    sim->wait(100 + PACKET_MS + 1);
    const std::vector<std::string> f = Hex(sim->radio().between(t, t + PACKET_MS + 1, A7105));
    const std::vector<std::string> expected = {
        // the bind packet on the bind set's first channel
        "A0", "03 15", "E0 05 38 76 71 94 80 22 64 64 00 64 64 64 64 64 00 00 40 40 40 40 00 00", "0F 1D", "D0",
        // the receive window, two below it
        "0B 31", "0C 33", "0F 1B", "03 0F", "C0",
        // the model's answer is not read: the radio id comes from the receiver id the packet carries
        "40 00", "A0", "0B 33", "0C 31", "A0", "06 56 35 8D 96",
        // data under it, on the data set's first channel
        "28 1F", "03 15"};
    ASSERT_GE(f.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(Model.fixed_id, 0x56358D96u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    const std::vector<A7105Packet> p = A7105Packets(sim->bus());
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].channel, 0x4B);
}

TEST_F(Bugs3, DataPacketsHopEverySecondPacket) {
    start();
    EXPECT_EQ(A7105Ids(sim->bus()).back(), FIXED_ID) << "the model's fixed id";
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_CALL_MS + 8 * PACKET_MS - 1 - sim->now());
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].time, FIRST_CALL_MS);
    EXPECT_EQ(p[1].time - p[0].time, PACKET_MS);
    const uint8_t channels[8] = {0x4B, 0x4B, 0x19, 0x19, 0x35, 0x35, 0x1E, 0x1E};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(p[i].channel, channels[i]) << i;
        ASSERT_EQ(p[i].bytes.size(), 22u);
        EXPECT_EQ(xor_of(p[i].bytes), 0x6D) << i << ": the check byte";
        EXPECT_EQ(p[i].bytes[4], i % 2 ? 0x44 : 0x04) << i;
    }
    EXPECT_EQ(PacketBytes(p[0], 1, 21), "76 71 94 04 22 64 64 00 64 64 64 64 64 00 00 40 40 40 40 00 00") << "not armed";
}

TEST_F(Bugs3, ArmingOnChannelFive) {
    start([](Sim &) {
        SetFixedChannel(1, -100);  // elevator: 800
        SetFixedChannel(3, 50);    // rudder: 200
    });
    sim->wait(FIRST_CALL_MS + 10 - sim->now());  // the mixer has it before the next packet
    SetFixedChannel(4, 100);
    std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 3 * PACKET_MS);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(PacketBytes(p[0], 5, 9), "62 64 64 00 64") << "armed by this packet: still the safe sticks";
    EXPECT_EQ(PacketBytes(p[1], 5, 9), "62 64 C8 64 32");
    EXPECT_EQ(PacketBytes(p[1], 14, 19), "00 00 40 72 40 27");
    SetFixedChannel(4, -100);
    p = A7105PacketsDuring(*sim, 2 * PACKET_MS);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(PacketBytes(p[0], 5, 9), "42 64 C8 64 32") << "disarmed by this packet";
    EXPECT_EQ(PacketBytes(p[1], 5, 9), "42 64 64 00 64");

    // Switched on at the start: armed only once it has been off.
    start([](Sim &) { SetFixedChannel(4, 100); });
    p = A7105PacketsDuring(*sim, FIRST_CALL_MS + 2 * PACKET_MS - 1 - sim->now());
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(PacketBytes(p[1], 5, 9), "22 64 64 00 64");
}

TEST_F(Bugs3, SwitchChannels) {
    start([](Sim &) {
        for (unsigned ch = 5; ch <= 9; ch++) SetFixedChannel(ch, 100);  // channels 6-10
    });
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_CALL_MS - sim->now());
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(PacketBytes(p[0], 4, 5), "0F A6");
}

TEST_F(Bugs3, TelemetryOfTheReceiveWindows) {
    start();
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_FRSKY);
    struct Case {
        const char *name;
        std::vector<uint8_t> answer;
        int32_t rssi, volt;
    };
    std::vector<uint8_t> good(16, 0), low(16, 0);
    good[3] = 0x55, good[10] = 0xFF;
    low[3] = 0x30, low[10] = 0x7F;
    const Case cases[] = {{"battery good", good, 0x55, 840}, {"battery low", low, 0x30, 600}};
    sim->wait(FIRST_CALL_MS - 1 - sim->now());
    for (const Case &c : cases) {
        sim->radio().queue(A7105, FIFO_READ, c.answer);
        sim->wait(PACKET_MS);
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], c.rssi) << c.name;
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], c.volt) << c.name;
        EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_RSSI)) << c.name;
        EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1)) << c.name;
    }
    // Nothing received ([MODE] bit 0): nothing read, nothing changed.
    sim->radio().answer(A7105, MODE_READ, 0x01);
    sim->radio().queue(A7105, FIFO_READ, good);
    const size_t from = sim->bus().size();
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x30);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 600);
    for (size_t i = from; i < sim->bus().size(); i++) EXPECT_NE(sim->bus()[i].bytes[0], A7105_RST_RDPTR);
}

}  // namespace
