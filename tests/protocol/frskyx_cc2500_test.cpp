// FrSky X on the whole firmware: the CC2500 traffic for a given model and channel values (chip
// set-up, channel words, hopping, failsafe rounds, binding), the return link's sequence numbers
// and reorder buffer, and what the stored return packets put on the telemetry screens.
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "host/headless.h"
#include "mixer/mixer.h"
#include "protocol/cc2500.h"
#include "protocol/frskyx_cc2500.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/cc2500_bus.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr int CC = CC2500;
constexpr uint32_t FRAME_MS = 90;
// The protocol starts at 100 ms: data packet k goes out at 200 + 90k, and the receive step of the
// same frame, which decodes stored return packet k mod 19, runs 85 ms later.
constexpr uint32_t FIRST_PACKET_MS = 200;
constexpr uint32_t RECEIVE_AFTER_MS = 85;

// The 47 hop channels, and three more bytes that bind packets carry too.
constexpr uint8_t hop_table[50] = {
    0x02, 0xD4, 0xBB, 0xA2, 0x89, 0x70, 0x57, 0x3E, 0x25, 0x0C, 0xDE, 0xC5, 0xAC, 0x93, 0x7A, 0x61, 0x48,
    0x2F, 0x16, 0xE8, 0xCF, 0xB6, 0x9D, 0x84, 0x6B, 0x52, 0x39, 0x20, 0x07, 0xD9, 0xC0, 0xA7, 0x8E, 0x75,
    0x5C, 0x43, 0x2A, 0x11, 0xE3, 0xCA, 0xB1, 0x98, 0x7F, 0x66, 0x4D, 0x34, 0x1B, 0x00, 0x1D, 0x03,
};

using Packet = SentPacket;

// The FIFO writes among frames[from...], each with the channel tuned last before it.
std::vector<Packet> packets_of(const std::vector<BusFrame> &frames, size_t from = 0) {
    // Only burst writes to the FIFO register count as packets. `from` is an index into `frames`,
    // so a caller who notes the bus length first gets just what was sent after that point.
    return PacketsOf(frames, CC, CC2500_0A_CHANNR, CC2500_BURST | CC2500_3F_FIFO, from);
}

// The eight 12-bit channel words of a data packet.
std::vector<int> words(const Packet &p) {
    std::vector<int> w;
    for (int pair = 0; pair < 4; pair++) {
        // Three bytes hold two words: the first byte and the low nibble of the second make one,
        // the high nibble of the second and the third byte the other. 00 F4 6E gives 0x400 = 1024
        // and 0x6EF = 1775. The pointer is not bounds-checked, so the packet must have at least 21
        // bytes.
        const uint8_t *b = p.bytes.data() + 9 + 3 * pair;
        w.push_back(b[0] | (b[1] & 0x0F) << 8);
        w.push_back(b[1] >> 4 | b[2] << 4);
    }
    return w;
}

// The CRC is the last two bytes, high byte first, whatever the packet length, so it serves both
// the 30-byte and the 33-byte format. The packet must have at least two bytes.
uint16_t crc_at_end(const std::vector<uint8_t> &p) { return static_cast<uint16_t>(p[p.size() - 2] << 8 | p[p.size() - 1]); }

using FrskyXModel = Cc2500Model;

// Boots the firmware with an FrSky X model and steps its clock. Tests call start() first, then
// move time on with run_packets() or after_receive(). Return packets come from the stored ones the
// receive step decodes, or from receive(), which hands a packet over without time passing.
class FrskyX : public ::testing::Test {
protected:
    void start(const FrskyXModel &m) {
        // The old simulation has to go before the new one is built. Plain assignment would destroy
        // it only after StartCc2500() had returned, with both alive meanwhile. Tests that loop
        // over cases call start() repeatedly.
        sim.reset();
        sim = StartCc2500(card, PROTOCOL_FRSKYX, m);
        // Stops at 199 ms, one before the first packet. A window of n frames from here ends at 199
        // + 90n, so it holds packets 0 to n-1 and also the receive step of frame n-1, at 195 +
        // 90n.
        sim->wait(FIRST_PACKET_MS - 1 - sim->now());
    }

