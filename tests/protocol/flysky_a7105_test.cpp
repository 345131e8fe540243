// FlySky on the whole firmware: the chip's set-up (which ends on a bus where no chip answers),
// binding, channel words, the id and its hop channels, the extension bytes of the WLToys and
// Cheerson models and the CX20's timing.
#include <algorithm>
#include <functional>
#include <memory>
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

// Each test boots a FlySky model in a simulated radio, lets its clock run and compares the frames
// and packets logged on the bus with expected bytes, channels and times. Packet times are
// absolute, while a wait counts from the moment the boot returns, so most windows are written as a
// target time less START_MS. A window that ends exactly on a packet's time includes that packet:
// FIRST_PACKET_MS + 5 periods yields six.
constexpr uint32_t START_MS = 100;        // the protocol starts with the radio modules
constexpr uint32_t FIRST_PACKET_MS = 2500;
constexpr uint32_t PERIOD_MS = 1510;

// The position is the number stored in proto_opts[0] (EXT_CX20 is 4), so reordering the names
// would select other extensions.
enum : int16_t { EXT_OFF, EXT_V9X9, EXT_V6X6, EXT_V912, EXT_CX20 };

class Flysky : public ::testing::Test {
protected:
    void start(const std::function<void(Sim &)> &setup) {
        // The old simulation has to go first: the assignment below builds the new one before it
        // would release the old one.
        sim.reset();
        sim = BootA7105Model(card, PROTOCOL_FLYSKY, setup);
    }
    void start_bound(uint32_t id, int16_t extension = EXT_OFF, const std::function<void()> &channels = {}) {
        start([&](Sim &) {
            Model.fixed_id = id;
            Model.proto_opts[0] = extension;
            // Calling an empty std::function throws, and most callers leave this argument out.
            if (channels) channels();
        });
    }

    // Declared before sim, so it is destroyed after it.
    Card card;
    std::unique_ptr<Sim> sim;
};

// No chip answers on this bus: every read is 0, and the second band check, which wants its flag
// set, fails every set-up. The set-up is tried three times and the protocol goes on.
TEST_F(Flysky, StartsAndTransmitsAlthoughTheCalibrationNeverSucceeds) {
    start([](Sim &) {});
    const std::vector<std::string> setup = Hex(sim->radio().between(0, START_MS + 1, A7105));
    // Each frame is a register and its value, and 0x40 added to the register marks a read: "42 00"
    // polls register 02, and the 0 ends that wait at once. The last two steps calibrate at channel
    // 0 and at channel 0xA0 = 160.
    const std::vector<std::string> calibration = {
        "A0", "02 01", "42 00", "62 00", "24 13", "26 3B", "0F 00", "02 02", "42 00", "65 00", "0F A0", "02 02", "42 00", "65 00"};
    int tries = 0;
    // This id frame opens every try, so counting it counts the tries. The table follows at i + 1
    // to i + 46 and the calibration at i + 47.
    for (size_t i = 0; i < setup.size(); i++)
        if (setup[i] == "06 54 75 C5 2A") {
            tries++;
            // 46 writes of the table: registers 0, 5, 6, 0x23 and 0x32 are skipped.
            ASSERT_GE(setup.size(), i + 47 + calibration.size());
            EXPECT_EQ(setup[i + 1], "01 42");
            EXPECT_EQ(setup[i + 46], "31 0F");
            const auto cal = setup.begin() + static_cast<long>(i) + 47;
            EXPECT_EQ(std::vector<std::string>(cal, cal + static_cast<long>(calibration.size())), calibration);
        }
    EXPECT_EQ(tries, A7105_SETUP_TRIES);
    // The first of the nine is still the last try's final read; the other eight follow only once
    // the tries are used up.
    const std::vector<std::string> after(setup.end() - 9, setup.end());
    EXPECT_EQ(after, (std::vector<std::string>{"65 00", "25 08", "0B 33", "0C 31", "28 1F", "A0", "11 4B", "12 00", "13 02"}))
        << "the band setting, transmit mode, power, standby, the frequency tune";

    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS + 5 * PERIOD_MS - START_MS);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].time, FIRST_PACKET_MS);
    EXPECT_EQ(p[5].time - p[4].time, PERIOD_MS);
}

TEST_F(Flysky, ACalibrationThatNeverFinishesEndsAfterItsTimeOut) {
    // Register 02 now reads 1 for good, so the poll that a 0 would end runs into its time-out.
    start([](Sim &s) { s.radio().answer(A7105, A7105_READ | A7105_02_CALC, 0x01); });
    // Three tries, each ended by the first step's 500 ms.
    sim->wait(3 * A7105_CALIBRATION_MS + 2400 - 2);
    // The wait stopped just short of the packet at 100 + 1500 + 2400 = 4000. One period from there
    // ends before the next packet at 5510.
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, PERIOD_MS);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].time, START_MS + 3 * A7105_CALIBRATION_MS + 2400);
    EXPECT_EQ(A7105Ids(sim->bus()).size(), size_t{A7105_SETUP_TRIES});
}

