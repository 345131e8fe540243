/*
 * Gives the CC2500 protocols their common steps on top of the register driver. A protocol derives
 * its id and writes its registers at start, then from its timer callback follows the trims, scales
 * and packs channels, and hops. Apart from the chip's registers, state lives with the caller,
 * which passes in its trim, calibration and index.
 */
#include "protocol/cc2500_family.h"

#include "config/model.h"
#include "core/misc.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "protocol/cc2500.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocol_cmds.h"

namespace {
constexpr int SERIAL_LEN = 12;
}  // namespace

const CC2500Register CC2500_FrskyShared[17] = {
    {CC2500_19_FOCCFG, 0x16},   {CC2500_1A_BSCFG, 0x6C},  {CC2500_1B_AGCCTRL2, 0x43}, {CC2500_1C_AGCCTRL1, 0x40},
    {CC2500_1D_AGCCTRL0, 0x91}, {CC2500_21_FREND1, 0x56}, {CC2500_22_FREND0, 0x10},   {CC2500_23_FSCAL3, 0xA9},
    {CC2500_24_FSCAL2, 0x0A},   {CC2500_25_FSCAL1, 0x00}, {CC2500_26_FSCAL0, 0x11},   {CC2500_29_FSTEST, 0x59},
    {CC2500_2C_TEST2, 0x88},    {CC2500_2D_TEST1, 0x31},  {CC2500_2E_TEST0, 0x0B},    {CC2500_03_FIFOTHR, 0x07},
    {CC2500_09_ADDR, 0x00},
};

uint32_t CC2500_TxId(uint32_t seed) {
    uint32_t state = seed;
    uint8_t serial[SERIAL_LEN];
    MCU_SerialNumber(serial, sizeof serial);
    for (uint8_t b : serial) rand32_r(&state, b);
    for (int shift = 0; shift < 32; shift += 8) rand32_r(&state, static_cast<uint8_t>(Model.fixed_id >> shift));
    return rand32_r(&state, 0);
}

// Of several changes for one address the last wins; a change whose address is not in the set is
// never written.
void CC2500_WriteRegisters(const CC2500Register *set, unsigned count, const CC2500Register *changes, unsigned num_changes) {
    for (unsigned i = 0; i < count; i++) {
        uint8_t value = set[i].value;
        for (unsigned k = 0; k < num_changes; k++)
            if (changes[k].address == set[i].address) value = changes[k].value;
        CC2500_WriteReg(set[i].address, value);
    }
}

// The caller first fills trim with the values it wrote at start, or a difference goes unnoticed.
// Negative trims go out as two's complement: fine -1 is written as 0xFF.
void CC2500_FollowTrim(CC2500Trim *trim, int16_t fine, int16_t coarse, int base) {
    if (fine == trim->fine && coarse == trim->coarse) return;
    trim->fine = fine;
    trim->coarse = coarse;
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<uint8_t>(fine));
    CC2500_WriteReg(CC2500_0F_FREQ0, static_cast<uint8_t>(coarse + base));
}

void CC2500_FollowFine(int16_t *fine, int16_t option) {
    if (option == *fine) return;
    *fine = option;
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<uint8_t>(option));
}

void CC2500_StartCalibration(uint8_t channel) {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    CC2500_Strobe(CC2500_SCAL);
}

void CC2500_ReadCalibration(CC2500Cal *cal) {
    cal->fscal3 = CC2500_ReadReg(CC2500_23_FSCAL3);
    cal->fscal2 = CC2500_ReadReg(CC2500_24_FSCAL2);
    cal->fscal1 = CC2500_ReadReg(CC2500_25_FSCAL1);
}

void CC2500_TuneCalibrated(uint8_t channel, const CC2500Cal &cal) {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_23_FSCAL3, cal.fscal3);
    CC2500_WriteReg(CC2500_24_FSCAL2, cal.fscal2);
    CC2500_WriteReg(CC2500_25_FSCAL1, cal.fscal1);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
}

// The index starts at 0, and the stored result is read before the next calibration overwrites it.
// Three channels take four calls: the first three return 1, the fourth stores cal[2] and returns
// 0.
int CC2500_CalibrateStep(uint8_t *index, const uint8_t *channels, CC2500Cal *cal, uint8_t count) {
    if (*index > 0) CC2500_ReadCalibration(&cal[*index - 1]);
    if (*index >= count) return 0;
    CC2500_StartCalibration(channels[*index]);
    ++*index;
    return 1;
}

// The product is taken in 64 bits so that a large span cannot overflow it. With span 500 and
// centre 1500, 10000 gives 2000 and -10000 gives 1000.
int32_t CC2500_Scale(int32_t value, const CC2500Scale &scale) {
    int64_t v = static_cast<int64_t>(value) * scale.span / 10000 + scale.centre;
    if (v < scale.lo) v = scale.lo;
    if (v > scale.hi) v = scale.hi;
    return static_cast<int32_t>(v);
}

int32_t CC2500_ChannelValue(unsigned ch, const CC2500Scale &scale, unsigned max_channels) {
    if (ch >= Model.num_channels || ch >= max_channels || ch >= NUM_OUT_CHANNELS) return CC2500_Scale(0, scale);
    return CC2500_Scale(Channels[ch], scale);
}

// The values 0x5DC and 0x7D0 become DC, D0 and then 75. With an odd count the last value's high
// nibble would be lost.
void CC2500_PackNibbles(uint8_t *out, const uint16_t *values, unsigned count) {
    for (unsigned i = 0; i < count; i++) out[i] = static_cast<uint8_t>(values[i]);
    for (unsigned i = 0; i + 1 < count; i += 2)
        out[count + i / 2] = static_cast<uint8_t>((values[i] >> 8 & 0x0F) | (values[i + 1] >> 4 & 0xF0));
}

int CC2500_ReadReceived(uint8_t *buffer, int size) {
    // Bit 7 of the count flags an overflow: the count is then above any size, and nothing is read.
    const int count = CC2500_ReadReg(CC2500_BURST | CC2500_3B_RXBYTES);
    // A count that does not fit leaves the FIFO as it was, so flushing it is up to the caller.
    if (count < 1 || count > size) return 0;
    CC2500_ReadData(buffer, static_cast<uint8_t>(count));
    return count;
}

uintptr_t CC2500_Cmds(const CC2500Protocol &protocol, ProtoCmds cmd) {
    // Answered here, before the shared handler, so clearing telemetry does not disturb a running
    // link.
    if (cmd == PROTO_CMD_RESET_TELEMETRY) {
        if (protocol.resets_telemetry) FRSKY_ResetTelemetry();
        return 0;
    }
    return PROTOCOL_ChipCmds(cmd, protocol.init, CC2500_Reset);
}
