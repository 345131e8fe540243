// Bugs3: the two-way A7105 protocol of the MJX Bugs 3 quadcopter. A 22-byte packet on a list of
// 16 hop channels (a channel for every two packets), a receive window after every packet that
// gives the signal strength and whether the battery is low, and an arming switch on channel 5.
// Binding is one bind packet and one receive window; the radio id then comes from the receiver
// id through a fixed mapping and is kept as the model's fixed id.
#include "protocol/bugs3_a7105.h"

#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "mixer/mixer.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t PACKET_SIZE = 22;
constexpr uint8_t RX_PACKET_SIZE = 16;
constexpr uint8_t NUM_HOPS = 16;

enum : uint8_t { OPT_FREQ_TUNE };

// Timer delays: send, receive set-up, read; 25 a packet.
constexpr uint16_t FIRST_DELAY = 100;
constexpr uint16_t SEND_DELAY = 7;
constexpr uint16_t RECEIVE_DELAY = 8;
constexpr uint16_t READ_DELAY = 10;

enum : uint8_t {
    STATE_BIND_SEND,
    STATE_BIND_RECEIVE,
    STATE_BIND_READ,
    STATE_DATA_SEND,
    STATE_DATA_RECEIVE,
    STATE_DATA_READ,
};

// [FIFOI]: the FIFO's end for sending 22 bytes, and for receiving 16.
constexpr uint8_t FIFO_SEND = 0x15;
constexpr uint8_t FIFO_RECEIVE = 0x0F;
constexpr uint8_t RECEIVE_CHANNEL_OFFSET = 2;
constexpr uint8_t MODE_NOTHING_RECEIVED = 0x01;

// Telemetry: the battery state is low or good.
constexpr uint8_t BATTERY_GOOD = 0xFF;
constexpr int32_t VOLT_GOOD = 840;
constexpr int32_t VOLT_LOW = 600;

// Arming flags in byte 5.
constexpr uint8_t ARM_FLAGS_START = 0x20;
constexpr uint8_t ARM_ON_TOGGLE = 0x40;
constexpr uint8_t ARM_OFF_TOGGLE = 0x20;

// Sticks: 0..800, 400 at the centre.
constexpr int32_t STICK_CENTRE = 400;
constexpr int32_t STICK_SPAN = 400;

struct RadioData {
    uint32_t id;
    uint8_t channels[NUM_HOPS];
};
constexpr RadioData bind_set = {
    0xAC59A453, {0x1D, 0x3B, 0x4D, 0x29, 0x11, 0x2D, 0x0B, 0x3D, 0x59, 0x48, 0x17, 0x41, 0x23, 0x4E, 0x2A, 0x63}};
// Its id is not used: data mode runs under the model's fixed id.
constexpr RadioData data_set = {
    0xA4C56AB4, {0x4B, 0x19, 0x35, 0x1E, 0x63, 0x0F, 0x45, 0x21, 0x51, 0x3A, 0x5D, 0x25, 0x0A, 0x44, 0x61, 0x27}};

// ---- Receiver id to radio id ----

constexpr uint8_t most_popular_01_cycle[16] = {0x52, 0xAC, 0x59, 0xA4, 0x53, 0xAB, 0x57, 0xA9,
                                               0x56, 0xA5, 0x5B, 0xA7, 0x5D, 0xA6, 0x58, 0xAD};
constexpr uint8_t most_popular_67_cycle[37] = {
    0x34, 0xC5, 0x6A, 0xB4, 0x29, 0xD5, 0x2C, 0xD3, 0x91, 0xB3, 0x6C, 0x49, 0x52, 0x9C, 0x4D, 0x65, 0xC3, 0x4A, 0x5B,
    0xD6, 0x92, 0x6D, 0x94, 0xA6, 0x55, 0xCD, 0x2B, 0x9A, 0x36, 0x95, 0x4B, 0xD4, 0x35, 0x8D, 0x96, 0xB2, 0xA3};
