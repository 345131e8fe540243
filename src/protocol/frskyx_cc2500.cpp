// FrSky X: the two-way CC2500 protocol of the FrSky X receivers. Sixteen channels in 12-bit words,
// eight a frame; 47 hop channels visited with a step derived from the transmitter id; failsafe
// values sent one channel a packet on a schedule; a return link with the receiver's RSSI and
// voltage and a byte stream of S.Port frames, kept in order by 2-bit sequence numbers and a
// one-packet reorder buffer. No receiver answers in this build: each receive step decodes the next
// of a fixed cycle of stored return packets instead.
#include "protocol/frskyx_cc2500.h"

#include <string.h>

#include "config/model.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/cc2500.h"
#include "protocol/cc2500_family.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

namespace {
constexpr uint8_t MAX_CHANNELS = 16;
constexpr uint8_t CHANNELS_PER_FRAME = 8;
constexpr uint8_t NUM_HOPS = 47;
constexpr uint8_t BIND_CAL_INDEX = NUM_HOPS;  // calibration slot of channel 0, the bind channel
constexpr uint8_t PACKET_SIZE_FCC = 30;
constexpr uint8_t PACKET_SIZE_EU = 33;
constexpr uint8_t MAX_PACKET_SIZE = PACKET_SIZE_EU;
constexpr uint8_t BIND_ADDRESS = 0x03;
constexpr int SKIP_TRIES = 64;  // every 16-bit id finds its hop step within four

// Options.
enum : uint8_t { OPT_FAILSAFE, OPT_AD2GAIN, OPT_FREQ_FINE, OPT_FORMAT, OPT_RSSI_CHAN };
enum : int16_t { FAILSAFE_HOLD = 0, FAILSAFE_NOPULSE = 1, FAILSAFE_RX = 2 };
enum : int16_t { FORMAT_FCC = 0, FORMAT_EU = 1 };
enum : int16_t { RSSI_CHAN_NONE = 0, RSSI_CHAN_LAST = 1 };
constexpr int16_t AD2GAIN_REPAIRED = 100;

// Callback states: 0-49 bind packets, then the four steps of a data frame.
enum : uint8_t {
    STATE_BIND = 0,
    STATE_BIND_DONE = 50,
    STATE_DATA = 51,
    STATE_RX_MODE = 52,
    STATE_RX_START = 53,
    STATE_RX_READ = 54,
};

// Timer delays; a data frame takes 90.
constexpr uint16_t FIRST_DELAY = 100;
constexpr uint16_t BIND_DELAY = 90;
constexpr uint16_t BIND_DONE_DELAY = 1;
constexpr uint16_t DATA_DELAY = 52;
constexpr uint16_t RX_MODE_DELAY = 2;
constexpr uint16_t RX_START_DELAY = 31;
constexpr uint16_t RX_READ_DELAY = 5;
constexpr uint32_t CALIBRATE_US = 900;

// Channel words: 12 bits, the upper bank 2048 above the lower one.
constexpr int32_t WORD_CENTRE = 1024;
constexpr int32_t WORD_MIN = 1;
constexpr int32_t WORD_MAX = 2046;
constexpr int32_t UPPER_BANK = 2048;
constexpr int32_t WORD_SPAN = 751;  // per 100 %
constexpr int32_t WORD_HOLD = 2047;
constexpr int32_t WORD_NO_PULSE = 0;
constexpr int32_t RSSI_WORD_SCALE = 21;

// Failsafe schedule: a round of one channel a packet, at most every 64 packets.
constexpr uint16_t FAILSAFE_INTERVAL = 64;
constexpr uint8_t FS_FLAG_ON = 0x10;

// Return link: sequence numbers 0-3; 8 resets the link; bit 2 of the expected number asks for a
// resend.
constexpr uint8_t SEQ_RESET = 8;
constexpr uint8_t SEQ_RESEND = 4;
constexpr uint8_t NO_SAVED_PACKET = 0xFF;
constexpr uint8_t RETURN_TYPE = 0x0E;
constexpr uint8_t MAX_STREAM_BYTES = 6;
constexpr uint8_t RX_VOLTAGE_SCALE = 10;

constexpr uint8_t hop_data[50] = {
    0x02, 0xD4, 0xBB, 0xA2, 0x89, 0x70, 0x57, 0x3E, 0x25, 0x0C, 0xDE, 0xC5, 0xAC, 0x93, 0x7A, 0x61, 0x48,
    0x2F, 0x16, 0xE8, 0xCF, 0xB6, 0x9D, 0x84, 0x6B, 0x52, 0x39, 0x20, 0x07, 0xD9, 0xC0, 0xA7, 0x8E, 0x75,
    0x5C, 0x43, 0x2A, 0x11, 0xE3, 0xCA, 0xB1, 0x98, 0x7F, 0x66, 0x4D, 0x34, 0x1B, 0x00, 0x1D, 0x03,
};

// CRC-16/KERMIT's table (reflected polynomial 0x8408), used most significant byte first.
struct CrcTable {
    uint16_t entry[256];
};
constexpr CrcTable make_crc_table() {
    CrcTable t = {};
    for (int i = 0; i < 256; i++) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; bit++) c = static_cast<uint16_t>(c & 1 ? (c >> 1) ^ 0x8408 : c >> 1);
        t.entry[i] = c;
    }
    return t;
}
constexpr CrcTable CRCTable = make_crc_table();
static_assert(CRCTable.entry[1] == 0x1189 && CRCTable.entry[128] == 0x8408, "CRC-16/KERMIT table");

