// HonTai: XN297 packets ("JJRCX1": plain packets) at 1 Mbps, 12 bytes (10 for "FQ777-951"). Binds
// on every start: twenty bind packets 150 apart on channel 5 at a fixed address. Data every 150 at
// an address built from id bytes 0 and 1 through two character tables, hopping over three
// channels from the id.
//
// Data: the switches of channels 5-8 as bits 0-3; throttle, aileron, elevator, rudder as bytes
// 0-255; trims (0x20, three of them, one for "FQ777-951"); the switches of channels 9-11 as bits
// 0-2; id byte 0; a CRC-16 (from 0xFFFF, high byte first) of the bytes before it.
#include <string.h>

#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_HONTAI, FORMAT_JJRCX1, FORMAT_FQ777_951, FORMATS };
constexpr uint16_t PERIOD = 150;

constexpr uint8_t bind_address[5] = {0xD2, 0xB5, 0x99, 0xB3, 0x4A};
constexpr char high_chars[] = "QWERTYUIOPASDFGH";
constexpr char low_chars[] = "zxcvbnmlkjhgfdsa";
constexpr uint8_t ADDRESS_TAIL = 0xC3;

//                                format       rate            size bind period  dialog channel period  hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 12, 20, PERIOD, 0, 0x05, PERIOD, 3, 10, 60, 1, bind_address};

#define HONTAI_STICKS                                                                                     \
    {NRF24_F_FLAGS, 0, NRF24_AUX1, 4, 0}, {NRF24_F_BYTE, 1, NRF24_THROTTLE, 0, 255},                        \
        {NRF24_F_BYTE, 2, NRF24_AILERON, 0, 255}, {NRF24_F_BYTE, 3, NRF24_ELEVATOR, 0, 255},                \
        {NRF24_F_BYTE, 4, NRF24_RUDDER, 0, 255}, {NRF24_F_CONST, 5, 0, 0x20, 0}
constexpr Nrf24Field layout[] = {
    HONTAI_STICKS, {NRF24_F_CONST, 6, 0, 0x20, 0}, {NRF24_F_CONST, 7, 0, 0x20, 0},
    {NRF24_F_FLAGS, 8, NRF24_AUX1 + 4, 3, 0}, {NRF24_F_ID, 9, 0, 0, 0},
};
constexpr Nrf24Field layout_short[] = {HONTAI_STICKS, {NRF24_F_FLAGS, 6, NRF24_AUX1 + 4, 3, 0}, {NRF24_F_ID, 7, 0, 0, 0}};
#undef HONTAI_STICKS

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    const uint8_t size = nrf24.link.packet_size;
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < size - 2; i++) crc = crc16_update(crc, p[i], 8);
    p[size - 2] = static_cast<uint8_t>(crc >> 8);
    p[size - 1] = static_cast<uint8_t>(crc);
}

void configure(Nrf24Link &l, bool) {
    const uint8_t format = NRF24_Option(0, FORMATS);
    if (format == FORMAT_JJRCX1) l.format = NRF24_PLAIN;
    if (format == FORMAT_FQ777_951) {
        l.packet_size = 10;
        NRF24_SetLayout(l, layout_short);
    }
    const uint8_t a = l.id[0], b = l.id[1];
    const uint8_t data_address[5] = {static_cast<uint8_t>(high_chars[a >> 4]), static_cast<uint8_t>(high_chars[a & 15]),
                                     static_cast<uint8_t>(low_chars[b >> 4]), static_cast<uint8_t>(low_chars[b & 15]), ADDRESS_TAIL};
    memcpy(l.tx_addr, data_address, 5);
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t HonTai_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
