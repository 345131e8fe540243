// WFLY: the CYRF6936 protocol of the WFLY receivers. A three-byte id, four channels a start: three
// that carry the channel values (packed ten bits each, four per five bytes) and one, fixed by the
// id, that carries the channel list, so that a bound receiver follows a new choice. Binding, on
// request, sends bind packets on channel 9 with a receive window after each, until the receiver
// answers or 1500 have gone out.
//
// Packets end in the 8-bit sum of the bytes before it:
//   channels (slots 0-2): 0x50 + count (4-9), the values, sum;
//   channel list (slot 3): 0xA4, the four channels, the id, sum;
//   bind: the bind template with the id in bytes 1-3 and the channels in bytes 4-7, sum in 15.
// A receiver accepts a bind by echoing the bind packet (at least 10 of its first 15 bytes) with
// 100 in byte 14 and its own sum.
#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 9;
constexpr uint8_t MIN_SENT_CHANNELS = 4;
constexpr uint8_t NUM_HOPS = 4;
constexpr int ID_LEN = 3;

constexpr uint16_t START_DELAY = 50000;
// Data rhythm, by packet slot: three channel packets and the channel list.
constexpr uint16_t slot_delay[NUM_HOPS] = {1393, 1330, 1555, 1093};
constexpr uint16_t BIND_PKT_DELAY = 300;     // a bind packet, then ...
constexpr uint16_t BIND_WINDOW_DELAY = 700;  // ... a receive window
constexpr uint16_t BIND_PACKETS = 1500;
constexpr uint32_t BIND_DIALOG_MS = 1500000;
constexpr uint8_t BIND_CHANNEL = 9;

constexpr uint8_t PKT_CHANNELS = 0x50;  // + the count
constexpr uint8_t PKT_LIST = 0xA4;
constexpr int LIST_LEN = 1 + NUM_HOPS + ID_LEN + 1;

// The bind packet before the id, the channels and the sum go in.
constexpr uint8_t bind_template[CYRF_PACKET_LEN] = {0xC0, 0, 0, 0, 0, 0, 0, 0, MAX_CHANNELS, 0x01, 0, 0, 0, 0, 0, 0};
constexpr int BIND_ID_AT = 1;
constexpr int BIND_CH_AT = 4;
constexpr int ANSWER_FLAG_AT = 14;
constexpr uint8_t ANSWER_ACCEPTED = 100;
constexpr int ANSWER_MIN_EQUAL = 10;

// Start value of the id generator ("WFLY").
constexpr uint32_t ID_SEED = 0x57464C59;

// Centre and span of the channel values: +-100 % is 499 +- 348.
constexpr int32_t VALUE_CENTRE = 499;
constexpr int32_t VALUE_SCALE = 348;

// "Freq-Fine" trims the transmit offset around its usual value.
constexpr int16_t TX_OFFSET = 1365;
constexpr int16_t FREQ_FINE_MAX = 300;

constexpr CyrfReg setup_regs[] = {
    {CYRF_03_TX_CFG, 0x28},         {CYRF_06_RX_CFG, 0x4A},        {CYRF_0B_PWR_CTRL, 0x00},
    {CYRF_0C_XTAL_CTRL, 0xC0},      {CYRF_0D_IO_CFG, 0x04},        {CYRF_10_FRAMING_CFG, 0xEE},
    {CYRF_1D_MODE_OVERRIDE, 0x18},  {CYRF_32_AUTO_CAL_TIME, 0x3C}, {CYRF_35_AUTOCAL_OFFSET, 0x14},
    {CYRF_1E_RX_OVERRIDE, 0x10},    {CYRF_1F_TX_OVERRIDE, 0x00},   {CYRF_01_TX_LENGTH, 0x10},
    {CYRF_28_CLK_EN, 0x02},         {CYRF_27_CLK_OVERRIDE, 0x02},
};

enum State : uint8_t { BIND_SEND, BIND_OPEN_WINDOW, BIND_CLOSE_WINDOW, DATA };

struct Wfly {
    uint8_t packet[CYRF_PACKET_LEN];
    uint8_t id[ID_LEN];
    uint8_t radio_ch[NUM_HOPS];
    uint8_t state;
    uint8_t slot;  // data: the packet slot 0-3
    uint16_t bind_left;
};
Wfly wfly;

uint8_t byte_sum(const uint8_t *p, int n) {
    uint8_t sum = 0;
    for (int i = 0; i < n; i++) sum = static_cast<uint8_t>(sum + p[i]);
    return sum;
}

// The id depends on the model's fixed id alone when it has one (the model then binds on any
// transmitter), else on the transmitter's serial number.
void make_id() {
    uint32_t state = ID_SEED;
    if (Model.fixed_id) {
        for (int i = 0; i < 4; i++) rand32_r(&state, static_cast<uint8_t>(Model.fixed_id >> (8 * i)));
    } else {
        uint8_t serial[12];
        const int n = MCU_SerialNumber(serial, sizeof serial);
        for (int i = 0; i < n; i++) rand32_r(&state, serial[i]);
    }
    const uint32_t r = rand32_r(&state, 0);
    for (int i = 0; i < ID_LEN; i++) wfly.id[i] = static_cast<uint8_t>(r >> (8 * i));
}

// A fresh start every time, never a multiple of 3, so never the list channel (12, 15, 18 or 21).
void choose_channels() {
    uint8_t c = static_cast<uint8_t>(10 + rand32() % 14);
    if (c % 3 == 0) c++;
    wfly.radio_ch[0] = c;
    wfly.radio_ch[1] = static_cast<uint8_t>(c + 30);
    wfly.radio_ch[2] = static_cast<uint8_t>(c + 45);
    wfly.radio_ch[3] = static_cast<uint8_t>((wfly.id[0] & 3) * 3 + 12);
}