TEST_F(Flysky, WithoutFixedIdItBindsWithThreePacketsOnChannelOne) {
    start([](Sim &) {});
    // 1510 * 160 / 64 is 3775, counted from the protocol's start, so the time already run is taken
    // off.
    EXPECT_EQ(PROTOCOL_Binding(), static_cast<int>(START_MS + PERIOD_MS * 160 / 64 - sim->now()));
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS + 4 * PERIOD_MS - START_MS);
    ASSERT_EQ(p.size(), 5u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(p[i].bytes[0], 0xAA) << i;
        EXPECT_EQ(p[i].channel, 1) << i;
    }
    EXPECT_EQ(p[3].bytes[0], 0x55);
    EXPECT_NE(p[3].channel, 1);
    EXPECT_EQ(PacketBytes(p[3], 1, 4), PacketBytes(p[0], 1, 4)) << "the same id";
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The id travels low byte first. The top byte is cast because shifting an int of 0x80 or more
    // by 24 would reach the sign bit.
    const uint32_t id = p[0].bytes[1] | p[0].bytes[2] << 8 | p[0].bytes[3] << 16 | static_cast<uint32_t>(p[0].bytes[4]) << 24;
    EXPECT_EQ(PROTOCOL_CurrentID(), id);
    EXPECT_LT(id, 999999u);
}

TEST_F(Flysky, AFixedIdStartsBoundAndBindsWhenAsked) {
    start_bound(0x1234);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS - START_MS);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].bytes[0], 0x55);
    EXPECT_EQ(PacketBytes(p[0], 1, 4), "34 12 00 00");

    PROTOCOL_Bind();
    EXPECT_GT(PROTOCOL_Binding(), 0);
    // Binding starts the 2400 wait afresh: packets come 2400, 3910, 5420 and 6930 after the call,
    // the first three for binding.
    p = A7105PacketsDuring(*sim, 2400 + 3 * PERIOD_MS);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].bytes[0], 0xAA);
    EXPECT_EQ(p[2].bytes[0], 0xAA);
    EXPECT_EQ(p[3].bytes[0], 0x55);
}

TEST_F(Flysky, ChannelWords) {
    // SetFixedChannel counts from 0, and channel n has its word, low byte first, at bytes 5 + 2n
    // and 6 + 2n. Full throw is 497 steps: 1497 + 497 = 1994 = 0x07CA, sent as CA 07.
    start_bound(0x1234, EXT_OFF, [] {
        Model.num_channels = 4;
        SetFixedChannel(1, 100);       // +100 %
        SetFixedChannel(2, -100, -50); // -150 %
        SetFixedChannel(4, 100);
        // Also at +100 %, so the zeros in bytes 15 and 16 show that its value is not sent.
        SetFixedChannel(5, 100);
    });
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS - START_MS);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].bytes.size(), 21u);
    EXPECT_EQ(PacketBytes(p[0], 5, 6), "D9 05") << "0 %: 1497";
    EXPECT_EQ(PacketBytes(p[0], 7, 8), "CA 07") << "+100 %: 1994";
    EXPECT_EQ(PacketBytes(p[0], 9, 10), "F0 02") << "-150 %: 752";
    EXPECT_EQ(PacketBytes(p[0], 13, 14), "CA 07") << "channel 5 of a 4-channel model still goes out";
    EXPECT_EQ(PacketBytes(p[0], 15, 20), "00 00 00 00 00 00") << "the channels beyond are 0";
}

// Id 0xA5 has its second nibble at A: it becomes 0x35 (row 2 of the channel digits, offset 3, odd:
// the list reversed). 0x1234 uses the same row and offset in order.
TEST_F(Flysky, IdFixAndHopChannels) {
    struct Case {
        uint32_t fixed_id;
        const char *id_bytes;
        std::vector<uint8_t> hops;
    };
    // The offset is taken off each digit: 160 gives 157 and 10 gives 7. The two lists are each
    // other's reverse.
    const Case cases[] = {
        {0xA5, "35 00 00 00", {147, 67, 127, 47, 137, 57, 107, 27, 97, 17, 157, 77, 87, 7, 117, 37}},
        {0x1234, "34 12 00 00", {37, 117, 7, 87, 77, 157, 17, 97, 27, 107, 57, 137, 47, 127, 67, 147}},
    };
    for (const Case &c : cases) {
        start_bound(c.fixed_id);
        // Sixteen periods after the first packet give 17 packets, the last one showing the wrap.
        const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS + 16 * PERIOD_MS - START_MS);
        ASSERT_EQ(p.size(), 17u);
        EXPECT_EQ(PacketBytes(p[0], 1, 4), c.id_bytes);
        std::vector<uint8_t> hops;
        for (int i = 0; i < 16; i++) hops.push_back(p[i].channel);
        EXPECT_EQ(hops, c.hops) << c.fixed_id;
        EXPECT_EQ(p[16].channel, c.hops[0]) << "round again";
    }
}

