// WK2801, WK2601 and WK2401 on the whole firmware: binding, the packet frame and checksums, each
// format's channel packing (WK2601's mixes included), the WK2801 beacon, hopping and timing.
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
// Virtual milliseconds from one packet to the next, so running n slots is expected to give n
// packets.
constexpr uint32_t SLOT_MS = 2800;

class Wk : public ::testing::Test {
protected:
    // A zero manufacturer id: the survey's channels 4, 8, 12 give the id 0x04080C.
    void start(uint8_t protocol, uint32_t fixed_id = 0, const std::function<void()> &more = nullptr) {
        // The old Sim goes before the new one is built; without the reset, the assignment would
        // destroy it only after BootWithModel had returned its successor.
        sim.reset();
        sim = BootWithModel(card.path(), [&](Sim &) {
            CONFIG_ClearModelMixing();
            Model.protocol = protocol;
            Model.num_channels = 8;
            Model.fixed_id = fixed_id;
            Model.tx_power = TXPOWER_150mW;
            if (more) more();
        });
    }
    std::vector<BusFrame> run(int slots) { return SentDuring(*sim, slots * SLOT_MS, CYRF); }
    std::vector<CyrfPacket> run_packets(int slots) {
        // The whole recording is passed with a start index, not just the new frames, because the
        // channel may have been tuned before this run.
        const size_t from = sim->bus().size();
        run(slots);
        return CyrfPackets(sim->bus(), from);
    }
    std::vector<std::string> hex_packets(int slots) {
        std::vector<std::string> out;
        for (const CyrfPacket &p : run_packets(slots)) out.push_back(Hex(p.bytes));
        return out;
    }

    // Declared before sim, so it is destroyed after it and outlives the firmware booted on its
    // path.
    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(Wk, SetUpSendsTheRadioRegistersInOrder) {
    start(PROTOCOL_WK2801);
    std::vector<std::string> f = Hex(sim->bus());
    const auto first = std::find(f.begin(), f.end(), "83 2F");  // [TX_CFG]: power 7 and 0x28
    ASSERT_NE(first, f.end());
    // Matched as one unbroken run of frames from that write on: an added, dropped or swapped write
    // fails, while whatever came earlier is ignored.
    const std::vector<std::string> setup = {
        "83 2F", "86 4A", "8B 00", "8C C0", "8D 04", "8F 2C", "90 EE", "9B 55", "9C 05", "9D 18", "B2 3C", "B5 14",
        "9E 90", "9F 00", "81 10", "8F 2C", "A8 02", "A7 02", "A2 DF B1 C0 49 62 DF C1 49", "8F 28", "9E 10", "8E 20",
        "8F 2C", "8F 28", "8E 80"};
    EXPECT_EQ(std::vector<std::string>(first, first + setup.size()), setup);
}

TEST_F(Wk, Wk2801BindsWithThreePacketsThenSendsDataAndEveryEighthABeacon) {
    start(PROTOCOL_WK2801);
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    // From packet to packet only the number in byte 12 and the two checksums change. Both start
    // from 0x25 here: byte 14 XORs bytes 0 to 13 into it, byte 15 adds them and keeps eight bits.
    // In the first packet the bytes XOR to 0x18, giving 0x3D, and their sum ends in 0xF6, giving
    // 0x1B.
    const char *bind[] = {
        "C5 34 04 08 60 0C FF 00 00 32 0C 08 40 00 3D 1B",
        "C5 34 04 08 60 0C FF 00 00 32 0C 08 41 00 3C 1C",
        "C5 34 04 08 60 0C FF 00 00 32 0C 08 42 00 3F 1D",
    };
    // One slot at a time, so that the binding flag can be read after each packet.
    for (int i = 0; i < 3; i++) {
        const std::vector<std::string> p = hex_packets(1);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0], bind[i]) << i;
        EXPECT_EQ((proto_state & PROTO_STATE_BINDING) != 0, i < 2) << "binding ends as the third is built";
    }
    // The packet number runs on from the binding, so data starts at 3, while the beacon is the
    // eighth packet counted from the first data packet.
    const std::vector<std::string> p = hex_packets(16);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[0], "00 00 00 00 00 00 00 00 00 00 0C 08 43 00 62 7C");
    // Without a fixed id the beacon says so in byte 9.
    EXPECT_EQ(p[7], "00 00 00 00 40 00 04 08 0C 99 0C 08 4A 00 8B 6B");
    // A byte takes three characters in the hex text, so byte 9 begins at character 27.
    for (int i = 0; i < 16; i++) EXPECT_EQ(p[i].substr(27, 2) == "99", i == 7 || i == 15) << i;
}