constexpr uint16_t crc(const uint8_t *data, int length) {
    uint16_t c = 0;
    for (int i = 0; i < length; i++) c = static_cast<uint16_t>((c << 8) ^ CRCTable.entry[((c >> 8) ^ data[i]) & 0xFF]);
    return c;
}

// Chip set-up: register, value for "FCC", value for "EU"; then the FrSky family's shared registers.
constexpr uint8_t init_data[][3] = {
    {CC2500_02_IOCFG0, 0x06, 0x06},   {CC2500_00_IOCFG2, 0x06, 0x06},  {CC2500_17_MCSM1, 0x0C, 0x0E},
    {CC2500_18_MCSM0, 0x18, 0x18},    {CC2500_06_PKTLEN, 0x1E, 0x23},  {CC2500_07_PKTCTRL1, 0x04, 0x04},
    {CC2500_08_PKTCTRL0, 0x01, 0x01}, {CC2500_3E_PATABLE, 0xFF, 0xFF}, {CC2500_0B_FSCTRL1, 0x0A, 0x08},
    {CC2500_0C_FSCTRL0, 0x00, 0x00},  {CC2500_0D_FREQ2, 0x5C, 0x5C},   {CC2500_0E_FREQ1, 0x76, 0x80},
    {CC2500_0F_FREQ0, 0x27, 0x00},    {CC2500_10_MDMCFG4, 0x7B, 0x7B}, {CC2500_11_MDMCFG3, 0x61, 0xF8},
    {CC2500_12_MDMCFG2, 0x13, 0x03},  {CC2500_13_MDMCFG1, 0x23, 0x23}, {CC2500_14_MDMCFG0, 0x7A, 0x7A},
    {CC2500_15_DEVIATN, 0x51, 0x53},
};

