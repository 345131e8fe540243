// DEVO on the whole firmware: the packets it sends on the radio bus for a given model and channel
// values, binding, hopping, failsafe, timing, and the telemetry it decodes from the chip's answers.
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "core/misc.h"
#include "mixer/inputs.h"
#include "host/host.h"
#include "mixer/mixer.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/cyrf6936_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr int CYRF = CYRF6936;
// Counted in microseconds, as are the bus time stamps compared with it: 2400 is 2.4 ms. The
// firmware's timing has to add up to exactly this, because run() turns slots into a duration and
// expects one packet in it.
constexpr uint32_t SLOT_MS = 2400;  // one packet, with or without a receive window

using Packet = CyrfPacket;

// Decides by the low half of the type byte: 0x8B, 0x4B and 0xCD are data, while the bind type 0x8A
// and the failsafe types 0x87, 0xC7 and 0xC8 fall below 0x0B. The high half varies with the
// channel count and has to be masked off.
bool is_data(const Packet &p) { return (p.bytes[0] & 0x0F) >= 0x0B; }

// XORs the bytes after the type with the first four id bytes in turn. Byte 15 meets mfg[(15 - 1) %
// 4] = mfg[2]. XOR is its own inverse, so the same function whitens a telemetry answer and undoes
// the whitening of a sent packet. The type byte stays as it is, which lets the tests sort packets
// without undoing anything.
std::vector<uint8_t> whiten(std::vector<uint8_t> p, const std::vector<uint8_t> &mfg) {
    for (size_t k = 1; k < p.size(); k++) p[k] ^= mfg[(k - 1) % 4];
    return p;
}

// What the tests vary about the model.
struct DevoModel {
    uint8_t channels = 8;
    uint32_t fixed_id = 0;
    int16_t telemetry = 0;  // "On", "X350", "Off"
    std::vector<uint8_t> mfg = {0, 0, 0, 0, 0, 0};  // the chip's manufacturer id
    // May stay empty; start() tests it before the call, as calling an empty std::function throws.
    std::function<void()> more;                     // further model settings

    // The setters return the object itself so that settings can be chained. On a temporary that
    // reference lasts until the end of the full expression, which covers a call to start(); to
    // keep a model for longer, store a copy.
    DevoModel &with_channels(uint8_t n) { channels = n; return *this; }
    DevoModel &with_id(uint32_t id) { fixed_id = id; return *this; }
    DevoModel &with_telemetry(int16_t option) { telemetry = option; return *this; }
    DevoModel &with_mfg(std::vector<uint8_t> id) { mfg = std::move(id); return *this; }
    DevoModel &with(std::function<void()> settings) { more = std::move(settings); return *this; }
};

class Devo : public ::testing::Test {
protected:
    // All channels at 0 unless more sets mixers.
    void start(const DevoModel &m) {
        // The old simulation has to go before the new one boots. The assignment below evaluates
        // its right side first, so without this line two of them would exist at once, over the
        // same firmware globals.
        sim.reset();
        // Kept for plain_packets(), which has to undo the whitening with the id this model was
        // started with.
        mfg = m.mfg;
        sim = BootWithModel(card.path(), [&](Sim &s) {
            CONFIG_ClearModelMixing();
            Model.protocol = PROTOCOL_DEVO;
            Model.num_channels = m.channels;
            Model.fixed_id = m.fixed_id;
            Model.proto_opts[0] = m.telemetry;
            Model.tx_power = TXPOWER_150mW;
            s.radio().queue(CYRF, CYRF_25_MFG_ID, m.mfg);
            // Comes last, so a test's own settings win over the ones above.
            if (m.more) m.more();
        });
    }

    std::vector<BusFrame> run(int slots) { return SentDuring(*sim, slots * SLOT_MS, CYRF); }
    // Notes the length of the bus log before running, then hands over the whole log with that
    // start index. The channel of a packet may have been set in an earlier slot, as when a test
    // runs one slot at a time and still expects channel 4.
    std::vector<Packet> run_packets(int slots) {
        const size_t from = sim->bus().size();
        run(slots);
        return CyrfPackets(sim->bus(), from);
    }
    // The packets of the next slots, de-whitened where they were whitened (not bind packets).
    std::vector<std::string> plain_packets(int slots) {
        std::vector<std::string> out;
        // Low half 0x0A is a bind packet, which is built without whitening apart from its id
        // bytes, so undoing it here would garble it.
        for (const Packet &p : run_packets(slots)) out.push_back(Hex((p.bytes[0] & 0x0F) == 0x0A ? p.bytes : whiten(p.bytes, mfg)));
        return out;
    }