TEST_F(Wk, Wk2801ChannelBytesSignsAndFixedId) {
    start(PROTOCOL_WK2801, 0x12345, [] {
        SetFixedChannel(0, 100);       // 400 = 0x190: 0x90, high bits 01
        SetFixedChannel(1, -100);      // the same, and its sign
        SetFixedChannel(3, 100, 50);   // 600 = 0x258: 0x58, high bits 10
        SetFixedChannel(4, -50);       // 200 = 0xC8, sign
        SetFixedChannel(7, 100);
    });
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING) << "a fixed id starts bound";
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    // Byte 4 holds two high bits per channel, Ch1 on top: 0x52 is 01 01 00 10 for 400, 400, 0 and
    // 600. Byte 9 does the same for Ch5 to Ch8. The signs are in byte 13, one bit per channel from
    // bit 0: 0x12 is Ch2 and Ch5.
    const std::vector<std::string> p = hex_packets(1);
    ASSERT_EQ(p.size(), 1u);
    // Fixed id 0x12345 is 0x48C45 on air: bytes 10-12 0x45, 0x8C, 0x40 and the packet number.
    EXPECT_EQ(p[0], "90 90 00 58 52 C8 00 00 90 01 45 8C 40 12 ED 6B");
}

TEST_F(Wk, Wk2801BeaconCarriesFailsafeHalvesAndMarksABind) {
    start(PROTOCOL_WK2801, 0x12345, [] {
        const struct {
            int ch;
            int8_t value;
        } fs[] = {{5, 50}, {7, 127}, {2, -100}, {0, -128}};
        // Byte 0 of a beacon flags the values that are set, by their place in its order: 0x0A is
        // the second and fourth, Ch6 and Ch8; 0x05 is the first and third, Ch3 and Ch1. Ch3 sends
        // -100 + 128 = 0x1C. Ch1 at -128 sends 0, which only its flag tells from a channel without
        // failsafe.
        for (const auto &f : fs) {
            Model.limits[f.ch].flags |= CH_FAILSAFE_EN;
            Model.limits[f.ch].failsafe = f.value;
        }
    });
    const std::vector<std::string> p = hex_packets(16);
    ASSERT_EQ(p.size(), 16u);
    // Channels 5-8 first: Ch6 at 50 + 128, Ch8 at 127 + 128 (its byte moved to byte 5), then 3, 2, 1, 4.
    EXPECT_EQ(p[7], "0A 00 B2 00 40 FF 04 08 0C 1B 45 8C 47 00 8E 62");
    EXPECT_EQ(p[15], "05 1C 00 00 00 00 04 08 0C 1B 45 8C 43 00 94 84");

    // With a fixed id the request shows in byte 9 of the next beacon; by the beacon after that,
    // both the byte and the state are back to normal.
    PROTOCOL_Bind();
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
    const std::vector<std::string> next = hex_packets(16);
    ASSERT_EQ(next.size(), 16u);
    EXPECT_EQ(next[7].substr(27, 2), "E4") << "the one bind beacon";
    EXPECT_EQ(next[15].substr(27, 2), "1B");
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
}

