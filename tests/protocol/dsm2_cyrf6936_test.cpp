// DSM2 and DSMX on the whole firmware: the bind packet and binding, the hop channels with their
// codes and seeds, the channel words, the frame timing, the options, and the telemetry decoded
// from the chip's answers.
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/host.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr int CYRF = CYRF6936;
// Counted in microseconds, like the other times here: 22000 is 22 ms.
constexpr uint32_t FRAME_MS = 22000;
constexpr uint32_t FIRST_MS = 10000;  // from the start to the first channel, and on to the first packet
constexpr uint32_t SHORTLY = 10;      // a wait that ends this much before a send leaves it out

// The transmitter's radio id is 4B 37 5A 52: its complement B4 C8 A5 AD makes the CRC seed 0xB4C8
// and the start of the DSMX generator 0xB4C8A5AD, whose 23 channels (computed apart from this
// code) are these.
const std::vector<uint8_t> dsmx_channels = {34, 42, 50, 32, 70, 54, 58, 18, 68, 28, 52, 48,
                                            16, 10, 22, 12, 74, 72, 38, 62, 14, 26, 8};
// The DSM2 survey on the loop-back bus: every channel equally quiet, ten of them 5 apart from 4.
const std::set<uint8_t> dsm2_survey = {4, 9, 14, 19, 24, 29, 34, 39, 44, 49};

// A packet as sent, with the radio settings last written before it.
struct Packet {
    uint32_t time;
    uint8_t channel;
    uint16_t crc;
    std::string sop, data;  // codes, in hex
    std::vector<uint8_t> bytes;
};

// Replays the log from its beginning and keeps the last channel, seed and codes written, but
// returns just the packets from index from on. Starting the replay at from would lose settings
// written before it, and the first packets would show zeros instead.
std::vector<Packet> packets_of(const std::vector<BusFrame> &frames, size_t from) {
    std::vector<Packet> out;
    Packet now{};
    for (size_t i = 0; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        // The test for an empty frame has to come before the first byte is looked at.
        if (f.module != CYRF || f.bytes.empty()) continue;
        const std::vector<uint8_t> rest(f.bytes.begin() + 1, f.bytes.end());
        switch (f.bytes[0]) {
        case CYRF_WRITE | CYRF_00_CHANNEL: now.channel = f.bytes.at(1); break;
        // The seed arrives in two register writes, so each one replaces its own byte and keeps the
        // other. Between the two writes the value is half old and half new, which does no harm
        // because it is copied only when a packet is loaded.
        case CYRF_WRITE | CYRF_15_CRC_SEED_LSB: now.crc = static_cast<uint16_t>((now.crc & 0xFF00) | f.bytes.at(1)); break;
        case CYRF_WRITE | CYRF_16_CRC_SEED_MSB: now.crc = static_cast<uint16_t>((now.crc & 0x00FF) | f.bytes.at(1) << 8); break;
        case CYRF_WRITE | CYRF_22_SOP_CODE: now.sop = Hex(rest); break;
        case CYRF_WRITE | CYRF_23_DATA_CODE: now.data = Hex(rest); break;
        // Loading the transmit buffer ends a packet's preparation, so the settings gathered so far
        // are the ones it goes out with. now is copied, not reset, as the next packet may reuse
        // the same settings.
        case CYRF_WRITE | CYRF_20_TX_BUFFER:
            if (i >= from) {
                now.time = f.time_ms;
                now.bytes = rest;
                out.push_back(now);
            }
            break;
        default: break;
        }
    }
    return out;
}

// Matches whole frames: a command and its value together, such as 82 80 for the start of a send.
std::vector<uint32_t> times_of(const std::vector<BusFrame> &frames, const std::string &hex) {
    std::vector<uint32_t> out;
    for (const BusFrame &f : frames)
        if (Hex(f.bytes) == hex) out.push_back(f.time_ms);
    return out;
}

// Looks for the frames directly one after another; a different frame in between makes it fail.
// This is how the tests pin the order of a register sequence and not just its content.
bool holds(const std::vector<std::string> &frames, const std::vector<std::string> &seq) {
    return std::search(frames.begin(), frames.end(), seq.begin(), seq.end()) != frames.end();
}

// What the tests vary about the model.
struct DsmModel {
    // A plain DsmModel is DSMX with 7 channels, the largest count that still fits one packet per
    // frame.
    uint8_t protocol = PROTOCOL_DSMX;
    uint8_t channels = 7;
    bool telemetry = false, orangerx = false, highspeed = false, flog_filter = false;
    std::function<void()> more;

    DsmModel &dsm2() { protocol = PROTOCOL_DSM2; return *this; }
    DsmModel &with_channels(uint8_t n) { channels = n; return *this; }
    DsmModel &with_telemetry() { telemetry = true; return *this; }
    DsmModel &with_orangerx() { orangerx = true; return *this; }
    DsmModel &with_highspeed() { highspeed = true; return *this; }
    DsmModel &with_flog_filter() { flog_filter = true; return *this; }
    // Unlike the other setters this one returns a copy and leaves the original alone. A test can
    // therefore keep the result in a variable, as the failsafe test does, without holding a
    // reference to a temporary that is gone.
    DsmModel with(std::function<void()> settings) const {
        DsmModel m = *this;
        m.more = std::move(settings);
        return m;
    }
};

// The codes of each PN row: SOP column 3, data columns 7 and 8 (the id's columns).
const char *const sop_by_row[5] = {"D0 D2 8E BC 82 2F E3 B4", "BC 5D 9A 5B EE 7F 42 EB", "0C 5D 24 30 9F CA 6D BD",
                                   "B6 F2 E6 1B 80 5A 36 B4", "E0 83 01 FA AB 3E 8F AC"};
// In each string the first eight bytes are one column and the last eight the next one. The
// OrangeRx case differs in the second half alone.
const char *const data_by_row[5] = {
    "40 BA 97 D5 86 4F CC D1 D7 A1 54 B1 5E 89 AE 86", "62 F5 2B AA FC 33 BF AF 40 56 32 D9 0F D9 5D 97",
    "9E 08 D1 AE 59 5E E8 F0 C0 90 8F BB 7C 8E 2B 8E", "35 D1 FC 97 23 D4 C9 88 E1 D6 31 26 5F BD 40 93",
    "5F 30 3B 56 96 45 F4 A1 03 BC 6E 8A EF BD FE F8"};

