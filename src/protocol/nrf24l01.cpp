/*
 * Drives the transceiver over SPI and builds XN297 and HS6200 packets in software, sending each as
 * an ordinary nRF24L01 payload. Register and payload calls go through three helpers that frame one
 * command per chip select. State the chip cannot hold for the emulations lives in nrf: the
 * Configure and SetTXAddr calls fill it and the WritePayload calls read it, so they must come
 * first. NRF24L01_SetTxRxMode rewrites CONFIG as a whole, so an emulation has to be configured
 * again after a mode change.
 */
#include "protocol/nrf24l01.h"

#include <string.h>

#include "host/stubs.h"
#include "protocol/protocol.h"

namespace {
constexpr uint8_t RF_SETUP_DEFAULT = 0x0F;
constexpr uint8_t RF_SETUP_250K = 0x20;
constexpr uint8_t RF_SETUP_2M = 0x08;
constexpr uint8_t RF_SETUP_POWER = 0x06;
constexpr uint8_t CONFIG_TX = 0x0E;
constexpr uint8_t CONFIG_RX = 0x0F;
constexpr uint8_t CONFIG_IDLE = 0x08;
constexpr uint8_t CONFIG_CRC_BITS = 0x0C;  // EN_CRC and CRCO: the emulations do their own CRC
constexpr uint32_t MODE_SETTLE_US = 130;
constexpr uint8_t CE_PIN = 1;
constexpr uint8_t CS_PIN = 0;

constexpr uint16_t polynomial = 0x1021;
constexpr uint16_t initial = 0xB5D2;  // the XN297 CRC after its preamble

constexpr uint8_t xn297_scramble[] = {
    0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88, 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62,
    0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC, 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F,
};
constexpr int XN297_SCRAMBLE_LEN = sizeof xn297_scramble;

// XORed into the XN297 CRC, by address length - 3 + payload length.
constexpr uint16_t xn297_crc_xorout_scrambled[] = {
    0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB, 0x3828, 0x814B, 0xD461, 0xF494,
    0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920, 0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988,
};
constexpr uint16_t xn297_crc_xorout[] = {
    0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07, 0x5F1A, 0xAF15, 0x4F0A, 0xAD24,
    0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36, 0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E,
};
constexpr int XN297_XOROUT_LEN = sizeof xn297_crc_xorout / sizeof xn297_crc_xorout[0];
static_assert(sizeof xn297_crc_xorout_scrambled == sizeof xn297_crc_xorout, "one xor-out per length");
// The longest payloads keep every table index in range and the packet within the chip's FIFO.
static_assert(5 + XN297_MaxPayload(5) + 2 <= NRF24L01_MAX_PAYLOAD && 1 + 3 + XN297_MaxPayload(3) + 2 <= NRF24L01_MAX_PAYLOAD,
              "XN297 packets fit the FIFO");
// A 5-byte address with 25 bytes and a 4-byte address with 26 both reach entry 27, the last of the
// 28.
static_assert(5 - 3 + XN297_MaxPayload(5) < XN297_XOROUT_LEN && 4 - 3 + XN297_MaxPayload(4) < XN297_XOROUT_LEN,
              "XN297 xor-out entries exist");
static_assert(1 + 3 + 2 + XN297_MaxEnhancedPayload(3) + 2 <= NRF24L01_MAX_PAYLOAD &&
                  5 + 2 + XN297_MaxEnhancedPayload(5) + 2 <= NRF24L01_MAX_PAYLOAD,
              "enhanced packets fit the FIFO");

constexpr uint8_t preamble_address[XN297_MAX_ADDRESS] = {0x55, 0x0F, 0x71, 0x0C, 0x00};
constexpr uint8_t preamble_marker = 0x55;  // sent before a 3-byte address, outside whitening and CRC

constexpr uint8_t hs6200_scramble[HS6200_MAX_PAYLOAD] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC,
                                                         0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};
