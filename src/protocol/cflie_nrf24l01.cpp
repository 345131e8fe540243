// CFlie: plain packets with dynamic payloads and acknowledgements, at the address E7 E7 E7 E7 E7.
// The link is searched for: every 500 a one-byte CRTP null packet (0xFF) on the next candidate, the
// channels 0-125 at 2 Mbps, then at 1 Mbps, then at 250 kbps, starting from channel fixed id
// modulo 126; the first acknowledged candidate is the link. With "Telemetry" "CRTPLOG" two log
// set-up packets follow, each sent every 500 until acknowledged. Then a commander packet every
// 10000 on the link.
//
// Commander packets: "RPYT": 0x30, roll, pitch (aileron and elevator x 30 degrees) and yaw rate
// (rudder x 200 degrees/s) as 32-bit floats, thrust 0-60000 (16-bit), low bytes first (15 bytes);
// "CPPM": 0x31, 12, channels 1-12 as 16-bit words of microseconds (1000-2000) (26 bytes).
// Log set-up: create block 1 with the battery voltage (51 00 01 02 0A), start it every 100 ms
// (51 03 01 0A).
//
// Telemetry (DSM family), with "Telemetry" not "Off": commander packets that were not acknowledged
// count as "Loss"; acknowledge payloads of log block 1 (52 01, a 3-byte time stamp, the battery in
// mV, low byte first) give "RxV".
#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
enum : uint8_t { TELEM_OFF, TELEM_ACKPKT, TELEM_CRTPLOG };
enum : uint8_t { MODE_RPYT, MODE_CPPM };
enum Phase : uint8_t { SEARCH, LOG_SETUP, DATA };
constexpr uint16_t SEARCH_STEP = 500;
constexpr uint16_t PERIOD = 10000;
constexpr uint8_t CHANNELS = 126;
constexpr uint8_t rates[3] = {NRF24L01_BR_2M, NRF24L01_BR_1M, NRF24L01_BR_250K};
constexpr uint8_t RPYT_SIZE = 15, CPPM_SIZE = 26, CPPM_CHANNELS = 12;
constexpr uint8_t LOG_DATA = 0x52, LOG_BLOCK = 0x01;
constexpr int32_t MAX_COUNT = 999;

constexpr uint8_t address[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};
constexpr uint8_t null_packet[1] = {0xFF};
constexpr uint8_t log_create[5] = {0x51, 0x00, LOG_BLOCK, 0x02, 0x0A};
constexpr uint8_t log_start[4] = {0x51, 0x03, LOG_BLOCK, 0x0A};

struct Cflie {
    uint8_t phase;
    uint16_t candidate;  // the next channel and rate to try, 0 .. 3 x 126 - 1
    uint8_t channel;
    uint8_t log_step;    // log set-up packets acknowledged
    uint8_t sent;        // a packet is waiting for its acknowledgement
    int32_t lost;
};
Cflie cflie;

uint8_t telemetry_option() { return NRF24_Option(0, 3); }

void put_float(uint8_t *p, float v) { memcpy(p, &v, sizeof v); }

uint8_t commander_packet(uint8_t *p) {
    if (NRF24_Option(1, 2) == MODE_CPPM) {
        p[0] = 0x31;
        p[1] = CPPM_CHANNELS;
        for (int ch = 0; ch < CPPM_CHANNELS; ch++) {
            const uint16_t us = static_cast<uint16_t>(NRF24_Scale(ch, 1000, 2000));
            p[2 + 2 * ch] = static_cast<uint8_t>(us);
            p[3 + 2 * ch] = static_cast<uint8_t>(us >> 8);
        }
        return CPPM_SIZE;
    }
    p[0] = 0x30;
    put_float(p + 1, NRF24_Channel(NRF24_AILERON) * 30.0f / 10000);
    put_float(p + 5, NRF24_Channel(NRF24_ELEVATOR) * 30.0f / 10000);
    put_float(p + 9, NRF24_Channel(NRF24_RUDDER) * 200.0f / 10000);
    const uint16_t thrust = static_cast<uint16_t>(NRF24_Scale(NRF24_THROTTLE, 0, 60000));
    p[13] = static_cast<uint8_t>(thrust);
    p[14] = static_cast<uint8_t>(thrust >> 8);
    return RPYT_SIZE;
}