class Dsm : public ::testing::Test {
protected:
    // All channels at 0 unless more sets mixers. Started without binding, at the manager's first
    // 100 ms tick.
    void start(const DsmModel &m) {
        // Ends the previous simulation before the next one boots; otherwise both would be alive
        // during the assignment, sharing the firmware's globals.
        sim.reset();
        sim = BootWithModel(card.path(), [&](Sim &) {
            CONFIG_ClearModelMixing();
            Model.protocol = m.protocol;
            Model.num_channels = m.channels;
            // Without a fixed id the seeds and channels follow from the radio id given at the top
            // of the constants, which the expected values depend on. more runs after this line and
            // can set one, as the Commands test does.
            Model.fixed_id = 0;
            Model.proto_opts[0] = m.telemetry, Model.proto_opts[1] = m.orangerx;
            Model.proto_opts[2] = m.highspeed, Model.proto_opts[3] = m.flog_filter;
            Model.tx_power = TXPOWER_150mW;
            if (m.more) m.more();
        });
        started = sim->now() - 1;
    }

    std::vector<BusFrame> run(uint32_t ms) { return SentDuring(*sim, ms, CYRF); }
    // Takes the log position first and passes the whole log on, so that the replay in packets_of()
    // also sees the settings made before this run.
    std::vector<Packet> run_packets(uint32_t ms) {
        const size_t from = sim->bus().size();
        run(ms);
        return packets_of(sim->bus(), from);
    }
    // Up to just before the first data packet, then the packets of n frames.
    std::vector<Packet> frames(int n) {
        run(2 * FIRST_MS - SHORTLY);
        return run_packets(n * FRAME_MS);
    }

    Card card;
    std::unique_ptr<Sim> sim;
    uint32_t started = 0;
};

// Channel ch (0-based) at a fixed percentage through one mixer.
void fixed_channel(unsigned ch, int8_t scalar, int8_t offset = 0) {
    SetChannel(ch, {MixerSpec{INP_AILERON, 0, MUX_REPLACE, scalar, offset, 0, CURVE_FIXED}});
}

// Bytes 8-9 and 14-15 are running sums with a start value of 0x170. The first eight bytes add up
// to 0x59C, giving 07 0C. Bytes 8 to 13 of the first case add 0x1C more, giving 07 28. A changed
// count or protocol code therefore changes the last two bytes as well.
TEST_F(Dsm, BindPacketOnTheBindChannelThenTheFirstChannel) {
    struct Case {
        const char *name;
        DsmModel model;
        const char *packet;  // bytes 11 and 12: channel count and protocol code; 14-15 the sum
    };
    const Case cases[] = {
        {"DSM2, 7 channels: 22 ms", DsmModel().dsm2(), "B4 C8 A5 AD B4 C8 A5 AD 07 0C 01 07 01 00 07 28"},
        {"DSM2, 12 channels: 11 ms", DsmModel().dsm2().with_channels(12), "B4 C8 A5 AD B4 C8 A5 AD 07 0C 01 0C 02 00 07 2E"},
        {"DSMX, 7 channels", DsmModel(), "B4 C8 A5 AD B4 C8 A5 AD 07 0C 01 07 A2 00 07 C9"},
        {"DSMX, 4 channels count as 6, telemetry on", DsmModel().with_channels(4).with_telemetry(),
         "B4 C8 A5 AD B4 C8 A5 AD 07 0C 01 06 B2 00 07 D8"},
        {"DSMX, 16 channels count as 12", DsmModel().with_channels(16), "B4 C8 A5 AD B4 C8 A5 AD 07 0C 01 0C B2 00 07 DE"},
    };
    for (const Case &c : cases) {
        start(c.model);
        // Taken before binding starts, so that the registers written by PROTOCOL_Bind() itself are
        // part of the frames checked.
        const size_t from = sim->bus().size();
        PROTOCOL_Bind();
        const uint32_t bound = sim->now();
        EXPECT_TRUE(proto_state & PROTO_STATE_BINDING) << c.name;
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0) << c.name << ": binds only when asked";
        // The parts add up to 30000, the very time at which the first data packet goes out. A send
        // at the end of the run still counts, hence two packets below.
        run(FIRST_MS + 8500 + 1500 + FIRST_MS);
        const std::vector<BusFrame> all(sim->bus().begin() + static_cast<long>(from), sim->bus().end());
        EXPECT_TRUE(holds(Hex(all), {"83 3F", "90 4A", "9E 14", "9F 04", "94 02", "80 0D",
                                     "A3 D7 A1 54 B1 5E 89 AE 86 D7 A1 54 B1 5E 89 AE 86"}))
            << c.name << ": bind registers, channel 13, the bind data code twice";
        const std::vector<Packet> p = packets_of(all, 0);
        ASSERT_EQ(p.size(), 2u) << c.name;
        EXPECT_EQ(Hex(p[0].bytes), c.packet) << c.name;
        EXPECT_EQ(p[0].channel, 13) << c.name;
        EXPECT_EQ(p[0].time, bound + FIRST_MS) << c.name;
        // 8.5 ms later the status, 1.5 ms later the transfer registers and the first channel.
        EXPECT_EQ(times_of(all, "04 00"), std::vector<uint32_t>{bound + FIRST_MS + 8500}) << c.name;
        EXPECT_EQ(times_of(all, "90 EA"), std::vector<uint32_t>{bound + FIRST_MS + 10000}) << c.name;
        EXPECT_EQ(p[1].time, bound + FIRST_MS + 10000 + FIRST_MS) << c.name << ": then the first data packet";
        EXPECT_NE(p[1].channel, 13) << c.name;
    }
}

