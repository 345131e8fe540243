// Hubsan on the whole firmware: binding by an exchange with a model that answers (or does not),
// the first data packets of each format, channel bytes and switches, the byte-sum checksum, the
// video frequency and the battery telemetry of the receive windows.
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
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

// The protocol starts at 100 and makes its first call 10000 later, in bind mode and in data mode
// alike. The windows of the tests are worked out from this moment.
constexpr uint32_t FIRST_CALL_MS = 100 + 10000;
constexpr uint32_t DATA_PACKET_MS = 10000;
constexpr uint32_t UNANSWERED_PASS_MS = 3000 + 4500 + 4500;  // bind packet, listen, nothing read
constexpr uint32_t ID_H107 = 0x55201041;
constexpr uint32_t ID_H301 = 0xAA201041;
constexpr uint8_t MODE_READ = A7105_READ | A7105_00_MODE;
constexpr uint8_t FIFO_READ = A7105_READ | A7105_05_FIFO_DATA;
constexpr uint8_t allowed_ch[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};

enum : int16_t { FORMAT_H107, FORMAT_H301, FORMAT_H501 };
// Indexes into Model.proto_opts.
enum : uint8_t { OPT_FORMAT, OPT_VTX_FREQ, OPT_TELEMETRY };

// Adds up as int and cuts to a byte at the end. A packet with a correct checksum sums to 0.
uint8_t sum(const std::vector<uint8_t> &p) { return static_cast<uint8_t>(std::accumulate(p.begin(), p.end(), 0)); }

std::vector<uint8_t> with_checksum(std::vector<uint8_t> p) {
    p.resize(16, 0);
    // Cleared first, so that a value already in the checksum byte does not enter the sum. For a
    // packet of just 0x01 the checksum becomes 0xFF; for a sum of 0, 256 is cut to 0.
    p[15] = 0;
    p[15] = static_cast<uint8_t>(256 - sum(p));
    return p;
}

uint32_t session_of(const A7105Packet &bind_packet) {
    const std::vector<uint8_t> &b = bind_packet.bytes;
    // High byte first. Without the cast, a first byte of 0x80 or more would be shifted into the
    // sign bit of an int.
    return static_cast<uint32_t>(b[2]) << 24 | b[3] << 16 | b[4] << 8 | b[5];
}