void decode(const uint8_t *a, uint8_t length) {
    if (length < 7 || a[0] != LOG_DATA || a[1] != LOG_BLOCK) return;
    NRF24_SetTelemetry(TELEM_DSM_FLOG_VOLT1, (a[5] | a[6] << 8) / 10);
}

// The acknowledgement of the packet sent last; decodes a payload that came with it.
bool acked() {
    const uint8_t status = NRF24L01_ReadReg(NRF24L01_07_STATUS);
    if (!NRF24_Acked(status)) return false;
    const uint8_t n = NRF24_Receive(status);
    if (n && telemetry_option() != TELEM_OFF) decode(nrf24.answer, n);
    return true;
}

uint16_t search() {
    if (cflie.sent && acked()) {
        cflie.phase = telemetry_option() == TELEM_CRTPLOG ? LOG_SETUP : DATA;
        cflie.sent = 0;
        return SEARCH_STEP;
    }
    const uint16_t c = cflie.candidate;
    cflie.channel = static_cast<uint8_t>((Model.fixed_id + c) % CHANNELS);
    NRF24L01_SetBitrate(rates[c / CHANNELS]);
    NRF24_Send(null_packet, sizeof null_packet, cflie.channel);
    cflie.sent = 1;
    cflie.candidate = static_cast<uint16_t>((c + 1) % (3 * CHANNELS));
    return SEARCH_STEP;
}

uint16_t log_setup() {
    if (cflie.sent && acked()) cflie.log_step++;
    if (cflie.log_step == 2) {
        cflie.phase = DATA;
        cflie.sent = 0;
        return SEARCH_STEP;
    }
    if (cflie.log_step == 0) NRF24_Send(log_create, sizeof log_create, cflie.channel);
    else NRF24_Send(log_start, sizeof log_start, cflie.channel);
    cflie.sent = 1;
    return SEARCH_STEP;
}

uint16_t data() {
    if (cflie.sent && !acked() && telemetry_option() != TELEM_OFF) {
        if (cflie.lost < MAX_COUNT) cflie.lost++;
        NRF24_SetTelemetry(TELEM_DSM_FLOG_FRAMELOSS, cflie.lost);
    }
    const uint8_t size = commander_packet(nrf24.packet);
    NRF24_Send(nrf24.packet, size, cflie.channel);
    cflie.sent = 1;
    return PERIOD;
}

uint16_t callback() {
    switch (cflie.phase) {
    case SEARCH: return search();
    case LOG_SETUP: return log_setup();
    default: return data();
    }
}

void configure(Nrf24Link &l, bool) {
    cflie = Cflie();
    l.format = NRF24_PLAIN;
    l.bitrate = NRF24L01_BR_2M;
    l.packet_size = CPPM_SIZE;
    l.reply_size = NRF24_MAX_PACKET;
    memcpy(l.bind_address, address, 5);
    memcpy(l.tx_addr, address, 5);
    memcpy(l.id, address, 5);
    l.auto_ack = 1;
    l.dynamic_payload = 1;
    l.first_delay = SEARCH_STEP;
    l.callback = callback;
}

// Deinit stops the timer and powers the chip down; reset is not answered.
uintptr_t command(ProtoCmds cmd) {
    if (cmd == PROTO_CMD_DEINIT) {
        CLOCK_StopTimer();
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0);
    }
    return 0;
}

constexpr Nrf24Member member = {nullptr, nullptr, 0, NRF24_BINDS_WHEN_ASKED, configure, command};
}  // namespace

uintptr_t CFlie_Cmds(ProtoCmds cmd) { return NRF24_Cmds(member, cmd); }
