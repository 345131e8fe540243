// The CYRF6936 2.4 GHz transceiver on radio module 0: register access on the serial bus, modes
// with the antenna wirings, power, codes, packets, RSSI, the manufacturer id and a channel survey.
// The chip's reset, CYRF_Reset, is the board layer's (host/stubs.h).
#pragma once

#include <stdint.h>

// Register addresses (datasheet names).
enum : uint8_t {
    CYRF_00_CHANNEL = 0x00,
    CYRF_01_TX_LENGTH = 0x01,
    CYRF_02_TX_CTRL = 0x02,
    CYRF_03_TX_CFG = 0x03,
    CYRF_04_TX_IRQ_STATUS = 0x04,
    CYRF_05_RX_CTRL = 0x05,
    CYRF_06_RX_CFG = 0x06,
    CYRF_07_RX_IRQ_STATUS = 0x07,
    CYRF_09_RX_COUNT = 0x09,
    CYRF_0B_PWR_CTRL = 0x0B,
    CYRF_0C_XTAL_CTRL = 0x0C,
    CYRF_0D_IO_CFG = 0x0D,
    CYRF_0E_GPIO_CTRL = 0x0E,
    CYRF_0F_XACT_CFG = 0x0F,
    CYRF_10_FRAMING_CFG = 0x10,
    CYRF_11_DATA32_THOLD = 0x11,
    CYRF_12_DATA64_THOLD = 0x12,
    CYRF_13_RSSI = 0x13,
    CYRF_14_EOP_CTRL = 0x14,
    CYRF_15_CRC_SEED_LSB = 0x15,
    CYRF_16_CRC_SEED_MSB = 0x16,
    CYRF_1B_TX_OFFSET_LSB = 0x1B,
    CYRF_1C_TX_OFFSET_MSB = 0x1C,
    CYRF_1D_MODE_OVERRIDE = 0x1D,
    CYRF_1E_RX_OVERRIDE = 0x1E,
    CYRF_1F_TX_OVERRIDE = 0x1F,
    CYRF_20_TX_BUFFER = 0x20,
    CYRF_21_RX_BUFFER = 0x21,
    CYRF_22_SOP_CODE = 0x22,
    CYRF_23_DATA_CODE = 0x23,
    CYRF_24_PREAMBLE = 0x24,
    CYRF_25_MFG_ID = 0x25,
    CYRF_27_CLK_OVERRIDE = 0x27,
    CYRF_28_CLK_EN = 0x28,
    CYRF_32_AUTO_CAL_TIME = 0x32,
    CYRF_35_AUTOCAL_OFFSET = 0x35,
    CYRF_39_ANALOG_CTRL = 0x39,
};

enum : uint8_t { CYRF_WRITE = 0x80 };  // address bit of a write


enum CyrfMode : uint8_t {
    CYRF_MODE_IDLE = 0,
    CYRF_MODE_TX = 1,
    CYRF_MODE_RX = 2,
};

// Status bits the protocols look at.
enum : uint8_t {
    CYRF_TX_IRQ_DONE = 0x02,   // [TX_IRQ_STATUS]: transmit complete
    CYRF_TX_IRQ_ERROR = 0x20,  // [TX_IRQ_STATUS]: transmit error
    CYRF_TX_CTRL_BUSY = 0x80,  // [TX_CTRL]: a transmission still pending
    CYRF_RX_IRQ_DONE = 0x02,   // [RX_IRQ_STATUS]: receive complete
    CYRF_RX_IRQ_ERROR = 0x01,  // [RX_IRQ_STATUS]: receive error
};

constexpr int CYRF_PACKET_LEN = 16;
constexpr int CYRF_MFG_ID_LEN = 6;
constexpr int CYRF_NUM_CHANNELS = 80;
constexpr int CYRF_SOP_LEN = 8;

// The ten SOP codes of the DEVO receivers, shared by the protocols that speak to their relatives
// (J6Pro's table begins with them; row 8 is the WK code).
inline constexpr uint8_t CYRF_SOP_CODES[10][CYRF_SOP_LEN] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}, {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}, {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44}, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C}, {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}, {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72},
};

// A chip set-up: register, value.
struct CyrfReg {
    uint8_t address, value;
};

void CYRF_WriteRegister(uint8_t address, uint8_t data);
uint8_t CYRF_ReadRegister(uint8_t address);
void CYRF_WriteRegisterMulti(uint8_t address, const uint8_t *data, uint8_t length);
void CYRF_ReadRegisterMulti(uint8_t address, uint8_t *data, uint8_t length);
// Writes the set-up's registers in order.
void CYRF_WriteRegisters(const CyrfReg *regs, unsigned count);
template <unsigned N> void CYRF_WriteRegisters(const CyrfReg (&regs)[N]) { CYRF_WriteRegisters(regs, N); }

// Transaction mode and the antenna switch of the board's wiring (module 0's enable pin).
void CYRF_SetTxRxMode(uint8_t mode);
// The antenna switch alone, for the two wirings behind the module switch.
void BUYCHINA_SetTxRxMode(uint8_t mode);
void AWA24S_SetTxRxMode(uint8_t mode);

void CYRF_ConfigRFChannel(uint8_t channel);
// Power index 0-7 (only the low three bits count).
void CYRF_SetPower(uint8_t power);
void CYRF_ConfigCRCSeed(uint16_t seed);
void CYRF_ConfigSOPCode(const uint8_t *code);  // 8 bytes
void CYRF_ConfigDataCode(const uint8_t *code, uint8_t length);
void CYRF_WritePreamble(uint32_t value);  // 3 bytes
void CYRF_StartReceive(void);
void CYRF_WriteDataPacket(const uint8_t *data);  // CYRF_PACKET_LEN bytes
void CYRF_WriteDataPacketLen(const uint8_t *data, uint8_t length);
void CYRF_ReadDataPacketLen(uint8_t *data, uint8_t length);
// Polls [TX_IRQ_STATUS] at most polls times for transmit complete; returns the last status read
// (CYRF_TX_IRQ_DONE set once complete). A chip that never reports completion, as on the loop-back
// bus, costs exactly polls reads.
uint8_t CYRF_WaitTxDone(int polls);
// Whether the chip reports a transmitter fault after a send: an error without completion in the
// status CYRF_WaitTxDone returned, or [TX_CTRL] still busy.
bool CYRF_TxFault(uint8_t tx_status);
// The end of a receive window: when the chip holds a packet completed without error, clears the
// receive status, reads at most max bytes of it into data (the rest of the max bytes zero) and
// returns how many (the chip's count, cut to max); else returns 0 and leaves data alone.
uint8_t CYRF_ReadReceivedPacket(uint8_t *data, uint8_t max);
// Signal level 0-31; a reading taken during a start of packet is repeated.
uint8_t CYRF_ReadRSSI(uint32_t dummy_read);
// The radio identity: 6 bytes from the transmitter id when the hardware description has one,
// else the chip's manufacturer id.
void CYRF_GetMfgData(uint8_t *data);
// The count quietest channels between lowest and highest - 1 (at least 4 and at most 80), each
// at least spacing away from the ones chosen before.
void CYRF_FindBestChannels(uint8_t *channels, uint8_t count, uint8_t spacing, uint8_t lowest, uint8_t highest);
