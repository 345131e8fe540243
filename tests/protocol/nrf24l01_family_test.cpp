// Every member of the nRF24L01 family on the whole firmware, from one table: binding and one data
// packet for a model with known channel values, checked against what the member's row states
// (air format, rate, payload size, bind count and channel, data rhythm and hop channels).
#include <stdio.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "mixer/inputs.h"
#include "protocol/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol.h"
#include "support/model_builder.h"
#include "support/nrf24.h"
#include "support/protocol_run.h"

namespace {

using namespace orvane_test;

constexpr int NRF = NRF24L01;

// Lies outside the chip's channels (0 to 125), so it cannot clash with a real bind channel.
constexpr uint8_t ON_HOPS = 0xFF;

// Picks the decoder in decoded(). The two plain XN297 values share one decoder and differ only in
// whether it removes the whitening.
enum class Air { Plain, Xn297, Xn297Unwhitened, Xn297Enhanced, Hs6200 };

// Known channel values: +50 %, -25 %, +100 %, 0, then channel 5 on, 6 off, 7 on, the rest 0.
const int8_t channel_percent[8] = {50, -25, 100, 0, 100, -100, 100, 0};

// The rows below fill this by position, so the order of the fields is part of the table. A new
// field belongs at the end with a default value, or the existing rows shift into the wrong fields.
struct Member {
    const char *name;
    uint8_t protocol;
    std::vector<int16_t> options;
    bool ask_to_bind;  // binding only when asked (PROTOCOL_Bind after the start)
    Air air;
    uint8_t address_length;
    NrfRate bind_rate, data_rate;
    uint8_t bind_size, data_size;  // bytes the member builds (before the emulation's framing)
    // Must match exactly. 0 means that the row expects no packet to go out while binding is on.
    int bind_packets;
    uint8_t bind_channel;  // of the first bind packet, or ON_HOPS: the first data channel
    uint32_t bind_gap;     // between bind packets
    uint32_t data_gap;     // between data packets
    // Counted as distinct channels over two full rounds; the order in which they come is not
    // checked.
    int hops;              // data channels
    int per_channel;       // data packets on each
    // The first data packet: hex bytes; i0-i4 stand for the transmitter id's bytes, S for the sum
    // and X for the XOR of the bytes before, * for any byte.
    std::string data;
    // Only lengthens the time that run() waits; the moment of the first packet is not compared
    // with it.
    uint32_t first_delay = 500;
    // Skipped by position from the first packet sent, before repeats are looked at. A row that
    // uses this together with repeats needs a multiple of repeats here, or packets are paired with
    // the wrong copy.
    int first_packets = 0;  // packets before binding proper (not counted as bind packets)
    int repeats = 1;        // each packet goes out this many times in a row
    // The receiver's part, set up once the member has started.
    std::function<void(Sim &)> answers = nullptr;
    // Undoes a member's own enciphering of its data.
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> decipher = nullptr;
    // Bugs3Mini, for example, has 4840 and 6840: 4840 from packet 0 to 1, 6840 from 1 to 2, then
    // 4840 again. 0 means that the gaps do not alternate.
    uint32_t data_gap_alt = 0;    // gaps alternate: data_gap after the first packet, this after the second
    // LOLI, for example, leaves 18000 after its configuration packet and 20000 between the packets
    // that follow. 0 means no special first gap.
    uint32_t first_data_gap = 0;  // the first gap, when it differs
};

// GoogleTest finds this by name when it prints a parameter. Without it a failing row would be
// shown as a dump of the struct's bytes.
void PrintTo(const Member &m, std::ostream *os) { *os << m.name; }

// What one member sent, sorted into the binding and the data phase.
struct Traffic {
    // Both in the order of sending, with one entry for each group of repeats, so the gaps measured
    // on them run from group to group.
    std::vector<NrfPacket> bind, data;
};

// Strips the emulated chip's framing and reports through ok whether its checksum held. Plain
// packets are returned as they are with ok left true, so for them the checksum expectations in the
// test prove nothing.
std::vector<uint8_t> decoded(const Member &m, const NrfPacket &p, bool *ok) {
    *ok = true;
    switch (m.air) {
    case Air::Xn297:
    case Air::Xn297Unwhitened: {
        const Xn297Packet x = DecodeXn297(p.bytes, m.address_length, m.air == Air::Xn297);
        *ok = x.crc_ok;
        return x.data;
    }
    case Air::Xn297Enhanced: {
        // The checksum constant comes from the running member's link state, so this decodes
        // correctly only while that member is still the one loaded.
        const Xn297Enhanced x = DecodeXn297Enhanced(p.bytes, m.address_length, nrf24.link.crc_xor);
        *ok = x.crc_ok;
        return x.data;
    }
    case Air::Hs6200: {
        const Hs6200Packet x = DecodeHs6200(p.bytes, m.address_length);
        *ok = x.crc_ok;
        return x.data;
    }
    default: return p.bytes;
    }
}

// The expected bytes of a template, given the bytes actually sent (for the wildcards). CRC stands
// for two bytes, a CRC-16 from 0xFFFF of the bytes before, high byte first.
std::string expand(const std::string &pattern, const std::vector<uint8_t> &sent) {
    std::istringstream in(pattern);
    std::string token;
    std::vector<uint8_t> out;
    while (in >> token) {
        uint8_t b;
        // The id is read from the link state after the run, so the rows need not know which id the
        // member derived. The digit is not range checked; the rows use 0 to 4.
        if (token.size() == 2 && token[0] == 'i') b = nrf24.link.id[token[1] - '0'];
        else if (token == "S" || token == "X") {
            b = 0;
            // The sum wraps at 8 bits. For YD717, FF 7F 5F BF 40 40 40 05 add up to 0x361, so S
            // becomes 61.
            for (uint8_t v : out) b = token == "S" ? static_cast<uint8_t>(b + v) : b ^ v;
        } else if (token == "CRC") {
            uint16_t crc = 0xFFFF;
            for (uint8_t v : out) crc = crc16_update(crc, v, 8);
            // Only the high byte is stored here. The low byte goes into b and is stored by the
            // push shared by all tokens.
            out.push_back(static_cast<uint8_t>(crc >> 8));
            b = static_cast<uint8_t>(crc);
        } else if (token == "*") b = out.size() < sent.size() ? sent[out.size()] : 0;
        else b = static_cast<uint8_t>(strtoul(token.c_str(), nullptr, 16));
        out.push_back(b);
    }
    return Hex(out);
}

// The stick bytes follow from channel_percent. Where -100 to +100 % maps to 00 to FF, +50, -25,
// +100 and 0 % give BF, 5F, FF and 7F. Where it maps to 1000 to 2000, they give 1750, 1375, 2000
// and 1500, which are 06D6, 055F, 07D0 and 05DC, sent with either byte first. Rows differ in the
// order of the sticks and in the direction of some.
const Member members[] = {
    {"V202", PROTOCOL_V202, {0, 1, 0}, false, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 16, 16, 10, ON_HOPS, 4000, 4000, 4, 1,
     "FF 00 9F 3F 40 40 40 i0 i1 i2 i3 00 00 00 05 S"},
    {"V202 250kbps JXD-506, bound when asked", PROTOCOL_V202, {1, 0, 1}, true, Air::Plain, 5, NrfRate::k250, NrfRate::k250,
     16, 16, 10, ON_HOPS, 4000, 4000, 4, 1, "FF 00 9F 3F 40 40 40 i0 i1 i2 i3 05 00 00 40 S"},
    {"HiSky", PROTOCOL_HISKY, {0}, true, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 10, 10, 5, 81, 900, 900, 20, 1,
     "BF 5F FF 7F FF 00 FF i0 i1 S"},
    {"HiSky HK310", PROTOCOL_HISKY, {1}, true, Air::Plain, 5, NrfRate::k250, NrfRate::k250, 10, 10, 5, 81, 900, 900, 20, 1,
     "D6 06 D0 07 D0 07 00 i0 i1 S"},
    {"YD717 without acknowledges", PROTOCOL_YD717, {0, 1}, false, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 9, 9, 20, 0x3C,
     500, 1000, 1, 1, "FF 7F 5F BF 40 40 40 05 S"},
    {"YD717 XinXun", PROTOCOL_YD717, {2, 1}, false, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 8, 8, 20, 0x3C, 500, 1000, 1,
     1, "FF 7F 5F BF 40 40 05 S"},
    {"SymaX", PROTOCOL_SYMAX, {0}, false, Air::Plain, 5, NrfRate::k250, NrfRate::k250, 10, 10, 5, 0x4B, 4000, 4000, 4, 2,
     "FF 9F 00 3F 40 E7 00 0F 00 *", 500, 1},
    {"H377", PROTOCOL_H377, {}, true, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 10, 10, 5, 81, 900, 900, 20, 1,
     "BF 5F FF 7F FF 00 i0 i1 i2 X"},
    {"KN", PROTOCOL_KN, {1, 0, 0, 0}, false, Air::Plain, 5, NrfRate::M2, NrfRate::M2, 16, 16, 20, ON_HOPS, 1000, 1500, 4, 1,
     "02 FF 01 7F 03 FF 01 FF 40 40 40 05 00 i0 i1 S"},
    {"KN Feilun 1Mbps DynTrim", PROTOCOL_KN, {1, 1, 1, 1}, false, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 16, 16, 20, ON_HOPS,
     1000, 1000, 4, 1, "02 FF 01 7F 03 FF 01 FF 38 60 40 05 01 i0 i1 S"},
    {"ESky150", PROTOCOL_ESKY150, {1}, false, Air::Plain, 4, NrfRate::M2, NrfRate::M2, 15, 15, 5, 2, 2000, 4800, 2, 1,
     "06 D6 05 5F 07 D0 05 DC 07 D0 03 E8 07 D0 S"},
    {"ESky, bound from the start", PROTOCOL_ESKY, {}, false, Air::Plain, 4, NrfRate::M1, NrfRate::M1, 13, 13, 0, 2, 3333,
     3333, 2, 1, "06 D6 05 5F 07 D0 05 DC 07 D0 03 E8 S", 50000},
    {"BlueFly", PROTOCOL_BLUEFLY, {}, true, Air::Plain, 5, NrfRate::k250, NrfRate::k250, 12, 12, 5, 81, 700, 700, 15, 1,
     "BF 5F FF 7F FF 00 i0 i1 i2 i3 00 S"},
    {"CX10 Green", PROTOCOL_CX10, {0}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 15, 15, 4, 2, 1316, 1316, 4, 1,
     "55 i0 i1 i2 i3 D6 06 5F 05 D0 07 DC 05 12 00"},
    {"CX10 Blue-A, bound by the receiver's answer", PROTOCOL_CX10, {1}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 19,
     19, 1, 2, 6000, 6000, 4, 1, "55 i0 i1 i2 i3 A1 B2 C3 D4 D6 06 5F 05 D0 07 DC 05 12 00", 500, 0, 1,
     [](Sim &s) {
         // The answer has to repeat the transmitter's id, which exists only once the member has
         // started. A1 B2 C3 D4 come back after the id in this row's data template, which shows
         // that the member took them from the answer.
         std::vector<uint8_t> a = {0xAA, nrf24.link.id[0], nrf24.link.id[1], nrf24.link.id[2], nrf24.link.id[3], 0xA1, 0xB2, 0xC3, 0xD4};
         // Filled with zeros to 19 bytes, the packet size of this row.
         a.resize(19);
         // Queued in its on-air form, because the member receives raw bytes and has to undo the
         // XN297 framing itself.
         s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Xn297Air(a, 5));
     }},
    {"CG023", PROTOCOL_CG023, {0, 0}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 15, 15, 20, 45, 8200, 8200, 1, 1,
     "55 i0 i1 00 00 FF 00 9F 3F 40 40 40 05 00 S"},
    {"CG023 YD-829 Dyn Trims", PROTOCOL_CG023, {1, 1}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 15, 15, 20, 45, 4100,
     4100, 1, 1, "55 i0 i1 00 00 FF 00 9F 3F 40 38 50 05 01 S"},
    {"HonTai", PROTOCOL_HONTAI, {0}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 12, 12, 20, 5, 150, 150, 3, 1,
     "05 FF BF 5F 7F 20 20 20 00 i0 CRC"},
    {"HonTai JJRCX1", PROTOCOL_HONTAI, {1}, false, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 12, 12, 20, 5, 150, 150, 3, 1,
     "05 FF BF 5F 7F 20 20 20 00 i0 CRC"},
    {"HonTai FQ777-951", PROTOCOL_HONTAI, {2}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 10, 10, 20, 5, 150, 150, 3, 1,
     "05 FF BF 5F 7F 20 00 i0 CRC"},
    {"H8-3D", PROTOCOL_H8_3D, {0}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 20, 20, 10, ON_HOPS, 1800, 1800, 4, 1,
     "13 i0 i1 i2 i3 00 00 00 00 FF 00 9F 3F 20 20 20 05 00 00 S"},
    {"H8-3D H20H", PROTOCOL_H8_3D, {1}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 20, 20, 10, ON_HOPS, 9340, 9340, 4, 1,
     "13 i0 i1 i2 i3 00 00 00 00 FF 00 9F 3F 20 20 20 05 01 00 S"},
    {"MJXq", PROTOCOL_MJXQ, {0}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 16, 16, 20, 0x36, 150, 150, 4, 2,
     "FF 00 9F 3F 40 40 40 i0 i1 05 00 00 00 00 00 S"},
    {"MJXq E010", PROTOCOL_MJXQ, {5}, false, Air::Xn297, 5, NrfRate::k250, NrfRate::k250, 16, 16, 20, 0x36, 150, 150, 4, 2,
     "FF 00 9F 3F 40 40 40 i0 i1 05 00 00 00 00 05 S"},
    {"MT99XX", PROTOCOL_MT99XX, {0}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 9, 9, 20, 0x32, 3125, 3125, 4, 1,
     "FF 7F 5F BF 20 05 00 i0 S"},
    {"MT99XX LS114", PROTOCOL_MT99XX, {3}, false, Air::Xn297, 5, NrfRate::k250, NrfRate::k250, 9, 9, 20, 0x32, 2460, 2460, 4,
     1, "FF 7F 5F BF 20 05 03 i0 S"},
    {"FQ777", PROTOCOL_FQ777, {0}, false, Air::Plain, 5, NrfRate::k250, NrfRate::k250, 8, 8, 20, 0x4D, 2000, 2000, 4, 1,
     "FF DF F5 FE FF 05 i0 S", 500, 0, 1, nullptr,
     [](std::vector<uint8_t> p) {
         const uint8_t table[8] = {0x4E, 0x13, 0xA9, 0x6C, 0xD5, 0x27, 0x8B, 0xF0};
         // XOR undoes itself, so applying the table once more gives back the plain bytes. Nothing
         // beyond the eighth byte is touched.
         for (size_t i = 0; i < p.size() && i < 8; i++) p[i] ^= table[i];
         return p;
     }},
    {"Q303", PROTOCOL_Q303, {0}, false, Air::Xn297Unwhitened, 5, NrfRate::k250, NrfRate::k250, 10, 10, 4, 2, 1500, 1500, 4,
     1, "FF 7F 5F BF 80 80 80 05 00 S"},
    {"Q303 CX35", PROTOCOL_Q303, {1}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 11, 11, 4, 2, 3000, 3000, 16, 1,
     "FF 7F 5F BF 80 80 80 05 00 01 S"},
    {"DM002", PROTOCOL_DM002, {}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 12, 12, 20, 39, 6100, 6100, 4, 1,
     "55 FF 7F 5F BF 40 40 40 05 00 i0 S"},
    {"E012", PROTOCOL_E012, {}, false, Air::Hs6200, 5, NrfRate::M1, NrfRate::M1, 15, 15, 4, 60, 4525, 4525, 4, 1,
     "A5 i0 i1 FF 7F 5F BF 80 80 80 05 00 00 00 S", 500, 0, 2},
    {"E015", PROTOCOL_E015, {}, false, Air::Hs6200, 5, NrfRate::M1, NrfRate::M1, 9, 10, 4, 45, 4500, 4500, 1, 1,
     "FF 7F 5F BF 05 00 i0 i1 00 S"},
    {"V911S, bound when asked", PROTOCOL_V911S, {}, true, Air::Xn297, 5, NrfRate::k250, NrfRate::k250, 16, 16, 20, ON_HOPS, 300,
     100, 4, 1, "00 i0 i1 i2 i3 i4 FF 03 FF 02 7F 01 FF 01 01 S", 100},
    {"GD00X", PROTOCOL_GD00X, {}, false, Air::Xn297, 5, NrfRate::k250, NrfRate::k250, 15, 15, 20, 0x2C, 100, 100, 4, 1,
     "i0 i1 i2 i3 D6 06 5F 05 D0 07 DC 05 01 00 S"},
    {"E016H", PROTOCOL_E016H, {}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 10, 10, 4, 80, 4080, 4080, 4, 1,
     "05 FF BF 5F 7F i0 i1 80 00 S"},
    {"V761", PROTOCOL_V761, {}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 8, 8, 4, ON_HOPS, 15730, 7060, 3, 1,
     "FF 7F 5F BF 01 i0 i1 S"},
    {"HM830, bound by the receiver's answer", PROTOCOL_HM830, {}, false, Air::Plain, 5, NrfRate::M1, NrfRate::M1, 7, 7, 1,
     0x32, 14000, 20000, 2, 1, "BF 5F FF 7F 01 i0 S", 50000, 0, 1,
     [](Sim &s) { s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Summed(Concat(LinkId(5), {0xA5}), 7)); }},
    {"FY326, bound by the receiver's answer", PROTOCOL_FY326, {0, 0}, false, Air::Plain, 5, NrfRate::k250, NrfRate::k250,
     15, 15, 1, 0x17, 300, 1500, 5, 1, "FF BF 5F 7F 20 20 20 05 40 i0 i1 i2 i3 i4 S", 500, 0, 1,
     [](Sim &s) { s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Summed(Concat(LinkId(5), {0x5A}), 15)); }},
    {"FY326 FY319 listening first, Expert off", PROTOCOL_FY326, {1, 1}, false, Air::Plain, 5, NrfRate::k250,
     NrfRate::k250, 15, 15, 0, 0x17, 300, 1500, 5, 1, "FF BF 5F 7F 20 20 20 05 00 i0 i1 i2 i3 i4 S", 500, 0, 1,
     [](Sim &s) { s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Summed(Concat(LinkId(5), {0x5A}), 15)); }},
    {"Bayang", PROTOCOL_BAYANG, {0, 0, 0}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 15, 15, 10, 0, 1800, 900, 4, 1,
     "A5 05 00 02 FF 01 7F 03 FF 01 FF 00 00 00 S"},
    {"Bayang telemetry, analog aux", PROTOCOL_BAYANG, {1, 0, 1}, false, Air::Xn297, 5, NrfRate::M1, NrfRate::M1, 15, 15,
     10, 0, 1800, 900, 4, 1, "A5 05 00 02 FF 01 7F 03 FF 01 FF 7F 7F 80 S"},
    {"GW008, bound by the receiver's answer", PROTOCOL_GW008, {}, false, Air::Xn297Enhanced, 5, NrfRate::M1, NrfRate::M1,
     15, 15, 1, 0x2D, 5300, 2400, 4, 1, "00 i0 i1 i2 i3 FF BF 5F 7F 01 00 00 00 00 S", 500, 0, 1,
     [](Sim &s) {
         std::vector<uint8_t> a = LinkId(4);
         // Zeros fill the answer up to the 15 bytes of this row's packets.
         a.resize(15);
         s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Xn297EnhancedAir(a, 5));
     }},
    {"iNAV, bound by an acknowledgement", PROTOCOL_INAV, {1, 0, 0}, false, Air::Plain, 5, NrfRate::k250, NrfRate::k250, 16,
     16, 4, 0x4C, 4000, 4000, 4, 1, "01 D6 06 5F 05 D0 07 DC 05 FF 00 FF 7F 7F 7F 7F", 500, 0, 1,
     [](Sim &s) { s.radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS); }},
    {"Bugs3Mini, bound by the receiver's answer", PROTOCOL_BUGS3MINI, {0, 0}, true, Air::Xn297, 5, NrfRate::M1,
     NrfRate::M1, 24, 24, 1, 0x1D, 2000, 4840, 4, 1,
     "95 34 12 i0 i1 EE 02 77 01 E8 03 F4 01 05 00 00 00 00 00 00 00 00 CRC", 500, 0, 1,
     [](Sim &s) {
         // 34 12 is the receiver's part of the answer. It returns right after the 95 in the data
         // template, ahead of the transmitter's i0 i1.
         const std::vector<uint8_t> a = Summed(Concat(Concat({0xB1}, LinkId(2)), {0x34, 0x12}), 24);
         s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Xn297Air(a, 5));
     },
     nullptr, 6840},
    {"NCC1701, bound by the receiver's answer", PROTOCOL_NCC1701, {}, false, Air::Plain, 5, NrfRate::k250, NrfRate::k250,
     16, 16, 1, 0x2A, 3000, 10333, 4, 1, "DD 11 22 33 44 D6 06 5F 05 D0 07 DC 05 01 * *", 1000, 0, 1,
     [](Sim &s) {
         // 11 22 33 44 stand for the receiver's id. The data template expects them after DD, so a
         // member that ignored the answer would fail there.
         const std::vector<uint8_t> body = Concat(Concat({0xBC}, LinkId(4)), {0x11, 0x22, 0x33, 0x44});
         s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Ncc1701Seal(body));
     },
     Ncc1701Open},
    {"LOLI, bound by the receiver's answer; the configuration first", PROTOCOL_LOLI, {}, true, Air::Plain, 5,
     NrfRate::k250, NrfRate::k250, 11, 11, 1, 0x26, 3000, 20000, 4, 1, "C0 00 00 00 00 00 00 00 00 i0 S", 500, 0, 1,
     [](Sim &s) { s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Summed(Concat({0xB0}, LinkId(5)), 11)); },
     nullptr, 0, 18000},
    {"ASSAN, bound at the receiver's request", PROTOCOL_ASSAN, {}, true, Air::Plain, 4, NrfRate::M1, NrfRate::k250, 20, 20,
     20, 3, 2000, 2000, 2, 1, "i0 i1 i2 i3 36 88 2A E8 3E 50 2E C8 3E 50 1F 40 3E 50 2E C8", 500, 0, 1,
     [](Sim &s) { s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Summed({0x78, 0x56, 0x34, 0x12}, 20)); },
     nullptr, 10000},
};

