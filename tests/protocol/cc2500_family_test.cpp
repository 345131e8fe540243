// The CC2500 family on the whole firmware: each member's binding and a data packet for known
// channel values (one table), then what each member does of its own: hopping, timing, binding's
// end, failsafe, identity, the return link; and what they all answer.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "host/clock.h"
#include "host/headless.h"
#include "protocol/cc2500.h"
#include "protocol/hitec_cc2500.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/cc2500_bus.h"
#include "support/model_builder.h"
#include "support/nrf24.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr int CC = CC2500;
constexpr uint32_t STARTED_MS = 100;  // the protocol starts at the first 100 ms tick

// Bytes against a pattern of hex bytes, "??" for any byte (an id, a random hop code).
::testing::AssertionResult Matches(const std::vector<uint8_t> &bytes, const std::string &pattern) {
    std::vector<std::string> want;
    for (size_t i = 0; i + 1 < pattern.size(); i += 3) want.push_back(pattern.substr(i, 2));
    bool same = want.size() == bytes.size();
    for (size_t i = 0; same && i < want.size(); i++) same = want[i] == "??" || want[i] == Hex(&bytes[i], 1);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sent " << Hex(bytes) << "\n  expected " << pattern;
}

// CRC-8, polynomial 0x07, most significant bit first.
uint8_t crc8(uint8_t crc, const std::vector<uint8_t> &bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; b++) crc = static_cast<uint8_t>(crc & 0x80 ? crc << 1 ^ 0x07 : crc << 1);
    }
    return crc;
}

// E010's packets: the XN297 preamble, then an XN297 packet with a 5-byte address, whitened.
Xn297Packet E010Payload(const Cc2500Packet &p) {
    if (p.bytes.size() < 3 || Hex(std::vector<uint8_t>(p.bytes.begin(), p.bytes.begin() + 3)) != "71 0F 55") return {};
    return DecodeXn297(std::vector<uint8_t>(p.bytes.begin() + 3, p.bytes.end()), 5);
}

// Channels 1-8 at +100, -100, 0, +50, -50, +25, -25 and +100 %.
void known_channels() {
    const int8_t percent[8] = {100, -100, 0, 50, -50, 25, -25, 100};
    for (unsigned ch = 0; ch < 8; ch++) SetFixedChannel(ch, percent[ch]);
}

class CC2500Family : public ::testing::Test {
protected:
    void start(uint8_t protocol, const Cc2500Model &m = Cc2500Model()) {
        sim.reset();
        sim = StartCc2500(card, protocol, m);
    }
    // The packets sent until the time given (ms after boot), from now.
    std::vector<Cc2500Packet> packets_until(uint32_t ms) {
        const size_t from = sim->bus().size();
        if (ms > sim->now()) sim->wait(ms - sim->now());
        return Cc2500Packets(sim->bus(), from);
    }
    std::vector<Cc2500Packet> packets_during(uint32_t ms) { return packets_until(sim->now() + ms); }
    // Runs the protocol's timer callback n times outside the clock (a long phase in a few calls).
    static void callbacks(int n) {
        uint16_t (*const cb)(void) = CLOCK_TimerCallback();
        for (int i = 0; i < n; i++) cb();
    }

    Card card;
    std::unique_ptr<Sim> sim;
};

// ---- Every member: binding and a data packet ----

