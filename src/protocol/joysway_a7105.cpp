// Joysway: the one-way A7105 protocol of the Joysway boats and cars. A 16-byte packet with four
// channels every 6000: odd packets on channel 48, even ones on a channel running from 48 to 68.
// It binds all the time: every 254th packet goes out under the common chip id on channel 10.
#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "mixer/mixer.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t NUM_CHANNELS_JOYSWAY = 4;
constexpr uint8_t PACKET_SIZE = 16;
constexpr uint8_t LAST_COUNT = 253;  // the packet counter's last value: a bind packet every 254
constexpr uint8_t OWN_ID_AGAIN = 2;  // the count at which the own id is back after a bind packet
constexpr uint8_t BIND_CHANNEL = 10;
constexpr uint8_t ODD_CHANNEL = 48;
constexpr uint8_t HOP_FIRST = 48;
constexpr uint8_t HOP_LAST = 68;

enum : uint8_t { OPT_FREQ_TUNE };

constexpr uint16_t FIRST_DELAY = 2400;
constexpr uint16_t PACKET_DELAY = 6000;

// Channel bytes: 102 at the centre, 102 per 100 %; 100 for a channel the model does not have.
constexpr int32_t BYTE_CENTRE = 102;
constexpr int32_t BYTE_SPAN = 102;
constexpr uint8_t UNUSED = 100;
constexpr uint8_t channel_bytes[NUM_CHANNELS_JOYSWAY] = {6, 7, 10, 11};

constexpr uint32_t ID_SEED = 0x4A4F5953;  // "JOYS"
constexpr uint32_t ID_MARK = 0xF8000000;

// As Flysky's table, with the FIFO's end at 16 bytes.
constexpr uint8_t joysway_regs[] = {
    0xFF, 0x42, 0x00, 0x0F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, 0xFF,
};
static_assert(sizeof joysway_regs == 51, "registers 0x00-0x32");
constexpr A7105Calibration calibration = {true, false, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_FAULT_WHEN_SET}};
constexpr uint8_t VCO_BAND_SETTING = 0x08;

struct Joysway {
    uint8_t packet[PACKET_SIZE];
    uint32_t id;
    uint8_t counter;      // packets since the last bind packet
    uint8_t hop_channel;  // the even packets' channel
    bool started;         // a packet has gone out: counter 0 means a bind packet from now on
    uint8_t tx_power;
    int16_t freq_offset;
};
Joysway js;

void build_packet() {
    uint8_t *p = js.packet;
    const bool bind = js.counter == 0;
    p[0] = bind ? 0xDD : 0xFF;
    for (int i = 0; i < 4; i++) p[1 + i] = static_cast<uint8_t>(js.id >> (24 - 8 * i));
    p[5] = 0;
    for (uint8_t ch = 0; ch < NUM_CHANNELS_JOYSWAY; ch++)
        p[channel_bytes[ch]] = ch < Model.num_channels
                                   ? static_cast<uint8_t>(PROTOCOL_ScaleChannel(ch, BYTE_SPAN, BYTE_CENTRE, 0, 255))
                                   : UNUSED;
    p[8] = p[9] = p[12] = p[13] = UNUSED;
    p[14] = bind ? 0x30 : 0xAA;
    uint8_t sum = 0;
    for (int i = 0; i < PACKET_SIZE - 1; i++) sum = static_cast<uint8_t>(sum + p[i]);
    p[15] = sum;
}

uint8_t next_channel() {
    if (js.counter == 0 && js.started) return BIND_CHANNEL;
    if (js.counter & 1) return ODD_CHANNEL;
    const uint8_t channel = js.hop_channel;
    js.hop_channel = js.hop_channel == HOP_LAST ? HOP_FIRST : static_cast<uint8_t>(js.hop_channel + 1);
    return channel;
}

uint16_t joysway_cb() {
    if (js.counter == 0 && js.started) A7105_WriteID(A7105_COMMON_ID);
    if (js.counter == OWN_ID_AGAIN) A7105_WriteID(js.id);
    build_packet();
    A7105_WriteData(js.packet, PACKET_SIZE, next_channel());
    if (js.tx_power != Model.tx_power) {
        js.tx_power = Model.tx_power;
        A7105_SetPower(js.tx_power);
    }
    if (js.freq_offset != Model.proto_opts[OPT_FREQ_TUNE]) {
        js.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
        A7105_AdjustLOBaseFreq(js.freq_offset);
    }
    js.counter = js.counter == LAST_COUNT ? 0 : static_cast<uint8_t>(js.counter + 1);
    js.started = true;
    return PACKET_DELAY;
}

// Calibrated under the common id, then under the own one, which stays.
int joysway_setup() {
    A7105_WriteRegisters(joysway_regs, sizeof joysway_regs);
    A7105_Strobe(A7105_STANDBY);
    uint8_t vco[2];
    const uint32_t ids[2] = {A7105_COMMON_ID, js.id};
    for (const uint32_t id : ids) {
        A7105_WriteID(id);
        if (!A7105_Calibrate(calibration, vco)) return 0;
    }
    return 1;
}

void initialize() {
    CLOCK_StopTimer();
    uint32_t state = ID_SEED;
    if (Model.fixed_id)
        for (int shift = 0; shift < 32; shift += 8) rand32_r(&state, static_cast<uint8_t>(Model.fixed_id >> shift));
    for (int i = 0; i < 4; i++) rand32_r(&state, 0);
    js.id = state >> 8 | ID_MARK;

    A7105_SetUp(joysway_setup);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, VCO_BAND_SETTING);
    A7105_SetTxRxMode(A7105_MODE_TX);
    js.tx_power = Model.tx_power;
    A7105_SetPower(js.tx_power);
    js.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(js.freq_offset);
    A7105_Strobe(A7105_STANDBY);

    js.counter = 0;
    js.hop_channel = HOP_FIRST;
    js.started = false;
    CLOCK_StartTimer(FIRST_DELAY, joysway_cb);
}
}  // namespace

// Joysway binds on every start: bind runs the same initialisation.
uintptr_t JOYSWAY_Cmds(ProtoCmds cmd) {
    return PROTOCOL_ChipCmds(cmd, [](bool) { initialize(); }, A7105_Reset);
}
