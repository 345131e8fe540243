// DSM2 and DSMX on the CYRF6936: seven channel words a packet, each packet sent twice on two
// channels with alternating CRC seeds, in 22 ms frames (up to seven channels) or two 11 ms halves
// (eight to twelve). DSM2 has 10-bit values and two channels from a survey, DSMX 11-bit values
// and 23 channels generated from the radio id. Binding sends one bind packet on a fixed channel,
// then failsafe positions until the sticks move. With telemetry on, a receive window follows
// each packet pair and what arrives is decoded into the DSM telemetry family.
#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/cyrf6936.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 12;
constexpr uint8_t MIN_CHANNELS = 6;
constexpr uint8_t ONE_PACKET_CHANNELS = 7;  // up to this many: one packet a 22 ms frame
constexpr uint8_t HIGHSPEED_CHANNELS = 10;  // up to this many may use the HighSpeed map
constexpr uint32_t BIND_DIALOG_MS = 2000;
constexpr uint8_t BIND_CHANNEL = 13;
constexpr int WORDS = 7;
constexpr uint8_t NO_CHANNEL = 0xFF;  // an empty word of a channel map
constexpr uint16_t EMPTY_WORD = 0xFFFF;
constexpr uint16_t SECOND_PACKET = 0x8000;  // on the first word of a frame's second packet
constexpr uint16_t BIND_SUM_START = 368;

// The radio id: this transmitter's own constant (the packets use the first four bytes), and the
// code-table columns chosen with it. DATA_COL 7 lets the OrangeRx option act on row 3.
constexpr uint8_t cyrfmfg_id[CYRF_MFG_ID_LEN] = {0x4B, 0x37, 0x5A, 0x52, 0x00, 0x00};
constexpr uint8_t SOP_COL = 3;  // 0-8
constexpr uint8_t DATA_COL = 7;  // 0-7: the data code is this column and the next

// Options of dsm_opts; "On" and "Yes" are 1.
enum : uint8_t { OPT_TELEMETRY, OPT_ORANGERX, OPT_HIGHSPEED, OPT_FLOG_FILTER };

// DSM2: the quietest of a survey; DSMX: generated, in three bands.
constexpr uint8_t DSM2_SURVEY = 10;
constexpr uint8_t DSM2_SPACING = 5;
constexpr uint8_t DSM2_LOWEST = 3;
constexpr uint8_t DSM2_HIGHEST = 74;
constexpr int DSM2_PICKS = 16;  // random picks for a second channel before taking the next one
constexpr int DSMX_CHANNELS = 23;
constexpr int DSMX_DRAWS = 1024;  // ids tried need under 300; past this the rest are taken in order
constexpr uint8_t DSMX_FIRST = 3, DSMX_SPAN = 73;
constexpr uint8_t BAND_LOW_TOP = 27, BAND_MID_TOP = 51;
constexpr uint8_t BAND_LOW_MAX = 8, BAND_MID_MAX = 7, BAND_HIGH_MAX = 8;

// Timer states, in the order they run.
enum : uint16_t {
    BIND_SEND = 0,   // the bind packet
    BIND_CHECK = 1,
    BIND_DONE = 2,   // transfer configuration, the first channel
    CH1_WRITE_A = 3,  // a frame's first packet on one channel ...
    CH1_CHECK_A = 4,
    CH2_WRITE_A = 5,  // ... and again on the next
    CH2_CHECK_A = 6,
    CH2_READ_A = 7,   // receive window (telemetry on)
    CH1_WRITE_B = 8,  // the second packet (above seven channels), or with seven or fewer ...
    CH1_CHECK_B = 9,
    CH2_WRITE_B = 10,
    CH2_CHECK_B = 11,
    CH2_READ_B = 12,  // ... the frame's second receive window
};
constexpr uint16_t BIND_SEND_DELAY = 8500;
constexpr uint16_t BIND_CHECK_DELAY = 1500;
constexpr uint16_t FIRST_DELAY = 10000;
constexpr uint16_t WRITE_DELAY = 1550;
constexpr uint16_t CH1_CHECK_DELAY = 2460;
constexpr uint16_t HALF_FRAME_REST = 5440;   // after the second send, to the 11 ms half frame
constexpr uint16_t FRAME_REST = 16440;       // ... or to the 22 ms frame
constexpr uint16_t RECEIVE_DELAY = 4840;     // the window after the second send
constexpr uint16_t LONG_RECEIVE_DELAY = 11000;
constexpr uint16_t AFTER_RECEIVE_DELAY = 600;
constexpr int CH1_POLLS = 20;
constexpr int CH2_POLLS = 21;
constexpr int END_STATE_POLLS = 21;

