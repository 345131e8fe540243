// Bayang: XN297 packets at 1 Mbps, 15 bytes. The callback runs every 450: binding (on every start)
// sends ten bind packets on channel 0 at the address 00 00 00 00 00, one every fourth call; data
// goes out every second call, hopping over four channels from the transmitter id. With
// "Telemetry" "On" the chip listens between data packets for the model's telemetry.
//
// Data: 0xA5; the switches of channels 5-8 and 9-12 as bits 0-3 of bytes 1 and 2; aileron,
// elevator, throttle and rudder as 10-bit values (0-1023, high byte first) in bytes 3-10;
// channels 13 and 14 as bytes 0-255 with "Analog Aux" "On", else their switches as bits 0-1 of
// byte 11; the format number, plus 0x80 with telemetry; sum of bytes 0-13.
//
// Telemetry (DSM family), 15 bytes: 0x85, id bytes 0 and 1, the model's battery and its
// compensated voltage in 10 mV (high byte first), the data packets the model received in its last
// second, zeros, the sum of bytes 0-13. It gives "RxV" and "Bat", the model's packet count as
// "FadesA" and, as "Loss", the data packets since the first telemetry packet that drew none.
#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
enum : uint8_t { FORMAT_REGULAR, FORMAT_X16_AH, FORMAT_IRDRONE, FORMAT_DHD_D4, FORMAT_H8S_3D, FORMATS };
constexpr uint8_t SIZE = 15;
constexpr uint8_t TELEMETRY_ON = 0x80;
constexpr uint8_t TELEMETRY_TYPE = 0x85;
constexpr int32_t MAX_COUNT = 999;

constexpr uint8_t bind_address[5] = {0x00, 0x00, 0x00, 0x00, 0x00};

//                                format       rate            size  bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_XN297, NRF24L01_BR_1M, SIZE, 10, 450, 0, 0, 450, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field layout[] = {
    {NRF24_F_CONST, 0, 0, 0xA5, 0},
    {NRF24_F_FLAGS, 1, NRF24_AUX1, 4, 0},
    {NRF24_F_FLAGS, 2, NRF24_AUX1 + 4, 4, 0},
    {NRF24_F_WORD_BE, 3, NRF24_AILERON, 0, 1023},
    {NRF24_F_WORD_BE, 5, NRF24_ELEVATOR, 0, 1023},
    {NRF24_F_WORD_BE, 7, NRF24_THROTTLE, 0, 1023},
    {NRF24_F_WORD_BE, 9, NRF24_RUDDER, 0, 1023},
};
constexpr uint8_t AUX_BYTES = 11;
constexpr Nrf24Field analog_aux[] = {{NRF24_F_BYTE, 0, 12, 0, 255}, {NRF24_F_BYTE, 1, 13, 0, 255}};

struct Bayang {
    uint8_t format;
    uint8_t analog_aux;
    uint8_t telemetry;
    uint32_t answered_at;  // data packets sent at the last telemetry packet
    int32_t lost;
};
Bayang bayang;

void data_packet(uint8_t *p) {
    NRF24_LayoutPacket(p);
    if (bayang.analog_aux) NRF24_Build(p + AUX_BYTES, 2, analog_aux, 2);
    else p[AUX_BYTES] = NRF24_Switches(12, 2);
    p[13] = static_cast<uint8_t>(bayang.format | (bayang.telemetry ? TELEMETRY_ON : 0));
    p[14] = NRF24_Sum(p, 14);
}

void decode(const uint8_t *a, uint8_t length) {
    if (length < SIZE || a[0] != TELEMETRY_TYPE || a[1] != nrf24.link.id[0] || a[2] != nrf24.link.id[1] ||
        a[14] != NRF24_Sum(a, 14))
        return;
    // The packet just sent drew this answer; those since the one before drew none.
    const uint32_t sent = nrf24.packet_counter;
    if (bayang.answered_at && sent > bayang.answered_at + 1) bayang.lost += static_cast<int32_t>(sent - bayang.answered_at - 1);
    if (bayang.lost > MAX_COUNT) bayang.lost = MAX_COUNT;
    bayang.answered_at = sent;
    NRF24_SetTelemetry(TELEM_DSM_FLOG_VOLT1, a[3] << 8 | a[4]);
    NRF24_SetTelemetry(TELEM_DSM_FLOG_VOLT2, a[5] << 8 | a[6]);
    NRF24_SetTelemetry(TELEM_DSM_FLOG_FADESA, a[7]);
    NRF24_SetTelemetry(TELEM_DSM_FLOG_FRAMELOSS, bayang.lost);
}

void configure(Nrf24Link &l, bool) {
    bayang = Bayang();
    bayang.format = NRF24_Option(1, FORMATS);
    bayang.analog_aux = Model.proto_opts[2] == 1;
    bayang.telemetry = Model.proto_opts[0] == 1;
    l.bind_calls = 4;
    l.data_calls = 2;
    if (bayang.telemetry) NRF24_ListenForTelemetry(l, decode);
    l.data_packet = data_packet;
}

constexpr Nrf24Member member = NRF24_Member(profile, layout, NRF24_BINDS_ALWAYS, configure);
}  // namespace

uintptr_t Bayang_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
