/*
 * Rebuilds radio packets from the recorded bus traffic and decodes the payload formats that
 * protocols lay over the nRF24L01. A test boots a model with BootNrf24Model(), collects packets
 * with NrfSentDuring(), and passes their payloads to a decoder or compares them with bytes built
 * by the Air, Summed or Seal helpers. The XN297 functions share one keystream, taken from the
 * firmware's own encoder and indexed from the first address byte. Decoders return a partly filled
 * packet with its CRC not confirmed when the lengths don't fit.
 */
#include "support/nrf24.h"

#include "config/model.h"
#include "config/tx.h"
#include "host/stubs.h"
#include "protocol/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "support/protocol_run.h"

namespace orvane_test {

namespace {
// The XN297 whitening sequence, as the encoder XORs it into an all-zero packet.
std::vector<uint8_t> xn297_keystream() {
    const uint8_t zeros[32] = {};
    uint8_t out[40];
    // XOR with zeros leaves the whitening itself. The CRC is switched off, so the result covers a
    // 5-byte address and the longest payload.
    const uint8_t n = XN297_Encode(out, zeros, 5, zeros, XN297_MaxPayload(5), true, false);
    return std::vector<uint8_t>(out, out + n);
}

// The HS6200 data whitening, fixed by the chip.
const uint8_t hs6200_whitening[15] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC,
                                      0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

// The payload without the marker byte the emulation sends before a 3-byte address.
std::vector<uint8_t> air(const std::vector<uint8_t> &payload, int address_length) {
    if (address_length == 3 && !payload.empty() && payload[0] == 0x55) return std::vector<uint8_t>(payload.begin() + 1, payload.end());
    return payload;
}
}  // namespace

void FitNrf24Module() { Transmitter.module_enable_pin[NRF24L01] = {PORT_A, 1u << 3}; }

std::unique_ptr<Sim> BootNrf24Model(const std::string &card_dir, uint8_t protocol, const std::vector<int16_t> &options,
                                    uint32_t fixed_id, const std::function<void()> &more) {
    return BootWithModel(card_dir, [&](Sim &) {
        FitNrf24Module();
        CONFIG_ClearModelMixing();
        Model.protocol = protocol;
        Model.fixed_id = fixed_id;
        Model.tx_power = TXPOWER_150mW;
        for (size_t i = 0; i < options.size() && i < NUM_PROTO_OPTS; i++) Model.proto_opts[i] = options[i];
        // Runs last, so a test can override any of the settings made above.
        if (more) more();
    });
}

const char *RateName(NrfRate rate) {
    switch (rate) {
    case NrfRate::k250: return "250k";
    case NrfRate::M2: return "2M";
    default: return "1M";
    }
}

std::vector<NrfPacket> NrfPackets(const std::vector<BusFrame> &frames, size_t from) {
    std::vector<NrfPacket> out;
    // These are the chip's reset values, used for registers the firmware hasn't written: channel
    // 2, 2 Mbit/s, full power, 5-byte addresses of E7.
    uint8_t channel = 2, rf_setup = 0x0F, config = 0x08, aw = 3;
    std::vector<uint8_t> tx_addr(5, 0xE7);
    // Starts at frame 0 even when from is later, because registers set up earlier still apply to
    // the packets that are wanted.
    for (size_t i = 0; i < frames.size(); i++) {
        const BusFrame &f = frames[i];
        if (f.module != NRF24L01 || f.bytes.empty()) continue;
        const uint8_t cmd = f.bytes[0];
        const std::vector<uint8_t> data(f.bytes.begin() + 1, f.bytes.end());
        // A register write has 001 in its top three bits and the register number in the low five,
        // so command 0x25 sets the channel.
        if ((cmd & 0xE0) == NRF24L01_20_WRITE_REG && !data.empty()) {
            switch (cmd & 0x1F) {
            case NRF24L01_00_CONFIG: config = data[0]; break;
            case NRF24L01_03_SETUP_AW: aw = data[0]; break;
            case NRF24L01_05_RF_CH: channel = data[0]; break;
            case NRF24L01_06_RF_SETUP: rf_setup = data[0]; break;
            case NRF24L01_10_TX_ADDR: tx_addr = data; break;
            default: break;
            }
        } else if (cmd == NRF24L01_A0_TX_PAYLOAD && i >= from) {
            // The 250k bit takes precedence over the 2M bit. A setup of 0x27 gives 250k with power
            // 3, and 0x0F gives 2M with power 3. The width register holds the address length minus
            // 2.
            const NrfRate rate = rf_setup & 0x20 ? NrfRate::k250 : rf_setup & 0x08 ? NrfRate::M2 : NrfRate::M1;
            out.push_back({f.time_ms, channel, rate, static_cast<uint8_t>((rf_setup >> 1) & 3), config, tx_addr,
                           static_cast<uint8_t>(aw + 2), data});
        }
    }
    return out;
}

std::vector<NrfPacket> NrfSentDuring(Sim &sim, uint32_t ms) {
    const size_t from = sim.bus().size();
    sim.wait(ms);
    return NrfPackets(sim.bus(), from);
}

Xn297Packet DecodeXn297(const std::vector<uint8_t> &payload, int address_length, bool whitened) {
    Xn297Packet p;
    const std::vector<uint8_t> a = air(payload, address_length);
    // What remains after the address and two CRC bytes is data: 15 bytes with a 5-byte address
    // leave 8.
    const int length = static_cast<int>(a.size()) - address_length - 2;
    if (length < 0) return p;
    const std::vector<uint8_t> ks = xn297_keystream();
    auto key = [&](int i) { return whitened && i < static_cast<int>(ks.size()) ? ks[i] : 0; };
    p.address.resize(address_length);
    // The address travels last byte first and isn't bit-reversed; data bytes keep their order, but
    // have their bits reversed after the whitening is removed.
    for (int j = 0; j < address_length; j++) p.address[address_length - 1 - j] = a[j] ^ key(j);
    for (int k = 0; k < length; k++) p.data.push_back(bit_reverse(a[address_length + k] ^ key(address_length + k)));
    uint8_t again[40];
    // Encodes the decoded fields again and compares every byte, so the CRC needs no separate
    // calculation here.
    const uint8_t n = XN297_Encode(again, p.address.data(), static_cast<uint8_t>(address_length), p.data.data(),
                                   static_cast<uint8_t>(length), whitened, true);
    p.crc_ok = std::vector<uint8_t>(again, again + n) == a;
    return p;
}

std::vector<uint8_t> Xn297Air(const std::vector<uint8_t> &data, int address_length) {
    const std::vector<uint8_t> ks = xn297_keystream();
    std::vector<uint8_t> out;
    for (size_t i = 0; i < data.size(); i++) {
        // The whitening runs on from the address, so with a 5-byte address the first data byte
        // uses keystream byte 5.
        const size_t k = address_length + i;
        out.push_back(static_cast<uint8_t>(bit_reverse(data[i]) ^ (k < ks.size() ? ks[k] : 0)));
    }
    return out;
}

std::vector<uint8_t> Xn297EnhancedAir(const std::vector<uint8_t> &data, int address_length) {
    const std::vector<uint8_t> ks = xn297_keystream();
    const size_t n = data.size();
    // A 10-bit header (7 bits of length, 2 of packet number, 1 no-ack flag) pushes the data off
    // byte boundaries: each byte is split 6 bits and 2 bits. Packet number and flag stay 0 here.
    // The data must not be empty, and the n + 2 output bytes must fit in the keystream after the
    // address.
    std::vector<uint8_t> out = {static_cast<uint8_t>(n << 1), static_cast<uint8_t>(bit_reverse(data[0]) >> 2)};
    for (size_t k = 0; k + 1 < n; k++) out.push_back(static_cast<uint8_t>(bit_reverse(data[k]) << 6 | bit_reverse(data[k + 1]) >> 2));
    // Only the top two bits are data. In a sent packet the lower six start the CRC, so a
    // comparison has to leave them out.
    out.push_back(static_cast<uint8_t>(bit_reverse(data[n - 1]) << 6));
    for (size_t i = 0; i < out.size(); i++) out[i] ^= ks[address_length + i];
    return out;
}

Xn297Enhanced DecodeXn297Enhanced(const std::vector<uint8_t> &payload, int address_length, uint16_t crc_xor) {
    Xn297Enhanced p;
    const std::vector<uint8_t> a = air(payload, address_length);
    if (static_cast<int>(a.size()) < address_length + 4) return p;
    const std::vector<uint8_t> ks = xn297_keystream();
    std::vector<uint8_t> w(a.size());
    for (size_t i = 0; i < a.size(); i++) w[i] = a[i] ^ (i < ks.size() ? ks[i] : 0);
    p.address.resize(address_length);
    for (int j = 0; j < address_length; j++) p.address[address_length - 1 - j] = w[j];
    const int length = w[address_length] >> 1;
    p.packet_id = static_cast<uint8_t>((w[address_length] & 1) << 1 | w[address_length + 1] >> 7);
    p.no_ack = w[address_length + 1] & 0x40;
    // The index of the byte shared by the last two data bits and the first six CRC bits; two more
    // CRC bytes follow it.
    const int last = address_length + 1 + length;
    if (last + 2 >= static_cast<int>(a.size())) return p;
    for (int k = 0; k < length; k++)
        p.data.push_back(bit_reverse(static_cast<uint8_t>(w[address_length + 1 + k] << 2 | w[address_length + 2 + k] >> 6)));
    uint16_t crc = 0xB5D2;
    // The CRC runs over the bytes as sent, still whitened, and ends after the two data bits of the
    // shared byte.
    for (int i = 0; i < last; i++) crc = crc16_update(crc, a[i], 8);
    crc = crc16_update(crc, a[last] & 0xC0, 2);
    crc ^= crc_xor;
    // The CRC is cut into 6, 8 and 2 bits and isn't whitened: 0xABCD appears as 0x2A in the low
    // bits of the shared byte, then 0xF3, then 0x40.
    p.crc_ok = (a[last] & 0x3F) == crc >> 10 && a[last + 1] == static_cast<uint8_t>(crc >> 2) &&
               a[last + 2] == static_cast<uint8_t>(crc << 6) && static_cast<int>(a.size()) == last + 3;
    return p;
}

Hs6200Packet DecodeHs6200(const std::vector<uint8_t> &payload, int address_length) {
    Hs6200Packet p;
    // The two bytes after the address are skipped and stay out of the CRC. The control byte holds
    // the length above a 2-bit packet number: 0x22 means 8 bytes, number 2.
    const int control = address_length + 2;
    if (static_cast<int>(payload.size()) < control + 4) return p;
    for (int i = address_length - 1; i >= 0; i--) p.address.push_back(payload[i]);
    const int length = payload[control] >> 2;
    p.packet_id = payload[control] & 3;
    // Checked before any data is read: 15 is the size of the whitening table, and the total must
    // match exactly.
    if (length > 15 || control + length + 4 != static_cast<int>(payload.size())) return p;
    // One flag bit precedes the data, so each byte takes 7 bits from one payload byte and 1 from
    // the next.
    for (int k = 0; k < length; k++)
        p.data.push_back(static_cast<uint8_t>((payload[control + 1 + k] << 1 | payload[control + 2 + k] >> 7) ^ hs6200_whitening[k]));
    // The CRC starts over the address as sent, last address byte first.
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < address_length; i++) crc = crc16_update(crc, payload[i], 8);
    for (int i = control; i <= control + length; i++) crc = crc16_update(crc, payload[i], 8);
    const int last = control + 1 + length;
    crc = crc16_update(crc, payload[last] & 0x80, 1);
    const uint8_t hi = static_cast<uint8_t>(crc >> 8), lo = static_cast<uint8_t>(crc);
    // The CRC follows the last data bit as 7, 8 and 1 bits, so 0xABCD is sent as 0x55, 0xE6, 0x80.
    // The flag bit before the data must also be set.
    p.crc_ok = (payload[control + 1] & 0x80) && (payload[last] & 0x7F) == hi >> 1 &&
               payload[last + 1] == static_cast<uint8_t>(hi << 7 | lo >> 1) && payload[last + 2] == static_cast<uint8_t>(lo << 7);
    return p;
}

