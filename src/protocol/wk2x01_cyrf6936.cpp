// WK2801, WK2601 and WK2401: the CYRF6936 protocols of the WK receivers, one command function for
// the three formats (the model's protocol number tells them apart). They share the radio set-up,
// the 20-bit id, three hop channels changed after every fourth packet, the packet frame (id and
// packet number in bytes 10-12, XOR and sum in bytes 14-15) and binding by three bind packets. They
// differ in how the channels are packed: WK2801 sends eight channels of ten bits and, every eighth
// packet, a beacon with failsafe values; WK2601 four sticks and three mixed channels ("5+1", "Heli",
// "6+1"); WK2401 four channels.
#include <string.h>

#include "config/model.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
enum Format : uint8_t { WK2801, WK2601, WK2401 };

constexpr uint16_t FIRST_DELAY = 2800;
constexpr uint16_t AFTER_SEND = 1600;   // a packet slot: send ...
constexpr uint16_t AFTER_CHECK = 1200;  // ... then check it went and hop
constexpr int SEND_POLLS = 21;
constexpr uint32_t BIND_DIALOG_MS = 8344;
constexpr uint16_t BIND_PACKETS = 3;
constexpr uint8_t PKT_NUMS = 12;  // packet numbers 0-11 in byte 12
constexpr uint8_t PKTS_PER_CHANNEL = 4;
constexpr uint8_t NUM_HOPS = 3;
constexpr uint8_t TX_CFG_BASE = 0x28;  // [TX_CFG] without the power bits

// WK2801 packet states: bind, data 1-7, beacon.
enum : uint8_t { STATE_BIND = 0, STATE_DATA = 1, STATE_BEACON = 8 };

// Timer-callback phases.
enum : uint8_t { TX_SEND, TX_CHECK };

// WK2601 options.
enum : uint8_t { OPT_CHAN_MODE, OPT_COL_INV, OPT_COL_LIMIT };
enum : int16_t { MODE_5_PLUS_1, MODE_HELI, MODE_6_PLUS_1 };
enum : int16_t { COL_NORMAL, COL_INVERTED };

// Bytes 0, 1, 4 and 13 of a format's bind packet and the start value of its checksums.
struct BindTable {
    uint8_t byte0, byte1, byte4, byte13, crc_start;
};
constexpr BindTable bind_table[] = {
    {0xC5, 0x34, 0x60, 0x00, 0x25},  // WK2801
    {0xB9, 0x45, 0xB0, 0xF1, 0x3A},  // WK2601
    {0xA5, 0x23, 0xD0, 0xF0, 0x00},  // WK2401
};

// Checksum start values of the data packets, by format, and of the WK2801 beacon.
constexpr uint8_t data_crc_start[] = {0x25, 0x3A, 0x00};
constexpr uint8_t BEACON_CRC_START = 0x1C;

// The channels of the two halves of the WK2801 beacon.
constexpr uint8_t fail_map[8] = {2, 1, 0, 3, 4, 5, 6, 7};

// Beacon byte 9: no fixed id, a fixed id being bound, a fixed id bound.
enum : uint8_t { BEACON_NO_ID = 0x99, BEACON_BINDING = 0xE4, BEACON_BOUND = 0x1B };

const uint8_t *const sopcode = CYRF_SOP_CODES[8];

// Chip set-up around the SOP code ([TX_CFG], with the power, comes first).
constexpr CyrfReg setup_regs[] = {
    {CYRF_06_RX_CFG, 0x4A},         {CYRF_0B_PWR_CTRL, 0x00},      {CYRF_0C_XTAL_CTRL, 0xC0},
    {CYRF_0D_IO_CFG, 0x04},         {CYRF_0F_XACT_CFG, 0x2C},      {CYRF_10_FRAMING_CFG, 0xEE},
    {CYRF_1B_TX_OFFSET_LSB, 0x55},  {CYRF_1C_TX_OFFSET_MSB, 0x05}, {CYRF_1D_MODE_OVERRIDE, 0x18},
    {CYRF_32_AUTO_CAL_TIME, 0x3C},  {CYRF_35_AUTOCAL_OFFSET, 0x14}, {CYRF_1E_RX_OVERRIDE, 0x90},
    {CYRF_1F_TX_OVERRIDE, 0x00},    {CYRF_01_TX_LENGTH, 0x10},     {CYRF_0F_XACT_CFG, 0x2C},
    {CYRF_28_CLK_EN, 0x02},         {CYRF_27_CLK_OVERRIDE, 0x02},
};
constexpr CyrfReg after_sop_regs[] = {
    {CYRF_0F_XACT_CFG, 0x28},
    {CYRF_1E_RX_OVERRIDE, 0x10},
    {CYRF_0E_GPIO_CTRL, 0x20},
    {CYRF_0F_XACT_CFG, 0x2C},
};