// While binding, a channel with failsafe enabled sends its failsafe position, so the receiver is
// given that one; a channel without it sends its live value. Moved sticks or a stopped dialog end
// this, and the next frame carries live values.
TEST_F(Dsm, FailsafePositionsWhileBindingUntilTheSticksMoveOrTheDialogIsStopped) {
    const auto model = DsmModel().with([] {
        fixed_channel(0, 50);  // +50 %
        fixed_channel(1, 50);
        Model.limits[0].flags |= CH_FAILSAFE_EN;
        Model.limits[0].failsafe = -100;  // channel 1 has none: its own value
    });
    // Word 5 is channel 0 (failsafe -100 %: 1024 - 682 = 342 = 0x156, or +50 %: 1024 + 341 = 0x555);
    // word 1 is channel 1 (index 1: 0x0800 + 0x555).
    const char *failsafe = "5A 52 0D 55 2C 00 14 00 1C 00 01 56 24 00 34 00";
    const char *live = "5A 52 0D 55 2C 00 14 00 1C 00 05 55 24 00 34 00";

    // Runs the same steps once for each way of ending the binding, each time from a fresh start.
    for (bool by_sticks : {true, false}) {
        start(model);
        PROTOCOL_Bind();
        // Past the bind packet at 10000 and up to 19990, so that the next run returns data packets
        // alone. That run lasts to 73990 and holds the sends at 30000, 34010, 52000 and 56010; the
        // next one, due at 74000, is already built from the changed state.
        run(FIRST_MS + 10000 - SHORTLY);
        std::vector<Packet> p = run_packets(FIRST_MS + 2 * FRAME_MS);
        ASSERT_EQ(p.size(), 4u);
        for (const Packet &q : p) EXPECT_EQ(Hex(q.bytes), failsafe);
        EXPECT_TRUE(proto_state & PROTO_STATE_BINDING) << "past the 2 s of the dialog, until the protocol ends it";
        EXPECT_EQ(PROTOCOL_Binding(), 1);

        if (by_sticks)
            SetStick(ANALOG_RIGHT_H, 7);  // aileron +4000
        else
            PROTOCOL_SetBindState(0);  // the dialog's button
        // One frame with 7 channels is a single packet sent twice, so two sends are expected.
        p = run_packets(FRAME_MS);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(Hex(p[0].bytes), live) << (by_sticks ? "sticks moved" : "dialog stopped");
        EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
    }

    // Without binding the failsafe setting changes nothing.
    start(model);
    EXPECT_EQ(Hex(frames(1).at(0).bytes), live);
}

TEST_F(Dsm, SticksMovedByLessThanTheThresholdKeepBinding) {
    start(DsmModel());
    PROTOCOL_Bind();
    // Just under the limit: the value 6 moves the aileron by 2000 and is ignored, while 7 in the
    // test before moves it by 4000 and ends the binding.
    SetStick(ANALOG_RIGHT_H, 6);  // aileron +2000: not moved
    // Runs beyond the first data frame; in the test above one frame was enough for the moved stick
    // to end the binding.
    run(FIRST_MS + 10000 + FIRST_MS + FRAME_MS);
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
}

// DSMX takes the next channel for each send, not for each packet, so the two copies of a packet go
// out on different channels. The second send of a pair uses the complement of the seed: 0xB4C8
// becomes 0x4B37.
TEST_F(Dsm, DsmxHopsOverItsChannelsWithTheirCodesAndAlternatingSeeds) {
    start(DsmModel());
    const std::vector<Packet> p = frames(13);  // 26 sends: the 23 channels, then from the start again
    ASSERT_EQ(p.size(), 26u);
    std::vector<uint8_t> channels;
    for (const Packet &q : p) channels.push_back(q.channel);
    std::vector<uint8_t> expected = dsmx_channels;
    expected.insert(expected.end(), dsmx_channels.begin(), dsmx_channels.begin() + 3);
    EXPECT_EQ(Hex(channels), Hex(expected));

    for (size_t i = 0; i < p.size(); i++) {
        // 23 is odd: the seed goes on alternating across the wrap.
        EXPECT_EQ(p[i].crc, i % 2 ? 0x4B37 : 0xB4C8) << i;
        // i - i % 2 is the first send of the pair: sends 6 and 7 are both compared with 6.
        EXPECT_EQ(Hex(p[i].bytes), Hex(p[i - i % 2].bytes)) << "each packet twice";
    }
    for (const Packet &q : p) {
        // DSMX picks the code row from the channel less 2: channel 34 gives 32 % 5 = row 2. DSM2
        // uses the channel itself, which would give row 4 for the same channel.
        const int row = (q.channel - 2) % 5;
        EXPECT_EQ(q.sop, sop_by_row[row]) << int(q.channel);
        EXPECT_EQ(q.data, data_by_row[row]) << int(q.channel);
    }
}

// Row 3 with the option set has the second half moved on by one byte: it starts with another 88
// and loses the final 93. The other rows must stay as they are.
TEST_F(Dsm, OrangeRxTakesItsOwnSecondHalfOfTheDataCodeOnRowThree) {
    start(DsmModel().with_orangerx());
    // Four frames are eight sends, among them channels 50 and 70, both on row 3: (50 - 2) % 5 = 3
    // and (70 - 2) % 5 = 3. Fewer than two frames would not reach the special case.
    for (const Packet &q : frames(4)) {
        const int row = (q.channel - 2) % 5;
        EXPECT_EQ(q.data, row == 3 ? "35 D1 FC 97 23 D4 C9 88 88 E1 D6 31 26 5F BD 40" : data_by_row[row]) << int(q.channel);
    }
}

// Which two of the survey's channels are taken is left open; the test asks that they differ, come
// from the survey and keep their places. The first send of each packet uses one and the second the
// other.
TEST_F(Dsm, Dsm2UsesTwoDifferentChannelsOfTheSurvey) {
    start(DsmModel().dsm2());
    const std::vector<Packet> p = frames(3);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_NE(p[0].channel, p[1].channel);
    for (size_t i = 0; i < p.size(); i++) {
        EXPECT_EQ(dsm2_survey.count(p[i].channel), 1u) << int(p[i].channel);
        EXPECT_EQ(p[i].channel, p[i % 2].channel) << "alternating";
        EXPECT_EQ(p[i].crc, i % 2 ? 0x4B37 : 0xB4C8) << i;
        // The survey channels are 5 apart starting from 4, so on this bus each of them gives row
        // 4.
        EXPECT_EQ(p[i].sop, sop_by_row[p[i].channel % 5]);  // row channel mod 5
        EXPECT_EQ(p[i].data, data_by_row[p[i].channel % 5]);
    }
}