constexpr uint8_t hs6200_fill_55[5] = {0x55, 0x55, 0x55, 0x55, 0x55};
constexpr uint8_t hs6200_fill_aa[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

// Addresses are kept in the caller's byte order; the packet builders send them last byte first.
struct Nrf24Driver {
    uint8_t rf_setup;
    uint8_t xn297_scramble_enabled;
    uint8_t xn297_addr_len;
    uint8_t xn297_tx_addr[XN297_MAX_ADDRESS];
    uint8_t xn297_rx_addr[XN297_MAX_ADDRESS];
    uint8_t xn297_crc;
    uint8_t pid;  // enhanced-packet id, 0-3
    uint8_t hs6200_crc;
    // CRC state after the address bytes, worked out once per address so that each packet continues
    // from it.
    uint16_t hs6200_crc_init;
    uint8_t hs6200_tx_addr[5];
    uint8_t hs6200_address_length;
    // Counts freely and is masked to two bits when used; 256 is a multiple of 4, so the wrap keeps
    // the sequence.
    uint8_t hs6200_pid;
};
Nrf24Driver nrf = {RF_SETUP_DEFAULT, 1, 5, {}, {}, 0, 0, 0, 0xFFFF, {}, 5, 0};

void CS_LO() { PROTO_CS_LO(NRF24L01); }
void CS_HI() { PROTO_CS_HI(NRF24L01); }

// The chip-enable line is switched through the module switch.
void CE_LO() { PROTOCOL_SetSwitch(NRF24L01); }
void CE_HI() {
    const unsigned p1 = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, CE_PIN));
    const unsigned p0 = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, CS_PIN));
    SPI_ConfigSwitch(p1 | 0x0F, (p0 ^ 0x0F) | p1);
}

uint8_t Strobe(uint8_t command) {
    CS_LO();
    const uint8_t status = PROTOSPI_xfer(command);
    CS_HI();
    return status;
}

// SPI moves a byte in for each byte out, so NOPs are sent just to clock the answer in. Chip select
// stays low throughout, because raising it would end the command.
uint8_t read_bytes(uint8_t command, uint8_t *data, uint8_t length) {
    CS_LO();
    const uint8_t status = PROTOSPI_xfer(command);
    for (uint8_t i = 0; i < length; i++) data[i] = PROTOSPI_xfer(NRF24L01_FF_NOP);
    CS_HI();
    return status;
}

uint8_t write_bytes(uint8_t command, const uint8_t *data, uint8_t length) {
    CS_LO();
    const uint8_t status = PROTOSPI_xfer(command);
    for (uint8_t i = 0; i < length; i++) PROTOSPI_xfer(data[i]);
    CS_HI();
    return status;
}

uint8_t clamp(uint8_t value, uint8_t lo, uint8_t hi) { return value < lo ? lo : value > hi ? hi : value; }

// The result is the two-bit level that NRF24L01_SetPower shifts into bits 1 and 2 of RF_SETUP; an
// index above 7 also gives level 3.
uint8_t power_level(uint8_t index) {
    if (index <= 2) return 0;
    if (index <= 4) return 1;
    if (index == 5) return 2;
    return 3;
}

// Gives 0 with whitening off or past the table's end, so XORing the result then leaves a byte
// unchanged.
uint8_t scramble_at(int i) { return nrf.xn297_scramble_enabled && i < XN297_SCRAMBLE_LEN ? xn297_scramble[i] : 0; }

// Takes the running CRC, so a caller can start from a saved state and add a partial byte
// afterwards.
uint16_t crc_over(uint16_t crc, const uint8_t *bytes, int count) {
    for (int i = 0; i < count; i++) crc = crc16_update(crc, bytes[i], 8);
    return crc;
}
}  // namespace

// Resets software state and sends nothing to the chip; the bit rate and power calls write RF_SETUP
// later from this copy. Addresses, CRC flags and packet ids keep their values.
void NRF24L01_Initialize(void) {
    nrf.rf_setup = RF_SETUP_DEFAULT;
    nrf.xn297_scramble_enabled = 1;
}

uint8_t NRF24L01_WriteReg(uint8_t reg, uint8_t data) {
    // The mask keeps the register number out of the command bits: register 0x07 becomes command
    // 0x27.
    return write_bytes(static_cast<uint8_t>(NRF24L01_20_WRITE_REG | (reg & 0x1F)), &data, 1);
}

uint8_t NRF24L01_WriteRegisterMulti(uint8_t reg, const uint8_t *data, uint8_t length) {
    return write_bytes(static_cast<uint8_t>(NRF24L01_20_WRITE_REG | (reg & 0x1F)), data, length);
}

uint8_t NRF24L01_WritePayload(const uint8_t *data, uint8_t length) { return write_bytes(NRF24L01_A0_TX_PAYLOAD, data, length); }

