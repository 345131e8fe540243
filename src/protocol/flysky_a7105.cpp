// FlySky: the one-way A7105 protocol of the first FlySky receivers. A 21-byte packet with eight
// channels every 1510 (3984 for the CX20 quadcopter), on 16 channels derived from a 32-bit id;
// extension bytes for the WLToys V9x9, V6x6 and V912 models and the Cheerson CX20. Binding is
// three packets on channel 1 under the common chip id.
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr uint8_t PACKET_SIZE = 21;
constexpr uint8_t PACKET_CHANNELS = 8;
constexpr uint8_t NUM_HOPS = 16;
constexpr uint8_t BIND_PACKETS = 3;
constexpr uint8_t BIND_CHANNEL = 1;
constexpr uint32_t ID_MODULUS = 999999;

// Timer delays.
constexpr uint16_t FIRST_DELAY = 2400;
constexpr uint16_t PACKET_PERIOD = 1510;
constexpr uint16_t PACKET_PERIOD_CX20 = 3984;

// Channel words: 1497 at the centre, 497 per 100 %.
constexpr int32_t WORD_CENTRE = 1497;
constexpr int32_t WORD_SPAN = 497;
constexpr int32_t WORD_MAX = 0xFFFF;
constexpr int32_t CX20_MIRROR = 3000;  // the CX20 takes its elevator the other way round

enum : uint8_t { OPT_EXTENSION, OPT_FREQ_TUNE };
enum : int16_t { EXT_OFF, EXT_V9X9, EXT_V6X6, EXT_V912, EXT_CX20 };
enum : uint8_t { PKT_BIND = 0xAA, PKT_DATA = 0x55 };

// [VCO_SBCAL_I] once calibrated.
constexpr uint8_t VCO_BAND_SETTING = 0x08;

// Registers 0x00-0x32.
constexpr uint8_t A7105_regs[] = {
    0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, 0xFF,
};
static_assert(sizeof A7105_regs == 51, "registers 0x00-0x32");
// The CX20's data rate and id code settings.
constexpr uint8_t cx20_regs[][2] = {
    {A7105_0E_DATA_RATE, 0x01}, {A7105_1F_CODE_I, 0x1F}, {A7105_20_CODE_II, 0x1E}};

// The band check of the second band step reads the fault flag the other way round; on a chip that
// calibrates well every set-up "fails", and A7105_SetUp goes on after its last try.
constexpr A7105Calibration calibration = {true, false, {A7105_BAND_FAULT_WHEN_SET, A7105_BAND_FAULT_WHEN_CLEAR}};

// Hop channel digits: row (id >> 1) AND 7, two channels a nibble.
constexpr uint8_t tx_channels[8][4] = {
    {0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57}, {0x84, 0x13, 0x65, 0x72},
    {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52}, {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52},
};

// The V912's sequence bytes, one a packet.
constexpr uint8_t v912_sequence[10] = {0x14, 0x31, 0x40, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49};

struct Flysky {
    uint32_t id;
    uint8_t packet[PACKET_SIZE];
    uint8_t counter;  // bind packets left
    uint16_t packet_period;
    uint8_t hopping_frequency[NUM_HOPS];
    uint8_t hopping_frequency_no;  // packets sent; the low 4 bits select the channel
    uint8_t tx_power;
    int16_t freq_offset;
    uint8_t v912_counter;
};
Flysky fs;

int16_t extension() { return Model.proto_opts[OPT_EXTENSION]; }

// Channels 4-11 switch the extension bits.
bool on(unsigned ch) { return Channels[ch] > 0; }