TEST_F(CC2500Family, EachMembersBindingAndDataPacket) {
    struct Member {
        const char *name;
        uint8_t protocol;
        uint8_t channels;
        // Binding: on request (by PROTOCOL_Bind), or with every start (autobind).
        bool binds_on_init;
        int32_t binding;      // PROTOCOL_Binding() as it starts: -1 until done, else the dialog's ms (0: none)
        uint32_t bind_first;  // ms from the start (or the request) to the first bind packet
        uint32_t bind_gap;    // to the second
        uint8_t bind_channel;
        const char *bind_packet;  // the first one; null: no bind packets
        // Data, for the known channel values: the first data packet of an unbound start.
        uint32_t data_first;  // ms from the start
        const char *data_packet;
        bool xn297 = false;  // patterns are of the XN297 payload inside the packets
    };
    const Member members[] = {
        {"Frsky", PROTOCOL_FRSKY, 8, false, -1, 100, 90, 0,
         "11 03 01 ?? ?? 00 00 1E 3C 5B 78 00 00 00 00 00 00 01",
         100, "11 ?? ?? 01 08 01 22 72 CA F6 6B 98 9E 60 34 22 97 B8"},
        {"Frsky-V8: words 1-4, hop state 1", PROTOCOL_FRSKYV8, 8, false, -1, 100, 53460, 0,
         "0E 03 01 ?? ?? 00 06 0B 10 15 1A 00 00 00 ??",
         100, "0E ?? ?? 01 00 0F 22 0B 72 06 CA 08 F6 09 ??"},
        {"Skyartec: the first send of a cycle binds", PROTOCOL_SKYARTEC, 7, true, 0, 100, 36000, 0x7D,
         "0B 7D 01 01 ?? ?? ?? ?? 00 00 00 ??",
         100 + 2 * 3000, "13 ?? 01 05 00 00 00 02 80 03 C0 01 40 03 20 01 E0 07 C0 ??"},
        {"S-FHSS: no bind packets; channels 1-4 after 30 calibrations", PROTOCOL_SFHSS, 8, true, 0, 0, 0, 0, nullptr,
         10000 + 30 * 2000 + 3150, "81 ?? ?? ?? 00 56 8A F0 23 74 55 00 ??"},
        {"Corona V1", PROTOCOL_CORONA, 8, false, 5000, 100, 4248, 0,
         "11 ?? ?? ?? ?? ?? ?? ?? 00 00 00 00 00 00 00 00 00 40",
         100, "11 ?? ?? ?? ?? D0 E8 DC D6 E2 59 5F D0 37 65 64 75 00"},
        {"Hitec: after 21 calibrations", PROTOCOL_HITEC, 8, false, -1, 100 + 21 * 2000 + 462, 2736, 0xFF,
         "16 ?? ?? ?? ?? 72 00 ?? ?? ?? ?? ?? ?? ?? 00 00 00 00 00 00 00 00 00",
         100 + 21 * 2000 + 462,
         "1A ?? ?? ?? ?? 00 00 00 00 05 39 87 1B 46 2A A5 31 E7 22 F5 2D 97 26 05 39 46 2A"},
        {"E010: sticks, trims, the first stored id, switches 6 and 8, the format", PROTOCOL_E010, 8, true, -1, 500, 150, 0x36 * 3,
         "80 3F FF 7F 40 40 40 4F 1C 0A 00 00 00 00 05 77",
         500 + 20 * 150, "80 3F FF 7F 40 40 40 4F 1C 0A 00 00 00 00 05 77", true},
    };
    // What a table row's pattern is compared with.
    auto view = [](const Member &m, const Cc2500Packet &p) { return m.xn297 ? E010Payload(p).data : p.bytes; };
    for (const Member &m : members) {
        SCOPED_TRACE(m.name);
        start(m.protocol, Cc2500Model().with_channels(m.channels).with([](Sim &) { known_channels(); }));
        EXPECT_EQ(PROTOCOL_Binding(), m.binds_on_init ? m.binding : 0);
        std::vector<Cc2500Packet> p = packets_until(STARTED_MS + m.data_first + 1);
        if (m.binds_on_init && m.bind_packet) {
            ASSERT_GE(p.size(), 2u);
            EXPECT_TRUE(Matches(view(m, p[0]), m.bind_packet));
            EXPECT_EQ(p[0].time, STARTED_MS + m.bind_first);
            EXPECT_EQ(p[0].channel, m.bind_channel);
        }
        ASSERT_FALSE(p.empty());
        EXPECT_TRUE(Matches(view(m, p.back()), m.data_packet));
        EXPECT_EQ(p.back().time, STARTED_MS + m.data_first);
        if (m.binds_on_init) continue;

        PROTOCOL_Bind();
        const uint32_t asked = sim->now();
        EXPECT_EQ(PROTOCOL_Binding(), m.binding);
        p = packets_until(asked + m.bind_first + m.bind_gap + 1);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_TRUE(Matches(view(m, p[0]), m.bind_packet));
        EXPECT_EQ(p[0].time, asked + m.bind_first);
        EXPECT_EQ(p[1].time - p[0].time, m.bind_gap);
        if (m.bind_channel != 0xFF) {
            EXPECT_EQ(p[0].channel, m.bind_channel);
        }
        EXPECT_NE(PROTOCOL_Binding(), 0);
    }
}

// ---- Frsky-V8 ----

