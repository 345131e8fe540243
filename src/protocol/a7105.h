// The A7105 2.4 GHz transceiver on radio module 1: register access, FIFO, strobes, the chip id,
// the antenna switch on its two general-purpose pins, power and the local oscillator's base
// frequency. The chip's reset, A7105_Reset, is the board layer's (host/stubs.h); A7105_SoftReset
// is the sequence over the bus for a board without one. The driver keeps no state.
#pragma once

#include <stdint.h>

// Register numbers (datasheet names).
enum : uint8_t {
    A7105_00_MODE = 0x00,
    A7105_01_MODE_CONTROL = 0x01,
    A7105_02_CALC = 0x02,
    A7105_03_FIFOI = 0x03,
    A7105_04_FIFOII = 0x04,
    A7105_05_FIFO_DATA = 0x05,
    A7105_06_ID_DATA = 0x06,
    A7105_07_RC_OSC_I = 0x07,
    A7105_08_RC_OSC_II = 0x08,
    A7105_09_RC_OSC_III = 0x09,
    A7105_0A_CK0_PIN = 0x0A,
    A7105_0B_GPIO1_PIN1 = 0x0B,
    A7105_0C_GPIO2_PIN_II = 0x0C,
    A7105_0D_CLOCK = 0x0D,
    A7105_0E_DATA_RATE = 0x0E,
    A7105_0F_PLL_I = 0x0F,  // also the channel register
    A7105_10_PLL_II = 0x10,
    A7105_11_PLL_III = 0x11,
    A7105_12_PLL_IV = 0x12,
    A7105_13_PLL_V = 0x13,
    A7105_14_TX_I = 0x14,
    A7105_15_TX_II = 0x15,
    A7105_16_DELAY_I = 0x16,
    A7105_17_DELAY_II = 0x17,
    A7105_18_RX = 0x18,
    A7105_19_RX_GAIN_I = 0x19,
    A7105_1A_RX_GAIN_II = 0x1A,
    A7105_1B_RX_GAIN_III = 0x1B,
    A7105_1C_RX_GAIN_IV = 0x1C,
    A7105_1D_RSSI_THOLD = 0x1D,
    A7105_1E_ADC = 0x1E,
    A7105_1F_CODE_I = 0x1F,
    A7105_20_CODE_II = 0x20,
    A7105_21_CODE_III = 0x21,
    A7105_22_IF_CALIB_I = 0x22,
    A7105_23_IF_CALIB_II = 0x23,
    A7105_24_VCO_CURCAL = 0x24,
    A7105_25_VCO_SBCAL_I = 0x25,
    A7105_26_VCO_SBCAL_II = 0x26,
    A7105_27_BATTERY_DET = 0x27,
    A7105_28_TX_TEST = 0x28,
    A7105_29_RX_DEM_TEST_I = 0x29,
    A7105_2A_RX_DEM_TEST_II = 0x2A,
    A7105_2B_CPC = 0x2B,
    A7105_2C_XTAL_TEST = 0x2C,
    A7105_2D_PLL_TEST = 0x2D,
    A7105_2E_VCO_TEST_I = 0x2E,
    A7105_2F_VCO_TEST_II = 0x2F,
    A7105_30_IFAT = 0x30,
    A7105_31_RSCALE = 0x31,
    A7105_32_FILTER_TEST = 0x32,
};

enum : uint8_t { A7105_READ = 0x40 };  // register bit of a read

// Strobe commands.
enum : uint8_t {
    A7105_SLEEP = 0x80,
    A7105_IDLE = 0x90,
    A7105_STANDBY = 0xA0,
    A7105_PLL = 0xB0,
    A7105_RX = 0xC0,
    A7105_TX = 0xD0,
    A7105_RST_WRPTR = 0xE0,
    A7105_RST_RDPTR = 0xF0,
};

enum A7105Mode : uint8_t {
    A7105_MODE_IDLE = 0,
    A7105_MODE_TX = 1,
    A7105_MODE_RX = 2,
};

void A7105_WriteReg(uint8_t address, uint8_t data);
// The answer comes on the bidirectional data line.
uint8_t A7105_ReadReg(uint8_t address);
void A7105_Strobe(uint8_t command);
// Fills the FIFO (from its start), tunes to channel and transmits.
void A7105_WriteData(const uint8_t *data, uint8_t length, uint8_t channel);
// length bytes from the FIFO's start.
void A7105_ReadData(uint8_t *buffer, uint8_t length);
// The 32-bit chip id, most significant byte first.
void A7105_WriteID(uint32_t id);
// The antenna switch on GIO1 and GIO2; an unknown mode is idle.
void A7105_SetTxRxMode(uint8_t mode);
// Power index 0-7 (Model.tx_power); a higher index gives the lowest setting.
void A7105_SetPower(uint8_t power);
// A frequency offset in kHz (the protocols' "Freq Tune", -300..300) on the oscillator's base.
void A7105_AdjustLOBaseFreq(int16_t offset);
// The chip's own reset over the bus: 1 when it reads back as an A7105 afterwards.
int A7105_SoftReset(void);

// ---- Set-up shared by the A7105 protocols ---------------------------------------------------------

// The chip id the FlySky family of receivers listens to before binding.
constexpr uint32_t A7105_COMMON_ID = 0x5475C52A;

// A register table: entry r is written to register r, from register 0 upward; entries of
// A7105_SKIP are left out.
constexpr uint8_t A7105_SKIP = 0xFF;
void A7105_WriteRegisters(const uint8_t *table, uint8_t count);

// What bit 3 of [VCO_SBCAL_I] (the VCO band calibration's fault flag) means after a band step.
enum A7105BandCheck : uint8_t {
    A7105_BAND_FAULT_WHEN_SET,
    A7105_BAND_FAULT_WHEN_CLEAR,
    A7105_BAND_UNCHECKED,
};
struct A7105Calibration {
    bool set_vco_current;    // [VCO_CURCAL] = 0x13, [VCO_SBCAL_II] = 0x3B after the IF step
    bool read_vco_current;   // [VCO_CURCAL] is read with the IF step's result
    A7105BandCheck band[2];  // the band steps at channels 0x00 and 0xA0
};
// The chip's calibrations: IF filter, then the VCO band at channels 0x00 and 0xA0. Each step is
// waited for (watchdog reset first) until [CALC] reads 0, at most A7105_CALIBRATION_MS by the clock.
// 1 when every step finished in time and none reported a fault (the IF step: [IF_CALIB_I] bit 4;
// the band steps as how.band says). vco[k] is [VCO_SBCAL_I] after band step k (0 when not reached).
constexpr uint32_t A7105_CALIBRATION_MS = 500;
int A7105_Calibrate(const A7105Calibration &how, uint8_t vco[2]);

// Chip reset, watchdog reset and the protocol's chip set-up, repeated until the set-up reports
// success, at most A7105_SETUP_TRIES times: a chip that never calibrates (or a bus on which no chip
// answers) is then used as it is, so that a protocol's start always ends. 1 when a set-up succeeded.
constexpr int A7105_SETUP_TRIES = 3;
int A7105_SetUp(int (*setup)(void));