struct Wk {
    uint8_t packet[CYRF_PACKET_LEN];
    uint8_t format;  // of the running protocol
    uint8_t txState;
    uint8_t state;  // WK2801 only
    uint16_t bind_counter;
    uint32_t fixed_id;  // 20 bits on air
    uint8_t radio_ch[NUM_HOPS];
    uint8_t radio_ch_ptr;  // index of the current channel
    uint8_t pkt_num;
    uint8_t last_beacon;
};
Wk wk;

uint8_t format_of(unsigned protocol) {
    switch (protocol) {
    case PROTOCOL_WK2601: return WK2601;
    case PROTOCOL_WK2401: return WK2401;
    default: return WK2801;
    }
}

// get_channel: offset + channel x scale / 10000, within offset +- limit.
int32_t get_channel(unsigned ch, int32_t scale, int32_t offset, int32_t limit) {
    return PROTOCOL_ScaleChannel(ch, scale, offset, offset - limit, offset + limit);
}

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

uint8_t tx_cfg() { return static_cast<uint8_t>(TX_CFG_BASE | (Model.tx_power & 0x07)); }

uint32_t id_from_fixed_id(uint32_t f) { return ((f << 2) & 0xFFC00) | ((f >> 10) & 0x300) | (f & 0xFF); }

// Bytes 11-12 (id and packet number) and the checksums of bytes 0-13; byte 10 is the caller's.
void add_pkt_crc(uint8_t start) {
    uint8_t *p = wk.packet;
    p[11] = static_cast<uint8_t>(wk.fixed_id >> 8);
    p[12] = static_cast<uint8_t>(((wk.fixed_id >> 12) & 0xF0) | wk.pkt_num);
    uint8_t x = start, sum = start;
    for (int i = 0; i < 14; i++) {
        x ^= p[i];
        sum = static_cast<uint8_t>(sum + p[i]);
    }
    p[14] = x;
    p[15] = sum;
}

uint8_t id_byte() { return static_cast<uint8_t>(wk.fixed_id); }
// WK2401 keeps three id bits in byte 10 beside a fixed pattern.
uint8_t id_bits_2401(uint8_t pattern) { return static_cast<uint8_t>((wk.fixed_id & 0x0E) | pattern); }

void build_bind_pkt() {
    const BindTable &t = bind_table[wk.format];
    uint8_t *p = wk.packet;
    p[0] = t.byte0;
    p[1] = t.byte1;
    p[2] = wk.radio_ch[0];
    p[3] = wk.radio_ch[1];
    p[4] = t.byte4;
    p[5] = wk.radio_ch[2];
    p[6] = 0xFF;
    p[7] = 0;
    p[8] = 0;
    p[9] = 0x32;
    p[10] = wk.format == WK2401 ? id_bits_2401(0x10) : id_byte();
    p[13] = t.byte13;
    add_pkt_crc(t.crc_start);
}

// Eight channels of ten bits: low bytes in bytes 0-3 and 5-8, the high bits two a channel in
// bytes 4 and 9, the signs in byte 13.
void build_data_2801() {
    uint8_t *p = wk.packet;
    uint16_t high = 0;
    uint8_t signs = 0;
    for (int i = 0; i < 8; i++) {
        const int32_t v = get_channel(i, 400, 0, 1023);
        const int32_t a = magnitude(v);
        p[i < 4 ? i : i + 1] = static_cast<uint8_t>(a);
        high = static_cast<uint16_t>((high << 2) | ((a >> 8) & 0x03));
        if (v < 0) signs |= static_cast<uint8_t>(1 << i);
    }
    p[4] = static_cast<uint8_t>(high >> 8);
    p[9] = static_cast<uint8_t>(high);
    p[10] = id_byte();
    p[13] = signs;
    add_pkt_crc(data_crc_start[WK2801]);
}

// Failsafe values of four channels, the two halves of fail_map in turn, and the hop channels.
void build_beacon_pkt() {
    uint8_t *p = wk.packet;
    wk.last_beacon ^= 1;
    p[0] = 0;
    for (int i = 0; i < 4; i++) {
        const Limit &limit = Model.limits[fail_map[wk.last_beacon * 4 + i]];
        if (limit.flags & CH_FAILSAFE_EN) {
            const int v = limit.failsafe + 128;
            p[i + 1] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            p[0] |= static_cast<uint8_t>(1 << i);
        } else {
            p[i + 1] = 0;
        }
    }
    p[5] = p[4];
    p[4] = static_cast<uint8_t>(wk.last_beacon * 64);
    memcpy(p + 6, wk.radio_ch, NUM_HOPS);
    p[9] = !Model.fixed_id ? BEACON_NO_ID : wk.bind_counter ? BEACON_BINDING : BEACON_BOUND;
    p[10] = id_byte();
    p[13] = 0;
    add_pkt_crc(BEACON_CRC_START);
}