constexpr uint8_t TX_CFG_DATA_MODE = 0x28;
constexpr uint8_t XACT_FORCE_END = 0x20;

// The PN-code table: [row][column], 8 bytes each. Column 8 of a row is column 0 of the next.
constexpr uint8_t pncodes[5][9][8] = {
    {{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}, {0x88, 0x17, 0x13, 0x3B, 0x2D, 0xBF, 0x06, 0xD6},
     {0xF1, 0x94, 0x30, 0x21, 0xA1, 0x1C, 0x88, 0xA9}, {0xD0, 0xD2, 0x8E, 0xBC, 0x82, 0x2F, 0xE3, 0xB4},
     {0x8C, 0xFA, 0x47, 0x9B, 0x83, 0xA5, 0x66, 0xD0}, {0x07, 0xBD, 0x9F, 0x26, 0xC8, 0x31, 0x0F, 0xB8},
     {0xEF, 0x03, 0x95, 0x89, 0xB4, 0x71, 0x61, 0x9D}, {0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1},
     {0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}},
    {{0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3}, {0x3F, 0x2C, 0x4E, 0xAA, 0x71, 0x48, 0x7A, 0xC9},
     {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82}, {0xBC, 0x5D, 0x9A, 0x5B, 0xEE, 0x7F, 0x42, 0xEB},
     {0x24, 0xF5, 0xDD, 0xF8, 0x7A, 0x77, 0x74, 0xE7}, {0x3D, 0x70, 0x7C, 0x94, 0xDC, 0x84, 0xAD, 0x95},
     {0x1E, 0x6A, 0xF0, 0x37, 0x52, 0x7B, 0x11, 0xD4}, {0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF},
     {0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}},
    {{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}, {0x8E, 0x4A, 0xD0, 0xA9, 0xA7, 0xFF, 0x20, 0xCA},
     {0x4C, 0x97, 0x9D, 0xBF, 0xB8, 0x3D, 0xB5, 0xBE}, {0x0C, 0x5D, 0x24, 0x30, 0x9F, 0xCA, 0x6D, 0xBD},
     {0x50, 0x14, 0x33, 0xDE, 0xF1, 0x78, 0x95, 0xAD}, {0x0C, 0x3C, 0xFA, 0xF9, 0xF0, 0xF2, 0x10, 0xC9},
     {0xF4, 0xDA, 0x06, 0xDB, 0xBF, 0x4E, 0x6F, 0xB3}, {0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0},
     {0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}},
    {{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}, {0x80, 0x69, 0x26, 0x80, 0x08, 0xF8, 0x49, 0xE7},
     {0x7D, 0x2D, 0x49, 0x54, 0xD0, 0x80, 0x40, 0xC1}, {0xB6, 0xF2, 0xE6, 0x1B, 0x80, 0x5A, 0x36, 0xB4},
     {0x42, 0xAE, 0x9C, 0x1C, 0xDA, 0x67, 0x05, 0xF6}, {0x9B, 0x75, 0xF7, 0xE0, 0x14, 0x8D, 0xB5, 0x80},
     {0xBF, 0x54, 0x98, 0xB9, 0xB7, 0x30, 0x5A, 0x88}, {0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88},
     {0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}},
    {{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}, {0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C},
     {0xC3, 0x0E, 0x01, 0x16, 0x0E, 0x32, 0x06, 0xBA}, {0xE0, 0x83, 0x01, 0xFA, 0xAB, 0x3E, 0x8F, 0xAC},
     {0x5C, 0xD5, 0x9C, 0xB8, 0x46, 0x9C, 0x7D, 0x84}, {0xF1, 0xC6, 0xFE, 0x5C, 0x9D, 0xA5, 0x4F, 0xB7},
     {0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0}, {0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1},
     {0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}},
};
constexpr uint8_t ORANGERX_ROW = 3;
constexpr uint8_t ORANGERX_COL = 7;
// The second half of the data code that OrangeRx receivers expect on that row and column.
constexpr uint8_t orangerx_code[8] = {0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40};
constexpr uint8_t BIND_ROW = 0, BIND_COL = 8;

