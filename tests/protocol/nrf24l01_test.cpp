// The nRF24L01 driver: the bus frames of each call, power and bit-rate bits, modes, and the XN297
// and HS6200 emulations. Expected air bytes were worked out by hand from the two chips' formats
// (address order, bit reversal, whitening, CRC), not by running the driver.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/tx.h"
#include "host/headless.h"
#include "protocol/nrf24l01.h"
#include "support/chip_bus.h"
#include "support/radio.h"

namespace {

using orvane_test::Hex;

constexpr int NRF = NRF24L01;

// Runs each test on a driver that has just been initialised, with its bus traffic readable as hex
// strings. `frames()` hands over what was sent since the previous call, so a test that wants only
// later traffic calls it once and drops the result.
class Nrf24 : public orvane_test::ChipBusTest<NRF24L01> {
protected:
    void SetUp() override {
        ChipBusTest::SetUp();
        // Puts the driver's copy of the setup register at 0x0F and sends nothing on the bus, so
        // the first frames a test sees are its own.
        NRF24L01_Initialize();
    }
    // The bytes of the one payload written since the last look.
    std::string payload() {
        std::string p;
        // Picks out the frames of the write-payload command, 0xA0, and cuts off "A0 ". With
        // several such frames the last one wins; with none the result is empty. Other frames are
        // consumed as well.
        for (const std::string &f : frames())
            if (f.substr(0, 2) == "A0") p = f.substr(3);
        return p;
    }
};

// The third argument of `crc16_update` is the number of bits to process, from the top. With 0x80
// the set bit is shifted out and leaves the polynomial 0x1021; with 0x40 it only moves up to
// 0x8000.
TEST(Nrf24Bits, BitReverseAndOneCrcStep) {
    EXPECT_EQ(bit_reverse(0x01), 0x80);
    EXPECT_EQ(bit_reverse(0xE3), 0xC7);
    EXPECT_EQ(bit_reverse(0x00), 0x00);
    EXPECT_EQ(crc16_update(0xFFFF, 0x00, 8), 0xE1F0) << "one CRC-16/CCITT step";
    EXPECT_EQ(crc16_update(0x0000, 0x80, 1), 0x1021) << "one bit: the top bit shifted out feeds the polynomial";
    EXPECT_EQ(crc16_update(0x0000, 0x40, 1), 0x8000);
}

// A register write sends 0x20 plus the register number, so register 0x05 gives 25. In a read the
// FF bytes are the filler clocked out. In the mode rows, 27 70 clears the three interrupt flags by
// writing ones, and the configuration value carries power-up in 0x02 and receive in 0x01: 0E
// transmits, 0F receives, 08 is powered down.
TEST_F(Nrf24, EachCallFramesTheBus) {
    uint8_t buf[4];
    const uint8_t bytes[3] = {0xA1, 0xB2, 0xC3};
    expect_frames({
        {"write register", [] { NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x4C); }, {"25 4C"}},
        {"register number masked", [] { NRF24L01_WriteReg(0x3F, 1); }, {"3F 01"}},
        {"write several", [&] { NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, bytes, 3); }, {"30 A1 B2 C3"}},
        {"payload", [&] { NRF24L01_WritePayload(bytes, 3); }, {"A0 A1 B2 C3"}},
        {"read register", [] { NRF24L01_ReadReg(NRF24L01_07_STATUS); }, {"07 FF"}},
        {"read several", [&] { NRF24L01_ReadRegisterMulti(NRF24L01_0A_RX_ADDR_P0, buf, 2); }, {"0A FF FF"}},
        {"read payload", [&] { NRF24L01_ReadPayload(buf, 4); }, {"61 FF FF FF FF"}},
        {"flush TX", [] { NRF24L01_FlushTx(); }, {"E1"}},
        {"flush RX", [] { NRF24L01_FlushRx(); }, {"E2"}},
        {"status", [] { NRF24L01_GetStatus(); }, {"FF"}},
        {"payload width", [] { NRF24L01_GetDynamicPayloadSize(); }, {"60 FF"}},
        {"activate", [] { NRF24L01_Activate(0x73); }, {"50 73"}},
        {"transmit mode", [] { NRF24L01_SetTxRxMode(NRF24L01_MODE_TX); }, {"27 70", "20 0E"}},
        {"receive mode", [] { NRF24L01_SetTxRxMode(NRF24L01_MODE_RX); }, {"27 70", "20 0F", "27 70", "20 0F"}},
        {"idle mode", [] { NRF24L01_SetTxRxMode(NRF24L01_MODE_IDLE); }, {"20 08"}},
        {"reset", [] { EXPECT_EQ(NRF24L01_Reset(), 1); }, {"E1", "E2", "FF", "07 FF", "20 08"}},
    });
}

