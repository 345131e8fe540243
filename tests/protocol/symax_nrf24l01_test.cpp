// SymaX on the whole firmware: the chip set-up, the first packet, binding, the data channels from
// the address, the stick bytes and flags of both formats, and the commands.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "mixer/inputs.h"
#include "protocol/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/model_builder.h"
#include "support/nrf24.h"
#include "support/protocol_run.h"

namespace {

using namespace orvane_test;

constexpr int NRF = NRF24L01;
// Packet times and the ms arguments of the simulation share this unit, so gaps between packets
// compare with it directly.
constexpr uint32_t PERIOD = 4000;

// Channel ch (0-based) at a fixed percentage through one mixer.
void fixed_channel(unsigned ch, int8_t percent, int8_t offset = 0) {
    SetChannel(ch, {MixerSpec{INP_AILERON, 0, MUX_REPLACE, percent, offset, 0, CURVE_FIXED}});
}

// The fixed id whose derived address starts with byte a.
uint32_t id_for_first_address_byte(uint8_t a) {
    // Tries ids upwards from 1 and derives an address from each through the global Model, whose
    // fixed_id stays changed afterwards, so a test has to start its own model before it runs the
    // protocol. Id 0 is not tried, which leaves 0 free to mean that none was found.
    for (uint32_t id = 1; id < 100000; id++) {
        Model.fixed_id = id;
        uint8_t addr[4];
        NRF24_GenerateId(addr, 4);
        if (addr[0] == a) return id;
    }
    return 0;
}

// Boots the firmware with SymaX and steps through simulated time. Call start first, then
// skip_binding, then packets: each step carries on where the last one stopped, so the windows must
// add up to the protocol's timetable.
class SymaX : public ::testing::Test {
protected:
    // more is a plain function pointer, so the lambdas given to it can't capture; tests hand
    // values over in static variables instead.
    void start(uint32_t fixed_id, bool x5c = false, void (*more)() = nullptr) {
        // Destroys the old simulation first. The assignment alone would build the new one while
        // the old still existed, and both work on the same globals, such as Model.
        sim.reset();
        // The single protocol option picks the format, 1 for X5C. more runs after the channel
        // count is set, so a test can override the 9.
        sim = BootNrf24Model(card.path(), PROTOCOL_SYMAX, {x5c ? int16_t(1) : int16_t(0)}, fixed_id, [&] {
            Model.num_channels = 9;
            if (more) more();
        });
    }
    std::vector<NrfPacket> packets(uint32_t ms) { return NrfSentDuring(*sim, ms); }
    // Past the first packet, the five bind packets and the switch to data.
    void skip_binding() { packets(500 + 6 * PERIOD - 1); }

    Card card;
    std::unique_ptr<Sim> sim;
};

// Boots without start() because the radio log has to be cleared inside the boot callback, before
// the protocol starts.
TEST_F(SymaX, ChipSetUpFirstPacketAndBinding) {
    sim.reset();
    sim = BootWithModel(card.path(), [&](Sim &s) {
        FitNrf24Module();
        CONFIG_ClearModelMixing();
        Model.protocol = PROTOCOL_SYMAX;
        Model.fixed_id = 0;
        Model.tx_power = TXPOWER_10mW;
        s.radio().clear();
    });
    // Module detection and the protocol manager's deinit before the start reset the chip (ending in
    // idle mode); the set-up follows.
    const std::vector<std::string> all = Hex(sim->radio().between(0, 1000000, NRF));
    // The reverse search finds the last "20 08", and base() of the result points just behind it.
    // That splits the log into the reset's five commands and the set-up. It works only as long as
    // the set-up itself does not write "20 08".
    const auto reset_end = std::find(all.rbegin(), all.rend(), "20 08");
    ASSERT_NE(reset_end, all.rend());
    const std::vector<std::string> reset(reset_end.base() - 5, reset_end.base());
    EXPECT_EQ(reset, (std::vector<std::string>{"E1", "E2", "FF", "07 FF", "20 08"}));
    const std::vector<std::string> setup(reset_end.base(), all.end());
    const std::vector<std::string> expected = {
        "27 70", "20 0E", "07 FF", "20 0C", "21 00", "22 3F", "23 03", "24 FF", "25 08",
        "26 27",  // 250 kbps
        "26 23",  // power index 4: level 1
        "27 70", "28 00", "29 00", "2C C3", "2D C4", "2E C5", "2F C6", "31 0A", "32 0A", "33 0A", "34 0A", "35 0A",
        "36 0A", "37 00", "30 AB AC AD AE AF", "07 FF", "E1", "07 FF", "27 0E", "00 FF", "20 0C", "20 0E",
    };
    EXPECT_EQ(setup, expected);
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);