// The return packets the receive step decodes in turn, as a receiver would send them (the id in
// bytes 1-2 is replaced by the own id): a link reset, then the receiver's A1 voltage and RSSI in
// turn, the link's LQI and RSSI, and an S.Port stream of vario, A2, altitude and current frames.
// Bytes 13-14 carry the CRC of bytes 3-12.
constexpr int NUM_TELEM_TEST = 19;
constexpr uint8_t telem_test[NUM_TELEM_TEST][FRSKYX_RETURN_LEN] = {
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x88, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0xD3, 0x3A, 0xAF, 0xC4, 0x28},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0x2D, 0xE1, 0x10, 0xEA, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0xFF, 0xFF, 0xFF, 0x7E, 0x1A, 0x10, 0x2A, 0xF5, 0xE4, 0xB3},
    {0x0E, 0x20, 0xE6, 0x02, 0xBF, 0x32, 0x06, 0x03, 0xF1, 0xD3, 0x00, 0x00, 0x00, 0x8E, 0xAD, 0xCA, 0xD3},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0xA5, 0x3A, 0xE5, 0x2A},
    {0x0E, 0x20, 0xE6, 0x02, 0xCB, 0x10, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x6A, 0x1A, 0xB3, 0xB5},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0x0E, 0x1A, 0x58, 0x0E},
    {0x0E, 0x20, 0xE6, 0x02, 0xD0, 0x32, 0x06, 0x7E, 0x1A, 0x10, 0x03, 0x01, 0xD3, 0xD5, 0x74, 0x7A, 0xD1},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0xB1, 0x20, 0xE1, 0xFF},
    {0x0E, 0x20, 0xE6, 0x02, 0xD5, 0x10, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0x4B, 0xC3, 0xC0, 0x26},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x7E, 0x1A, 0x10, 0x28, 0x00, 0x05, 0x22, 0xB5, 0x90, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0xD7, 0x32, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0xC6, 0x72, 0x05, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x10, 0x01, 0xD2, 0x00, 0x00, 0x00, 0x6E, 0x81, 0x08, 0xCF},
    {0x0E, 0x20, 0xE6, 0x02, 0xDA, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0x82, 0x93, 0x58, 0x0E},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x91, 0xBB, 0x7A, 0xD1},
    {0x0E, 0x20, 0xE6, 0x02, 0xDB, 0x32, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0x01, 0x78, 0xE1, 0xFF},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0xA5, 0x3A, 0xC0, 0x26},
    {0x0E, 0x20, 0xE6, 0x02, 0xDA, 0x10, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x96, 0x89, 0x90, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0x0E, 0x1A, 0x05, 0x3C},
};
constexpr bool carry_their_crc() {
    for (const auto &p : telem_test)
        if (crc(p + 3, 10) != (p[13] << 8 | p[14])) return false;
    return true;
}
static_assert(carry_their_crc(), "the stored return packets pass the CRC check");

constexpr uint32_t TX_ID_SEED = 0x46724B58;  // "FrKX"

struct FrskyX {
    uint8_t packet[MAX_PACKET_SIZE];
    uint8_t packet_size;
    uint16_t fixed_id;
    uint8_t channr;  // hop index of the next data packet
    uint8_t chanskip;
    uint8_t ctr, counter_rst;  // chanskip mod 4 and / 4, as the packets announce it
    int16_t fine;
    CC2500Cal calData[NUM_HOPS + 1];
    uint8_t seq_rx_expected, seq_tx_send;
    uint8_t telem_save_seq;  // sequence number of the saved packet, or NO_SAVED_PACKET
    uint8_t telem_save_data[1 + MAX_STREAM_BYTES];  // its stream length and bytes
    uint8_t chan_offset;  // 0 or 8: the bank the next data packet carries
    uint8_t FS_flag;      // 0, or the failsafe flags of the round that runs
    uint16_t failsafe_count;
    uint8_t failsafe_chan;
    uint8_t state;
    uint8_t telem_idx;
};
FrskyX fx;

uint8_t num_channels() { return Model.num_channels < MAX_CHANNELS ? Model.num_channels : MAX_CHANNELS; }

// ---- Identity and hopping ----

uint16_t get_tx_id() { return static_cast<uint16_t>(CC2500_TxId(TX_ID_SEED)); }

// The hop step from a second generator on the id: its first value whose (masked) remainder by 47
// is not 0. The tries are bounded; step 1 would stand in, but no 16-bit id needs more than four.
uint8_t hop_step(uint16_t id) {
    uint32_t state = id;
    for (int i = 0; i < SKIP_TRIES; i++) {
        const uint8_t skip = static_cast<uint8_t>((rand32_r(&state, 0) & 0xFEFEFEFE) % NUM_HOPS);
        if (skip) return skip;
    }
    return 1;
}

// ---- Packets ----

void put_crc(uint8_t *p, uint8_t size) {
    const uint16_t c = crc(p + 3, size - 5);
    p[size - 2] = static_cast<uint8_t>(c >> 8);
    p[size - 1] = static_cast<uint8_t>(c);
}

void build_bind_packet() {
    uint8_t *p = fx.packet;
    memset(p, 0, fx.packet_size);
    const uint8_t idx = static_cast<uint8_t>(fx.state % 10 * 5);
    p[0] = static_cast<uint8_t>(fx.packet_size - 1);
    p[1] = 0x03;
    p[2] = 0x01;
    p[3] = static_cast<uint8_t>(fx.fixed_id);
    p[4] = static_cast<uint8_t>(fx.fixed_id >> 8);
    p[5] = idx;
    memcpy(p + 6, hop_data + idx, 5);
    p[11] = 0x02;
    p[12] = 0x10;
    put_crc(p, fx.packet_size);
}

