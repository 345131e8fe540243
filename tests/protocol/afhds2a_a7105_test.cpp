// AFHDS-2A on the whole firmware: channel words, the schedule of settings and failsafe packets,
// their contents, the receive windows, binding with a receiver that answers, and the sensor
// lists it sends back, decoded into the FrSky telemetry family.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "support/a7105_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr uint32_t FIRST_PACKET_MS = 100 + 50000;
constexpr uint32_t PACKET_MS = 1700 + 2150;  // a packet and its receive window
constexpr uint8_t MODE_READ = A7105_READ | A7105_00_MODE;
constexpr uint8_t FIFO_READ = A7105_READ | A7105_05_FIFO_DATA;

enum : uint8_t { OPT_OUTPUTS, OPT_SERVO_HZ, OPT_LQI_OUTPUT, OPT_FREQ_TUNE, OPT_RX_ID, OPT_RX_ID2 };

int word(const A7105Packet &p, int ch) { return p.bytes[9 + 2 * ch] | p.bytes[10 + 2 * ch] << 8; }

class Afhds2a : public ::testing::Test {
protected:
    void start(const std::function<void(Sim &)> &setup = {}) {
        sim.reset();
        sim = BootA7105Model(card, PROTOCOL_AFHDS2A, [&](Sim &s) {
            Model.proto_opts[OPT_SERVO_HZ] = 50;
            Model.proto_opts[OPT_RX_ID] = 0x1234;
            Model.proto_opts[OPT_RX_ID2] = 0x5678;
            if (setup) setup(s);
        });
    }
    // Lets time pass to just before the first data packet.
    void before_first_packet() { sim->wait(FIRST_PACKET_MS - 1 - sim->now()); }
    // The chip delivers this answer at the next data packet: the type byte, then all of it.
    void answer(std::vector<uint8_t> packet) {
        packet.resize(51, 0);
        sim->radio().queue(A7105, FIFO_READ, {packet[0]});
        sim->radio().queue(A7105, FIFO_READ, packet);
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(Afhds2a, SticksPacketAndTiming) {
    start([](Sim &) {
        Model.num_channels = 8;
        SetFixedChannel(0, 100, 25);   // +125 %: 625, the last word in range
        SetFixedChannel(1, 100, 26);   // +126 %: 630, limited
        SetFixedChannel(2, -100, -30); // -130 %
        SetFixedChannel(3, 50);
        SetFixedChannel(8, 100);       // beyond the model's 8 channels
    });
    before_first_packet();
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 3 * PACKET_MS);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].time, FIRST_PACKET_MS);
    EXPECT_EQ(p[1].time - p[0].time, PACKET_MS);
    ASSERT_EQ(p[0].bytes.size(), 38u);
    EXPECT_EQ(p[0].bytes[0], 0x58);
    EXPECT_EQ(PacketBytes(p[0], 5, 8), "12 34 56 78")
        << "the receiver id from options 4 and 5, high bytes first";
    const std::vector<int> expected = {2125, 2125, 875, 1750, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500};
    std::vector<int> words;
    for (int ch = 0; ch < 14; ch++) words.push_back(word(p[0], ch));
    EXPECT_EQ(words, expected);
    EXPECT_EQ(p[0].bytes[37], 0);

    // The receive window: receive mode and strobe, 1700 after the packet.
    const std::vector<std::string> window = Hex(sim->radio().between(p[0].time + 1700, p[0].time + 1701, A7105));
    EXPECT_EQ(window, (std::vector<std::string>{"0B 31", "0C 33", "C0"}));
}

TEST_F(Afhds2a, LqiOnAChannel) {
    start([](Sim &) { Model.proto_opts[OPT_LQI_OUTPUT] = 1; });  // "Ch5"
    before_first_packet();
    Telemetry.value[TELEM_FRSKY_LQI] = 87;
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(word(p[0], 4), 1870);
}