// Output channel (0-based, in the protocol's stick order) of each word.
constexpr uint8_t ch_map7[WORDS] = {1, 5, 2, 3, 0, 4, 6};
constexpr uint8_t ch_map12[2][WORDS] = {{1, 5, 2, 4, 6, 10, NO_CHANNEL}, {0, 7, 3, 8, 9, 11, NO_CHANNEL}};
constexpr uint8_t ch_map14[2][WORDS] = {{1, 5, 2, 3, 4, 6, 8}, {1, 5, 2, 3, 0, 7, 9}};

// Register tables: register, value, in order.
constexpr uint8_t init_vals[][2] = {
    {CYRF_03_TX_CFG, 0x3F},        {CYRF_06_RX_CFG, 0x4A},         {CYRF_12_DATA64_THOLD, 0x0A},
    {CYRF_1B_TX_OFFSET_LSB, 0x55}, {CYRF_1C_TX_OFFSET_MSB, 0x05},  {CYRF_32_AUTO_CAL_TIME, 0x3C},
    {CYRF_35_AUTOCAL_OFFSET, 0x14}, {CYRF_01_TX_LENGTH, 0x10},     {CYRF_28_CLK_EN, 0x02},
};
constexpr uint32_t PREAMBLE = 0x333304;
constexpr uint8_t bind_vals[][2] = {
    {CYRF_03_TX_CFG, 0x3F},      {CYRF_10_FRAMING_CFG, 0x4A}, {CYRF_1E_RX_OVERRIDE, 0x14},
    {CYRF_1F_TX_OVERRIDE, 0x04}, {CYRF_14_EOP_CTRL, 0x02},
};
constexpr uint8_t transfer_vals[][2] = {
    {CYRF_03_TX_CFG, 0x2F},
    {CYRF_10_FRAMING_CFG, 0xEA},
    {CYRF_1E_RX_OVERRIDE, 0x00},
    {CYRF_1F_TX_OVERRIDE, 0x00},
};

// Bind packet protocol codes (byte 12).
enum : uint8_t { DSM2_22MS = 0x01, DSM2_11MS = 0x02, DSMX_22MS = 0xA2, DSMX_11MS = 0xB2 };

struct Dsm {
    uint8_t packet[CYRF_PACKET_LEN];  // the packet last built (sent twice)
    uint8_t channels[DSMX_CHANNELS];  // hop channels; DSM2 uses the first two
    uint8_t chidx;                    // the next channel
    uint8_t crcidx;                   // 1: the next channel uses the complemented seed
    uint16_t crc;
    uint8_t sop_col;
    uint8_t data_col;
    uint8_t model;  // model number on air, always 0
    uint8_t num_channels;
    uint8_t binding;  // failsafe positions go out while set
    uint16_t state;
    uint8_t dsmx;
    uint8_t gps_alt_high;  // byte 9 of the last GPS status packet: the altitude's top digits
};
Dsm dsm;

bool option_on(uint8_t option) { return Model.proto_opts[option] == 1; }
bool telemetry_on() { return option_on(OPT_TELEMETRY); }

void write_regs(const uint8_t (*regs)[2], size_t count) {
    for (size_t i = 0; i < count; i++) CYRF_WriteRegister(regs[i][0], regs[i][1]);
}
template <size_t N> void write_regs(const uint8_t (&regs)[N][2]) { write_regs(regs, N); }

void cyrf_config() {
    write_regs(init_vals);
    CYRF_WritePreamble(PREAMBLE);
}

// ---- Hop channels ----

int band_of(uint8_t c) { return c <= BAND_LOW_TOP ? 0 : c <= BAND_MID_TOP ? 1 : 2; }
constexpr uint8_t band_max[3] = {BAND_LOW_MAX, BAND_MID_MAX, BAND_HIGH_MAX};