    // The packets of the next frames (from just before the first data packet: one each).
    std::vector<Packet> run_packets(int frames) {
        // The bus log keeps growing, so its length before the wait marks where the new frames
        // begin.
        const size_t from = sim->bus().size();
        sim->wait(frames * FRAME_MS);
        return packets_of(sim->bus(), from);
    }
    // Lets time pass to just after the receive step of frame k (before the next data packet).
    void after_receive(int k) { sim->wait(FIRST_PACKET_MS + RECEIVE_AFTER_MS + 1 + k * FRAME_MS - sim->now()); }
    // The own id, as the data packets carry it.
    std::pair<uint8_t, uint8_t> own_id() {
        // Reads the first packet since start(), so at least one data packet must be out already,
        // or at() throws. It must not be a bind packet: those carry 03 01 in these two bytes.
        const std::vector<Packet> p = packets_of(sim->bus());
        return {p.at(0).bytes[1], p.at(0).bytes[2]};
    }
    // A return packet under the own id with a correct CRC.
    std::vector<uint8_t> return_packet(uint8_t rx_byte, uint8_t seq, std::vector<uint8_t> stream) {
        std::vector<uint8_t> p(FRSKYX_RETURN_LEN, 0);
        p[0] = 0x0E;
        // The id bytes lie in front of the range the CRC covers, so a test can change them and
        // still have a valid CRC.
        std::tie(p[1], p[2]) = own_id();
        p[3] = 0x02;
        p[4] = rx_byte;
        p[5] = seq;
        // The length byte comes from the stream as given, while bytes 7-12 have room for six
        // stream bytes. Shorter streams leave zeros behind them, and these count in the CRC.
        p[6] = static_cast<uint8_t>(stream.size());
        for (size_t i = 0; i < stream.size() && i < 6; i++) p[7 + i] = stream[i];
        // Covers bytes 3-12, so it has to come after every assignment to them. The result goes
        // into bytes 13 and 14, high byte first.
        const uint16_t c = FRSKYX_Crc(p.data() + 3, 10);
        p[13] = static_cast<uint8_t>(c >> 8), p[14] = static_cast<uint8_t>(c);
        p[15] = 0xC4, p[16] = 0xA8;
        return p;
    }
    // Calls the telemetry decoder directly, past the simulated radio, so several packets can
    // arrive between two data packets.
    static void receive(const std::vector<uint8_t> &p) { FRSKYX_CheckTelemetry(p.data(), static_cast<int>(p.size())); }

    // Declared before `sim`, so it is destroyed after it.
    Card card;
    std::unique_ptr<Sim> sim;
};

// Ten bytes check how successive bytes are combined; single bytes check the polynomial alone. For
// 0x80, seven right shifts leave 1, and the eighth shifts that bit out and leaves the reflected
// polynomial 0x8408. No simulation is needed, as the function works on its arguments.
TEST_F(FrskyX, TheCrcOfTheReturnLink) {
    // A stored return packet: bytes 3-12 and the CRC in bytes 13-14.
    const uint8_t stored[] = {0x02, 0xBF, 0x32, 0x06, 0x03, 0xF1, 0xD3, 0x00, 0x00, 0x00};
    EXPECT_EQ(FRSKYX_Crc(stored, 10), 0x8EAD);
    const uint8_t one = 0x01, high = 0x80;
    EXPECT_EQ(FRSKYX_Crc(&one, 1), 0x1189);
    EXPECT_EQ(FRSKYX_Crc(&high, 1), 0x8408);
}

