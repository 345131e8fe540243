// Two-way FrSky on the whole firmware: the chip set-up, hop channels and data cycle, channel
// words, binding, and the return link (checks, voltages and signal values, the hub stream in
// sequence, the stored return packets).
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "host/headless.h"
#include "protocol/cc2500.h"
#include "protocol/frsky2way_cc2500.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/cc2500_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr int CC = CC2500;
// The protocol starts at 100 ms and runs its first cycle from 200 ms: data packets at 200 and 290,
// the receive window set up at 365 and started at 378; then every cycle of 360 starts with the
// return link and a data packet at 470 + 360k, two more 90 apart.
constexpr uint32_t FIRST_PACKET_MS = 200;
constexpr uint32_t CYCLE_MS = 360;
constexpr uint32_t FIRST_RETURN_MS = 470;
constexpr int NUM_STORED = 17;  // stored return packets, one a cycle

// Channel word of a data packet (0-7).
int word(const Cc2500Packet &p, int ch) {
    const int base = ch < 4 ? 6 : 12, k = ch % 4;
    const uint8_t nibbles = p.bytes[base + 4 + k / 2];
    return p.bytes[base + k] | (k % 2 ? nibbles >> 4 : nibbles & 0x0F) << 8;
}
std::vector<int> words(const Cc2500Packet &p) {
    std::vector<int> w;
    for (int ch = 0; ch < 8; ch++) w.push_back(word(p, ch));
    return w;
}

using TwoWayModel = Cc2500Model;