struct Irregular {
    uint16_t key;
    uint32_t value;
};
constexpr Irregular irregular[22] = {
    {0x046B, 0x52D6926D}, {0x0507, 0xA586DA34}, {0x0B1A, 0x5329D52C}, {0x123C, 0xA66C4952}, {0x14BF, 0x536C4952},
    {0x2D4A, 0x524A5BD6}, {0x3342, 0x534D65C3}, {0x35F5, 0xA9D391B3}, {0x50AF, 0x5249529C}, {0x59BF, 0xA555CD2B},
    {0x61AF, 0xAC9A3695}, {0x61EC, 0x58D391B3}, {0x6E5C, 0xA791B36C}, {0x821D, 0x53926D94}, {0x8A24, 0xA7926D94},
    {0x8BB5, 0xA72CD391}, {0x9363, 0xA9B429D5}, {0x9D68, 0x5629D52C}, {0xAA94, 0xAD2B9A36}, {0xB5CC, 0xA74D65C3},
    {0xC2CC, 0x526D94A6}, {0xFFFF, 0xAD96B2A3},
};
constexpr uint32_t SECOND_AT_MIDDLE = 0x52D6926D;  // second_most_popular of 127 and 128

// Each byte of an id repeats the next one's cycle, eight steps on for a of the form 8k + 1.
uint8_t step_back(uint8_t a) { return static_cast<uint8_t>((a & 7) == 1 ? a - 8 : a - 1); }

uint8_t most_popular_67(uint8_t a) {
    if (a == 0) return 0xD2;
    if (a == 1) return 0xDA;
    const uint8_t low = a & 0x0F;
    if (low <= 1) {
        const uint8_t i = static_cast<uint8_t>((a >> 4) * 2 + low - 2);
        return most_popular_67_cycle[i & 1 ? i : i + 7];
    }
    return most_popular_67_cycle[(a >> 4) * 2 + (low - 2) % 7];
}

uint8_t most_popular_45(uint8_t a) {
    if (a == 0) return 0xA3;
    if (a == 1) return 0x86;
    return most_popular_67(step_back(a));
}

uint8_t most_popular_23(uint8_t a) {
    if (a == 0) return 0xB2;
    if (a == 1) return 0xCB;
    return most_popular_45(step_back(a));
}

uint32_t most_popular(uint8_t a) {
    const uint8_t b = static_cast<uint8_t>(a >= 128 ? a + 1 : a);
    return static_cast<uint32_t>(most_popular_01_cycle[b & 0x0F]) << 24 | most_popular_23(b) << 16 |
           most_popular_45(b) << 8 | most_popular_67(b);
}

uint32_t second_most_popular(uint8_t c) {
    if (c <= 126) return most_popular(static_cast<uint8_t>(c + 1));
    if (c <= 128) return SECOND_AT_MIDDLE;
    return most_popular(static_cast<uint8_t>(c - 1));
}

uint32_t rxid_to_radioid(uint16_t rxid) {
    for (const Irregular &i : irregular)
        if (i.key == rxid) return i.value;
    const uint8_t h = static_cast<uint8_t>(rxid >> 8);
    bool m;
    if (rxid < 0x8000)
        m = (rxid & 0xFF) >= static_cast<uint8_t>(0x80 - h);
    else
        m = static_cast<uint8_t>(~rxid) >= static_cast<uint8_t>(h - 0x7F);
    const uint8_t c = static_cast<uint8_t>(rxid % 255);
    return m ? most_popular(c) : second_most_popular(c);
}

// ---- Protocol ----

constexpr uint8_t setup_regs[] = {
    0xFF, 0x42, 0x00, 0x15, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x01, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x40, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x16, 0x00,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x0B, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F,
};
static_assert(sizeof setup_regs == 0x32, "registers 0x00-0x31");
constexpr A7105Calibration calibration = {true, false, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_FAULT_WHEN_SET}};