TEST_F(FrskyX, ChipSetUpAndCalibration) {
    // Gives each of the 48 calibrations its own pair of values, 0x80 + i and i, so that the values
    // a packet later writes back show which calibration they came from.
    std::vector<uint8_t> fscal3(48), fscal1(48);
    for (int i = 0; i < 48; i++) fscal3[i] = static_cast<uint8_t>(0x80 + i), fscal1[i] = static_cast<uint8_t>(i);
    // Option 2 is the fine tune. As a two's complement byte -5 is 256 - 5 = 0xFB, which is why "0C
    // FB" ends up in the register list although "0C 00" was written earlier.
    start(FrskyXModel().with_option(2, -5).with([&](Sim &s) {
        s.radio().queue(CC, CC2500_READ | CC2500_23_FSCAL3, fscal3);
        s.radio().queue(CC, CC2500_READ | CC2500_25_FSCAL1, fscal1);
    }));
    std::vector<std::string> f = Hex(sim->radio().between(0, FIRST_PACKET_MS, CC));
    const std::vector<std::string> registers = {
        "02 06", "00 06", "17 0C", "18 18", "06 1E", "07 04", "08 01", "3E FF", "0B 0A", "0C 00", "0D 5C",
        "0E 76", "0F 27", "10 7B", "11 61", "12 13", "13 23", "14 7A", "15 51", "19 16", "1A 6C", "1B 43",
        "1C 40", "1D 91", "21 56", "22 10", "23 A9", "24 0A", "25 00", "26 11", "29 59", "2C 88", "2D 31",
        "2E 0B", "03 07", "09 00", "0C FB", "36",
    };
    // The iterators below run over the register list and 48 groups of six writes, so a shorter log
    // has to end the test here.
    ASSERT_GE(f.size(), registers.size() + 48 * 6);
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + registers.size()), registers) << "FCC, fine tune -5";
    for (int i = 0; i < 48; i++) {
        // A calibration is six transfers: idle strobe (36), channel, calibration strobe (33), then
        // reads of the three registers 23, 24 and 25, whose addresses appear with the read bit
        // 0x80 set. The 48th run is for channel 0, which the bind packets use.
        const size_t at = registers.size() + 6 * i;
        char channr[8];
        snprintf(channr, sizeof channr, "0A %02X", i < 47 ? hop_table[i] : 0);
        EXPECT_EQ(std::vector<std::string>(f.begin() + at, f.begin() + at + 6),
                  (std::vector<std::string>{"36", channr, "33", "A3 00", "A4 00", "A5 00"}))
            << "calibration " << i;
    }
    // own_id() needs a data packet on the bus. `f` was copied before this frame, so it still ends
    // with the set-up.
    run_packets(1);
    const uint8_t lo = own_id().first;
    const std::string id_low = Hex(&lo, 1);
    // Writing 08 over the earlier 18 in register 18 turns off the chip's automatic calibration;
    // from then on packets rely on the stored values. Register 07 going from 04 to 05 turns on the
    // address check, for the address just written to register 09.
    EXPECT_EQ(std::vector<std::string>(f.begin() + registers.size() + 48 * 6, f.end()),
              (std::vector<std::string>{"00 2F", "02 6F", "0C FB", "18 08", "09 " + id_low, "07 05"}))
        << "transmit mode, data set-up on the own address";

    // Each packet starts on its channel's calibration values.
    const std::vector<std::string> first = Hex(sim->radio().between(FIRST_PACKET_MS, FIRST_PACKET_MS + 1, CC));
    // 80 and 00 in registers 23 and 25 are the values queued for calibration 0, which belongs to
    // hop channel 0x02. Calibration 1 would have given 81 and 01.
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 7),
              (std::vector<std::string>{"00 2F", "02 6F", "36", "23 80", "24 00", "25 00", "0A 02"}));
}

TEST_F(FrskyX, EuropeanFormat) {
    start(FrskyXModel().with_option(3, 1));
    const std::vector<std::string> f = Hex(sim->radio().between(0, FIRST_PACKET_MS, CC));
    // These are the registers whose values differ from the FCC list, for example 0E 80 instead of
    // 0E 76. The search ignores their order and does not look at the registers both formats share.
    for (const char *r : {"17 0E", "06 23", "0B 08", "0E 80", "0F 00", "11 F8", "12 03", "15 53"})
        EXPECT_NE(std::find(f.begin(), f.end(), r), f.end()) << r;
    const std::vector<Packet> p = run_packets(2);
    ASSERT_EQ(p.size(), 2u);
    // Byte 0 holds the length without itself: 0x20 = 32, so 33 bytes. Without the three leading
    // bytes and the CRC, 28 remain for the CRC to cover; the 30 bytes of FCC leave 25.
    ASSERT_EQ(p[0].bytes.size(), 33u);
    EXPECT_EQ(p[0].bytes[0], 0x20);
    EXPECT_EQ(crc_at_end(p[0].bytes), FRSKYX_Crc(p[0].bytes.data() + 3, 28));
}

