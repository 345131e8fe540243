// LOLI: plain packets at 250 kbps, 11 bytes. Binding, when asked: at a fixed address on channel
// 0x26, a bind packet, a receive window of 1000 and 2000 of waiting, until the receiver answers.
// The receiver's outputs are set up by the options "Chan 1"-"Chan 8": a configuration packet goes
// out first after binding or a start, and again after any option change; 18000 follow it, 20000
// follow a data packet. The chip listens between packets for the receiver's telemetry. Data hops
// over four channels from the transmitter id.
//
// Configuration: 0xC0, the eight output modes (the options' list indexes), id byte 0, sum of bytes
// 0-9. Data: 0xD0, channels 1-8 as bytes 0-255, id byte 0, the sum. The receiver's bind answer:
// 0xB0, the transmitter id (5 bytes), zeros, the sum. Its telemetry (FrSky family): 0x7E, id bytes
// 0 and 1, the battery in 10 mV (low byte first) as "Volt1", the signal strength as "RSSI", zeros,
// the sum.
#include <string.h>

#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t SIZE = 11;
constexpr uint16_t AFTER_CONFIG = 18000, AFTER_DATA = 20000;
enum : uint8_t { CONFIG_TYPE = 0xC0, DATA_TYPE = 0xD0, BIND_ANSWER = 0xB0, TELEMETRY_TYPE = 0x7E };
constexpr uint8_t modes_of_output[8] = {4, 3, 2, 2, 3, 2, 3, 2};  // values of "Chan 1" .. "Chan 8"

constexpr uint8_t bind_address[5] = {0x4C, 0x4F, 0x4C, 0x49, 0x00};

//                                format       rate              size  bind period dialog                 channel period      hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, SIZE, 0, 2000, NRF24_BIND_UNTIL_DONE, 0x26, AFTER_DATA, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field data_layout[] = {
    {NRF24_F_CONST, 0, 0, DATA_TYPE, 0}, {NRF24_F_BYTE, 1, 0, 0, 255}, {NRF24_F_BYTE, 2, 1, 0, 255},
    {NRF24_F_BYTE, 3, 2, 0, 255},        {NRF24_F_BYTE, 4, 3, 0, 255}, {NRF24_F_BYTE, 5, 4, 0, 255},
    {NRF24_F_BYTE, 6, 5, 0, 255},        {NRF24_F_BYTE, 7, 6, 0, 255}, {NRF24_F_BYTE, 8, 7, 0, 255},
    {NRF24_F_ID, 9, 0, 0, 0},            {NRF24_F_SUM, 10, 0, 0, 0},
};

struct Loli {
    uint8_t config_pending;  // written by the option screen, read by the tick
    uint8_t last_was_config;
};
Loli loli;

bool checked(const uint8_t *a, uint8_t length, uint8_t type) {
    return length >= SIZE && a[0] == type && a[SIZE - 1] == NRF24_Sum(a, SIZE - 1);
}

void data_packet(uint8_t *p) {
    loli.last_was_config = __atomic_exchange_n(&loli.config_pending, 0, __ATOMIC_SEQ_CST);
    if (!loli.last_was_config) {
        NRF24_LayoutPacket(p);
        return;
    }
    memset(p, 0, SIZE);
    p[0] = CONFIG_TYPE;
    for (int i = 0; i < 8; i++) p[1 + i] = NRF24_Option(i, modes_of_output[i]);
    p[9] = nrf24.link.id[0];
    p[10] = NRF24_Sum(p, 10);
}

uint16_t period_of() { return loli.last_was_config ? AFTER_CONFIG : AFTER_DATA; }

bool bind_answer(const uint8_t *a, uint8_t length) { return checked(a, length, BIND_ANSWER) && !memcmp(a + 1, nrf24.link.id, 5); }

void decode(const uint8_t *a, uint8_t length) {
    if (!checked(a, length, TELEMETRY_TYPE) || a[1] != nrf24.link.id[0] || a[2] != nrf24.link.id[1]) return;
    NRF24_SetTelemetry(TELEM_FRSKY_VOLT1, a[3] | a[4] << 8);
    NRF24_SetTelemetry(TELEM_FRSKY_RSSI, a[5]);
}

void configure(Nrf24Link &l, bool) {
    loli.config_pending = 1;
    loli.last_was_config = 0;
    NRF24_BindOnReply(l, bind_answer, 1000);
    NRF24_ListenForTelemetry(l, decode);
    l.data_packet = data_packet;
    l.period_of = period_of;
}

// A changed option sends the receiver its configuration again.
uintptr_t command(ProtoCmds cmd) {
    if (cmd == PROTO_CMD_SET_OPTIONS) __atomic_store_n(&loli.config_pending, 1, __ATOMIC_SEQ_CST);
    return 0;
}

constexpr Nrf24Member member = {&profile, data_layout, sizeof data_layout / sizeof data_layout[0], NRF24_BINDS_WHEN_ASKED, configure, command};
}  // namespace

uintptr_t LOLI_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