uint8_t NRF24L01_ReadReg(uint8_t reg) {
    uint8_t data;
    read_bytes(static_cast<uint8_t>(reg & 0x1F), &data, 1);
    return data;
}

uint8_t NRF24L01_ReadRegisterMulti(uint8_t reg, uint8_t *data, uint8_t length) {
    return read_bytes(static_cast<uint8_t>(reg & 0x1F), data, length);
}

uint8_t NRF24L01_ReadPayload(uint8_t *data, uint8_t length) { return read_bytes(NRF24L01_61_RX_PAYLOAD, data, length); }

uint8_t NRF24L01_FlushTx(void) { return Strobe(NRF24L01_E1_FLUSH_TX); }
uint8_t NRF24L01_FlushRx(void) { return Strobe(NRF24L01_E2_FLUSH_RX); }
uint8_t NRF24L01_GetStatus(void) { return Strobe(NRF24L01_FF_NOP); }

uint8_t NRF24L01_GetDynamicPayloadSize(void) {
    uint8_t width;
    read_bytes(NRF24L01_60_R_RX_PL_WID, &width, 1);
    return width;
}

uint8_t NRF24L01_Activate(uint8_t code) { return write_bytes(NRF24L01_50_ACTIVATE, &code, 1); }

uint8_t NRF24L01_SetBitrate(uint8_t bitrate) {
    // 0xD7 clears both rate bits, 0x20 and 0x08, before one is set. From 0x0F, 1M gives 0x07, 250K
    // gives 0x27 and 2M gives 0x0F, with the power bits untouched.
    nrf.rf_setup = static_cast<uint8_t>((nrf.rf_setup & 0xD7) | ((bitrate & 2) ? RF_SETUP_250K : 0) |
                                        ((bitrate & 1) ? RF_SETUP_2M : 0));
    return NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, nrf.rf_setup);
}

uint8_t NRF24L01_SetPower(uint8_t power) {
    // From 0x0F, index 5 is level 2, which lands as 0x04 and gives 0x0D; the rate bits survive
    // because the cached copy is edited.
    nrf.rf_setup = static_cast<uint8_t>((nrf.rf_setup & ~RF_SETUP_POWER) | (power_level(power) << 1));
    return NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, nrf.rf_setup);
}

// Chip enable is low while CONFIG changes and rises after the settling time. The CONFIG values
// written here have the chip's CRC bits set, which undoes what XN297_Configure or HS6200_Configure
// cleared.
void NRF24L01_SetTxRxMode(uint8_t mode) {
    switch (mode) {
    case NRF24L01_MODE_TX:
        CE_LO();
        NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, CONFIG_TX);
        _usleep(MODE_SETTLE_US);
        CE_HI();
        break;
    case NRF24L01_MODE_RX:
        CE_LO();
        for (int i = 0; i < 2; i++) {
            NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
            NRF24L01_WriteReg(NRF24L01_00_CONFIG, CONFIG_RX);
        }
        _usleep(MODE_SETTLE_US);
        CE_HI();
        break;
    default:
        // CONFIG_IDLE lacks the power-up bit, so this also powers the chip down.
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, CONFIG_IDLE);
        CE_LO();
        break;
    }
}

// Empties both FIFOs and powers down. Channel, address and bit rate registers are not restored to
// defaults.
int NRF24L01_Reset(void) {
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_GetStatus();
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_SetTxRxMode(NRF24L01_MODE_IDLE);
    return 1;
}

// Shifts bits out of the low end of byte and into the low end of out, so the first one taken ends
// up on top: 0x16 becomes 0x68.
uint8_t bit_reverse(uint8_t byte) {
    uint8_t out = 0;
    for (int i = 0; i < 8; i++, byte >>= 1) out = static_cast<uint8_t>(out << 1 | (byte & 1));
    return out;
}

// The whole byte is XORed in whatever bits says, so with fewer than 8 bits the unused low bits
// must be zero or they stay in the CRC. Callers mask them off first, as with 0xC0 for two bits.
uint16_t crc16_update(uint16_t crc, uint8_t byte, uint8_t bits) {
    crc = static_cast<uint16_t>(crc ^ (byte << 8));
    for (uint8_t i = 0; i < bits; i++) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ polynomial : crc << 1);
    return crc;
}

// ---- XN297 ----

void XN297_SetScrambledMode(uint8_t on) { nrf.xn297_scramble_enabled = on ? 1 : 0; }