TEST_F(FrskyX, ChannelWordsInTwoFrames) {
    // 100 % is 751 steps from the centre 1024, with fractions cut towards the centre: 50 % is 1024
    // + 375 = 1399 and -25 % is 1024 - 187 = 837. At 150 % the sum would be 2150 and at -150 % it
    // would be -102, so both meet the limits.
    start(FrskyXModel().with([](Sim &) {
        SetFixedChannel(1, 100);       // +100 %
        SetFixedChannel(2, -100);      // -100 %
        SetFixedChannel(3, 100, 50);   // +150 %: 2046 at most
        SetFixedChannel(4, -100, -50); // -150 %: 1 at least
        SetFixedChannel(5, 50);
        SetFixedChannel(6, -25);
    }));
    const std::vector<Packet> p = run_packets(2);
    ASSERT_EQ(p.size(), 2u);
    const std::vector<int> lower = {1024, 1775, 273, 2046, 1, 1399, 837, 1024};
    // The upper bank is marked by adding 2048 to a word, so 1775 becomes 3823. The largest word,
    // 2046, becomes 4094 and still fits in 12 bits.
    std::vector<int> upper;
    for (int w : lower) upper.push_back(w + 2048);
    EXPECT_EQ(words(p[0]), lower) << "channels 1-8";
    EXPECT_EQ(words(p[1]), upper) << "channels 9-16 of an 8-channel model repeat 1-8 in the upper bank";

    // The rest of a data packet (FCC: 30 bytes).
    const std::vector<uint8_t> &b = p[0].bytes;
    // Left out below are the bytes that vary with the model or over time: the id (1-2), the hop
    // state (4-5) and the sequence numbers (21). Other tests cover them.
    ASSERT_EQ(b.size(), 30u);
    EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin(), b.begin() + 1)), "1D");
    EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + 3, b.begin() + 4)), "02");
    EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + 6, b.begin() + 9)), "10 00 00");
    EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + 22, b.begin() + 28)), "00 00 00 00 00 00");
    EXPECT_EQ(crc_at_end(b), FRSKYX_Crc(b.data() + 3, 25));
    EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + 9, b.begin() + 12)), "00 F4 6E") << "1024 and 1775 packed";
}

TEST_F(FrskyX, ChannelsBeyondTheModelsCount) {
    struct Case {
        uint8_t channels;
        std::vector<int> lower, upper;
    };
    // Channels 1, 9, 12 and 16 are at 100 % each time. Slot 0 of the upper bank reads 3823 in
    // every case, with four channels because channel 1 is repeated there, so slots 3 and 7 tell
    // the cases apart: they leave the centre only once the model has 12 and 16 channels.
    const Case cases[] = {
        {4, {1775, 1024, 1024, 1024, 1024, 1024, 1024, 1024}, {3823, 3072, 3072, 3072, 3072, 3072, 3072, 3072}},
        {12, {1775, 1024, 1024, 1024, 1024, 1024, 1024, 1024}, {3823, 3072, 3072, 3823, 3072, 3072, 3072, 3072}},
        {16, {1775, 1024, 1024, 1024, 1024, 1024, 1024, 1024}, {3823, 3072, 3072, 3823, 3072, 3072, 3072, 3823}},
    };
    for (const Case &c : cases) {
        start(FrskyXModel().with_channels(c.channels).with([](Sim &) {
            SetFixedChannel(0, 100);
            SetFixedChannel(8, 100);
            SetFixedChannel(11, 100);
            SetFixedChannel(15, 100);
        }));
        const std::vector<Packet> p = run_packets(2);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(words(p[0]), c.lower) << int(c.channels);
        EXPECT_EQ(words(p[1]), c.upper) << int(c.channels);
    }
}

