// AFHDS-2A: the two-way A7105 protocol of the FlySky i-series receivers. A 38-byte packet with
// fourteen channels on 16 hop channels, a settings packet every 1313 packets and a failsafe packet
// every 1569, a receive window after every packet, and the receivers' sensor list decoded into
// the FrSky telemetry family. Binding: bind packets with receive windows until the receiver
// answers with its id, then four more carrying that id; the id is kept in options 4 and 5.
#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/a7105.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 14;
constexpr uint8_t PACKET_SIZE = 38;
constexpr uint8_t RX_PACKET_SIZE = 51;  // what a receive reads: the longest answer
constexpr uint8_t NUM_HOPS = 16;
constexpr uint8_t BIND_REPLIES = 4;  // bind packets with the receiver's id before data
constexpr uint32_t SETTINGS_EVERY = 1313;
constexpr uint32_t FAILSAFE_EVERY = 1569;

// Timer delays: a packet, then its receive window.
constexpr uint16_t FIRST_DELAY = 50000;
constexpr uint16_t SEND_DELAY = 1700;
constexpr uint16_t RECEIVE_DELAY = 2150;
constexpr uint16_t IDLE_DELAY = SEND_DELAY + RECEIVE_DELAY;

enum : uint8_t { OPT_OUTPUTS, OPT_SERVO_HZ, OPT_LQI_OUTPUT, OPT_FREQ_TUNE, OPT_RX_ID, OPT_RX_ID2 };
enum : int16_t { OUTPUTS_PPM = 0x01, OUTPUTS_SBUS = 0x02 };  // bits of the "Outputs" index
constexpr int16_t SERVO_HZ_MIN = 50;
constexpr int16_t SERVO_HZ_MAX = 400;
constexpr int16_t LQI_OUTPUT_LAST = 10;  // "Ch14"

// Callback states; bit 7 set: the receive window after the packet comes next.
enum : uint8_t {
    STATE_BIND1,
    STATE_BIND2,
    STATE_BIND3,
    STATE_BIND_REPLY,  // the receiver answered: bind packets with its id
    STATE_DATA,
    STATE_RECEIVE = 0x80,
};

enum : uint8_t { TYPE_STICKS, TYPE_SETTINGS, TYPE_FAILSAFE };
enum : uint8_t {
    PKT_STICKS = 0x58,
    PKT_FAILSAFE = 0x56,
    PKT_SETTINGS = 0xAA,
    PKT_BIND1 = 0xBB,
    PKT_BIND2 = 0xBC,
    PKT_TELEMETRY = 0xAA,       // answers: sensor entries of four (or six) bytes
    PKT_TELEMETRY_LONG = 0xAC,  // ... or of a length byte and data
};
constexpr uint8_t SETTINGS_REQUEST = 0xFC;  // byte 9 of an answer that asks for settings

// [MODE] when a bind answer arrived; bits of a receive fault.
constexpr uint8_t MODE_RECEIVED = 0x1B;
constexpr uint8_t MODE_RX_FAULT = 0x60;
constexpr uint8_t bind_channels[2] = {0x8C, 0x0D};  // by the packet count's lowest bit

// Channel words: 1500 at the centre, 500 per 100 %, limited to 875..2125.
constexpr int32_t WORD_CENTRE = 1500;
constexpr int32_t WORD_SPAN = 500;
constexpr int32_t WORD_REACH = 625;
constexpr int32_t FAILSAFE_PER_PERCENT = 5;
constexpr uint16_t NO_FAILSAFE = 0xFFFF;

// [VCO_SBCAL_I] once calibrated.
constexpr uint8_t VCO_BAND_SETTING = 0x0A;

constexpr uint8_t AFHDS2A_regs[] = {
    0xFF, 0x62, 0x00, 0x25, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3C, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x4F, 0x62, 0x80, 0xFF, 0xFF, 0x2A, 0x32, 0xC3, 0x1F, 0x1E, 0xFF,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F,
};
static_assert(sizeof AFHDS2A_regs == 50, "registers 0x00-0x31");
constexpr A7105Calibration calibration = {true, false, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_FAULT_WHEN_SET}};

constexpr uint32_t ID_SEED = 0x41324148;  // "HA2A"