    // Declared before sim and therefore destroyed after it: the simulation was booted from this
    // card's path and must not outlive it.
    Card card;
    std::unique_ptr<Sim> sim;
    std::vector<uint8_t> mfg;
};

// Without a fixed id the protocol binds by itself at start. Bind packets alternate with the two
// data types, 8A 8B 8A 8C. The low half of byte 10 counts down 3, 2, 1, 0, bytes 11 and 12 name
// the next two channels, and bytes 13 to 15 hold the id low byte first, 0x04080C as 0C 08 04.
TEST_F(Devo, BindingFromScratchSendsBindAndDataUnderTheDialogThenTheBoundCodes) {
    start(DevoModel());
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
    // Survey on the loop-back bus: channels 4, 8, 12; id from them and the (zero) mfg id: 0x04080C.
    const char *expected[] = {
        "8A 03 00 04 08 0C 00 00 00 00 03 08 0C 0C 08 04",
        "8B 00 00 00 00 00 00 00 00 0B 02 08 0C 0C 08 04",
        "8A 01 00 04 08 0C 00 00 00 00 01 08 0C 0C 08 04",
        "8C 00 00 00 00 00 00 00 00 0B 00 08 0C 0C 08 04",
    };
    // One slot per round, so that the state flags can be checked between two packets; a single run
    // of four would show just the final state.
    for (int i = 0; i < 4; i++) {
        const std::vector<Packet> p = run_packets(1);
        ASSERT_EQ(p.size(), 1u) << i;
        EXPECT_EQ(Hex(p[0].bytes), expected[i]) << i;
        EXPECT_EQ(p[0].channel, 4) << i;
        EXPECT_EQ((proto_state & PROTO_STATE_BINDING) != 0, i < 3) << "binding ends as the fourth packet is built";
        EXPECT_EQ((proto_state & PROTO_STATE_BIND_DIALOG) != 0, i < 3) << i;
    }
    // After the fourth packet: the bound CRC seed and SOP code (mfg 00..: seed 0x0101, row 0), then the hop.
    EXPECT_TRUE(HoldsRun(Hex(run(1)), {"8F 28", "8E 80", "95 01", "96 01", "A2 3C 37 CC 91 E2 F8 CC 91", "03 00", "83 07",
                                    "03 00", "83 07", "80 08"}));

    // Then data packets (the first cycle has seven), a failsafe packet, and the regular cycle of nine.
    std::vector<uint8_t> types;
    for (const Packet &p : run_packets(20)) types.push_back(p.bytes[0]);
    // That slot went through run(), which returns raw frames, so its type is put in by hand. The
    // list then has 1 + 20 = 21 entries: seven data, failsafe, nine data, failsafe, three data.
    types.insert(types.begin(), 0x8B);  // the packet of the slot looked at above
    const std::vector<uint8_t> cycle = {0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x87, 0x8C, 0x8B, 0x8C, 0x8B,
                                        0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x87, 0x8B, 0x8C, 0x8B};
    // The 8B/8C alternation carries on across a failsafe packet instead of restarting: 8B, 87, 8C
    // the first time and 8C, 87, 8B the second.
    EXPECT_EQ(Hex(types), Hex(cycle));
}

// With a fixed id the first packet is already a data packet. A bind asked for later joins the
// running packet sequence and shows in the two top bits of byte 10.
TEST_F(Devo, FixedIdStartsBoundAndBindsOnlyWhenAsked) {
    start(DevoModel().with_id(123456));
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(PROTOCOL_CurrentID(), 123456u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    const std::vector<Packet> first = run_packets(10);
    ASSERT_EQ(first.size(), 10u);
    // 123456 is 0x01E240, sent low byte first as 40 E2 01. Byte 10 is 0x83: 0x80 with a fixed id,
    // plus three packets left on this channel. In the test without a fixed id the same byte starts
    // at 0x03.
    EXPECT_EQ(Hex(first[0].bytes), "8B 00 00 00 00 00 00 00 00 0B 83 08 0C 40 E2 01");
    for (int i = 0; i < 9; i++) EXPECT_TRUE(is_data(first[i])) << "data, state 3 to 11";
    EXPECT_EQ(first[9].bytes[0], 0x87) << "then failsafe";
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);

    PROTOCOL_Bind();
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
    std::vector<uint8_t> flags;
    // Masks off the packets-left count in the low bits: 0xC0 while binding with a fixed id, 0x80
    // afterwards.
    for (const Packet &p : run_packets(6)) flags.push_back(p.bytes[10] & 0xC0);
    EXPECT_EQ(Hex(flags), "C0 C0 C0 C0 80 80") << "the running sequence goes on, four packets say binding";
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
}