// The 12-bit word of channel ch (0-15), or its failsafe word.
int32_t scaleForPXX(uint8_t ch, bool failsafe) {
    const int32_t bank = ch >= CHANNELS_PER_FRAME ? UPPER_BANK : 0;
    if (ch >= num_channels()) {
        if (bank && !failsafe) return scaleForPXX(static_cast<uint8_t>(ch - CHANNELS_PER_FRAME), false) + UPPER_BANK;
        return WORD_CENTRE + bank;
    }
    int64_t word;
    if (failsafe) {
        const Limit &limit = Model.limits[ch];
        if (!(limit.flags & CH_FAILSAFE_EN))
            return (Model.proto_opts[OPT_FAILSAFE] == FAILSAFE_HOLD ? WORD_HOLD : WORD_NO_PULSE) + bank;
        word = static_cast<int64_t>(limit.failsafe) * 100 * WORD_SPAN / 10000 + WORD_CENTRE;
    } else if (Model.proto_opts[OPT_RSSI_CHAN] == RSSI_CHAN_LAST && ch == num_channels() - 1) {
        word = static_cast<int64_t>(Telemetry.value[TELEM_FRSKY_RSSI]) * RSSI_WORD_SCALE;
    } else {
        word = static_cast<int64_t>(Channels[ch]) * WORD_SPAN / 10000 + WORD_CENTRE;
    }
    if (word < WORD_MIN) word = WORD_MIN;
    if (word > WORD_MAX) word = WORD_MAX;
    return static_cast<int32_t>(word) + bank;
}

// Failsafe rounds: one channel a packet, from channel 0 to the last, started on a packet of the
// lower bank once more than 64 packets have gone since the last round ("RX" leaves failsafe to
// the receiver).
void schedule_failsafe() {
    if (!fx.FS_flag) {
        if (fx.failsafe_count > FAILSAFE_INTERVAL && fx.chan_offset == 0 && Model.proto_opts[OPT_FAILSAFE] != FAILSAFE_RX) {
            fx.FS_flag = FS_FLAG_ON;
            fx.failsafe_chan = 0;
        }
    } else if (fx.failsafe_chan + 1 < num_channels()) {
        fx.FS_flag = static_cast<uint8_t>(((fx.FS_flag + 2) & 0x0F) | FS_FLAG_ON);
        fx.failsafe_chan++;
    } else {
        fx.FS_flag = 0;
        fx.failsafe_count = 0;
    }
    fx.failsafe_count++;
}

void build_data_packet() {
    uint8_t *p = fx.packet;
    schedule_failsafe();
    memset(p, 0, fx.packet_size);
    p[0] = static_cast<uint8_t>(fx.packet_size - 1);
    p[1] = static_cast<uint8_t>(fx.fixed_id);
    p[2] = static_cast<uint8_t>(fx.fixed_id >> 8);
    p[3] = 0x02;
    p[4] = static_cast<uint8_t>(fx.ctr << 6 | fx.channr);
    p[5] = fx.counter_rst;
    p[6] = 0x10;
    p[7] = fx.FS_flag;
    p[8] = 0;
    const uint8_t failsafe_slot = static_cast<uint8_t>((fx.failsafe_chan & 7) | fx.chan_offset);
    for (uint8_t i = 0; i < CHANNELS_PER_FRAME; i += 2) {
        int32_t word[2];
        for (uint8_t k = 0; k < 2; k++) {
            const uint8_t ch = static_cast<uint8_t>(fx.chan_offset + i + k);
            word[k] = fx.FS_flag && ch == failsafe_slot ? scaleForPXX(fx.failsafe_chan, true) : scaleForPXX(ch, false);
        }
        uint8_t *w = p + 9 + i / 2 * 3;
        w[0] = static_cast<uint8_t>(word[0]);
        w[1] = static_cast<uint8_t>(((word[0] >> 8) & 0x0F) | ((word[1] << 4) & 0xF0));
        w[2] = static_cast<uint8_t>(word[1] >> 4);
    }
    p[21] = static_cast<uint8_t>(fx.seq_rx_expected << 4 | fx.seq_tx_send);
    put_crc(p, fx.packet_size);
    fx.chan_offset ^= CHANNELS_PER_FRAME;
}