TEST_F(Nrf24, ReadsReturnTheChipsAnswers) {
    bus.answer(NRF, NRF24L01_07_STATUS, 0x2E);
    EXPECT_EQ(NRF24L01_ReadReg(NRF24L01_07_STATUS), 0x2E);
    bus.queue(NRF, NRF24L01_61_RX_PAYLOAD, {1, 2, 3});
    // Starts at zero, so the FF expected in the last place can only have come from the bus.
    uint8_t buf[4] = {};
    NRF24L01_ReadPayload(buf, 4);
    EXPECT_EQ(Hex(buf, 4), "01 02 03 FF") << "the loop-back answer after the queue";
    bus.queue(NRF, NRF24L01_60_R_RX_PL_WID, {12});
    EXPECT_EQ(NRF24L01_GetDynamicPayloadSize(), 12);
}

// The driver keeps the register value between calls, so the rows depend on their order. From 0x0F,
// power level 1 replaces the bits 0x06 and gives 0x0B; 250 kbps then drops 0x08 and adds 0x20,
// giving 0x23.
TEST_F(Nrf24, PowerAndBitRateShareTheSetupRegister) {
    struct Case {
        const char *name;
        std::function<void()> call;
        std::string frame;
    };
    const Case cases[] = {
        {"power index 4 is level 1", [] { NRF24L01_SetPower(4); }, "26 0B"},
        {"then 250 kbps sets 0x20 and clears 0x08, power kept", [] { NRF24L01_SetBitrate(NRF24L01_BR_250K); }, "26 23"},
        {"2 Mbps: 0x08 without 0x20", [] { NRF24L01_SetBitrate(NRF24L01_BR_2M); }, "26 0B"},
        {"1 Mbps: neither", [] { NRF24L01_SetBitrate(NRF24L01_BR_1M); }, "26 03"},
        {"index 0 is level 0", [] { NRF24L01_SetPower(0); }, "26 01"},
        {"index 2 is level 0", [] { NRF24L01_SetPower(2); }, "26 01"},
        {"index 3 is level 1", [] { NRF24L01_SetPower(3); }, "26 03"},
        {"index 5 is level 2", [] { NRF24L01_SetPower(5); }, "26 05"},
        {"index 6 is level 3", [] { NRF24L01_SetPower(6); }, "26 07"},
        {"index 7 is level 3", [] { NRF24L01_SetPower(7); }, "26 07"},
        {"an index beyond 7 is the highest level", [] { NRF24L01_SetPower(200); }, "26 07"},
    };
    for (const Case &c : cases) {
        c.call();
        EXPECT_EQ(frames(), std::vector<std::string>{c.frame}) << c.name;
    }
    // Initialising again brings the kept value back to 0x0F, whatever the rows left: 0x0F without
    // 0x08 and with 0x20 is 0x27.
    NRF24L01_Initialize();
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    EXPECT_EQ(frames(), std::vector<std::string>{"26 27"}) << "from the initial 0x0F";
}