// The high half of the type is four times the number of channel groups of four: one group gives
// 0x4B, two 0x8B, three 0xCB. The low half picks the group, B, C or D. Failsafe uses 7 for
// channels 1 to 8 and 8 for the rest, so the two halves alternate once there are more than eight
// channels.
TEST_F(Devo, PacketTypesAndFailsafeHalvesByChannelCount) {
    struct Case {
        uint8_t channels;
        std::string data_types;      // of the first nine data packets
        std::string failsafe_types;  // of the first three failsafe packets
    };
    const Case cases[] = {
        {4, "4B 4B 4B 4B 4B 4B 4B 4B 4B", "47 47 47"},
        {6, "8B 8C 8B 8C 8B 8C 8B 8C 8B", "87 87 87"},
        {12, "CB CC CD CB CC CD CB CC CD", "C7 C8 C7"},
        {16, "CB CC CD CB CC CD CB CC CD", "C7 C8 C7"},  // twelve at most
    };
    for (const Case &c : cases) {
        start(DevoModel().with_channels(c.channels).with_id(1));
        std::vector<uint8_t> data, failsafe;
        // Thirty slots are three rounds of nine data packets and one failsafe packet, which gives
        // exactly the three failsafe types in the table. The conditional picks the vector that
        // receives the type byte.
        for (const Packet &p : run_packets(30)) (is_data(p) ? data : failsafe).push_back(p.bytes[0]);
        // Of the 27 data types the first nine are compared, enough for three rounds of CB CC CD.
        data.resize(9);
        EXPECT_EQ(Hex(data), c.data_types) << int(c.channels);
        EXPECT_EQ(Hex(failsafe), c.failsafe_types) << int(c.channels);
    }
}

// A channel is sent as a magnitude of 16 steps per percent, low byte first, with its sign kept
// apart in the upper half of byte 9. +50 % is 800 = 0x320 and goes out as 20 03.
TEST_F(Devo, ChannelMagnitudesAndSignBits) {
    start(DevoModel().with_id(1).with([] {
               SetFixedChannel(0, -100);      // -100 %
               SetFixedChannel(1, 100, 50);   // +150 %
               SetFixedChannel(2, 0);         // 0
               SetFixedChannel(3, -25, -1);   // -26 %
               SetFixedChannel(4, 50);        // +50 %, second group
           }));
    const std::vector<std::string> p = plain_packets(2);
    // Checks the mixer's result first, so that a wrong channel value is not mistaken for a packet
    // that was built wrongly.
    ASSERT_EQ(Channels[0], -10000);
    ASSERT_EQ(Channels[1], 15000);
    ASSERT_EQ(Channels[3], -2600);
    // 1600 = 0x640, 2400 = 0x960, 416 = 0x1A0; sign bits 7 - i of byte 9 for channels 1 and 4.
    EXPECT_EQ(p[0], "8B 40 06 60 09 00 00 A0 01 9B 83 08 0C 01 00 00");
    EXPECT_EQ(p[1], "8C 20 03 00 00 00 00 00 00 0B 82 08 0C 01 00 00");
}