// Channels of the parity opposite to the generator's start, at most a band's share from each band.
void calc_dsmx_channel() {
    const uint32_t start = ~(static_cast<uint32_t>(cyrfmfg_id[0]) << 24 | static_cast<uint32_t>(cyrfmfg_id[1]) << 16 |
                             static_cast<uint32_t>(cyrfmfg_id[2]) << 8 | cyrfmfg_id[3]);
    uint8_t count[3] = {};
    bool taken[DSMX_FIRST + DSMX_SPAN] = {};
    int n = 0;
    auto consider = [&](uint8_t c) {
        if ((c & 1) == (start & 1) || taken[c] || count[band_of(c)] >= band_max[band_of(c)]) return;
        taken[c] = true;
        count[band_of(c)]++;
        dsm.channels[n++] = c;
    };
    uint32_t x = start;
    for (int draw = 0; draw < DSMX_DRAWS && n < DSMX_CHANNELS; draw++) {
        x = x * 1664525u + 1013904223u;
        consider(static_cast<uint8_t>((x >> 8) % DSMX_SPAN + DSMX_FIRST));
    }
    // Never reached by an id tried, but the generator alone does not bound its draws.
    for (uint8_t c = DSMX_FIRST; c < DSMX_FIRST + DSMX_SPAN && n < DSMX_CHANNELS; c++) consider(c);
}

// Two different channels of the survey, picked at random.
void pick_dsm2_channels() {
    uint8_t survey[DSM2_SURVEY];
    CYRF_FindBestChannels(survey, DSM2_SURVEY, DSM2_SPACING, DSM2_LOWEST, DSM2_HIGHEST);
    dsm.channels[0] = survey[rand32() % DSM2_SURVEY];
    dsm.channels[1] = dsm.channels[0];
    for (int i = 0; i < DSM2_PICKS && dsm.channels[1] == dsm.channels[0]; i++) dsm.channels[1] = survey[rand32() % DSM2_SURVEY];
    // A survey that repeats a channel may defeat the picks: then the first other one.
    for (int i = 0; i < DSM2_SURVEY && dsm.channels[1] == dsm.channels[0]; i++) dsm.channels[1] = survey[i];
}

// The next channel with its codes and seed.
void set_sop_data_crc() {
    const uint8_t ch = dsm.channels[dsm.chidx];
    const uint8_t row = static_cast<uint8_t>(dsm.dsmx ? (ch - 2) % 5 : ch % 5);
    CYRF_ConfigRFChannel(ch);
    CYRF_ConfigCRCSeed(dsm.crcidx ? static_cast<uint16_t>(~dsm.crc) : dsm.crc);
    CYRF_ConfigSOPCode(pncodes[row][dsm.sop_col]);
    uint8_t code[16];
    memcpy(code, pncodes[row][dsm.data_col], 8);
    const bool orange = row == ORANGERX_ROW && dsm.data_col == ORANGERX_COL && option_on(OPT_ORANGERX);
    memcpy(code + 8, orange ? orangerx_code : pncodes[row][dsm.data_col + 1], 8);
    CYRF_ConfigDataCode(code, sizeof code);
    dsm.chidx = static_cast<uint8_t>(dsm.dsmx ? (dsm.chidx + 1) % DSMX_CHANNELS : !dsm.chidx);
    dsm.crcidx = !dsm.crcidx;
}

// ---- Packets ----

void put_word(uint8_t *p, uint16_t word) {
    p[0] = static_cast<uint8_t>(word >> 8);
    p[1] = static_cast<uint8_t>(word);
}

void build_bind_packet() {
    uint8_t *p = dsm.packet;
    for (int i = 0; i < 4; i++) p[i] = p[i + 4] = static_cast<uint8_t>(~cyrfmfg_id[i]);
    p[3] = p[7] = static_cast<uint8_t>(p[3] + dsm.model);
    uint16_t sum = BIND_SUM_START;
    for (int i = 0; i < 8; i++) sum = static_cast<uint16_t>(sum + p[i]);
    put_word(p + 8, sum);
    p[10] = 0x01;
    p[11] = dsm.num_channels;
    const bool eleven_ms = dsm.num_channels > ONE_PACKET_CHANNELS;
    if (dsm.dsmx)
        p[12] = eleven_ms || telemetry_on() ? DSMX_11MS : DSMX_22MS;
    else
        p[12] = eleven_ms ? DSM2_11MS : DSM2_22MS;
    p[13] = 0x00;
    for (int i = 8; i < 14; i++) sum = static_cast<uint16_t>(sum + p[i]);
    put_word(p + 14, sum);
}

const uint8_t *channel_map(bool second) {
    if (dsm.num_channels <= ONE_PACKET_CHANNELS) return ch_map7;
    if (dsm.num_channels <= HIGHSPEED_CHANNELS && option_on(OPT_HIGHSPEED)) return ch_map14[second];
    return ch_map12[second];
}