// Sensor types of the telemetry entries.
enum : uint8_t {
    SENSOR_VOLTAGE = 0x00,
    SENSOR_TEMPERATURE = 0x01,
    SENSOR_RPM = 0x02,
    SENSOR_CELL = 0x04,
    SENSOR_CURRENT = 0x05,
    SENSOR_FUEL = 0x06,
    SENSOR_CLIMB_RATE = 0x09,
    SENSOR_PRESSURE = 0x41,
    SENSOR_GPS_LAT = 0x80,
    SENSOR_GPS_LONG = 0x81,
    SENSOR_GPS_ALT = 0x82,
    SENSOR_ALT = 0x83,
    SENSOR_GPS_BLOCK = 0xFD,
    SENSOR_RSSI = 0xFC,
    SENSOR_ERR_RATE = 0xFE,
    SENSOR_END = 0xFF,
};
constexpr unsigned FIRST_ENTRY = 9;
constexpr unsigned LAST_ENTRY = 32;  // the last place an entry may start
constexpr int NUM_CELLS = 6;

struct Afhds2a {
    uint8_t packet[RX_PACKET_SIZE];
    uint8_t txid[4];
    uint8_t rxid[4];
    uint8_t hopping_frequency[NUM_HOPS];
    uint8_t packet_type;
    uint32_t packet_count;
    uint8_t bind_reply;
    uint8_t state;
    uint8_t channel;  // hop index of the next data packet
    uint8_t tx_power;
    int16_t freq_offset;
};
Afhds2a fa;

