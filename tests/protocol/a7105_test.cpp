// The A7105 driver: the exact bus frames of each call, reads answered by an emulated chip, power
// and the local oscillator's base frequency.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/tx.h"
#include "host/headless.h"
#include "protocol/a7105.h"
#include "support/chip_bus.h"

namespace {

using orvane_test::Hex;

// ChipBusTest supplies the emulated bus, expect_frames() and frames(), all tied to the A7105's
// chip select.
class A7105Driver : public orvane_test::ChipBusTest<A7105> {};

const uint8_t data[5] = {0x11, 0x22, 0x33, 0x44, 0x55};

TEST_F(A7105Driver, EachCallFramesTheBus) {
    uint8_t buf[3];
    // A read sets 0x40 in the address, so register 0x10 goes out as 50. The base frequency is
    // 4B0000 plus the offset times 2.048, cut to a whole number: 300 gives 614, or 0x266, hence 4B
    // 02 66, and -300 gives 4A FD 9A. An offset of 0 is a case of its own and writes 4B 00 02.
    expect_frames({
        {"write", [] { A7105_WriteReg(0x0B, 0x33); }, {"0B 33"}},
        {"read: the answer comes on the data line", [] { A7105_ReadReg(0x10); }, {"50 00"}},
        {"strobe", [] { A7105_Strobe(A7105_STANDBY); }, {"A0"}},
        {"packet: FIFO from its start, channel, transmit",
         [] { A7105_WriteData(data, 5, 0x2D); },
         {"E0 05 11 22 33 44 55", "0F 2D", "D0"}},
        {"read the FIFO", [&] { A7105_ReadData(buf, 3); }, {"F0", "45 00", "45 00", "45 00"}},
        {"id, most significant byte first", [] { A7105_WriteID(0x5475C52A); }, {"06 54 75 C5 2A"}},
        {"transmit mode", [] { A7105_SetTxRxMode(A7105_MODE_TX); }, {"0B 33", "0C 31"}},
        {"receive mode", [] { A7105_SetTxRxMode(A7105_MODE_RX); }, {"0B 31", "0C 33"}},
        {"idle mode", [] { A7105_SetTxRxMode(A7105_MODE_IDLE); }, {"0B 33", "0C 33"}},
        {"unknown mode is idle", [] { A7105_SetTxRxMode(5); }, {"0B 33", "0C 33"}},
        {"base frequency -300 kHz", [] { A7105_AdjustLOBaseFreq(-300); }, {"11 4A", "12 FD", "13 9A"}},
        {"base frequency +300 kHz", [] { A7105_AdjustLOBaseFreq(300); }, {"11 4B", "12 02", "13 66"}},
        {"base frequency unchanged: fraction 2", [] { A7105_AdjustLOBaseFreq(0); }, {"11 4B", "12 00", "13 02"}},
        {"base frequency -1 kHz: 2.048 steps, truncated", [] { A7105_AdjustLOBaseFreq(-1); }, {"11 4A", "12 FF", "13 FE"}},
        {"base frequency +100 kHz", [] { A7105_AdjustLOBaseFreq(100); }, {"11 4B", "12 00", "13 CC"}},
        {"own reset sequence", [] { A7105_SoftReset(); }, {"00 00", "0B 33", "0C 33", "50 00", "A0"}},
    });
}

TEST_F(A7105Driver, PowerByIndex) {
    // The last two indexes share the top setting, 1F.
    const char *expected[] = {"28 00", "28 01", "28 02", "28 04", "28 0D", "28 17", "28 1F", "28 1F"};
    for (uint8_t i = 0; i < 8; i++) {
        A7105_SetPower(i);
        // Each comparison expects a single frame, which relies on frames() handing over what was
        // sent since the last call and starting empty again.
        EXPECT_EQ(frames(), std::vector<std::string>{expected[i]}) << int(i);
    }
    A7105_SetPower(9);
    EXPECT_EQ(frames(), std::vector<std::string>{"28 00"}) << "above the table: the lowest setting";
}

TEST_F(A7105Driver, ReadsReturnTheChipsAnswers) {
    // Queued answers are used up one by one, so the fourth read finds none left. answer(), used
    // below, sets a reading that stays.
    bus.queue(A7105, A7105_READ | A7105_05_FIFO_DATA, {0xE1, 0x02, 0x7F});
    uint8_t buf[4] = {};
    A7105_ReadData(buf, 4);
    EXPECT_EQ(Hex(buf, 4), "E1 02 7F 00") << "then the loop-back bus's 0";

    // The reset counts as successful only if register 0x10 reads back 0x9E, so a silent bus, which
    // reads 0, gives 0.
    EXPECT_EQ(A7105_SoftReset(), 0) << "nothing answers";
    bus.answer(A7105, A7105_READ | A7105_10_PLL_II, 0x9E);
    EXPECT_EQ(A7105_SoftReset(), 1);
}

TEST_F(A7105Driver, RegisterTableSkipsItsGaps) {
    // The position in the table is the register's address: entries 0 and 2 are skipped, 1 and 3
    // are written. The last entry shows that a value of 0 is written like any other.
    const uint8_t table[] = {A7105_SKIP, 0x42, A7105_SKIP, 0x15, 0x00};
    A7105_WriteRegisters(table, sizeof table);
    EXPECT_EQ(frames(), (std::vector<std::string>{"01 42", "03 15", "04 00"}));
}

// Each step is waited for until [CALC] reads 0; these all finish at once. (The frames show the
// bytes sent: a read clocks out 0.)
TEST_F(A7105Driver, CalibrationStepsAndWhatMakesThemFail) {
    // Each list is one stage on the bus: start the calibration through register 02, read it back
    // once (42 00), then read the result, from 22 for the IF stage and 25 for a band. A band stage
    // first selects its channel, 00 or A0.
    const std::vector<std::string> if_step = {"02 01", "42 00", "62 00"};
    const std::vector<std::string> band0 = {"0F 00", "02 02", "42 00", "65 00"};
    const std::vector<std::string> band1 = {"0F A0", "02 02", "42 00", "65 00"};
    struct Case {
        const char *name;
        A7105Calibration how;
        uint8_t if_calib, sbcal;  // the chip's readings of [IF_CALIB_I] and [VCO_SBCAL_I]
        int result;
        std::vector<std::vector<std::string>> steps;
    };
    // The first flag makes the driver write registers 24 and 26 after the IF stage, the second
    // makes it read 24 instead. The pair at the end says, for each band, which state of the fault
    // flag fails it.
    const A7105Calibration set_fails = {true, false, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_FAULT_WHEN_SET}};
    const A7105Calibration clear_fails = {true, false, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_FAULT_WHEN_CLEAR}};
    const A7105Calibration unchecked = {false, true, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_UNCHECKED}};
    // The fault flag in the band reading is 0x08, set in 0B and clear in 03. With clear_fails, 03
    // passes the first band and fails the second, giving four stages, while 0B already fails the
    // first and stops after three.
    const Case cases[] = {
        {"all well", set_fails, 0x00, 0x03, 1, {if_step, {"24 13", "26 3B"}, band0, band1}},
        {"IF fault", set_fails, 0x10, 0x03, 0, {if_step}},
        {"band fault", set_fails, 0x00, 0x0B, 0, {if_step, {"24 13", "26 3B"}, band0}},
        {"fault flag wanted, clear", clear_fails, 0x00, 0x03, 0, {if_step, {"24 13", "26 3B"}, band0, band1}},
        {"fault flag wanted, set", clear_fails, 0x00, 0x0B, 0, {if_step, {"24 13", "26 3B"}, band0}},
        {"second band unchecked, current read", unchecked, 0x00, 0x00, 1, {if_step, {"64 00"}, band0, band1}},
    };
    for (const Case &c : cases) {
        // Answers stay in force until forgotten, so those of the case before are removed first.
        bus.forget_answers();
        bus.answer(A7105, A7105_READ | A7105_22_IF_CALIB_I, c.if_calib);
        bus.answer(A7105, A7105_READ | A7105_25_VCO_SBCAL_I, c.sbcal);
        // Filled with a value that no case expects, so the checks below also prove that an entry
        // is set to 0 when its band is not reached.
        uint8_t vco[2] = {0xEE, 0xEE};
        EXPECT_EQ(A7105_Calibrate(c.how, vco), c.result) << c.name;
        std::vector<std::string> expected;
        for (const auto &step : c.steps) expected.insert(expected.end(), step.begin(), step.end());
        EXPECT_EQ(frames(), expected) << c.name;
        // More than two stages means the first band was read, and more than three the second. The
        // reading is handed over even when it is the one that failed: 0B in the band fault case.
        EXPECT_EQ(vco[0], c.steps.size() > 2 ? c.sbcal : 0) << c.name;
        EXPECT_EQ(vco[1], c.steps.size() > 3 ? c.sbcal : 0) << c.name;
    }
}

// Counts the calls. It is global because A7105_SetUp() takes a plain function with no argument to
// carry state, and each use must set it to 0 first.
int setups;
int fails_until_third() { return ++setups == 3; }
// The comma operator counts the call and then returns 0, which stands for failure.
int always_fails() { return ++setups, 0; }

TEST_F(A7105Driver, SetUpIsTriedAFewTimesAtMost) {
    setups = 0;
    EXPECT_EQ(A7105_SetUp(fails_until_third), 1);
    // Exactly three calls: the tries end at the first success, and the limit must be at least 3
    // for this to pass.
    EXPECT_EQ(setups, 3);
    setups = 0;
    EXPECT_EQ(A7105_SetUp(always_fails), 0);
    EXPECT_EQ(setups, A7105_SETUP_TRIES);
}

}  // namespace
