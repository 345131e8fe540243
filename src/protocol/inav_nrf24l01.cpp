// iNAV: plain packets at 250 kbps with dynamic payloads and acknowledgements, 16 bytes. Binds on
// every start: bind packets 4000 apart on channel 0x4C at a fixed address, at least four, until the
// receiver acknowledges one. Data every 4000, hopping over four channels from the address, which
// is "RxTx Addr1" and "RxTx Addr2" (low byte first) and 0xD2; while both are 0 a generated address
// is stored into them, so the model keeps it.
//
// Data, type 1: 0x01; channels 1-4 as 16-bit words of microseconds (1000-2000, low byte first);
// channels 5-11 as bytes 0-255. With more than eleven channels every second packet is of type 2:
// 0x02, channels 1-4, channels 12-16, two zero bytes.
//
// Telemetry (DSM family) in the acknowledge payloads: type 1 (at least 6 bytes): battery in 10 mV
// (low byte first) as "RxV", lost frames as "Loss", holds as "Holds". Type 2 (at least 12 bytes):
// latitude and longitude (32-bit, 1e-7 degree), altitude in metres (16-bit), satellites.
#include <string.h>

#include "config/model.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t SIZE = 16;
constexpr uint8_t WIDE_CHANNELS = 11;
constexpr uint8_t ADDRESS_TAIL = 0xD2;
enum : uint8_t { TYPE_CHANNELS = 1, TYPE_MORE_CHANNELS = 2 };
enum : uint8_t { TELEM_LINK = 1, TELEM_GPS = 2 };
enum : int16_t { TELEMETRY_ON = 0 };

constexpr uint8_t bind_address[5] = {0x49, 0x4E, 0x41, 0x56, 0x21};

//                                format       rate              size  bind period dialog channel period hops low span ppc address
constexpr Nrf24Profile profile = {NRF24_PLAIN, NRF24L01_BR_250K, SIZE, 4, 4000, 17, 0x4C, 4000, 4, 4, 72, 1, bind_address};

constexpr Nrf24Field sticks[] = {
    {NRF24_F_WORD_LE, 1, 0, 1000, 2000},
    {NRF24_F_WORD_LE, 3, 1, 1000, 2000},
    {NRF24_F_WORD_LE, 5, 2, 1000, 2000},
    {NRF24_F_WORD_LE, 7, 3, 1000, 2000},
};

uint8_t aux_byte(int ch) { return static_cast<uint8_t>(NRF24_Scale(ch, 0, 255)); }

void data_packet(uint8_t *p) {
    NRF24_Build(p, SIZE, sticks, 4);
    const bool more = Model.num_channels > WIDE_CHANNELS && nrf24.packet_counter % 2;
    p[0] = more ? TYPE_MORE_CHANNELS : TYPE_CHANNELS;
    const int first = more ? WIDE_CHANNELS : 4;
    const int count = more ? 5 : 7;
    for (int i = 0; i < count; i++) p[9 + i] = first + i < Model.num_channels ? aux_byte(first + i) : 0;
}

int32_t le16(const uint8_t *a) { return static_cast<int16_t>(a[0] | a[1] << 8); }
int32_t le32(const uint8_t *a) {
    return static_cast<int32_t>(static_cast<uint32_t>(a[0]) | static_cast<uint32_t>(a[1]) << 8 |
                                static_cast<uint32_t>(a[2]) << 16 | static_cast<uint32_t>(a[3]) << 24);
}
// 1e-7 degree to thousandths of an arc-second.
int32_t arc(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * 36 / 100); }

void decode(const uint8_t *a, uint8_t length) {
    if (a[0] == TELEM_LINK && length >= 6) {
        NRF24_SetTelemetry(TELEM_DSM_FLOG_VOLT1, static_cast<uint16_t>(le16(a + 1)));
        NRF24_SetTelemetry(TELEM_DSM_FLOG_FRAMELOSS, static_cast<uint16_t>(le16(a + 3)));
        NRF24_SetTelemetry(TELEM_DSM_FLOG_HOLDS, a[5]);
    } else if (a[0] == TELEM_GPS && length >= 12) {
        Telemetry.gps.latitude = arc(le32(a + 1));
        Telemetry.gps.longitude = arc(le32(a + 5));
        Telemetry.gps.altitude = le16(a + 9) * 1000;
        Telemetry.gps.satcount = a[11];
        TELEMETRY_SetUpdated(TELEM_GPS_LAT);
        TELEMETRY_SetUpdated(TELEM_GPS_LONG);
        TELEMETRY_SetUpdated(TELEM_GPS_ALT);
        TELEMETRY_SetUpdated(TELEM_GPS_SATCOUNT);
    }
}

void configure(Nrf24Link &l, bool) {
    int16_t *stored = &Model.proto_opts[1];
    if (!stored[0] && !stored[1]) {
        stored[0] = static_cast<int16_t>(l.id[0] | l.id[1] << 8);
        stored[1] = static_cast<int16_t>(l.id[2] | l.id[3] << 8);
    }
    const uint8_t address[5] = {static_cast<uint8_t>(stored[0]), static_cast<uint8_t>(stored[0] >> 8),
                                static_cast<uint8_t>(stored[1]), static_cast<uint8_t>(stored[1] >> 8), ADDRESS_TAIL};
    memcpy(l.id, address, 5);
    memcpy(l.tx_addr, address, 5);
    NRF24_ChannelsFromId(l.channels, l.num_channels, l.id, 4, 72);
    l.auto_ack = 1;
    l.dynamic_payload = 1;
    l.bind_end = NRF24_BIND_ACK;
    l.data_packet = data_packet;
    if (Model.proto_opts[0] == TELEMETRY_ON) {
        l.telemetry = NRF24_TELEM_ACK;
        l.decode = decode;
    }
}

constexpr Nrf24Member member = {&profile, nullptr, 0, NRF24_BINDS_ALWAYS, configure, nullptr};
}  // namespace

uintptr_t INAV_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