// A word holds the channel's index above its value, 10 value bits in DSM2 and 11 in DSMX. For
// DSM2, channel 1 at +100 % is 1 x 0x400 + 853 = 0x755, sent high byte first. Values past the
// range have to be clamped, since 512 + 682 = 1194 would spill into the index bits.
TEST_F(Dsm, ChannelWordsAtTheEdgesOfTheirRangeWithTheirIndex) {
    // Channels 0-6 at 0, +100, -150, +200 and -200 (beyond the range), +50 and -100 percent.
    const auto model = [] {
        fixed_channel(0, 0);
        fixed_channel(1, 100);
        fixed_channel(2, -100, -50);
        fixed_channel(3, 100, 100);
        fixed_channel(4, -100, -100);
        fixed_channel(5, 50);
        fixed_channel(6, -100);
        // The limits are opened so that +200 and -200 % come through the mixer; the checks on
        // Channels below confirm it. The lower limit is given as a positive number.
        Model.limits[3].max = 200;
        Model.limits[4].min = 200;
    };
    struct Case {
        const char *name;
        DsmModel model;
        const char *packet;
    };
    // Words in map order 1, 5, 2, 3, 0, 4, 6. DSM2: 512 + 341 x percent / 100, index << 10: 853,
    // 682, 1 (512 - 511), 1023 (clamped), 0 (clamped), 512, 171. DSMX: 1024 + 682 x percent / 100,
    // index << 11: 1706, 1365, 1, 2047, 0, 1024, 342.
    const Case cases[] = {
        {"DSM2 with 7 channels", DsmModel().dsm2().with(model), "A5 AD 07 55 16 AA 08 01 0F FF 02 00 10 00 18 AB"},
        {"DSMX with 6 channels: the seventh word still carries channel 6", DsmModel().with_channels(6).with(model),
         "5A 52 0E AA 2D 55 10 01 1F FF 04 00 20 00 31 56"},
    };
    for (const Case &c : cases) {
        start(c.model);
        const std::vector<Packet> p = frames(2);
        // Shows that the out-of-range values really reach the protocol. If the mixer had cut them,
        // the clamping in the packet would go untested.
        ASSERT_EQ(Channels[2], -15000) << c.name;
        ASSERT_EQ(Channels[3], 20000) << c.name;
        ASSERT_EQ(Channels[4], -20000) << c.name;
        ASSERT_EQ(p.size(), 4u) << c.name << ": one packet a frame, sent twice";
        for (const Packet &q : p) EXPECT_EQ(Hex(q.bytes), c.packet) << c.name;
    }
}

// Above seven channels a frame has two packets, 11 ms apart, each sent twice. Unused places are
// filled with FFFF, so the packet length stays at 16 bytes.
TEST_F(Dsm, AboveSevenChannelsTwoPacketsWithEmptyWordsAndTheSecondMarked) {
    struct Case {
        const char *name;
        DsmModel model;
        // The HighSpeed maps put channels 1, 5, 2 and 3 (counted from 0) in both packets, so those
        // four go out every 11 ms instead of every 22. Their first words are 0C 00 and 8C 00: the
        // same channel, with the mark on the second. With 11 channels there is no room for repeats
        // and the normal maps return.
        const char *first, *second;
    };
    // All channels at 0: DSM2 0x200, DSMX 0x400, each with its index; 0xFFFF for an empty word or a
    // channel beyond the count; bit 15 on the second packet's first word.
    const Case cases[] = {
        {"DSM2, 9 channels: channels 10 and 11 empty", DsmModel().dsm2().with_channels(9),
         "A5 AD 06 00 16 00 0A 00 12 00 1A 00 FF FF FF FF", "A5 AD 82 00 1E 00 0E 00 22 00 FF FF FF FF FF FF"},
        {"DSMX, 12 channels", DsmModel().with_channels(12), "5A 52 0C 00 2C 00 14 00 24 00 34 00 54 00 FF FF",
         "5A 52 84 00 3C 00 1C 00 44 00 4C 00 5C 00 FF FF"},
        {"DSMX HighSpeed, 8 channels: the other maps", DsmModel().with_channels(8).with_highspeed(),
         "5A 52 0C 00 2C 00 14 00 1C 00 24 00 34 00 FF FF", "5A 52 8C 00 2C 00 14 00 1C 00 04 00 3C 00 FF FF"},
        {"DSMX HighSpeed, 11 channels: too many for it", DsmModel().with_channels(11).with_highspeed(),
         "5A 52 0C 00 2C 00 14 00 24 00 34 00 54 00 FF FF", "5A 52 84 00 3C 00 1C 00 44 00 4C 00 FF FF FF FF"},
    };
    for (const Case &c : cases) {
        start(c.model);
        const std::vector<Packet> p = frames(2);
        ASSERT_EQ(p.size(), 8u) << c.name;
        // Four sends to a frame: the first packet on 0 and 1, the second on 2 and 3.
        for (size_t i = 0; i < p.size(); i++) EXPECT_EQ(Hex(p[i].bytes), i % 4 < 2 ? c.first : c.second) << c.name << " " << i;
    }
}