class FrskyTwoWay : public ::testing::Test {
protected:
    void start(Cc2500Model m = Cc2500Model()) {
        sim.reset();
        m.options.insert(m.options.begin(), {3, 100});  // AD2GAIN
        sim = StartCc2500(card, PROTOCOL_FRSKY, m);
    }
    std::vector<Cc2500Packet> packets_during(uint32_t ms) {
        const size_t from = sim->bus().size();
        sim->wait(ms);
        return Cc2500Packets(sim->bus(), from);
    }
    // Runs to just before the return link of cycle k (k = 0: the one at 470 ms).
    void before_return(int k) { sim->wait(FIRST_RETURN_MS - 1 + k * CYCLE_MS - sim->now()); }
    std::pair<uint8_t, uint8_t> own_id() {
        const std::vector<Cc2500Packet> p = Cc2500Packets(sim->bus());
        return {p.at(0).bytes[1], p.at(0).bytes[2]};
    }
    // A return packet as the chip delivers it, under the own id: length byte, id, A1, A2, RSSI,
    // then stream length, sequence and stream bytes; status bytes RSSI and LQI with the CRC flag.
    std::vector<uint8_t> return_packet(uint8_t a1, uint8_t a2, uint8_t rssi, std::vector<uint8_t> tail = {}) {
        std::vector<uint8_t> p = {0, 0, 0, a1, a2, rssi};
        std::tie(p[1], p[2]) = own_id();
        p.insert(p.end(), tail.begin(), tail.end());
        p[0] = static_cast<uint8_t>(p.size() - 1);
        p.push_back(0xC4);  // -60: LRSSI -100
        p.push_back(0xA8);  // CRC good, LQI 40
        return p;
    }
    static void receive(const std::vector<uint8_t> &p) { FRSKY2WAY_ParseTelemetry(p.data(), static_cast<int>(p.size())); }
    static std::vector<uint8_t> stream(uint8_t sequence, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> t = {static_cast<uint8_t>(bytes.size()), sequence};
        t.insert(t.end(), bytes.begin(), bytes.end());
        return t;
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(FrskyTwoWay, HopChannelNumbers) {
    const struct {
        uint8_t idx, channel;
    } cases[] = {{0, 0}, {1, 30}, {3, 91}, {7, 210}, {8, 5}, {23, 221}, {46, 205}, {47, 1}, {48, 0}, {49, 0}, {255, 0}};
    for (const auto &c : cases) EXPECT_EQ(FRSKY2WAY_ChanNum(c.idx), c.channel) << int(c.idx);
}

TEST_F(FrskyTwoWay, ChipSetUp) {
    start(TwoWayModel().with_option(1, -3).with_option(2, 5));
    sim->wait(FIRST_PACKET_MS + 1 - sim->now());
    const uint8_t id_low = own_id().first;
    const std::vector<std::string> expected = {
        "17 0C", "18 18", "06 19", "07 04", "08 05", "3E FF", "0B 08", "0C FD", "0D 5C", "0E 76", "0F 2C",
        "10 AA", "11 39", "12 11", "13 23", "14 7A", "15 42", "19 16", "1A 6C", "1B 03", "1C 40", "1D 91",
        "21 56", "22 10", "23 A9", "24 0A", "25 00", "26 11", "29 59", "2C 88", "2D 31", "2E 0B", "03 07",
        "09 00", "00 2F", "02 6F", "3E FF", "36", "09 " + Hex(&id_low, 1), "07 04", "36", "0A 00",
        "23 89", "3A",
    };
    EXPECT_EQ(Hex(sim->radio().between(0, FIRST_PACKET_MS, CC)), expected)
        << "fine -3, coarse 5 + 0x27, transmit mode, 150 mW, the own address";

    // Binding: the bind address and the binding AGC setting; the data set-up follows the last
    // bind packet.
    sim->radio().clear();
    PROTOCOL_Bind();
    const std::vector<std::string> bind = Hex(sim->radio().between(0, sim->now() + 1, CC));
    EXPECT_EQ(std::count(bind.begin(), bind.end(), "1B 43"), 1);
    EXPECT_EQ(std::count(bind.begin(), bind.end(), "09 03"), 1);
    EXPECT_EQ(std::count(bind.begin(), bind.end(), "1B 03"), 0);
}

TEST_F(FrskyTwoWay, DataCycleHopsAndListens) {
    start();
    const std::vector<BusFrame> frames = SentDuring(*sim, FIRST_RETURN_MS + 4 * CYCLE_MS - 1 - sim->now(), CC);
    const std::vector<Cc2500Packet> p = Cc2500Packets(frames);
    ASSERT_EQ(p.size(), 2u + 3 * 4);
    // Data packets carry hop counters 1, 2, 4, 5, 6, 8, ...; counter 3, 7, ... is the window's.
    for (size_t k = 0; k < p.size(); k++) {
        const size_t cycle = k < 2 ? 0 : (k - 2) / 3, in_cycle = k < 2 ? k : (k - 2) % 3;
        const int counter = k < 2 ? int(k) + 1 : int(4 * cycle + in_cycle) + 4;
        const uint32_t time = k < 2 ? FIRST_PACKET_MS : FIRST_RETURN_MS + CYCLE_MS * uint32_t(cycle);
        EXPECT_EQ(p[k].time, time + 90 * uint32_t(in_cycle)) << k;
        EXPECT_EQ(p[k].bytes[3], counter) << k;
        EXPECT_EQ(p[k].channel, FRSKY2WAY_ChanNum(static_cast<uint8_t>(counter % 47))) << k;
        EXPECT_EQ(p[k].regs[CC2500_23_FSCAL3], 0x89) << k;
    }

    // The window: receive mode, idle and the next hop channel 75 after the third packet, the
    // receive strobe 13 later.
    const std::vector<std::string> window = Hex(sim->radio().between(365, 366, CC));
    EXPECT_EQ(window, (std::vector<std::string>{"02 2F", "00 6F", "36", "0A 5B", "23 89"})) << "counter 3: channel 91";
    EXPECT_EQ(Hex(sim->radio().between(366, 379, CC)), (std::vector<std::string>{"34"}));
    // The cycle's first packet reads the chip's byte count, then goes back to transmit mode.
    const std::vector<std::string> first = Hex(sim->radio().between(FIRST_RETURN_MS, FIRST_RETURN_MS + 1, CC));
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 4), (std::vector<std::string>{"FB 00", "00 2F", "02 6F", "3E FF"}));

    // The counter runs 0-187 and wraps; the channels follow it.
    start();
    const std::vector<Cc2500Packet> many = packets_during(FIRST_RETURN_MS + 47 * CYCLE_MS - 1 - sim->now());
    for (const Cc2500Packet &q : many) EXPECT_EQ(q.channel, FRSKY2WAY_ChanNum(q.bytes[3] % 47));
    EXPECT_EQ(many.at(2 + 3 * 45 + 2).bytes[3], 186);
    EXPECT_EQ(many.at(2 + 3 * 46).bytes[3], 0) << "187 is the window's";
}