// The word of output channel entry: its value (or failsafe position while binding) and its index.
uint16_t channel_word(uint8_t entry) {
    if (entry == NO_CHANNEL || (dsm.num_channels > ONE_PACKET_CHANNELS && entry > dsm.num_channels - 1)) return EMPTY_WORD;
    const int32_t range = dsm.dsmx ? 2048 : 1024;
    const int shift = dsm.dsmx ? 11 : 10;
    const Limit &limit = Model.limits[entry];
    int32_t value;
    if (dsm.binding && (limit.flags & CH_FAILSAFE_EN))
        value = range / 2 + limit.failsafe * (range / 3) / 100;
    else
        value = range / 2 + static_cast<int32_t>(static_cast<int64_t>(range / 3) * Channels[entry] / 10000);
    if (value < 0) value = 0;
    if (value > range - 1) value = range - 1;
    return static_cast<uint16_t>(value | entry << shift);
}

void build_data_packet(bool second) {
    // Binding ends once the sticks move, or when the pilot stops it on the dialog.
    if (dsm.binding && (PROTOCOL_SticksMoved(0) || !PROTOCOL_Binding())) {
        PROTOCOL_SetBindState(0);
        dsm.binding = 0;
    }
    uint8_t *p = dsm.packet;
    if (dsm.dsmx) {
        p[0] = cyrfmfg_id[2];
        p[1] = static_cast<uint8_t>(cyrfmfg_id[3] + dsm.model);
    } else {
        p[0] = static_cast<uint8_t>(~cyrfmfg_id[2]);
        p[1] = static_cast<uint8_t>(~cyrfmfg_id[3] + dsm.model);
    }
    const uint8_t *map = channel_map(second);
    for (int i = 0; i < WORDS; i++) {
        uint16_t word = channel_word(map[i]);
        if (i == 0 && second) word |= SECOND_PACKET;
        put_word(p + 2 + 2 * i, word);
    }
}

// ---- Telemetry ----

// Value ids of the DSM family that the decoder fills.
enum : uint8_t {
    ID_FLOG = TELEM_DSM_FLOG_FADESA,  // 1-7: fades A, B, L, R, frame losses, holds, receiver volts
    ID_PBOX = 12,                     // 12-15 volts and capacities, 16-19 alarm bits
    ID_PBOX_ALARMS = 16,
    ID_AIRSPEED = 20,
    ID_ALTITUDE = 21,
    ID_GFORCE = 23,
    ID_JET = TELEM_DSM_JETCAT_STATUS,  // 30-36
    ID_RXPOWER = 37,
    ID_BATTERY = 40,
    ID_VARIO = 43,
    ID_ESC_AMPS = 50,
    ID_ESC_BEC_AMPS,
    ID_ESC_VOLTS,
    ID_ESC_BEC_VOLTS,
    ID_ESC_FET_TEMP,
    ID_ESC_BEC_TEMP,
    ID_ESC_RPM,
    ID_ESC_THROTTLE,
    ID_ESC_POWER,
};

// Packet types (byte 0).
enum : uint8_t {
    PKT_AMPS = 0x03,
    PKT_PBOX = 0x0A,
    PKT_AIRSPEED = 0x11,
    PKT_ALTITUDE = 0x12,
    PKT_GFORCE = 0x14,
    PKT_JETCAT = 0x15,
    PKT_GPS_POSITION = 0x16,
    PKT_GPS_STATUS = 0x17,
    PKT_RXPOWER = 0x18,
    PKT_ESC = 0x20,
    PKT_BATTERY = 0x34,
    PKT_VARIO = 0x40,
    PKT_TEMP_RPM = 0x7E,
    PKT_FLOG = 0x7F,
    PKT_TEMP_RPM_ALT = 0xFE,
    PKT_FLOG_ALT = 0xFF,
};

// Types whose words go one each to consecutive ids; a word of 0xFFFF means no reading: stored, not
// marked.
struct WordList {
    uint8_t type, first_id, count;
};
constexpr WordList word_lists[] = {
    {PKT_AMPS, TELEM_DSM_AMPS1, 1}, {PKT_PBOX, ID_PBOX, 4},    {PKT_AIRSPEED, ID_AIRSPEED, 1},
    {PKT_ALTITUDE, ID_ALTITUDE, 2}, {PKT_GFORCE, ID_GFORCE, 7}, {PKT_RXPOWER, ID_RXPOWER, 3},
    {PKT_BATTERY, ID_BATTERY, 3},   {PKT_VARIO, ID_VARIO, 7},   {PKT_FLOG, ID_FLOG, 7},
    {PKT_FLOG_ALT, ID_FLOG, 7},
};