TEST_F(FrskyX, HopsByTheStepOfItsId) {
    for (uint32_t fixed_id : {0u, 1u, 123456u}) {
        start(FrskyXModel().with_id(fixed_id));
        const std::vector<Packet> p = run_packets(60);
        ASSERT_EQ(p.size(), 60u);
        // The hop step is split over two bytes: its low two bits on top of the six-bit index in
        // byte 4, the rest in byte 5. A step of 46 is 11 in byte 5 and 2 in the top bits.
        const int skip = p[0].bytes[5] * 4 + (p[0].bytes[4] >> 6);
        // A step of 0 would stay on one channel for good. As 47 is prime, any step from 1 to 46
        // visits all 47 channels before one repeats.
        EXPECT_GE(skip, 1);
        EXPECT_LE(skip, 46);
        int index = 0;
        for (size_t k = 0; k < p.size(); k++) {
            EXPECT_EQ(p[k].bytes[4] & 0x3F, index) << fixed_id << ", packet " << k;
            EXPECT_EQ(p[k].bytes[4] >> 6, skip % 4);
            EXPECT_EQ(p[k].bytes[5], skip / 4);
            EXPECT_EQ(p[k].channel, hop_table[index]) << fixed_id << ", packet " << k;
            EXPECT_EQ(p[k].time, FIRST_PACKET_MS + k * FRAME_MS);
            // With a step of 20 the index runs 0, 20, 40, 13. Sixty packets are more than one full
            // pass, so the return to the start is checked too.
            index = (index + skip) % 47;
        }
    }
    // The id comes from the serial number and the fixed id.
    std::vector<std::pair<uint8_t, uint8_t>> ids;
    // 1 and 0x100 have the same byte sum, so an id derived from the sum alone would fail the
    // second comparison.
    for (uint32_t fixed_id : {0u, 1u, 0x100u}) {
        start(FrskyXModel().with_id(fixed_id));
        run_packets(1);
        ids.push_back(own_id());
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST_F(FrskyX, FreqFineTakesEffectOnTheNextFrame) {
    start(FrskyXModel().with_option(2, 3));
    run_packets(1);
    // The value changes while the protocol runs, with no restart. -3 is 0xFD as a byte.
    Model.proto_opts[2] = -3;
    const std::vector<std::string> f = Hex(SentDuring(*sim, FRAME_MS, CC));
    EXPECT_EQ(f.at(0), "0C FD");
    EXPECT_EQ(std::count(f.begin(), f.end(), "0C FD"), 1);
    const std::vector<std::string> g = Hex(SentDuring(*sim, FRAME_MS, CC));
    EXPECT_EQ(std::count(g.begin(), g.end(), "0C FD"), 0) << "written once";
}

// Failsafe rounds: packet k's flags, and which slot carries which failsafe word.
TEST_F(FrskyX, FailsafeSchedule) {
    struct Case {
        const char *name;
        uint8_t channels;
        int16_t option;
        std::vector<int> fs_words;  // failsafe word of each channel of the round
    };
    // Without a failsafe of its own a channel gets 2047 for Hold or 0 for NoPulse, both just
    // outside the 1-2046 of channel positions. Channel 3 has its own: 1024 - 375 = 649. From
    // channel 9 on 2048 is added, giving 4095 and 2048.
    const Case cases[] = {
        {"Hold, 8 channels; channel 3 at -50 %", 8, 0, {2047, 2047, 649, 2047, 2047, 2047, 2047, 2047}},
        {"NoPulse, 8 channels; channel 3 at -50 %", 8, 1, {0, 0, 649, 0, 0, 0, 0, 0}},
        {"Hold, 10 channels; channel 3 at -50 %", 10, 0, {2047, 2047, 649, 2047, 2047, 2047, 2047, 2047, 4095, 4095}},
        {"NoPulse, 10 channels", 10, 1, {0, 0, 649, 0, 0, 0, 0, 0, 2048, 2048}},
    };
    for (const Case &c : cases) {
        start(FrskyXModel().with_channels(c.channels).with_option(0, c.option).with([](Sim &) {
            Model.limits[2].flags |= CH_FAILSAFE_EN;
            Model.limits[2].failsafe = -50;
        }));
        const std::vector<Packet> p = run_packets(150);
        ASSERT_EQ(p.size(), 150u);
        // Adding 1 and dividing and multiplying by 2 rounds up to an even packet, since even
        // packets carry the lower bank. With 8 channels 66 + 8 + 65 = 139 becomes 140; with 10
        // channels 141 becomes 142, and the 150 packets end before that round does.
        const size_t n = c.fs_words.size();
        // The first round at packet 66: more than 64 packets gone, in the lower bank; the next one
        // more than 64 packets after the round's end.
        const size_t second = (66 + n + 65 + 1) / 2 * 2;
        for (size_t k = 0; k < p.size(); k++) {
            const size_t first = k >= second ? second : 66;
            const bool in_round = k >= first && k < first + n;
            // Before packet 66 this subtraction wraps round to a huge number. That does no harm
            // because `fs` is used only when `in_round` is true.
            const size_t fs = k - first;
            // The channel number sits in bits 1-3, next to the flag 0x10: the fourth channel gives
            // 0x16. Channel 9 wraps to 0x10 again, so only the 2048 in its word separates it from
            // channel 1.
            EXPECT_EQ(p[k].bytes[7], in_round ? 0x10 | (2 * fs & 0x0F) : 0) << c.name << ", packet " << k;
            if (!in_round) continue;
            const std::vector<int> w = words(p[k]);
            for (size_t slot = 0; slot < 8; slot++) {
                // The failsafe word keeps the bank of its channel, not that of the packet: packet
                // 67 has the upper bank in seven slots, but slot 1 holds the plain word of channel
                // 2.
                const int expected = slot == fs % 8 ? c.fs_words[fs] : 1024 + (k % 2 ? 2048 : 0);
                EXPECT_EQ(w[slot], expected) << c.name << ", packet " << k << " slot " << slot;
            }
        }
    }

    // In the other two modes 150 packets are enough for a round and the start of the next.
    start(FrskyXModel().with_option(0, 2));
    for (const Packet &q : run_packets(150)) ASSERT_EQ(q.bytes[7], 0) << "RX: the receiver's own failsafe";
}

TEST_F(FrskyX, RssiOnTheLastChannel) {
    start(FrskyXModel().with_channels(6).with_option(4, 1));
    // The words agree with 21 steps per unit, limited to 1-2046: 60 gives 1260, 0 is raised to 1,
    // and 100 would be 2100.
    const struct {
        int32_t rssi;
        int word;
    } cases[] = {{60, 1260}, {0, 1}, {100, 2046}};
    // Starting at 1 and going up by 2 makes p[0] packet 2, 4 and 6. These are even, so slot 5 is
    // channel 6 and not its repeat in the upper bank.
    int frame = 1;
    for (const auto &c : cases) {
        after_receive(frame);  // after the stored return packet of the frame, before the next data packet
        // Stored return packets write telemetry values too, so the value is set after one receive
        // step and only p[0], sent before the next one, is checked.
        Telemetry.value[TELEM_FRSKY_RSSI] = c.rssi;
        const std::vector<Packet> p = run_packets(2);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(words(p[0])[5], c.word) << c.rssi;
        EXPECT_EQ(words(p[0])[6], 1024) << "beyond the model's channels";
        frame += 2;
    }

    start(FrskyXModel().with_channels(6));
    after_receive(1);
    Telemetry.value[TELEM_FRSKY_RSSI] = 60;
    EXPECT_EQ(words(run_packets(1).at(0))[5], 1024) << "\"None\": the channel's own value";
}

TEST_F(FrskyX, BindPacketsThenData) {
    start(FrskyXModel().with_id(5));
    // Puts a data packet first on the bus, where own_id() looks for the id after binding has
    // begun.
    run_packets(1);
    PROTOCOL_Bind();  // starts again: the first bind packet 100 ms from now
    EXPECT_EQ(PROTOCOL_Binding(), -1) << "until the 50 packets are out";
    const uint32_t bound = sim->now();
    const std::vector<std::string> setup = Hex(sim->radio().between(bound - 1, bound + 1, CC));
    EXPECT_NE(std::find(setup.begin(), setup.end(), "09 03"), setup.end()) << "the bind address";

    // Stops one millisecond before the first bind packet, so that the 50 frames counted next hold
    // exactly the 50 packets.
    sim->wait(99);
    const std::vector<Packet> bind = run_packets(50);
    ASSERT_EQ(bind.size(), 50u);
    const auto [lo, hi] = own_id();
    for (size_t i = 0; i < bind.size(); i++) {
        const std::vector<uint8_t> &b = bind[i].bytes;
        ASSERT_EQ(b.size(), 30u);
        // Ten packets carry the 50-byte table in pieces of five, from offset 0 to 45, so 50
        // packets send it five times over.
        const uint8_t idx = static_cast<uint8_t>(i % 10 * 5);
        // The fixed address 03 01 stands where data packets have the id, and the id itself moves
        // to bytes 3-4. The receiver of a bind packet learns from it the id and one piece of the
        // table.
        std::vector<uint8_t> expected = {0x1D, 0x03, 0x01, lo, hi, idx};
        expected.insert(expected.end(), hop_table + idx, hop_table + idx + 5);
        expected.insert(expected.end(), {0x02, 0x10});
        expected.resize(28, 0);
        EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin(), b.begin() + 28)), Hex(expected)) << i;
        EXPECT_EQ(crc_at_end(b), FRSKYX_Crc(b.data() + 3, 25)) << i;
        EXPECT_EQ(bind[i].channel, 0) << i;
        if (i) {
            EXPECT_EQ(bind[i].time - bind[i - 1].time, FRAME_MS);
        }
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);

    const std::vector<BusFrame> after = SentDuring(*sim, 2 * FRAME_MS, CC);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "binding over after the fiftieth";
    const std::vector<Packet> data = packets_of(after);
    ASSERT_FALSE(data.empty());
    // The step that would have sent a 51st bind packet sets the chip up for data instead, and the
    // first data packet follows 1 ms later: 91 ms after the last bind packet, not 90.
    EXPECT_EQ(data[0].time, bind.back().time + FRAME_MS + 1);
    EXPECT_EQ(data[0].bytes[4] & 0x3F, 0) << "from the first hop channel";
    EXPECT_EQ(data[0].bytes[1], lo);
    const std::vector<std::string> h = Hex(after);
    EXPECT_NE(std::find(h.begin(), h.end(), "09 " + Hex(&lo, 1)), h.end()) << "the own address";
}