// Both packets are compared as they go over the air. The bind packet carries the first four bytes
// of the manufacturer id in bytes 6 to 9. Its id bytes are XORed with the same values as in a data
// packet: 19 34 05 with 11 22 33 gives 08 16 36.
TEST_F(Devo, WhiteningWithTheManufacturerId) {
    const std::vector<uint8_t> id = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    start(DevoModel().with_mfg(id));
    const std::vector<Packet> p = run_packets(2);
    ASSERT_EQ(p.size(), 2u);
    // Id: (4^11^44, 8^22^55, 0C^33^66) = 0x517F59 = 5341017, modulo 1000000 = 341017 = 0x053419.
    EXPECT_EQ(Hex(p[0].bytes), "8A 03 00 04 08 0C 11 22 33 44 03 08 0C 08 16 36") << "bind: as built, id pre-whitened";
    // Undoing the whitening shows the plain layout with the id as 19 34 05; the next check pins
    // the raw bytes, so an error shared by both directions cannot hide.
    EXPECT_EQ(Hex(whiten(p[1].bytes, id)), "8B 00 00 00 00 00 00 00 00 0B 02 08 0C 19 34 05");
    EXPECT_EQ(Hex(p[1].bytes), "8B 11 22 33 44 11 22 33 44 1A 20 3B 48 08 16 36");
    EXPECT_EQ(PROTOCOL_CurrentID(), 341017u);

    // Bound codes: seed (11 + 22 >> 6 + 33) = 0x44 twice, SOP row (4 x 11 + 22 + 33) mod 256 = 153, mod 10 = 3.
    const std::vector<std::string> bound = Hex(run(3));
    const auto has = [&](const char *frame) { return std::find(bound.begin(), bound.end(), frame) != bound.end(); };
    EXPECT_TRUE(has("95 44") && has("96 44"));
    EXPECT_TRUE(has("A2 66 CD 7C 50 DD 26 7C 50"));
}

// Failsafe values go out as signed percent bytes: -50 is CE, 100 is 64. Byte 9 flags the channels
// that have one, from bit 7 down: channels 1 and 3 of the first half give A0, channel 10, second
// in its half, gives 40. Channel 11 has a value but lies past the count, so it must leave no
// trace.
TEST_F(Devo, FailsafeValuesOfChannelsWithFailsafeBelowTheCount) {
    start(DevoModel().with_channels(10).with_id(1).with([] {
               const struct {
                   // Counted from 0, so 9 is the model's tenth and last channel.
                   int ch;
                   int8_t value;
               } fs[] = {{0, -50}, {2, 100}, {9, 25}, {10, 77}};  // channel 11 is beyond the model's ten
               for (const auto &f : fs) {
                   Model.limits[f.ch].flags |= CH_FAILSAFE_EN;
                   Model.limits[f.ch].failsafe = f.value;
               }
               SetFixedChannel(10, 10);  // Ch11 at 10 %: 160, in the packet before the second failsafe packet
           }));
    std::vector<std::string> failsafe;
    std::string before_second;
    const std::vector<std::string> p = plain_packets(20);
    for (size_t i = 0; i < p.size(); i++) {
        if (p[i].substr(0, 2) != "C7" && p[i].substr(0, 2) != "C8") continue;
        // One failsafe packet has been collected at this point, so p[i] is the second and its
        // predecessor is the one whose bytes may be left over.
        if (failsafe.size() == 1) before_second = p[i - 1];
        failsafe.push_back(p[i]);
    }
    ASSERT_EQ(failsafe.size(), 2u);
    EXPECT_EQ(failsafe[0], "C7 CE 00 64 00 00 00 00 00 A0 82 04 08 01 00 00");
    // Channels 9-12 in bytes 1-4; bytes 5-8 are left from the packet before.
    EXPECT_EQ(failsafe[1].substr(0, 15), "C8 00 19 00 00 ");
    // In the hex text a byte takes three characters, so offset 15 is byte 5 and twelve characters
    // cover bytes 5 to 8.
    EXPECT_EQ(failsafe[1].substr(15, 12), before_second.substr(15, 12));
    EXPECT_EQ(before_second.substr(0, 17), "CD 00 00 00 00 A0");
    EXPECT_EQ(failsafe[1].substr(27, 3), "40 ");
}