// Runs one row per test. run() boots the model, lets simulated time pass and sorts the packets
// into binding and data; the test body then compares the two lists with the row.
class Nrf24Family : public ::testing::TestWithParam<Member> {
protected:
    // Boots with the member's model, binds and sends a few data packets.
    Traffic run(const Member &m) {
        sim = BootNrf24Model(card.path(), m.protocol, m.options, 0x1234, [] {
            // Leaves room for the eight mixers set here. The count is cut to the protocol's own
            // number after the boot.
            Model.num_channels = 16;
            for (unsigned ch = 0; ch < 8; ch++)
                SetChannel(ch, {MixerSpec{INP_AILERON, 0, MUX_REPLACE, channel_percent[ch], 0, 0, CURVE_FIXED}});
        });
        Model.num_channels = static_cast<uint8_t>(PROTOCOL_NumChannels());
        // Has to come before any time passes, or the member would start with data packets instead
        // of bind packets.
        if (m.ask_to_bind) PROTOCOL_Bind();
        // Runs after the boot because several answers are built from the link id, and before the
        // wait so that the answer is ready when the member first listens.
        if (m.answers) m.answers(*sim);
        Traffic r;
        sim->radio().on_frame_end = [&](const BusFrame &f) {
            // The bus log holds only bytes, so the binding state is noted at the moment each
            // payload is written. PROTOCOL_Binding() can be negative for a binding without a fixed
            // end, hence the test for non-zero and not for positive.
            if (f.module == NRF && f.bytes[0] == NRF24L01_A0_TX_PAYLOAD) binding.push_back(PROTOCOL_Binding() != 0);
        };
        // Taken with no wait since the hook was set, so entry i of binding belongs to packet i of
        // the log from here on.
        const size_t from = sim->bus().size();
        // Two full rounds of the hop channels and one packet to spare. SymaX, with 4 channels and
        // 2 packets on each, gives 17.
        const uint32_t data_packets = m.hops * m.per_channel * 2 + 1;
        // Allows for the start, two bind gaps more than needed and the data packets. V202 waits
        // 500 + 12 * 4000 + 9 * 4000 = 84500. With alternating gaps both are counted for every
        // packet, so the wait is longer than needed and never too short.
        sim->wait(m.first_delay + (m.bind_packets + 2) * m.bind_gap +
                  data_packets * (m.data_gap + m.data_gap_alt) * m.repeats);
        sim->radio().on_frame_end = nullptr;
        const std::vector<NrfPacket> all = NrfPackets(sim->bus(), from);
        for (size_t i = 0; i < all.size() && i < binding.size(); i++) {
            if (static_cast<int>(i) < m.first_packets) continue;
            // Repeats go out at once with the same data; one of each is looked at.
            if (i % m.repeats) {
                bool ok;
                EXPECT_EQ(Hex(decoded(m, all[i], &ok)), Hex(decoded(m, all[i - 1], &ok)));
                EXPECT_EQ(all[i].time, all[i - 1].time);
                continue;
            }
            (binding[i] ? r.bind : r.data).push_back(all[i]);
        }
        return r;
    }