// Four channels, each a ten-bit coarse value h and a fine value l around 512; beyond +-100 %
// the excess goes on in l. Low bytes in bytes 0-1, 2-3, 5-6, 7-8; four high bits a channel in
// bytes 4 and 9.
void build_data_2401() {
    uint8_t *p = wk.packet;
    uint16_t high = 0;
    for (int i = 0; i < 4; i++) {
        const int32_t v = get_channel(i, 2048, 0, 2560);
        int32_t h = magnitude(v) / 4;
        int32_t l = magnitude(v) & 3;
        if (h > 511) {
            l = (h - 512) * 4;
            h = 511;
        }
        h = v >= 0 ? 512 + h : 512 - h;
        l = v >= 0 ? 512 + l : 512 - l;
        const int at = i < 2 ? 2 * i : 2 * i + 1;
        p[at] = static_cast<uint8_t>(h);
        p[at + 1] = static_cast<uint8_t>(l);
        high = static_cast<uint16_t>((high << 4) | ((h >> 6) & 0x0C) | ((l >> 8) & 0x03));
    }
    p[4] = static_cast<uint8_t>(high >> 8);
    p[9] = static_cast<uint8_t>(high);
    p[10] = id_bits_2401(0xE0);
    p[13] = 0xF0;
    add_pkt_crc(data_crc_start[WK2401]);
}

int32_t limit_10bit(int32_t v) { return v < 0 ? 0 : v > 1023 ? 1023 : v; }

// Four sticks, then two values a and b that take turns over three frames, and mode flags.
void build_data_2601() {
    uint8_t *p = wk.packet;
    uint8_t bits = 0;
    for (int i = 0; i < 4; i++) {
        const int32_t v = get_channel(i, 400, 0, 511);
        const int32_t m = magnitude(v);
        p[i] = static_cast<uint8_t>(m);
        bits = static_cast<uint8_t>((bits << 2) | (v < 0 ? 2 : 0) | ((m >> 8) & 1));
    }
    p[4] = bits;

    const uint8_t frame = wk.pkt_num % 3;
    int32_t a = 512, b = 512;
    if (frame == 0) {
        a = get_channel(6, 512, 512, 512);  // channel 7
        b = 0;
    }
    switch (Model.proto_opts[OPT_CHAN_MODE]) {
    case MODE_HELI: {
        const int32_t c = get_channel(5, 1024, 0, 1024);  // collective, channel 6
        if (frame == 1) {
            a = magnitude(c);
            b = Model.proto_opts[OPT_COL_LIMIT] * 1024 / 100 + 1024;
        }
        p[7] = Model.proto_opts[OPT_COL_INV] == COL_INVERTED ? 4 : 0;
        p[8] = c >= 0 ? 2 : 0;
        break;
    }
    case MODE_6_PLUS_1: {
        // Throttle curve of the receiver's mixer: above 78 % the throttle bytes carry a raised
        // value p and the pitch correction follows it; zero throttle counts as negative.
        int32_t t = get_channel(2, 1000, 0, 1000);
        const int32_t n = t <= 0;
        if (n) t = -t;
        int32_t pitch, k;
        if (t > 779) {
            pitch = (293 * t - 228540) / 220 + 218;
            k = n ? 1023 : 0;
        } else {
            pitch = 218;
            k = n ? 1023 * t / 780 : 1023 - 1023 * t / 780;
        }
        if (pitch > 511) pitch = 511;
        p[2] = static_cast<uint8_t>(pitch);
        p[4] = static_cast<uint8_t>((p[4] & ~0x0C) | (((pitch >> 8) & 1) << 2));
        int32_t c = get_channel(5, 1024, 0, 1024);
        const int32_t s = c < 0;
        if (s) c = -c;
        if (frame == 1) {
            a = 0;
            b = pitch > 218 ? c - 16 * c * (pitch - 218) / 29300 : c;
        } else if (frame == 2) {
            a = k;
            b = 512;
        }
        p[7] = static_cast<uint8_t>(n * 32 + s * 4);
        p[8] = 0;
        break;
    }
    default:  // "5+1"
        if (frame == 1) b = 0;
        p[7] = 0;
        p[8] = 0;
        break;
    }
    a = limit_10bit(a);
    b = limit_10bit(b);
    p[5] = static_cast<uint8_t>(b);
    p[6] = static_cast<uint8_t>(a);
    if (get_channel(4, 400, 0, 511) > 0) p[8] |= 1;  // channel 5
    p[9] = static_cast<uint8_t>(((b >> 2) & 0xC0) | ((a >> 4) & 0x30) | 0x04 | frame);
    p[10] = id_byte();
    p[13] = 0xFF;
    add_pkt_crc(data_crc_start[WK2601]);
}