constexpr uint16_t NO_READING = 0xFFFF;
constexpr uint16_t NO_TEMPERATURE = 0x7FFF;
constexpr uint16_t MIN_RPM_PERIOD = 200;
constexpr uint32_t RPM_FROM_PERIOD = 60000000;
constexpr int32_t FLOG_STEP = 510;  // largest rise of a flight-log count the filter believes
constexpr uint16_t FLOG_MAX_HOLDS = 15;
constexpr uint32_t ARCSEC_MS_PER_DEGREE = 3600000;  // thousandths of an arc-second
constexpr uint32_t HUNDRED_DEGREES = 360000000;

void store(int id, int32_t value) {
    Telemetry.value[id] = value;
    TELEMETRY_SetUpdated(id);
}

// Decimal digits, one a nibble from the lowest.
uint32_t bcd(uint32_t x) {
    uint32_t v = 0;
    for (uint32_t weight = 1; x; x >>= 4, weight *= 10) v += (x & 0x0F) * weight;
    return v;
}

// Degrees (b[3]) and minutes x 10000 (b[2] b[1] b[0]) in thousandths of an arc-second.
uint32_t coordinate(const uint8_t *b) {
    return bcd(b[3]) * ARCSEC_MS_PER_DEGREE + bcd(static_cast<uint32_t>(b[2]) << 16 | b[1] << 8 | b[0]) * 6;
}

int32_t with_sign(uint32_t v, bool negative) { return static_cast<int32_t>(negative ? 0u - v : v); }

// w[1..7]: the words of bytes 2-15.
bool flight_log_believable(const uint16_t *w) {
    if (!option_on(OPT_FLOG_FILTER)) return true;
    if (w[6] > FLOG_MAX_HOLDS) return false;
    if (Telemetry.value[ID_FLOG + 5] < w[6]) return true;
    for (int i = 1; i <= 5; i++) {
        if (i <= 4 && w[i] == NO_READING) continue;
        if (w[i] > Telemetry.value[ID_FLOG + i - 1] + FLOG_STEP) return false;
    }
    return true;
}

