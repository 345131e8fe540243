// HiSky: plain packets, 10 bytes, at 1 Mbps. The callback runs every 100; one packet goes out in
// each cycle of nine calls, on the next of twenty hop channels from the transmitter id. Binding
// (when asked, or always without a fixed id): five bind packets on channel 81 at a fixed address.
//
// Data ("Default"): channels 1-7 as bytes 0-255, id bytes 0 and 1, sum of bytes 0-8.
// "HK310 3Ch" (250 kbps): steering, throttle and channel 5 as 16-bit words of microseconds
// (1000-2000, low byte first) in bytes 0-5, 0 in byte 6, id bytes 0 and 1, the sum. Every 100th
// packet is a failsafe packet instead: the words of the channels' failsafe values (centre for a
// channel without one) and 0xAA in byte 6.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"

namespace {
enum : uint8_t { FORMAT_DEFAULT, FORMAT_HK310 };
constexpr uint8_t CYCLE = 9;
constexpr uint32_t FAILSAFE_EVERY = 100;
constexpr uint8_t FAILSAFE_MARK = 0xAA;

constexpr uint8_t bind_address[5] = {0x12, 0x23, 0x23, 0x45, 0x78};

//                                format       rate            size bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_1M, 10, 5, 100, 8000, 81, 100, 20, 2, 80, 1, bind_address};

constexpr Nrf24Field layout_default[] = {
    {NRF24_F_BYTE, 0, 0, 0, 255}, {NRF24_F_BYTE, 1, 1, 0, 255}, {NRF24_F_BYTE, 2, 2, 0, 255},
    {NRF24_F_BYTE, 3, 3, 0, 255}, {NRF24_F_BYTE, 4, 4, 0, 255}, {NRF24_F_BYTE, 5, 5, 0, 255},
    {NRF24_F_BYTE, 6, 6, 0, 255}, {NRF24_F_ID, 7, 0, 0, 0},     {NRF24_F_ID, 8, 0, 1, 0},
    {NRF24_F_SUM, 9, 0, 0, 0},
};
constexpr Nrf24Field layout_hk310[] = {
    {NRF24_F_WORD_LE, 0, NRF24_AILERON, 1000, 2000},
    {NRF24_F_WORD_LE, 2, NRF24_THROTTLE, 1000, 2000},
    {NRF24_F_WORD_LE, 4, NRF24_AUX1, 1000, 2000},
    {NRF24_F_ID, 7, 0, 0, 0},
    {NRF24_F_ID, 8, 0, 1, 0},
    {NRF24_F_SUM, 9, 0, 0, 0},
};
constexpr uint8_t hk310_channels[3] = {NRF24_AILERON, NRF24_THROTTLE, NRF24_AUX1};

void hk310_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    if (nrf24.packet_counter % FAILSAFE_EVERY != FAILSAFE_EVERY - 1) return;
    for (int i = 0; i < 3; i++) {
        const Limit &limit = Model.limits[hk310_channels[i]];
        const int us = 1500 + (limit.flags & CH_FAILSAFE_EN ? limit.failsafe * 5 : 0);
        p[2 * i] = static_cast<uint8_t>(us);
        p[2 * i + 1] = static_cast<uint8_t>(us >> 8);
    }
    p[6] = FAILSAFE_MARK;
    p[9] = NRF24_Sum(p, 9);
}

void configure(Nrf24Link &l, bool) {
    if (!Model.fixed_id) l.bind = 1;
    l.bind_calls = CYCLE;
    l.data_calls = CYCLE;
    if (NRF24_Option(0, 2) == FORMAT_HK310) {
        l.bitrate = NRF24L01_BR_250K;
        NRF24_SetLayout(l, layout_hk310);
        l.data_packet = hk310_packet;
    }
}

constexpr Nrf24Member member = NRF24_Member(profile, layout_default, NRF24_BINDS_WHEN_ASKED, configure);
}  // namespace

uintptr_t HiSky_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