// The type of each packet follows from the count of the one before: settings after every 1313th,
// failsafe after every 1569th.
TEST_F(Afhds2a, PacketTypeSchedule) {
    start();
    before_first_packet();
    const size_t from = sim->bus().size();
    sim->wait(1);
    // The rest straight from the protocol timer's callback: a receive window, then a packet.
    uint16_t (*cb)(void) = CLOCK_TimerCallback();
    ASSERT_NE(cb, nullptr);
    for (int i = 0; i < 2 * 1570; i++) cb();
    const std::vector<A7105Packet> p = A7105Packets(sim->bus(), from);
    ASSERT_EQ(p.size(), 1571u);
    struct Expected {
        size_t packet;
        uint8_t type;
    };
    for (Expected e : {Expected{0, 0x58}, {1, 0xAA}, {2, 0x58}, {1313, 0x58}, {1314, 0xAA}, {1315, 0x58}, {1569, 0x58}, {1570, 0x56}})
        EXPECT_EQ(p[e.packet].bytes[0], e.type) << e.packet;
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const A7105Packet &q) { return q.bytes[0] == 0xAA; }), 2);
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const A7105Packet &q) { return q.bytes[0] == 0x56; }), 1);
}

TEST_F(Afhds2a, SettingsAndFailsafePackets) {
    struct Case {
        const char *name;
        int16_t outputs, servo_hz;
        const char *bytes_9_to_22;
    };
    const Case cases[] = {
        {"PWM/IBUS, 50 Hz", 0, 50, "FD FF 32 00 00 00 FF FF FF 05 DC 05 DE FF"},
        {"PPM/SBUS, 333 Hz", 3, 333, "FD FF 4D 01 01 00 FF FF FF 05 DC 05 DD FF"},
        {"servo rate never set: 50 Hz", 1, 0, "FD FF 32 00 01 00 FF FF FF 05 DC 05 DE FF"},
    };
    for (const Case &c : cases) {
        start([&](Sim &) {
            Model.proto_opts[OPT_OUTPUTS] = c.outputs;
            Model.proto_opts[OPT_SERVO_HZ] = c.servo_hz;
        });
        before_first_packet();
        const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, PACKET_MS + 1);
        ASSERT_EQ(p.size(), 2u) << c.name;
        const std::vector<uint8_t> &b = p[1].bytes;
        EXPECT_EQ(b[0], 0xAA) << c.name;
        EXPECT_EQ(PacketBytes(p[1], 9, 22), c.bytes_9_to_22) << c.name;
        EXPECT_TRUE(std::all_of(b.begin() + 23, b.begin() + 37, [](uint8_t x) { return x == 0xFF; })) << c.name;
        EXPECT_EQ(b[37], 0) << c.name;
    }

    start([](Sim &) {
        Model.limits[0].flags |= CH_FAILSAFE_EN;
        Model.limits[0].failsafe = 50;
        Model.limits[2].flags |= CH_FAILSAFE_EN;
        Model.limits[2].failsafe = -100;
    });
    before_first_packet();
    sim->wait(1);
    uint16_t (*cb)(void) = CLOCK_TimerCallback();
    const size_t from = sim->bus().size();
    for (int i = 0; i < 2 * 1570; i++) cb();
    const A7105Packet failsafe = A7105Packets(sim->bus(), from).back();  // packet 1570
    ASSERT_EQ(failsafe.bytes[0], 0x56);
    EXPECT_EQ(word(failsafe, 0), 1750);
    EXPECT_EQ(word(failsafe, 1), 0xFFFF);
    EXPECT_EQ(word(failsafe, 2), 1000);
    EXPECT_EQ(word(failsafe, 13), 0xFFFF);
}