TEST_F(Flysky, ExtensionBytes) {
    struct Case {
        const char *name;
        int16_t extension;
        uint8_t channels;
        std::vector<int> on;  // channels (from 0) at +100 %
        const char *bytes_10_to_20;
    };
    // Byte 10 is the high byte of the third word. Words need only the low bits there, so V9x9 puts
    // flags above them: 05 becomes C5, and byte 12 becomes 35. In the nine-channel V6x6 case
    // channels 9 to 11 are on but lie outside the model, so byte 14 drops from FF to 20.
    const Case cases[] = {
        {"off", EXT_OFF, 8, {4, 5}, "05 D9 05 CA 07 CA 07 D9 05 D9 05"},
        {"V9x9", EXT_V9X9, 8, {4, 5, 6, 7}, "C5 D9 35 CA 07 CA 07 CA 07 CA 07"},
        {"V6x6, twelve channels", EXT_V6X6, 12, {4, 5, 6, 7, 8, 9, 10, 11}, "05 D9 05 83 FF 10 10 AA AA 60 02"},
        {"V6x6, nine channels: only channel 8 beyond the packet", EXT_V6X6, 9, {8, 9, 10, 11},
         "05 D9 05 83 20 10 10 AA AA 60 02"},
        {"V912", EXT_V912, 8, {4}, "05 D9 25 00 80 27 03 31 00 00 00"},
    };
    for (const Case &c : cases) {
        start_bound(0x1234, c.extension, [&] {
            Model.num_channels = c.channels;
            for (int ch : c.on) SetFixedChannel(static_cast<unsigned>(ch), 100);
        });
        const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS - START_MS);
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_EQ(PacketBytes(p[0], 10, 20), c.bytes_10_to_20) << c.name;
    }
}

TEST_F(Flysky, V912SequenceRunsThroughTenPackets) {
    start_bound(0x1234, EXT_V912);
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS + 10 * PERIOD_MS - START_MS);
    ASSERT_EQ(p.size(), 11u);
    const char *expected[] = {"27 03 31 00 00 00", "27 03 40 00 00 00", "27 03 49 00 00 00"};
    for (int i = 0; i < 3; i++) EXPECT_EQ(PacketBytes(p[i], 15, 20), expected[i]) << i;
    // The first packet already carries count 1, so the bytes for count 0 first appear in the tenth
    // packet, and the eleventh repeats the first.
    EXPECT_EQ(PacketBytes(p[9], 15, 20), "27 03 14 02 00 00") << "the counter back at 0";
    EXPECT_EQ(PacketBytes(p[10], 15, 20), "27 03 31 00 00 00");
}

TEST_F(Flysky, Cx20TimingChannelsAndBytes) {
    start_bound(0xA5, EXT_CX20);
    const std::vector<std::string> setup = Hex(sim->radio().between(0, START_MS + 1, A7105));
    for (const char *r : {"0E 01", "1F 1F", "20 1E"}) EXPECT_NE(std::find(setup.begin(), setup.end(), r), setup.end()) << r;
    const std::vector<A7105Packet> p = A7105PacketsDuring(*sim, FIRST_PACKET_MS + 16 * 3984 - START_MS);
    ASSERT_EQ(p.size(), 17u);
    EXPECT_EQ(p[1].time - p[0].time, 3984u);
    // 3000 - 1497 = 1503 = 0x05DF, low byte first.
    EXPECT_EQ(PacketBytes(p[0], 7, 8), "DF 05") << "the elevator mirrored: 3000 - 1497";
    EXPECT_EQ(PacketBytes(p[0], 19, 20), "00 0A");
    // Byte 20 is the count times 16 plus 0x0A; the first packet has count 0, so p[3] gives 0x3A.
    EXPECT_EQ(PacketBytes(p[3], 19, 20), "00 3A") << "the packet count in the high nibble";
    // Id 0x35 as above, with channel digits 10 and 160 moved (offset 3: to 62 and 52).
    EXPECT_EQ(p[13].channel, 62);
    // Without this extension the same id has 157 in slot 10 and 7 in slot 13; the other slots
    // checked below keep their channels.
    EXPECT_EQ(p[10].channel, 52);
    EXPECT_EQ(p[0].channel, 147);
    EXPECT_EQ(p[15].channel, 37);
}

TEST_F(Flysky, PowerAndFrequencyTuneFollowTheModel) {
    start_bound(0x1234);
    // The first packet must be out before the options change, so that the next period holds a
    // single packet sent with the new values.
    sim->wait(FIRST_PACKET_MS - START_MS);
    Model.tx_power = TXPOWER_1mW;
    Model.proto_opts[1] = -300;
    // An index stays valid while the bus log grows.
    const size_t from = sim->bus().size();
    sim->wait(PERIOD_MS);
    const std::vector<std::string> f = Hex(std::vector<BusFrame>(sim->bus().begin() + static_cast<long>(from), sim->bus().end()));
    ASSERT_EQ(f.size(), 7u);
    // The first three frames belong to the packet itself. Registers 11 to 13 read as one number
    // fall from 4B0002 to 4AFD9A, 616 lower, so the borrow reaches register 11.
    EXPECT_EQ(std::vector<std::string>(f.begin() + 3, f.end()), (std::vector<std::string>{"28 02", "11 4A", "12 FD", "13 9A"}));
}

}  // namespace