TEST_F(FrskyX, SequenceNumbersFollowTheStoredReturnPackets) {
    start(FrskyXModel());
    std::vector<uint8_t> seq;
    // The high digit of byte 21 is the return sequence expected next, the low one the sequence of
    // the packet itself. Packet 20 is needed because it answers stored packet 19 mod 19 = 0, which
    // resets the link again: hence the 80 at the end.
    for (const Packet &p : run_packets(21)) seq.push_back(p.bytes[21]);
    ASSERT_EQ(seq.size(), 21u);
    // Before any return packet the link asks for a reset; the first stored packet resets it, and
    // the next data packet answers with transmit sequence 0; then both count 1, 2, 3, 0.
    EXPECT_EQ(Hex(seq), "08 80 11 22 33 00 11 22 33 00 11 22 33 00 11 22 33 00 11 22 80");
}

TEST_F(FrskyX, ReturnLinkReorderBuffer) {
    start(FrskyXModel());
    after_receive(0);  // stored packet 0 reset the link: 0 is expected next, the S.Port parser waits
    // A frame (vertical speed 119) in two packets that arrive the wrong way round.
    receive(return_packet(0x2D, 0x01, {0x00, 0x00, 0x00}));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VARIO));
    EXPECT_EQ(run_packets(1).at(0).bytes[21], 0x40) << "one ahead: kept, and 0 asked for again";
    after_receive(1);  // stored packet 1 (sequence 0) comes in order and ends with the kept one
    EXPECT_EQ(run_packets(1).at(0).bytes[21], 0x21) << "0 and the kept 1 taken";

    start(FrskyXModel());
    after_receive(0);
    receive(return_packet(0x2D, 0x01, {0x00, 0x00, 0x00}));
    // Taking sequence 0 releases the kept sequence 1 in the same call, so the answer below is
    // 0x20: 2 expected next, with the transmit sequence still 0.
    receive(return_packet(0x2D, 0x00, {0x7E, 0x1A, 0x10, 0x10, 0x01, 0x77}));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VARIO], 119) << "the frame completed from the kept packet";
    EXPECT_EQ(run_packets(1).at(0).bytes[21], 0x20);

    start(FrskyXModel());
    after_receive(0);
    // The buffer reaches one packet ahead. When sequence 0 then arrives there is nothing to add to
    // it, so the frame stays incomplete and the answer asks for 1.
    receive(return_packet(0x2D, 0x02, {0x00, 0x00, 0x00}));
    receive(return_packet(0x2D, 0x00, {0x7E, 0x1A, 0x10, 0x10, 0x01, 0x77}));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_VARIO)) << "two ahead: dropped";
    EXPECT_EQ(run_packets(1).at(0).bytes[21], 0x10);
}