// The CRC-8's start for data packets: a reflected CRC (0x83) from 0x6B bit-reversed over the
// id's high 7 bits and its low byte.
uint8_t v8_data_start(uint16_t id) {
    uint8_t c = 0xD6;
    for (uint8_t b : {static_cast<uint8_t>(id >> 8 & 0x7F), static_cast<uint8_t>(id)}) {
        c ^= b;
        for (int i = 0; i < 8; i++) c = static_cast<uint8_t>(c & 1 ? c >> 1 ^ 0x83 : c >> 1);
    }
    return c;
}

TEST_F(CC2500Family, FrskyV8HopsByItsStateAndChecksEachPacket) {
    start(PROTOCOL_FRSKYV8, Cc2500Model().with([](Sim &) { known_channels(); }));
    const size_t from = sim->bus().size();
    const std::vector<Cc2500Packet> p = packets_until(STARTED_MS + 100 + 12 * 9006 + 1);
    ASSERT_EQ(p.size(), 13u);
    const uint16_t id = static_cast<uint16_t>(p[0].bytes[1] | p[0].bytes[2] << 8);
    EXPECT_LE(id, 0x7FFF) << "15 bits";
    const char *words[3] = {"22 0B 72 06 CA 08 F6 09", "9E 07 60 09 34 08 22 0B", "22 0B 72 06 CA 08 F6 09"};
    const uint8_t selectors[3] = {0x0F, 0xF0, 0x00};
    uint32_t hop = 1;
    for (size_t k = 0; k < p.size(); k++) {
        const std::vector<uint8_t> &b = p[k].bytes;
        EXPECT_EQ(b[3] | b[4] << 8, hop) << k;
        EXPECT_EQ(p[k].channel, (hop & 0xFF) % 50 * 5 + 6) << k;
        EXPECT_EQ(b[5], selectors[k % 3]) << k;
        EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + 6, b.begin() + 14)), words[k % 3]) << k;
        EXPECT_EQ(b[14], crc8(v8_data_start(id), b, 14)) << k;
        EXPECT_EQ(p[k].time, STARTED_MS + 100 + 9006 * k);
        hop = hop * 170 % 30323;
    }
    // The power, again before every fifth packet.
    std::vector<uint32_t> power;
    for (size_t i = from; i < sim->bus().size(); i++)
        if (Hex(sim->bus()[i].bytes) == "3E FF") power.push_back(sim->bus()[i].time_ms);
    EXPECT_EQ(power, (std::vector<uint32_t>{p[0].time, p[5].time, p[10].time}));

    // Binding: 200 bind packets on channel 0 with the hop list in parts of five, then data.
    PROTOCOL_Bind();
    callbacks(199);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    std::vector<Cc2500Packet> bind = Cc2500Packets(sim->bus(), sim->bus().size() - 50);
    const Cc2500Packet &last = bind.back();
    EXPECT_TRUE(Matches(last.bytes, "0E 03 01 ?? ?? 28 CE D3 D8 DD E2 00 00 00 ??")) << "the 199th: hop indices 40-44";
    EXPECT_EQ(last.bytes[3] | last.bytes[4] << 8, id);
    EXPECT_EQ(last.bytes[14], crc8(0x93, last.bytes, 14));
    EXPECT_EQ(last.channel, 0);
    callbacks(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "over with the 200th";
    callbacks(1);
    bind = Cc2500Packets(sim->bus(), sim->bus().size() - 20);
    EXPECT_TRUE(Matches(bind.back().bytes, "0E ?? ?? 01 00 0F 22 0B 72 06 CA 08 F6 09 ??")) << "data from hop state 1";
}

// ---- Skyartec ----