// The second copy follows 4010 after the first. With telemetry, reception starts 1550 after the
// second copy, at 5560, and is read at 10400. With 12 channels the same pattern repeats 11000
// later; with 7 the rest of the frame is used for a second window that ends at 21400, 600 before
// the next send.
TEST_F(Dsm, FramePeriodsAndReceiveWindows) {
    struct Case {
        const char *name;
        DsmModel model;
        std::vector<uint32_t> sends, windows, reads;  // within a frame, from its first send
    };
    const Case cases[] = {
        {"7 channels: 22 ms frames", DsmModel().dsm2(), {0, 4010}, {}, {}},
        {"12 channels: 11 ms halves", DsmModel().with_channels(12), {0, 4010, 11000, 15010}, {}, {}},
        // After the second send a window, then (one packet a frame) a second one to fill the frame.
        {"7 channels, telemetry", DsmModel().with_telemetry(), {0, 4010}, {5560, 10400}, {10400, 21400}},
        {"12 channels, telemetry", DsmModel().dsm2().with_channels(12).with_telemetry(), {0, 4010, 11000, 15010},
         {5560, 16560}, {10400, 21400}},
    };
    for (const Case &c : cases) {
        start(c.model);
        run(2 * FIRST_MS - SHORTLY);
        const std::vector<BusFrame> f = run(3 * FRAME_MS);
        const std::vector<uint32_t> sends = times_of(f, "82 80");
        ASSERT_EQ(sends.size(), 3 * c.sends.size()) << c.name;
        const uint32_t t0 = sends[0];
        // Turns bus times into positions within a frame, counted from the first send. The modulo
        // folds the three frames onto each other, so a drift in any of them shows as a wrong
        // position.
        const auto within = [&](const std::vector<uint32_t> &times) {
            std::vector<uint32_t> out;
            for (uint32_t t : times) out.push_back((t - t0) % FRAME_MS);
            return out;
        };
        const auto thrice = [](const std::vector<uint32_t> &v) {
            std::vector<uint32_t> out;
            for (int i = 0; i < 3; i++) out.insert(out.end(), v.begin(), v.end());
            return out;
        };
        EXPECT_EQ(within(sends), thrice(c.sends)) << c.name;
        EXPECT_EQ(within(times_of(f, "85 80")), thrice(c.windows)) << c.name;
        EXPECT_EQ(within(times_of(f, "07 00")), thrice(c.reads)) << c.name;
        // Counts switches to receive mode, not windows. One packet per frame has two windows but a
        // single switch, as the radio stays in receive mode between them: sends.size() / 2 = 1.
        // Two packets per frame give 2.
        EXPECT_EQ(times_of(f, "8F 2C").size(), 3 * (c.windows.empty() ? 0 : c.sends.size() / 2))
            << c.name << ": receive mode once a packet pair";
    }
}

// Twelve channels make two packet pairs in a frame, yet the power register may be written just
// once, after the first pair.
TEST_F(Dsm, PowerAfterEachFramesFirstPacketPair) {
    start(DsmModel().with_channels(12).with([] { Model.tx_power = TXPOWER_1mW; }));
    run(2 * FIRST_MS - SHORTLY);
    const std::vector<BusFrame> f = run(FRAME_MS);
    const std::vector<uint32_t> power = times_of(f, "83 2A");  // 1 mW is index 2, with 0x28
    ASSERT_EQ(power.size(), 1u);
    EXPECT_EQ(power[0] - times_of(f, "82 80").at(0), 5560u);
}

// With telemetry the status of the transmission is looked at and an error leads to a full set-up,
// followed by the transfer registers and the next channel. Without telemetry the same answers have
// no effect.
TEST_F(Dsm, TransmitterFaultSetsTheChipUpAgainOnlyWithTelemetry) {
    for (bool telemetry : {true, false}) {
        start(telemetry ? DsmModel().with_telemetry() : DsmModel());
        // Ends 10 us after the first send, so that the queued answers meet the checks that follow
        // it. Queued earlier, they could be used up by reads during the start.
        run(2 * FIRST_MS + SHORTLY);  // the first packet is out
        // More answers than one, so that repeated reads keep returning the error.
        sim->radio().queue(CYRF, CYRF_04_TX_IRQ_STATUS, std::vector<uint8_t>(20, 0x20));  // error, never done
        const std::vector<std::string> f = Hex(run(FRAME_MS / 2));
        // The last frame, 80 2A, sets channel 42, the second in the DSMX list. The hop sequence
        // therefore goes on where it was and does not begin again with 34.
        const bool again = holds(f, {"83 3F", "86 4A", "92 0A", "9B 55", "9C 05", "B2 3C", "B5 14", "81 10", "A8 02",
                                     "A4 04 33 33", "83 2F", "90 EA", "9E 00", "9F 00", "8F 28", "8E 80", "80 2A"});
        EXPECT_EQ(again, telemetry) << "set up, transfer registers, transmit mode, then the next channel";
    }
    // With telemetry on, a transmission still pending counts as a fault too.
    start(DsmModel().with_telemetry());
    run(2 * FIRST_MS + SHORTLY);
    // 0x80 in this register is the bit that starts a send; reading it back means the chip has not
    // finished.
    sim->radio().queue(CYRF, CYRF_02_TX_CTRL, {0x80});
    EXPECT_TRUE(holds(Hex(run(FRAME_MS / 2)), {"83 3F", "86 4A"}));
}

TEST_F(Dsm, Commands) {
    // The fixed id has to show in the CURRENT_ID command, and unlike with DEVO it plays no part in
    // whether binding starts: DSM binds on request.
    start(DsmModel().with([] { Model.fixed_id = 31337; }));
    EXPECT_EQ(DSM2_Cmds(PROTO_CMD_NUM_CHANNELS), 12u);
    EXPECT_EQ(DSM2_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS), 7u);
    EXPECT_EQ(DSM2_Cmds(PROTO_CMD_CHECK_AUTOBIND), 0u);
    EXPECT_EQ(DSM2_Cmds(PROTO_CMD_CURRENT_ID), 31337u);
    EXPECT_EQ(DSM2_Cmds(PROTO_CMD_TELEMETRY_TYPE), static_cast<uintptr_t>(TELEM_TYPE_DSM));
    EXPECT_EQ(PROTOCOL_GetOptions(), dsm_opts);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    Model.proto_opts[0] = 1;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING) << "no binding on start";

    EXPECT_EQ(static_cast<int32_t>(DSM2_Cmds(PROTO_CMD_DEINIT)), 1);
    EXPECT_TRUE(run_packets(2 * FRAME_MS).empty()) << "the timer is stopped";
    HOST_SetChipMissing(CYRF6936, 1);
    EXPECT_EQ(static_cast<int32_t>(DSM2_Cmds(PROTO_CMD_RESET)), -1);
    // Undone here because the setting lives in the host and would otherwise reach the following
    // tests.
    HOST_SetChipMissing(CYRF6936, 0);
}