class Hubsan : public ::testing::Test {
protected:
    void start(int16_t format, const std::function<void(Sim &)> &setup = {}) {
        // Ends the previous simulation before the next is built, since several tests start more
        // than once.
        sim.reset();
        sim = BootA7105Model(card, PROTOCOL_HUBSAN4, [&](Sim &s) {
            // Set before the test's own `setup` runs, so that a test can still change this and the
            // other options.
            Model.proto_opts[OPT_FORMAT] = format;
            // Most callers pass nothing, and calling an empty std::function would throw.
            if (setup) setup(s);
        });
    }
    // An H107 model that answers each bind packet; the third answer gives the chip id, the last
    // one (byte 1 = 9) ends binding. Returns the bind packets; data starts 28000 after the last.
    std::vector<A7105Packet> bind_h107() {
        // The answers are joined into one run of 64 bytes, and each FIFO read takes the next 16.
        // Each needs its own checksum, and their order must match the order of the exchange. C1 C2
        // C3 C4 in bytes 2-5 is the id the chip is set to later.
        std::vector<uint8_t> answers;
        for (const std::vector<uint8_t> &a : {std::vector<uint8_t>{0x01}, {0x03, 0x00, 0xC1, 0xC2, 0xC3, 0xC4}, {0x01}, {0x09, 0x09}}) {
            const std::vector<uint8_t> full = with_checksum(a);
            answers.insert(answers.end(), full.begin(), full.end());
        }
        sim->radio().queue(A7105, FIFO_READ, answers);
        return A7105PacketsDuring(*sim, FIRST_CALL_MS + 31500 + 1 - sim->now());  // to just after state 7
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(Hubsan, H107BindsByExchangeThenSendsItsFirstDataPacket) {
    start(FORMAT_H107);
    EXPECT_EQ(PROTOCOL_Binding(), -1) << "H107 always binds";
    const std::vector<A7105Packet> bind = bind_h107();
    ASSERT_EQ(bind.size(), 4u);
    const uint32_t session = session_of(bind[0]);
    const uint8_t codes[4] = {1, 3, 1, 9};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(bind[i].bytes[0], codes[i]) << i;
        EXPECT_EQ(bind[i].bytes[1], bind[i].channel) << i;
        // The channel follows from the session id alone: a remainder of 3 after division by 12
        // gives channel 50.
        EXPECT_EQ(bind[i].channel, allowed_ch[session % 12]) << i;
        EXPECT_EQ(session_of(bind[i]), session) << i;
        EXPECT_EQ(PacketBytes(bind[i], 6, 10), "08 E4 EA 9E 50") << i;
        EXPECT_EQ(PacketBytes(bind[i], 11, 14), PacketBytes(bind[0], 11, 14)) << i << ": the transmitter id";
        EXPECT_EQ(sum(bind[i].bytes), 0) << i;
    }
    // The last id written is the one in use, so back() shows that the model's answer replaced the
    // bind id.
    EXPECT_EQ(A7105Ids(sim->bus()).back(), 0xC1C2C3C4u) << "the chip id the model gave";
    // The binding state is still open when bind_h107() returns and is checked one step later.
    sim->wait(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0);

    const std::vector<A7105Packet> data = A7105PacketsDuring(*sim, 28000 + 5 * DATA_PACKET_MS);
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data[0].time, bind[3].time + 7500 + 28000);
    EXPECT_EQ(data[1].time - data[0].time, DATA_PACKET_MS);
    // The frequency is sent high byte first in bytes 1 and 2: 0x16FD is 5885.
    EXPECT_EQ(PacketBytes(data[0], 0, 3), "40 16 FD 82") << "the video frequency, 5885 MHz";
    EXPECT_EQ(PacketBytes(data[0], 4, 10), "7F 00 7F 00 80 0E 64") << "neutral sticks, the start pattern";
    EXPECT_EQ(PacketBytes(data[0], 11, 14), PacketBytes(bind[0], 11, 14));
    EXPECT_EQ(sum(data[0].bytes), 0);
    EXPECT_EQ(PacketBytes(data[1], 0, 3), "20 00 80 00");
    for (int i = 0; i < 4; i++) EXPECT_EQ(data[i].channel, bind[0].channel) << i;
    // The fifth packet goes out 35 channels higher, so from channel 20 to 55, and only for this
    // packet.
    EXPECT_EQ(data[4].channel, bind[0].channel + 0x23) << "every fifth H107 packet";
}

TEST_F(Hubsan, ChannelBytesAndSwitchesAfterTheStartPattern) {
    start(FORMAT_H107, [](Sim &) {
        SetFixedChannel(0, -100);  // aileron
        SetFixedChannel(1, 50);    // elevator, sent inverted
        SetFixedChannel(2, 100);   // throttle: 256 limited
        SetFixedChannel(4, 100);   // channel 5
        SetFixedChannel(5, 100);   // channel 6
        SetFixedChannel(7, 100);   // channel 8
    });
    bind_h107();
    const std::vector<A7105Packet> data = A7105PacketsDuring(*sim, 28000 + 100 * DATA_PACKET_MS + 1);
    ASSERT_EQ(data.size(), 101u);
    // Sticks are centred on 128. Throttle would be 128 + 128 = 256 and stops at FF; the inverted
    // elevator is 255 - (128 + 64) = 63 = 3F; aileron is 128 - 128 = 0. Byte 9 still shows the
    // start pattern although the switch channels are on.
    EXPECT_EQ(PacketBytes(data[1], 0, 10), "20 00 FF 00 7F 00 3F 00 00 0E 64");
    // Index 98 is the 99th packet and the last with the start pattern. Stick values are sent from
    // the beginning, but byte 9 changes only with index 99.
    EXPECT_EQ(data[98].bytes[9], 0x0E) << "99 packets of the start pattern";
    EXPECT_EQ(PacketBytes(data[99], 0, 3), "40 16 FD 82") << "the frequency again after them";
    EXPECT_EQ(data[99].bytes[9], 0x0F);
    EXPECT_EQ(PacketBytes(data[100], 0, 2), "20 00 FF");
    EXPECT_EQ(data[100].bytes[9], 0x0F);
    for (const A7105Packet &p : data) EXPECT_EQ(sum(p.bytes), 0);
}