void put_word(uint8_t *p, int32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void add_v9x9_bits(uint8_t *p) {
    if (on(4)) p[12] |= 0x20;
    if (on(5)) p[10] |= 0x40;
    if (on(6)) p[10] |= 0x80;
    if (on(7)) p[12] |= 0x10;
}

void add_v6x6_bits(uint8_t *p) {
    p[13] = 0x03;
    p[14] = 0x00;
    if (on(4)) p[14] |= 0x40;
    if (on(5)) p[14] |= 0x80;
    if (on(6)) p[14] |= 0x10;
    if (on(7)) p[14] |= 0x01;
    if (Model.num_channels > 8 && on(8)) {
        p[13] |= 0x80;
        p[14] |= 0x20;
    }
    constexpr uint8_t upper_bits[3] = {0x08, 0x04, 0x02};  // channels 9, 10, 11
    for (unsigned ch = 9; ch <= 11; ch++)
        if (Model.num_channels > ch && on(ch)) p[14] |= upper_bits[ch - 9];
    constexpr uint8_t tail[6] = {0x10, 0x10, 0xAA, 0xAA, 0x60, 0x02};
    memcpy(p + 15, tail, sizeof tail);
}

void add_v912_bits(uint8_t *p) {
    fs.v912_counter = static_cast<uint8_t>((fs.v912_counter + 1) % sizeof v912_sequence);
    p[12] |= 0x20;
    p[13] = 0x00;
    p[14] = 0x00;
    if (on(4)) p[14] |= 0x80;
    if (on(5)) p[14] |= 0x40;
    const uint8_t tail[6] = {0x27, 0x03, v912_sequence[fs.v912_counter],
                             static_cast<uint8_t>(fs.v912_counter == 0 ? 2 : 0), 0x00, 0x00};
    memcpy(p + 15, tail, sizeof tail);
}

void build_packet(bool bind) {
    uint8_t *p = fs.packet;
    p[0] = bind ? PKT_BIND : PKT_DATA;
    for (int i = 0; i < 4; i++) p[1 + i] = static_cast<uint8_t>(fs.id >> (8 * i));
    for (unsigned ch = 0; ch < PACKET_CHANNELS; ch++) {
        int32_t value = ch > Model.num_channels ? 0 : PROTOCOL_ScaleChannel(ch, WORD_SPAN, WORD_CENTRE, 0, WORD_MAX);
        if (extension() == EXT_CX20 && ch == 1) value = CX20_MIRROR - value;
        put_word(p + 5 + 2 * ch, value);
    }
    switch (extension()) {
    case EXT_V9X9: add_v9x9_bits(p); break;
    case EXT_V6X6: add_v6x6_bits(p); break;
    case EXT_V912: add_v912_bits(p); break;
    case EXT_CX20:
        p[19] = 0x00;
        p[20] = static_cast<uint8_t>(fs.hopping_frequency_no << 4 | 0x0A);
        break;
    default: break;
    }
}

// ---- Chip and identity ----

int flysky_setup() {
    A7105_WriteID(A7105_COMMON_ID);
    uint8_t regs[sizeof A7105_regs];
    memcpy(regs, A7105_regs, sizeof regs);
    if (extension() == EXT_CX20)
        for (const auto &r : cx20_regs) regs[r[0]] = r[1];
    A7105_WriteRegisters(regs, sizeof regs);
    A7105_Strobe(A7105_STANDBY);
    uint8_t vco[2];
    return A7105_Calibrate(calibration, vco);
}

// The model's fixed id, or one from the model and the transmitter settings.
uint32_t derive_id() {
    uint32_t id = Model.fixed_id;
    if (!id) id = (Crc(&Model, sizeof Model) + Crc(&Transmitter, sizeof Transmitter)) % ID_MODULUS;
    // Ids whose second nibble is A-F are moved down to keep the hop channels in range.
    if ((id & 0xF0) >= 0xA0) id -= 112;
    return id;
}

void set_hop_channels() {
    const uint8_t *row = tx_channels[(fs.id >> 1) & 7];
    const uint8_t f = (fs.id >> 4) & 0x0F;
    for (uint8_t i = 0; i < NUM_HOPS; i++) {
        const uint8_t d = row[i / 4];
        uint8_t e = static_cast<uint8_t>(((i & 2) ? d & 0x0F : d >> 4) * 10 + ((i & 1) ? 80 : 0));
        if (extension() == EXT_CX20) {
            if (e == 10) e = 65;
            else if (e == 160) e = f <= 3 ? 55 : f > 8 ? 41 : 45;
        }
        fs.hopping_frequency[(fs.id & 1) ? NUM_HOPS - 1 - i : i] = static_cast<uint8_t>(e - f);
    }
}

// ---- Timer callback ----

uint16_t flysky_cb() {
    if (fs.counter) {
        build_packet(true);
        A7105_WriteData(fs.packet, PACKET_SIZE, BIND_CHANNEL);
        if (--fs.counter == 0) PROTOCOL_SetBindState(0);
    } else {
        build_packet(false);
        A7105_WriteData(fs.packet, PACKET_SIZE, fs.hopping_frequency[fs.hopping_frequency_no & (NUM_HOPS - 1)]);
        if (fs.tx_power != Model.tx_power) {
            fs.tx_power = Model.tx_power;
            A7105_SetPower(fs.tx_power);
        }
        if (fs.freq_offset != Model.proto_opts[OPT_FREQ_TUNE]) {
            fs.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
            A7105_AdjustLOBaseFreq(fs.freq_offset);
        }
    }
    fs.hopping_frequency_no++;
    return fs.packet_period;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    fs.packet_period = extension() == EXT_CX20 ? PACKET_PERIOD_CX20 : PACKET_PERIOD;
    A7105_SetUp(flysky_setup);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, VCO_BAND_SETTING);
    A7105_SetTxRxMode(A7105_MODE_TX);
    A7105_SetPower(Model.tx_power);
    A7105_Strobe(A7105_STANDBY);

    fs.id = derive_id();
    set_hop_channels();
    fs.tx_power = Model.tx_power;
    fs.freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(fs.freq_offset);
    fs.hopping_frequency_no = 0;
    fs.v912_counter = 0;
    if (bind || !Model.fixed_id) {
        fs.counter = BIND_PACKETS;
        PROTOCOL_SetBindState(static_cast<uint32_t>(fs.packet_period) * 160 / 64);
    } else {
        fs.counter = 0;
    }
    CLOCK_StartTimer(FIRST_DELAY, flysky_cb);
}
}  // namespace

uintptr_t FLYSKY_Cmds(ProtoCmds cmd) {
    if (cmd == PROTO_CMD_CURRENT_ID) return fs.id;  // the own id derived at start
    return PROTOCOL_ChipCmds(cmd, initialize, A7105_Reset);
}