struct Bugs3 {
    uint8_t packet[PACKET_SIZE];  // sent; the receive windows read into it too
    const RadioData *radio_data;
    uint8_t channel_idx;
    uint8_t state;
    uint8_t packet_count;
    bool armed;
    uint8_t arm_flags;
    bool arm_channel_previous;
    int16_t freq_offset;
    uint8_t vco[2];  // the band calibrations' readings
};
Bugs3 bg;

bool on(unsigned n) { return Channels[n - 1] > 0; }  // channel number n, from 1

int32_t stick(unsigned ch, int32_t scale) {
    return PROTOCOL_ScaleChannel(ch, scale, STICK_CENTRE, STICK_CENTRE - STICK_SPAN, STICK_CENTRE + STICK_SPAN);
}

void check_arming() {
    const bool arm_on = on(5);
    if (arm_on == bg.arm_channel_previous) return;
    bg.arm_channel_previous = arm_on;
    bg.armed = arm_on;
    bg.arm_flags ^= arm_on ? ARM_ON_TOGGLE : ARM_OFF_TOGGLE;
}

void build_packet(bool bind) {
    uint8_t *p = bg.packet;
    memset(p, 0, PACKET_SIZE);
    const bool was_armed = bg.armed;
    check_arming();
    const int32_t a = stick(0, -STICK_SPAN), e = stick(1, -STICK_SPAN), t = stick(2, STICK_SPAN), r = stick(3, -STICK_SPAN);
    p[1] = 0x76;
    p[2] = 0x71;
    p[3] = 0x94;
    const uint8_t odd = bg.packet_count & 1 ? 0x40 : 0x00;
    if (bind)
        p[4] = static_cast<uint8_t>(0x80 | odd);
    else
        p[4] = static_cast<uint8_t>(0x04 | odd | (on(7) ? 0x08 : 0) | (on(8) ? 0x01 : 0) | (on(9) ? 0x02 : 0));
    p[5] = static_cast<uint8_t>(bg.arm_flags | 0x02);
    if (!bind) p[5] |= static_cast<uint8_t>((on(6) ? 0x80 : 0) | (on(10) ? 0x04 : 0));
    if (bind || !was_armed) {
        p[6] = 100, p[7] = 100, p[8] = 0, p[9] = 100;
    } else {
        p[6] = static_cast<uint8_t>(a / 4), p[7] = static_cast<uint8_t>(e / 4);
        p[8] = static_cast<uint8_t>(t / 4), p[9] = static_cast<uint8_t>(r / 4);
    }
    p[10] = p[11] = p[12] = p[13] = 100;
    p[14] = static_cast<uint8_t>((a & 3) << 6 | (e & 3) << 4 | (t & 3) << 2 | (r & 3));
    p[16] = static_cast<uint8_t>(a / 8 + 14);
    p[17] = static_cast<uint8_t>(e / 8 + 14);
    p[18] = 0x40;
    p[19] = static_cast<uint8_t>(r / 8 + 14);
    uint8_t check = 0x6D;
    for (int i = 1; i < PACKET_SIZE; i++) check ^= p[i];
    p[0] = check;
}

// What the model sends back: its signal strength and whether its battery is low.
void decode_telemetry() {
    Telemetry.value[TELEM_FRSKY_RSSI] = bg.packet[3];
    Telemetry.value[TELEM_FRSKY_VOLT1] = bg.packet[10] == BATTERY_GOOD ? VOLT_GOOD : VOLT_LOW;
    TELEMETRY_SetUpdated(TELEM_FRSKY_RSSI);
    TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT1);
}

uint8_t current_channel() { return bg.radio_data->channels[bg.channel_idx]; }

int bugs3_setup() {
    A7105_WriteRegisters(setup_regs, sizeof setup_regs);
    A7105_Strobe(A7105_STANDBY);
    return A7105_Calibrate(calibration, bg.vco);
}

// [VCO_SBCAL_I] from the band reading nearer the middle of its range.
uint8_t vco_band_setting() {
    const int v1 = bg.vco[0] & 7, v2 = bg.vco[1] & 7;
    const int d1 = v1 > 4 ? v1 - 4 : 4 - v1, d2 = v2 > 4 ? v2 - 4 : 4 - v2;
    return static_cast<uint8_t>((d1 >= d2 ? v1 : v2) | 8);
}