// The survey channels 4, 8 and 12 are used in a ring. Thirteen packets reach the first one after
// the wrap, back on channel 4.
TEST_F(Devo, HopsAfterEveryFourthPacket) {
    start(DevoModel().with_id(1));
    const std::vector<Packet> p = run_packets(13);
    ASSERT_EQ(p.size(), 13u);
    const uint8_t hops[] = {4, 8, 12, 4};
    for (size_t i = 0; i < p.size(); i++) {
        const uint8_t ch = hops[i / 4];
        EXPECT_EQ(p[i].channel, ch) << i;
        EXPECT_EQ(p[i].bytes[10] & 0x0F, 3 - i % 4) << "packets left on this channel";
        // The modulo picks the place in the ring and the repeated 4 at the end of hops serves the
        // wrap: packets 8 to 11 are on channel 12 and look up hops[2 + 1] = 4.
        EXPECT_EQ(p[i].bytes[11], hops[i / 4 % 3 + 1]) << "the next channel";
        EXPECT_EQ(p[i].bytes[12], ch == 12 ? 8 : ch == 8 ? 4 : 12) << "and the one after";
        if (i) {
            EXPECT_EQ(p[i].time - p[i - 1].time, SLOT_MS) << i;
        }
    }
}

// Option 2 turns telemetry off, and the packets then go out without receive windows. A hop is due
// after four packets but waits for the chip's report that the send is done; without it the
// transmitter stays on its channel.
TEST_F(Devo, PlainCallbackHopsOnlyWhenTheChipReportsTheSend) {
    start(DevoModel().with_id(1).with_telemetry(2));
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    std::vector<Packet> p = run_packets(8);
    ASSERT_EQ(p.size(), 8u);
    for (const Packet &q : p) EXPECT_EQ(q.channel, 4) << "the loop-back bus never reports a completed send";

    // The answer has to hold beyond one read: the hop before the ninth packet and the one before
    // the thirteenth both depend on it.
    sim->radio().answer(CYRF, CYRF_04_TX_IRQ_STATUS, 0x02);
    std::vector<uint8_t> channels;
    for (const Packet &q : run_packets(8)) channels.push_back(q.channel);
    EXPECT_EQ(Hex(channels), "08 08 08 08 0C 0C 0C 0C") << "the eighth packet's send is reported: hop";
    const std::vector<std::string> f = Hex(run(1));
    EXPECT_EQ(std::count(f.begin(), f.end(), "8F 2C"), 0) << "no receive windows";
}

// Times within a slot, counted from the send: reception starts at 900 and the status is read at
// 2200, which leaves 200 before the next packet at 2400. Eight packets cover two channels, hence 2
// x 3 windows.
TEST_F(Devo, ReceiveWindowsFollowThreeOfFourPackets) {
    start(DevoModel().with_id(1));
    const std::vector<BusFrame> frames = run(8);
    std::vector<uint32_t> sends, windows, reads;
    for (const BusFrame &f : frames) {
        const std::string h = Hex(f.bytes);
        // 0xA0 is the write bit 0x80 with the transmit buffer register 0x20, so this is the moment
        // the packet bytes go to the chip.
        if (f.bytes[0] == 0xA0) sends.push_back(f.time_ms);
        if (h == "85 80") windows.push_back(f.time_ms);
        if (h == "07 00") reads.push_back(f.time_ms);
    }
    ASSERT_EQ(sends.size(), 8u);
    ASSERT_EQ(windows.size(), 6u);
    const int with_window[] = {0, 1, 2, 4, 5, 6};  // the last packet on each channel has none
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(windows[i] - sends[with_window[i]], 900u);
        EXPECT_EQ(reads[i] - sends[with_window[i]], 2200u);
    }
}

TEST_F(Devo, TransmitterFaultSetsTheChipUpAgainOnTheSameChannel) {
    start(DevoModel().with_id(1));
    run(1);
    // Twenty answers, so that repeated polling of the status keeps seeing the error instead of
    // running into a good answer.
    sim->radio().queue(CYRF, CYRF_04_TX_IRQ_STATUS, std::vector<uint8_t>(20, 0x20));  // error, never done
    const std::vector<std::string> f = Hex(run(1));
    const auto at = std::find(f.begin(), f.end(), "9D 38");
    ASSERT_NE(at, f.end()) << "chip set-up again";
    EXPECT_EQ(std::find(f.begin(), f.end(), "85 80"), f.end()) << "no receive window";
    // The search starts at the set-up frame, not at the beginning: a write of channel 4 made
    // before it would prove nothing.
    EXPECT_NE(std::find(at, f.end(), "80 04"), f.end()) << "back on the current channel";
}