void put_word(uint8_t *p, int32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

// Out of its range (never set, or a file's stray value) the servo rate goes out as 50 Hz.
int16_t servo_hz() {
    const int16_t hz = Model.proto_opts[OPT_SERVO_HZ];
    return hz < SERVO_HZ_MIN || hz > SERVO_HZ_MAX ? SERVO_HZ_MIN : hz;
}

// ---- Identity and hopping ----

void derive_id_and_channels() {
    uint32_t state = ID_SEED;
    uint8_t serial[12];
    MCU_SerialNumber(serial, sizeof serial);
    for (uint8_t b : serial) rand32_r(&state, b);
    if (Model.fixed_id)
        for (int shift = 0; shift < 32; shift += 8) rand32_r(&state, static_cast<uint8_t>(Model.fixed_id >> shift));
    for (int i = 0; i < 4; i++) rand32_r(&state, 0);
    for (uint8_t k = 0; k < 4; k++) {
        fa.txid[k] = static_cast<uint8_t>(state);
        rand32_r(&state, k);
    }
    for (int i = 0; i < 4; i++) rand32_r(&state, 0);

    // At most five channels in each of four bands of the 168, all of the generator's parity. The
    // generator runs through all 2^32 values, so every channel comes up: the search ends.
    const uint32_t s = state;
    uint32_t x = s;
    uint8_t chosen = 0;
    while (chosen < NUM_HOPS) {
        x = x * 1664525 + 1013904223;
        const uint32_t f = (x >> chosen) % 168;
        const uint32_t c = f + 1;
        if ((f & 1) != (s & 1)) continue;
        bool taken = false;
        uint8_t band[4] = {};
        for (uint8_t i = 0; i < chosen; i++) {
            const uint8_t h = fa.hopping_frequency[i];
            taken |= h == c;
            band[h <= 42 ? 0 : h <= 85 ? 1 : h <= 128 ? 2 : 3]++;
        }
        if (taken) continue;
        if ((c <= 42 && band[0] <= 4) || (f >= 42 && c <= 85 && band[1] <= 4) || (c > 85 && f < 128 && band[2] <= 4) ||
            (f >= 128 && band[3] <= 4))
            fa.hopping_frequency[chosen++] = static_cast<uint8_t>(c);
    }
}

// ---- Packets ----

void put_head(uint8_t type) {
    fa.packet[0] = type;
    memcpy(fa.packet + 1, fa.txid, 4);
    memcpy(fa.packet + 5, fa.rxid, 4);
}

int32_t stick_word(unsigned ch) {
    if (ch >= Model.num_channels) return WORD_CENTRE;
    const int32_t v = PROTOCOL_ScaleChannel(ch, WORD_SPAN, 0, INT32_MIN, INT32_MAX);
    if (v > -(WORD_REACH + 1) && v < WORD_REACH + 1) return v + WORD_CENTRE;
    return v > 0 ? WORD_CENTRE + WORD_REACH : WORD_CENTRE - WORD_REACH;
}

void build_sticks() {
    put_head(PKT_STICKS);
    for (unsigned ch = 0; ch < MAX_CHANNELS; ch++) put_word(fa.packet + 9 + 2 * ch, stick_word(ch));
    const int16_t lqi_output = Model.proto_opts[OPT_LQI_OUTPUT];
    if (lqi_output > 0 && lqi_output <= LQI_OUTPUT_LAST)
        put_word(fa.packet + 9 + 2 * (lqi_output + 3), Telemetry.value[TELEM_FRSKY_LQI] * 10 + 1000);
    fa.packet[37] = 0;
}

void build_failsafe() {
    put_head(PKT_FAILSAFE);
    for (unsigned ch = 0; ch < MAX_CHANNELS; ch++) {
        const Limit &limit = Model.limits[ch];
        put_word(fa.packet + 9 + 2 * ch,
                 limit.flags & CH_FAILSAFE_EN ? limit.failsafe * FAILSAFE_PER_PERCENT + WORD_CENTRE : NO_FAILSAFE);
    }
    fa.packet[37] = 0;
}

void build_settings() {
    uint8_t *p = fa.packet;
    put_head(PKT_SETTINGS);
    p[9] = 0xFD;
    p[10] = 0xFF;
    put_word(p + 11, servo_hz());
    p[13] = Model.proto_opts[OPT_OUTPUTS] & OUTPUTS_PPM ? 1 : 0;
    p[14] = 0x00;
    memset(p + 15, 0xFF, 22);
    p[18] = 0x05;
    p[19] = 0xDC;
    p[20] = 0x05;
    p[21] = Model.proto_opts[OPT_OUTPUTS] & OUTPUTS_SBUS ? 0xDD : 0xDE;
    p[37] = 0;
}

void build_bind() {
    uint8_t *p = fa.packet;
    const uint8_t state = fa.state;
    put_head(state == STATE_BIND1 ? PKT_BIND1 : PKT_BIND2);
    if (state != STATE_BIND_REPLY) memset(p + 5, 0xFF, 4);
    p[9] = state == STATE_BIND1 ? 1 : static_cast<uint8_t>(state - 1 < 2 ? state - 1 : 2);
    p[10] = 0x00;
    if (state == STATE_BIND_REPLY)
        memset(p + 11, 0xFF, NUM_HOPS);
    else
        memcpy(p + 11, fa.hopping_frequency, NUM_HOPS);
    memset(p + 27, 0xFF, 10);
    if (state != STATE_BIND1) {
        p[27] = 0x01;
        p[28] = 0x80;
    }
    p[37] = 0;
}

// ---- Telemetry ----

int32_t value32(const uint8_t *b) {
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// A pressure sensor's 32-bit value: temperature in the upper 13 bits, altitude from the lower 19.
void pressure(uint32_t v) {
    FRSKY_SetValue(TELEM_FRSKY_TEMP1, (static_cast<int32_t>(v >> 19) - 400) / 10);
    const int32_t altitude = (151300 - 8 * static_cast<int32_t>(v & 0x7FFFF)) / 100;  // 1513 - 0.08 x, truncated
    FRSKY_SetAltitude(altitude * 100);
}

// The sensor list of an answer: entries from byte 9 while one may start (up to byte 32) and the
// list is not ended by 0xFF. Every entry lies within the 51 bytes read: an entry's value bytes
// reach at most 16 bytes past its start.
void update_telemetry() {
    const uint8_t *p = fa.packet;
    const bool long_form = p[0] == PKT_TELEMETRY_LONG;
    int32_t cell_sum = 0;
    int cells = 0, voltages = 0;
    for (unsigned pos = FIRST_ENTRY; pos <= LAST_ENTRY && p[pos] != SENSOR_END;) {
        const uint8_t *e = p + pos;
        const uint8_t type = e[0], number = e[1];
        const int32_t v16 = e[2] | e[3] << 8;
        const int32_t v32 = value32(e + 3);
        TelemetryGPS &gps = Telemetry.gps;
        switch (type) {
        case SENSOR_VOLTAGE:
            if (number == 0) FRSKY_SetValue(TELEM_FRSKY_VOLT1, v16);
            else if (voltages == 1) FRSKY_SetValue(TELEM_FRSKY_VOLT2, v16);
            else if (voltages == 2) FRSKY_SetValue(TELEM_FRSKY_VOLT3, v16);
            voltages++;
            break;
        case SENSOR_TEMPERATURE:
            if (number <= 1) FRSKY_SetValue(number ? TELEM_FRSKY_TEMP2 : TELEM_FRSKY_TEMP1, (v16 - 400) / 10);
            break;
        case SENSOR_RPM: FRSKY_SetValue(TELEM_FRSKY_RPM, v16); break;
        case SENSOR_CURRENT: FRSKY_SetValue(TELEM_FRSKY_CURRENT, v16 * 10); break;
        case SENSOR_FUEL: FRSKY_SetValue(TELEM_FRSKY_FUEL, v16); break;
        case SENSOR_CLIMB_RATE: FRSKY_SetValue(TELEM_FRSKY_VARIO, static_cast<int16_t>(v16)); break;  // signed: a descent is negative
        case SENSOR_CELL:
            if (cells < NUM_CELLS) {
                FRSKY_SetValue(static_cast<uint8_t>(TELEM_FRSKY_CELL1 + cells), v16);
                cell_sum += v16;
                cells++;
            }
            break;
        case SENSOR_PRESSURE: pressure(static_cast<uint32_t>(v32)); break;
        case SENSOR_GPS_LAT: FRSKY_SetGps(gps.latitude, TELEM_GPS_LAT, v32); break;
        case SENSOR_GPS_LONG: FRSKY_SetGps(gps.longitude, TELEM_GPS_LONG, v32); break;
        case SENSOR_GPS_ALT: FRSKY_SetGps(gps.altitude, TELEM_GPS_ALT, v32); break;
        case SENSOR_ALT: FRSKY_SetValue(TELEM_FRSKY_ALTITUDE, v32); break;
        case SENSOR_RSSI: FRSKY_SetValue(TELEM_FRSKY_RSSI, e[2]); break;
        case SENSOR_ERR_RATE: FRSKY_SetValue(TELEM_FRSKY_LQI, 100 - e[2]); break;
        case SENSOR_GPS_BLOCK:
            FRSKY_SetGps(gps.latitude, TELEM_GPS_LAT, value32(e + 5));
            FRSKY_SetGps(gps.longitude, TELEM_GPS_LONG, value32(e + 9));
            FRSKY_SetGps(gps.altitude, TELEM_GPS_ALT, value32(e + 13));
            break;
        default: break;  // unknown types are skipped by their length
        }
        pos += long_form ? e[2] + 3u : (type & 0xF0) == 0x80 ? 6u : 4u;
    }
    if (cells) FRSKY_SetValue(TELEM_FRSKY_ALL_CELL, cell_sum);
}

// ---- Chip ----

int afhds2a_setup() {
    A7105_WriteID(A7105_COMMON_ID);
    A7105_WriteRegisters(AFHDS2A_regs, sizeof AFHDS2A_regs);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(A7105_MODE_TX);
    uint8_t vco[2];
    return A7105_Calibrate(calibration, vco);
}

void open_receive_window() {
    A7105_SetTxRxMode(A7105_MODE_RX);
    A7105_Strobe(A7105_RX);
}

void send_bind_packet() {
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(A7105_MODE_TX);
    build_bind();
    A7105_WriteData(fa.packet, PACKET_SIZE, bind_channels[fa.packet_count & 1]);
}

// The receiver's answer to a bind packet: its id, kept in options 4 and 5 (high byte first).
void check_bind_answer() {
    if (A7105_ReadReg(A7105_00_MODE) != MODE_RECEIVED) return;
    A7105_ReadData(fa.packet, RX_PACKET_SIZE);
    const uint8_t *p = fa.packet;
    if (p[0] != PKT_BIND2) return;
    memcpy(fa.rxid, p + 5, 4);
    Model.proto_opts[OPT_RX_ID] = static_cast<int16_t>(p[5] << 8 | p[6]);
    Model.proto_opts[OPT_RX_ID2] = static_cast<int16_t>(p[7] << 8 | p[8]);
    if (p[9] == 1) fa.state = STATE_BIND_REPLY;
}

void send_data_packet() {
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(A7105_MODE_TX);
    switch (fa.packet_type) {
    case TYPE_SETTINGS: build_settings(); break;
    case TYPE_FAILSAFE: build_failsafe(); break;
    default: build_sticks(); break;
    }
    A7105_WriteData(fa.packet, PACKET_SIZE, fa.hopping_frequency[fa.channel]);
    fa.channel = static_cast<uint8_t>((fa.channel + 1) % NUM_HOPS);
    fa.packet_type = fa.packet_count % SETTINGS_EVERY == 0   ? TYPE_SETTINGS
                     : fa.packet_count % FAILSAFE_EVERY == 0 ? TYPE_FAILSAFE
                                                             : TYPE_STICKS;
    if (fa.tx_power != Model.tx_power) {
        fa.tx_power = Model.tx_power;
        A7105_SetPower(fa.tx_power);
    }
}

// What arrived in the last receive window.
void check_answer() {
    if (A7105_ReadReg(A7105_00_MODE) & MODE_RX_FAULT) return;
    A7105_ReadData(fa.packet, 1);
    if (fa.packet[0] != PKT_TELEMETRY && fa.packet[0] != PKT_TELEMETRY_LONG) return;
    A7105_ReadData(fa.packet, RX_PACKET_SIZE);
    if (fa.packet[9] == SETTINGS_REQUEST)
        fa.packet_type = TYPE_SETTINGS;
    else
        update_telemetry();
}

// ---- Timer callback ----

uint16_t afhds2a_cb() {
    if (fa.freq_offset != Model.proto_opts[OPT_FREQ_TUNE]) {
        fa.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
        A7105_AdjustLOBaseFreq(fa.freq_offset);
    }
    switch (fa.state) {
    case STATE_BIND1:
    case STATE_BIND2:
    case STATE_BIND3:
        send_bind_packet();
        check_bind_answer();
        fa.packet_count++;
        fa.state |= STATE_RECEIVE;
        return SEND_DELAY;
    case STATE_BIND1 | STATE_RECEIVE:
    case STATE_BIND2 | STATE_RECEIVE:
    case STATE_BIND3 | STATE_RECEIVE:
    {
        open_receive_window();
        const uint8_t sent = static_cast<uint8_t>(fa.state & ~STATE_RECEIVE);
        fa.state = sent == STATE_BIND3 ? static_cast<uint8_t>(STATE_BIND1) : static_cast<uint8_t>(sent + 1);
        return RECEIVE_DELAY;
    }
    case STATE_BIND_REPLY:
        send_bind_packet();
        fa.packet_count++;
        if (++fa.bind_reply >= BIND_REPLIES) {
            fa.packet_count = 0;
            fa.channel = 1;
            fa.state = STATE_DATA;
            PROTOCOL_SetBindState(0);
        }
        fa.state |= STATE_RECEIVE;
        return SEND_DELAY;
    case STATE_BIND_REPLY | STATE_RECEIVE:
        open_receive_window();
        fa.state = STATE_BIND_REPLY;
        return RECEIVE_DELAY;
    case STATE_DATA:
        send_data_packet();
        check_answer();
        fa.packet_count++;
        fa.state |= STATE_RECEIVE;
        return SEND_DELAY;
    case STATE_DATA | STATE_RECEIVE:
        fa.state = STATE_DATA;
        open_receive_window();
        return RECEIVE_DELAY;
    default: return IDLE_DELAY;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    A7105_SetUp(afhds2a_setup);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, VCO_BAND_SETTING);
    A7105_SetTxRxMode(A7105_MODE_TX);
    A7105_SetPower(Model.tx_power);
    A7105_Strobe(A7105_STANDBY);
    fa.tx_power = Model.tx_power;
    fa.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(fa.freq_offset);

    derive_id_and_channels();
    fa.packet_type = TYPE_STICKS;
    fa.packet_count = 0;
    fa.bind_reply = 0;
    if (bind) {
        fa.state = STATE_BIND1;
        PROTOCOL_SetBindState(BIND_FOREVER);
    } else {
        fa.state = STATE_DATA;
        const uint16_t id1 = static_cast<uint16_t>(Model.proto_opts[OPT_RX_ID]);
        const uint16_t id2 = static_cast<uint16_t>(Model.proto_opts[OPT_RX_ID2]);
        const uint8_t rxid[4] = {static_cast<uint8_t>(id1 >> 8), static_cast<uint8_t>(id1),
                                 static_cast<uint8_t>(id2 >> 8), static_cast<uint8_t>(id2)};
        memcpy(fa.rxid, rxid, 4);
    }
    fa.channel = 0;
    CLOCK_StartTimer(FIRST_DELAY, afhds2a_cb);
}
}  // namespace

uintptr_t AFHDS2A_Cmds(ProtoCmds cmd) {
    if (cmd == PROTO_CMD_RESET_TELEMETRY) {
        Model.ground_level = 0;
        return 0;
    }
    return PROTOCOL_ChipCmds(cmd, initialize, A7105_Reset);
}