TEST_F(FrskyTwoWay, ChannelWords) {
    start(TwoWayModel().with_channels(6).with([](Sim &) {
        SetFixedChannel(1, 100);          // +100 %
        SetFixedChannel(2, -100);         // -100 %
        SetFixedChannel(3, -100, -25);    // -125 %
        SetFixedChannel(4, 50);
        SetFixedChannel(5, 100, 50);      // +150 %
        SetFixedChannel(6, 100);          // beyond the model's six channels
    }));
    const std::vector<Cc2500Packet> p = packets_during(FIRST_PACKET_MS + 1 - sim->now());
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(words(p[0]), (std::vector<int>{2250, 2850, 1650, 1500, 2550, 3150, 2250, 2250}));
    const std::vector<uint8_t> &b = p[0].bytes;
    ASSERT_EQ(b.size(), 18u);
    const auto [lo, hi] = own_id();
    EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin(), b.begin() + 6)), Hex(std::vector<uint8_t>{0x11, lo, hi, 0x01, 0x08, 0x01}))
        << "length, id, counter 1, sequence 8 before any return packet, 1";
    EXPECT_EQ(b[6], 0xCA) << "2250: low byte";
    EXPECT_EQ(b[10] & 0x0F, 0x8) << "and high nibble";
    EXPECT_EQ(b[10] >> 4, 0xB) << "2850 = 0xB22";
}

TEST_F(FrskyTwoWay, RssiOnTheLastChannel) {
    start(TwoWayModel().with_channels(6).with_option(4, 1));
    before_return(0);
    sim->wait(1);  // after the cycle's return link, before its second packet
    Telemetry.value[TELEM_FRSKY_RSSI] = 75;
    std::vector<Cc2500Packet> p = packets_during(100);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(words(p[0]), (std::vector<int>{2250, 2250, 2250, 2250, 2250, 75 * 11 + 1650, 2250, 2250}));

    Telemetry.value[TELEM_FRSKY_RSSI] = 255;
    p = packets_during(90);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(word(p[0], 5), 4095) << "255 x 11 + 1650 does not fit 12 bits: the largest word";

    start(TwoWayModel().with_channels(6));
    before_return(0);
    sim->wait(1);
    Telemetry.value[TELEM_FRSKY_RSSI] = 75;
    p = packets_during(100);
    EXPECT_EQ(word(p.at(0), 5), 2250) << "\"None\": the channel's own value";
}

TEST_F(FrskyTwoWay, BindingSendsTenPacketsThenData) {
    start(TwoWayModel().with_id(5));
    sim->wait(FIRST_PACKET_MS + 1 - sim->now());
    const auto [lo, hi] = own_id();
    PROTOCOL_Bind();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    const uint32_t bound = sim->now();
    const std::vector<Cc2500Packet> p = packets_during(100 + 10 * 90);
    ASSERT_EQ(p.size(), 11u);
    for (int i = 0; i < 10; i++) {
        const uint8_t idx = static_cast<uint8_t>(5 * i);
        std::vector<uint8_t> expected = {0x11, 0x03, 0x01, lo, hi, idx};
        for (int k = 0; k < 5; k++) expected.push_back(FRSKY2WAY_ChanNum(static_cast<uint8_t>(idx + k)));
        expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0x01});
        EXPECT_EQ(Hex(p[i].bytes), Hex(expected)) << i;
        EXPECT_EQ(p[i].channel, 0) << i;
        EXPECT_EQ(p[i].time, bound + 100 + 90 * uint32_t(i)) << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "binding ends by itself";
    EXPECT_EQ(p[10].time, bound + 100 + 900);
    EXPECT_EQ(p[10].bytes[3], 1) << "data from hop counter 1";
    EXPECT_EQ(p[10].regs[CC2500_09_ADDR], lo) << "on the own address";
    EXPECT_EQ(p[10].regs[CC2500_1B_AGCCTRL2], 0x03);
}

