// What members of the nRF24L01 family do beyond binding and data: binding on acknowledgements,
// SLT's frames, CFlie's link search, failsafe, ids that must not move, options that resend or
// store, and that no member waits for the chip forever whatever it answers.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "mixer/inputs.h"
#include "protocol/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "support/model_builder.h"
#include "support/nrf24.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr int NRF = NRF24L01;

// Shared by the tests below. Time moves only inside packets(), so each call goes on where the last
// one stopped, and answers set between two calls apply from that moment.
class Nrf24Member : public ::testing::Test {
protected:
    void start(uint8_t protocol, const std::vector<int16_t> &options, uint32_t fixed_id, const std::function<void()> &more = nullptr) {
        // Ends the old firmware first. The assignment alone would boot the new one while the old
        // one still existed, and both work on the same global model and link state.
        sim.reset();
        sim = BootNrf24Model(card.path(), protocol, options, fixed_id, more);
    }
    std::vector<NrfPacket> packets(uint32_t ms) { return NrfSentDuring(*sim, ms); }
    bool binding() const { return proto_state & PROTO_STATE_BINDING; }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(Nrf24Member, Yd717BindsUntilAPacketIsAcknowledged) {
    start(PROTOCOL_YD717, {0, 0}, 1);
    EXPECT_EQ(PROTOCOL_Binding(), -1) << "a dialog without end";
    EXPECT_EQ(packets(20000).size(), 40u) << "500 apart, never acknowledged on the loop-back bus";
    EXPECT_TRUE(binding());

    sim->radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS);
    const std::vector<NrfPacket> p = packets(3000);
    EXPECT_FALSE(binding());
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[1].time - p[0].time, 1000u) << "data every 1000";
    // Once bound, the packets go to the transmitter's own id as address.
    EXPECT_EQ(Hex(p[0].tx_addr), Hex(std::vector<uint8_t>(nrf24.link.id, nrf24.link.id + 5)));

    // A "sent" bit together with "no acknowledge" is no acknowledgement.
    start(PROTOCOL_YD717, {0, 0}, 1);
    sim->radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS | NRF24L01_MAX_RT);
    // Time for about ten more tries at 500 each, so an acknowledgement wrongly accepted would have
    // ended binding by now.
    packets(5000);
    EXPECT_TRUE(binding());
}

TEST_F(Nrf24Member, SltFramesCarryBindPackets) {
    start(PROTOCOL_SLT, {0}, 1);  // V1: 2112 between sends, 6507 before a bind packet, 19000 after
    EXPECT_TRUE(binding());
    // Two gaps between the three data packets, one before the bind packet and one after it: 29731
    // in all.
    const uint32_t frame = 2 * 2112 + 6507 + 19000;
    // Stops 1000 before the third frame would begin, so exactly two frames of four packets are
    // seen.
    const std::vector<NrfPacket> p = packets(500 + 2 * frame - 1000);
    ASSERT_EQ(p.size(), 8u);
    const uint32_t gaps[] = {2112, 2112, 6507, 19000, 2112, 2112, 6507};
    std::set<uint8_t> data_channels;
    for (int i = 0; i < 8; i++) {
        // The fourth packet of each frame is the bind packet; the three before it carry data.
        const bool bind = i % 4 == 3;
        if (i) {
            EXPECT_EQ(p[i].time - p[i - 1].time, gaps[i - 1]) << i;
        }
        EXPECT_EQ(p[i].bytes.size(), 7u);
        EXPECT_STREQ(RateName(p[i].rate), "250k");
        if (bind) {
            EXPECT_EQ(p[i].channel, 0x0A);
            EXPECT_EQ(Hex(p[i].tx_addr), "C3 C3 AA 55 00");
            EXPECT_EQ(p[i].bytes[5], 0xC0);
        } else {
            EXPECT_EQ(Hex(p[i].tx_addr), Hex(std::vector<uint8_t>(nrf24.link.id, nrf24.link.id + 5)));
            data_channels.insert(p[i].channel);
        }
    }
    // Two frames with three data packets each, and no channel used twice.
    EXPECT_EQ(data_channels.size(), 6u) << "three new hop channels a frame";

    // After ten frames binding ends, and a bind packet comes only every 100th frame.
    packets(8 * frame);
    EXPECT_FALSE(binding());
    // Without a bind packet the 6507 drops out, so a frame lasts 23224 and holds three packets: 20
    // frames give 60.
    const std::vector<NrfPacket> later = packets(20 * (2 * 2112 + 19000));
    ASSERT_EQ(later.size(), 60u);
    for (const NrfPacket &q : later) EXPECT_NE(q.channel, 0x0A);
}