TEST_F(Hubsan, H301AndH501StartInDataModeUnderTheSessionId) {
    struct Case {
        int16_t format;
        const char *first;   // bytes 0-14 of the first data packet
        const char *second;  // ... of the second
    };
    const Case cases[] = {
        {FORMAT_H301, "40 16 FD 82 7F 00 7F 00 80 02 18 00 5C 00 F6", "20 00 80 00 7F 00 7F 00 80 02 18 00 5C 00 F6"},
        {FORMAT_H501, "40 16 80 00 80 00 80 00 80 06 00 42 00 00 00", "20 00 80 00 80 00 80 00 80 06 00 42 00 00 00"},
    };
    for (const Case &c : cases) {
        start(c.format);
        // These two formats skip binding at start, so the first call already sends data.
        EXPECT_EQ(PROTOCOL_Binding(), 0) << c.format;
        const std::vector<std::string> setup = Hex(sim->radio().between(0, 101, A7105));
        ASSERT_GE(setup.size(), 2u);
        EXPECT_EQ(setup.back(), "1F 0F");
        // The last id written is the session id, which also picks the channel, as there is no bind
        // packet to read it from.
        const uint32_t session = A7105Ids(sim->bus()).back();
        EXPECT_NE(session, ID_H107);
        const std::vector<A7105Packet> data = A7105PacketsDuring(*sim, FIRST_CALL_MS + 20 * DATA_PACKET_MS - sim->now());
        ASSERT_EQ(data.size(), 21u) << c.format;
        EXPECT_EQ(data[0].time, FIRST_CALL_MS);
        EXPECT_EQ(data[0].channel, allowed_ch[session % 12]) << c.format;
        EXPECT_EQ(PacketBytes(data[0], 0, 14), c.first) << c.format;
        EXPECT_EQ(PacketBytes(data[1], 0, 14), c.second) << c.format;
        // The fifth packet is where H107 would use its offset channel.
        EXPECT_EQ(data[4].channel, data[0].channel) << "no offset channel outside H107";
        if (c.format == FORMAT_H501) {
            // Every tenth H501 packet is replaced by a different one whose first byte alternates
            // between E8 and E9. E8 and the checksum 18 add up to 0x100, so the byte sum is 0 here
            // too.
            EXPECT_EQ(Hex(data[9].bytes), "E8 00 00 00 00 00 00 00 00 00 00 00 00 00 00 18") << "the tenth packet";
            EXPECT_EQ(data[19].bytes[0], 0xE9);
            EXPECT_EQ(data[20].bytes[0], 0x20);
        }
    }
}

TEST_F(Hubsan, AChangedVideoFrequencyGoesOutOnce) {
    start(FORMAT_H301);
    // Stops just before the second data packet. The first has already sent the starting frequency,
    // so the 0x40 packet below can only come from the change.
    sim->wait(FIRST_CALL_MS + DATA_PACKET_MS - 1 - sim->now());
    Model.proto_opts[OPT_VTX_FREQ] = 5800;
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 2 * DATA_PACKET_MS);
    ASSERT_EQ(p.size(), 2u);
    // 5800 is 0x16A8.
    EXPECT_EQ(PacketBytes(p[0], 0, 3), "40 16 A8 82");
    EXPECT_EQ(p[1].bytes[0], 0x20);
}

TEST_F(Hubsan, UnansweredBindingSwitchesTheIdEveryTwentyPasses) {
    struct Case {
        int16_t format;
        std::vector<uint32_t> ids;  // written after the set-up's
    };
    const Case cases[] = {{FORMAT_H107, {ID_H301, ID_H107}}, {FORMAT_H501, {}}};
    for (const Case &c : cases) {
        // With 0x01 in the mode register at each read, the protocol finds no packet received and
        // never gets past its first bind state.
        start(c.format, [](Sim &s) { s.radio().answer(A7105, MODE_READ, 0x01); });
        // H501 starts in data mode, so binding has to be asked for.
        if (c.format != FORMAT_H107) PROTOCOL_Bind();
        const size_t from = sim->bus().size();
        // Forty passes of 12000 end with the 41st packet. That is long enough for H107 to change
        // to the H301 id and back again, while H501 must not write an id at all.
        sim->wait(FIRST_CALL_MS + 40 * UNANSWERED_PASS_MS + 1 - sim->now());
        EXPECT_EQ(A7105Ids(sim->bus(), from), c.ids) << c.format;
        const std::vector<A7105Packet> p = A7105Packets(sim->bus(), from);
        ASSERT_EQ(p.size(), 41u) << c.format;
        for (const A7105Packet &q : p) EXPECT_EQ(q.bytes[0], 1) << "always the first bind packet";
        if (c.format == FORMAT_H107) {
            // The change comes with the 20th packet itself: index 18 still has the H107 bytes,
            // index 19 no longer.
            EXPECT_EQ(PacketBytes(p[18], 6, 10), "08 E4 EA 9E 50");
            EXPECT_EQ(PacketBytes(p[19], 6, 14), "00 00 00 00 00 00 00 00 00") << "the H301 id from the 20th: none of the H107 bytes";
        }
        EXPECT_EQ(PROTOCOL_Binding(), -1);
    }
}