TEST_F(FrskyTwoWay, ReturnPacketValues) {
    start(TwoWayModel().with_option(3, 0x164));  // AD2GAIN: its low byte counts, 0x64
    before_return(0);
    receive(return_packet(100, 50, 75));
    const struct {
        int id;
        int32_t value;
        const char *text;
    } expected[] = {
        {TELEM_FRSKY_VOLT1, 520, "5.20V"},  // x 52 / 10
        {TELEM_FRSKY_VOLT2, 660, "6.60V"},  // x 100 x 132 / 1000
        {TELEM_FRSKY_RSSI, 75, "75d"},
        {TELEM_FRSKY_LQI, 40, "40"},
        {TELEM_FRSKY_LRSSI, -100, "-100d"},
    };
    char buf[TELEM_STR_SIZE];
    for (const auto &e : expected) {
        EXPECT_EQ(Telemetry.value[e.id], e.value) << e.id;
        EXPECT_TRUE(TELEMETRY_IsUpdated(e.id)) << e.id;
        EXPECT_STREQ(TELEMETRY_GetValueStr(buf, e.id), e.text) << e.id;
    }

    // A packet read from the chip goes the same way.
    std::vector<uint8_t> p = return_packet(10, 0, 33);
    sim->radio().queue(CC, CC2500_READ | CC2500_BURST | CC2500_3B_RXBYTES, {static_cast<uint8_t>(p.size())});
    sim->radio().queue(CC, CC2500_READ | CC2500_BURST | CC2500_3F_FIFO, p);
    before_return(1);
    sim->wait(1);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 33);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 52);

    // A count of 40 or more is not read.
    sim->radio().queue(CC, CC2500_READ | CC2500_BURST | CC2500_3B_RXBYTES, {40});
    before_return(2);
    const size_t from = sim->bus().size();
    sim->wait(1);
    for (size_t i = from; i < sim->bus().size(); i++) EXPECT_NE(sim->bus()[i].bytes[0], CC2500_READ | CC2500_BURST | CC2500_3F_FIFO);
}

TEST_F(FrskyTwoWay, ReturnPacketsFailingACheckAreIgnored) {
    start();
    before_return(0);
    const std::vector<uint8_t> good = return_packet(100, 50, 75, stream(0, {0x5E, 0x03, 0x01, 0x00, 0x5E}));
    std::vector<uint8_t> other_id = good, no_crc = good, longer = good, short_one = return_packet(1, 2, 3);
    other_id[1] ^= 1;
    no_crc.back() &= 0x7F;
    longer.push_back(0);
    short_one.erase(short_one.begin() + 5);  // four bytes after the length byte
    short_one[0] = 4;
    const TelemetryRecord before = Telemetry;
    for (const auto &p : {other_id, no_crc, longer, short_one}) receive(p);
    FRSKY2WAY_ParseTelemetry(good.data(), static_cast<int>(good.size()) - 1);
    FRSKY2WAY_ParseTelemetry(good.data(), 0);
    EXPECT_EQ(memcmp(&before, &Telemetry, sizeof before), 0);

    // More stream bytes than the packet holds: the values count, the stream does not.
    std::vector<uint8_t> too_many = return_packet(100, 50, 75, stream(0, {0x5E, 0x03, 0x01, 0x00, 0x5E, 0, 0, 0, 0, 0}));
    ASSERT_EQ(too_many[0], 0x11);
    too_many[6] = 12;
    receive(too_many);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_VOLT1));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_FRSKY_LQI));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_RPM));
    too_many[6] = 10;
    receive(too_many);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 1) << "ten fit";
}