// Telemetry: each receive window's answer is one packet; the record is looked at right after the
// last one is decoded, with the updated bits of that packet alone.
class DsmTelemetry : public Dsm {
protected:
    struct Seen {
        TelemetryRecord record;
        // Counts the packets read from the chip, so a test can tell a packet without effect from
        // one that was not fetched.
        int decoded = 0;
    };
    // Queues one set of answers per packet and returns the record after the last. The record is
    // kept from packet to packet, which the GPS test needs, while the updated bits are cleared at
    // each read and so belong to the last packet alone.
    Seen decode(const std::vector<std::vector<uint8_t>> &packets, const DsmModel &model) {
        start(model);
        Seen seen;
        bool read = false;
        sim->radio().on_frame_end = [&](const BusFrame &f) {
            if (f.bytes[0] == CYRF_21_RX_BUFFER) {
                read = true;
                memset(Telemetry.updated, 0, sizeof Telemetry.updated);
            } else if (read) {
                // The first bus frame after the buffer read shows that decoding is over. Later
                // packets overwrite the copy, so the last one remains.
                read = false;
                seen.record = Telemetry;
                seen.decoded++;
            }
        };
        RadioBus &radio = sim->radio();
        for (const std::vector<uint8_t> &p : packets) {
            radio.queue(CYRF, CYRF_07_RX_IRQ_STATUS, {0x02, 0x02});
            radio.queue(CYRF, CYRF_09_RX_COUNT, {16});
            radio.queue(CYRF, CYRF_21_RX_BUFFER, p);
        }
        // Allows one frame for each packet after the 20000 up to the first send. A frame has at
        // least one receive window, so the time is enough for all of them.
        run(2 * FIRST_MS + static_cast<uint32_t>(packets.size()) * FRAME_MS);
        // The hook refers to local variables and must not stay in place after the return.
        radio.on_frame_end = nullptr;
        return seen;
    }
    // Type, then bytes 2-15 (byte 1 is 0).
    static std::vector<uint8_t> packet(uint8_t type, std::vector<uint8_t> rest) {
        rest.resize(14);
        rest.insert(rest.begin(), {type, 0});
        return rest;
    }
    static bool updated(const TelemetryRecord &r, int id) { return r.updated[id / 32] >> (id % 32) & 1; }
};

struct Value {
    int id;
    int32_t value;
    // Tells a reading that was stored and counts as new from one that was stored as absent.
    bool marked;
};

// The byte order differs between the kinds: current 01 2C is 300 with the high byte first, while
// receiver capacity 2C 01 is also 300 with the low byte first. The ids listed for a packet must
// hold the value, and the mark shows whether it counted as a reading.
TEST_F(DsmTelemetry, EachPacketKindGoesToItsIds) {
    struct Case {
        const char *name;
        std::vector<uint8_t> packet;
        std::vector<Value> values;
    };
    // The rpm is 60000000 divided by the period: 10000 gives 6000, while 0xFFFF and the too short
    // 199 give 0. 212 degrees Fahrenheit become 100, and 0 becomes -17, cut towards zero. Turbine
    // digits 76 98 keep the lower three, 876. Alarm bits are stored in place, so byte 05 gives 1
    // and 4. The speed controller's rpm counts in tens, 3000 to 30000, and three of its single
    // bytes in fives, 10 to 50.
    const Case cases[] = {
        {"current", packet(0x03, {0x01, 0x2C}), {{11, 300, true}}},
        {"power box: an absent reading stored but not marked; alarm bits",
         packet(0x0A, {0x02, 0x58, 0x02, 0x26, 0x03, 0xE8, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0x05}),
         {{12, 600, true}, {13, 550, true}, {14, 1000, true}, {15, 0xFFFF, false}, {16, 1, true}, {17, 0, true},
          {18, 4, true}, {19, 0, true}}},
        {"air speed", packet(0x11, {0x00, 0x2A}), {{20, 42, true}}},
        {"altitude and its maximum", packet(0x12, {0x01, 0x00, 0x02, 0x00}), {{21, 256, true}, {22, 512, true}}},
        {"accelerations",
         packet(0x14, {0x00, 0x01, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07}),
         {{23, 1, true}, {24, 2, true}, {25, 0xFFFF, false}, {26, 0xFFFE, true}, {27, 5, true}, {28, 6, true}, {29, 7, true}}},
        {"receiver capacity, little-endian", packet(0x18, {0x2C, 0x01, 0xE8, 0x03, 0xF4, 0x01}),
         {{37, 300, true}, {38, 1000, true}, {39, 500, true}}},
        {"battery capacity, little-endian", packet(0x34, {0x10, 0x00, 0x20, 0x00, 0x30, 0x01}),
         {{40, 16, true}, {41, 32, true}, {42, 0x130, true}}},
        {"vario", packet(0x40, {0x01, 0x10, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07}),
         {{43, 0x110, true}, {44, 2, true}, {49, 7, true}}},
        {"flight log", packet(0x7F, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x01, 0xF4}),
         {{1, 1, true}, {2, 2, true}, {3, 3, true}, {4, 4, true}, {5, 5, true}, {6, 6, true}, {7, 500, true}}},
        {"flight log 0xFF, fade count B absent", packet(0xFF, {0x00, 0x01, 0xFF, 0xFF, 0x00, 0x03}),
         {{1, 1, true}, {2, 0xFFFF, false}, {3, 3, true}}},
        {"RPM from the period, volts, Fahrenheit to Celsius", packet(0x7E, {0x27, 0x10, 0x04, 0xB0, 0x00, 0xD4}),
         {{9, 6000, true}, {8, 1200, true}, {10, 100, true}}},
        {"no RPM reading, below zero Celsius", packet(0xFE, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}),
         {{9, 0, true}, {8, 0, true}, {10, -17, true}}},
        {"period too short for RPM, no temperature", packet(0x7E, {0x00, 0xC7, 0x00, 0x01, 0x7F, 0xFF}),
         {{9, 0, true}, {8, 1, true}, {10, 0, true}}},
        {"jet turbine: little-endian decimal digits",
         packet(0x15, {0x0B, 0x42, 0x34, 0x12, 0x78, 0x56, 0x76, 0x98, 0x11, 0x11, 0x50, 0x05, 0x00, 0x03}),
         {{30, 11, true}, {31, 42, true}, {32, 1234, true}, {33, 5678, true}, {34, 876, true}, {35, 550, true}, {36, 3, true}}},
        {"speed controller",
         packet(0x20, {0x0B, 0xB8, 0x09, 0xC4, 0x01, 0xF4, 0x00, 0x64, 0x01, 0x2C, 0x10, 0x0A, 0x14, 0x1E}),
         {{56, 30000, true}, {52, 2500, true}, {54, 500, true}, {50, 100, true}, {55, 300, true}, {51, 16, true},
          {53, 50, true}, {57, 100, true}, {58, 150, true}}},
    };
    for (const Case &c : cases) {
        const Seen s = decode({c.packet}, DsmModel().with_telemetry());
        // Stops the test if the packet was not read; the values below would then be those of an
        // untouched record.
        ASSERT_EQ(s.decoded, 1) << c.name;
        for (const Value &v : c.values) {
            EXPECT_EQ(s.record.value[v.id], v.value) << c.name << ", id " << v.id;
            EXPECT_EQ(updated(s.record, v.id), v.marked) << c.name << ", id " << v.id;
        }
    }
}