// ---- Return link ----

int32_t a2_gain() {
    const int16_t gain = Model.proto_opts[OPT_AD2GAIN];
    return gain ? gain : AD2GAIN_REPAIRED;  // an option never set counts as its default
}

void feed_stream(const uint8_t *bytes, uint8_t length) {
    for (uint8_t i = 0; i < length; i++) FRSKY_ParseSportStream(bytes[i], a2_gain());
}

// Returns true when the packet reset the link.
bool check_telemetry(const uint8_t *p, int length) {
    if (length != FRSKYX_RETURN_LEN || p[0] != RETURN_TYPE) return false;
    if (p[1] != static_cast<uint8_t>(fx.fixed_id) || p[2] != static_cast<uint8_t>(fx.fixed_id >> 8)) return false;
    if (crc(p + 3, 10) != (p[13] << 8 | p[14])) return false;

    if (p[4] & 0x80) {
        Telemetry.value[TELEM_FRSKY_RSSI] = p[4] & 0x7F;
        TELEMETRY_SetUpdated(TELEM_FRSKY_RSSI);
    } else {
        Telemetry.value[TELEM_FRSKY_VOLT1] = p[4] * RX_VOLTAGE_SCALE;
        TELEMETRY_SetUpdated(TELEM_FRSKY_VOLT1);
    }
    FRSKY_SetLinkQuality(p[15], p[16]);

    const uint8_t seq = p[5];
    if ((seq & 0x0F) == SEQ_RESET || (seq >> 4) == SEQ_RESET) {
        fx.seq_rx_expected = SEQ_RESET;
        fx.seq_tx_send = 0;
        FRSKY_ResetSportStream();
        return true;
    }
    const uint8_t stream_length = p[6];
    if ((seq & 3) == (fx.seq_rx_expected & 3)) {
        fx.seq_rx_expected = (fx.seq_rx_expected + 1) % 4;
        if (stream_length <= MAX_STREAM_BYTES) feed_stream(p + 7, stream_length);
        if (fx.telem_save_seq == fx.seq_rx_expected) {
            fx.seq_rx_expected = (fx.seq_rx_expected + 1) % 4;
            feed_stream(fx.telem_save_data + 1, fx.telem_save_data[0]);
        }
        fx.telem_save_seq = NO_SAVED_PACKET;
    } else {
        fx.seq_rx_expected = static_cast<uint8_t>((fx.seq_rx_expected & 3) | SEQ_RESEND);
        if ((seq & 3) == (fx.seq_rx_expected + 1) % 4 && stream_length <= MAX_STREAM_BYTES) {
            fx.telem_save_data[0] = stream_length;
            memcpy(fx.telem_save_data + 1, p + 7, stream_length);
            fx.telem_save_seq = seq & 3;
        }
    }
    return false;
}

// The receive step of this build: the next stored return packet, under the own id.
bool receive_stored_packet() {
    memcpy(fx.packet, telem_test[fx.telem_idx], FRSKYX_RETURN_LEN);
    fx.telem_idx = static_cast<uint8_t>((fx.telem_idx + 1) % NUM_TELEM_TEST);
    fx.packet[1] = static_cast<uint8_t>(fx.fixed_id);
    fx.packet[2] = static_cast<uint8_t>(fx.fixed_id >> 8);
    return check_telemetry(fx.packet, FRSKYX_RETURN_LEN);
}

// ---- Chip ----

void set_start(uint8_t index) { CC2500_TuneCalibrated(index == BIND_CAL_INDEX ? 0 : hop_data[index], fx.calData[index]); }

void calibrate(uint8_t index, uint8_t channel) {
    CC2500_StartCalibration(channel);
    _usleep(CALIBRATE_US);
    CC2500_ReadCalibration(&fx.calData[index]);
}

void frskyX_init() {
    CC2500_Reset();
    const int format = Model.proto_opts[OPT_FORMAT] == FORMAT_EU ? 2 : 1;
    for (const auto &r : init_data) CC2500_WriteReg(r[0], r[format]);
    CC2500_WriteRegisters(CC2500_FrskyShared);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<uint8_t>(fx.fine));
    CC2500_Strobe(CC2500_SIDLE);
    for (uint8_t i = 0; i < NUM_HOPS; i++) calibrate(i, hop_data[i]);
    calibrate(BIND_CAL_INDEX, 0);
}

