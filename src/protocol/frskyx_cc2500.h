// FrSky X's return link, for the tests and the fuzz target that feed it packets of their own (the
// protocol's entry point, FRSKYX_Cmds, is in protocol_cmds.h).
#pragma once

#include <stdint.h>

constexpr int FRSKYX_RETURN_LEN = 17;  // a return packet as the chip delivers it, status bytes included

// The CRC of FrSky X frames: CRC-16/KERMIT's table used most significant byte first, from 0.
uint16_t FRSKYX_Crc(const uint8_t *data, int length);
// Checks a return packet (length, type, transmitter id, CRC) and decodes what it carries: the
// receiver's RSSI or A1 voltage, LQI and RSSI of the link, and its S.Port bytes, in sequence.
void FRSKYX_CheckTelemetry(const uint8_t *packet, int length);