TEST_F(Nrf24Member, SltFormatsChangeTheCycle) {
    start(PROTOCOL_SLT, {4}, 1);  // MR100: 2042 and 12730
    // The fifth packet falls exactly at the end of this sum, and the extra 1 brings it inside the
    // window.
    const std::vector<NrfPacket> p = packets(500 + 2 * 2042 + 6507 + 12730 + 1);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[1].time - p[0].time, 2042u);
    EXPECT_EQ(p[3].time - p[2].time, 6507u);
    EXPECT_EQ(p[4].time - p[3].time, 12730u);
    // Data: low bytes of the four 10-bit sticks (all centred: 511), their high bits, channel 5, switches.
    EXPECT_EQ(Hex(p[0].bytes), "FF FF FF FF 55 7F 00");
}

TEST_F(Nrf24Member, CflieSearchesTheLinkThenSendsCommanderPackets) {
    start(PROTOCOL_CFLIE, {0, 0}, 130);  // the search starts at channel 130 mod 126 = 4
    // Tries at 500, 1000 and 1500 fit in; the window closes 250 before the fourth.
    std::vector<NrfPacket> p = packets(500 + 3 * 500 - 250);
    ASSERT_EQ(p.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(p[i].channel, 4 + i);
        EXPECT_STREQ(RateName(p[i].rate), "2M");
        EXPECT_EQ(Hex(p[i].bytes), "FF");
        EXPECT_EQ(Hex(p[i].tx_addr), "E7 E7 E7 E7 E7");
    }
    // The whole band at 2 Mbps, on from channel 4, then at 1 Mbps.
    p = packets(125 * 500);
    ASSERT_EQ(p.size(), 125u);
    EXPECT_EQ(p[118].channel, 125);
    EXPECT_EQ(p[119].channel, 0);
    EXPECT_EQ(p[122].channel, 3);
    EXPECT_STREQ(RateName(p[122].rate), "2M");
    EXPECT_EQ(p[123].channel, 4);
    EXPECT_STREQ(RateName(p[123].rate), "1M");

    // An acknowledgement ends the search on the channel last tried.
    sim->radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS);
    p = packets(500 + 3 * 10000);
    ASSERT_EQ(p.size(), 3u);
    // Channel 5 was the last one tried above; the search must not step on once it is acknowledged.
    EXPECT_EQ(p[0].channel, 5);
    EXPECT_STREQ(RateName(p[0].rate), "1M");
    EXPECT_EQ(p[1].time - p[0].time, 10000u);
    EXPECT_EQ(p[0].bytes.size(), 15u) << "RPYT commander packet";
    EXPECT_EQ(p[0].bytes[0], 0x30);
    float roll;
    // The float starts at an odd offset, so it is copied out and not read through a pointer.
    memcpy(&roll, &p[0].bytes[1], 4);
    EXPECT_EQ(roll, 0.0f);
    // The thrust follows the header byte and three 4-byte floats, low byte first.
    EXPECT_EQ(p[0].bytes[13] | p[0].bytes[14] << 8, 30000) << "thrust of a centred throttle";
}

TEST_F(Nrf24Member, CflieLogSetUpAndTelemetry) {
    start(PROTOCOL_CFLIE, {2, 1}, 0, [] { Model.num_channels = 12; });  // CRTPLOG, CPPM
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_TYPE_DSM);
    sim->radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS);
    // The first packet is still a search packet. Two log set-up packets follow, and then the first
    // commander packet.
    const std::vector<NrfPacket> p = packets(500 + 3 * 500 + 10000);
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(Hex(p[1].bytes), "51 00 01 02 0A");
    EXPECT_EQ(Hex(p[2].bytes), "51 03 01 0A");
    // Two leading bytes and twelve channels of two bytes each. The first channel is DC 05, which
    // is 1500 with the low byte first.
    EXPECT_EQ(p[3].bytes.size(), 26u) << "CPPM commander packet";
    EXPECT_EQ(Hex(std::vector<uint8_t>(p[3].bytes.begin(), p[3].bytes.begin() + 4)), "31 0C DC 05");

    // A log packet in an acknowledgement: the battery in mV.
    sim->radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS | NRF24L01_RX_DR);
    // Must equal the length of the payload queued next, as the member asks for the width before it
    // reads.
    sim->radio().queue(NRF, NRF24L01_60_R_RX_PL_WID, {7});
    sim->radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, {0x52, 0x01, 0, 0, 0, 0x68, 0x10});  // 4200 mV
    packets(1000);
    // 0x1068 is 4200 mV, held in units of 10 mV.
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 420);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_VOLT1));

    // Unacknowledged packets count as lost.
    sim->radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_MAX_RT);
    // Room for three commander packets, each unacknowledged, hence the count of 3.
    packets(3 * 10000);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 3);
}