    // Declared before sim so that it is destroyed after it: the simulated firmware boots from this
    // card's path.
    Card card;
    std::unique_ptr<Sim> sim;
    // One entry per payload written, in order. It is never cleared, which works because GoogleTest
    // makes a new fixture object for each row.
    std::vector<bool> binding;
};

TEST_P(Nrf24Family, BindingAndData) {
    const Member &m = GetParam();
    const Traffic r = run(m);

    ASSERT_EQ(static_cast<int>(r.bind.size()), m.bind_packets) << "bind packets";
    // Stops here because the bind channel check and the comparison of the first packet both read
    // r.data[0].
    ASSERT_FALSE(r.data.empty());
    if (!r.bind.empty()) {
        EXPECT_EQ(r.bind[0].channel, m.bind_channel == ON_HOPS ? r.data[0].channel : m.bind_channel);
        // The rate is compared on the last bind packet only, while every data packet has its rate
        // checked.
        EXPECT_STREQ(RateName(r.bind.back().rate), RateName(m.bind_rate));
    }
    for (size_t i = 0; i < r.bind.size(); i++) {
        bool ok;
        EXPECT_EQ(decoded(m, r.bind[i], &ok).size(), m.bind_size) << "bind packet " << i;
        EXPECT_TRUE(ok) << "bind packet " << i;
        if (i) {
            EXPECT_EQ(r.bind[i].time - r.bind[i - 1].time, m.bind_gap) << "bind packet " << i;
        }
    }
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING) << "binding is over";

    // One packet fewer than run() waited for, so a packet at the very edge of the wait does not
    // matter.
    const size_t expected_data = static_cast<size_t>(m.hops * m.per_channel * 2);
    ASSERT_GE(r.data.size(), expected_data);
    std::set<uint8_t> channels;
    for (size_t i = 0; i < expected_data; i++) {
        const NrfPacket &p = r.data[i];
        bool ok;
        EXPECT_EQ(decoded(m, p, &ok).size(), m.data_size) << "data packet " << i;
        EXPECT_TRUE(ok) << "data packet " << i;
        EXPECT_STREQ(RateName(p.rate), RateName(m.data_rate)) << "data packet " << i;
        if (i) {
            // i is the later packet of the pair, so even values of i are the gaps after the
            // second, fourth and later even-numbered packets. For ASSAN, i = 1 expects 2000 and i
            // = 2 expects 10000.
            uint32_t gap = m.data_gap_alt && i % 2 == 0 ? m.data_gap_alt : m.data_gap;
            if (i == 1 && m.first_data_gap) gap = m.first_data_gap;
            EXPECT_EQ(p.time - r.data[i - 1].time, gap) << "data packet " << i;
        }
        // With 2 packets on each channel, every odd packet must stay on the channel of the one
        // before. With 1 the remainder is always 0 and nothing is compared.
        if (i % m.per_channel) {
            EXPECT_EQ(p.channel, r.data[i - 1].channel) << "data packet " << i;
        }
        channels.insert(p.channel);
    }
    // Equality over two rounds also shows that the second round uses the same channels as the
    // first: for 4 hops, 8 packets must give exactly 4 channels, and a set that changed would give
    // more.
    EXPECT_EQ(static_cast<int>(channels.size()), m.hops) << "hop channels";

    bool ok;
    std::vector<uint8_t> first = decoded(m, r.data[0], &ok);
    // Comes after the framing is removed and before the template is expanded, so that wildcards
    // and sums work on the plain bytes.
    if (m.decipher) first = m.decipher(first);
    EXPECT_EQ(Hex(first), expand(m.data, first));
}

INSTANTIATE_TEST_SUITE_P(Members, Nrf24Family, ::testing::ValuesIn(members), [](const ::testing::TestParamInfo<Member> &info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in these names, and they must be
    // unique, so two rows may not differ in punctuation alone. The cast is needed because
    // isalnum() is undefined for negative char values.
    for (const char *c = info.param.name; *c; c++) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace
