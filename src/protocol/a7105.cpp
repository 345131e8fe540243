/*
 * Talks to the A7105 over the protocol SPI bus, where chip select low to high frames one command.
 * The register, strobe and FIFO functions build on that framing, and the tuning, antenna and
 * calibration functions build on them. A7105_SetUp resets the chip and runs a protocol's own
 * set-up, which can load a register table and then call A7105_Calibrate. No chip state is
 * remembered here, so callers must keep the order of calls.
 */
#include "protocol/a7105.h"

#include "host/clock.h"
#include "host/stubs.h"
#include "protocol/protocol.h"

namespace {
// [TX_TEST] by power index: PA current x 8 + bias.
constexpr uint8_t power_table[8] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F};
constexpr uint8_t POWER_ABOVE_TABLE = 0x00;

// [GPIO1_PIN1] and [GPIO2_PIN_II] by mode (idle, transmit, receive): the antenna switch's lines.
constexpr uint8_t gio1[] = {0x33, 0x33, 0x31};
constexpr uint8_t gio2[] = {0x33, 0x31, 0x33};

// [PLL_III] selects the side of the base frequency; [PLL_IV]-[PLL_V] hold the fraction.
constexpr uint8_t PLL3_BELOW = 0x4A;
constexpr uint8_t PLL3_ABOVE = 0x4B;
constexpr uint16_t FRACTION_AT_ZERO = 2;
constexpr int32_t FRACTION_PER_MHZ = 2048;

constexpr uint8_t ID_AFTER_RESET = 0x9E;  // [PLL_II] after a reset

// Calibration: [CALC] starts a step and reads 0 once it is done.
constexpr uint8_t CALC_IF = 0x01;
constexpr uint8_t CALC_VCO_BAND = 0x02;
constexpr uint8_t IF_CALIB_FAULT = 0x10;
constexpr uint8_t VCO_BAND_FAULT = 0x08;
constexpr uint8_t VCO_CURRENT = 0x13;
constexpr uint8_t VCO_BAND_SETTING = 0x3B;
constexpr uint8_t band_channels[2] = {0x00, 0xA0};

void CS_LO() { PROTO_CS_LO(A7105); }
void CS_HI() { PROTO_CS_HI(A7105); }

// Waits for the calibration step under way; false when it does not finish in time.
bool calibration_done() {
    // The wait can last 500 ms, so it starts with a fresh watchdog period. The unsigned
    // subtraction below stays right when the millisecond clock wraps.
    CLOCK_ResetWatchdog();
    const uint32_t start = CLOCK_getms();
    for (;;) {
        if (!A7105_ReadReg(A7105_02_CALC)) return true;
        if (CLOCK_getms() - start >= A7105_CALIBRATION_MS) return false;
        CLOCK_BusyWait();
    }
}

bool band_fault(uint8_t sbcal, A7105BandCheck check) {
    const bool set = sbcal & VCO_BAND_FAULT;
    return check == A7105_BAND_FAULT_WHEN_SET ? set : check == A7105_BAND_FAULT_WHEN_CLEAR ? !set : false;
}

// Keeps the index inside the three-entry gio1 and gio2 tables.
uint8_t mode_index(uint8_t mode) { return mode <= A7105_MODE_RX ? mode : static_cast<uint8_t>(A7105_MODE_IDLE); }
}  // namespace

void A7105_WriteReg(uint8_t address, uint8_t data) {
    CS_LO();
    PROTOSPI_xfer(address);
    PROTOSPI_xfer(data);
    CS_HI();
}

uint8_t A7105_ReadReg(uint8_t address) {
    CS_LO();
    PROTOSPI_xfer(static_cast<uint8_t>(A7105_READ | address));
    const uint8_t data = PROTOSPI_read3wire();
    CS_HI();
    return data;
}

void A7105_Strobe(uint8_t command) {
    CS_LO();
    PROTOSPI_xfer(command);
    CS_HI();
}

