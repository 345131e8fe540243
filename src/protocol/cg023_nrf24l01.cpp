// CG023: XN297 packets at 1 Mbps, 15 bytes, at a fixed address. Binds on every start: twenty bind
// packets on channel 45. Data every 8200 ("CG023") or 4100 ("YD-829") on one channel from the id.
// The id is a checksum of the fixed id, or, without one, of the model's name and the
// transmitter's serial number.
//
// Data: 0x55; id bytes 0 and 1; 0, 0; throttle 0-255; rudder, elevator and aileron as sign and
// magnitude; trims of rudder, elevator and aileron: centred (0x40) or, with "Dyn Trims", a quarter
// of the stick's way around the centre (0x20-0x60); the switches of channels 5-9 as bits 0-4; the
// format (0 CG023, 1 YD-829); sum of bytes 0-13.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_CG023, FORMAT_YD829 };
constexpr uint16_t period_of_format[2] = {8200, 4100};

constexpr uint8_t address[5] = {0x26, 0xA8, 0x67, 0x35, 0xCC};

//                                format       rate            size bind period dialog channel period hops low   span  ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, 15, 20, 8200, 164, 45, 8200, 1, 0x2E, 0x20, 1, address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_CONST, 0, 0, 0x55, 0},         {NRF24_F_ID, 1, 0, 0, 0},
    {NRF24_F_ID, 2, 0, 1, 0},               {NRF24_F_BYTE, 5, NRF24_THROTTLE, 0, 255},
    {NRF24_F_SIGNMAG, 6, NRF24_RUDDER, 0, 0}, {NRF24_F_SIGNMAG, 7, NRF24_ELEVATOR, 0, 0},
    {NRF24_F_SIGNMAG, 8, NRF24_AILERON, 0, 0}, {NRF24_F_TRIM, 9, NRF24_RUDDER, 0, 0},
    {NRF24_F_TRIM, 10, NRF24_ELEVATOR, 0, 0}, {NRF24_F_TRIM, 11, NRF24_AILERON, 0, 0},
    {NRF24_F_FLAGS, 12, NRF24_AUX1, 5, 0},
};

uint8_t format;

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    p[13] = format;
    p[14] = NRF24_Sum(p, 14);
}

void configure(Nrf24Link &l, bool) {
    uint8_t id[5];
    NRF24_IdBytes(id, NRF24_ChecksumId());
    NRF24_UseProfile(l, profile, id);
    format = NRF24_Option(0, 2);
    l.dynamic_trims = Model.proto_opts[1] == 1;
    l.period = period_of_format[format];
    l.bind_period = l.period;
    l.bind_dialog = l.period * 20u / 1000u;
    // Bound and unbound packets go to the one fixed address.
    for (int i = 0; i < 5; i++) l.tx_addr[i] = address[i];
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = {nullptr, layout, sizeof layout / sizeof layout[0], NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t CG023_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
