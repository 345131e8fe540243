// Bugs3Mini: XN297 packets at 1 Mbps, 24 bytes. Binding, when asked: bind packets 2000 apart on
// channel 0x1D at the address "mjxRC" until the receiver answers with its id, which is stored as
// "RX Id" (so the model keeps it). Data at the address "mjx" and the receiver id, 4840 and 6840
// apart in turn, hopping over four channels from the transmitter id; the chip listens between
// packets for the receiver's telemetry.
//
// Data: 0x95; the receiver id and id bytes 0 and 1 (low bytes first); aileron, elevator, throttle
// and rudder as words 0-1000 (low byte first); the switches of channels 5-10 as bits 0-5; the
// format (0 Bugs3 Mini, 1 Bugs 3H); zeros; a CRC-16 (from 0xFFFF, high byte first) of bytes 0-21.
// The receiver's bind answer: 0xB1, id bytes 0 and 1, its id (2 bytes, low first), zeros, the sum
// of bytes 0-22. Its telemetry (FrSky family): 0xB2, its id, the signal strength as "RSSI", the
// battery in 10 mV (low byte first) as "Volt1", zeros, the sum of bytes 0-22.
#include <string.h>

#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t SIZE = 24;
constexpr uint16_t PERIOD_ODD = 4840, PERIOD_EVEN = 6840;
enum : uint8_t { DATA_TYPE = 0x95, BIND_ANSWER = 0xB1, TELEMETRY_TYPE = 0xB2 };

constexpr uint8_t bind_address[5] = {'m', 'j', 'x', 'R', 'C'};

//                                format       rate            size  bind period dialog                 channel period      hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, SIZE, 0, 2000, NRF24_BIND_UNTIL_DONE, 0x1D, PERIOD_ODD, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_CONST, 0, 0, DATA_TYPE, 0},
    {NRF24_F_ID, 3, 0, 0, 0},
    {NRF24_F_ID, 4, 0, 1, 0},
    {NRF24_F_WORD_LE, 5, NRF24_AILERON, 0, 1000},
    {NRF24_F_WORD_LE, 7, NRF24_ELEVATOR, 0, 1000},
    {NRF24_F_WORD_LE, 9, NRF24_THROTTLE, 0, 1000},
    {NRF24_F_WORD_LE, 11, NRF24_RUDDER, 0, 1000},
    {NRF24_F_FLAGS, 13, NRF24_AUX1, 6, 0},
};

uint16_t rx_id() { return static_cast<uint16_t>(Model.proto_opts[1]); }

bool is_answer(const uint8_t *a, uint8_t length, uint8_t type) {
    return length >= SIZE && a[0] == type && a[SIZE - 1] == NRF24_Sum(a, SIZE - 1);
}

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[1] = static_cast<uint8_t>(rx_id());
    p[2] = static_cast<uint8_t>(rx_id() >> 8);
    p[14] = NRF24_Option(0, 2);
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < SIZE - 2; i++) crc = crc16_update(crc, p[i], 8);
    p[SIZE - 2] = static_cast<uint8_t>(crc >> 8);
    p[SIZE - 1] = static_cast<uint8_t>(crc);
}

uint16_t period_of() { return nrf24.packet_counter % 2 ? PERIOD_ODD : PERIOD_EVEN; }

void set_data_address() {
    const uint8_t address[5] = {'m', 'j', 'x', static_cast<uint8_t>(rx_id()), static_cast<uint8_t>(rx_id() >> 8)};
    memcpy(nrf24.link.tx_addr, address, 5);
}

bool bind_answer(const uint8_t *a, uint8_t length) {
    if (!is_answer(a, length, BIND_ANSWER) || a[1] != nrf24.link.id[0] || a[2] != nrf24.link.id[1]) return false;
    Model.proto_opts[1] = static_cast<int16_t>(a[3] | a[4] << 8);
    set_data_address();  // the end of binding sets it on the chip
    return true;
}

void decode(const uint8_t *a, uint8_t length) {
    if (!is_answer(a, length, TELEMETRY_TYPE) || (a[1] | a[2] << 8) != rx_id()) return;
    NRF24_SetTelemetry(TELEM_FRSKY_RSSI, a[3]);
    NRF24_SetTelemetry(TELEM_FRSKY_VOLT1, a[4] | a[5] << 8);
}

void configure(Nrf24Link &l, bool) {
    set_data_address();
    NRF24_BindOnReply(l, bind_answer);
    NRF24_ListenForTelemetry(l, decode);
    l.data_packet = data_packet;
    l.period_of = period_of;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t BUGS3MINI_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
