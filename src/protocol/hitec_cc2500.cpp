// Hitec: eight channels to the Hitec "OPTIMA" and "MINIMA" receivers, hopping over 21 channels
// that the transmitter id gives, with a return link that brings the receiver's signal values,
// voltages, temperatures, fuel, RPM, current and GPS into the FrSky telemetry family. Each channel
// is calibrated once at start, one a call, and its calibration restored on every hop.
//
// A cycle, one hop channel: prepare (462), four packets (2736 each), switch to receive (4636),
// read the return packet (6458). Binding, on request, hops over the first 14 channels only and
// sends bind packets; a receiver that answers with the bind phase letter moves it on, from 'r' to
// '{'. Binding ends 164 cycles after the answer that reaches '{', or after 444 cycles.
//
// Data packet (27 bytes): 0x1A, id (4 bytes, low byte first), 0x00, hop index, packet number in
// the cycle (0-3), format (0 "OPTIMA", 1 "MINIMA"), nine channel words (low byte first): channel x
// 3775 / 10000 + 10822 (7047..14597 for -100..+100 %; the ninth is the centre).
// Bind packet (23 bytes): 0x16, id, phase letter, part p (0-2, by cycle), hop channels 7p to 7p + 6,
// format, eight zeros.
// Return packet (15 bytes as read): 0x0C, id, page (or, while binding, the phase letter), seven
// page bytes, the chip's RSSI and link quality. Pages (16-bit and 32-bit values low byte first):
// 0: voltages 1 and 2 (raw / 28 x 100 hundredths of a volt), temperatures 1 and 2 (raw - 40 °C),
// fuel (%); 1: RPM, current (tenths of an ampere); 2: GPS latitude (thousandths of an arc-second),
// heading (tenths of a degree); 3: GPS longitude, speed (cm/s); 4: GPS altitude (mm); 5: GPS year
// (from 2000), month, day, hour, minute, second.
#include "protocol/hitec_cc2500.h"

#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 8;
constexpr uint8_t DATA_WORDS = 9;
constexpr uint8_t DATA_LEN = 27;
constexpr uint8_t BIND_LEN = 23;
constexpr uint8_t NUM_HOPS = 21;
constexpr uint8_t BIND_HOPS = 14;
constexpr uint8_t HOPS_PER_BIND_PART = 7;
constexpr uint8_t SENDS_PER_CYCLE = 4;
constexpr uint8_t PHASE_FIRST = 'r', PHASE_LAST = '{';
constexpr uint16_t BIND_CYCLES = 444;
constexpr uint16_t CYCLES_AFTER_LAST_PHASE = 164;

constexpr uint16_t FIRST_DELAY = 100;
constexpr uint16_t CALIBRATE_DELAY = 2000;
constexpr uint16_t PREPARE_DELAY = 462;
constexpr uint16_t SEND_DELAY = 2736;
constexpr uint16_t RX_SWITCH_DELAY = 4636;
constexpr uint16_t READ_DELAY = 6458;

constexpr CC2500Scale WORD_SCALE = {3775, 10822, 0, 0xFFFF};

// Options.
enum : uint8_t { OPT_FORMAT, OPT_FREQ_FINE };
constexpr uint8_t FORMAT_OPTIMA = 0, NUM_FORMATS = 2;  // "OPTIMA", "MINIMA"

// Return packet.
enum : uint8_t { RX_LEN, RX_ID, RX_PAGE = RX_ID + 4, RX_DATA, RX_RSSI = RX_DATA + 7, RX_LQI };
static_assert(RX_LQI + 1 == HITEC_RETURN_LEN, "return packet layout");
constexpr uint8_t RX_LENGTH_BYTE = HITEC_RETURN_LEN - 3;
constexpr uint8_t CRC_GOOD = 0x80;
enum : uint8_t { PAGE_RECEIVER, PAGE_POWER, PAGE_GPS_LAT, PAGE_GPS_LONG, PAGE_GPS_ALT, PAGE_GPS_TIME };
constexpr int32_t VOLT_DIVISOR = 28;
constexpr int32_t TEMP_OFFSET = 40;
constexpr int32_t SPEED_TO_MM = 10;  // cm/s

// Hop channels: 21 channels 11 apart from an offset, visited with a step coprime with 21.
constexpr uint8_t hop_steps[] = {1, 2, 4, 5, 8, 10, 11, 13, 16, 17, 19, 20};
constexpr uint8_t HOP_SPACING = 11;
constexpr uint8_t HOP_BASE = 2;