std::vector<uint8_t> Summed(std::vector<uint8_t> bytes, size_t size) {
    // Pads with zeros or cuts to leave room for the sum, so size must be at least 1. F0 20 with
    // size 4 becomes F0 20 00 10, the sum being kept modulo 256.
    bytes.resize(size - 1);
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    bytes.push_back(sum);
    return bytes;
}

std::vector<uint8_t> LinkId(int n) { return std::vector<uint8_t>(nrf24.link.id, nrf24.link.id + n); }

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace {
const uint8_t ncc1701_cipher[14] = {0x3B, 0xC1, 0x5E, 0x92, 0x07, 0xA4, 0x6D, 0xF8, 0x21, 0x9C, 0x45, 0xE3, 0x70, 0x1F};
}

std::vector<uint8_t> Ncc1701Seal(std::vector<uint8_t> body) {
    body.resize(14);
    uint16_t crc = 0x3E1A;
    // Enciphers each byte in place before it enters the CRC, so the checksum covers the enciphered
    // bytes. The result is always 16 bytes, CRC high byte first.
    for (int i = 0; i < 14; i++) crc = crc16_update(crc, body[i] ^= ncc1701_cipher[i], 8);
    body.push_back(static_cast<uint8_t>(crc >> 8));
    body.push_back(static_cast<uint8_t>(crc));
    return body;
}

std::vector<uint8_t> Ncc1701Open(std::vector<uint8_t> packet) {
    // XOR with the same table undoes the cipher. Bytes from the 15th on, where the CRC sits, are
    // left alone and not checked.
    for (size_t i = 0; i < 14 && i < packet.size(); i++) packet[i] ^= ncc1701_cipher[i];
    return packet;
}

}  // namespace orvane_test
