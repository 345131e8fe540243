// WFLY on the whole firmware: the channel list and its hop channels, the rhythm of the four packet
// slots, the channel packing, the id, binding with the receiver's answer, and the fine tuning.
#include <stdint.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/cyrf6936_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"

namespace {

using namespace orvane_test;

constexpr int CYRF = CYRF6936;
constexpr uint32_t START_MS = 50000;
// The gaps after each of the four slots, 5371 in all; a window of this length holds one packet of
// each slot.
constexpr uint32_t CYCLE_MS = 1393 + 1330 + 1555 + 1093;
constexpr uint32_t BIND_CYCLE_MS = 1000;  // a bind packet and its receive window

uint8_t sum_before_last(const std::vector<uint8_t> &p) {
    uint8_t s = 0;
    // The condition i + 1 < size also holds off an empty packet, where size() - 1 would wrap
    // around. The sum is kept to eight bits.
    for (size_t i = 0; i + 1 < p.size(); i++) s = static_cast<uint8_t>(s + p[i]);
    return s;
}

// Boots the firmware with WFLY and reads packets back from the bus log. run_packets moves the
// simulation on, so calls follow one another in time; channel_list has to come straight after a
// start, since its window covers the initial wait and one cycle.
class Wfly : public ::testing::Test {
protected:
    void start(uint32_t fixed_id = 0, const std::function<void()> &more = nullptr) {
        // The old simulation goes first; otherwise two would exist at once on the same global
        // Model.
        sim.reset();
        sim = BootWithModel(card.path(), [&](Sim &) {
            CONFIG_ClearModelMixing();
            Model.protocol = PROTOCOL_WFLY;
            Model.num_channels = 9;
            Model.fixed_id = fixed_id;
            Model.tx_power = TXPOWER_1mW;
            // Runs last, so a test can override the values above, such as the channel count.
            if (more) more();
        });
    }
    std::vector<CyrfPacket> run_packets(uint32_t ms) {
        // Remembers the length of the log before the wait, so only packets sent during it are
        // returned.
        const size_t from = sim->bus().size();
        sim->wait(ms);
        return CyrfPackets(sim->bus(), from);
    }
    // The channel list packet among the first data packets.
    std::vector<uint8_t> channel_list() {
        for (const CyrfPacket &p : run_packets(START_MS + CYCLE_MS))
            if (p.bytes[0] == 0xA4) return p.bytes;
        // An empty list means that no such packet came; callers check the size before they index
        // it.
        return {};
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(Wfly, TheChannelListNamesTheHopChannelsAndTheRhythmFollowsTheSlots) {
    start();
    // Two cycles are eight packets, and the window closes before the ninth.
    const std::vector<CyrfPacket> p = run_packets(START_MS + 2 * CYCLE_MS - 10);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].time, 100u + START_MS) << "started at the first 100 ms tick";
    const std::vector<uint8_t> &list = p[3].bytes;
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0], 0xA4);
    const uint8_t c = list[1];
    // A start channel that is no multiple of 3 keeps c, c + 30 and c + 45 off multiples of 3 as
    // well. The list's own channel is 12, 15, 18 or 21, so the four can't collide.
    EXPECT_TRUE(c >= 10 && c <= 23 && c % 3) << int(c);
    EXPECT_EQ(list[2], c + 30);
    EXPECT_EQ(list[3], c + 45);
    EXPECT_EQ(list[4], (list[5] & 3) * 3 + 12) << "the list's own channel, from the id";
    const uint32_t gaps[] = {1393, 1330, 1555, 1093};
    for (size_t i = 0; i < p.size(); i++) {
        // Slots 0 to 2 use the three hop channels and slot 3 the list's own channel, which are
        // bytes 1 to 4 of the list.
        EXPECT_EQ(p[i].channel, list[1 + i % 4]) << i;
        EXPECT_EQ(p[i].bytes.back(), sum_before_last(p[i].bytes)) << i;
        if (i % 4 == 3) {
            EXPECT_EQ(p[i].bytes, list) << i;
        }
        if (i) {
            // gaps[n] follows slot n, so the gap before packet i belongs to the slot of packet i -
            // 1.
            EXPECT_EQ(p[i].time - p[i - 1].time, gaps[(i - 1) % 4]) << i;
        }
    }
}

TEST_F(Wfly, EveryStartChoosesAStartChannelOffTheListChannels) {
    start();
    std::vector<int> seen(24, 0);
    for (int i = 0; i < 40; i++) {
        // Starts the protocol again inside the same simulation; a new boot for each round could
        // repeat the same choice.
        WFLY_Cmds(PROTO_CMD_INIT);
        const std::vector<uint8_t> list = channel_list();
        ASSERT_EQ(list.size(), 9u);
        const uint8_t c = list[1];
        // Also guards the index below, as seen has 24 entries.
        ASSERT_TRUE(c >= 10 && c <= 23 && c % 3) << int(c);
        seen[c]++;
    }
    // Ten start channels are possible, 10 to 23 without the multiples of 3. Asking for six of them
    // in 40 rounds leaves room for chance repeats.
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }), 6) << "spread over the range";
}

