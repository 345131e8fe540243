// J6Pro: the CYRF6936 protocol of the J6Pro receivers. Twelve ten-bit channel slots (the first
// eight carry channels), three hop channels, and a bind exchange on request: bind packets until
// the receiver answers, then six acknowledgements. The id is the radio's manufacturer id mixed
// with the model's fixed id; it picks the SOP and data codes and the CRC seed.
#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 12;
constexpr int FILLED_CHANNELS = 8;  // slots after these are sent as all ones
constexpr uint8_t NUM_HOPS = 3;

constexpr uint16_t START_DELAY = 3550;
constexpr uint16_t BIND_SEND = 3000;     // a bind packet, then ...
constexpr uint16_t BIND_LISTEN = 30000;  // ... the receiver's answer is awaited this long
constexpr uint16_t BIND_ACK = 4600;      // each acknowledgement
constexpr uint8_t BIND_ACKS = 6;
// The data cycle: four sends, the last followed by a long pause.
constexpr uint16_t data_delay[4] = {3550, 3550, 3550, 13900};

constexpr uint8_t BIND_CHANNEL = 82;
constexpr uint8_t ANSWER_CHANNEL = 83;
constexpr uint8_t ACK_CHANNEL = 84;
constexpr uint8_t BIND_POWER = TXPOWER_150mW;

constexpr uint8_t DATA_PKT = 0xAA;
constexpr uint8_t BIND_PKT_LEN = 9;
constexpr uint8_t ANSWER = 0x03;
constexpr uint8_t ANSWER_LEN = 15;
constexpr uint8_t ACK = 0x05;
constexpr int ANSWER_ID_AT = 3;  // the id's place in the answer, as in the bind packet

enum State : uint8_t {
    BIND_SEND_PKT,
    BIND_START_LISTEN,
    BIND_CHECK_ANSWER,
    BIND_SEND_ACK,
    DATA,  // DATA + 0..3: the sends of the cycle
};

// The SOP code table: the ten DEVO rows, one of its own, then DEVO rows 0-7 with their halves
// swapped.
constexpr int NUM_CODES = 19;
struct CodeTable {
    uint8_t row[NUM_CODES][CYRF_SOP_LEN];
};
constexpr CodeTable make_codes() {
    CodeTable t = {};
    constexpr uint8_t own[CYRF_SOP_LEN] = {0x82, 0xC7, 0x90, 0x36, 0x21, 0x03, 0xFF, 0x17};
    for (int i = 0; i < CYRF_SOP_LEN; i++) {
        for (int r = 0; r < 10; r++) t.row[r][i] = CYRF_SOP_CODES[r][i];
        t.row[10][i] = own[i];
        for (int r = 0; r < 8; r++) t.row[11 + r][i] = CYRF_SOP_CODES[r][(i + 4) % CYRF_SOP_LEN];
    }
    return t;
}
constexpr CodeTable codes = make_codes();
constexpr uint8_t bind_sop_code[CYRF_SOP_LEN] = {0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49};

constexpr CyrfReg setup_regs[] = {
    {CYRF_28_CLK_EN, 0x02},         {CYRF_32_AUTO_CAL_TIME, 0x3C},  {CYRF_35_AUTOCAL_OFFSET, 0x14},
    {CYRF_1B_TX_OFFSET_LSB, 0x55},  {CYRF_1C_TX_OFFSET_MSB, 0x05},  {CYRF_06_RX_CFG, 0x4A},
    {CYRF_0B_PWR_CTRL, 0x00},       {CYRF_10_FRAMING_CFG, 0xEA},    {CYRF_12_DATA64_THOLD, 0x0E},
    {CYRF_39_ANALOG_CTRL, 0x01},    {CYRF_1E_RX_OVERRIDE, 0x10},    {CYRF_1F_TX_OVERRIDE, 0x00},
    {CYRF_03_TX_CFG, 0x28},         {CYRF_01_TX_LENGTH, 0x10},      {CYRF_27_CLK_OVERRIDE, 0x02},
};

struct J6pro {
    uint8_t packet[CYRF_PACKET_LEN];
    uint8_t answer[ANSWER_LEN];
    uint8_t id[CYRF_MFG_ID_LEN];
    uint8_t radio_ch[NUM_HOPS];
    uint8_t radio_ch_ptr;
    uint8_t state;
    uint8_t acks_left;
};
J6pro j6;

// Data code: the SOP row and the row after it.
void set_data_code(int row) {
    uint8_t code[2 * CYRF_SOP_LEN];
    memcpy(code, codes.row[row], CYRF_SOP_LEN);
    memcpy(code + CYRF_SOP_LEN, codes.row[(row + 1) % NUM_CODES], CYRF_SOP_LEN);
    CYRF_ConfigDataCode(code, sizeof code);
}