TEST_F(CC2500Family, SkyartecCycleAndSettingsFromItsId) {
    start(PROTOCOL_SKYARTEC, Cc2500Model().with_channels(7).with([](Sim &) { known_channels(); }));
    const size_t from = sim->bus().size();
    const std::vector<Cc2500Packet> p = packets_until(STARTED_MS + 100 + 2 * 36000 - 1);
    ASSERT_EQ(p.size(), 12u);
    const std::vector<uint8_t> &bind = p[0].bytes;
    const uint8_t id[4] = {bind[7], bind[6], bind[5], bind[4]};  // byte 0 the lowest
    for (size_t k = 0; k < p.size(); k++) {
        EXPECT_EQ(p[k].time, STARTED_MS + 100 + 6000 * k) << "even calls send";
        const bool binds = k % 6 == 0;
        EXPECT_EQ(p[k].bytes.size(), binds ? 12u : 20u) << k;
        const int settings[4] = {p[k].regs[CC2500_0A_CHANNR], p[k].regs[CC2500_05_SYNC0], p[k].regs[CC2500_09_ADDR],
                                 p[k].regs[CC2500_04_SYNC1]};
        for (int i = 0; i < 4; i++) EXPECT_EQ(settings[i], binds ? 0x7D : id[i]) << k << ", id byte " << i;
        const std::vector<uint8_t> &b = p[k].bytes;
        uint8_t sum = 0;
        for (size_t i = 1; i + 1 < b.size(); i++) sum = static_cast<uint8_t>(sum + b[i]);
        EXPECT_EQ(b.back(), sum) << k;
        if (!binds) {
            EXPECT_EQ(b[1], id[2]) << "the address";
        }
    }
    // Odd calls put the chip to idle; the last call of a cycle re-applies the power.
    std::vector<std::string> idle_calls;
    for (size_t i = from; i < sim->bus().size(); i++) {
        const BusFrame &f = sim->bus()[i];
        if ((f.time_ms - STARTED_MS - 100) % 6000 == 3000) idle_calls.push_back(std::to_string((f.time_ms - 200) / 3000) + " " + Hex(f.bytes));
    }
    ASSERT_GE(idle_calls.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(idle_calls.begin(), idle_calls.begin() + 7),
              (std::vector<std::string>{"1 36", "3 36", "5 36", "7 36", "9 36", "11 36", "11 3E FF"}));

    // After 10000 cycles the cycle sends data only.
    callbacks(10000 * 12 - 24);
    const size_t before = sim->bus().size();
    callbacks(12);
    for (const Cc2500Packet &q : Cc2500Packets(sim->bus(), before)) EXPECT_EQ(q.bytes.size(), 20u);

    // The id: from the fixed id when there is one, never with a zero byte (which would make
    // channel 0, a zero sync word or address).
    std::set<std::vector<uint8_t>> ids;
    for (uint32_t fixed_id = 0; fixed_id < 256; fixed_id++) {
        Model.fixed_id = fixed_id;
        SKYARTEC_Cmds(PROTO_CMD_INIT);
        const size_t at = sim->bus().size();
        callbacks(1);
        const std::vector<uint8_t> b = Cc2500Packets(sim->bus(), at).at(0).bytes;
        const std::vector<uint8_t> bytes(b.begin() + 4, b.begin() + 8);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 0) << fixed_id;
        ids.insert(bytes);
    }
    EXPECT_EQ(ids.size(), 256u);
}

// ---- S-FHSS ----