TEST_F(Wk, HopsEveryFourthPacketWithPowerAndBoundsTheWaitForTheSend) {
    start(PROTOCOL_WK2801, 1);
    const size_t from = sim->bus().size();
    // Thirteen packets are one more than a full round of three channels with four packets each, so
    // the last one shows the channel and the packet number both wrapping.
    const std::vector<CyrfPacket> p = run_packets(13);
    ASSERT_EQ(p.size(), 13u);
    const uint8_t hops[] = {4, 8, 12, 4};
    for (size_t i = 0; i < p.size(); i++) {
        EXPECT_EQ(p[i].channel, hops[i / 4]) << i;
        EXPECT_EQ(p[i].bytes[12] & 0x0F, i % 12) << "packet number";
        if (i) {
            EXPECT_EQ(p[i].time - p[i - 1].time, SLOT_MS) << i;
        }
    }
    // The loop-back chip never reports the send: 21 reads, then the slot goes on.
    std::vector<std::string> slot;
    // Collects the slot of the fourth packet, from its millisecond up to the fifth's. That packet
    // is the last on channel 4, so the hop to channel 8 falls inside this slot.
    for (size_t i = from; i < sim->bus().size() && sim->bus()[i].time_ms < p[4].time; i++)
        if (sim->bus()[i].time_ms >= p[3].time) slot.push_back(Hex(sim->bus()[i].bytes));
    EXPECT_EQ(std::count(slot.begin(), slot.end(), "04 00"), 21);
    EXPECT_EQ(slot.back(), "83 2F") << "power again after the hop";
    EXPECT_EQ(slot[slot.size() - 2], "80 08");
    EXPECT_EQ(p[4].time - p[3].time, SLOT_MS);

    sim->radio().answer(CYRF, CYRF_04_TX_IRQ_STATUS, CYRF_TX_IRQ_DONE);
    const std::vector<std::string> f = Hex(run(1));
    EXPECT_EQ(std::count(f.begin(), f.end(), "04 00"), 1) << "a reported send ends the wait";
}

TEST_F(Wk, Wk2401PacksFourChannelsAroundTheMiddle) {
    // Each value splits into a coarse h, a quarter of it, and the remainder l, both around 512:
    // 614 / 4 is 153, and 614 - 4 * 153 leaves 2. h stops 511 from the middle and l 512. The four
    // bits are the top two of h's ten, then those of l: 665 is 0x299 and 514 is 0x202, giving
    // binary 1010.
    start(PROTOCOL_WK2401, 0, [] {
        SetFixedChannel(0, 100, 25);    // +125 %: h 1023, l 1024: 0xFF 0x00, bits 0xC
        SetFixedChannel(1, -10);        // -204: 512 - 51, 512 - 0: 0xCD 0x00, bits 0x6
        SetFixedChannel(2, -100, -25);  // -125 %: 512 - 511, 512 - 512: 0x01 0x00, bits 0x0
        SetFixedChannel(3, 30);         // 614: 512 + 153, 512 + 2: 0x99 0x02, bits 0xA
    });
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING) << "binds on every start";
    // Three bind packets and the first data packet, whose bytes 4 and 9 collect the four-bit
    // groups: 0xC6 for Ch1 and Ch2, 0x0A for Ch3 and Ch4.
    const std::vector<std::string> p = hex_packets(4);
    ASSERT_EQ(p.size(), 4u);
    // Id 0x04080C with bit 0 set; byte 10 keeps three of its bits.
    EXPECT_EQ(p[0], "A5 23 04 08 D0 0C FF 00 00 32 1C 08 40 F0 3F 35");
    EXPECT_EQ(p[3], "FF 00 CD 00 C6 01 00 99 02 0A EC 08 43 F0 33 5F");
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
}