constexpr CC2500Register setup_registers[] = {
    {CC2500_02_IOCFG0, 0x06},   {CC2500_00_IOCFG2, 0x06},   {CC2500_17_MCSM1, 0x0C},   {CC2500_18_MCSM0, 0x08},
    {CC2500_06_PKTLEN, 0x1E},   {CC2500_07_PKTCTRL1, 0x04}, {CC2500_08_PKTCTRL0, 0x05}, {CC2500_3E_PATABLE, 0xFF},
    {CC2500_0B_FSCTRL1, 0x0A},  {CC2500_0C_FSCTRL0, 0x00},  {CC2500_0D_FREQ2, 0x5C},   {CC2500_0E_FREQ1, 0x4E},
    {CC2500_0F_FREQ0, 0xC4},    {CC2500_10_MDMCFG4, 0x8D},  {CC2500_11_MDMCFG3, 0x3B}, {CC2500_12_MDMCFG2, 0x13},
    {CC2500_13_MDMCFG1, 0x23},  {CC2500_14_MDMCFG0, 0xEC},  {CC2500_15_DEVIATN, 0x47}, {CC2500_19_FOCCFG, 0x16},
    {CC2500_1A_BSCFG, 0x6C},    {CC2500_1B_AGCCTRL2, 0x43}, {CC2500_1C_AGCCTRL1, 0x40}, {CC2500_1D_AGCCTRL0, 0x91},
    {CC2500_21_FREND1, 0x56},   {CC2500_22_FREND0, 0x10},   {CC2500_23_FSCAL3, 0xA9},  {CC2500_24_FSCAL2, 0x0A},
    {CC2500_25_FSCAL1, 0x00},   {CC2500_26_FSCAL0, 0x11},   {CC2500_29_FSTEST, 0x59},  {CC2500_2C_TEST2, 0x88},
    {CC2500_2D_TEST1, 0x31},    {CC2500_2E_TEST0, 0x0B},    {CC2500_03_FIFOTHR, 0x07}, {CC2500_09_ADDR, 0x00},
};

constexpr uint32_t TX_ID_SEED = 0x48697465;  // "Hite"

enum State : uint8_t { STATE_CALIBRATE, STATE_PREPARE, STATE_SEND, STATE_RX_SWITCH, STATE_READ };

struct Hitec {
    uint8_t packet[DATA_LEN];
    State state;
    uint8_t id[4];
    uint8_t hop[NUM_HOPS];
    CC2500Cal cal[NUM_HOPS];
    uint8_t calibrated;
    uint8_t index;  // hop index of the cycle
    uint8_t sent;   // packets in this cycle
    bool binding;
    uint8_t phase;
    uint16_t cycle;            // cycles since the start
    uint16_t last_phase_cycle;  // the cycle whose answer reached the last phase
    int16_t fine;
};
Hitec ht;

uint8_t format() {
    const int16_t f = Model.proto_opts[OPT_FORMAT];
    return f >= 0 && f < NUM_FORMATS ? static_cast<uint8_t>(f) : FORMAT_OPTIMA;
}

void make_hops() {
    const uint8_t step = hop_steps[ht.id[1] % sizeof hop_steps], start = ht.id[2] % NUM_HOPS, offset = ht.id[0] % HOP_SPACING;
    for (uint8_t k = 0; k < NUM_HOPS; k++)
        ht.hop[k] = static_cast<uint8_t>(HOP_BASE + (start + k * step) % NUM_HOPS * HOP_SPACING + offset);
}

void build_bind_packet() {
    uint8_t *p = ht.packet;
    memset(p, 0, BIND_LEN);
    const uint8_t part = static_cast<uint8_t>(ht.cycle % (NUM_HOPS / HOPS_PER_BIND_PART));
    p[0] = BIND_LEN - 1;
    memcpy(p + 1, ht.id, sizeof ht.id);
    p[5] = ht.phase;
    p[6] = part;
    memcpy(p + 7, ht.hop + part * HOPS_PER_BIND_PART, HOPS_PER_BIND_PART);
    p[14] = format();
}

void build_data_packet() {
    uint8_t *p = ht.packet;
    p[0] = DATA_LEN - 1;
    memcpy(p + 1, ht.id, sizeof ht.id);
    p[5] = 0x00;
    p[6] = ht.index;
    p[7] = ht.sent;
    p[8] = format();
    for (uint8_t w = 0; w < DATA_WORDS; w++) {
        const int32_t word = CC2500_ChannelValue(w, WORD_SCALE, MAX_CHANNELS);
        p[9 + 2 * w] = static_cast<uint8_t>(word);
        p[10 + 2 * w] = static_cast<uint8_t>(word >> 8);
    }
}

// ---- Return link ----

uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t s32(const uint8_t *p) { return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24); }

