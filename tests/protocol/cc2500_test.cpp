// The CC2500 driver: the exact bus frames of each call, reads answered by an emulated chip, power
// and the two wirings of the antenna switch.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/tx.h"
#include "host/headless.h"
#include "protocol/cc2500.h"
#include "support/chip_bus.h"

namespace {

using orvane_test::Hex;

// frames() returns what the driver has sent since the last call and then starts afresh. It records
// the bytes sent, not the chip's answers, so a read shows 00 after its header.
class CC2500Driver : public orvane_test::ChipBusTest<CC2500> {};

const uint8_t data[4] = {0x03, 0xAA, 0xBB, 0xCC};

TEST_F(CC2500Driver, EachCallFramesTheBus) {
    uint8_t buf[3];
    // The header is the register number plus 0x80 for a read and 0x40 for a burst: 0x23 goes out
    // as 0x63 to write several bytes and as 0xE3 to read them.
    expect_frames({
        {"write", [] { CC2500_WriteReg(CC2500_0A_CHANNR, 0x5C); }, {"0A 5C"}},
        {"read", [] { CC2500_ReadReg(CC2500_0E_FREQ1); }, {"8E 00"}},
        {"status register: burst bit", [] { CC2500_ReadReg(CC2500_BURST | CC2500_3B_RXBYTES); }, {"FB 00"}},
        {"burst write", [] { CC2500_WriteRegisterMulti(CC2500_23_FSCAL3, data, 3); }, {"63 03 AA BB"}},
        {"burst read", [&] { CC2500_ReadRegisterMulti(CC2500_23_FSCAL3, buf, 3); }, {"E3 00 00 00"}},
        {"strobe", [] { CC2500_Strobe(CC2500_SIDLE); }, {"36"}},
        {"packet: flush, FIFO, transmit", [] { CC2500_WriteData(data, 4); }, {"3B", "7F 03 AA BB CC", "35"}},
        {"read the FIFO", [&] { CC2500_ReadData(buf, 2); }, {"FF 00 00"}},
        {"power index 9 counts as 7", [] { CC2500_SetPower(9); }, {"3E FF"}},
        {"own reset sequence", [] { CC2500_SoftReset(); }, {"30", "02 2F", "00 2F", "8E 00"}},
    });
}

TEST_F(CC2500Driver, PowerByIndex) {
    // The values do not rise with the index (0xA0 is followed by 0x46), so they are listed and not
    // computed.
    const char *expected[] = {"3E 60", "3E A0", "3E 46", "3E 57", "3E 97", "3E E7", "3E FE", "3E FF"};
    for (uint8_t i = 0; i < 8; i++) {
        CC2500_SetPower(i);
        EXPECT_EQ(frames(), std::vector<std::string>{expected[i]}) << int(i);
    }
}

TEST_F(CC2500Driver, AntennaSwitchByConfigurationValue) {
    struct Case {
        const char *name;
        uint8_t config;
        uint8_t mode;
        std::vector<std::string> frames;
    };
    // The register that gets 0x2F is written before the one that gets 0x6F, so switching between
    // transmit and receive never leaves 0x6F in both.
    const Case cases[] = {
        {"transmit", 0, CC2500_MODE_TX, {"00 2F", "02 6F"}},
        {"receive", 0, CC2500_MODE_RX, {"02 2F", "00 6F"}},
        {"idle", 0, CC2500_MODE_IDLE, {"02 2F", "00 2F"}},
        {"unknown mode is idle", 0, 3, {"02 2F", "00 2F"}},
        {"swapped: transmit", 1, CC2500_MODE_TX, {"02 2F", "00 6F"}},
        {"swapped: receive", 1, CC2500_MODE_RX, {"00 2F", "02 6F"}},
        {"swapped: idle", 1, CC2500_MODE_IDLE, {"00 2F", "02 2F"}},
        {"another value: as wired normally", 2, CC2500_MODE_TX, {"00 2F", "02 6F"}},
    };
    for (const Case &c : cases) {
        Transmitter.module_config[CC2500] = c.config;
        CC2500_SetTxRxMode(c.mode);
        EXPECT_EQ(frames(), c.frames) << c.name;
    }
}

TEST_F(CC2500Driver, ReadsReturnTheChipsAnswers) {
    // Answers are keyed by the whole header byte, 0xFF here. Two are queued for three reads, so
    // the last byte is 00.
    bus.queue(CC2500, CC2500_READ | CC2500_BURST | CC2500_3F_FIFO, {0x0E, 0x5A});
    uint8_t buf[3] = {};
    CC2500_ReadData(buf, 3);
    EXPECT_EQ(Hex(buf, 3), "0E 5A 00");

    EXPECT_EQ(CC2500_SoftReset(), 0) << "nothing answers";
    // The result hangs on the last frame of the reset, the FREQ1 read: 0 there gives 0, 0xC4 gives
    // 1.
    bus.answer(CC2500, CC2500_READ | CC2500_0E_FREQ1, 0xC4);
    EXPECT_EQ(CC2500_SoftReset(), 1);
}

}  // namespace
