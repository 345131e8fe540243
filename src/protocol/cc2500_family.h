// What the CC2500 protocols share besides the driver: the transmitter-id generator, register sets
// kept as tables, the frequency trims that follow the model's options while a protocol runs,
// calibration stored per channel, the model's channels scaled to an air format, a 12-bit packing,
// and reading what the chip received.
#pragma once

#include <stdint.h>

#include "protocol/protocol.h"

// ---- Identity ----
// A generator started from seed is stirred by the 12 bytes of the board's serial number, then by
// the model's fixed id a byte at a time from its low byte (also when the fixed id is 0); one more
// step gives the id. The same transmitter and model always give the same id, so a receiver stays
// bound until the fixed id changes.
uint32_t CC2500_TxId(uint32_t seed);

// ---- Register sets ----
struct CC2500Register {
    uint8_t address;
    uint8_t value;
};
// Writes the set in its order; a register that also stands in changes gets the value given there
// (a member's option-dependent values, in the place the set gives them).
void CC2500_WriteRegisters(const CC2500Register *set, unsigned count, const CC2500Register *changes = nullptr,
                           unsigned num_changes = 0);
template <unsigned N> void CC2500_WriteRegisters(const CC2500Register (&set)[N]) { CC2500_WriteRegisters(set, N); }
template <unsigned N, unsigned M>
void CC2500_WriteRegisters(const CC2500Register (&set)[N], const CC2500Register (&changes)[M]) {
    CC2500_WriteRegisters(set, N, changes, M);
}
// The registers the FrSky protocols (FrSky X, two-way FrSky, Frsky-V8) write after their own set,
// from the frequency-offset compensation to the device address: FOCCFG, BSCFG, AGCCTRL2-0,
// FREND1-0, FSCAL3-0, FSTEST, TEST2-0, FIFOTHR, ADDR.
extern const CC2500Register CC2500_FrskyShared[17];

// ---- Frequency trims ----
// What was last written to FSCTRL0 (fine) and FREQ0 (coarse, written as coarse + the member's base).
struct CC2500Trim {
    int16_t fine;
    int16_t coarse;
};
// Before a packet: when an option differs from what trim holds (it was changed on screen), writes
// FSCTRL0 = fine and FREQ0 = coarse + base (low byte), and remembers both.
void CC2500_FollowTrim(CC2500Trim *trim, int16_t fine, int16_t coarse, int base);
// The same for members with only a fine trim: FSCTRL0 alone.
void CC2500_FollowFine(int16_t *fine, int16_t option);

// ---- Calibration per channel ----
// The synthesizer's calibration (FSCAL3, FSCAL2, FSCAL1) as the chip found it for one channel;
// restoring it makes a hop quick.
struct CC2500Cal {
    uint8_t fscal3, fscal2, fscal1;
};
// Idle, tune to channel, start calibrating. The result is read a while later.
void CC2500_StartCalibration(uint8_t channel);
void CC2500_ReadCalibration(CC2500Cal *cal);
// Idle, the stored calibration, then the channel.
void CC2500_TuneCalibrated(uint8_t channel, const CC2500Cal &cal);
// Calibrating a list of channels one timer call at a time, without waiting inside a call: each
// step stores the result of the channel the step before started (*index counts the channels
// started) and starts the next. Returns 0 from the step that stored the last one.
int CC2500_CalibrateStep(uint8_t *index, const uint8_t *channels, CC2500Cal *cal, uint8_t count);

// ---- Channel values ----
// An air format's scale: value x span / 10000 + centre (truncated toward zero), limited to lo..hi.
struct CC2500Scale {
    int32_t span;  // per 100 %
    int32_t centre;
    int32_t lo, hi;
};
int32_t CC2500_Scale(int32_t value, const CC2500Scale &scale);
// The model's output channel ch on that scale; the centre for a channel at or beyond the model's
// channel count or the protocol's max_channels.
int32_t CC2500_ChannelValue(unsigned ch, const CC2500Scale &scale, unsigned max_channels);

// count 12-bit values (count even) as their low bytes, then their high nibbles two to a byte (the
// first value of a pair in bits 0-3, the second in bits 4-7): 3 x count / 2 bytes.
void CC2500_PackNibbles(uint8_t *out, const uint16_t *values, unsigned count);

// ---- Receiving ----
// The receive FIFO's byte count (RXBYTES); when it is 1 to size, that many bytes into buffer.
// Returns the bytes read: 0 when nothing came (on the loop-back bus nothing ever does) or the
// count does not fit.
int CC2500_ReadReceived(uint8_t *buffer, int size);

// ---- Commands ----
// What a member does on a command. Every member: init and bind start it, deinit and reset stop the
// timer and reset the chip; the answers to the queries are its row's (PROTOCOL_RowAnswer).
struct CC2500Protocol {
    void (*init)(bool bind);  // init: false, bind: true (members that always bind ignore it)
    bool resets_telemetry;    // PROTO_CMD_RESET_TELEMETRY clears the FrSky decoders' totals
};
uintptr_t CC2500_Cmds(const CC2500Protocol &protocol, ProtoCmds cmd);
