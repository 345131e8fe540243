/*
 * Drives the CYRF6936 as plain register transactions on the serial bus, with no state kept on this
 * side: the chip's registers hold everything. To send, the buffer is loaded and started, then
 * CYRF_WaitTxDone polls and CYRF_TxFault judges the status it returned. To receive, the caller
 * sets receive mode, calls CYRF_StartReceive and later collects the result with
 * CYRF_ReadReceivedPacket. Mode changes write the transaction register and then the antenna switch
 * for the wiring found in the hardware description. The channel survey reuses these pieces and
 * leaves chip settings changed.
 */
#include "protocol/cyrf6936.h"

#include <string.h>

#include "config/tx.h"
#include "host/stubs.h"
#include "protocol/protocol.h"

namespace {
constexpr uint8_t TX_CTRL_CLEAR = 0x40;
constexpr uint8_t TX_CTRL_GO = 0x80;
constexpr uint8_t RX_CTRL_GO = 0x80;
constexpr uint8_t RX_IRQ_CLEAR = 0x80;
constexpr uint8_t RX_IRQ_STATE = 0x07;  // receive complete, error, buffer error
constexpr uint8_t RSSI_SOP = 0x80;
constexpr uint8_t RSSI_LEVEL = 0x1F;
// Readings are masked to 0-31, so no measured level can equal or exceed this.
constexpr uint8_t MARKED = 0xFF;  // survey level of a channel too close to one already chosen
constexpr uint8_t MIN_SURVEY_CHANNEL = 4;

// [XACT_CFG] and the standard wiring's [GPIO_CTRL], by mode.
constexpr uint8_t xact_cfg[] = {0x24, 0x28, 0x2C};
// Indexed by CyrfMode, so the entries must stay in the order idle, transmit, receive.
constexpr uint8_t gpio_standard[] = {0x00, 0x80, 0x20};
constexpr uint8_t gpio_buychina[] = {0x00, 0x20, 0x80};

enum Wiring : uint8_t { WIRING_STANDARD, WIRING_AWA24S, WIRING_BUYCHINA };

// Chip select of module 0, through the manager's hooks (they route the module switch).
void CS_LO() { PROTO_CS_LO(CYRF6936); }
void CS_HI() { PROTO_CS_HI(CYRF6936); }

// Keeps the table lookups in bounds: a mode above 2 is treated as idle.
uint8_t mode_index(uint8_t mode) { return mode <= CYRF_MODE_RX ? mode : static_cast<uint8_t>(CYRF_MODE_IDLE); }

// A module 0 line of the module switch tells the wiring by the pin value's second byte.
Wiring wiring() {
    const mcu_pin &pin = Transmitter.module_enable_pin[CYRF6936];
    if (pin.port != PORT_SWITCH) return WIRING_STANDARD;
    // For example, a pin value of 0x0200 gives 2, the BUYCHINA wiring.
    switch (pin.pin >> 8) {
    case 1: return WIRING_AWA24S;
    case 2: return WIRING_BUYCHINA;
    default: return WIRING_STANDARD;
    }
}
}  // namespace

void CYRF_WriteRegister(uint8_t address, uint8_t data) {
    CS_LO();
    PROTOSPI_xfer(static_cast<uint8_t>(CYRF_WRITE | address));
    PROTOSPI_xfer(data);
    CS_HI();
}

uint8_t CYRF_ReadRegister(uint8_t address) {
    CS_LO();
    PROTOSPI_xfer(address);
    // The zero byte only supplies the clocks during which the chip shifts its answer out.
    const uint8_t data = PROTOSPI_xfer(0);
    CS_HI();
    return data;
}

// The address goes out once and all bytes follow under a single chip select, which is how the
// chip's multi-byte buffers and codes are filled.
void CYRF_WriteRegisterMulti(uint8_t address, const uint8_t *data, uint8_t length) {
    CS_LO();
    PROTOSPI_xfer(static_cast<uint8_t>(CYRF_WRITE | address));
    for (uint8_t i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    CS_HI();
}

void CYRF_ReadRegisterMulti(uint8_t address, uint8_t *data, uint8_t length) {
    CS_LO();
    PROTOSPI_xfer(address);
    for (uint8_t i = 0; i < length; i++) data[i] = PROTOSPI_xfer(0);
    CS_HI();
}

void CYRF_WriteRegisters(const CyrfReg *regs, unsigned count) {
    for (unsigned i = 0; i < count; i++) CYRF_WriteRegister(regs[i].address, regs[i].value);
}

void BUYCHINA_SetTxRxMode(uint8_t mode) { CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, gpio_buychina[mode_index(mode)]); }

