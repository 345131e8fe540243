// The CYRF6936 driver: the exact bus frames of each call, reads answered by an emulated chip, the
// antenna wirings and the channel survey.
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/tx.h"
#include "host/headless.h"
#include "host/stubs.h"
#include "protocol/cyrf6936.h"
#include "support/chip_bus.h"

namespace {

using orvane_test::Hex;

constexpr int CYRF = CYRF6936;

class Cyrf : public orvane_test::ChipBusTest<CYRF> {};

// Each byte is its index times 0x11, so a frame shows which part of the array was sent: sixteen +
// 8 has to start with 88.
const uint8_t sixteen[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

TEST_F(Cyrf, EachCallFramesTheBus) {
    uint8_t buf[16];
    // Bit 7 of the header marks a write here, the reverse of the CC2500: register 0x12 is written
    // as 92, register 0x13 is read as 13. Values of several bytes go out low byte first, so
    // preamble 0x333304 becomes 04 33 33. A packet sends its length, then 40 to register 02, then
    // the data, and 80 to register 02 last.
    expect_frames({
        {"write", [] { CYRF_WriteRegister(0x12, 0x34); }, {"92 34"}},
        {"read", [] { CYRF_ReadRegister(0x13); }, {"13 00"}},
        {"read several", [&] { CYRF_ReadDataPacketLen(buf, 4); }, {"21 00 00 00 00"}},
        {"channel", [] { CYRF_ConfigRFChannel(0x45); }, {"80 45"}},
        {"CRC seed, low byte first", [] { CYRF_ConfigCRCSeed(0x1234); }, {"95 34", "96 12"}},
        {"SOP code", [] { CYRF_ConfigSOPCode(sixteen); }, {"A2 00 11 22 33 44 55 66 77"}},
        {"data code", [] { CYRF_ConfigDataCode(sixteen + 8, 8); }, {"A3 88 99 AA BB CC DD EE FF"}},
        {"preamble", [] { CYRF_WritePreamble(0x333304); }, {"A4 04 33 33"}},
        {"start receive", [] { CYRF_StartReceive(); }, {"85 80"}},
        {"packet",
         [] { CYRF_WriteDataPacket(sixteen); },
         {"81 10", "82 40", "A0 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF", "82 80"}},
        {"short packet", [] { CYRF_WriteDataPacketLen(sixteen, 3); }, {"81 03", "82 40", "A0 00 11 22", "82 80"}},
        {"power: only the low three bits", [] { CYRF_SetPower(9); }, {"03 00", "83 01"}},
        {"transmit mode", [] { CYRF_SetTxRxMode(CYRF_MODE_TX); }, {"8F 28", "8E 80"}},
        {"receive mode", [] { CYRF_SetTxRxMode(CYRF_MODE_RX); }, {"8F 2C", "8E 20"}},
        {"idle mode", [] { CYRF_SetTxRxMode(CYRF_MODE_IDLE); }, {"8F 24", "8E 00"}},
        {"unknown mode is idle", [] { CYRF_SetTxRxMode(7); }, {"8F 24", "8E 00"}},
        {"RSSI", [] { CYRF_ReadRSSI(0); }, {"13 00"}},
        {"RSSI after a dummy read", [] { CYRF_ReadRSSI(1); }, {"13 00", "13 00"}},
        {"manufacturer id", [&] { CYRF_GetMfgData(buf); }, {"A5 FF", "25 00 00 00 00 00 00", "A5 00"}},
    });
}

TEST_F(Cyrf, ReadsReturnTheChipsAnswers) {
    bus.answer(CYRF, CYRF_09_RX_COUNT, 0x10);
    EXPECT_EQ(CYRF_ReadRegister(CYRF_09_RX_COUNT), 0x10);

    bus.queue(CYRF, CYRF_21_RX_BUFFER, {1, 2, 3});
    uint8_t buf[4] = {};
    CYRF_ReadDataPacketLen(buf, 4);
    EXPECT_EQ(Hex(buf, 4), "01 02 03 00");

    // The power call reads the register, replaces the low three bits and writes it back: 0x2E
    // without them is 0x28, and 9 & 7 adds 1, which gives 0x29.
    bus.answer(CYRF, CYRF_03_TX_CFG, 0x2E);
    // Drops the frames of the reads above, so that the next comparison sees the power call alone.
    frames();
    CYRF_SetPower(9);
    EXPECT_EQ(frames(), (std::vector<std::string>{"03 00", "83 29"})) << "bits 3-7 of 0x2E kept";

    // The seven answers are used up in order: 0x85 has bit 7 set, so 0x07 is read after it; 0x45
    // loses bit 6 and gives 5; 0x9F is the dummy and 0x1E the result; 0x83 again leads to a second
    // reading, 0x03.
    bus.queue(CYRF, CYRF_13_RSSI, {0x85, 0x07, 0x45, 0x9F, 0x1E, 0x83, 0x03});
    EXPECT_EQ(CYRF_ReadRSSI(0), 7) << "a start of packet: read again";
    EXPECT_EQ(CYRF_ReadRSSI(0), 5);
    EXPECT_EQ(CYRF_ReadRSSI(1), 0x1E) << "the dummy read is discarded";
    EXPECT_EQ(CYRF_ReadRSSI(0), 3);

    bus.queue(CYRF, CYRF_25_MFG_ID, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
    uint8_t mfg[6];
    CYRF_GetMfgData(mfg);
    EXPECT_EQ(Hex(mfg, 6), "A1 B2 C3 D4 E5 F6");
}

TEST_F(Cyrf, SendCompletionFaultsAndReceivedPackets) {
    EXPECT_EQ(CYRF_WaitTxDone(20), 0);
    EXPECT_EQ(frames(), std::vector<std::string>(20, "04 00")) << "the loop-back bus never completes: 20 reads";
    // 0x20 alone does not end the wait; bit 0x02 in the third reading does. The whole status comes
    // back, not just that bit, and the fourth answer stays unread.
    bus.queue(CYRF, CYRF_04_TX_IRQ_STATUS, {0x00, 0x20, 0x22, 0x00});
    EXPECT_EQ(CYRF_WaitTxDone(20), 0x22);
    EXPECT_EQ(frames().size(), 3u) << "stops at completion";

    struct Fault {
        uint8_t status, tx_ctrl;
        bool fault;
    };
    // A fault is 0x20 without the completion bit 0x02, or bit 7 still set in TX_CTRL even though
    // the status reports completion.
    const Fault faults[] = {{0x20, 0, true}, {0x22, 0, false}, {0x02, 0x80, true}, {0x00, 0x00, false}};
    for (const Fault &f : faults) {
        bus.queue(CYRF, CYRF_02_TX_CTRL, {f.tx_ctrl});
        EXPECT_EQ(CYRF_TxFault(f.status), f.fault) << int(f.status) << " " << int(f.tx_ctrl);
        // An answer the call did not read would otherwise be served to the next row.
        bus.forget_answers();
    }
    frames();

    struct Receive {
        const char *name;
        std::vector<uint8_t> status;
        uint8_t count;
        int got;
        const char *packet;
        std::vector<std::string> frames;
    };
    // Two bytes more than the packet buffer holds, so that reading past 16 would be noticed.
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The status must show completion twice before register 07 is written and the count is read.
    // The count is then limited to the buffer size: 200 becomes 16.
    const Receive cases[] = {
        {"complete, read twice", {0x02, 0x02}, 3, 3, "01 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00",
         {"07 00", "07 00", "87 80", "09 00", "21 00 00 00"}},
        {"the second reading shows an error", {0x02, 0x01}, 3, 0, "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE",
         {"07 00", "07 00"}},
        {"nothing complete", {0x00}, 3, 0, "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE", {"07 00"}},
        {"a count beyond the buffer reads one packet", {0x02, 0x02}, 200, 16,
         "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10", {"07 00", "07 00", "87 80", "09 00",
                                                              "21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
    };
    for (const Receive &r : cases) {
        bus.queue(CYRF, CYRF_07_RX_IRQ_STATUS, r.status);
        bus.queue(CYRF, CYRF_09_RX_COUNT, {r.count});
        bus.queue(CYRF, CYRF_21_RX_BUFFER, bytes);
        uint8_t packet[16];
        // The fill tells untouched bytes from cleared ones: a failed call leaves EE everywhere,
        // while a packet of 3 bytes has the other 13 set to 00.
        memset(packet, 0xEE, sizeof packet);
        EXPECT_EQ(CYRF_ReadReceivedPacket(packet, sizeof packet), r.got) << r.name;
        EXPECT_EQ(Hex(packet, 16), r.packet) << r.name;
        EXPECT_EQ(frames(), r.frames) << r.name;
        bus.forget_answers();
    }
}

TEST_F(Cyrf, TransmitterIdGivesTheIdentityWithoutBusTraffic) {
    Transmitter.txid = 0x12345678;
    uint8_t mfg[6], serial[6];
    CYRF_GetMfgData(mfg);
    MCU_SerialNumber(serial, 6);
    // Compared with MCU_SerialNumber instead of fixed bytes, so the test does not depend on how
    // the identity is formed.
    EXPECT_EQ(Hex(mfg, 6), Hex(serial, 6));
    EXPECT_TRUE(bus.frames().empty());
}

TEST_F(Cyrf, AntennaWirings) {
    struct Case {
        const char *name;
        uint32_t port;
        uint32_t pin;
        uint8_t mode;
        std::vector<std::string> frames;
    };
    // On PORT_SWITCH the bits above the low byte of the pin choose the wiring: 0x1FF acts like
    // 0x100 and 0x204 like 0x200, while 0x300 falls back to the standard. The first wiring drives
    // register 0D instead of 0E; the second exchanges the transmit and receive values of 0E.
    const Case cases[] = {
        {"AWA24S transmit", PORT_SWITCH, 0x100, CYRF_MODE_TX, {"8F 28", "8D 40"}},
        {"AWA24S receive", PORT_SWITCH, 0x100, CYRF_MODE_RX, {"8F 2C", "8D 00"}},
        {"AWA24S idle", PORT_SWITCH, 0x1FF, CYRF_MODE_IDLE, {"8F 24", "8D 00"}},
        {"BUYCHINA transmit", PORT_SWITCH, 0x200, CYRF_MODE_TX, {"8F 28", "8E 20"}},
        {"BUYCHINA receive", PORT_SWITCH, 0x200, CYRF_MODE_RX, {"8F 2C", "8E 80"}},
        {"BUYCHINA idle", PORT_SWITCH, 0x204, CYRF_MODE_IDLE, {"8F 24", "8E 00"}},
        {"other switch line: standard", PORT_SWITCH, 0x300, CYRF_MODE_TX, {"8F 28", "8E 80"}},
        {"processor pin 0x100: standard", PORT_B, 0x100, CYRF_MODE_TX, {"8F 28", "8E 80"}},
    };
    for (const Case &c : cases) {
        Transmitter.module_enable_pin[CYRF6936] = {c.port, c.pin};
        CYRF_SetTxRxMode(c.mode);
        EXPECT_EQ(frames(), c.frames) << c.name;
    }
}

TEST_F(Cyrf, SurveyOnTheLoopBackBusSpacesFromTheLowestChannel) {
    struct Case {
        uint8_t count, spacing, lowest, highest;
        std::vector<uint8_t> channels;
    };
    // Every level reads 0 here, so each tie goes to the lowest channel still free. In the last
    // row, 77 also blocks 78 and 79, and 80 itself is out of range.
    const Case cases[] = {
        {3, 4, 4, 80, {4, 8, 12}},
        {3, 4, 0, 80, {4, 8, 12}},  // lowest clamped to 4
        {4, 10, 40, 90, {40, 50, 60, 70}},
        {2, 4, 77, 80, {77, 77}},  // nothing unmarked is left: lowest again
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> got(c.count, 0xAA);
        CYRF_FindBestChannels(got.data(), c.count, c.spacing, c.lowest, c.highest);
        EXPECT_EQ(got, c.channels) << int(c.lowest) << ".." << int(c.highest);
    }
}

TEST_F(Cyrf, SurveyPicksTheQuietestChannelsApart) {
    // A started receiver ([RX_CTRL] bit 7) needs no restart: one level reading per channel.
    auto survey = [&](std::vector<uint8_t> levels, uint8_t lowest, uint8_t highest) {
        bus.forget_answers();
        bus.answer(CYRF, CYRF_05_RX_CTRL, 0x80);
        // The queue is consumed from channel 0 upwards, one answer per channel, so levels[n] is
        // the level of channel n even when the range starts at 4.
        bus.queue(CYRF, CYRF_13_RSSI, levels);
        std::vector<uint8_t> got(3);
        CYRF_FindBestChannels(got.data(), 3, 4, lowest, highest);
        return got;
    };
    std::vector<uint8_t> levels(80, 20);
    levels[30] = 1;
    levels[33] = 2;  // within 4 above 30
    levels[26] = 2;  // 4 below 30
    levels[34] = 3;
    levels[25] = 4;  // 5 below 30
    // A chosen channel blocks itself, the 4 below and the 3 above: 30 rules out 26 to 33, so 34
    // and 25 remain possible although 26 and 33 are quieter.
    EXPECT_EQ(survey(levels, 4, 80), (std::vector<uint8_t>{30, 34, 25}));

    std::vector<uint8_t> ties(80, 9);
    // 0x81 counts as level 1 without the second reading that CYRF_ReadRSSI makes; a further read
    // would shift the queue and move the 0 away from channel 79.
    ties[60] = ties[61] = ties[70] = 0x81;  // the start-of-packet bit is not part of the level
    ties[79] = 0;
    EXPECT_EQ(survey(ties, 4, 90), (std::vector<uint8_t>{79, 60, 70})) << "up to channel 79";
    EXPECT_EQ(survey(ties, 4, 79), (std::vector<uint8_t>{60, 70, 4})) << "highest itself is not surveyed";
}

TEST_F(Cyrf, SurveyBusTraffic) {
    uint8_t ch[3];
    CYRF_FindBestChannels(ch, 3, 4, 4, 80);
    const std::vector<std::string> f = frames();
    // Four frames of setup (CRC seed 0, receive mode), five for each of the 80 channels, and two
    // that switch to transmit. RX_CTRL reads 00, so each channel restarts the receiver and takes a
    // dummy level first. A failed size check stops the test before the indexing below.
    ASSERT_EQ(f.size(), 4u + 80 * 5 + 2);
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 9),
              (std::vector<std::string>{"95 00", "96 00", "8F 2C", "8E 20", "80 00", "05 00", "85 80", "13 00", "13 00"}));
    EXPECT_EQ(f[4 + 79 * 5], "80 4F");
    EXPECT_EQ(std::vector<std::string>(f.end() - 2, f.end()), (std::vector<std::string>{"8F 28", "8E 80"}));
}

}  // namespace