void set_data_radio() {
    const uint8_t *id = j6.id;
    const int row = static_cast<uint8_t>(id[0] + id[1] + id[2] + id[3] - id[5]) % NUM_CODES;
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CYRF_ConfigSOPCode(codes.row[row]);
    set_data_code(row);
    const uint8_t seed_hi = static_cast<uint8_t>(id[2] + id[3] + id[5] - id[4]);
    const uint8_t seed_lo = static_cast<uint8_t>(id[1] + id[5] - id[4]);
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(seed_hi << 8 | seed_lo));
    CYRF_SetPower(Model.tx_power);
}

void set_bind_radio() {
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CYRF_ConfigSOPCode(bind_sop_code);
    CYRF_ConfigCRCSeed(0);
    CYRF_SetPower(BIND_POWER);
}

// Twelve ten-bit values: low bytes in bytes 1-12, the high bits two a slot from the lowest bits
// of byte 13 on.
void build_data_pkt() {
    uint8_t *p = j6.packet;
    p[0] = DATA_PKT;
    memset(p + 13, 0, 3);
    for (int i = 0; i < MAX_CHANNELS; i++) {
        const int32_t v = i < FILLED_CHANNELS ? PROTOCOL_ScaleChannel(i, 512, 512, 0, 1023) : 0x3FF;
        p[1 + i] = static_cast<uint8_t>(v);
        p[13 + i / 4] |= static_cast<uint8_t>(((v >> 8) & 0x03) << (2 * (i % 4)));
    }
}

void send_bind_pkt() {
    static const uint8_t head[] = {0x01, 0x01, 0x56};
    memcpy(j6.packet, head, sizeof head);
    memcpy(j6.packet + sizeof head, j6.id, CYRF_MFG_ID_LEN);
    CYRF_ConfigRFChannel(BIND_CHANNEL);
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CYRF_WriteDataPacketLen(j6.packet, BIND_PKT_LEN);
}

bool answer_received() {
    uint8_t *a = j6.answer;
    return CYRF_ReadReceivedPacket(a, ANSWER_LEN) == ANSWER_LEN && a[0] == ANSWER &&
           memcmp(a + ANSWER_ID_AT, j6.id, CYRF_MFG_ID_LEN) == 0;
}

void start_data() {
    set_data_radio();
    j6.radio_ch_ptr = 0;
    j6.state = DATA;
}

uint16_t j6pro_cb() {
    // The user may stop binding from its dialog: the model then goes on as bound.
    if (j6.state < DATA && !PROTOCOL_Binding()) start_data();
    switch (j6.state) {
    case BIND_SEND_PKT:
        send_bind_pkt();
        j6.state = BIND_START_LISTEN;
        return BIND_SEND;
    case BIND_START_LISTEN:
        CYRF_ConfigRFChannel(ANSWER_CHANNEL);
        CYRF_SetTxRxMode(CYRF_MODE_RX);
        CYRF_StartReceive();
        j6.state = BIND_CHECK_ANSWER;
        return BIND_LISTEN;
    case BIND_CHECK_ANSWER:
        if (!answer_received()) {
            send_bind_pkt();
            j6.state = BIND_START_LISTEN;
            return BIND_SEND;
        }
        CYRF_SetTxRxMode(CYRF_MODE_TX);
        CYRF_ConfigRFChannel(ACK_CHANNEL);
        j6.acks_left = BIND_ACKS;
        j6.state = BIND_SEND_ACK;
        [[fallthrough]];
    case BIND_SEND_ACK:
        if (j6.acks_left) {
            j6.acks_left--;
            memcpy(j6.packet, j6.answer, ANSWER_LEN);
            j6.packet[0] = ACK;
            CYRF_WriteDataPacketLen(j6.packet, ANSWER_LEN);
            return BIND_ACK;
        }
        PROTOCOL_SetBindState(0);
        start_data();
        [[fallthrough]];
    default: {
        const uint8_t step = static_cast<uint8_t>((j6.state - DATA) % 4);
        build_data_pkt();
        CYRF_ConfigRFChannel(j6.radio_ch[j6.radio_ch_ptr]);
        CYRF_WriteDataPacket(j6.packet);
        j6.radio_ch_ptr = static_cast<uint8_t>((j6.radio_ch_ptr + 1) % NUM_HOPS);
        j6.state = static_cast<uint8_t>(DATA + (step + 1) % 4);
        return data_delay[step];
    }
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    CYRF_Reset();
    CYRF_WriteRegisters(setup_regs);
    CYRF_GetMfgData(j6.id);
    for (int i = 0; i < 4; i++) j6.id[i] ^= static_cast<uint8_t>(Model.fixed_id >> (8 * i));
    CYRF_FindBestChannels(j6.radio_ch, NUM_HOPS, 5, 8, 77);
    if (bind) {
        set_bind_radio();
        j6.state = BIND_SEND_PKT;
        PROTOCOL_SetBindState(BIND_FOREVER);
    } else {
        start_data();
    }
    CLOCK_StartTimer(START_DELAY, j6pro_cb);
}
}  // namespace

uintptr_t J6PRO_Cmds(ProtoCmds cmd) { return PROTOCOL_ChipCmds(cmd, initialize, CYRF_Reset); }