TEST_F(CC2500Family, SfhssCalibratesHopsAndSendsFailsafe) {
    std::vector<uint8_t> fscal3(30);
    for (int i = 0; i < 30; i++) fscal3[i] = static_cast<uint8_t>(0x80 + i);
    start(PROTOCOL_SFHSS, Cc2500Model().with([&](Sim &s) {
        known_channels();
        Model.limits[1].flags |= CH_FAILSAFE_EN;
        Model.limits[1].failsafe = -50;
        s.radio().queue(CC, CC2500_READ | CC2500_23_FSCAL3, fscal3);
    }));
    // Thirty calibrations 2000 apart, one channel each (index x 6 + 16).
    const std::vector<BusFrame> cal = SentDuring(*sim, 10000 + 29 * 2000 + 1, CC);
    std::vector<std::string> started;
    for (const std::string &f : Hex(cal))
        if (f.rfind("0A ", 0) == 0) started.push_back(f);
    ASSERT_EQ(started.size(), 30u);
    for (int i = 0; i < 30; i++) {
        char expected[8];
        snprintf(expected, sizeof expected, "0A %02X", i * 6 + 16);
        EXPECT_EQ(started[i], expected);
    }
    EXPECT_EQ(cal.front().time_ms, STARTED_MS + 10000);
    EXPECT_EQ(cal.back().time_ms, STARTED_MS + 10000 + 29 * 2000);

    const std::vector<Cc2500Packet> p = packets_during(3150 + 64 * 6800);
    ASSERT_EQ(p.size(), 128u);
    const uint8_t code = p[0].bytes[3] >> 3;
    EXPECT_LT(code, 28);
    uint8_t index = 0;
    std::set<uint8_t> visited;
    for (size_t k = 0; k < p.size(); k++) {
        const std::vector<uint8_t> &b = p[k].bytes;
        const size_t cycle = k / 2;
        EXPECT_EQ(b[3] >> 3, code) << k;
        EXPECT_EQ(b[3] & 1, k % 2) << "the half";
        EXPECT_EQ(b[4], index) << k;
        EXPECT_EQ(p[k].channel, index * 6 + 16) << k;
        EXPECT_EQ(p[k].regs[CC2500_23_FSCAL3], 0x80 + index) << "the channel's own calibration";
        EXPECT_EQ(b[11], cycle & 0xFF);
        uint8_t x = 0;
        for (int i = 0; i < 12; i++) x ^= b[i];
        EXPECT_EQ(b[12], x);
        EXPECT_EQ(p[k].time, STARTED_MS + 73150 + 6800 * cycle + (k % 2) * 1630) << k;
        const bool failsafe = cycle == 63;
        EXPECT_EQ((b[3] & 2) != 0, failsafe) << k;
        if (failsafe) {
            EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + 5, b.begin() + 11)), k % 2 ? "00 00 00 00 00 00" : "00 BD 00 00 60 00")
                << "channel 2 at -50 %: 1725; the others hold";
        }
        visited.insert(index);
        if (k % 2) {
            index = static_cast<uint8_t>(index + code + 2);
            if (index == 30) index = static_cast<uint8_t>(index + code + 2);
            if (index > 30) index = static_cast<uint8_t>(index - 31);
        }
    }
    EXPECT_EQ(visited.size(), 30u) << "every channel";

    // The id: no more than three equal bits in a row.
    const uint16_t id = static_cast<uint16_t>(p[0].bytes[1] | p[0].bytes[2] << 8);
    for (int bit = 0; bit + 3 < 16; bit++) {
        const unsigned run = id >> bit & 0xF;
        EXPECT_TRUE(run != 0 && run != 0xF) << std::hex << id;
    }
}

// ---- Corona ----

TEST_F(CC2500Family, CoronaHopsAndBindsByFormat) {
    struct Format {
        const char *name;
        uint32_t delays[3];
        uint16_t bind_packets;
        int32_t dialog_ms;
        uint16_t id_packets;
    };
    const Format formats[] = {
        {"V1", {4248, 4248, 4991}, 1400, 5000, 0},
        {"V2", {12520, 12520, 13468}, 187, 5000, 400},
        {"FDV3", {4000, 4000, 6000}, 2000, 10000, 0},
    };
    for (int16_t f = 0; f < 3; f++) {
        const Format &c = formats[f];
        start(PROTOCOL_CORONA, Cc2500Model().with_option(0, f));
        const std::vector<Cc2500Packet> p = packets_during(100 + 2 * (c.delays[0] + c.delays[1] + c.delays[2]));
        ASSERT_EQ(p.size(), 7u) << c.name;
        const std::vector<uint8_t> &id = p[0].bytes;
        uint32_t t = STARTED_MS + 100;
        for (size_t k = 0; k < p.size(); k++) {
            const uint8_t step = static_cast<uint8_t>(k % 3);
            EXPECT_EQ(p[k].channel, id[1 + step] % 39 + 40 * step + 2) << c.name << " " << k;
            EXPECT_EQ(p[k].bytes[17], step) << c.name << " " << k;
            EXPECT_EQ(p[k].time, t) << c.name << " " << k;
            t += c.delays[step];
        }

        PROTOCOL_Bind();
        EXPECT_EQ(PROTOCOL_Binding(), c.dialog_ms) << c.name;
        size_t at = sim->bus().size();
        callbacks(c.bind_packets - 1);
        EXPECT_NE(PROTOCOL_Binding(), 0) << c.name;
        std::vector<Cc2500Packet> bind = Cc2500Packets(sim->bus(), at);
        ASSERT_EQ(bind.size(), c.bind_packets - 1u);
        const uint8_t hops[3] = {p[0].channel, p[1].channel, p[2].channel};
        EXPECT_EQ(Hex(std::vector<uint8_t>(bind[0].bytes.begin() + 5, bind[0].bytes.begin() + 8)), Hex(hops, 3)) << c.name;
        EXPECT_EQ(bind[0].bytes[17], 0x40 | f) << c.name;
        callbacks(1);
        EXPECT_EQ(PROTOCOL_Binding(), 0) << c.name;
        at = sim->bus().size();
        callbacks(c.id_packets + 3);
        const std::vector<Cc2500Packet> after = Cc2500Packets(sim->bus(), at);
        ASSERT_EQ(after.size(), c.id_packets + 3u);
        for (size_t k = 0; k < after.size(); k++) {
            const bool id_packet = k < c.id_packets;
            EXPECT_EQ(after[k].bytes[17], (id_packet ? 0x80 : 0x00) | k % 3) << c.name << " " << k;
            EXPECT_EQ(after[k].channel, hops[k % 3]) << c.name << " " << k;
        }
    }
}