// Register 03 receives the length less 2. The transmit address register gets a fixed preamble, not
// the address, which travels at the head of the payload instead. For three bytes the preamble
// moves up by one place, and its 0x55 leads the payload.
TEST_F(Nrf24, Xn297AddressesAndTheShiftedPreamble) {
    const uint8_t address[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
    XN297_SetTXAddr(address, 2);
    EXPECT_EQ(frames(), (std::vector<std::string>{"23 01", "30 0F 71 0C 00 00"})) << "length 2 counts as 3";
    XN297_SetTXAddr(address, 9);
    EXPECT_EQ(frames(), (std::vector<std::string>{"23 03", "30 55 0F 71 0C 00"})) << "length 9 counts as 5";
    XN297_SetTXAddr(address, 4);
    EXPECT_EQ(frames(), (std::vector<std::string>{"23 02", "30 55 0F 71 0C 00"}));

    // Receive address: byte i whitened with scramble[4 - 1 - i] for the 4-byte transmit address.
    XN297_SetRXAddr(address, 4);
    // Byte 0 is 0x01 XOR 0xEA, which is 0xEB. The fifth place, beyond the 4-byte address, is
    // filled with 0.
    EXPECT_EQ(frames(), (std::vector<std::string>{"23 02", "2A EB 49 B2 E7 00"}));
    // Without scrambling the receive address goes out as given, in the same order.
    XN297_SetScrambledMode(0);
    XN297_SetRXAddr(address, 5);
    EXPECT_EQ(frames(), (std::vector<std::string>{"23 03", "2A 01 02 03 04 05"}));
}

TEST_F(Nrf24, Xn297Payloads) {
    const uint8_t a5[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
    uint8_t d16[16];
    for (int i = 0; i < 16; i++) d16[i] = static_cast<uint8_t>(i);
    XN297_SetTXAddr(a5, 5);
    // The emulation appends its own CRC to the payload, so the chip's CRC bits are taken out of
    // 0x0E and only power-up, 0x02, is written.
    XN297_Configure(0x0E);
    EXPECT_EQ(frames(), (std::vector<std::string>{"23 03", "30 55 0F 71 0C 00", "20 02"})) << "the nRF's own CRC off";
    XN297_WritePayload(d16, 16);
    // Whitened address 05..01 and data, CRC from 0xB5D2 XOR entry 18 of the whitened table (0x8B17).
    EXPECT_EQ(payload(), "E6 B5 48 E8 84 BC 65 26 CD 8E 2C E8 F2 79 7E 4F 17 52 27 A5 FB 45 F1");

    const uint8_t a3[3] = {0xA1, 0xB2, 0xC3};
    const uint8_t d4[4] = {0x10, 0x20, 0x30, 0x40};
    XN297_SetTXAddr(a3, 3);
    XN297_SetScrambledMode(0);
    XN297_WritePayload(d4, 4);
    // With scrambling off the format is easy to read: the address from its last byte to its first,
    // then each data byte with its bits reversed, 0x10 becoming 0x08 and 0x30 becoming 0x0C.
    EXPECT_EQ(payload(), "55 C3 B2 A1 08 04 0C 02 6C 53") << "0x55 before a 3-byte address; plain xor-out table";

    const uint8_t a4[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    const uint8_t d2[2] = {0x55, 0xAA};
    XN297_SetTXAddr(a4, 4);
    XN297_SetScrambledMode(1);
    // Without bit 0x08 in the configuration no CRC is appended: four address bytes and two data
    // bytes make up the whole payload. A 4-byte address needs no leading 0x55.
    XN297_Configure(0x02);
    XN297_WritePayload(d2, 2);
    EXPECT_EQ(payload(), "37 72 F9 4B 2F E9") << "no CRC";

    uint8_t big[40] = {};
    XN297_Configure(0x0E);
    XN297_WritePayload(big, 40);
    // The 32 bytes of the FIFO hold 4 of address, 26 of data and 2 of CRC; the extra 1 is the
    // command. Each byte prints as two digits and a space, less the final space.
    EXPECT_EQ(frames().back().size(), (1 + 4 + 26 + 2) * 3u - 1) << "cut to what the FIFO holds";
}

TEST_F(Nrf24, EncodeIsTheWrittenPayloadWithoutAChip) {
    const uint8_t a5[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
    uint8_t d16[16], out[32];
    for (int i = 0; i < 16; i++) d16[i] = static_cast<uint8_t>(i);
    // Same address and data as the first packet of the payload test, so the same bytes are
    // expected here, only in a buffer. The return value is the number of bytes filled in.
    const uint8_t n = XN297_Encode(out, a5, 5, d16, 16, true, true);
    EXPECT_EQ(Hex(out, n), "E6 B5 48 E8 84 BC 65 26 CD 8E 2C E8 F2 79 7E 4F 17 52 27 A5 FB 45 F1");
    EXPECT_TRUE(bus.frames().empty());
}

// The packet id advances with each packet written and runs from 0 to 3, so the calls here depend
// on their order. The second control byte goes from C5 to 05 between the first two packets: 0x80
// is the low id bit and 0x40 the acknowledge bit.
TEST_F(Nrf24, Xn297EnhancedPackets) {
    const uint8_t a5[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t d3[3] = {0x01, 0x80, 0xFF};
    XN297_SetTXAddr(a5, 5);
    frames();
    XN297_WriteEnhancedPayload(d3, 3, 0, 15485);
    EXPECT_EQ(payload(), "B6 F5 78 C8 94 BA C5 66 72 7A 35 00") << "packet id 0, the CRC XORed with 15485";
    XN297_WriteEnhancedPayload(d3, 3, 1, 0);
    EXPECT_EQ(payload(), "B6 F5 78 C8 94 BA 05 66 72 53 DD 40") << "packet id 1, no acknowledge";

    const uint8_t a3[3] = {0x11, 0x22, 0x33};
    const uint8_t d1[1] = {0x5A};
    XN297_SetTXAddr(a3, 3);
    XN297_WriteEnhancedPayload(d1, 1, 0, 0);  // id 2
    XN297_WriteEnhancedPayload(d1, 1, 0, 0);  // id 3
    // Drops the frames of ids 2 and 3, which were sent only to move the id on.
    frames();
    XN297_WriteEnhancedPayload(d1, 1, 0, 0);
    EXPECT_EQ(payload(), "55 D0 93 5A E8 93 19 7D 80") << "the id wraps to 0";
    XN297_WriteEnhancedPayload(d1, 0, 0, 0);
    EXPECT_TRUE(frames().empty()) << "nothing to send";
}

TEST_F(Nrf24, Xn297ReadsUndoReversalAndWhitening) {
    const uint8_t a5[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    // Reading depends on this call: the address length, 5, decides where in the scramble table the
    // payload's whitening begins.
    XN297_SetTXAddr(a5, 5);
    // Whitened, bit-reversed 01 80 FF: reverse(01 80 FF) XOR scramble[5..7].
    bus.queue(NRF, NRF24L01_61_RX_PAYLOAD, {0x80 ^ 0xBC, 0x01 ^ 0xE5, 0xFF ^ 0x66});
    uint8_t p[3];
    XN297_ReadPayload(p, 3);
    EXPECT_EQ(Hex(p, 3), "01 80 FF");

    // An enhanced packet as received after the address: control byte, then the payload bits.
    const std::vector<uint8_t> sent = {0xBA, 0xC5, 0x66, 0x72, 0x7A};
    bus.queue(NRF, NRF24L01_61_RX_PAYLOAD, sent);
    EXPECT_EQ(XN297_ReadEnhancedPayload(p, 3), 3) << "the length field";
    EXPECT_EQ(Hex(p, 3), "01 80 FF");
    frames();
    uint8_t big[40];
    // The bus has only its loop-back answer left, so the return value says nothing here; the test
    // looks at how much was read.
    XN297_ReadEnhancedPayload(big, 40);
    EXPECT_EQ(frames().back().size(), 31u * 3 - 1) << "28 payload bytes at most after a 5-byte address: 30 read";
}

// The preamble depends on bit 7 of the last address byte used: 0xC5 has it and gives 0x55, 0x44
// does not and gives 0xAA. The payload holds the address reversed, its first byte twice more, then
// a control byte of length times 4 plus packet id: 3 bytes with id 0 give 0C, 1 byte with id 1
// gives 05.
TEST_F(Nrf24, Hs6200Packets) {
    const uint8_t a5[5] = {0x11, 0x22, 0x33, 0x44, 0xC5};
    const uint8_t d3[3] = {0x01, 0x02, 0x03};
    HS6200_SetTXAddr(a5, 5);
    HS6200_Configure(0x0E);
    EXPECT_EQ(frames(), (std::vector<std::string>{"30 55 55 55 55 55", "20 02"})) << "address byte 4 has bit 7: 0x55";
    HS6200_WritePayload(d3, 3);
    EXPECT_EQ(payload(), "C5 44 33 22 11 11 11 0C C0 FB 9C 03 EF 00");

    // Has four bytes although length 3 is passed below, because the driver counts that as 4 and
    // reads them.
    const uint8_t a4[4] = {0x11, 0x22, 0x33, 0x44};
    const uint8_t d1[1] = {0xFF};
    HS6200_SetTXAddr(a4, 3);
    EXPECT_EQ(frames(), std::vector<std::string>{"30 AA AA AA AA AA"}) << "length 3 counts as 4";
    HS6200_WritePayload(d1, 1);
    EXPECT_EQ(payload(), "44 33 22 11 11 11 05 BF 87 29 00") << "packet id 1";

    uint8_t big[20] = {};
    HS6200_WritePayload(big, 20);
    EXPECT_EQ(frames().back().size(), (4 + 2 + 1 + 15 + 1 + 2 + 1) * 3u - 1) << "15 bytes at most";
    HS6200_WritePayload(big, 0);
    EXPECT_TRUE(frames().empty());
}

}  // namespace
