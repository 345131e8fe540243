// MJXq: XN297 packets at 1 Mbps (250 kbps for "E010" and "Phoenix"), 16 bytes. Binds on every start:
// twenty bind packets 150 apart at a fixed address, two on each of four bind channels in turn. Data
// every 150, two packets on each of four channels from the transmitter id.
//
// Data (the E010 layout): throttle 0-255; rudder, elevator and aileron as sign and magnitude;
// three trims (0x40); id bytes 0 and 1; the switches of channels 5-8 and 9-12 as bits 0-3 of
// bytes 9 and 10; three zero bytes; the format number; sum of bytes 0-14.
#include <string.h>

#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_WLH08, FORMAT_X600, FORMAT_X800, FORMAT_H26D, FORMAT_H26WH, FORMAT_E010, FORMAT_PHOENIX, FORMATS };
constexpr uint16_t PERIOD = 150;

constexpr uint8_t bind_address[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
constexpr uint8_t bind_channels[4] = {0x36, 0x3E, 0x46, 0x2E};

//                                format       rate            size bind period  dialog channel period  hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 16, 20, PERIOD, 3, 0x36, PERIOD, 4, 8, 64, 2, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_UNSIGNED, 0, NRF24_THROTTLE, 0, 0}, {NRF24_F_SIGNMAG, 1, NRF24_RUDDER, 0, 0},
    {NRF24_F_SIGNMAG, 2, NRF24_ELEVATOR, 0, 0},  {NRF24_F_SIGNMAG, 3, NRF24_AILERON, 0, 0},
    {NRF24_F_CONST, 4, 0, 0x40, 0},              {NRF24_F_CONST, 5, 0, 0x40, 0},
    {NRF24_F_CONST, 6, 0, 0x40, 0},              {NRF24_F_ID, 7, 0, 0, 0},
    {NRF24_F_ID, 8, 0, 1, 0},                    {NRF24_F_FLAGS, 9, NRF24_AUX1, 4, 0},
    {NRF24_F_FLAGS, 10, NRF24_AUX1 + 4, 4, 0},
};

uint8_t format;

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[14] = format;
    p[15] = NRF24_Sum(p, 15);
}

void configure(Nrf24Link &l, bool) {
    format = NRF24_Option(0, FORMATS);
    if (format == FORMAT_E010 || format == FORMAT_PHOENIX) l.bitrate = NRF24L01_BR_250K;
    memcpy(l.bind_channels, bind_channels, sizeof bind_channels);
    l.num_bind_channels = sizeof bind_channels;
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t MJXq_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