// ---- Hitec ----

class HitecLink : public CC2500Family {
protected:
    void SetUp() override {
        start(PROTOCOL_HITEC);
        const std::vector<Cc2500Packet> p = packets_until(STARTED_MS + 100 + 21 * 2000 + 462);
        ASSERT_EQ(p.size(), 1u) << "after 21 calibrations and the preparation";
        memcpy(id, p[0].bytes.data() + 1, 4);
        first = p[0].time;
        first_channel = p[0].channel;
    }
    std::vector<uint8_t> answer(uint8_t page, std::vector<uint8_t> data) const {
        std::vector<uint8_t> a = {0x0C, id[0], id[1], id[2], id[3], page};
        data.resize(7);
        a.insert(a.end(), data.begin(), data.end());
        a.push_back(0xC4);
        a.push_back(0xA8);
        return a;
    }
    static void receive(const std::vector<uint8_t> &a) { HITEC_CheckTelemetry(a.data(), static_cast<int>(a.size())); }
    // The bind packets of the next n cycles (seven callbacks each).
    std::vector<Cc2500Packet> cycles(int n) {
        const size_t at = sim->bus().size();
        callbacks(7 * n);
        return Cc2500Packets(sim->bus(), at);
    }
    uint8_t id[4];
    uint32_t first;  // the first data packet's time and channel
    uint8_t first_channel;
};

TEST_F(HitecLink, CycleHopsOverItsChannels) {
    // Prepare, four packets 2736 apart, receive 4636 after the last, read 6458 later: 22500.
    const std::vector<Cc2500Packet> p = packets_until(first + 22 * 22500 - 1);
    ASSERT_EQ(p.size(), 4u * 22 - 1);
    std::vector<uint8_t> channel(22, 0);  // by cycle
    channel[0] = first_channel;
    for (size_t k = 0; k < p.size(); k++) {
        const size_t packet = k + 1, cycle = packet / 4;  // the set-up took the first
        EXPECT_EQ(p[k].bytes[6], cycle % 21) << "hop index, " << k;
        EXPECT_EQ(p[k].bytes[7], packet % 4) << "packet number, " << k;
        EXPECT_EQ(p[k].time, first + 22500 * cycle + 2736 * (packet % 4)) << k;
        if (packet % 4) {
            EXPECT_EQ(p[k].channel, channel[cycle]) << "one channel a cycle, " << k;
        }
        channel[cycle] = p[k].channel;
    }
    const std::set<uint8_t> distinct(channel.begin(), channel.begin() + 21);
    EXPECT_EQ(distinct.size(), 21u);
    for (uint8_t c : distinct) EXPECT_TRUE(c >= 2 && c <= 232) << int(c);
    EXPECT_EQ(channel[21], channel[0]) << "then round again";
}

TEST_F(HitecLink, BindingStepsThroughThePhasesOfTheAnswers) {
    // Without answers binding ends after 444 cycles, on the first 14 channels.
    PROTOCOL_Bind();
    callbacks(21 + 1);  // calibration, then the first cycle's preparation
    std::vector<Cc2500Packet> p = cycles(443);
    ASSERT_EQ(p.size(), 443u * 4);
    std::set<uint8_t> channels;
    for (const Cc2500Packet &q : p) {
        EXPECT_TRUE(Matches(q.bytes, "16 ?? ?? ?? ?? 72 ?? ?? ?? ?? ?? ?? ?? ?? 00 00 00 00 00 00 00 00 00"));
        channels.insert(q.channel);
    }
    EXPECT_EQ(channels.size(), 14u);
    EXPECT_EQ(p[0].bytes[6], 0);
    EXPECT_EQ(p[4].bytes[6], 1) << "the hop list in three parts of seven";
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    p = cycles(2);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(p.at(4).bytes.size(), 27u) << "data after the 444th cycle";

    // Each answer with the phase letter moves it on; 164 cycles after the one that reaches '{',
    // binding ends.
    PROTOCOL_Bind();
    callbacks(21 + 1);
    receive(answer('s', {}));
    EXPECT_EQ(cycles(1).at(0).bytes[5], 'r') << "not the phase asked for";
    for (uint8_t phase = 'r'; phase < '{'; phase++) {
        receive(answer(phase, {}));
        EXPECT_EQ(cycles(1).at(0).bytes[5], phase + 1);
    }
    receive(answer('{', {}));
    EXPECT_EQ(cycles(1).at(0).bytes[5], '{') << "the last phase";
    cycles(161);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    cycles(1);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "164 cycles after";
}

