// The nRF24L01 2.4 GHz transceiver on radio module 3: registers, payloads, modes, power and bit
// rate, and two foreign air formats built on it:
// - XN297: the nRF24L01 sends a fixed preamble-like address with its own CRC off, and the payload
//   carries the XN297 address, the bit-reversed (and usually whitened) data and the XN297 CRC;
//   also the XN297 enhanced packet with its 9-bit control field.
// - HS6200: the payload carries the address, a 9-bit control field, data shifted by one bit and
//   the HS6200 CRC.
// XN297_Encode builds the XN297 air bytes without touching any chip, for radios other than the
// nRF24L01 that send them as raw payload (the CC2500 does for E010).
#pragma once

#include <stdint.h>

// Register addresses (datasheet names).
enum : uint8_t {
    NRF24L01_00_CONFIG = 0x00,
    NRF24L01_01_EN_AA = 0x01,
    NRF24L01_02_EN_RXADDR = 0x02,
    NRF24L01_03_SETUP_AW = 0x03,
    NRF24L01_04_SETUP_RETR = 0x04,
    NRF24L01_05_RF_CH = 0x05,
    NRF24L01_06_RF_SETUP = 0x06,
    NRF24L01_07_STATUS = 0x07,
    NRF24L01_08_OBSERVE_TX = 0x08,
    NRF24L01_09_CD = 0x09,
    NRF24L01_0A_RX_ADDR_P0 = 0x0A,
    NRF24L01_0B_RX_ADDR_P1 = 0x0B,
    NRF24L01_0C_RX_ADDR_P2 = 0x0C,
    NRF24L01_0D_RX_ADDR_P3 = 0x0D,
    NRF24L01_0E_RX_ADDR_P4 = 0x0E,
    NRF24L01_0F_RX_ADDR_P5 = 0x0F,
    NRF24L01_10_TX_ADDR = 0x10,
    NRF24L01_11_RX_PW_P0 = 0x11,
    NRF24L01_12_RX_PW_P1 = 0x12,
    NRF24L01_13_RX_PW_P2 = 0x13,
    NRF24L01_14_RX_PW_P3 = 0x14,
    NRF24L01_15_RX_PW_P4 = 0x15,
    NRF24L01_16_RX_PW_P5 = 0x16,
    NRF24L01_17_FIFO_STATUS = 0x17,
    NRF24L01_1C_DYNPD = 0x1C,
    NRF24L01_1D_FEATURE = 0x1D,
};

// Commands.
enum : uint8_t {
    NRF24L01_20_WRITE_REG = 0x20,
    NRF24L01_50_ACTIVATE = 0x50,
    NRF24L01_60_R_RX_PL_WID = 0x60,
    NRF24L01_61_RX_PAYLOAD = 0x61,
    NRF24L01_A0_TX_PAYLOAD = 0xA0,
    NRF24L01_E1_FLUSH_TX = 0xE1,
    NRF24L01_E2_FLUSH_RX = 0xE2,
    NRF24L01_FF_NOP = 0xFF,
};

// [STATUS] bits.
enum : uint8_t {
    NRF24L01_RX_DR = 0x40,   // a packet was received
    NRF24L01_TX_DS = 0x20,   // a packet was sent (and acknowledged, with auto-acknowledge)
    NRF24L01_MAX_RT = 0x10,  // no acknowledge after the last retry
    NRF24L01_CLEAR_IRQS = 0x70,
};

// [CONFIG] bits.
enum : uint8_t {
    NRF24L01_PRIM_RX = 0x01,
    NRF24L01_PWR_UP = 0x02,
    NRF24L01_CRCO = 0x04,    // two-byte CRC
    NRF24L01_EN_CRC = 0x08,
};

enum Nrf24Bitrate : uint8_t {
    NRF24L01_BR_1M = 0,
    NRF24L01_BR_2M = 1,
    NRF24L01_BR_250K = 2,
};

enum Nrf24Mode : uint8_t {
    NRF24L01_MODE_IDLE = 0,
    NRF24L01_MODE_TX = 1,
    NRF24L01_MODE_RX = 2,
};

constexpr int NRF24L01_MAX_PAYLOAD = 32;  // bytes the chip's FIFO holds

