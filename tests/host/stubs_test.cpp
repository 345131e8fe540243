/*
 * Pins down what the host build answers in place of the transmitter hardware: pin texts and names,
 * the serial number, the transmitter's name, fixed device replies, directory listing and file
 * blanking. Most tests pass their input through the global Transmitter record or a caller's buffer
 * and compare the result exactly. The fixture resets the simulation first, so changes to
 * Transmitter in one test do not reach the next. The file tests work on a temporary card and reach
 * it through real host paths.
 */
#include "host/stubs.h"

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>

#include "config/tx.h"
#include "host/fs.h"
#include "host/headless.h"
#include "host/power.h"
#include "support/sim.h"

namespace {

class Stubs : public ::testing::Test {
protected:
    void SetUp() override { SIM_Reset(); }
};

TEST_F(Stubs, PinTexts) {
    struct Case {
        const char *text;
        int result;  // for a module's chip-select record
        uint32_t port, pin;
    };
    // For ports A to G the number becomes a one-bit mask, so b12 gives 1 << 12 = 4096 and e15
    // gives 0x8000. For F and S the number is read as hexadecimal and kept as it is: F1f gives
    // 0x1f, s3 gives 3.
    const Case cases[] = {
        {"b12", 1, PORT_B, 4096},   {"B12", 1, PORT_B, 4096}, {"A0", 1, PORT_A, 1},
        {"e15", 1, PORT_E, 0x8000}, {"G3", 1, PORT_G, 8},     {"F1f", 1, PORT_SWITCH, 0x1f},
        {"s3", 1, PORT_SWITCH, 3},  {"None", 1, 0, 0},        {"none", 1, 0, 0},
    };
    for (const Case &c : cases) {
        mcu_pin &pin = Transmitter.module_enable_pin[CC2500];
        // The junk values show that every accepted text writes both fields; without them "none"
        // could pass by leaving an already empty pin alone.
        pin = {0x1234, 0x5678};
        EXPECT_EQ(MCU_SetPin(&pin, c.text), c.result) << c.text;
        EXPECT_EQ(pin.port, c.port) << c.text;
        EXPECT_EQ(pin.pin, c.pin) << c.text;
    }
    // Pin numbers past what 32 bits hold are refused, never wrapped onto a pin.
    for (const char *bad : {"c16", "X3", "", "q", "b4294967308", "b-4294967284", "F100000000"}) {
        // b4294967308 is 2^32 + 12 and b-4294967284 is 12 - 2^32, so 32-bit truncation would turn
        // both into B12. F100000000 is 2^32 in hexadecimal and would become 0. c16 is one past the
        // last bit of a port.
        mcu_pin &pin = Transmitter.module_enable_pin[A7105];
        EXPECT_EQ(MCU_SetPin(&pin, bad), 0) << bad;
    }
}

TEST_F(Stubs, OnlyModuleChipSelectsAreAccepted) {
    // The answer depends on which record is passed as well as on the text: a good pin for the
    // MULTIMOD slot is stored, 1 << 5 = 32, and yet answered with 0.
    mcu_pin &multimod = Transmitter.module_enable_pin[MULTIMOD];
    EXPECT_EQ(MCU_SetPin(&multimod, "C5"), 0);
    EXPECT_EQ(multimod.port, PORT_C) << "stored although not accepted";
    EXPECT_EQ(multimod.pin, 32u);
    mcu_pin other{};
    EXPECT_EQ(MCU_SetPin(&other, "none"), 1) << "None is always accepted";
}

TEST_F(Stubs, PinNames) {
    struct Case {
        mcu_pin pin;
        const char *name;
    };
    // A name needs a known port and exactly one set bit, whose index is printed: 0x8000 is bit 15,
    // giving G15. The value 3 has two bits set, so it has no name.
    const Case cases[] = {
        {{PORT_B, 4096}, "B12"}, {{PORT_A, 1}, "A0"},     {{PORT_G, 0x8000}, "G15"},
        {{PORT_SWITCH, 4}, "F2"}, {{0, 0}, "None"},       {{PORT_C, 3}, "None"},
        {{0x12345678, 2}, "None"},
    };
    for (const Case &c : cases) {
        char buf[8] = {};
        EXPECT_STREQ(MCU_GetPinName(buf, &c.pin), c.name);
    }
}

TEST_F(Stubs, DefaultModulePins) {
    MCU_InitModules();
    EXPECT_EQ(Transmitter.module_enable_pin[CYRF6936].port, PORT_B);
    EXPECT_EQ(Transmitter.module_enable_pin[CYRF6936].pin, 4096u);
    EXPECT_EQ(Transmitter.module_has_pa, 1);
}

TEST_F(Stubs, SerialNumberFollowsTheTransmitterId) {
    const uint8_t fallback[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    uint8_t buf[16];
    Transmitter.txid = 0;
    // The return value is the number of bytes written, which stops at 12 even when the buffer has
    // room for 16.
    EXPECT_EQ(MCU_SerialNumber(buf, sizeof buf), 12);
    EXPECT_EQ(memcmp(buf, fallback, 12), 0);

    // Clearing first lets buf[4] prove that a request for 4 bytes writes no fifth one.
    memset(buf, 0, sizeof buf);
    EXPECT_EQ(MCU_SerialNumber(buf, 4), 4);
    EXPECT_EQ(memcmp(buf, fallback, 4), 0);
    EXPECT_EQ(buf[4], 0);

    Transmitter.txid = 0x1234abcd;
    uint8_t a[12], b[12];
    MCU_SerialNumber(a, 12);
    MCU_SerialNumber(b, 12);
    EXPECT_EQ(memcmp(a, b, 12), 0) << "the same id always gives the same serial number";
    EXPECT_NE(memcmp(a, fallback, 12), 0);
    // The two ids differ only in their lowest bits, so even neighbouring ids must give different
    // serial numbers.
    Transmitter.txid = 0x1234abce;
    MCU_SerialNumber(b, 12);
    EXPECT_NE(memcmp(a, b, 12), 0);
}

TEST_F(Stubs, TxName) {
    char buf[16];
    char *end = TxName(buf, sizeof buf);
    EXPECT_STREQ(buf, "K7ZR-Emu");
    EXPECT_EQ(end, buf + 8);
    // The size counts the terminator: 5 leaves room for four characters, and the returned pointer
    // stands on the terminator, ready for appending.
    end = TxName(buf, 5);
    EXPECT_STREQ(buf, "K7ZR");
    EXPECT_EQ(end, buf + 4);
}

TEST_F(Stubs, FixedAnswers) {
    EXPECT_EQ(PROTOSPI_xfer(0x5a), 0x5a);
    EXPECT_EQ(PROTOSPI_read3wire(), 0);
    EXPECT_EQ(PWR_ReadVoltage(), 8400);
    EXPECT_EQ(VIDEO_GetStandard(), 254);
    EXPECT_EQ(SPIFlash_ReadID(), 0x12345678u);
    EXPECT_EQ(ReadFlashID(), 0u);
    EXPECT_EQ(HID_Write(nullptr, 9), 9);
    EXPECT_EQ(SPI_ConfigSwitch(0x0f, 0), 1);
    EXPECT_EQ(SPI_ProtoGetPinConfig(3, 1), 0);
    EXPECT_EQ(CYRF_Reset(), 1);
    EXPECT_EQ(A7105_Reset(), 1);
    EXPECT_EQ(CC2500_Reset(), 1);
    // The zero ends the pulse list. The call has no result to compare; it only has to return.
    volatile uint16_t pulses[] = {1000, 1500, 0};
    PPM_Enable(400, pulses);
}

TEST_F(Stubs, DirectoryNamesAreCutTo12Characters) {
    orvane_test::Card card;
    card.write("dir/averyverylongname.ini", "");
    card.write("dir/short.ini", "");
    ASSERT_EQ(FS_OpenDir(card.file("dir").c_str()), 1);
    std::set<std::string> names;
    // Twelve characters plus the terminator, the longest name FS_ReadDir is expected to store.
    char name[13];
    while (FS_ReadDir(name)) names.insert(name);
    FS_CloseDir();
    // A set is compared because the host may list a directory in any order. The cut takes the
    // extension too when the name is long.
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "averyverylon", "short.ini"}));
    EXPECT_EQ(FS_OpenDir(card.file("nothing").c_str()), 0);
    // After a failed open, reading must report the end and not go on with the directory closed
    // before.
    EXPECT_EQ(FS_ReadDir(name), 0);
}

TEST_F(Stubs, FemptyKeepsTheSizeAndZeroesTheContents) {
    orvane_test::Card card;
    card.write("datalog.bin", std::string(1000, 'x'));
    FILE *f = fopen(card.file("datalog.bin").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // Starting away from the beginning shows that the whole file is zeroed: writing from the
    // current position would leave the first 300 bytes as 'x'.
    fseek(f, 300, SEEK_SET);
    fempty(f);
    EXPECT_EQ(ftell(f), 0);
    // Closing flushes the stream, so the zeroes are on disk before card.read opens the file again.
    fclose(f);
    EXPECT_EQ(card.read("datalog.bin"), std::string(1000, '\0'));
}

}  // namespace