TEST_F(Nrf24Member, CflieDeinitPowersTheChipDownAndResetIsNotAnswered) {
    start(PROTOCOL_CFLIE, {0, 0}, 1);
    // Drops the frames of the start, so that only what the shutdown sends is compared.
    sim->radio().clear();
    EXPECT_EQ(CFlie_Cmds(PROTO_CMD_DEINIT), 0u);
    // A write of 0 to the chip's CONFIG register, which clears its power-up bit.
    EXPECT_EQ(Hex(sim->radio().frames()), std::vector<std::string>{"20 00"});
    // Shows that the protocol's timer has stopped as well.
    EXPECT_TRUE(packets(2000).empty());
    EXPECT_EQ(CFlie_Cmds(PROTO_CMD_RESET), 0u);
}

TEST_F(Nrf24Member, Hk310SendsFailsafeValuesEveryHundredthPacket) {
    start(PROTOCOL_HISKY, {1}, 1, [] {
        // Only the throttle gets a failsafe value, so the packet below shows both cases: a set
        // value and a centred default.
        Model.limits[NRF24_THROTTLE].flags |= CH_FAILSAFE_EN;
        Model.limits[NRF24_THROTTLE].failsafe = -100;
    });
    std::vector<NrfPacket> p = packets(500 + 100 * 900);
    ASSERT_GE(p.size(), 100u);
    // The 99th packet is still an ordinary one; the next, at index 99, is the hundredth.
    EXPECT_EQ(p[98].bytes[6], 0x00);
    // Steering centred (no failsafe): 1500; throttle 1000; channel 5 centred; 0xAA.
    EXPECT_EQ(Hex(std::vector<uint8_t>(p[99].bytes.begin(), p[99].bytes.begin() + 7)), "DC 05 E8 03 DC 05 AA");
}

TEST_F(Nrf24Member, H377BindsOnStartWithTheFactoryIds) {
    const struct {
        uint32_t id;
        bool binds;
    } cases[] = {{0, true}, {99, false}, {100, true}, {108, true}, {109, false}};
    // The cases sit on both edges of the range 100 to 108, and 0 stands for no fixed id.
    for (const auto &c : cases) {
        start(PROTOCOL_H377, {}, c.id);
        EXPECT_EQ(binding(), c.binds) << c.id;
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0) << "the model page offers Bind";
    }
}

TEST_F(Nrf24Member, IdsFromChecksumsStayWhenTheModelChanges) {
    for (uint8_t protocol : {PROTOCOL_ESKY, PROTOCOL_CG023}) {
        start(protocol, {}, 0);
        const std::string id = Hex(std::vector<uint8_t>(nrf24.link.id, nrf24.link.id + 4));
        // Trims and mixers are things a user changes in flight, so a new start after such a change
        // must give the same id, or the bound receiver would be lost. The name does enter the id,
        // which the second half shows.
        Model.trims[0].value[0] = 25;
        Model.mixers[0].scalar = 50;
        PROTOCOL_Init(1);
        EXPECT_EQ(Hex(std::vector<uint8_t>(nrf24.link.id, nrf24.link.id + 4)), id) << ProtocolNames[protocol];
        strcpy(Model.name, "Another");
        PROTOCOL_Init(1);
        EXPECT_NE(Hex(std::vector<uint8_t>(nrf24.link.id, nrf24.link.id + 4)), id) << ProtocolNames[protocol];
    }
    // With a fixed id, ESky's is that id times 65537, XORed with its constant.
    start(PROTOCOL_ESKY, {}, 2);
    // 2 * 65537 is 0x00020002, and the XOR gives 0x2F583C1F. The low byte comes first, so id[0] is
    // 1F and id[3] is 2F.
    const uint32_t expected = (2u * 65537u) ^ 0x2F5A3C1Du;
    EXPECT_EQ(nrf24.link.id[0], static_cast<uint8_t>(expected));
    EXPECT_EQ(nrf24.link.id[3], static_cast<uint8_t>(expected >> 24));
}

TEST_F(Nrf24Member, EskyBindsOnlyWhenAsked) {
    start(PROTOCOL_ESKY, {}, 5);
    EXPECT_FALSE(binding());
    PROTOCOL_Bind();
    // 1000 bind packets 3333 apart take 3333000; the dialog counts in thousandths of that.
    EXPECT_EQ(PROTOCOL_Binding(), 3333);
    // Packets at 50000, 53333 and 56666 fit in; the window closes 100 before the fourth.
    const std::vector<NrfPacket> p = packets(50000 + 3 * 3333 - 100);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].channel, 2);
    EXPECT_EQ(p[1].time - p[0].time, 3333u);
    EXPECT_TRUE(binding()) << "1000 bind packets";
    EXPECT_EQ(p[0].bytes[11], 0xC0);
}

