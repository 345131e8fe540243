// DM002: XN297 packets at 1 Mbps, 12 bytes. Binds on every start: twenty bind packets on channel 39
// at a fixed address. The transmitter is one of three fixed ones (address and four hop channels),
// chosen by the fixed id modulo 3. Data every 6100, hopping over its channels.
//
// Data: 0x55; throttle, rudder, elevator, aileron as bytes 0-255; three trims (0x40); the switches
// of channels 5-8 and 9-10 as bits 0-3 and 0-1 of bytes 8 and 9; address byte 0; sum of bytes 0-10.
#include <string.h>

#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t bind_address[5] = {0xA7, 0x07, 0x57, 0xA7, 0x26};

struct Transmitter3 {
    uint8_t address[5];
    uint8_t channels[4];
};
constexpr Transmitter3 transmitters[3] = {
    {{0x26, 0x14, 0x4E, 0x72, 0xC1}, {0x32, 0x2A, 0x14, 0x40}},
    {{0x4C, 0x21, 0x6D, 0x09, 0x38}, {0x1E, 0x36, 0x44, 0x10}},
    {{0x5A, 0x3E, 0x11, 0x7B, 0x26}, {0x28, 0x3C, 0x18, 0x48}},
};

//                                format       rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 12, 20, 6100, 0, 39, 6100, 4, 0, 0, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_CONST, 0, 0, 0x55, 0},           {NRF24_F_BYTE, 1, NRF24_THROTTLE, 0, 255},
    {NRF24_F_BYTE, 2, NRF24_RUDDER, 0, 255},  {NRF24_F_BYTE, 3, NRF24_ELEVATOR, 0, 255},
    {NRF24_F_BYTE, 4, NRF24_AILERON, 0, 255}, {NRF24_F_CONST, 5, 0, 0x40, 0},
    {NRF24_F_CONST, 6, 0, 0x40, 0},           {NRF24_F_CONST, 7, 0, 0x40, 0},
    {NRF24_F_FLAGS, 8, NRF24_AUX1, 4, 0},     {NRF24_F_FLAGS, 9, NRF24_AUX1 + 4, 2, 0},
    {NRF24_F_ID, 10, 0, 0, 0},                {NRF24_F_SUM, 11, 0, 0, 0},
};

void configure(Nrf24Link &l, bool) {
    const Transmitter3 &t = transmitters[Model.fixed_id % 3];
    NRF24_UseProfile(l, profile, t.address);
    memcpy(l.channels, t.channels, sizeof t.channels);
}

constexpr Nrf24Member member = {nullptr, layout, sizeof layout / sizeof layout[0], NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t DM002_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
