// MT99XX: XN297 packets at 1 Mbps (250 kbps for "LS114" and "FY805"), 9 bytes. Binds on every start:
// twenty bind packets on channel 0x32 at a fixed address. Data every 3125 ("MT9916"), 2625 ("H7")
// or 2460 (the others), hopping over four channels from the transmitter id.
//
// Data: throttle, rudder, elevator, aileron as bytes 0-255; a trim byte (0x20); the switches of
// channels 5-9 as bits 0-4; the format number; id byte 0; sum of bytes 0-7.
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_MT9916, FORMAT_H7, FORMAT_YZ_I6S, FORMAT_LS114, FORMAT_FY805, FORMATS };
constexpr uint16_t period_of_format[FORMATS] = {3125, 2625, 2460, 2460, 2460};

constexpr uint8_t bind_address[5] = {0xAC, 0xAC, 0xAC, 0xAC, 0xAC};

//                                format       rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 9, 20, 3125, 62, 0x32, 3125, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_BYTE, 0, NRF24_THROTTLE, 0, 255}, {NRF24_F_BYTE, 1, NRF24_RUDDER, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_ELEVATOR, 0, 255}, {NRF24_F_BYTE, 3, NRF24_AILERON, 0, 255},
    {NRF24_F_CONST, 4, 0, 0x20, 0},            {NRF24_F_FLAGS, 5, NRF24_AUX1, 5, 0},
    {NRF24_F_ID, 7, 0, 0, 0},
};

uint8_t format;

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[6] = format;
    p[8] = NRF24_Sum(p, 8);
}

void configure(Nrf24Link &l, bool) {
    format = NRF24_Option(0, FORMATS);
    if (format == FORMAT_LS114 || format == FORMAT_FY805) l.bitrate = NRF24L01_BR_250K;
    l.period = period_of_format[format];
    l.bind_period = l.period;
    l.bind_dialog = l.period * 20u / 1000u;
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t MT99XX_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