void parse_telemetry_packet(const uint8_t *p) {
    const uint8_t type = p[0];
    const bool little = (type >= PKT_JETCAT && type <= PKT_RXPOWER) || type == PKT_BATTERY;
    uint16_t w[WORDS + 1] = {};
    for (int i = 1; i <= WORDS; i++)
        w[i] = static_cast<uint16_t>(little ? p[2 * i] | p[2 * i + 1] << 8 : p[2 * i] << 8 | p[2 * i + 1]);

    for (const WordList &list : word_lists) {
        if (list.type != type) continue;
        if ((type == PKT_FLOG || type == PKT_FLOG_ALT) && !flight_log_believable(w)) return;
        for (int i = 0; i < list.count; i++) {
            Telemetry.value[list.first_id + i] = w[i + 1];
            if (w[i + 1] != NO_READING) TELEMETRY_SetUpdated(list.first_id + i);
        }
    }

    TelemetryGPS &gps = Telemetry.gps;
    switch (type) {
    case PKT_PBOX:
        for (int i = 0; i < 4; i++) store(ID_PBOX_ALARMS + i, p[15] & (1 << i));
        break;
    case PKT_TEMP_RPM:
    case PKT_TEMP_RPM_ALT:
        store(TELEM_DSM_FLOG_RPM1, w[1] == NO_READING || w[1] < MIN_RPM_PERIOD ? 0 : static_cast<int32_t>(RPM_FROM_PERIOD / w[1]));
        store(TELEM_DSM_FLOG_VOLT2, w[2]);
        // Fahrenheit to Celsius.
        store(TELEM_DSM_FLOG_TEMP1, w[3] == NO_TEMPERATURE ? 0 : (static_cast<int32_t>(w[3]) * 5 - 160) / 9);
        break;
    case PKT_JETCAT:
        store(ID_JET, p[2]);
        store(ID_JET + 1, static_cast<int32_t>(bcd(p[3])));
        store(ID_JET + 2, static_cast<int32_t>(bcd(w[2])));
        store(ID_JET + 3, static_cast<int32_t>(bcd(w[3])));
        store(ID_JET + 4, static_cast<int32_t>(bcd(w[4] & 0x0FFF)));
        store(ID_JET + 5, static_cast<int32_t>(bcd(w[6])));
        store(ID_JET + 6, p[15]);
        break;
    case PKT_GPS_POSITION: {
        const uint32_t altitude = bcd(static_cast<uint32_t>(dsm.gps_alt_high) << 24 | static_cast<uint32_t>(w[1]) << 8);
        gps.altitude = with_sign(altitude, p[15] & 0x80);
        gps.latitude = with_sign(coordinate(p + 4), !(p[15] & 0x01));
        const uint32_t longitude = coordinate(p + 8) + (p[15] & 0x04 ? HUNDRED_DEGREES : 0);
        gps.longitude = with_sign(longitude, !(p[15] & 0x02));
        gps.heading = static_cast<uint16_t>(bcd(w[6]));
        TELEMETRY_SetUpdated(TELEM_GPS_ALT);
        TELEMETRY_SetUpdated(TELEM_GPS_LAT);
        TELEMETRY_SetUpdated(TELEM_GPS_LONG);
        TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
        break;
    }
    case PKT_GPS_STATUS:
        gps.velocity = static_cast<int32_t>(bcd(w[1]) * 5556 / 4 / 27);  // tenths of a knot to mm/s
        gps.time = (bcd(p[7]) << 12) + (bcd(p[6]) << 6) + bcd(p[5]);
        gps.satcount = static_cast<uint8_t>(bcd(p[8]));
        dsm.gps_alt_high = p[9];
        TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
        TELEMETRY_SetUpdated(TELEM_GPS_TIME);
        TELEMETRY_SetUpdated(TELEM_GPS_SATCOUNT);
        break;
    case PKT_ESC:
        store(ID_ESC_RPM, w[1] * 10);
        store(ID_ESC_VOLTS, w[2]);
        store(ID_ESC_FET_TEMP, w[3]);
        store(ID_ESC_AMPS, w[4]);
        store(ID_ESC_BEC_TEMP, w[5]);
        store(ID_ESC_BEC_AMPS, p[12]);
        store(ID_ESC_BEC_VOLTS, p[13] * 5);
        store(ID_ESC_THROTTLE, p[14] * 5);
        store(ID_ESC_POWER, p[15] * 5);
        break;
    default:  // the word lists, or a type nobody decodes
        break;
    }
}

void receive_packet() {
    uint8_t p[CYRF_PACKET_LEN];
    if (CYRF_ReadReceivedPacket(p, CYRF_PACKET_LEN)) parse_telemetry_packet(p);
}

// ---- Timer callback ----

void reinitialize_after_fault() {
    CYRF_Reset();
    cyrf_config();
    write_regs(transfer_vals);
    CYRF_SetTxRxMode(CYRF_MODE_TX);
}

// Ends the receive transaction: bit 5 of [XACT_CFG] forces the end state and clears once it is
// reached (at once on the loop-back bus, which answers 0).
void force_end_state() {
    CYRF_WriteRegister(CYRF_0F_XACT_CFG, static_cast<uint8_t>(CYRF_ReadRegister(CYRF_0F_XACT_CFG) | XACT_FORCE_END));
    for (int i = 0; i < END_STATE_POLLS; i++)
        if (!(CYRF_ReadRegister(CYRF_0F_XACT_CFG) & XACT_FORCE_END)) break;
}

// Polls for the first send's completion; with telemetry on, whether the chip reports a fault.
bool fault_after_first_send() {
    const uint8_t status = CYRF_WaitTxDone(CH1_POLLS);
    return telemetry_on() && CYRF_TxFault(status);
}

// After the second send of a packet: the receive window, or on to the next packet.
uint16_t after_second_send() {
    CYRF_WaitTxDone(CH2_POLLS);
    if (dsm.state == CH2_CHECK_A) CYRF_WriteRegister(CYRF_03_TX_CFG, static_cast<uint8_t>((Model.tx_power & 7) | TX_CFG_DATA_MODE));
    if (telemetry_on()) {
        dsm.state++;
        CYRF_SetTxRxMode(CYRF_MODE_RX);
        CYRF_StartReceive();
        return RECEIVE_DELAY;
    }
    set_sop_data_crc();
    if (dsm.state == CH2_CHECK_A && dsm.num_channels > ONE_PACKET_CHANNELS) {
        dsm.state = CH1_WRITE_B;
        return HALF_FRAME_REST;
    }
    const uint16_t rest = dsm.state == CH2_CHECK_A ? FRAME_REST : HALF_FRAME_REST;
    dsm.state = CH1_WRITE_A;
    return rest;
}