TEST_F(HitecLink, ReturnPacketsFillTheTelemetryScreens) {
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_TYPE_FRSKY);
    receive(answer(0, {0x18, 0x01, 0xF4, 0x01, 65, 30, 80}));  // 280 and 500 raw, 25 and -10 °C, 80 %
    receive(answer(1, {0xB8, 0x0B, 0x7B, 0x00}));             // 3000 RPM, 12.3 A
    receive(answer(2, {0x78, 0x56, 0x34, 0x12, 0x10, 0x0E}));  // heading 360.0
    receive(answer(3, {0xF8, 0xFF, 0xFF, 0xFF, 0xE8, 0x03}));  // 10 m/s
    receive(answer(4, {0x10, 0x27, 0x00, 0x00}));              // 10 m
    receive(answer(5, {24, 6, 15, 12, 30, 45}));
    const struct {
        int id;
        int32_t value;
    } expected[] = {
        {TELEM_FRSKY_VOLT1, 1000}, {TELEM_FRSKY_VOLT2, 1700},  {TELEM_FRSKY_TEMP1, 25},   {TELEM_FRSKY_TEMP2, -10},
        {TELEM_FRSKY_FUEL, 80},    {TELEM_FRSKY_RPM, 3000},    {TELEM_FRSKY_CURRENT, 123}, {TELEM_FRSKY_LQI, 40},
        {TELEM_FRSKY_LRSSI, -100},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(Telemetry.value[e.id], e.value) << e.id;
        EXPECT_TRUE(TELEMETRY_IsUpdated(e.id)) << e.id;
    }
    const TelemetryGPS &g = Telemetry.gps;
    EXPECT_EQ(g.latitude, 0x12345678);
    EXPECT_EQ(g.heading, 3600);
    EXPECT_EQ(g.longitude, -8);
    EXPECT_EQ(g.velocity, 10000);
    EXPECT_EQ(g.altitude, 10000);
    EXPECT_EQ(g.time, 24u << 26 | 6u << 22 | 15u << 17 | 12u << 12 | 30u << 6 | 45u);
    for (int id : {TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_ALT, TELEM_GPS_SPEED, TELEM_GPS_TIME, TELEM_GPS_HEADING})
        EXPECT_TRUE(TELEMETRY_IsUpdated(id)) << id;

    // Packets failing a check change nothing.
    const std::vector<uint8_t> good = answer(1, {0x01});
    std::vector<uint8_t> other_id = good, no_crc = good, other_length = good;
    other_id[3] ^= 1;
    no_crc.back() &= 0x7F;
    other_length[0] = 0x0D;
    const TelemetryRecord before = Telemetry;
    for (const auto &a : {other_id, no_crc, other_length}) receive(a);
    HITEC_CheckTelemetry(good.data(), 14);
    EXPECT_EQ(memcmp(&before, &Telemetry, sizeof before), 0);

    // An answer read from the chip in the cycle's read step.
    const std::vector<uint8_t> a = answer(1, {0x10, 0x00});
    sim->radio().queue(CC, CC2500_READ | CC2500_BURST | CC2500_3B_RXBYTES, {static_cast<uint8_t>(a.size())});
    sim->radio().queue(CC, CC2500_READ | CC2500_BURST | CC2500_3F_FIFO, a);
    sim->wait(22500);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 16);
}

// ---- E010 ----