// Telemetry: each window's answer is one packet (already whitened by the test); the record is
// looked at right after its decoding, before the simulated packet of the same window.
class DevoTelemetry : public Devo {
protected:
    struct Seen {
        TelemetryRecord record;
        bool seen = false;
    };
    // Starts a fresh firmware, queues one received packet and returns the record as it was just
    // after decoding. The manufacturer id is not zero, so the protocol has to undo the whitening
    // to find the right values and the matching id.
    Seen decode(const std::vector<uint8_t> &plain, int16_t option = 0, uint8_t count = 16) {
        const std::vector<uint8_t> id = {0x13, 0x57, 0x9B, 0xDF, 0x24, 0x68};
        start(DevoModel().with_id(0x0A0B0C).with_telemetry(option).with_mfg(id));
        Seen seen;
        bool read = false;
        // Follows the bus to catch the right moment. Reading the receive buffer clears the updated
        // bits; the frame 8F 28 that follows marks the end of decoding, and the record is copied
        // there. By the end of run() the simulated packet may have changed it.
        sim->radio().on_frame_end = [&](const BusFrame &f) {
            if (f.bytes[0] == CYRF_21_RX_BUFFER) {
                read = true;
                memset(Telemetry.updated, 0, sizeof Telemetry.updated);  // so the bits after it are the packet's
            } else if (read && Hex(f.bytes) == "8F 28") {
                read = false;
                seen.record = Telemetry;
                seen.seen = true;
            }
        };
        RadioBus &radio = sim->radio();
        // Queued after start(), because that replaces the simulation and its radio with it.
        radio.queue(CYRF, CYRF_07_RX_IRQ_STATUS, {0x02, 0x02});
        radio.queue(CYRF, CYRF_09_RX_COUNT, {count});
        radio.queue(CYRF, CYRF_21_RX_BUFFER, whiten(plain, id));
        run(2);
        // The hook holds references to the local variables seen and read, so it has to be removed
        // before they go out of scope.
        radio.on_frame_end = nullptr;
        return seen;
    }
    // Puts the text from byte 1 on, at most up to byte 12, and leaves the rest 0. Bytes 13 to 15
    // are the fixed id 0x0A0B0C low byte first; with other values the packet counts as another
    // transmitter's.
    static std::vector<uint8_t> packet(uint8_t type, const std::string &text) {
        std::vector<uint8_t> p(16, 0);
        p[0] = type;
        memcpy(p.data() + 1, text.data(), text.size() < 12 ? text.size() : 12);
        p[13] = 0x0C, p[14] = 0x0B, p[15] = 0x0A;
        return p;
    }
    // The bits are packed 32 to a word: id 59 is bit 27 of word 1. The shift binds tighter than
    // the &, so a single bit remains.
    static bool updated(const TelemetryRecord &r, int id) { return r.updated[id / 32] >> (id % 32) & 1; }
};

// A reading of 0 volts or 0 rpm is stored but does not count as updated. The rpm byte is scaled by
// 120: 10 becomes 1200.
TEST_F(DevoTelemetry, VoltagesAndRpm) {
    std::vector<uint8_t> p = packet(0x30, "");
    p[1] = 126, p[3] = 0, p[5] = 50, p[7] = 10, p[9] = 0;
    const Seen s = decode(p);
    ASSERT_TRUE(s.seen);
    const struct {
        int id;
        int32_t value;
        bool marked;
    } expect[] = {{1, 126, true}, {2, 0, false}, {3, 50, true}, {8, 1200, true}, {9, 0, false}};
    for (const auto &e : expect) {
        EXPECT_EQ(s.record.value[e.id], e.value) << e.id;
        EXPECT_EQ(updated(s.record, e.id), e.marked) << e.id;
    }
}

// Unlike the voltages, 0 is a valid temperature and gets marked; here 0xFF stands for an absent
// reading.
TEST_F(DevoTelemetry, TemperaturesWithoutSensorAreStoredButNotMarked) {
    std::vector<uint8_t> p = packet(0x31, "");
    p[1] = 45, p[2] = 0xFF, p[3] = 0, p[4] = 120;
    const Seen s = decode(p);
    ASSERT_TRUE(s.seen);
    EXPECT_EQ(s.record.value[4], 45);
    EXPECT_EQ(s.record.value[5], 255);
    EXPECT_EQ(s.record.value[6], 0);
    EXPECT_EQ(s.record.value[7], 120);
    EXPECT_TRUE(updated(s.record, 4));
    EXPECT_FALSE(updated(s.record, 5));
    EXPECT_TRUE(updated(s.record, 6));
    EXPECT_TRUE(updated(s.record, 7));
}