// Idle and any unknown mode take the same branch as receive.
void AWA24S_SetTxRxMode(uint8_t mode) {
    if (mode == CYRF_MODE_TX) {
        CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x40);
        SPI_ConfigSwitch(0x8F, 0x8E);
    } else {
        CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x00);
        SPI_ConfigSwitch(0x0F, 0x0E);
    }
}

void CYRF_SetTxRxMode(uint8_t mode) {
    CYRF_WriteRegister(CYRF_0F_XACT_CFG, xact_cfg[mode_index(mode)]);
    switch (wiring()) {
    case WIRING_AWA24S: AWA24S_SetTxRxMode(mode); break;
    case WIRING_BUYCHINA: BUYCHINA_SetTxRxMode(mode); break;
    default: CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, gpio_standard[mode_index(mode)]); break;
    }
}

void CYRF_ConfigRFChannel(uint8_t channel) { CYRF_WriteRegister(CYRF_00_CHANNEL, channel); }

// Read-modify-write, so the upper five bits of the register survive. With 0x0F in the register,
// power 3 gives 0x08 | 3 = 0x0B; a power of 9 wraps to 1.
void CYRF_SetPower(uint8_t power) {
    const uint8_t cfg = CYRF_ReadRegister(CYRF_03_TX_CFG);
    CYRF_WriteRegister(CYRF_03_TX_CFG, static_cast<uint8_t>((cfg & 0xF8) | (power & 0x07)));
}

void CYRF_ConfigCRCSeed(uint16_t seed) {
    CYRF_WriteRegister(CYRF_15_CRC_SEED_LSB, static_cast<uint8_t>(seed & 0xFF));
    CYRF_WriteRegister(CYRF_16_CRC_SEED_MSB, static_cast<uint8_t>(seed >> 8));
}

void CYRF_ConfigSOPCode(const uint8_t *code) { CYRF_WriteRegisterMulti(CYRF_22_SOP_CODE, code, 8); }

void CYRF_ConfigDataCode(const uint8_t *code, uint8_t length) { CYRF_WriteRegisterMulti(CYRF_23_DATA_CODE, code, length); }

// Low byte first, the top byte of value dropped: 0x123456 goes out as 0x56, 0x34, 0x12.
void CYRF_WritePreamble(uint32_t value) {
    const uint8_t bytes[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
    CYRF_WriteRegisterMulti(CYRF_24_PREAMBLE, bytes, 3);
}

void CYRF_StartReceive(void) { CYRF_WriteRegister(CYRF_05_RX_CTRL, RX_CTRL_GO); }

// The order matters: the buffer is cleared before it is filled, and the go bit comes last so that
// the transmission starts with the length and data in place.
void CYRF_WriteDataPacketLen(const uint8_t *data, uint8_t length) {
    CYRF_WriteRegister(CYRF_01_TX_LENGTH, length);
    CYRF_WriteRegister(CYRF_02_TX_CTRL, TX_CTRL_CLEAR);
    CYRF_WriteRegisterMulti(CYRF_20_TX_BUFFER, data, length);
    CYRF_WriteRegister(CYRF_02_TX_CTRL, TX_CTRL_GO);
}

void CYRF_WriteDataPacket(const uint8_t *data) { CYRF_WriteDataPacketLen(data, CYRF_PACKET_LEN); }

void CYRF_ReadDataPacketLen(uint8_t *data, uint8_t length) { CYRF_ReadRegisterMulti(CYRF_21_RX_BUFFER, data, length); }

// An error bit alone does not end the polling, only completion does. With polls at zero or below
// nothing is read and the result is 0.
uint8_t CYRF_WaitTxDone(int polls) {
    uint8_t status = 0;
    for (int i = 0; i < polls; i++) {
        status = CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
        if (status & CYRF_TX_IRQ_DONE) break;
    }
    return status;
}

// Status 0x20 is a fault at once, without a further register read; 0x22 or 0x00 leaves the
// decision to the busy bit.
bool CYRF_TxFault(uint8_t tx_status) {
    return (tx_status & (CYRF_TX_IRQ_DONE | CYRF_TX_IRQ_ERROR)) == CYRF_TX_IRQ_ERROR ||
           (CYRF_ReadRegister(CYRF_02_TX_CTRL) & CYRF_TX_CTRL_BUSY);
}

uint8_t CYRF_ReadReceivedPacket(uint8_t *data, uint8_t max) {
    uint8_t status = CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    // Completion may show a moment before the error bits settle: a second look decides.
    if ((status & (CYRF_RX_IRQ_DONE | CYRF_RX_IRQ_ERROR)) == CYRF_RX_IRQ_DONE) status |= CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    // The buffer error bit counts too. A first look of 0x02 and a second of 0x03 combine to 0x03,
    // and the packet is refused.
    if ((status & RX_IRQ_STATE) != CYRF_RX_IRQ_DONE) return 0;
    CYRF_WriteRegister(CYRF_07_RX_IRQ_STATUS, RX_IRQ_CLEAR);
    uint8_t length = CYRF_ReadRegister(CYRF_09_RX_COUNT);
    if (length > max) length = max;
    // Data must have room for max bytes, not just for the length received. A completed packet with
    // a count of 0 also returns 0, but after data has been zeroed.
    memset(data, 0, max);
    CYRF_ReadDataPacketLen(data, length);
    return length;
}

uint8_t CYRF_ReadRSSI(uint32_t dummy_read) {
    if (dummy_read) CYRF_ReadRegister(CYRF_13_RSSI);
    uint8_t rssi = CYRF_ReadRegister(CYRF_13_RSSI);
    // Repeated once only; the second reading is taken as it is.
    if (rssi & RSSI_SOP) rssi = CYRF_ReadRegister(CYRF_13_RSSI);
    return rssi & RSSI_LEVEL;
}

void CYRF_GetMfgData(uint8_t *data) {
    if (Transmitter.txid) {
        MCU_SerialNumber(data, CYRF_MFG_ID_LEN);
        return;
    }
    // The id can be read only while its readout is switched on by 0xFF; the 0x00 afterwards
    // switches it off again.
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0xFF);
    CYRF_ReadRegisterMulti(CYRF_25_MFG_ID, data, CYRF_MFG_ID_LEN);
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0x00);
}

