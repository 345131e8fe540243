// Two-way FrSky's hop table and return link, for the tests and the fuzz target (the protocol's
// entry point, FRSKY2WAY_Cmds, is in protocol_cmds.h).
#pragma once

#include <stdint.h>

constexpr int FRSKY2WAY_PACKET_LEN = 18;  // bind and data packets
constexpr int FRSKY2WAY_MAX_RECEIVED = 39;  // the longest return packet read from the chip

// CC2500 channel of hop index idx (0-49): idx x 30 mod 235, one higher for 3, 23 and 47; 0 above 47.
uint8_t FRSKY2WAY_ChanNum(uint8_t idx);
// Checks a return packet as read from the chip (length byte, transmitter id, status bytes with
// the CRC-good flag) and decodes it: voltages, signal values and the hub stream, in sequence.
void FRSKY2WAY_ParseTelemetry(const uint8_t *packet, int length);