void data_setup(bool binding) {
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<uint8_t>(fx.fine));
    CC2500_WriteReg(CC2500_18_MCSM0, 0x08);
    CC2500_WriteReg(CC2500_09_ADDR, binding ? BIND_ADDRESS : static_cast<uint8_t>(fx.fixed_id));
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x05);
}

void send_packet() {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteData(fx.packet, static_cast<uint8_t>(fx.packet[0] + 1));
}

// ---- Timer callback ----

uint16_t frskyx_cb() {
    switch (fx.state) {
    case STATE_BIND_DONE:
        PROTOCOL_SetBindState(0);
        data_setup(false);
        fx.channr = 0;
        fx.state = STATE_DATA;
        return BIND_DONE_DELAY;
    case STATE_DATA:
        CC2500_FollowFine(&fx.fine, Model.proto_opts[OPT_FREQ_FINE]);
        CC2500_SetTxRxMode(CC2500_MODE_TX);
        set_start(fx.channr);
        CC2500_SetPower(Model.tx_power);
        CC2500_Strobe(CC2500_SFRX);
        build_data_packet();
        send_packet();
        fx.channr = static_cast<uint8_t>((fx.channr + fx.chanskip) % NUM_HOPS);
        fx.state = STATE_RX_MODE;
        return DATA_DELAY;
    case STATE_RX_MODE:
        CC2500_SetTxRxMode(CC2500_MODE_RX);
        CC2500_Strobe(CC2500_SIDLE);
        fx.state = STATE_RX_START;
        return RX_MODE_DELAY;
    case STATE_RX_START:
        CC2500_Strobe(CC2500_SRX);
        fx.state = STATE_RX_READ;
        return RX_START_DELAY;
    case STATE_RX_READ:
        CC2500_ReadReg(CC2500_BURST | CC2500_3B_RXBYTES);
        // The packet after a link reset carries transmit sequence 0: the count moves on from there.
        if (!receive_stored_packet() && fx.seq_tx_send != SEQ_RESET) fx.seq_tx_send = (fx.seq_tx_send + 1) % 4;
        fx.state = STATE_DATA;
        return RX_READ_DELAY;
    default:  // bind packets
        set_start(BIND_CAL_INDEX);
        CC2500_SetPower(Model.tx_power);
        CC2500_Strobe(CC2500_SFRX);
        build_bind_packet();
        send_packet();
        fx.state++;
        return BIND_DELAY;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    fx.fine = Model.proto_opts[OPT_FREQ_FINE];
    fx.packet_size = Model.proto_opts[OPT_FORMAT] == FORMAT_EU ? PACKET_SIZE_EU : PACKET_SIZE_FCC;
    fx.fixed_id = get_tx_id();
    fx.FS_flag = 0;
    fx.failsafe_count = 0;
    fx.failsafe_chan = 0;
    fx.chan_offset = 0;
    fx.channr = 0;
    fx.seq_rx_expected = 0;
    fx.seq_tx_send = SEQ_RESET;
    fx.telem_save_seq = NO_SAVED_PACKET;
    fx.telem_idx = 0;
    fx.chanskip = hop_step(fx.fixed_id);
    fx.ctr = fx.chanskip % 4;
    fx.counter_rst = fx.chanskip / 4;
    FRSKY_TelemetryStart();

    frskyX_init();
    CC2500_SetTxRxMode(CC2500_MODE_TX);
    if (bind) {
        PROTOCOL_SetBindState(BIND_FOREVER);
        fx.state = STATE_BIND;
    } else {
        fx.state = STATE_DATA;
    }
    data_setup(bind);
    CLOCK_StartTimer(FIRST_DELAY, frskyx_cb);
}
}  // namespace

uint16_t FRSKYX_Crc(const uint8_t *data, int length) { return crc(data, length); }

void FRSKYX_CheckTelemetry(const uint8_t *packet, int length) { check_telemetry(packet, length); }

uintptr_t FRSKYX_Cmds(ProtoCmds cmd) {
    static constexpr CC2500Protocol frskyx = {initialize, true};
    return CC2500_Cmds(frskyx, cmd);
}