void decode_page(uint8_t page, const uint8_t *d) {
    TelemetryGPS &gps = Telemetry.gps;
    switch (page) {
    case PAGE_RECEIVER:
        FRSKY_SetValue(TELEM_FRSKY_VOLT1, u16(d) / VOLT_DIVISOR * 100);
        FRSKY_SetValue(TELEM_FRSKY_VOLT2, u16(d + 2) / VOLT_DIVISOR * 100);
        FRSKY_SetValue(TELEM_FRSKY_TEMP1, d[4] - TEMP_OFFSET);
        FRSKY_SetValue(TELEM_FRSKY_TEMP2, d[5] - TEMP_OFFSET);
        FRSKY_SetValue(TELEM_FRSKY_FUEL, d[6]);
        break;
    case PAGE_POWER:
        FRSKY_SetValue(TELEM_FRSKY_RPM, u16(d));
        FRSKY_SetValue(TELEM_FRSKY_CURRENT, u16(d + 2));
        break;
    case PAGE_GPS_LAT:
        FRSKY_SetGps(gps.latitude, TELEM_GPS_LAT, s32(d));
        gps.heading = u16(d + 4);
        TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
        break;
    case PAGE_GPS_LONG:
        FRSKY_SetGps(gps.longitude, TELEM_GPS_LONG, s32(d));
        FRSKY_SetGps(gps.velocity, TELEM_GPS_SPEED, u16(d + 4) * SPEED_TO_MM);
        break;
    case PAGE_GPS_ALT: FRSKY_SetGps(gps.altitude, TELEM_GPS_ALT, s32(d)); break;
    case PAGE_GPS_TIME: FRSKY_SetGpsTime(d[0], d[1], d[2], d[3], d[4], d[5]); break;
    default: break;  // a page of this receiver's that the transmitter does not show
    }
}

void check_telemetry(const uint8_t *p, int len) {
    if (len != HITEC_RETURN_LEN || p[RX_LEN] != RX_LENGTH_BYTE || !(p[RX_LQI] & CRC_GOOD)) return;
    if (memcmp(p + RX_ID, ht.id, sizeof ht.id)) return;
    FRSKY_SetLinkQuality(p[RX_RSSI], p[RX_LQI]);
    if (!ht.binding) {
        decode_page(p[RX_PAGE], p + RX_DATA);
    } else if (p[RX_PAGE] == ht.phase && ht.phase < PHASE_LAST) {
        if (++ht.phase == PHASE_LAST) ht.last_phase_cycle = ht.cycle;
    }
}

// ---- Timer callback ----

void end_binding_when_due() {
    if (!ht.binding) return;
    if (ht.cycle < BIND_CYCLES && !(ht.phase == PHASE_LAST && ht.cycle - ht.last_phase_cycle >= CYCLES_AFTER_LAST_PHASE)) return;
    ht.binding = false;
    PROTOCOL_SetBindState(0);
}

uint16_t hitec_cb() {
    switch (ht.state) {
    case STATE_CALIBRATE:
        if (CC2500_CalibrateStep(&ht.calibrated, ht.hop, ht.cal, NUM_HOPS)) return CALIBRATE_DELAY;
        ht.state = STATE_PREPARE;
        [[fallthrough]];
    case STATE_PREPARE:
        CC2500_TuneCalibrated(ht.hop[ht.index], ht.cal[ht.index]);
        CC2500_FollowFine(&ht.fine, Model.proto_opts[OPT_FREQ_FINE]);
        CC2500_SetPower(Model.tx_power);
        ht.sent = 0;
        ht.state = STATE_SEND;
        return PREPARE_DELAY;
    case STATE_SEND:
        if (ht.binding)
            build_bind_packet();
        else
            build_data_packet();
        CC2500_WriteData(ht.packet, static_cast<uint8_t>(ht.packet[0] + 1));
        if (++ht.sent == SENDS_PER_CYCLE) ht.state = STATE_RX_SWITCH;
        return SEND_DELAY;
    case STATE_RX_SWITCH:
        CC2500_SetTxRxMode(CC2500_MODE_RX);
        CC2500_Strobe(CC2500_SRX);
        ht.state = STATE_READ;
        return RX_SWITCH_DELAY;
    default: {
        uint8_t received[HITEC_RETURN_LEN];
        const int len = CC2500_ReadReceived(received, HITEC_RETURN_LEN);
        if (len) check_telemetry(received, len);
        CC2500_SetTxRxMode(CC2500_MODE_TX);
        ht.cycle++;
        end_binding_when_due();
        ht.index = static_cast<uint8_t>((ht.index + 1) % (ht.binding ? BIND_HOPS : NUM_HOPS));
        ht.state = STATE_PREPARE;
        return READ_DELAY;
    }
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    const uint32_t id = CC2500_TxId(TX_ID_SEED);
    for (uint8_t i = 0; i < 4; i++) ht.id[i] = static_cast<uint8_t>(id >> 8 * i);
    make_hops();
    ht.calibrated = 0;
    ht.index = 0;
    ht.cycle = 0;
    ht.binding = bind;
    ht.phase = PHASE_FIRST;
    ht.fine = Model.proto_opts[OPT_FREQ_FINE];

    CC2500_Reset();
    const CC2500Register fine[] = {{CC2500_0C_FSCTRL0, static_cast<uint8_t>(ht.fine)}};
    CC2500_WriteRegisters(setup_registers, fine);
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    CC2500_SetPower(Model.tx_power);
    if (bind) PROTOCOL_SetBindState(BIND_FOREVER);
    ht.state = STATE_CALIBRATE;
    CLOCK_StartTimer(FIRST_DELAY, hitec_cb);
}
}  // namespace

void HITEC_CheckTelemetry(const uint8_t *packet, int length) { check_telemetry(packet, length); }

uintptr_t Hitec_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol hitec = {initialize, false};
    return CC2500_Cmds(hitec, cmd);
}
