// The nRF24L01 side of the radio bus as a test sees it: the payloads a protocol writes, each with
// the chip's settings at that moment (channel, rate, addresses), and receivers for the XN297 and
// HS6200 air formats built into those payloads.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/radio.h"
#include "support/sim.h"

namespace orvane_test {

// Fits the nRF24L01 module (as hardware.ini's enable-NRF24L01=A3 does); call before the firmware
// detects the modules.
void FitNrf24Module();

// Boots the firmware on the card with the nRF24L01 fitted and a model on the protocol: cleared
// mixing, the options, the fixed id, 150 mW; more adds further settings.
std::unique_ptr<Sim> BootNrf24Model(const std::string &card_dir, uint8_t protocol, const std::vector<int16_t> &options,
                                    uint32_t fixed_id, const std::function<void()> &more = nullptr);

enum class NrfRate { k250, M1, M2 };

struct NrfPacket {
    uint32_t time;
    uint8_t channel;  // [RF_CH]
    NrfRate rate;     // from [RF_SETUP]
    uint8_t power;    // level 0-3 from [RF_SETUP]
    uint8_t config;   // [CONFIG]
    std::vector<uint8_t> tx_addr;  // [TX_ADDR] as last written
    uint8_t address_width;         // [SETUP_AW] + 2
    std::vector<uint8_t> bytes;    // the payload
};

// The payloads among the module-3 frames from frames[from] on, with the register state each went
// out under (followed from the first frame; registers start as after power-up: channel 2, 2 Mbps,
// 5-byte address).
std::vector<NrfPacket> NrfPackets(const std::vector<BusFrame> &frames, size_t from = 0);
// Lets ms of virtual time pass and returns the payloads sent meanwhile.
std::vector<NrfPacket> NrfSentDuring(Sim &sim, uint32_t ms);

const char *RateName(NrfRate rate);

// An XN297 packet as a receiver with the right address length and whitening sees it.
struct Xn297Packet {
    bool crc_ok = false;
    std::vector<uint8_t> address;  // as the protocol gave it (first byte first)
    std::vector<uint8_t> data;
};
Xn297Packet DecodeXn297(const std::vector<uint8_t> &payload, int address_length, bool whitened = true);

// What the chip hands over for an XN297 packet with this data (after an address of address_length
// bytes, whitened): the bytes XN297_ReadPayload reads.
std::vector<uint8_t> Xn297Air(const std::vector<uint8_t> &data, int address_length);

// The bytes XN297_ReadEnhancedPayload reads for an enhanced packet with this data (packet id 0),
// after an address of address_length bytes, whitened.
std::vector<uint8_t> Xn297EnhancedAir(const std::vector<uint8_t> &data, int address_length);

// An HS6200 packet: address, packet id, data and whether the CRC holds.
struct Hs6200Packet {
    bool crc_ok = false;
    std::vector<uint8_t> address;
    uint8_t packet_id = 0;
    std::vector<uint8_t> data;
};
Hs6200Packet DecodeHs6200(const std::vector<uint8_t> &payload, int address_length);

// An XN297 enhanced packet: its packet id, no-acknowledge bit, data and whether the CRC (XORed with
// crc_xor) holds.
struct Xn297Enhanced {
    bool crc_ok = false;
    std::vector<uint8_t> address;
    uint8_t packet_id = 0;
    bool no_ack = false;
    std::vector<uint8_t> data;
};
Xn297Enhanced DecodeXn297Enhanced(const std::vector<uint8_t> &payload, int address_length, uint16_t crc_xor);

// Receivers' answers: bytes padded to size - 1 and followed by their sum; the running member's
// transmitter id (its first n bytes); two runs of bytes one after the other.
std::vector<uint8_t> Summed(std::vector<uint8_t> bytes, size_t size);
std::vector<uint8_t> LinkId(int n);
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b);
// NCC1701's packets: a 14-byte body XORed with its table, then a CRC-16 from 0x3E1A of the result
// (high byte first); and the body of such a packet deciphered (the CRC left as it is).
std::vector<uint8_t> Ncc1701Seal(std::vector<uint8_t> body);
std::vector<uint8_t> Ncc1701Open(std::vector<uint8_t> packet);

}  // namespace orvane_test