// Positions are in milliseconds of arc, negative for south and west. 4807.0380 is 48 x 3600000 +
// 7.0380 x 60000 = 173222280. With the X350 option the digits after the degrees are a decimal
// fraction, 48.070380. The time packs year, month, day, hour, minute and second into one word,
// seconds in the lowest bits.
TEST_F(DevoTelemetry, GpsPackets) {
    struct Case {
        const char *name;
        uint8_t type;
        const char *text;
        int16_t option;
        int id;
        // Lets a single loop compare fields of different types, widened to 64 bits.
        std::function<int64_t(const TelemetryRecord &)> field;
        int64_t value;
    };
    auto lat = [](const TelemetryRecord &r) { return r.gps.latitude; };
    auto lon = [](const TelemetryRecord &r) { return r.gps.longitude; };
    auto alt = [](const TelemetryRecord &r) { return r.gps.altitude; };
    auto speed = [](const TelemetryRecord &r) { return r.gps.velocity; };
    auto time = [](const TelemetryRecord &r) { return static_cast<int64_t>(r.gps.time); };
    const Case cases[] = {
        {"latitude 4807.0380N, degrees and minutes", 0x33, "4807.0380N", 0, 59, lat, 173222280},
        {"latitude south", 0x33, "4807.0380S", 0, 59, lat, -173222280},
        {"latitude X350, decimal degrees", 0x33, "4807.0380N", 1, 59, lat, 48 * 3600000 + 7 * 36000 + 380 * 36 / 10},
        {"longitude west", 0x32, "01131.5000W", 0, 60, lon, -(11 * 3600000 + 31 * 60000 + 5000 * 6)},
        {"longitude east", 0x32, "01131.5000E", 0, 60, lon, 11 * 3600000 + 31 * 60000 + 5000 * 6},
        {"altitude with a point", 0x34, "123.45", 0, 61, alt, 123450},
        {"altitude without a point", 0x34, "12", 0, 61, alt, 12},
        {"altitude: three decimals at most", 0x34, "1.23456", 0, 61, alt, 1234},
        {"speed from byte 7", 0x35, "xxxxxx36.5", 0, 62, speed, 36500},
        {"time hhmmss ddmmyy", 0x36, "123456170524", 0, 63, time,
         (24ll << 26) | (5 << 22) | (17 << 17) | (12 << 12) | (34 << 6) | 56},
    };
    for (const Case &c : cases) {
        const Seen s = decode(packet(c.type, c.text), c.option);
        ASSERT_TRUE(s.seen) << c.name;
        EXPECT_EQ(c.field(s.record), c.value) << c.name;
        EXPECT_TRUE(updated(s.record, c.id)) << c.name;
    }
}

// The payloads would leave clear traces if decoded, 0x7F as the first voltage or a known latitude.
// So the test can tell a packet that was turned away from one that happened to match old values.
TEST_F(DevoTelemetry, PacketsOfAnotherTypeOrIdChangeNothing) {
    std::vector<uint8_t> wrong_id = packet(0x30, "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F");
    // Changes one byte of the id, 0x0A to 0x0B; everything else would be accepted.
    wrong_id[15] = 0x0B;
    const struct {
        const char *name;
        std::vector<uint8_t> p;
    } cases[] = {
        {"type 0x40", packet(0x40, "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F")},
        {"type 0x20", packet(0x20, "4807.0380N")},
        {"another id", wrong_id},
        {"type 0x37: nothing to decode", packet(0x37, "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F")},
    };
    for (const auto &c : cases) {
        const Seen s = decode(c.p);
        ASSERT_TRUE(s.seen) << c.name;
        for (uint32_t word : s.record.updated) EXPECT_EQ(word, 0u) << c.name;
        EXPECT_NE(s.record.value[1], 0x7F) << c.name;
        EXPECT_NE(s.record.gps.latitude, 173222280) << c.name;
    }
}