TEST_F(FrskyX, ReturnPacketsFailingACheckAreIgnored) {
    start(FrskyXModel());
    after_receive(0);
    const std::vector<uint8_t> good = return_packet(0xA5, 0x00, {});
    // Each copy differs from the good packet in one respect. The id and the type lie outside the
    // CRC, so those two copies still have a valid CRC and can be refused only by the id and type
    // checks; byte 9 lies inside it.
    std::vector<uint8_t> other_id = good, other_type = good, bad_crc = good, long_one = good;
    other_id[2] ^= 1;
    other_type[0] = 0x0F;
    bad_crc[9] ^= 0x10;
    long_one.push_back(0);
    // Comparing the whole record catches a change to any telemetry value, not only to those these
    // packets might carry.
    const TelemetryRecord before = Telemetry;
    for (const auto &p : {other_id, other_type, bad_crc, long_one}) receive(p);
    FRSKYX_CheckTelemetry(good.data(), 16);
    EXPECT_EQ(memcmp(&before, &Telemetry, sizeof before), 0);
    // Had one of the packets been taken as sequence 0, the high digit would be 1.
    EXPECT_EQ(run_packets(1).at(0).bytes[21], 0x80) << "the sequence numbers as they were";

    after_receive(1);
    // Stored packet 1 has already used sequence 0, so this one is out of step, yet its link byte
    // is still read. With the top bit set that byte holds the RSSI: 0xA5 without it is 0x25.
    receive(good);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x25);
}