TEST_F(CC2500Family, E010BindsThenHopsAtItsStoredId) {
    // Fixed ids 3 and 11 pick the same stored id: the low three bits count.
    std::vector<std::vector<uint8_t>> data_addresses;
    for (uint32_t fixed_id : {3u, 11u, 4u}) {
        start(PROTOCOL_E010, Cc2500Model().with_id(fixed_id).with_option(0, 1));
        const std::vector<Cc2500Packet> p = packets_until(STARTED_MS + 500 + 36 * 150 - 1);
        ASSERT_EQ(p.size(), 36u);
        const uint8_t bind_channels[4] = {0x36, 0x3E, 0x46, 0x2E};
        const Xn297Packet first_data = E010Payload(p[20]);
        std::vector<uint8_t> data_channels;
        for (size_t k = 0; k < p.size(); k++) {
            const Xn297Packet x = E010Payload(p[k]);
            EXPECT_TRUE(x.crc_ok) << k;
            EXPECT_EQ(p[k].bytes.size(), 3u + 5 + 16 + 2);
            EXPECT_EQ(p[k].time, STARTED_MS + 500 + 150 * k);
            EXPECT_EQ(p[k].channel % 3, 0) << "nRF24L01 channels x 3";
            EXPECT_EQ(x.data.at(14), 6) << "Phoenix";
            EXPECT_EQ(Hex(std::vector<uint8_t>(x.data.begin() + 7, x.data.begin() + 9)),
                      Hex(std::vector<uint8_t>(first_data.data.begin() + 7, first_data.data.begin() + 9)));
            if (k < 20) {
                EXPECT_EQ(Hex(x.address), "6D 6A 77 77 77") << k;
                EXPECT_EQ(p[k].channel, bind_channels[k / 2 % 4] * 3) << k;
            } else {
                EXPECT_EQ(Hex(x.address), Hex(std::vector<uint8_t>{x.data[7], x.data[8], 0x77, 0x77, 0x77})) << k;
                if ((k - 20) % 2 == 0) data_channels.push_back(p[k].channel);
                EXPECT_EQ(p[k].channel, p[k - (k - 20) % 2].channel) << "two packets on each channel, " << k;
            }
        }
        EXPECT_EQ(std::vector<uint8_t>(data_channels.begin(), data_channels.begin() + 4),
                  std::vector<uint8_t>(data_channels.begin() + 4, data_channels.end()))
            << "four channels in turn";
        EXPECT_EQ(std::set<uint8_t>(data_channels.begin(), data_channels.end()).size(), 4u);
        EXPECT_EQ(PROTOCOL_Binding(), 0) << "over after 20 bind packets";
        data_addresses.push_back(first_data.address);
    }
    EXPECT_EQ(data_addresses[0], data_addresses[1]);
    EXPECT_NE(data_addresses[0], data_addresses[2]);
}

// ---- What every member answers ----

TEST_F(CC2500Family, Commands) {
    struct Answers {
        uint8_t protocol;
        int max_ch, default_ch, autobind;
        OptionTable options;
        int telemetry;
    };
    const Answers members[] = {
        {PROTOCOL_FRSKY, 8, 8, 0, frsky_opts, 1},       {PROTOCOL_FRSKYV8, 8, 8, 0, frskyv8_opts, -1},
        {PROTOCOL_SKYARTEC, 7, 7, 0, nullptr, -1},     {PROTOCOL_SFHSS, 8, 8, 1, SFHSS_opts, -1},
        {PROTOCOL_CORONA, 8, 8, 0, corona_opts, -1},   {PROTOCOL_HITEC, 8, 8, 0, hitec_opts, 1},
        {PROTOCOL_E010, 8, 8, 1, e010_opts, -1},
    };
    for (const Answers &a : members) {
        start(a.protocol, Cc2500Model().with_id(4321));
        SCOPED_TRACE(ProtocolNames[a.protocol]);
        EXPECT_EQ(PROTOCOL_NumChannels(), a.max_ch);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), a.default_ch);
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), a.autobind);
        EXPECT_EQ(PROTOCOL_GetOptions(), a.options);
        EXPECT_EQ(PROTOCOL_CurrentID(), 4321u);
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), a.telemetry);
        EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_TYPE_FRSKY);
        PROTOCOL_DeInit();
        EXPECT_TRUE(packets_during(120000).empty()) << "the timer is stopped";
        const ProtoCmdFunc cmds = PROTOCOL_CmdsOf(a.protocol);
        HOST_SetChipMissing(CC2500, 1);
        EXPECT_EQ(static_cast<int32_t>(cmds(PROTO_CMD_RESET)), -1);
        HOST_SetChipMissing(CC2500, 0);
        EXPECT_EQ(static_cast<int32_t>(cmds(PROTO_CMD_RESET)), 1);
    }
}

}  // namespace