// The end of a receive window: a second window to fill a 22 ms frame, or on to the next packet.
uint16_t after_receive_window() {
    receive_packet();
    if (dsm.state == CH2_READ_A && dsm.num_channels <= ONE_PACKET_CHANNELS) {
        dsm.state = CH2_READ_B;
        force_end_state();
        CYRF_StartReceive();
        return LONG_RECEIVE_DELAY;
    }
    dsm.state = dsm.state == CH2_READ_A ? CH1_WRITE_B : CH1_WRITE_A;
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    set_sop_data_crc();
    return AFTER_RECEIVE_DELAY;
}

uint16_t dsm2_cb() {
    switch (dsm.state) {
    case BIND_SEND:
        dsm.state = BIND_CHECK;
        CYRF_WriteDataPacket(dsm.packet);
        return BIND_SEND_DELAY;
    case BIND_CHECK:
        dsm.state = BIND_DONE;
        CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
        return BIND_CHECK_DELAY;
    case BIND_DONE:
        write_regs(transfer_vals);
        CYRF_SetTxRxMode(CYRF_MODE_TX);
        dsm.chidx = 0;
        dsm.crcidx = 0;
        dsm.state = CH1_WRITE_A;
        set_sop_data_crc();
        return FIRST_DELAY;
    case CH1_WRITE_A:
    case CH1_WRITE_B:
        build_data_packet(dsm.state == CH1_WRITE_B);
        CYRF_WriteDataPacket(dsm.packet);
        dsm.state++;
        return WRITE_DELAY;
    case CH1_CHECK_A:
    case CH1_CHECK_B:
        if (fault_after_first_send()) reinitialize_after_fault();
        set_sop_data_crc();
        dsm.state++;
        return CH1_CHECK_DELAY;
    case CH2_WRITE_A:
    case CH2_WRITE_B:
        CYRF_WriteDataPacket(dsm.packet);
        dsm.state++;
        return WRITE_DELAY;
    case CH2_CHECK_A:
    case CH2_CHECK_B: return after_second_send();
    default: return after_receive_window();  // CH2_READ_A, CH2_READ_B
    }
}

// ---- Commands ----

void initialize(bool bind) {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_config();
    dsm.dsmx = Model.protocol == PROTOCOL_DSMX;
    if (dsm.dsmx)
        calc_dsmx_channel();
    else
        pick_dsm2_channels();
    dsm.crcidx = 0;
    dsm.model = 0;
    uint8_t channels = Model.num_channels;
    if (channels < MIN_CHANNELS) channels = MIN_CHANNELS;
    if (channels > MAX_CHANNELS) channels = MAX_CHANNELS;
    dsm.num_channels = channels;
    dsm.sop_col = SOP_COL;
    dsm.data_col = DATA_COL;
    dsm.crc = static_cast<uint16_t>((~cyrfmfg_id[0] & 0xFF) << 8 | (~cyrfmfg_id[1] & 0xFF));
    dsm.gps_alt_high = 0;
    if (bind) {
        dsm.state = BIND_SEND;
        PROTOCOL_SetBindState(BIND_DIALOG_MS);
        write_regs(bind_vals);
        CYRF_ConfigRFChannel(BIND_CHANNEL);
        uint8_t code[16];
        memcpy(code, pncodes[BIND_ROW][BIND_COL], 8);
        memcpy(code + 8, pncodes[BIND_ROW][BIND_COL], 8);
        CYRF_ConfigDataCode(code, sizeof code);
        build_bind_packet();
        dsm.binding = 1;
    } else {
        dsm.state = BIND_DONE;
        dsm.binding = 0;
    }
    CYRF_SetTxRxMode(CYRF_MODE_TX);
    CLOCK_StartTimer(FIRST_DELAY, dsm2_cb);
}
}  // namespace

uintptr_t DSM2_Cmds(ProtoCmds cmd) { return PROTOCOL_ChipCmds(cmd, initialize, CYRF_Reset); }
