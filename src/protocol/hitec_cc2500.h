// Hitec's return link, for the tests and the fuzz target (the protocol's entry point, Hitec_Cmds,
// is in protocol_cmds.h).
#pragma once

#include <stdint.h>

constexpr int HITEC_RETURN_LEN = 15;  // a return packet as read, with the chip's two status bytes

// Checks a return packet as read from the chip (length byte 12, transmitter id, CRC-good flag)
// and decodes it: while binding, an answer to the bind phase; else a telemetry page.
void HITEC_CheckTelemetry(const uint8_t *packet, int length);