TEST_F(Wfly, ChannelValuesTenBitsFourPerFiveBytes) {
    struct Case {
        const char *name;
        uint8_t channels;
        const char *packet;
    };
    // Ch1 +100 % (847), Ch2 -100 % (151), Ch3 0 (499), Ch4 +150 % (1021), Ch5 -150 % (0), Ch9 +50 % (673).
    const Case cases[] = {
        {"nine", 9, "59 4F 5F 32 5F FF 00 CC 37 DF 7C A1 02 98"},
        {"six", 6, "56 4F 5F 32 5F FF 00 CC 07 67"},
        {"two: four at least", 2, "54 4F 5F 32 5F FF 92"},
        {"sixteen: nine at most", 16, "59 4F 5F 32 5F FF 00 CC 37 DF 7C A1 02 98"},
    };
    for (const Case &c : cases) {
        start(0, [&] {
            Model.num_channels = c.channels;
            SetFixedChannel(0, 100);
            SetFixedChannel(1, -100);
            SetFixedChannel(3, 100, 50);
            SetFixedChannel(4, -100, -50);
            SetFixedChannel(8, 50);
        });
        // One step past the initial wait, so only the first packet is caught.
        const std::vector<CyrfPacket> p = run_packets(START_MS + 1);
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_EQ(Hex(p[0].bytes), c.packet) << c.name;
    }
}

TEST_F(Wfly, AFixedIdGivesTheSameIdOnEveryTransmitter) {
    const auto id_with = [&](uint32_t fixed_id, uint32_t txid) {
        start(fixed_id, [&] { Transmitter.txid = txid; });
        const std::vector<uint8_t> list = channel_list();
        // The three id bytes as text, or an empty string if no list came.
        return list.size() == 9 ? Hex(std::vector<uint8_t>(list.begin() + 5, list.begin() + 8)) : std::string();
    };
    const std::string a = id_with(0x1234, 0), b = id_with(0x1234, 77), c = id_with(0x1235, 0);
    // Needed before the comparison, because two missing lists would give equal empty strings.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(id_with(0, 0), id_with(0, 77)) << "without one, the transmitter's serial number decides";
    start(0x1234);
    EXPECT_EQ(PROTOCOL_CurrentID(), 0x1234u);
}

// Adds the bind steps: bind() leaves the simulation just after the first bind packet, and answer()
// must then be called before time moves on, so that the receive window finds the reply.
class WflyBind : public Wfly {
protected:
    // Bound, then the bind button; returns the first bind packet.
    CyrfPacket bind() {
        start();
        // Kept from before binding, so that the id in the bind packet can be compared with the one
        // used for data.
        list = channel_list();
        PROTOCOL_Bind();
        EXPECT_GT(PROTOCOL_Binding(), 1490000);
        const std::vector<CyrfPacket> p = run_packets(START_MS + 1);
        // Without exactly one packet an empty one is returned, and the callers' size check fails.
        return p.size() == 1 ? p[0] : CyrfPacket{};
    }
    void answer(const std::vector<uint8_t> &a) {
        RadioBus &radio = sim->radio();
        radio.queue(CYRF, CYRF_07_RX_IRQ_STATUS, {0x02, 0x02});
        // The length is taken from the bytes given, so a shortened answer also reports its shorter
        // length.
        radio.queue(CYRF, CYRF_09_RX_COUNT, {static_cast<uint8_t>(a.size())});
        radio.queue(CYRF, CYRF_21_RX_BUFFER, a);
    }
    std::vector<uint8_t> list;
};