void end_binding() {
    wk.bind_counter = 0;
    PROTOCOL_SetBindState(0);
}

void build_packet() {
    if (wk.format == WK2801) {
        if (wk.state == STATE_BIND) {
            build_bind_pkt();
            if (wk.bind_counter) wk.bind_counter--;
            if (!wk.bind_counter || PROTOCOL_SticksMoved(0)) {
                end_binding();
                wk.state = STATE_DATA;
            }
        } else if (wk.state < STATE_BEACON) {
            build_data_2801();
            wk.state++;
        } else {
            build_beacon_pkt();
            wk.state = STATE_DATA;
            if (wk.bind_counter && --wk.bind_counter == 0) PROTOCOL_SetBindState(0);
        }
    } else if (wk.bind_counter) {
        wk.bind_counter--;
        build_bind_pkt();
        if (wk.bind_counter == 0 || PROTOCOL_SticksMoved(0)) end_binding();
    } else if (wk.format == WK2601) {
        build_data_2601();
    } else {
        build_data_2401();
    }
    wk.pkt_num = static_cast<uint8_t>((wk.pkt_num + 1) % PKT_NUMS);
}

uint16_t wk_cb() {
    if (wk.txState == TX_SEND) {
        wk.txState = TX_CHECK;
        build_packet();
        CYRF_WriteDataPacket(wk.packet);
        return AFTER_SEND;
    }
    wk.txState = TX_SEND;
    CYRF_WaitTxDone(SEND_POLLS);
    if (wk.pkt_num % PKTS_PER_CHANNEL == 0) {
        wk.radio_ch_ptr = static_cast<uint8_t>((wk.radio_ch_ptr + 1) % NUM_HOPS);
        CYRF_ConfigRFChannel(wk.radio_ch[wk.radio_ch_ptr]);
        CYRF_WriteRegister(CYRF_03_TX_CFG, tx_cfg());
    }
    return AFTER_CHECK;
}

void initialize() {
    CLOCK_StopTimer();
    CYRF_Reset();
    CYRF_WriteRegister(CYRF_03_TX_CFG, tx_cfg());
    CYRF_WriteRegisters(setup_regs);
    CYRF_ConfigSOPCode(sopcode);
    CYRF_WriteRegisters(after_sop_regs);
    CYRF_SetTxRxMode(CYRF_MODE_TX);

    CYRF_FindBestChannels(wk.radio_ch, NUM_HOPS, 4, 4, 80);
    wk.radio_ch_ptr = 0;
    CYRF_ConfigRFChannel(wk.radio_ch[0]);
    wk.format = format_of(Model.protocol);
    wk.pkt_num = 0;
    wk.txState = TX_SEND;
    wk.last_beacon = 0;

    if (Model.fixed_id) {
        wk.fixed_id = id_from_fixed_id(Model.fixed_id);
    } else {
        uint8_t m[CYRF_MFG_ID_LEN];
        CYRF_GetMfgData(m);
        const uint8_t *c = wk.radio_ch;
        wk.fixed_id = (static_cast<uint32_t>(c[0] ^ m[0] ^ m[3]) << 16) | (static_cast<uint32_t>(c[1] ^ m[1] ^ m[4]) << 8) |
                      static_cast<uint32_t>(c[2] ^ m[2] ^ m[5]);
    }
    if (wk.format == WK2401) wk.fixed_id |= 1;

    if (wk.format == WK2801 && Model.fixed_id) {
        wk.state = STATE_DATA;
        wk.bind_counter = 0;
    } else {
        wk.state = STATE_BIND;
        wk.bind_counter = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_DIALOG_MS);
    }
    CYRF_ConfigRFChannel(wk.radio_ch[wk.radio_ch_ptr]);
    CLOCK_StartTimer(FIRST_DELAY, wk_cb);
}

// A bound WK2801 with a fixed id marks its next beacon as a bind beacon; the others bind on init.
void bind() {
    if (wk.format != WK2801 || !Model.fixed_id) return;
    wk.fixed_id = id_from_fixed_id(Model.fixed_id);
    wk.bind_counter = 1;
    PROTOCOL_SetBindState(BIND_DIALOG_MS);
}
}  // namespace

uintptr_t WK2x01_Cmds(ProtoCmds cmd) {
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(); return 0;
    case PROTO_CMD_BIND: bind(); return 0;
    // Deinit and reset included: the WK formats leave the chip as it is.
    default: return PROTOCOL_RowAnswer(cmd);
    }
}