// Moves the CRC request from the chip to software: flags 0x0E set xn297_crc and leave 0x02 in
// CONFIG, so the chip adds no CRC of its own behind the emulated one.
void XN297_Configure(uint8_t flags) {
    nrf.xn297_crc = (flags & NRF24L01_EN_CRC) ? 1 : 0;
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, static_cast<uint8_t>(flags & ~CONFIG_CRC_BITS));
}

// A length below 3 is raised to 3, so address must hold at least three bytes. The real address
// never reaches the chip's register; it is stored here and travels inside the payload.
void XN297_SetTXAddr(const uint8_t *address, uint8_t length) {
    length = clamp(length, 3, XN297_MAX_ADDRESS);
    uint8_t tx[XN297_MAX_ADDRESS] = {};
    // The preamble-like address, one byte shorter for a 3-byte address (its first byte then goes
    // out as the payload's marker byte).
    const int shift = length == 3 ? 1 : 0;
    // The chip sends its address highest byte first. Four bytes go out as 0C 71 0F 55; for three,
    // the shift gives 0C 71 0F and the marker byte supplies the 55, so the air sees the same run.
    memcpy(tx, preamble_address + shift, sizeof tx - shift);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(length - 2));
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, tx, sizeof tx);
    nrf.xn297_addr_len = length;
    memcpy(nrf.xn297_tx_addr, address, length);
}

// Here the chip itself has to match the XN297 address, so the register gets it as it appears on
// air. Call XN297_SetTXAddr first with the same length, since the whitening below uses the length
// stored there.
void XN297_SetRXAddr(const uint8_t *address, uint8_t length) {
    length = clamp(length, 3, XN297_MAX_ADDRESS);
    uint8_t rx[XN297_MAX_ADDRESS] = {};
    memcpy(rx, address, length);
    memcpy(nrf.xn297_rx_addr, rx, sizeof rx);
    // The last address byte is sent first and takes whitening byte 0, so the index runs backwards:
    // with five bytes, rx[4] pairs with entry 0 and rx[0] with entry 4.
    if (nrf.xn297_scramble_enabled)
        for (int i = 0; i < nrf.xn297_addr_len; i++) rx[i] ^= xn297_scramble[nrf.xn297_addr_len - i - 1];
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, static_cast<uint8_t>(length - 2));
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, rx, sizeof rx);
}

uint8_t XN297_Encode(uint8_t *out, const uint8_t *address, uint8_t address_length, const uint8_t *data,
                     uint8_t length, bool scramble, bool crc) {
    address_length = clamp(address_length, 3, XN297_MAX_ADDRESS);
    if (length > XN297_MaxPayload(address_length)) length = XN297_MaxPayload(address_length);
    int n = 0;
    // Whitening runs on without a break from address to data: with a 5-byte address the first data
    // byte uses entry 5.
    for (int j = 0; j < address_length; j++)
        out[n++] = static_cast<uint8_t>(address[address_length - 1 - j] ^ (scramble ? xn297_scramble[j] : 0));
    for (int k = 0; k < length; k++)
        out[n++] = static_cast<uint8_t>(bit_reverse(data[k]) ^ (scramble ? xn297_scramble[address_length + k] : 0));
    if (crc) {
        // The CRC covers the bytes as sent, after whitening, so its correction depends on the
        // whitening and the total length. A 5-byte address with 8 data bytes uses entry 10.
        const int entry = address_length - 3 + length;
        uint16_t c = crc_over(initial, out, n);
        c ^= scramble ? xn297_crc_xorout_scrambled[entry] : xn297_crc_xorout[entry];
        out[n++] = static_cast<uint8_t>(c >> 8);
        out[n++] = static_cast<uint8_t>(c & 0xFF);
    }
    return static_cast<uint8_t>(n);
}

uint8_t XN297_WritePayload(const uint8_t *data, uint8_t length) {
    uint8_t packet[NRF24L01_MAX_PAYLOAD];
    uint8_t n = 0;
    // The marker is placed ahead of the encoder's output. At full length this makes 1 + 3 + 26 + 2
    // = 32 bytes, exactly the buffer.
    if (nrf.xn297_addr_len == 3) packet[n++] = preamble_marker;
    n = static_cast<uint8_t>(n + XN297_Encode(packet + n, nrf.xn297_tx_addr, nrf.xn297_addr_len, data, length,
                                              nrf.xn297_scramble_enabled, nrf.xn297_crc));
    return NRF24L01_WritePayload(packet, n);
}