TEST_F(Devo, GarbledPacketsStayInsideTheRecord) {
    start(DevoModel().with_id(0x0A0B0C).with_mfg({0x5A, 0xA5, 0x3C, 0xC3, 0, 0}));
    // A fixed start value makes the random bytes the same in each run, so a failure can be
    // repeated.
    uint32_t state = 12345;
    auto next = [&] { return static_cast<uint8_t>(rand32_r(&state, 0)); };
    for (int window = 0; window < 150; window++) {
        std::vector<uint8_t> p(16);
        for (uint8_t &b : p) b = next();
        if (window % 2) {  // half of them of a telemetry type under the own id, so they are decoded
            p[0] = static_cast<uint8_t>(0x30 | (p[0] & 0x0F));
            // The queue takes bytes as received, so the id is XORed here with the first three
            // manufacturer id bytes; decoding turns it back into 0C 0B 0A. The type byte is not
            // whitened and is set directly.
            p[13] = 0x0C ^ 0x5A, p[14] = 0x0B ^ 0xA5, p[15] = 0x0A ^ 0x3C;
        }
        sim->radio().queue(CYRF, CYRF_07_RX_IRQ_STATUS, std::vector<uint8_t>{0x02, next()});
        // Any length from 0 to 255, though a packet holds 16 bytes.
        sim->radio().queue(CYRF, CYRF_09_RX_COUNT, std::vector<uint8_t>{next()});
        sim->radio().queue(CYRF, CYRF_21_RX_BUFFER, p);
        run(1);
    }
    // DEVO packets fill ids 1 to 9, so a value in a higher one would mean a write past the
    // protocol's own part of the record.
    for (int id = 10; id < TELEM_NUM_VALUES; id++) EXPECT_EQ(Telemetry.value[id], 0) << id;
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMETRY_ANY_ID));
}

TEST_F(Devo, SimulatedTelemetryFillsTheRecordAndAlarmsFollowTheOption) {
    start(DevoModel().with_id(1));
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_DEVO);
    run(40);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1));
    int nonzero = 0;
    for (int id = 1; id <= TELEM_DEVO_LAST; id++) nonzero += Telemetry.value[id] != 0;
    EXPECT_GE(nonzero, 7);
    EXPECT_NE(Telemetry.gps.latitude, 0);

    // Telemetry "Off": no receive window, no simulated packets, and the alarm check is off.
    start(DevoModel().with_id(1).with_telemetry(2).with([] {
               Model.telem_alarm[0] = TELEM_DEVO_VOLT1;
               Model.telem_alarm_val[0] = -1000;
           }));
    sim->clear_observed();
    for (int i = 0; i < 40; i++) {
        // Keeps the value fresh in each round, so that a stale reading cannot be the reason why no
        // alarm comes up.
        TELEMETRY_SetUpdated(TELEM_DEVO_VOLT1);
        sim->wait(100);
    }
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1));
    EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT2], 0);
}

TEST_F(Devo, Commands) {
    start(DevoModel().with_id(77));
    EXPECT_EQ(DEVO_Cmds(PROTO_CMD_NUM_CHANNELS), 12u);
    EXPECT_EQ(DEVO_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS), 8u);
    EXPECT_EQ(DEVO_Cmds(PROTO_CMD_TELEMETRY_TYPE), static_cast<uintptr_t>(TELEM_TYPE_DEVO));
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    Model.proto_opts[0] = 1;  // X350
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(PROTOCOL_GetOptions(), devo_opts);

    // A changed option restarts the protocol; without a fixed id it binds again.
    Model.fixed_id = 0;
    PROTOCOL_SetOptions();
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
    EXPECT_EQ(run_packets(1).at(0).bytes[0], 0x8A);

    // Commands return an unsigned, pointer-sized value; the cast to a signed 32-bit number lets
    // results such as -1 be compared.
    EXPECT_EQ(static_cast<int32_t>(DEVO_Cmds(PROTO_CMD_DEINIT)), 1);
    EXPECT_TRUE(run_packets(3).empty()) << "the timer is stopped";
    HOST_SetChipMissing(CYRF6936, 1);
    EXPECT_EQ(static_cast<int32_t>(DEVO_Cmds(PROTO_CMD_RESET)), -1);
    // The missing-chip setting belongs to the host, not to this simulation, so it is put back for
    // the tests that follow.
    HOST_SetChipMissing(CYRF6936, 0);
}

}  // namespace