    const size_t from = sim->bus().size();
    // The wait is cut at 499 and 500 to part the first packet from the start of binding, which
    // falls on the last step.
    const std::vector<std::string> first = Hex(SentDuring(*sim, 499, NRF));
    EXPECT_EQ(first, (std::vector<std::string>{"E1", "25 08", "A0 F9 96 82 1B 20 08 08 F2 7D EF FF 00 00 00 00"}));
    const std::vector<std::string> bind1 = Hex(SentDuring(*sim, 1, NRF));
    // Four commands and the bind packet itself, whose bytes are checked further down.
    ASSERT_EQ(bind1.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(bind1.begin(), bind1.begin() + 4),
              (std::vector<std::string>{"27 70", "20 2E", "25 4B", "E1"}));

    // Five bind packets two to a bind channel, 4000 apart, then one silent period, then data.
    sim->wait(7 * PERIOD);
    const std::vector<NrfPacket> p = NrfPackets(sim->bus(), from);
    ASSERT_GE(p.size(), 8u);
    // The first packet's channel, then those of the five bind packets; with two to a channel, the
    // last channel gets only one.
    const uint8_t bind_channels[] = {0x08, 0x4B, 0x4B, 0x30, 0x30, 0x40};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(p[i].channel, bind_channels[i]) << i;
        EXPECT_EQ(p[i].bytes.size(), i ? 10u : 15u) << i;
        EXPECT_EQ(RateName(p[i].rate), std::string("250k"));
        // The gap from the first packet to the first bind packet is not a PERIOD, so the
        // comparison starts with the second bind packet.
        if (i > 1) {
            EXPECT_EQ(p[i].time - p[i - 1].time, PERIOD) << i;
        }
    }
    EXPECT_EQ(p[6].time - p[5].time, 2 * PERIOD) << "the call that ends binding sends nothing";
    EXPECT_EQ(p[7].time - p[6].time, PERIOD);
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
    // Bind packet: the address last byte first (0xA2 ends every derived address), AA AA AA 00, XOR + 0x55.
    const std::vector<uint8_t> &b = p[1].bytes;
    EXPECT_EQ(b[0], 0xA2);
    EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + 5, b.end() - 1)), "AA AA AA 00");
    uint8_t x = 0;
    // The sum covers the nine bytes before it. Adding 0x55 gives an int, and the cast drops the
    // carry: 0xF0 + 0x55 = 0x145 becomes 0x45.
    for (int i = 0; i < 9; i++) x ^= b[i];
    EXPECT_EQ(b[9], static_cast<uint8_t>(x + 0x55));
    // Data goes to the derived address.
    EXPECT_EQ(Hex(p[6].tx_addr), Hex(std::vector<uint8_t>{b[4], b[3], b[2], b[1], b[0]}));
    EXPECT_EQ(Hex(p[1].tx_addr), "AB AC AD AE AF");
}

TEST_F(SymaX, DataChannelsFromTheAddress) {
    struct Case {
        uint8_t first_byte;
        std::vector<uint8_t> channels;
    };
    // The first two rows share a base: 0x0D is 0x0A + 3, and 0x11 is 0x0A + 7. For 0x33 the low
    // five bits are 0x13, and 0x2D is 0x2A + 3; 0x16 uses that base too, 0x2A + 6 + 1 = 0x31.
    const Case cases[] = {
        {0x06, {0x11, 0x21, 0x31, 0x41}},  // 6 counts as 7
        {0x03, {0x0D, 0x1D, 0x2D, 0x3D}},
        {0x16, {0x31, 0x11, 0x48, 0x28}},  // plus 6, and 1 more on the first two
        {0x33, {0x2D, 0x0D, 0x45, 0x25}},  // only the low five bits select
        {0x1B, {0x1D, 0x3D, 0x15, 0x35}},
        {0x1E, {0x21, 0x41, 0x18, 0x38}},
        {0xFF, {0x21, 0x41, 0x19, 0x39}},
    };
    for (const Case &c : cases) {
        const uint32_t id = id_for_first_address_byte(c.first_byte);
        ASSERT_NE(id, 0u) << int(c.first_byte);
        start(id);
        skip_binding();
        std::vector<uint8_t> channels;
        // Eight periods give eight data packets, two in a row on each of the four channels, hence
        // the doubled list below.
        for (const NrfPacket &p : packets(8 * PERIOD)) channels.push_back(p.channel);
        std::vector<uint8_t> twice;
        for (uint8_t ch : c.channels) twice.insert(twice.end(), {ch, ch});
        EXPECT_EQ(Hex(channels), Hex(twice)) << "address byte " << int(c.first_byte);
    }
}

