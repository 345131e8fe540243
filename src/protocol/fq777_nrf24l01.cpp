// FQ777: plain packets at 250 kbps, 8 bytes, packed and enciphered. Binds on every start: twenty
// bind packets on channel 0x4D at a fixed address. Data every 2000, hopping over four channels from
// the transmitter id.
//
// Data, before enciphering: throttle, rudder, elevator, aileron as 10-bit values (0-1023) packed
// high bit first into bytes 0-4; the switches of channels 5-10 as bits 0-5; id byte 0; sum of bytes
// 0-6. Every byte of bind and data packets is then XORed with the byte of the same place in the
// protocol's table.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t SIZE = 8;
constexpr uint8_t ssv_xor[SIZE] = {0x4E, 0x13, 0xA9, 0x6C, 0xD5, 0x27, 0x8B, 0xF0};
constexpr uint8_t bind_address[5] = {0xE7, 0x7E, 0x52, 0x25, 0x5A};
constexpr uint8_t sticks[4] = {NRF24_THROTTLE, NRF24_RUDDER, NRF24_ELEVATOR, NRF24_AILERON};

//                                format       rate              size  bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, SIZE, 20, 2000, 40, 0x4D, 2000, 4, 4, 72, 1, bind_address};

void encipher(uint8_t *p) {
    for (int i = 0; i < SIZE; i++) p[i] ^= ssv_xor[i];
}

void bind_packet(uint8_t *p) {
    NRF24_BindPacket(p);
    encipher(p);
}

void data_packet(uint8_t *p) {
    uint64_t bits = 0;
    for (uint8_t ch : sticks) bits = bits << 10 | static_cast<uint64_t>(NRF24_Scale(ch, 0, 1023));
    for (int i = 0; i < 5; i++) p[i] = static_cast<uint8_t>(bits >> (8 * (4 - i)));
    p[5] = NRF24_Switches(NRF24_AUX1, 6);
    p[6] = nrf24.link.id[0];
    p[7] = NRF24_Sum(p, 7);
    encipher(p);
}

void configure(Nrf24Link &l, bool) {
    l.bind_packet = bind_packet;
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = {&profile, nullptr, 0, NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t FQ777_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