TEST_F(Nrf24Member, LoliSendsItsConfigurationAgainAfterAnOptionChange) {
    start(PROTOCOL_LOLI, {2, 1}, 1);  // Chan 1 PWM, Chan 2 SW
    // Holds the configuration packet at 500 and data packets at 18500 and 38500.
    std::vector<NrfPacket> p = packets(500 + 18000 + 20000);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(Hex(std::vector<uint8_t>(p[0].bytes.begin(), p[0].bytes.begin() + 9)), "C0 02 01 00 00 00 00 00 00");
    EXPECT_EQ(p[1].bytes[0], 0xD0);
    EXPECT_EQ(p[1].time - p[0].time, 18000u);
    EXPECT_EQ(p[2].time - p[1].time, 20000u);

    Model.proto_opts[4] = 2;  // Chan 5 SBUS
    // An index outside the list must go out as 00 and not as 9.
    Model.proto_opts[7] = 9;  // out of the list: the first value
    PROTOCOL_SetOptions();
    p = packets(20000);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(Hex(std::vector<uint8_t>(p[0].bytes.begin(), p[0].bytes.begin() + 9)), "C0 02 01 00 00 02 00 00 00");
    // The gap after a configuration packet is the shorter 18000. at() throws if nothing was sent,
    // which fails the test instead of reading past the end.
    EXPECT_EQ(packets(18000).at(0).bytes[0], 0xD0) << "once";
}

TEST_F(Nrf24Member, InavAndBugs3MiniStoreWhatTheModelMustKeep) {
    start(PROTOCOL_INAV, {1, 0, 0}, 0);
    const int16_t a1 = Model.proto_opts[1], a2 = Model.proto_opts[2];
    EXPECT_TRUE(a1 || a2) << "a generated address, stored";
    const std::string address = Hex(std::vector<uint8_t>(nrf24.link.tx_addr, nrf24.link.tx_addr + 5));
    EXPECT_EQ(address.substr(address.size() - 2), "D2");
    // A new start must read the stored address back and not generate another, or the receiver
    // would no longer match.
    PROTOCOL_Init(1);
    EXPECT_EQ(Hex(std::vector<uint8_t>(nrf24.link.tx_addr, nrf24.link.tx_addr + 5)), address) << "kept";
    // Each option holds two address bytes, low byte first: 0x0201 gives 01 02.
    start(PROTOCOL_INAV, {1, 0x0201, 0x0403}, 0);
    EXPECT_EQ(Hex(std::vector<uint8_t>(nrf24.link.tx_addr, nrf24.link.tx_addr + 5)), "01 02 03 04 D2");

    // A stored receiver id means that the model is already bound, so the member starts with data
    // at once.
    start(PROTOCOL_BUGS3MINI, {0, 0x4321}, 1);
    EXPECT_FALSE(binding());
    std::vector<NrfPacket> p = packets(500);
    ASSERT_EQ(p.size(), 1u);
    const Xn297Packet d = DecodeXn297(p[0].bytes, 5);
    ASSERT_TRUE(d.crc_ok);
    EXPECT_EQ(Hex(std::vector<uint8_t>(d.data.begin(), d.data.begin() + 3)), "95 21 43");
    EXPECT_EQ(Hex(d.address), "6D 6A 78 21 43") << "\"mjx\" and the receiver id";
}

// Whatever the chip answers, every member keeps to its timer: no wait for the chip outlasts it.
class Nrf24AnyChip : public Nrf24Member, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(Nrf24AnyChip, NoMemberWaitsForTheChipForever) {
    const uint8_t protocol = GetParam();
    // 0x00 and 0xFF hold every status bit low or high, so a loop waiting for a bit to change
    // either way would be caught.
    for (int answer : {0x00, 0x0E, 0xFF}) {
        start(protocol, {}, 7);
        PROTOCOL_Bind();
        // Covers all 32 register read commands. The payload width and payload reads lie outside
        // that range and are set separately.
        for (uint8_t first = 0; first < 0x20; first++) sim->radio().answer(NRF, first, static_cast<uint8_t>(answer));
        sim->radio().answer(NRF, NRF24L01_60_R_RX_PL_WID, static_cast<uint8_t>(answer));
        sim->radio().answer(NRF, NRF24L01_61_RX_PAYLOAD, static_cast<uint8_t>(answer));
        // 80000 is longer than the 50000 that some members wait before their first packet.
        EXPECT_FALSE(SentDuring(*sim, 80000, NRF).empty()) << ProtocolNames[protocol] << " still runs, the chip answering " << answer;
    }
}

// The end of Range is exclusive, hence the + 1 to include V761. A protocol is covered only if its
// number lies between these two.
INSTANTIATE_TEST_SUITE_P(Members, Nrf24AnyChip, ::testing::Range<uint8_t>(PROTOCOL_V202, PROTOCOL_V761 + 1),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             std::string name;
                             for (const char *c = ProtocolNames[info.param]; *c; c++) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