TEST_F(SymaX, StickBytes) {
    struct Case {
        const char *name;
        int8_t aileron, elevator, throttle, rudder;
        std::string packet;
    };
    // Byte 0 is throttle, then elevator, rudder and aileron as a sign bit 0x80 with a size up to
    // 127: rudder -25 % gives 31, so 0x9F. Bytes 5 to 7 repeat elevator, rudder and aileron
    // divided by 4, the elevator with 0xC0 added: 0x3F / 4 = 0x0F gives 0xCF, and 0x9F / 4 gives
    // 0x27.
    const Case cases[] = {
        // Throttle 0 at -100 %, 128 at 0, 255 at +100 %; a centred stick is positive zero.
        {"all centred", 0, 0, 0, 0, "80 00 00 00 00 C0 00 00 00"},
        {"throttle low", 0, 0, -100, 0, "00 00 00 00 00 C0 00 00 00"},
        {"throttle high, aileron left", -100, 0, 100, 0, "FF 00 00 FF 00 C0 00 3F 00"},
        {"half elevator, quarter rudder back", 0, 50, 0, -25, "80 3F 9F 00 00 CF 27 00 00"},
    };
    for (const Case &c : cases) {
        // Static, so that the lambda can reach the case without a capture; it must be set before
        // start() runs the lambda.
        static const Case *current;
        current = &c;
        start(1, false, [] {
            fixed_channel(0, current->aileron);
            fixed_channel(1, current->elevator);
            fixed_channel(2, current->throttle);
            fixed_channel(3, current->rudder);
        });
        skip_binding();
        const std::vector<NrfPacket> p = packets(PERIOD);
        ASSERT_EQ(p.size(), 1u) << c.name;
        const std::vector<uint8_t> &d = p[0].bytes;
        EXPECT_EQ(Hex(std::vector<uint8_t>(d.begin(), d.begin() + 9)), c.packet) << c.name;
        uint8_t x = 0;
        for (int i = 0; i < 9; i++) x ^= d[i];
        EXPECT_EQ(d[9], static_cast<uint8_t>(x + 0x55)) << c.name;
    }
}

TEST_F(SymaX, FlagsFromChannelsSixToNine) {
    struct Case {
        const char *name;
        unsigned channel;  // 0-based
        int byte;
        uint8_t bit;
        int x5c_byte;
        uint8_t x5c_bit;
    };
    // An x5c_byte of -1 marks a flag that is not tested in the X5C format.
    const Case cases[] = {
        {"channel 6: flip", 5, 6, 0x40, 14, 0x01},
        {"channel 7: picture", 6, 4, 0x40, 14, 0x08},
        {"channel 8: video", 7, 4, 0x80, 14, 0x10},
        {"channel 9: headless", 8, 7, 0x80, -1, 0},
    };
    for (const Case &c : cases) {
        for (bool x5c : {false, true}) {
            if (x5c && c.x5c_byte < 0) continue;
            static unsigned on;
            on = c.channel;
            start(1, x5c, [] { fixed_channel(on, 100); });
            skip_binding();
            // at(0) throws when no packet was sent, so the test fails instead of reading past the
            // end.
            const std::vector<uint8_t> d = packets(PERIOD).at(0).bytes;
            const int byte = x5c ? c.x5c_byte : c.byte;
            const uint8_t bit = x5c ? c.x5c_bit : c.bit;
            // Only the flag's bit is compared, because the byte can hold other data: byte 6 has
            // the rudder's quarter value beside the flip bit.
            EXPECT_EQ(d[byte] & bit, bit) << c.name << (x5c ? " X5C" : "");
            // Off (-100 %) clears it.
            start(1, x5c, [] { fixed_channel(on, -100); });
            skip_binding();
            EXPECT_EQ(packets(PERIOD).at(0).bytes[byte] & bit, 0) << c.name << (x5c ? " X5C" : "");
        }
    }
    // A channel beyond the model's count is off.
    start(1, false, [] {
        fixed_channel(5, 100);
        Model.num_channels = 5;
    });
    skip_binding();
    EXPECT_EQ(packets(PERIOD).at(0).bytes[6] & 0x40, 0);
}