// The pointer reset and the FIFO write share one chip-select frame. The channel must be set before
// the transmit strobe; the function returns without waiting for the packet to go out.
void A7105_WriteData(const uint8_t *data, uint8_t length, uint8_t channel) {
    CS_LO();
    PROTOSPI_xfer(A7105_RST_WRPTR);
    PROTOSPI_xfer(A7105_05_FIFO_DATA);
    for (uint8_t i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    CS_HI();
    A7105_WriteReg(A7105_0F_PLL_I, channel);
    A7105_Strobe(A7105_TX);
}

void A7105_ReadData(uint8_t *buffer, uint8_t length) {
    A7105_Strobe(A7105_RST_RDPTR);
    for (uint8_t i = 0; i < length; i++) buffer[i] = A7105_ReadReg(A7105_05_FIFO_DATA);
}

void A7105_WriteID(uint32_t id) {
    CS_LO();
    PROTOSPI_xfer(A7105_06_ID_DATA);
    for (int shift = 24; shift >= 0; shift -= 8) PROTOSPI_xfer(static_cast<uint8_t>(id >> shift));
    CS_HI();
}

void A7105_SetTxRxMode(uint8_t mode) {
    A7105_WriteReg(A7105_0B_GPIO1_PIN1, gio1[mode_index(mode)]);
    A7105_WriteReg(A7105_0C_GPIO2_PIN_II, gio2[mode_index(mode)]);
}

void A7105_SetPower(uint8_t power) {
    A7105_WriteReg(A7105_28_TX_TEST, power < sizeof power_table ? power_table[power] : POWER_ABOVE_TABLE);
}

void A7105_AdjustLOBaseFreq(int16_t offset) {
    // The fraction is 16 bits wide: an offset beyond about +-32 MHz wraps, as on the chip.
    const int32_t steps = offset * FRACTION_PER_MHZ / 1000;
    uint16_t fraction;
    if (offset < 0) {
        A7105_WriteReg(A7105_11_PLL_III, PLL3_BELOW);
        // A negative offset is counted up from the next lower integer step: -300 kHz gives steps
        // -614, so the fraction is 65536 - 614 = 0xFD9A. With +300 kHz it is simply 614 = 0x0266.
        fraction = static_cast<uint16_t>(0x10000 + steps);
    } else {
        A7105_WriteReg(A7105_11_PLL_III, PLL3_ABOVE);
        fraction = offset == 0 ? FRACTION_AT_ZERO : static_cast<uint16_t>(steps);
    }
    A7105_WriteReg(A7105_12_PLL_IV, static_cast<uint8_t>(fraction >> 8));
    A7105_WriteReg(A7105_13_PLL_V, static_cast<uint8_t>(fraction));
}

int A7105_SoftReset(void) {
    A7105_WriteReg(A7105_00_MODE, 0x00);
    _usleep(1000);
    A7105_SetTxRxMode(A7105_MODE_IDLE);
    const uint8_t id = A7105_ReadReg(A7105_10_PLL_II);
    // Sent whether or not the id matched; only the return value tells the caller.
    A7105_Strobe(A7105_STANDBY);
    return id == ID_AFTER_RESET;
}

void A7105_WriteRegisters(const uint8_t *table, uint8_t count) {
    // Skipping matters for registers such as the FIFO and the id: afhds2a_setup writes the id
    // before its table, whose entries 5 and 6 are skipped.
    for (uint8_t r = 0; r < count; r++)
        if (table[r] != A7105_SKIP) A7105_WriteReg(r, table[r]);
}

int A7105_Calibrate(const A7105Calibration &how, uint8_t vco[2]) {
    // Cleared first so that an early return leaves 0 for steps not reached.
    vco[0] = vco[1] = 0;
    A7105_WriteReg(A7105_02_CALC, CALC_IF);
    if (!calibration_done()) return 0;
    const uint8_t if_calib = A7105_ReadReg(A7105_22_IF_CALIB_I);
    // Only the bus read counts here; the value is dropped.
    if (how.read_vco_current) A7105_ReadReg(A7105_24_VCO_CURCAL);
    if (if_calib & IF_CALIB_FAULT) return 0;
    if (how.set_vco_current) {
        A7105_WriteReg(A7105_24_VCO_CURCAL, VCO_CURRENT);
        A7105_WriteReg(A7105_26_VCO_SBCAL_II, VCO_BAND_SETTING);
    }
    for (int k = 0; k < 2; k++) {
        A7105_WriteReg(A7105_0F_PLL_I, band_channels[k]);
        A7105_WriteReg(A7105_02_CALC, CALC_VCO_BAND);
        if (!calibration_done()) return 0;
        // Stored before the check, so the caller also gets the value of a failing step.
        vco[k] = A7105_ReadReg(A7105_25_VCO_SBCAL_I);
        if (band_fault(vco[k], how.band[k])) return 0;
    }
    return 1;
}

int A7105_SetUp(int (*setup)(void)) {
    for (int i = 0; i < A7105_SETUP_TRIES; i++) {
        // Each try starts from a reset chip, so setup must write its whole configuration again. If
        // [CALC] never clears, a set-up that calibrates once costs about 3 x 500 ms in all.
        A7105_Reset();
        CLOCK_ResetWatchdog();
        if (setup()) return 1;
    }
    return 0;
}