TEST_F(FrskyX, StoredReturnPacketsFillTheTelemetryScreens) {
    start(FrskyXModel());
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_FRSKY);
    // One full cycle, so each of the 19 stored packets has been decoded once.
    run_packets(19);
    const struct {
        int id;
        int32_t value;
        const char *text;
    } expected[] = {
        {TELEM_FRSKY_RSSI, 90, "90d"},         {TELEM_FRSKY_VOLT1, 450, "4.50V"},
        {TELEM_FRSKY_VOLT2, 278, "2.78V"},     {TELEM_FRSKY_LQI, 60, "60"},
        {TELEM_FRSKY_LRSSI, -68, "-68d"},      {TELEM_FRSKY_CURRENT, 5, "0.5A"},
        {TELEM_FRSKY_ALTITUDE, 0, "0m"},       {TELEM_FRSKY_VARIO, 211, "2.11m"},
        {TELEM_FRSKY_DISCHARGE, 0, "0D"},
    };
    char buf[TELEM_STR_SIZE];
    for (const auto &e : expected) {
        EXPECT_EQ(Telemetry.value[e.id], e.value) << e.id;
        EXPECT_TRUE(TELEMETRY_IsUpdated(e.id)) << e.id;
        EXPECT_STREQ(TELEMETRY_GetValueStr(buf, e.id), e.text) << e.id;
    }
    EXPECT_EQ(Model.ground_level, 211) << "the first altitude reading";
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_FRSKY_TEMP1));

    // 0.5 A once a cycle of 19 frames: a whole mAh after five cycles.
    run_packets(19 * 5);
    // Current is in tenths of an ampere and time in milliseconds, so 36000 units make 1 mAh. Each
    // cycle adds 5 * 19 * 90 = 8550; five make 42750, which is 1 after the division.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DISCHARGE], 5 * 19 * 90 * 5 / 36000);

    // A2 follows "AD2GAIN".
    Model.proto_opts[1] = 200;
    run_packets(19);
    // The gain is in percent: the raw reading 211 gives 278 at 100 and 557 at 200.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 211 * 132 * 200 / 10000);

    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DISCHARGE], 5 * 19 * 90 * 6 / 36000);
    PROTOCOL_ResetTelemetry();
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 500);
    run_packets(19 * 4);
    // Four cycles are 34200 units, less than 1 mAh, so 0 is expected. Had the six cycles before
    // the reset still counted, ten would give 2.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DISCHARGE], 5 * 19 * 90 * 4 / 36000) << "counted again from 0";
    EXPECT_EQ(Model.ground_level, 211) << "the next altitude reading is the ground";
}

TEST_F(FrskyX, Commands) {
    start(FrskyXModel().with_id(77));
    EXPECT_EQ(FRSKYX_Cmds(PROTO_CMD_NUM_CHANNELS), 16u);
    EXPECT_EQ(FRSKYX_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS), 8u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    EXPECT_EQ(PROTOCOL_CurrentID(), 77u);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_TYPE_FRSKY);
    // Has to be checked before PROTOCOL_GetOptions(), which changes a gain of 0 to 100 as a side
    // effect. The 7 further down shows that other values are kept.
    EXPECT_EQ(Model.proto_opts[1], 0);
    EXPECT_EQ(PROTOCOL_GetOptions(), frskyx_opts);
    EXPECT_EQ(Model.proto_opts[1], 100) << "AD2GAIN repaired";
    Model.proto_opts[1] = 7;
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[1], 7);

    // The result type is unsigned, so the cast is what lets a failure compare equal to -1.
    EXPECT_EQ(static_cast<int32_t>(FRSKYX_Cmds(PROTO_CMD_DEINIT)), 1);
    EXPECT_TRUE(run_packets(3).empty()) << "the timer is stopped";
    HOST_SetChipMissing(CC2500, 1);
    EXPECT_EQ(static_cast<int32_t>(FRSKYX_Cmds(PROTO_CMD_RESET)), -1);
    // The missing chip is a setting of the host, not of the protocol, so it is put back before the
    // last reset, which has to find the chip.
    HOST_SetChipMissing(CC2500, 0);
    EXPECT_EQ(static_cast<int32_t>(FRSKYX_Cmds(PROTO_CMD_RESET)), 1);
}

}  // namespace