// The numbers are decimal digits packed two to a byte, low byte first: 23 01 is 123. The status
// packet holds the upper altitude digits and the position packet the lower ones, so the same
// position bytes give 1234.5 m after a status and 234.5 m without one.
TEST_F(DsmTelemetry, GpsPackets) {
    const std::vector<uint8_t> status = packet(0x17, {0x23, 0x01, 0x00, 0x56, 0x34, 0x12, 0x09, 0x01});
    // Altitude digits 2345 (with the status's 01 above them), 48 deg 07.0380', 11 deg 31.5000',
    // heading 271.5.
    const std::vector<uint8_t> position_digits = {0x45, 0x23, 0x80, 0x03, 0x07, 0x48, 0x00, 0x50, 0x31, 0x11, 0x15, 0x27, 0x00};
    // The flags byte carries what the digits cannot. Bit 0 is north and bit 1 east, so 0x03 has
    // both and 0x84 neither. Bit 2 adds 100 degrees of longitude, 11 to 111, and bit 7 puts the
    // altitude below sea level.
    auto position = [&](uint8_t flags) {
        std::vector<uint8_t> rest = position_digits;
        rest.push_back(flags);
        return packet(0x16, rest);
    };
    struct Case {
        const char *name;
        std::vector<std::vector<uint8_t>> packets;
        // The expected values are built by hand: 7.0380 minutes are 70380 thousandths...
        std::vector<std::pair<int, int64_t>> fields;  // GPS id, value; each marked
    };
    const Case cases[] = {
        // 0.1 knots 123 = 123 x 5556 / 4 / 27 mm/s; time 12:34:56.
        {"status: speed, time, satellites", {status}, {{62, 6327}, {63, (12 << 12) + (34 << 6) + 56}, {65, 9}}},
        {"position north and east, altitude digits from the status before",
         {status, position(0x03)},
         {{61, 1234500}, {59, 48 * 3600000 + 70380 * 6}, {60, 11 * 3600000 + 315000 * 6}, {64, 2715}}},
        {"south, west, 100 degrees more, below sea level, no status yet",
         {position(0x84)},
         {{61, -234500}, {59, -(48 * 3600000 + 70380 * 6)}, {60, -(111 * 3600000 + 315000 * 6)}, {64, 2715}}},
    };
    // Brings fields of different types to one signed 64-bit value. Id 65, the satellite count, is
    // the default case.
    const auto field = [](const TelemetryGPS &g, int id) -> int64_t {
        switch (id) {
        case 59: return g.latitude;
        case 60: return g.longitude;
        case 61: return g.altitude;
        case 62: return g.velocity;
        case 63: return g.time;
        case 64: return g.heading;
        default: return g.satcount;
        }
    };
    for (const Case &c : cases) {
        const Seen s = decode(c.packets, DsmModel().with_telemetry());
        // Both packets of a pair must have been read, as the altitude would otherwise lack its
        // upper digits.
        ASSERT_EQ(s.decoded, static_cast<int>(c.packets.size())) << c.name;
        for (const auto &[id, value] : c.fields) {
            EXPECT_EQ(field(s.record.gps, id), value) << c.name << ", id " << id;
            EXPECT_TRUE(updated(s.record, id)) << c.name << ", id " << id;
        }
    }
}

// With the filter on, a packet is taken if its hold count went up, or if none of the counts jumps
// by more than 510; a hold count above 15 rules it out. The first case jumps by 5000 but has holds
// going from 0 to 3, so it passes. An absent count, FFFF, is left out of the comparison.
TEST_F(DsmTelemetry, FlightLogFilter) {
    // Words w1-w7 of a flight log packet; the record starts cleared, so stored values are 0.
    const auto flog = [](std::vector<uint16_t> w) {
        std::vector<uint8_t> rest;
        // High byte first, as the flight log is sent: 480 becomes 01 E0.
        for (uint16_t x : w) rest.insert(rest.end(), {static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x)});
        return packet(0x7F, rest);
    };
    struct Case {
        const char *name;
        bool filter;
        std::vector<uint8_t> packet;
        bool used;
    };
    const Case cases[] = {
        {"holds counted up: any jump believed", true, flog({5000, 0, 0, 0, 0, 3, 480}), true},
        {"steps of 510 at most", true, flog({510, 510, 510, 510, 510, 0, 480}), true},
        {"frame losses jump by 511", true, flog({0, 0, 0, 0, 511, 0, 480}), false},
        {"an absent fade count is no jump", true, flog({0xFFFF, 7, 0, 0, 0, 0, 480}), true},
        {"more than 15 holds", true, flog({0, 0, 0, 0, 0, 16, 480}), false},
        {"filter off", false, flog({5000, 0, 0, 0, 9000, 16, 480}), true},
    };
    for (const Case &c : cases) {
        const Seen s = decode({c.packet}, c.filter ? DsmModel().with_telemetry().with_flog_filter() : DsmModel().with_telemetry());
        ASSERT_EQ(s.decoded, 1) << c.name;
        // The voltage in the last word stands for the whole packet: 480 and marked if it was used,
        // still 0 and unmarked if it was turned away.
        EXPECT_EQ(updated(s.record, 7), c.used) << c.name;
        EXPECT_EQ(s.record.value[7], c.used ? 480 : 0) << c.name;
    }
}