// Under the H301 id a model takes ten handshake packets of state 6 and ends binding itself.
TEST_F(Hubsan, H107ModelOnTheH301IdBindsByHandshakes) {
    start(FORMAT_H107, [](Sim &s) { s.radio().answer(A7105, MODE_READ, 0x01); });
    // Nineteen passes after the first packet the 20th goes out, and with it the id changes.
    // Stopping just after it keeps the rest of the exchange under the H301 id.
    sim->wait(FIRST_CALL_MS + 19 * UNANSWERED_PASS_MS + 1 - sim->now());
    ASSERT_EQ(A7105Ids(sim->bus()).back(), ID_H301);
    sim->radio().forget_answers();  // the model answers from now on
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, 400000);
    std::vector<int> handshakes;
    size_t first_data = 0;
    // An index of 0 means that no data packet has been found, which works because the first packet
    // here is still a bind packet. The loop ends at the first data packet, so a later 9 cannot be
    // counted as a handshake.
    for (size_t i = 0; i < p.size() && !first_data; i++) {
        if (p[i].bytes[0] == 9) handshakes.push_back(p[i].bytes[2]);
        if (p[i].bytes[0] == 0x40) first_data = i;
    }
    EXPECT_EQ(handshakes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(PacketBytes(p[2], 7, 8), "62 16") << "bind packets of the later states";
    ASSERT_GT(first_data, 0u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // H107 under the H301 id: the third format's bytes, and its start pattern.
    EXPECT_EQ(PacketBytes(p[first_data], 0, 14), "40 16 80 64 80 64 80 64 80 06 19 00 5C 00 49");
    EXPECT_EQ(p[first_data + 4].channel, p[first_data].channel) << "no offset channel under the H301 id";
}

TEST_F(Hubsan, BatteryTelemetryInTheReceiveWindows) {
    start(FORMAT_H301);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_DEVO);
    struct Case {
        const char *name;
        std::vector<uint8_t> packet;
        int32_t volt;
        bool updated;
    };
    std::vector<uint8_t> bad_sum = with_checksum({0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33});
    // Only the checksum is off: the first byte and the 33 in byte 13 would otherwise be accepted.
    bad_sum[15]++;
    // The cases share one simulation and depend on their order: a refused packet must leave the 37
    // of the second case in place. Had they been taken, 99 or 33 would show.
    const Case cases[] = {
        {"H107D battery", with_checksum({0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42}), 42, true},
        {"battery", with_checksum({0xE1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 37}), 37, true},
        {"another first byte", with_checksum({0xE2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99}), 37, false},
        {"a wrong checksum", bad_sum, 37, false},
    };
    // Stops on the first data packet, so each round of the loop begins as a packet has just gone
    // out.
    sim->wait(FIRST_CALL_MS - sim->now());
    for (const Case &c : cases) {
        // The first listening call, 3000 after the packet, reads it.
        sim->radio().queue(A7105, FIFO_READ, c.packet);
        sim->wait(3000 + 1);
        EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], c.volt) << c.name;
        if (c.updated) {
            EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1)) << c.name;
        }
        // Completes the 10000 of a packet interval, which puts the next case at the same point of
        // its cycle.
        sim->wait(DATA_PACKET_MS - 3000 - 1);
    }

    // Telemetry "Off": no listening at all.
    start(FORMAT_H301, [](Sim &) { Model.proto_opts[OPT_TELEMETRY] = 1; });
    sim->wait(FIRST_CALL_MS - sim->now());
    sim->wait(DATA_PACKET_MS);
    const std::vector<std::string> tx_mode = {"0B 33", "0C 31"};
    // The window begins after one packet and ends before the next, so a single listening call
    // would add entries to it.
    EXPECT_EQ(Hex(sim->radio().between(FIRST_CALL_MS + 1, FIRST_CALL_MS + DATA_PACKET_MS, A7105)), tx_mode)
        << "nothing between the packets but transmit mode, at the cycle's last call";
    // Places both writes 9000 after the packet, 1000 before the next one.
    EXPECT_EQ(Hex(sim->radio().between(FIRST_CALL_MS + 9000, FIRST_CALL_MS + 9001, A7105)), tx_mode);
}

}  // namespace