void send_packet(bool bind) {
    build_packet(bind);
    A7105_WriteReg(A7105_03_FIFOI, FIFO_SEND);
    A7105_WriteData(bg.packet, PACKET_SIZE, current_channel());
}

void start_receiving() {
    A7105_SetTxRxMode(A7105_MODE_RX);
    A7105_WriteReg(A7105_0F_PLL_I, static_cast<uint8_t>(current_channel() - RECEIVE_CHANNEL_OFFSET));
    A7105_WriteReg(A7105_03_FIFOI, FIFO_RECEIVE);
    A7105_Strobe(A7105_RX);
    if (++bg.packet_count % 2 == 0) bg.channel_idx = (bg.channel_idx + 1) & (NUM_HOPS - 1);
}

// The end of a receive window: [MODE] as it stands, then back to transmitting.
uint8_t stop_receiving() {
    const uint8_t mode = A7105_ReadReg(A7105_00_MODE);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(A7105_MODE_TX);
    return mode;
}

uint16_t bugs3_cb() {
    if (bg.freq_offset != Model.proto_opts[OPT_FREQ_TUNE]) {
        bg.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
        A7105_AdjustLOBaseFreq(bg.freq_offset);
    }
    switch (bg.state) {
    case STATE_BIND_SEND:
        A7105_Strobe(A7105_STANDBY);
        send_packet(true);
        bg.state = STATE_BIND_RECEIVE;
        return SEND_DELAY;
    case STATE_BIND_RECEIVE:
    case STATE_DATA_RECEIVE:
        start_receiving();
        bg.state++;
        return RECEIVE_DELAY;
    case STATE_BIND_READ: {
        stop_receiving();
        A7105_Strobe(A7105_STANDBY);
        // The receiver id as the bind packet carries it.
        const uint32_t radio_id = rxid_to_radioid(static_cast<uint16_t>(bg.packet[1] << 8 | bg.packet[2]));
        Model.fixed_id = radio_id;
        bg.radio_data = &data_set;
        A7105_WriteID(radio_id);
        PROTOCOL_SetBindState(0);
        bg.state = STATE_DATA_SEND;
        bg.packet_count = 0;
        bg.channel_idx = 0;
        return READ_DELAY;
    }
    case STATE_DATA_SEND:
        A7105_SetPower(Model.tx_power);
        send_packet(false);
        bg.state = STATE_DATA_RECEIVE;
        return SEND_DELAY;
    case STATE_DATA_READ:
        if (!(stop_receiving() & MODE_NOTHING_RECEIVED)) {
            A7105_ReadData(bg.packet, RX_PACKET_SIZE);
            decode_telemetry();
        }
        bg.state = STATE_DATA_SEND;
        return READ_DELAY;
    default: return 0;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    if (bind) {
        bg.radio_data = &bind_set;
        bg.state = STATE_BIND_SEND;
        PROTOCOL_SetBindState(BIND_FOREVER);
    } else {
        bg.radio_data = &data_set;
        bg.state = STATE_DATA_SEND;
    }
    A7105_SetUp(bugs3_setup);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, vco_band_setting());
    A7105_SetTxRxMode(A7105_MODE_TX);
    bg.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(bg.freq_offset);
    A7105_WriteID(bind ? bind_set.id : Model.fixed_id);
    A7105_Strobe(A7105_STANDBY);

    bg.channel_idx = 0;
    bg.packet_count = 0;
    bg.armed = false;
    bg.arm_flags = ARM_FLAGS_START;
    bg.arm_channel_previous = on(5);
    CLOCK_StartTimer(FIRST_DELAY, bugs3_cb);
}
}  // namespace

uint32_t BUGS3_RxidToRadioid(uint16_t rxid) { return rxid_to_radioid(rxid); }

uintptr_t BUGS3_Cmds(ProtoCmds cmd) { return PROTOCOL_ChipCmds(cmd, initialize, A7105_Reset); }
