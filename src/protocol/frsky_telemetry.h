// Telemetry decoders of the FrSky receivers, into the FrSky family of the telemetry record: the
// sensor hub's data frames and their byte stream (two-way FrSky, and FrSky X inside S.Port), the
// S.Port byte stream (FrSky X), and the link's signal values that the CC2500 appends to every
// packet it receives (both, and Hitec). The decoders keep their state here (remembered halves of
// values, GPS parts, cells, the discharge integral, the stream parsers); only one protocol runs at
// a time, so one set serves all.
//
// Every value is written with its id marked updated; altitude also sets the model's ground level
// (Model.ground_level) from its first reading.
#pragma once

#include <stdint.h>

// The decoders' state back to its start; a protocol calls it when it starts (the manager has just
// cleared the telemetry record).
void FRSKY_TelemetryStart(void);
// PROTO_CMD_RESET_TELEMETRY of the FrSky protocols: ground level and discharged capacity back to
// 0, "MinCell" to its maximum.
void FRSKY_ResetTelemetry(void);
// A value of the FrSky family, or a GPS field, written and marked updated.
void FRSKY_SetValue(uint8_t id, int32_t value);
void FRSKY_SetGps(int32_t &field, uint8_t id, int32_t value);
// "Alt": an altitude in centimetres, relative to the ground level, which the first one sets.
void FRSKY_SetAltitude(int32_t altitude);

// ---- Sensor hub ----------------------------------------------------------------------------------
// One hub data frame: data id (ids above 0x3B are ignored) and its 16-bit value. Values in two
// halves (altitude 0x10 then 0x21, voltage 0x3A then 0x3B) count only when the first half came
// right before.
void FRSKY_ProcessHubPacket(uint8_t id, uint16_t value);

// One byte of the hub stream: frames of 0x5E, data id (below 64), value low and high byte, 0x5E
// (which also opens the next frame); 0x5D escapes the next byte (XOR 0x60). Each complete frame
// goes to FRSKY_ProcessHubPacket.
void FRSKY_ParseHubStream(uint8_t byte);
// The hub stream parser back to waiting for 0x5E (bytes were lost).
void FRSKY_ResetHubStream(void);

// ---- Link -----------------------------------------------------------------------------------------
// The two status bytes the CC2500 appends to a received packet: its RSSI (signed, half dB steps)
// and the link quality with the CRC-good flag in bit 7. "LRSSI" = RSSI / 2 - 70, "LQI" = bits 0-6.
void FRSKY_SetLinkQuality(uint8_t rssi, uint8_t lqi);

// GPS date and time into the record's packed time field, marked updated.
void FRSKY_SetGpsTime(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second);

// ---- S.Port --------------------------------------------------------------------------------------
constexpr int FRSKY_SPORT_FRAME_LEN = 8;  // physical id, 0x10, application id (2), value (4)

// A2 voltage (application id 0xF103) scaling of the S.Port decoder: value x 132 x gain / 10000.
constexpr int32_t FRSKY_A2_GAIN_DEFAULT = 100;

// One byte of the S.Port stream: 0x7E starts a frame, 0x7D escapes the next byte (XOR 0x20);
// each complete frame is decoded by FRSKY_ProcessSportPacket.
void FRSKY_ParseSportStream(uint8_t byte, int32_t a2_gain);
// The stream parser back to waiting for a frame (the link was reset).
void FRSKY_ResetSportStream(void);
// One S.Port frame (FRSKY_SPORT_FRAME_LEN bytes; ignored unless byte 1 is 0x10). Application ids
// below 0x100 carry hub data.
void FRSKY_ProcessSportPacket(const uint8_t *frame, int32_t a2_gain);