TEST_F(Afhds2a, HopsOverSixteenChannelsOfTheId) {
    start();
    before_first_packet();
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 17 * PACKET_MS);
    ASSERT_EQ(p.size(), 17u);
    std::vector<uint8_t> hops;
    for (int i = 0; i < 16; i++) hops.push_back(p[i].channel);
    EXPECT_EQ(p[16].channel, hops[0]);
    std::vector<uint8_t> sorted = hops;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "sixteen different channels";
    int bands[4] = {};
    for (uint8_t c : hops) {
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 168);
        EXPECT_EQ(c % 2, hops[0] % 2) << "all of one parity";
        bands[c <= 42 ? 0 : c <= 85 ? 1 : c <= 128 ? 2 : 3]++;
    }
    for (int n : bands) EXPECT_LE(n, 5);

    // Another fixed id, other channels and another transmitter id.
    const std::vector<uint8_t> txid(p[0].bytes.begin() + 1, p[0].bytes.begin() + 5);
    start([](Sim &) { Model.fixed_id = 99; });
    before_first_packet();
    const std::vector<A7105Packet> q = A7105PacketsDuring(*sim, 1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NE(std::vector<uint8_t>(q[0].bytes.begin() + 1, q[0].bytes.begin() + 5), txid);
}

TEST_F(Afhds2a, BindingCyclesThroughItsThreeStatesUntilAnswered) {
    start();
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    const uint32_t bind_start = sim->now();
    sim->wait(50000 - 2);
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 4 * PACKET_MS);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].time, bind_start + 50000);
    const uint8_t types[] = {0xBB, 0xBC, 0xBC, 0xBB};
    const uint8_t byte9[] = {1, 0, 1, 1};
    const uint8_t channels[] = {0x8C, 0x0D, 0x8C, 0x0D};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(p[i].bytes[0], types[i]) << i;
        EXPECT_EQ(PacketBytes(p[i], 5, 8), "FF FF FF FF") << i;
        EXPECT_EQ(p[i].bytes[9], byte9[i]) << i;
        EXPECT_EQ(p[i].channel, channels[i]) << i;
        EXPECT_EQ(PacketBytes(p[i], 27, 28), i % 3 ? "01 80" : "FF FF") << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1) << "nobody answered";
}

TEST_F(Afhds2a, BindingWithAReceiverThatAnswers) {
    start();
    PROTOCOL_Bind();
    sim->wait(50000 - 2);
    // The receiver answers the first bind packet with its id.
    std::vector<uint8_t> reply = {0xBC, 0xA1, 0xA2, 0xA3, 0xA4, 0x11, 0x22, 0x33, 0x44, 0x01};
    reply.resize(51, 0);
    sim->radio().queue(A7105, MODE_READ, {0x1B});
    sim->radio().queue(A7105, FIFO_READ, reply);
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 6 * PACKET_MS);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].bytes[0], 0xBB);
    const std::vector<uint8_t> hops(p[0].bytes.begin() + 11, p[0].bytes.begin() + 27);
    for (int i = 1; i <= 4; i++) {
        const std::vector<uint8_t> &b = p[i].bytes;
        EXPECT_EQ(b[0], 0xBC) << i;
        EXPECT_EQ(PacketBytes(p[i], 5, 9), "11 22 33 44 02") << i;
        EXPECT_TRUE(std::all_of(b.begin() + 11, b.begin() + 27, [](uint8_t x) { return x == 0xFF; })) << i;
        EXPECT_EQ(p[i].channel, i % 2 ? 0x0D : 0x8C) << i;
    }
    EXPECT_EQ(Model.proto_opts[OPT_RX_ID], 0x1122);
    EXPECT_EQ(Model.proto_opts[OPT_RX_ID2], 0x3344);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(p[5].bytes[0], 0x58);
    EXPECT_EQ(PacketBytes(p[5], 5, 8), "11 22 33 44");
    EXPECT_EQ(p[5].channel, hops[1]) << "data starts on the second hop channel";
}