void CYRF_FindBestChannels(uint8_t *channels, uint8_t count, uint8_t spacing, uint8_t lowest, uint8_t highest) {
    if (lowest < MIN_SURVEY_CHANNEL) lowest = MIN_SURVEY_CHANNEL;
    if (highest > CYRF_NUM_CHANNELS) highest = CYRF_NUM_CHANNELS;
    memset(channels, 0, count);
    // Channels the survey does not reach count as taken, so a lowest past them indexes nothing wild.
    uint8_t level[256];
    memset(level, MARKED, sizeof level);

    // The survey does not restore the CRC seed or the channel: it ends with seed 0 on channel 79,
    // so the caller must set both afterwards.
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_SetTxRxMode(CYRF_MODE_RX);
    _usleep(1000);
    for (int ch = 0; ch < CYRF_NUM_CHANNELS; ch++) {
        CYRF_ConfigRFChannel(static_cast<uint8_t>(ch));
        _usleep(270);
        // When the receiver is no longer running it is restarted, and one reading is thrown away
        // before the one that counts.
        if (!(CYRF_ReadRegister(CYRF_05_RX_CTRL) & RX_CTRL_GO)) {
            CYRF_WriteRegister(CYRF_05_RX_CTRL, RX_CTRL_GO);
            _usleep(10);
            CYRF_ReadRegister(CYRF_13_RSSI);
            _usleep(15);
        }
        level[ch] = CYRF_ReadRegister(CYRF_13_RSSI) & RSSI_LEVEL;
    }

    // Strict comparison gives ties to the lower channel. If every channel in the range is already
    // marked, best stays at lowest, so the range must be wide enough for count channels at this
    // spacing.
    for (uint8_t i = 0; i < count; i++) {
        int best = lowest;
        for (int ch = lowest; ch < highest; ch++)
            if (level[ch] < level[best]) best = ch;
        channels[i] = static_cast<uint8_t>(best);
        // With best 20 and spacing 4, channels 16 to 23 are marked, leaving 15 and 24 as the
        // nearest candidates. The index is a signed int because best - spacing can fall below
        // zero.
        for (int ch = best - spacing; ch < best + spacing; ch++)
            if (ch >= 0 && ch < CYRF_NUM_CHANNELS) level[ch] = MARKED;
    }
    CYRF_SetTxRxMode(CYRF_MODE_TX);
}