TEST_F(DsmTelemetry, OtherTypesShortAndOverlongPacketsChangeNothingElse) {
    struct Case {
        const char *name;
        // status is answered in two reads; a second value of 03 instead of 02 is the receive error
        // case.
        std::vector<uint8_t> status, count, bytes;
        std::vector<Value> values;
    };
    const std::vector<uint8_t> amps = packet(0x03, {0x01, 0x2C, 0x11, 0x11});
    const Case cases[] = {
        {"a type nobody decodes", {0x02, 0x02}, {16}, packet(0x55, {0x01, 0x02, 0x03}), {}},
        {"receive error", {0x02, 0x03}, {16}, amps, {}},
        {"three bytes: the rest reads as 0", {0x02, 0x02}, {3}, amps, {{11, 0x0100, true}}},
        {"a count beyond the packet reads 16 bytes", {0x02, 0x02}, {200}, amps, {{11, 300, true}}},
    };
    for (const Case &c : cases) {
        start(DsmModel().with_telemetry());
        // A copy of the whole model, compared at the end to show that decoding wrote nothing
        // outside the telemetry record.
        const ModelRecord before = Model;
        RadioBus &radio = sim->radio();
        radio.queue(CYRF, CYRF_07_RX_IRQ_STATUS, c.status);
        radio.queue(CYRF, CYRF_09_RX_COUNT, c.count);
        std::vector<uint8_t> bytes = c.bytes;
        // Makes the answer longer than a packet. If the count of 200 were taken at its word, the
        // bytes beyond 16 would come in as 7E.
        bytes.resize(40, 0x7E);
        radio.queue(CYRF, CYRF_21_RX_BUFFER, bytes);
        run(2 * FIRST_MS + 10400 + SHORTLY);  // the first window, while what it brought is fresh
        int marked = 0;
        for (int id = 1; id <= TELEM_LAST_ID; id++) marked += TELEMETRY_IsUpdated(id);
        // Counts the marks over the ids, so an extra value beside the expected one fails the test
        // too. In the three-byte case the low byte of the current is past the end and reads 0,
        // which turns 0x012C into 0x0100.
        EXPECT_EQ(marked, static_cast<int>(c.values.size())) << c.name;
        for (const Value &v : c.values) EXPECT_EQ(Telemetry.value[v.id], v.value) << c.name;
        EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0) << c.name;
    }
}

// Feeds random packets into the running protocol and checks that the model stays the same and the
// sent frames keep their content and timing.
TEST_F(DsmTelemetry, GarbledPacketsStayInsideTheRecord) {
    start(DsmModel().with_channels(12).with_telemetry().with_flog_filter().with([] { fixed_channel(1, 100); }));
    const ModelRecord before = Model;
    // Stops just before the first send, so the frames counted below begin with a whole one and the
    // queue is filled before the first window.
    run(2 * FIRST_MS - SHORTLY);
    // A fixed start value keeps the random sequence the same from run to run.
    uint32_t state = 4242;
    auto next = [&] { return static_cast<uint8_t>(rand32_r(&state, 0)); };
    RadioBus &radio = sim->radio();
    // Twelve channels have two windows in a frame, so 200 answers last for the 100 frames run
    // below.
    for (int window = 0; window < 200; window++) {
        std::vector<uint8_t> p(16);
        for (uint8_t &b : p) b = next();
        // Nine types that are decoded and, as the tenth, the random byte itself. Purely random
        // types would seldom reach the decoding code.
        const uint8_t types[] = {0x03, 0x0A, 0x15, 0x16, 0x17, 0x20, 0x7E, 0x7F, 0xFF, p[0]};
        p[0] = types[window % 10];
        // The random low bits mix good receptions, errors and windows without a packet; the count
        // below goes up to 255 and so past the packet's end.
        radio.queue(CYRF, CYRF_07_RX_IRQ_STATUS, {0x02, static_cast<uint8_t>(next() & 0x03)});
        radio.queue(CYRF, CYRF_09_RX_COUNT, {next()});
        radio.queue(CYRF, CYRF_21_RX_BUFFER, p);
    }
    const std::vector<Packet> p = run_packets(100 * FRAME_MS);
    EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0);
    int written = 0;
    for (int id = 1; id < TELEM_NUM_VALUES; id++) written += Telemetry.value[id] != 0;
    EXPECT_GE(written, 10) << "the packets of known types were decoded";
    ASSERT_EQ(p.size(), 400u) << "the frames go on as before";
    for (size_t i = 0; i < p.size(); i++) {
        // i / 2 counts the packet pairs, 11000 apart, and an odd i is the second copy. Send 3 is
        // expected at 11000 + 4010 = 15010, send 5 at 22000 + 4010 = 26010. A telemetry packet
        // that delayed the timer would shift the times after it.
        EXPECT_EQ(p[i].time - p[0].time, i / 2 * 11000 + (i % 2 ? 4010 : 0)) << i;
        // Channel 1 is held at +100 %, so its word is 0x0800 + 1706 = 0EAA; the other channels are
        // at 0. A change in the channel values or the maps would show here.
        EXPECT_EQ(Hex(p[i].bytes), i % 4 < 2 ? "5A 52 0E AA 2C 00 14 00 24 00 34 00 54 00 FF FF"
                                             : "5A 52 84 00 3C 00 1C 00 44 00 4C 00 5C 00 FF FF")
            << i;
    }
}

}  // namespace