TEST_F(Afhds2a, SensorListsIntoTheFrskyFamily) {
    start();
    before_first_packet();
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_FRSKY);
    // Short entries: voltages, a temperature, RPM and cells; the list runs to byte 32.
    answer({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xF4, 0x01, 0x00, 0x01, 0x2C, 0x01, 0x01, 0x00, 0x8A, 0x02,
            0x02, 0x00, 0xE8, 0x03, 0x04, 0x00, 0xA0, 0x01, 0x04, 0x01, 0x9C, 0x01, 0x04, 0x02, 0x10, 0x00});
    sim->wait(PACKET_MS);
    const struct {
        int id;
        int32_t value;
    } first[] = {{TELEM_FRSKY_VOLT1, 500}, {TELEM_FRSKY_VOLT2, 300}, {TELEM_FRSKY_TEMP1, 25}, {TELEM_FRSKY_RPM, 1000},
                 {TELEM_FRSKY_CELL1, 416},  {TELEM_FRSKY_CELL2, 412}, {TELEM_FRSKY_ALL_CELL, 828}};
    for (const auto &v : first) {
        EXPECT_EQ(Telemetry.value[v.id], v.value) << v.id;
        EXPECT_TRUE(TELEMETRY_IsUpdated(static_cast<uint8_t>(v.id))) << v.id;
    }
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL3], 0) << "an entry starting past byte 32 is not read";

    // (An RSSI entry first would ask for the settings instead.)
    answer({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0x00, 0x0A, 0x00, 0xFC, 0x00, 0x4B, 0x00, 0x05, 0x00, 0x0C, 0x00,
            0x09, 0x00, 0x38, 0xFF, 0x06, 0x00, 0x32, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x00});
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 75);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 90);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CURRENT], 120);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VARIO], -200);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_FUEL], 50);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT3], 0) << "the list ends at 0xFF";

    // Long entries: pressure (temperature and altitude), a GPS coordinate and a GPS block.
    const uint32_t pressure = 650u << 19 | 1000;
    answer({0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x00, 0x04, static_cast<uint8_t>(pressure), static_cast<uint8_t>(pressure >> 8),
            static_cast<uint8_t>(pressure >> 16), static_cast<uint8_t>(pressure >> 24), 0x80, 0x00, 0x04, 0x04, 0x03, 0x02,
            0x01, 0xFD, 0x00, 0x0C, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00});
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 25);
    EXPECT_EQ(Model.ground_level, 143300) << "1513 - 0.08 x 1000 m, the first altitude";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 0);
    EXPECT_EQ(Telemetry.gps.latitude, 0x11) << "the block after the single coordinate";
    EXPECT_EQ(Telemetry.gps.longitude, 0x22);
    EXPECT_EQ(Telemetry.gps.altitude, 0x33);

    answer({0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x04, 0x04, 0x03, 0x02, 0x01});
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALTITUDE], 8000) << "151300 - 143300";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], -40);
    EXPECT_EQ(Telemetry.gps.latitude, 0x01020304);

    AFHDS2A_Cmds(PROTO_CMD_RESET_TELEMETRY);
    EXPECT_EQ(Model.ground_level, 0);
}

TEST_F(Afhds2a, AnswersThatAreNotTelemetry) {
    start();
    before_first_packet();
    sim->wait(2 * PACKET_MS);  // a sticks and a settings packet
    // Asks for the settings: the next packet is one.
    answer({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0xFC, 0x00, 0x63, 0x00});
    std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 2 * PACKET_MS);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].bytes[0], 0x58);
    EXPECT_EQ(p[1].bytes[0], 0xAA);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0) << "not decoded";

    // Unknown types are skipped by their length; a long entry whose length runs past byte 32 ends
    // the list; another first byte, or a receive fault, is not read at all.
    answer({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0x33, 0x00, 0x00, 0x00, 0x88, 0, 0, 0, 0, 0, 0xFC, 0x00, 0x21, 0x00});
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x21);
    answer({0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0x00, 0xF0, 0x00, 0xFC, 0x00, 0x50});
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 100 - 0xF0) << "a long entry's byte 2 is its length";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x21) << "the entry after it is not read";
    sim->radio().forget_answers();
    answer({0x58, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x11});
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0);
    sim->radio().forget_answers();
    sim->radio().queue(A7105, MODE_READ, {0x20});
    answer({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x11});
    sim->wait(PACKET_MS);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0);
}

}  // namespace
