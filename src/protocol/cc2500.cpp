/*
 * Drives the CC2500 by framing each SPI exchange between a low and a high chip select, starting
 * with a header byte that holds the address and the read and burst bits. Strobes, FIFO transfers,
 * power and antenna switching are all built from these exchanges. Transmitting expects an idle
 * chip, because the flush strobe is valid only in idle or after a FIFO underflow.
 */
#include "protocol/cc2500.h"

#include "config/tx.h"
#include "host/stubs.h"
#include "protocol/protocol.h"

namespace {
// PA table byte by power index.
constexpr uint8_t power_table[8] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF};

// GDO pin configurations of the antenna switch's two lines.
constexpr uint8_t GDO_LOW = 0x2F;
// Bit 6 inverts the pin's output, so the constant low of 0x2F becomes a constant high.
constexpr uint8_t GDO_HIGH = 0x6F;

constexpr uint8_t FREQ1_AFTER_RESET = 0xC4;

void CS_LO() { PROTO_CS_LO(CC2500); }
void CS_HI() { PROTO_CS_HI(CC2500); }
}  // namespace

void CC2500_WriteReg(uint8_t address, uint8_t data) {
    CS_LO();
    PROTOSPI_xfer(address);
    PROTOSPI_xfer(data);
    CS_HI();
}

// The zero byte only clocks the answer out. A status register needs the burst bit in its address:
// without it, 0x3B is the strobe SFTX, not RXBYTES.
uint8_t CC2500_ReadReg(uint8_t address) {
    CS_LO();
    PROTOSPI_xfer(static_cast<uint8_t>(CC2500_READ | address));
    const uint8_t data = PROTOSPI_xfer(0);
    CS_HI();
    return data;
}

void CC2500_WriteRegisterMulti(uint8_t address, const uint8_t *data, uint8_t length) {
    CS_LO();
    PROTOSPI_xfer(static_cast<uint8_t>(CC2500_BURST | address));
    for (uint8_t i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    CS_HI();
}

void CC2500_ReadRegisterMulti(uint8_t address, uint8_t *data, uint8_t length) {
    CS_LO();
    PROTOSPI_xfer(static_cast<uint8_t>(CC2500_READ | CC2500_BURST | address));
    for (uint8_t i = 0; i < length; i++) data[i] = PROTOSPI_xfer(0);
    CS_HI();
}

uint8_t CC2500_Strobe(uint8_t command) {
    CS_LO();
    const uint8_t status = PROTOSPI_xfer(command);
    CS_HI();
    return status;
}

void CC2500_WriteData(const uint8_t *data, uint8_t length) {
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_FIFO, data, length);
    CC2500_Strobe(CC2500_STX);
}

void CC2500_ReadData(uint8_t *buffer, uint8_t length) { CC2500_ReadRegisterMulti(CC2500_3F_FIFO, buffer, length); }

void CC2500_SetTxRxMode(uint8_t mode) {
    uint8_t tx_pin = CC2500_00_IOCFG2, rx_pin = CC2500_02_IOCFG0;
    if (Transmitter.module_config[CC2500] == CC2500_CONFIG_SWAPPED_GDO) {
        tx_pin = CC2500_02_IOCFG0;
        rx_pin = CC2500_00_IOCFG2;
    }
    // Each mode writes its low pin first, so going between transmit and receive passes through
    // both low, never both high.
    switch (mode) {
    case CC2500_MODE_TX:
        CC2500_WriteReg(tx_pin, GDO_LOW);
        CC2500_WriteReg(rx_pin, GDO_HIGH);
        break;
    case CC2500_MODE_RX:
        CC2500_WriteReg(rx_pin, GDO_LOW);
        CC2500_WriteReg(tx_pin, GDO_HIGH);
        break;
    default:
        CC2500_WriteReg(rx_pin, GDO_LOW);
        CC2500_WriteReg(tx_pin, GDO_LOW);
        break;
    }
}

void CC2500_SetPower(uint8_t power) {
    const uint8_t last = sizeof power_table - 1;
    CC2500_WriteReg(CC2500_3E_PATABLE, power_table[power < last ? power : last]);
}

int CC2500_SoftReset(void) {
    CC2500_Strobe(CC2500_SRES);
    // The chip needs time to restart; its GDO pins are then back at their default functions, so
    // the switch is set to idle again.
    _usleep(1000);
    CC2500_SetTxRxMode(CC2500_MODE_IDLE);
    return CC2500_ReadReg(CC2500_0E_FREQ1) == FREQ1_AFTER_RESET;
}
