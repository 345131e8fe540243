// J6Pro on the whole firmware: the codes its id chooses, the data packet and cycle, and the bind
// exchange with a receiver's answer.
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
#include "support/cyrf6936_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"

namespace {

using namespace orvane_test;

// Boots a simulated transmitter with a J6Pro model and compares what reaches the radio chip with
// fixed bytes, channels and times. The fixture's start queues the chip's id and boots; run and
// run_packets then move the clock on and return the traffic of that span, raw or decoded. The bind
// fixture adds a receiver whose answer is queued as register reads. A boot has one growing bus
// log, so the order of start, run and answer decides what a check sees.
constexpr int CYRF = CYRF6936;
// Three gaps of 3550 and one of 13900 make 24550, in which four packets go out.
constexpr uint32_t CYCLE_MS = 3 * 3550 + 13900;

class J6pro : public ::testing::Test {
protected:
    // The old Sim is destroyed before the next one boots, so a test may call this repeatedly. The
    // extra setup runs last and can override the model settings made here.
    void start(const std::vector<uint8_t> &mfg, uint32_t fixed_id = 0, const std::function<void()> &more = nullptr) {
        sim.reset();
        sim = BootWithModel(card.path(), [&](Sim &s) {
            CONFIG_ClearModelMixing();
            Model.protocol = PROTOCOL_J6PRO;
            Model.num_channels = 12;
            Model.fixed_id = fixed_id;
            Model.tx_power = TXPOWER_10mW;
            s.radio().queue(CYRF, CYRF_25_MFG_ID, mfg);
            s.radio().queue(CYRF, CYRF_25_MFG_ID, mfg);  // again for a bind
            if (more) more();
        });
    }
    std::vector<BusFrame> run(uint32_t ms) { return SentDuring(*sim, ms, CYRF); }
    std::vector<CyrfPacket> run_packets(uint32_t ms) {
        const size_t from = sim->bus().size();
        run(ms);
        return CyrfPackets(sim->bus(), from);
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(J6pro, TheIdChoosesSopCodeDataCodeAndCrcSeed) {
    struct Case {
        const char *name;
        std::vector<uint8_t> mfg;
        uint32_t fixed_id;
        const char *sop, *data_code, *seed_lo, *seed_hi;
    };
    // The first byte of a write is the register number plus 0x80: A2 is register 0x22, the SOP
    // code, and 95 and 96 are the two seed bytes. The data code is the chosen row followed by the
    // next one, so row 10 brings in row 11 and row 18 wraps to row 0. In the last case a 1 in id
    // byte 4 takes both seed bytes from 00 to FF, as 0 - 1 does in eight bits.
    const Case cases[] = {
        {"row 0", {0, 0, 0, 0, 0, 0}, 0, "A2 3C 37 CC 91 E2 F8 CC 91",
         "A3 3C 37 CC 91 E2 F8 CC 91 9B C5 A1 0F AD 39 A2 0F", "95 00", "96 00"},
        {"row 10, its own", {0x0A, 0, 0, 0, 0, 0}, 0, "A2 82 C7 90 36 21 03 FF 17",
         "A3 82 C7 90 36 21 03 FF 17 E2 F8 CC 91 3C 37 CC 91", "95 00", "96 00"},
        {"row 11: row 0 with its halves swapped; seed 0x8833", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 0,
         "A2 E2 F8 CC 91 3C 37 CC 91", "A3 E2 F8 CC 91 3C 37 CC 91 AD 39 A2 0F 9B C5 A1 0F", "95 33", "96 88"},
        {"row 18 from the fixed id; the data code goes on with row 0", {0, 0, 0, 0, 0, 0}, 0x12,
         "A2 6F 65 18 74 B9 8E 19 74", "A3 6F 65 18 74 B9 8E 19 74 3C 37 CC 91 E2 F8 CC 91", "95 00", "96 00"},
        {"seed sums below zero wrap", {0, 0, 0, 0, 1, 0}, 0, "A2 3C 37 CC 91 E2 F8 CC 91",
         "A3 3C 37 CC 91 E2 F8 CC 91 9B C5 A1 0F AD 39 A2 0F", "95 FF", "96 FF"},
    };
    for (const Case &c : cases) {
        start(c.mfg, c.fixed_id);
        EXPECT_FALSE(proto_state & PROTO_STATE_BINDING) << c.name << ": binds only on request";
        EXPECT_TRUE(HoldsRun(Hex(sim->bus()), {"8F 28", "8E 80", c.sop, c.data_code, c.seed_lo, c.seed_hi, "03 00", "83 04"}))
            << c.name;
    }
}

TEST_F(J6pro, DataPacketsAndTheirCycleOverThreeChannels) {
    // A channel is sent as 512 plus 5.12 per percent, and those left alone as 512 = 0x200. Byte 13
    // of the packet, E3 = 11 10 00 11, holds from the right the top bits of 0x3FF, 0, 0x200 and
    // 0x300.
    start({0, 0, 0, 0, 0, 0}, 0, [] {
        SetFixedChannel(0, 100);       // 1024, held at 1023
        SetFixedChannel(1, -100);      // 0
        SetFixedChannel(3, 50);        // 768 = 0x300
        SetFixedChannel(4, -100, -50); // below 0: 0
        SetFixedChannel(5, 25);        // 640 = 0x280
        SetFixedChannel(8, 100);       // Ch9: not sent
    });
    const std::vector<CyrfPacket> p = run_packets(2 * CYCLE_MS);
    ASSERT_EQ(p.size(), 8u);
    // Ch1 ... Ch8 low bytes, then four slots of all ones; high bits two a slot, Ch1 lowest.
    EXPECT_EQ(Hex(p[0].bytes), "AA FF 00 00 00 00 80 00 00 FF FF FF FF E3 A8 FF");
    // Three channels rotate against four packets a cycle, so the second cycle begins on 13 and not
    // on 8.
    const uint8_t channels[] = {8, 13, 18, 8, 13, 18, 8, 13};  // channels 8 and up, 5 apart
    const uint32_t gaps[] = {3550, 3550, 3550, 13900};
    for (size_t i = 0; i < p.size(); i++) {
        EXPECT_EQ(p[i].channel, channels[i]) << i;
        EXPECT_EQ(p[i].bytes.size(), 16u);
        if (i) {
            EXPECT_EQ(p[i].time - p[i - 1].time, gaps[(i - 1) % 4]) << i;
        }
    }
}

class J6proBind : public J6pro {
protected:
    // Bound first, then the bind button; the id is 0x11 ... 0x66.
    void bind() {
        start(id);
        run(CYCLE_MS);
        PROTOCOL_Bind();
        ASSERT_EQ(PROTOCOL_Binding(), -1) << "until the receiver answers";
    }
    // The replies wait until the firmware reads these registers, so queue them once a bind packet
    // is out and before its listening ends. The count follows the vector, so a shortened answer
    // reports its shorter length.
    void answer(std::vector<uint8_t> a) {
        RadioBus &radio = sim->radio();
        radio.queue(CYRF, CYRF_07_RX_IRQ_STATUS, {0x02, 0x02});
        radio.queue(CYRF, CYRF_09_RX_COUNT, {static_cast<uint8_t>(a.size())});
        radio.queue(CYRF, CYRF_21_RX_BUFFER, a);
    }
    // Fifteen bytes: the kind 0x03, two bytes, the transmitter's id at 3 to 8, then six more that
    // the acknowledgement must bring back.
    static std::vector<uint8_t> good_answer() {
        return {0x03, 0xA1, 0xA2, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6};
    }
    const std::vector<uint8_t> id = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
};

TEST_F(J6proBind, BindPacketsThenListeningUntilTheReceiverAnswers) {
    bind();
    // The first bind packet leaves 3550 after the bind call and the second 33000 later; the last
    // 10 is margin.
    const std::vector<std::string> f = Hex(run(3550 + 3000 + 30000 + 10));  // two bind packets
    // Bind codes at power 7, then the bind packet on channel 82, a listen on 83, and again.
    EXPECT_TRUE(HoldsRun(Hex(sim->bus()), {"8F 28", "8E 80", "A2 62 DF C1 49 DF B1 C0 49", "95 00", "96 00", "03 00", "83 07"}));
    // Register 0 takes the channel, 0x52 = 82 to send and 0x53 = 83 to listen. The length in 81 09
    // counts the nine bytes after A0.
    const std::vector<std::string> cycle = {"80 52", "8F 28", "8E 80", "81 09", "82 40", "A0 01 01 56 11 22 33 44 55 66",
                                            "82 80", "80 53", "8F 2C", "8E 20", "85 80"};
    EXPECT_TRUE(HoldsRun(f, cycle));
    EXPECT_EQ(std::count(f.begin(), f.end(), "A0 01 01 56 11 22 33 44 55 66"), 2);
    std::vector<uint32_t> sends;
    for (const BusFrame &b : sim->bus())
        if (Hex(b.bytes) == "A0 01 01 56 11 22 33 44 55 66") sends.push_back(b.time_ms);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[1] - sends[0], 33000u) << "3000 to send, 30000 listening";
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

TEST_F(J6proBind, AnAnswerWithTheIdEndsTheExchangeWithSixAcknowledgements) {
    bind();
    run(3550 + 100);  // the first bind packet is out
    answer(good_answer());
    // Long enough for a full listen, six acknowledgements and a data cycle. The first bind packet
    // lies before this span, so p[0] is already an acknowledgement.
    const std::vector<CyrfPacket> p = run_packets(30000 + 6 * 4600 + CYCLE_MS);
    ASSERT_GE(p.size(), 7u);
    for (int i = 0; i < 6; i++) {
        // The acknowledgement is the answer with its kind changed from 03 to 05 and every other
        // byte echoed.
        EXPECT_EQ(Hex(p[i].bytes), "05 A1 A2 11 22 33 44 55 66 B1 B2 B3 B4 B5 B6") << i;
        EXPECT_EQ(p[i].channel, 84) << i;
        if (i) {
            EXPECT_EQ(p[i].time - p[i - 1].time, 4600u) << i;
        }
    }
    EXPECT_EQ(p[6].bytes[0], 0xAA) << "then data";
    EXPECT_EQ(p[6].channel, 8);
    EXPECT_EQ(p[6].time - p[5].time, 4600u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(J6proBind, AnswersOfAnotherKindOrIdAreIgnored) {
    std::vector<uint8_t> other_id = good_answer();
    // Byte 8 is the last of the id, so the comparison has to reach its end to notice.
    other_id[8] = 0x67;
    std::vector<uint8_t> other_kind = good_answer();
    other_kind[0] = 0x04;
    std::vector<uint8_t> short_one = good_answer();
    short_one.resize(14);
    const struct {
        const char *name;
        std::vector<uint8_t> answer;
    } cases[] = {{"another id", other_id}, {"another kind", other_kind}, {"fourteen bytes", short_one}};
    for (const auto &c : cases) {
        bind();
        run(3550 + 100);  // the first bind packet is out
        answer(c.answer);
        // This span runs from 3650 to 36650 after the bind call and takes in one bind packet, the
        // second, due at 36550.
        const std::vector<CyrfPacket> p = run_packets(30000 + 3000);
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_EQ(p[0].bytes[0], 0x01) << c.name << ": another bind packet";
        EXPECT_EQ(PROTOCOL_Binding(), -1) << c.name;
    }
}

TEST_F(J6proBind, StoppingBindingGoesOnWithData) {
    bind();
    // Binding is stopped before the first bind packet, which is due at 3550.
    run(1000);
    PROTOCOL_SetBindState(0);  // the dialog's button
    const std::vector<CyrfPacket> p = run_packets(CYCLE_MS);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back().bytes[0], 0xAA);
    EXPECT_EQ(p.back().bytes.size(), 16u);
}

TEST_F(J6pro, Commands) {
    start({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    EXPECT_EQ(static_cast<int32_t>(J6PRO_Cmds(PROTO_CMD_DEINIT)), 1);
    EXPECT_TRUE(run_packets(CYCLE_MS).empty()) << "the timer is stopped";
    HOST_SetChipMissing(CYRF6936, 1);
    EXPECT_EQ(static_cast<int32_t>(J6PRO_Cmds(PROTO_CMD_RESET)), -1);
    HOST_SetChipMissing(CYRF6936, 0);
}

}  // namespace