void set_freq_fine() {
    int16_t fine = Model.proto_opts[0];
    if (fine < -FREQ_FINE_MAX) fine = -FREQ_FINE_MAX;
    if (fine > FREQ_FINE_MAX) fine = FREQ_FINE_MAX;
    const uint16_t offset = static_cast<uint16_t>(TX_OFFSET + fine);
    CYRF_WriteRegister(CYRF_1B_TX_OFFSET_LSB, static_cast<uint8_t>(offset));
    CYRF_WriteRegister(CYRF_1C_TX_OFFSET_MSB, static_cast<uint8_t>(offset >> 8));
}

void set_radio(bool bind) {
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CYRF_ConfigSOPCode(CYRF_SOP_CODES[bind ? 0 : wfly.id[2] % 10]);
    CYRF_ConfigCRCSeed(bind ? 0 : static_cast<uint16_t>(wfly.id[0] << 8 | wfly.id[1]));
    CYRF_SetPower(Model.tx_power);
}

// Ten bits a channel, lowest bits first: four channels in five bytes.
int build_channels_pkt() {
    uint8_t *p = wfly.packet;
    uint8_t n = Model.num_channels;
    if (n < MIN_SENT_CHANNELS) n = MIN_SENT_CHANNELS;
    if (n > MAX_CHANNELS) n = MAX_CHANNELS;
    p[0] = static_cast<uint8_t>(PKT_CHANNELS + n);
    int at = 1;
    uint32_t bits = 0;
    int count = 0;
    for (int ch = 0; ch < n; ch++) {
        bits |= static_cast<uint32_t>(PROTOCOL_ScaleChannel(ch, VALUE_SCALE, VALUE_CENTRE, 0, 1023)) << count;
        for (count += 10; count >= 8; count -= 8, bits >>= 8) p[at++] = static_cast<uint8_t>(bits);
    }
    if (count) p[at++] = static_cast<uint8_t>(bits);
    p[at] = byte_sum(p, at);
    return at + 1;
}

int build_list_pkt() {
    uint8_t *p = wfly.packet;
    p[0] = PKT_LIST;
    memcpy(p + 1, wfly.radio_ch, NUM_HOPS);
    memcpy(p + 1 + NUM_HOPS, wfly.id, ID_LEN);
    p[LIST_LEN - 1] = byte_sum(p, LIST_LEN - 1);
    return LIST_LEN;
}

void build_bind_pkt() {
    uint8_t *p = wfly.packet;
    memcpy(p, bind_template, CYRF_PACKET_LEN);
    memcpy(p + BIND_ID_AT, wfly.id, ID_LEN);
    memcpy(p + BIND_CH_AT, wfly.radio_ch, NUM_HOPS);
    p[CYRF_PACKET_LEN - 1] = byte_sum(p, CYRF_PACKET_LEN - 1);
}

// The receiver's answer to the bind packet still in packet.
bool bind_accepted() {
    uint8_t a[CYRF_PACKET_LEN];
    if (CYRF_ReadReceivedPacket(a, CYRF_PACKET_LEN) != CYRF_PACKET_LEN) return false;
    if (byte_sum(a, CYRF_PACKET_LEN - 1) != a[CYRF_PACKET_LEN - 1] || a[ANSWER_FLAG_AT] != ANSWER_ACCEPTED) return false;
    int equal = 0;
    for (int i = 0; i < CYRF_PACKET_LEN - 1; i++) equal += a[i] == wfly.packet[i];
    return equal >= ANSWER_MIN_EQUAL;
}

void start_data() {
    set_radio(false);
    wfly.state = DATA;
    wfly.slot = 0;
}

uint16_t send_data() {
    const uint8_t slot = wfly.slot;
    CYRF_ConfigRFChannel(wfly.radio_ch[slot]);
    const int length = slot < NUM_HOPS - 1 ? build_channels_pkt() : build_list_pkt();
    CYRF_WriteDataPacketLen(wfly.packet, static_cast<uint8_t>(length));
    wfly.slot = static_cast<uint8_t>((slot + 1) % NUM_HOPS);
    return slot_delay[slot];
}

uint16_t send_bind() {
    // The user may stop binding from its dialog.
    if (!PROTOCOL_Binding()) {
        start_data();
        return send_data();
    }
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CYRF_ConfigRFChannel(BIND_CHANNEL);
    build_bind_pkt();
    CYRF_WriteDataPacket(wfly.packet);
    wfly.bind_left--;
    wfly.state = BIND_OPEN_WINDOW;
    return BIND_PKT_DELAY;
}

uint16_t wfly_cb() {
    switch (wfly.state) {
    case BIND_SEND: return send_bind();
    case BIND_OPEN_WINDOW:
        CYRF_SetTxRxMode(CYRF_MODE_RX);
        CYRF_StartReceive();
        wfly.state = BIND_CLOSE_WINDOW;
        return BIND_WINDOW_DELAY;
    case BIND_CLOSE_WINDOW:
        if (!bind_accepted() && wfly.bind_left) return send_bind();
        PROTOCOL_SetBindState(0);
        start_data();
        return send_data();
    default: return send_data();
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    CYRF_Reset();
    CYRF_WriteRegisters(setup_regs);
    set_freq_fine();
    make_id();
    choose_channels();
    if (bind) {
        set_radio(true);
        wfly.state = BIND_SEND;
        wfly.bind_left = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_DIALOG_MS);
    } else {
        start_data();
    }
    CLOCK_StartTimer(START_DELAY, wfly_cb);
}
}  // namespace

uintptr_t WFLY_Cmds(ProtoCmds cmd) { return PROTOCOL_ChipCmds(cmd, initialize, CYRF_Reset); }
