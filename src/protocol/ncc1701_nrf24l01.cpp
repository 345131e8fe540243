// NCC1701: plain packets at 250 kbps, 16 bytes: 14 enciphered bytes (XORed with the protocol's
// table) and a CRC-16 of them (from 0x3E1A, high byte first). The first call comes after 1000.
// Binds on every start at a fixed address on channel 0x2A: a bind packet, a receive window of 1000,
// 2000 of waiting, until the receiver answers with its id. Data every 10333 on the receiver's
// address, hopping over four channels from the transmitter id; the chip listens between packets
// for the receiver's telemetry.
//
// Bind packet body: 0xBB, id bytes 0-3, the four data channels, zeros. Data body: 0xDD, the
// receiver id, aileron, elevator, throttle and rudder as 16-bit words of microseconds (1000-2000,
// low byte first), the switch of channel 5 as bit 0. The receiver's answer to binding: 0xBC, the
// transmitter id bytes 0-3, its own id (4 bytes), zeros. Its telemetry (FrSky family): 0x7E, its
// id, the signal strength as "RSSI", the battery in 10 mV (low byte first) as "Volt1", zeros.
#include <string.h>

#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t SIZE = 16, BODY = 14;
constexpr uint16_t CRC_START = 0x3E1A;
enum : uint8_t { BIND_TYPE = 0xBB, BIND_ANSWER = 0xBC, DATA_TYPE = 0xDD, TELEMETRY_TYPE = 0x7E };
constexpr uint8_t cipher[BODY] = {0x3B, 0xC1, 0x5E, 0x92, 0x07, 0xA4, 0x6D, 0xF8, 0x21, 0x9C, 0x45, 0xE3, 0x70, 0x1F};

constexpr uint8_t bind_address[5] = {0x34, 0x43, 0x10, 0x10, 0x01};

//                                format       rate              size  bind period dialog                 channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, SIZE, 0, 2000, NRF24_BIND_UNTIL_DONE, 0x2A, 10333, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field body[] = {
    {NRF24_F_CONST, 0, 0, DATA_TYPE, 0},
    {NRF24_F_WORD_LE, 5, NRF24_AILERON, 1000, 2000},
    {NRF24_F_WORD_LE, 7, NRF24_ELEVATOR, 1000, 2000},
    {NRF24_F_WORD_LE, 9, NRF24_THROTTLE, 1000, 2000},
    {NRF24_F_WORD_LE, 11, NRF24_RUDDER, 1000, 2000},
    {NRF24_F_FLAGS, 13, NRF24_AUX1, 1, 0},
};

uint8_t rx_id[4];

uint16_t crc_of(const uint8_t *p) {
    uint16_t crc = CRC_START;
    for (int i = 0; i < BODY; i++) crc = crc16_update(crc, p[i], 8);
    return crc;
}

void seal(uint8_t *p) {
    for (int i = 0; i < BODY; i++) p[i] ^= cipher[i];
    const uint16_t crc = crc_of(p);
    p[BODY] = static_cast<uint8_t>(crc >> 8);
    p[BODY + 1] = static_cast<uint8_t>(crc);
}

// The body of a received packet, deciphered in place; false when its CRC does not hold.
bool open_packet(uint8_t *p, uint8_t length) {
    if (length < SIZE || crc_of(p) != (p[BODY] << 8 | p[BODY + 1])) return false;
    for (int i = 0; i < BODY; i++) p[i] ^= cipher[i];
    return true;
}

void bind_packet(uint8_t *p) {
    memset(p, 0, SIZE);
    p[0] = BIND_TYPE;
    memcpy(p + 1, nrf24.link.id, 4);
    memcpy(p + 5, nrf24.link.channels, 4);
    seal(p);
}

void data_packet(uint8_t *p) {
    NRF24_Build(p, SIZE, body, sizeof body / sizeof body[0]);
    memcpy(p + 1, rx_id, 4);
    seal(p);
}

bool bind_answer(const uint8_t *answer, uint8_t length) {
    uint8_t a[SIZE];
    memcpy(a, answer, SIZE);
    if (!open_packet(a, length) || a[0] != BIND_ANSWER || memcmp(a + 1, nrf24.link.id, 4)) return false;
    memcpy(rx_id, a + 5, 4);
    nrf24.link.tx_addr[0] = 0xC1;
    memcpy(nrf24.link.tx_addr + 1, rx_id, 4);
    return true;
}

void decode(const uint8_t *answer, uint8_t length) {
    uint8_t a[SIZE];
    memcpy(a, answer, SIZE);
    if (!open_packet(a, length) || a[0] != TELEMETRY_TYPE || memcmp(a + 1, rx_id, 4)) return;
    NRF24_SetTelemetry(TELEM_FRSKY_RSSI, a[5]);
    NRF24_SetTelemetry(TELEM_FRSKY_VOLT1, a[6] | a[7] << 8);
}

void configure(Nrf24Link &l, bool) {
    memset(rx_id, 0, sizeof rx_id);
    l.first_delay = 1000;
    NRF24_BindOnReply(l, bind_answer, 1000);
    NRF24_ListenForTelemetry(l, decode);
    l.bind_packet = bind_packet;
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = {&profile, nullptr, 0, NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t NCC1701_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