TEST_F(FrskyTwoWay, HubStreamInSequence) {
    start();
    before_return(0);
    // A frame across two packets in sequence: the receiver's first packet sets the sequence.
    receive(return_packet(1, 1, 1, stream(4, {0x5E, 0x03, 0x10})));
    receive(return_packet(1, 1, 1, stream(5, {0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x10);
    // A packet lost between the halves: the frame is dropped, the next one counts.
    receive(return_packet(1, 1, 1, stream(6, {0x5E, 0x03, 0x20})));
    receive(return_packet(1, 1, 1, stream(8, {0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x10);
    receive(return_packet(1, 1, 1, stream(9, {0x03, 0x40, 0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x40) << "the closing mark opened the next frame";
    // Sequence numbers are five bits; the data packets carry the count.
    receive(return_packet(1, 1, 1, stream(31, {0x00})));
    receive(return_packet(1, 1, 1, stream(0, {0x5E, 0x03, 0x50, 0x00, 0x5E})));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x50);
    const std::vector<Cc2500Packet> p = packets_during(1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].bytes[4], 0) << "the data packets carry the sequence number";
}

TEST_F(FrskyTwoWay, StoredReturnPacketsFillTheTelemetryScreens) {
    start();
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_FRSKY);
    before_return(NUM_STORED);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMETRY_ANY_ID)) << "the first turn of each record carries another id";

    before_return(2 * NUM_STORED);
    const struct {
        int id;
        int32_t value;
        const char *text;
    } expected[] = {
        {TELEM_FRSKY_VOLT1, 0x44 * 52 / 10, "3.53V"}, {TELEM_FRSKY_VOLT2, 0, "0V"},
        {TELEM_FRSKY_RSSI, 0x4B, "75d"},              {TELEM_FRSKY_LQI, 0x2E, "46"},
        {TELEM_FRSKY_LRSSI, 0x49 / 2 - 70, "-34d"},  {TELEM_FRSKY_TEMP1, 26, "26C"},
        {TELEM_FRSKY_TEMP2, -20, "-20C"},             {TELEM_FRSKY_FUEL, 100, "100%"},
        {TELEM_FRSKY_ALTITUDE, 0, "0m"},
    };
    char buf[TELEM_STR_SIZE];
    for (const auto &e : expected) {
        EXPECT_EQ(Telemetry.value[e.id], e.value) << e.id;
        EXPECT_TRUE(TELEMETRY_IsUpdated(e.id)) << e.id;
        EXPECT_STREQ(TELEMETRY_GetValueStr(buf, e.id), e.text) << e.id;
    }
    EXPECT_EQ(Model.ground_level, 70 * 100 + 26) << "altitude 70 and 26 hundredths after it, the first reading";

    PROTOCOL_ResetTelemetry();
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 500);

}

TEST_F(FrskyTwoWay, FreqTrimsFollowTheOptions) {
    start(TwoWayModel().with_option(1, 3));
    sim->wait(FIRST_PACKET_MS + 1 - sim->now());
    Model.proto_opts[2] = -2;
    std::vector<std::string> f = Hex(SentDuring(*sim, 90, CC));
    EXPECT_EQ(std::count(f.begin(), f.end(), "0C 03"), 1);
    EXPECT_EQ(std::count(f.begin(), f.end(), "0F 25"), 1) << "coarse -2 + 0x27";
    f = Hex(SentDuring(*sim, 90, CC));
    EXPECT_EQ(std::count(f.begin(), f.end(), "0F 25"), 0) << "written once";
}

TEST_F(FrskyTwoWay, Commands) {
    start(TwoWayModel().with_id(77));
    EXPECT_EQ(FRSKY2WAY_Cmds(PROTO_CMD_NUM_CHANNELS), 8u);
    EXPECT_EQ(FRSKY2WAY_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS), 8u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_CurrentID(), 77u);
    EXPECT_EQ(PROTOCOL_GetOptions(), frsky_opts);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    Model.proto_opts[0] = 1;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0) << "\"Off\"";
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_TYPE_FRSKY);

    EXPECT_EQ(static_cast<int32_t>(FRSKY2WAY_Cmds(PROTO_CMD_DEINIT)), 1);
    EXPECT_TRUE(packets_during(3 * CYCLE_MS).empty()) << "the timer is stopped";
    HOST_SetChipMissing(CC2500, 1);
    EXPECT_EQ(static_cast<int32_t>(FRSKY2WAY_Cmds(PROTO_CMD_RESET)), -1);
    HOST_SetChipMissing(CC2500, 0);
    EXPECT_EQ(static_cast<int32_t>(FRSKY2WAY_Cmds(PROTO_CMD_RESET)), 1);
}

}  // namespace