TEST_F(SymaX, X5cFormat) {
    start(7, true, [] {
        fixed_channel(0, 50);    // aileron 0x3F
        fixed_channel(1, -100);  // elevator 0xFF
        fixed_channel(2, 100);   // throttle 255
        fixed_channel(3, 0);     // rudder 0
    });
    // Ends one step before the ninth packet, so the eight are the first packet, five bind packets
    // and two data packets.
    std::vector<NrfPacket> p = packets(500 + 8 * PERIOD - 1);
    ASSERT_EQ(p.size(), 8u);
    const uint8_t bind_channels[] = {0x08, 0x27, 0x27, 0x1B, 0x1B, 0x39};
    for (int i = 0; i < 6; i++) EXPECT_EQ(p[i].channel, bind_channels[i]) << i;
    // The last byte is the plain sum of the others, without the 0x55 of the other format: 0xAE +
    // 0xA9 + 0xC0 = 0x217, sent as 0x17.
    EXPECT_EQ(Hex(p[1].bytes), "00 00 00 00 00 00 00 AE A9 00 00 00 00 00 C0 17");
    EXPECT_EQ(RateName(p[1].rate), std::string("1M"));
    EXPECT_EQ(Hex(p[1].tx_addr), "6D 6A 73 73 73");
    // Data: throttle, rudder, elevator ^ 0x80, aileron, trims of rudder ^ 0x80, elevator, aileron ^ 0x80.
    // t(0x80) = (255 - 128) / 4 + 32 = 63; t(0xFF) = 32; t(0xBF) = 16 + 32 = 48.
    EXPECT_EQ(Hex(p[6].bytes), "FF 00 7F 3F 3F 20 30 AE A9 00 00 00 00 00 04 A7");
    EXPECT_EQ(p[6].channel, 0x1D);
    EXPECT_EQ(p[7].channel, 0x1D);
    EXPECT_EQ(Hex(p[7].tx_addr), "6D 6A 73 73 73") << "data at the bind address";
    // Carries on right after the eighth packet. The first two data packets shared 0x1D, so the
    // third has to move to the next channel.
    const std::vector<NrfPacket> later = packets(2 * PERIOD);
    EXPECT_EQ(later.at(0).channel, 0x2F);
}

TEST_F(SymaX, ChangedPowerIsAppliedAfterTheNextPacket) {
    start(1);
    skip_binding();
    Model.tx_power = TXPOWER_1mW;
    // The power write has to be the last command of the period, behind the packet. The next period
    // must end with the packet again, which shows that the power is not written each time.
    const std::vector<std::string> f = Hex(SentDuring(*sim, PERIOD, NRF));
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[f.size() - 2].substr(0, 2), "A0");
    EXPECT_EQ(f.back(), "26 21") << "level 0 at 250 kbps";
    EXPECT_EQ(Hex(SentDuring(*sim, PERIOD, NRF)).back().substr(0, 2), "A0") << "once only";
}

TEST_F(SymaX, Commands) {
    start(4242);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_NumChannels(), 9);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(PROTOCOL_CurrentID(), 4242u);
    EXPECT_EQ(PROTOCOL_GetOptions(), symax_opts);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);

    PROTOCOL_Bind();
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING) << "bind runs the initialisation again";
    // Channel 8 belongs to the very first packet, so seeing it again shows that the sequence began
    // anew.
    EXPECT_EQ(packets(501).at(0).channel, 8);

    EXPECT_EQ(static_cast<int32_t>(SYMAX_Cmds(PROTO_CMD_DEINIT)), 1);
    // The longest pause while the protocol runs is two periods, at the end of binding, so three
    // silent periods can't be mistaken for it.
    EXPECT_TRUE(packets(3 * PERIOD).empty()) << "the timer is stopped";
    EXPECT_EQ(static_cast<int32_t>(SYMAX_Cmds(PROTO_CMD_RESET)), 1);
}

}  // namespace