// Every call returns the status byte the chip clocks out with the command byte unless it says
// otherwise.
void NRF24L01_Initialize(void);
uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t data);
uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t length);
uint8_t NRF24L01_WritePayload(const uint8_t *data, uint8_t length);
uint8_t NRF24L01_ReadReg(uint8_t reg);  // the register's value
uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t length);
uint8_t NRF24L01_ReadPayload(uint8_t *data, uint8_t length);
uint8_t NRF24L01_FlushTx(void);
uint8_t NRF24L01_FlushRx(void);
uint8_t NRF24L01_GetStatus(void);
uint8_t NRF24L01_GetDynamicPayloadSize(void);  // the received payload's width
uint8_t NRF24L01_Activate(uint8_t code);
uint8_t NRF24L01_SetBitrate(uint8_t bitrate);  // Nrf24Bitrate
// The model's power index 0-7 ("100uW" .. "150mW"): levels 0, 0, 0, 1, 1, 2, 3, 3.
uint8_t NRF24L01_SetPower(uint8_t power);
void NRF24L01_SetTxRxMode(uint8_t mode);  // Nrf24Mode
int NRF24L01_Reset(void);                 // 1: always succeeds

// The byte with its bit order reversed (bit 0 becomes bit 7).
uint8_t bit_reverse(uint8_t byte);
// One CRC-16/CCITT step (polynomial 0x1021) over the leading bits (8 for a whole byte) of byte.
uint16_t crc16_update(uint16_t crc, uint8_t byte, uint8_t bits);

// ---- XN297 emulation ----
constexpr uint8_t XN297_MAX_ADDRESS = 5;
// Longest XN297 payload an nRF24L01 packet carries with a 3-, 4- or 5-byte address.
constexpr uint8_t XN297_MaxPayload(uint8_t address_length) { return address_length <= 4 ? 26 : 25; }
// Longest enhanced payload, likewise.
constexpr uint8_t XN297_MaxEnhancedPayload(uint8_t address_length) { return address_length <= 3 ? 24 : 28 - address_length; }

void XN297_SetScrambledMode(uint8_t on);  // whitening (on after NRF24L01_Initialize)
// CONFIG flags of the nRF24L01; the CRC-enable bit 0x08 turns on the XN297 CRC instead.
void XN297_Configure(uint8_t flags);
// Addresses of 3-5 bytes (shorter ones count as 3, longer ones as 5).
void XN297_SetTXAddr(const uint8_t *address, uint8_t length);
void XN297_SetRXAddr(const uint8_t *address, uint8_t length);
// One XN297 packet of length bytes (at most XN297_MaxPayload; more are cut off).
uint8_t XN297_WritePayload(const uint8_t *data, uint8_t length);
// One enhanced packet of 1 to XN297_MaxEnhancedPayload bytes (none is sent for 0); crc_xor is
// XORed into its CRC. The packet id advances with every packet.
uint8_t XN297_WriteEnhancedPayload(const uint8_t *data, uint8_t length, uint8_t no_ack, uint16_t crc_xor);
// Reads length payload bytes (at most 35 - address length, and 32) and undoes reversal and
// whitening.
uint8_t XN297_ReadPayload(uint8_t *data, uint8_t length);
// Reads an enhanced packet's length payload bytes (at most 33 - address length, and 30) into data;
// returns the packet's length field.
uint8_t XN297_ReadEnhancedPayload(uint8_t *data, uint8_t length);

// The XN297 air bytes of one packet into out, chip-independent: the address last byte first, the
// data bit-reversed, both whitened when scramble is set, then, with crc, the XN297 CRC high byte
// first. Length is cut to XN297_MaxPayload(address_length) and address_length clamped to 3-5;
// out must hold address_length + length + 2 bytes. Returns the bytes written.
uint8_t XN297_Encode(uint8_t *out, const uint8_t *address, uint8_t address_length, const uint8_t *data,
                     uint8_t length, bool scramble, bool crc);

// ---- HS6200 emulation ----
constexpr uint8_t HS6200_MAX_PAYLOAD = 15;
void HS6200_Configure(uint8_t flags);  // CONFIG flags; 0x08 turns on the HS6200 CRC
// Addresses of 4 or 5 bytes (clamped).
void HS6200_SetTXAddr(const uint8_t *address, uint8_t length);
// One packet of 1 to 15 bytes (more are cut off, none is sent for 0). The packet id advances.
uint8_t HS6200_WritePayload(const uint8_t *data, uint8_t length);
