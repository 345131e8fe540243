// KN: plain packets, 16 bytes, at 2 Mbps (1 Mbps with "1Mbps"), stick order TAERG. Binds when
// "Re-bind" is "Yes" or when asked: twenty bind packets 1000 apart on the four data channels at a
// fixed address. Data every 1500 ("WLToys") or 1000 ("Feilun"), hopping over four channels from
// the transmitter id.
//
// Data: throttle, aileron, elevator and rudder as 10-bit values (0-1023, high byte first) in bytes
// 0-7; trims of aileron, elevator and rudder in bytes 8-10: centred (0x40) or, with "DynTrim", a
// quarter of the stick's way around the centre (0x20-0x60); the switches of channels 5-11 as bits
// 0-6 of byte 11; the format (0 WLToys, 1 Feilun) in byte 12; id bytes 0 and 1; sum of bytes 0-14.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { THROTTLE = 0, AILERON = 1, ELEVATOR = 2, RUDDER = 3, AUX1 = 4 };
enum : uint8_t { FORMAT_WLTOYS, FORMAT_FEILUN };
constexpr uint16_t BIND_PERIOD = 1000;
constexpr uint16_t period_of_format[2] = {1500, 1000};

constexpr uint8_t bind_address[5] = {0x4B, 0x4E, 0x44, 0x5A, 0x4B};  // "KNDZK"

//                                format       rate            size bind period       dialog channel             period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_2M, 16, 20, BIND_PERIOD, 0, NRF24_BIND_ON_HOPS, 1500, 4, 8, 64, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_WORD_BE, 0, THROTTLE, 0, 1023},
    {NRF24_F_WORD_BE, 2, AILERON, 0, 1023},
    {NRF24_F_WORD_BE, 4, ELEVATOR, 0, 1023},
    {NRF24_F_WORD_BE, 6, RUDDER, 0, 1023},
    {NRF24_F_TRIM, 8, AILERON, 0, 0},
    {NRF24_F_TRIM, 9, ELEVATOR, 0, 0},
    {NRF24_F_TRIM, 10, RUDDER, 0, 0},
    {NRF24_F_FLAGS, 11, AUX1, 7, 0},
    {NRF24_F_ID, 13, 0, 0, 0},
    {NRF24_F_ID, 14, 0, 1, 0},
};
uint8_t format;

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[12] = format;
    p[15] = NRF24_Sum(p, 15);
}

void configure(Nrf24Link &l, bool) {
    format = NRF24_Option(2, 2);
    l.dynamic_trims = Model.proto_opts[3] == 1;
    if (Model.proto_opts[1] == 1) l.bitrate = NRF24L01_BR_1M;
    l.period = period_of_format[format];
    if (Model.proto_opts[0] == 1) l.bind = 1;
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t KN_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
