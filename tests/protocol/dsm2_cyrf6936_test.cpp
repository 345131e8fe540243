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

std::vector<Packet> packets_of(const std::vector<BusFrame> &frames, size_t from) {
    std::vector<Packet> out;
    Packet now{};
    for (size_t i = 0; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        if (f.module != CYRF || f.bytes.empty()) continue;
        const std::vector<uint8_t> rest(f.bytes.begin() + 1, f.bytes.end());
        switch (f.bytes[0]) {
        case CYRF_WRITE | CYRF_00_CHANNEL: now.channel = f.bytes.at(1); break;
        case CYRF_WRITE | CYRF_15_CRC_SEED_LSB: now.crc = static_cast<uint16_t>((now.crc & 0xFF00) | f.bytes.at(1)); break;
        case CYRF_WRITE | CYRF_16_CRC_SEED_MSB: now.crc = static_cast<uint16_t>((now.crc & 0x00FF) | f.bytes.at(1) << 8); break;
        case CYRF_WRITE | CYRF_22_SOP_CODE: now.sop = Hex(rest); break;
        case CYRF_WRITE | CYRF_23_DATA_CODE: now.data = Hex(rest); break;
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

std::vector<uint32_t> times_of(const std::vector<BusFrame> &frames, const std::string &hex) {
    std::vector<uint32_t> out;
    for (const BusFrame &f : frames)
        if (Hex(f.bytes) == hex) out.push_back(f.time_ms);
    return out;
}

bool holds(const std::vector<std::string> &frames, const std::vector<std::string> &seq) {
    return std::search(frames.begin(), frames.end(), seq.begin(), seq.end()) != frames.end();
}

// What the tests vary about the model.
struct DsmModel {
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
    DsmModel with(std::function<void()> settings) const {
        DsmModel m = *this;
        m.more = std::move(settings);
        return m;
    }
};

// The codes of each PN row: SOP column 3, data columns 7 and 8 (the id's columns).
const char *const sop_by_row[5] = {"D0 D2 8E BC 82 2F E3 B4", "BC 5D 9A 5B EE 7F 42 EB", "0C 5D 24 30 9F CA 6D BD",
                                   "B6 F2 E6 1B 80 5A 36 B4", "E0 83 01 FA AB 3E 8F AC"};
const char *const data_by_row[5] = {
    "40 BA 97 D5 86 4F CC D1 D7 A1 54 B1 5E 89 AE 86", "62 F5 2B AA FC 33 BF AF 40 56 32 D9 0F D9 5D 97",
    "9E 08 D1 AE 59 5E E8 F0 C0 90 8F BB 7C 8E 2B 8E", "35 D1 FC 97 23 D4 C9 88 E1 D6 31 26 5F BD 40 93",
    "5F 30 3B 56 96 45 F4 A1 03 BC 6E 8A EF BD FE F8"};

class Dsm : public ::testing::Test {
protected:
    // All channels at 0 unless more sets mixers. Started without binding, at the manager's first
    // 100 ms tick.
    void start(const DsmModel &m) {
        sim.reset();
        sim = BootWithModel(card.path(), [&](Sim &) {
            CONFIG_ClearModelMixing();
            Model.protocol = m.protocol;
            Model.num_channels = m.channels;
            Model.fixed_id = 0;
            Model.proto_opts[0] = m.telemetry, Model.proto_opts[1] = m.orangerx;
            Model.proto_opts[2] = m.highspeed, Model.proto_opts[3] = m.flog_filter;
            Model.tx_power = TXPOWER_150mW;
            if (m.more) m.more();
        });
        started = sim->now() - 1;
    }

    std::vector<BusFrame> run(uint32_t ms) { return SentDuring(*sim, ms, CYRF); }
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
        const size_t from = sim->bus().size();
        PROTOCOL_Bind();
        const uint32_t bound = sim->now();
        EXPECT_TRUE(proto_state & PROTO_STATE_BINDING) << c.name;
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0) << c.name << ": binds only when asked";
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

    for (bool by_sticks : {true, false}) {
        start(model);
        PROTOCOL_Bind();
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
    SetStick(ANALOG_RIGHT_H, 6);  // aileron +2000: not moved
    run(FIRST_MS + 10000 + FIRST_MS + FRAME_MS);
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
}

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
        EXPECT_EQ(Hex(p[i].bytes), Hex(p[i - i % 2].bytes)) << "each packet twice";
    }
    for (const Packet &q : p) {
        const int row = (q.channel - 2) % 5;
        EXPECT_EQ(q.sop, sop_by_row[row]) << int(q.channel);
        EXPECT_EQ(q.data, data_by_row[row]) << int(q.channel);
    }
}

TEST_F(Dsm, OrangeRxTakesItsOwnSecondHalfOfTheDataCodeOnRowThree) {
    start(DsmModel().with_orangerx());
    for (const Packet &q : frames(4)) {
        const int row = (q.channel - 2) % 5;
        EXPECT_EQ(q.data, row == 3 ? "35 D1 FC 97 23 D4 C9 88 88 E1 D6 31 26 5F BD 40" : data_by_row[row]) << int(q.channel);
    }
}

TEST_F(Dsm, Dsm2UsesTwoDifferentChannelsOfTheSurvey) {
    start(DsmModel().dsm2());
    const std::vector<Packet> p = frames(3);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_NE(p[0].channel, p[1].channel);
    for (size_t i = 0; i < p.size(); i++) {
        EXPECT_EQ(dsm2_survey.count(p[i].channel), 1u) << int(p[i].channel);
        EXPECT_EQ(p[i].channel, p[i % 2].channel) << "alternating";
        EXPECT_EQ(p[i].crc, i % 2 ? 0x4B37 : 0xB4C8) << i;
        EXPECT_EQ(p[i].sop, sop_by_row[p[i].channel % 5]);  // row channel mod 5
        EXPECT_EQ(p[i].data, data_by_row[p[i].channel % 5]);
    }
}

}  // namespace
