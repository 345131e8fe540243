// The CC2500 2.4 GHz transceiver on radio module 2: register access, FIFO, strobes, the antenna
// switch on its GDO pins (wired either way round, by the module's configuration value), power.
// The chip's reset, CC2500_Reset, is the board layer's (host/stubs.h); CC2500_SoftReset is the
// sequence over the bus for a board without one. The driver keeps no state.
#pragma once

#include <stdint.h>

// Configuration registers (datasheet names).
enum : uint8_t {
    CC2500_00_IOCFG2 = 0x00,
    CC2500_01_IOCFG1 = 0x01,
    CC2500_02_IOCFG0 = 0x02,
    CC2500_03_FIFOTHR = 0x03,
    CC2500_04_SYNC1 = 0x04,
    CC2500_05_SYNC0 = 0x05,
    CC2500_06_PKTLEN = 0x06,
    CC2500_07_PKTCTRL1 = 0x07,
    CC2500_08_PKTCTRL0 = 0x08,
    CC2500_09_ADDR = 0x09,
    CC2500_0A_CHANNR = 0x0A,
    CC2500_0B_FSCTRL1 = 0x0B,
    CC2500_0C_FSCTRL0 = 0x0C,
    CC2500_0D_FREQ2 = 0x0D,
    CC2500_0E_FREQ1 = 0x0E,
    CC2500_0F_FREQ0 = 0x0F,
    CC2500_10_MDMCFG4 = 0x10,
    CC2500_11_MDMCFG3 = 0x11,
    CC2500_12_MDMCFG2 = 0x12,
    CC2500_13_MDMCFG1 = 0x13,
    CC2500_14_MDMCFG0 = 0x14,
    CC2500_15_DEVIATN = 0x15,
    CC2500_16_MCSM2 = 0x16,
    CC2500_17_MCSM1 = 0x17,
    CC2500_18_MCSM0 = 0x18,
    CC2500_19_FOCCFG = 0x19,
    CC2500_1A_BSCFG = 0x1A,
    CC2500_1B_AGCCTRL2 = 0x1B,
    CC2500_1C_AGCCTRL1 = 0x1C,
    CC2500_1D_AGCCTRL0 = 0x1D,
    CC2500_1E_WOREVT1 = 0x1E,
    CC2500_1F_WOREVT0 = 0x1F,
    CC2500_20_WORCTRL = 0x20,
    CC2500_21_FREND1 = 0x21,
    CC2500_22_FREND0 = 0x22,
    CC2500_23_FSCAL3 = 0x23,
    CC2500_24_FSCAL2 = 0x24,
    CC2500_25_FSCAL1 = 0x25,
    CC2500_26_FSCAL0 = 0x26,
    CC2500_27_RCCTRL1 = 0x27,
    CC2500_28_RCCTRL0 = 0x28,
    CC2500_29_FSTEST = 0x29,
    CC2500_2A_PTEST = 0x2A,
    CC2500_2B_AGCTEST = 0x2B,
    CC2500_2C_TEST2 = 0x2C,
    CC2500_2D_TEST1 = 0x2D,
    CC2500_2E_TEST0 = 0x2E,
};

// Status registers: read with the burst bit, CC2500_ReadReg(CC2500_BURST | register).
enum : uint8_t {
    CC2500_30_PARTNUM = 0x30,
    CC2500_31_VERSION = 0x31,
    CC2500_32_FREQEST = 0x32,
    CC2500_33_LQI = 0x33,
    CC2500_34_RSSI = 0x34,
    CC2500_35_MARCSTATE = 0x35,
    CC2500_36_WORTIME1 = 0x36,
    CC2500_37_WORTIME0 = 0x37,
    CC2500_38_PKTSTATUS = 0x38,
    CC2500_39_VCO_VC_DAC = 0x39,
    CC2500_3A_TXBYTES = 0x3A,
    CC2500_3B_RXBYTES = 0x3B,
};

enum : uint8_t {
    CC2500_3E_PATABLE = 0x3E,
    CC2500_3F_FIFO = 0x3F,  // transmit FIFO when written, receive FIFO when read
};

// Header bits of the first byte.
enum : uint8_t {
    CC2500_BURST = 0x40,
    CC2500_READ = 0x80,
};

// Strobe commands.
enum : uint8_t {
    CC2500_SRES = 0x30,
    CC2500_SFSTXON = 0x31,
    CC2500_SXOFF = 0x32,
    CC2500_SCAL = 0x33,
    CC2500_SRX = 0x34,
    CC2500_STX = 0x35,
    CC2500_SIDLE = 0x36,
    CC2500_SWOR = 0x38,
    CC2500_SPWD = 0x39,
    CC2500_SFRX = 0x3A,
    CC2500_SFTX = 0x3B,
    CC2500_SWORRST = 0x3C,
    CC2500_SNOP = 0x3D,
};

enum CC2500Mode : uint8_t {
    CC2500_MODE_IDLE = 0,
    CC2500_MODE_TX = 1,
    CC2500_MODE_RX = 2,
};

// Module configuration value (hardware.ini "configCC2500") of a module whose antenna switch has its
// transmit and receive lines the other way round.
constexpr uint8_t CC2500_CONFIG_SWAPPED_GDO = 1;

void CC2500_WriteReg(uint8_t address, uint8_t data);
uint8_t CC2500_ReadReg(uint8_t address);
void CC2500_WriteRegisterMulti(uint8_t address, const uint8_t *data, uint8_t length);
void CC2500_ReadRegisterMulti(uint8_t address, uint8_t *data, uint8_t length);
// Returns the chip's status byte.
uint8_t CC2500_Strobe(uint8_t command);
// Flushes the transmit FIFO, fills it and transmits.
void CC2500_WriteData(const uint8_t *data, uint8_t length);
// length bytes from the receive FIFO.
void CC2500_ReadData(uint8_t *buffer, uint8_t length);
// The antenna switch on GDO0 and GDO2; an unknown mode is idle.
void CC2500_SetTxRxMode(uint8_t mode);
// Power index 0-7 (Model.tx_power); a higher index counts as 7.
void CC2500_SetPower(uint8_t power);
// The chip's own reset over the bus: 1 when it reads back as a CC2500 afterwards.
int CC2500_SoftReset(void);