// Ten control bits (seven of length, two of packet id, one of no-acknowledge) sit between address
// and data, so each data byte straddles two packet bytes, six bits and then two.
uint8_t XN297_WriteEnhancedPayload(const uint8_t *data, uint8_t length, uint8_t no_ack, uint16_t crc_xor) {
    if (!length) return 0;
    const uint8_t alen = nrf.xn297_addr_len;
    if (length > XN297_MaxEnhancedPayload(alen)) length = XN297_MaxEnhancedPayload(alen);
    uint8_t packet[NRF24L01_MAX_PAYLOAD];
    int n = 0;
    int s = 0;  // whitening index, one step per whitened byte
    if (alen == 3) packet[n++] = preamble_marker;
    const int first = n;
    const auto whitened = [&](uint8_t byte) {
        packet[n++] = static_cast<uint8_t>(byte ^ scramble_at(s));
        s++;
    };
    for (int i = 0; i < alen; i++) whitened(nrf.xn297_tx_addr[alen - 1 - i]);
    // Length 8 with id 1 gives 0x10 here before whitening; the id's low bit opens the next byte as
    // 0x80, followed by the no-acknowledge bit 0x40 and six data bits.
    whitened(static_cast<uint8_t>(length << 1 | nrf.pid >> 1));
    whitened(static_cast<uint8_t>((nrf.pid & 1) << 7 | (no_ack ? 0x40 : 0) | bit_reverse(data[0]) >> 2));
    for (int k = 0; k < length - 1; k++) whitened(static_cast<uint8_t>(bit_reverse(data[k]) << 6 | bit_reverse(data[k + 1]) >> 2));
    const int last = n;
    // The last two data bits take the top of this byte. The whitening is masked to them so that
    // the low six bits stay zero for the CRC to be ORed in.
    packet[n++] = static_cast<uint8_t>(bit_reverse(data[length - 1]) << 6 ^ (scramble_at(s) & 0xC0));

    // Starts at first, which leaves the marker byte out, and ends with the two data bits of the
    // shared byte.
    uint16_t crc = crc_over(initial, packet + first, last - first);
    crc = crc16_update(crc, packet[last] & 0xC0, 2);
    crc ^= crc_xor;
    // The CRC is spread over three bytes as 6, 8 and 2 bits: 0xABCD becomes 0x2A in the shared
    // byte, then 0xF3 and 0x40.
    packet[last] |= static_cast<uint8_t>(crc >> 10);
    packet[n++] = static_cast<uint8_t>(crc >> 2);
    packet[n++] = static_cast<uint8_t>(crc << 6);
    const uint8_t status = NRF24L01_WritePayload(packet, static_cast<uint8_t>(n));
    nrf.pid = static_cast<uint8_t>((nrf.pid + 1) % 4);
    return status;
}

uint8_t XN297_ReadPayload(uint8_t *data, uint8_t length) {
    // Keeps the whitening index inside the 35-byte table: 30 bytes for a 5-byte address. The
    // address itself is not in the FIFO, so the data start at entry xn297_addr_len.
    int most = XN297_SCRAMBLE_LEN - nrf.xn297_addr_len;
    if (most > NRF24L01_MAX_PAYLOAD) most = NRF24L01_MAX_PAYLOAD;
    if (length > most) length = static_cast<uint8_t>(most);
    const uint8_t status = NRF24L01_ReadPayload(data, length);
    for (int i = 0; i < length; i++)
        data[i] = static_cast<uint8_t>(bit_reverse(data[i]) ^ bit_reverse(scramble_at(nrf.xn297_addr_len + i)));
    return status;
}