TEST_F(Wk, Wk2601MixesOverThreeFrames) {
    struct Case {
        const char *name;
        int16_t mode, col_inv, col_limit;
        int8_t throttle, collective;  // channels 3 and 6, percent
        const char *frames[3];        // bytes 0-9 of three data packets, frames 0, 1, 2
    };
    // Every case: Ch1 +100 %, Ch2 -50 %, Ch5 +10 % (the flag in byte 8), Ch7 +25 % (a = 640 in frame 0).
    const Case cases[] = {
        {"6+1 at zero throttle: negative, p 218, k 0", 2, 0, 0, 0, -50,
         {"90 C8 DA 00 60 00 80 24 01 24", "90 C8 DA 00 60 00 00 24 01 85", "90 C8 DA 00 60 00 00 24 01 86"}},
        {"6+1 at half throttle: k 368", 2, 0, 0, 50, -50,
         {"90 C8 DA 00 60 00 80 04 01 24", "90 C8 DA 00 60 00 00 04 01 85", "90 C8 DA 00 60 00 70 04 01 96"}},
        {"6+1 at full negative throttle: p 511, b 431, k 1023", 2, 0, 0, -100, -50,
         {"90 C8 FF 00 64 00 80 24 01 24", "90 C8 FF 00 64 AF 00 24 01 45", "90 C8 FF 00 64 00 FF 24 01 B6"}},
        {"5+1", 0, 0, 0, 0, -50,
         {"90 C8 00 00 60 00 80 00 01 24", "90 C8 00 00 60 00 00 00 01 25", "90 C8 00 00 60 00 00 00 01 A6"}},
        {"Heli, collective +30 %, limit -50", 1, 0, -50, 0, 30,
         {"90 C8 00 00 60 00 80 00 03 24", "90 C8 00 00 60 00 33 00 03 95", "90 C8 00 00 60 00 00 00 03 A6"}},
        {"Heli inverted, collective -50 %, limit 100: b held at 1023", 1, 1, 100, 0, -50,
         {"90 C8 00 00 60 00 80 04 01 24", "90 C8 00 00 60 FF 00 04 01 E5", "90 C8 00 00 60 00 00 04 01 A6"}},
    };
    for (const Case &c : cases) {
        start(PROTOCOL_WK2601, 0, [&] {
            Model.proto_opts[0] = c.mode;
            Model.proto_opts[1] = c.col_inv;
            Model.proto_opts[2] = c.col_limit;
            SetFixedChannel(0, 100);
            SetFixedChannel(1, -50);
            SetFixedChannel(2, c.throttle);
            SetFixedChannel(4, 10);
            SetFixedChannel(5, c.collective);
            SetFixedChannel(6, 25);
        });
        // Three bind packets, then one data packet for each frame. The 29 characters compared
        // below are the first ten bytes.
        const std::vector<std::string> p = hex_packets(6);
        ASSERT_EQ(p.size(), 6u) << c.name;
        EXPECT_EQ(p[0], "B9 45 04 08 B0 0C FF 00 00 32 0C 08 40 F1 0E 76") << c.name;
        for (int f = 0; f < 3; f++) EXPECT_EQ(p[3 + f].substr(0, 29), c.frames[f]) << c.name << ", frame " << f;
    }
    // Continues the last case's run, so the expected packet belongs to that case: a new row at the
    // end, or another order, changes it.
    EXPECT_EQ(hex_packets(1).at(0), "90 C8 00 00 60 00 80 04 01 24 0C 08 46 FF 1E F4") << "frame 0 again, with its checksums";
}

TEST_F(Wk, MovingTheSticksEndsBindingEarly) {
    start(PROTOCOL_WK2601);
    SetStick(ANALOG_RIGHT_H, 8);  // aileron +60 %
    SetStick(ANALOG_RIGHT_V, 5);
    // With the sticks untouched the second packet would still be a bind packet.
    const std::vector<std::string> p = hex_packets(2);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].substr(0, 5), "B9 45") << "one bind packet";
    EXPECT_NE(p[1].substr(0, 5), "B9 45");
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
}

TEST_F(Wk, Commands) {
    struct Case {
        uint8_t protocol;
        uint32_t fixed_id;
        int max_ch, default_ch, autobind;
        OptionTable options;
    };
    // Only WK2801 answers autobind by the fixed id, hence its two rows; the other formats report 1
    // even with id 5.
    const Case cases[] = {
        {PROTOCOL_WK2801, 0, 8, 8, 1, nullptr},
        {PROTOCOL_WK2801, 5, 8, 8, 0, nullptr},
        {PROTOCOL_WK2601, 5, 7, 6, 1, wk2601_opts},
        {PROTOCOL_WK2401, 5, 4, 4, 1, nullptr},
    };
    for (const Case &c : cases) {
        start(c.protocol, c.fixed_id);
        EXPECT_EQ(PROTOCOL_NumChannels(), c.max_ch) << ProtocolNames[c.protocol];
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), c.default_ch) << ProtocolNames[c.protocol];
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), c.autobind) << ProtocolNames[c.protocol];
        EXPECT_EQ(PROTOCOL_GetOptions(), c.options) << ProtocolNames[c.protocol];
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
        EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    }
    // Deinit and reset leave the chip and the timer alone.
    EXPECT_EQ(WK2x01_Cmds(PROTO_CMD_DEINIT), 0u);
    EXPECT_EQ(WK2x01_Cmds(PROTO_CMD_RESET), 0u);
    // The sim is still the last row's, WK2401. These packets use up its binding, so the state is
    // clear before the bind request and a change would show.
    EXPECT_EQ(run_packets(3).size(), 3u);
    // Bind on a format that binds on init changes nothing.
    PROTOCOL_Bind();
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
}

}  // namespace