TEST_F(WflyBind, BindPacketsOnChannel9WithAReceiveWindowEachUntil1500HaveGone) {
    const CyrfPacket bind_packet = bind();
    const std::vector<uint8_t> &first = bind_packet.bytes;
    ASSERT_EQ(first.size(), 16u);
    // The template with the id (as in the channel list) and the channels, chosen anew.
    EXPECT_EQ(Hex(std::vector<uint8_t>(first.begin(), first.begin() + 4)),
              Hex(std::vector<uint8_t>{0xC0, list[5], list[6], list[7]}));
    EXPECT_TRUE(first[4] % 3);
    EXPECT_EQ(first[5], first[4] + 30);
    EXPECT_EQ(first[6], first[4] + 45);
    EXPECT_EQ(first[7], list[4]);
    EXPECT_EQ(Hex(std::vector<uint8_t>(first.begin() + 8, first.begin() + 15)), "09 01 00 00 00 00 00");
    EXPECT_EQ(first[15], sum_before_last(first));

    const size_t from = sim->bus().size();
    // Time for the other 1499 bind packets and the first data packet; the first bind packet was
    // already sent by bind().
    sim->wait(1499 * BIND_CYCLE_MS + BIND_CYCLE_MS);
    const std::vector<CyrfPacket> p = CyrfPackets(sim->bus(), from);
    size_t windows = 0;
    for (size_t i = from; i < sim->bus().size(); i++) windows += Hex(sim->bus()[i].bytes) == "85 80";
    // One more than the bind packets in this stretch, since the window of the first bind packet
    // opens after the log position was taken.
    EXPECT_EQ(windows, 1500u) << "a receive window after each bind packet";
    ASSERT_EQ(p.size(), 1499u + 1u);
    for (size_t i = 0; i < 1499; i++) {
        ASSERT_EQ(p[i].bytes[0], 0xC0) << i;
        ASSERT_EQ(p[i].channel, 9) << i;
        ASSERT_EQ(p[i].time - (i ? p[i - 1].time : bind_packet.time), BIND_CYCLE_MS) << i;
    }
    EXPECT_EQ(p.back().bytes[0], 0x50 + 9) << "then data, on the first hop channel";
    // Data starts on the first hop channel of the set announced in the bind packets, not on that
    // of the old list.
    EXPECT_EQ(p.back().channel, first[4]);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(WflyBind, AValidAnswerEndsBindingEarly) {
    struct Case {
        const char *name;
        std::function<void(std::vector<uint8_t> &)> change;  // of the echoed bind packet
        bool accepted;
    };
    // The receiver's flag in byte 14, and its sum.
    const auto accept = [](std::vector<uint8_t> &a) {
        a[14] = 100;
        a[15] = sum_before_last(a);
    };
    // XOR with 0x55 changes a byte whatever its value. Byte 0 is left alone, so n is the number of
    // differing bytes before the flag.
    const auto change_bytes = [](std::vector<uint8_t> &a, int n) {
        for (int i = 1; i <= n; i++) a[i] ^= 0x55;
    };
    // The flag differs from the 0 sent in byte 14, so it counts too: 4 + 1 = 5 is accepted, 5 + 1
    // = 6 is not. accept() runs after the changes so that the sum is right and only the tested
    // rule can refuse the answer.
    const Case cases[] = {
        {"the echo with the flag", accept, true},
        {"five bytes other than sent, the flag one of them", [&](auto &a) { change_bytes(a, 4), accept(a); }, true},
        {"six bytes other than sent", [&](auto &a) { change_bytes(a, 5), accept(a); }, false},
        {"another flag", [](auto &a) { a[14] = 99, a[15] = sum_before_last(a); }, false},
        {"a wrong sum", [&](auto &a) { accept(a), a[15] ^= 1; }, false},
        {"fifteen bytes", [&](auto &a) { accept(a), a.resize(15); }, false},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> sent = bind().bytes;
        ASSERT_EQ(sent.size(), 16u) << c.name;
        std::vector<uint8_t> a = sent;
        c.change(a);
        answer(a);
        // One cycle covers the receive window and exactly one packet after it, whose first byte
        // tells how the answer was taken.
        const std::vector<CyrfPacket> p = run_packets(BIND_CYCLE_MS);
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_EQ(p[0].bytes[0] == 0xC0, !c.accepted) << c.name << ": another bind packet, or data";
        EXPECT_EQ(PROTOCOL_Binding() == 0, c.accepted) << c.name;
    }
}

TEST_F(WflyBind, StoppingBindingGoesOnWithData) {
    bind();
    PROTOCOL_SetBindState(0);  // the dialog's button
    const std::vector<CyrfPacket> p = run_packets(BIND_CYCLE_MS);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].bytes[0], 0x50 + 9);
}

TEST_F(Wfly, FreqFineTrimsTheTransmitOffset) {
    const struct {
        int16_t option;
        // The two bytes form one number, 0x555 = 1365 with the option at 0. 1365 + 300 = 0x681 and
        // 1365 - 300 = 0x429; 999 is held to 300.
        const char *lsb, *msb;
    } cases[] = {{0, "9B 55", "9C 05"}, {-300, "9B 29", "9C 04"}, {300, "9B 81", "9C 06"}, {999, "9B 81", "9C 06"}};
    for (const auto &c : cases) {
        start(0, [&] { Model.proto_opts[0] = c.option; });
        const std::vector<std::string> f = Hex(sim->bus());
        const auto at = std::find(f.begin(), f.end(), c.lsb);
        ASSERT_NE(at, f.end()) << c.option;
        // The high byte has to be the very next command after the low byte.
        EXPECT_EQ(*(at + 1), c.msb) << c.option;
    }
}

TEST_F(Wfly, Commands) {
    start();
    EXPECT_EQ(PROTOCOL_NumChannels(), 9);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 9);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_GetOptions(), wfly_opts);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    EXPECT_EQ(static_cast<int32_t>(WFLY_Cmds(PROTO_CMD_DEINIT)), 1);
    // Long enough for the initial wait and a whole cycle, so a running timer would have sent
    // packets.
    EXPECT_TRUE(run_packets(START_MS + CYCLE_MS).empty()) << "the timer is stopped";
}

}  // namespace