uint8_t XN297_ReadEnhancedPayload(uint8_t *data, uint8_t length) {
    const int alen = nrf.xn297_addr_len;
    // The last byte needs whitening entry alen + length + 1, so a 5-byte address allows 28 bytes
    // and ends on entry 34, the table's last.
    int most = XN297_SCRAMBLE_LEN - 2 - alen;
    if (most > NRF24L01_MAX_PAYLOAD - 2) most = NRF24L01_MAX_PAYLOAD - 2;
    if (length > most) length = static_cast<uint8_t>(most);
    uint8_t raw[NRF24L01_MAX_PAYLOAD];
    NRF24L01_ReadPayload(raw, static_cast<uint8_t>(length + 2));
    // Joins the low six bits of one byte to the top two of the next, undoing the sender's two-bit
    // shift. The whitening bytes go through the same step, so they can be removed after joining.
    const auto pair = [](uint8_t a, uint8_t b) { return bit_reverse(static_cast<uint8_t>(a << 2 | b >> 6)); };
    for (int i = 0; i < length; i++) {
        data[i] = pair(raw[i + 1], raw[i + 2]);
        if (nrf.xn297_scramble_enabled) data[i] ^= pair(xn297_scramble[alen + i + 1], xn297_scramble[alen + i + 2]);
    }
    // Dropping the lowest bit removes the packet id's high bit and leaves the length, which a
    // caller can compare with the size it expected.
    return static_cast<uint8_t>((raw[0] ^ scramble_at(alen)) >> 1);
}

// ---- HS6200 ----

void HS6200_Configure(uint8_t flags) {
    nrf.hs6200_crc = (flags & NRF24L01_EN_CRC) ? 1 : 0;
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, static_cast<uint8_t>(flags & ~CONFIG_CRC_BITS));
}

// The address width register is not written here, so the caller sets it. At least four address
// bytes are read, even for a shorter length.
void HS6200_SetTXAddr(const uint8_t *address, uint8_t length) {
    length = clamp(length, 4, 5);
    // The nRF24L01's address is a run of alternating bits that leads into the first address bit.
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, (address[length - 1] & 0x80) ? hs6200_fill_55 : hs6200_fill_aa, 5);
    uint16_t crc = 0xFFFF;
    // Runs in sending order, last byte first, to match the bytes HS6200_WritePayload puts on air.
    for (int i = length - 1; i >= 0; i--) crc = crc16_update(crc, address[i], 8);
    nrf.hs6200_crc_init = crc;
    memcpy(nrf.hs6200_tx_addr, address, length);
    nrf.hs6200_address_length = length;
}

uint8_t HS6200_WritePayload(const uint8_t *data, uint8_t length) {
    if (!length) return 0;
    if (length > HS6200_MAX_PAYLOAD) length = HS6200_MAX_PAYLOAD;
    uint8_t packet[NRF24L01_MAX_PAYLOAD];
    int n = 0;
    for (int i = nrf.hs6200_address_length - 1; i >= 0; i--) packet[n++] = nrf.hs6200_tx_addr[i];
    // Two repeats of the last address byte sent separate address and control field; the CRC skips
    // them because it starts at control.
    packet[n++] = nrf.hs6200_tx_addr[0];
    packet[n++] = nrf.hs6200_tx_addr[0];
    const int control = n;
    // Length 8 with id 1 gives 0x21.
    packet[n++] = static_cast<uint8_t>(length << 2 | (nrf.hs6200_pid & 3));
    nrf.hs6200_pid++;
    // Payload whitened and shifted right by one bit, behind the no-acknowledge bit.
    const auto w = [&](int k) { return static_cast<uint8_t>(data[k] ^ hs6200_scramble[k]); };
    packet[n++] = static_cast<uint8_t>(0x80 | w(0) >> 1);
    for (int k = 1; k < length; k++) packet[n++] = static_cast<uint8_t>(w(k - 1) << 7 | w(k) >> 1);
    const int last = n;
    packet[n++] = static_cast<uint8_t>(w(length - 1) << 7);
    if (nrf.hs6200_crc) {
        // Covers the control byte and the length full bytes behind it; the one data bit left over
        // is added next.
        uint16_t crc = crc_over(nrf.hs6200_crc_init, packet + control, length + 1);
        crc = crc16_update(crc, packet[last] & 0x80, 1);
        const uint8_t hi = static_cast<uint8_t>(crc >> 8), lo = static_cast<uint8_t>(crc & 0xFF);
        // The CRC follows that single bit, so it is shifted by one too: 0xABCD goes out as 0x55 in
        // the shared byte, then 0xE6 and 0x80.
        packet[last] |= static_cast<uint8_t>(hi >> 1);
        packet[n++] = static_cast<uint8_t>(hi << 7 | lo >> 1);
        packet[n++] = static_cast<uint8_t>(lo << 7);
    }
    return NRF24L01_WritePayload(packet, static_cast<uint8_t>(n));
}
