// The telemetry of the nRF24L01 members that have it: a receiver's packet read from the chip is
// decoded into the telemetry record of the member's family; a packet with another id or a wrong
// check changes nothing.
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "protocol/nrf24l01.h"
#include "protocol/nrf24l01_family.h"
#include "protocol/protocol.h"
#include "support/nrf24.h"
#include "support/protocol_run.h"
#include "telemetry/telemetry.h"

namespace {

using namespace orvane_test;

constexpr int NRF = NRF24L01;

// Flips the lowest bit of the last byte, so a packet that ends in a check no longer matches it. An
// empty vector comes back unchanged, because `a.size() - 1` would wrap around.
std::vector<uint8_t> broken(std::vector<uint8_t> a) {
    if (!a.empty()) a[a.size() - 1] ^= 0x01;
    return a;
}

struct Value {
    int id;
    int32_t value;
};

struct Case {
    const char *name;
    uint8_t protocol;
    std::vector<int16_t> options;
    uint8_t family;
    uint32_t until_data;  // time until the member sends data
    // What the chip answers once the member sends data: the payload reads.
    std::function<std::vector<uint8_t>()> telemetry;
    std::vector<Value> values;
    std::function<void(Sim &)> before = nullptr;  // answers from the start (binding)
    std::function<void(Sim &)> status = nullptr;  // answers of [STATUS] and the payload width
};

// The values in each row follow from the packet bytes, and the byte order differs by member.
// Bayang sends the high byte first: 0x01 0x90 is 400 and 0x01 0x86 is 390. The others send the low
// byte first: 0x9A 0x01 is 410 for Bugs3Mini, 0x2C 0x01 is 300 for NCC1701 and 0x68 0x01 is 360
// for LOLI. Bugs3Mini's packet also repeats option 1, 0x1234, as 0x34 0x12, and NCC1701's repeats
// the four bytes 0x11 to 0x44 of its binding answer.
const Case cases[] = {
    {"Bayang", PROTOCOL_BAYANG, {1, 0, 0}, TELEM_TYPE_DSM, 25000,
     [] { return Xn297Air(Summed(Concat({0x85}, Concat(LinkId(2), {0x01, 0x90, 0x01, 0x86, 50})), 15), 5); },
     {{TELEM_DSM_FLOG_VOLT1, 400}, {TELEM_DSM_FLOG_VOLT2, 390}, {TELEM_DSM_FLOG_FADESA, 50}, {TELEM_DSM_FLOG_FRAMELOSS, 0}}},
    {"Bugs3Mini", PROTOCOL_BUGS3MINI, {0, 0x1234}, TELEM_TYPE_FRSKY, 1000,
     [] { return Xn297Air(Summed({0xB2, 0x34, 0x12, 77, 0x9A, 0x01}, 24), 5); },
     {{TELEM_FRSKY_RSSI, 77}, {TELEM_FRSKY_VOLT1, 410}}},
    {"NCC1701", PROTOCOL_NCC1701, {}, TELEM_TYPE_FRSKY, 20000,
     [] { return Ncc1701Seal({0x7E, 0x11, 0x22, 0x33, 0x44, 88, 0x2C, 0x01}); },
     {{TELEM_FRSKY_RSSI, 88}, {TELEM_FRSKY_VOLT1, 300}},
     [](Sim &s) { s.radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, Ncc1701Seal(Concat(Concat({0xBC}, LinkId(4)), {0x11, 0x22, 0x33, 0x44}))); }},
    {"LOLI", PROTOCOL_LOLI, {}, TELEM_TYPE_FRSKY, 1000,
     [] { return Summed(Concat({0x7E}, Concat(LinkId(2), {0x68, 0x01, 64})), 11); },
     {{TELEM_FRSKY_VOLT1, 360}, {TELEM_FRSKY_RSSI, 64}}},
    {"iNAV link", PROTOCOL_INAV, {0, 0, 0}, TELEM_TYPE_DSM, 25000,
     [] { return std::vector<uint8_t>{0x01, 0x7C, 0x01, 0x05, 0x00, 0x02}; },
     {{TELEM_DSM_FLOG_VOLT1, 380}, {TELEM_DSM_FLOG_FRAMELOSS, 5}, {TELEM_DSM_FLOG_HOLDS, 2}}, nullptr,
     [](Sim &s) {
         s.radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS | NRF24L01_RX_DR);
         // Six is the length of this row's telemetry packet; change both together.
         s.radio().answer(NRF, NRF24L01_60_R_RX_PL_WID, 6);
     }},
};

class Nrf24Telemetry : public ::testing::TestWithParam<Case> {
protected:
    // Lets ms pass; returns the value ids marked updated at any moment meanwhile (the marks roll
    // over every 5 s, quicker than some members' telemetry windows come).
    std::vector<bool> marked_during(uint32_t ms) {
        // Ids index the vector directly, so it needs one slot more than the last id; slot 0 stays
        // unused.
        std::vector<bool> marked(TELEM_LAST_ID + 1, false);
        // The hook holds a reference to the local vector, so it must be removed before this method
        // returns. The marks are packed 32 to a word: id 40 is bit 8 of word 1.
        sim->radio().on_frame_end = [&](const BusFrame &) {
            for (int id = 1; id <= TELEM_LAST_ID; id++)
                if (Telemetry.updated[id / 32] >> (id % 32) & 1) marked[id] = true;
        };
        sim->wait(ms);
        sim->radio().on_frame_end = nullptr;
        return marked;
    }
    // Declared before the simulation that boots from it, so it is destroyed after it.
    Card card;
    std::unique_ptr<Sim> sim;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

TEST_P(Nrf24Telemetry, DecodesTheReceiversPacket) {
    const Case &c = GetParam();
    sim = BootNrf24Model(card.path(), c.protocol, c.options, 1);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), c.family);
    // Answers meant for binding must be in place before the wait below, since binding happens
    // during it.
    if (c.before) c.before(*sim);
    if (c.status) c.status(*sim);
    sim->wait(c.until_data);
    EXPECT_FALSE(proto_state & PROTO_STATE_BINDING);
    for (int id = 1; id < TELEM_NUM_VALUES; id++) EXPECT_EQ(Telemetry.value[id], 0) << "the loop-back bus answers nothing valid";
    // Drops the marks made up to now, so that a mark seen below belongs to the packet queued next.
    memset(Telemetry.updated, 0, sizeof Telemetry.updated);
    sim->radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, c.telemetry());
    // Three link periods and one millisecond more give the member several chances to listen and
    // read the packet.
    const std::vector<bool> marked = marked_during(3 * nrf24.link.period + 1);
    for (const Value &v : c.values) {
        EXPECT_EQ(Telemetry.value[v.id], v.value) << v.id;
        // The value alone is not enough: Bayang's expected frame loss of 0 equals what was there
        // before, and only the mark shows that it was written.
        EXPECT_TRUE(marked[v.id]) << v.id;
    }
}

// Runs each case twice on a fresh boot, once with the last byte damaged and once with an early
// byte changed, and looks at the marks rather than the values.
TEST_P(Nrf24Telemetry, APacketThatDoesNotCheckChangesNothing) {
    const Case &c = GetParam();
    for (int garble = 0; garble < 2; garble++) {
        // The assignment below would build the new simulation before destroying the old one;
        // resetting first keeps two from existing at once.
        sim.reset();
        sim = BootNrf24Model(card.path(), c.protocol, c.options, 1);
        if (c.before) c.before(*sim);
        if (c.status) c.status(*sim);
        sim->wait(c.until_data);
        memset(Telemetry.updated, 0, sizeof Telemetry.updated);
        std::vector<uint8_t> p = c.telemetry();
        // The other branch flips 0x40 in byte 1 of a longer payload. iNAV's six bytes take index 0
        // instead, where type 0x01 becomes 0x41.
        if (garble == 0) p = broken(p);   // the check fails
        else p[p.size() > 6 ? 1 : 0] ^= 0x40;  // another id (or, iNAV, another type)
        sim->radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, p);
        const std::vector<bool> marked = marked_during(3 * nrf24.link.period + 1);
        if (c.protocol == PROTOCOL_INAV && garble == 0) continue;  // iNAV's payloads carry no check
        for (const Value &v : c.values) EXPECT_FALSE(marked[v.id]) << v.id << " garble " << garble;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, Nrf24Telemetry, ::testing::ValuesIn(cases), [](const ::testing::TestParamInfo<Case> &info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores here, so "iNAV link" becomes
    // "iNAV_link". The cast matters because `isalnum` is undefined for negative `char` values.
    for (const char *ch = info.param.name; *ch; ch++) name += isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
    return name;
});

// An answered window gives a loss of 0. Four unanswered windows of 900 ms follow, and after the
// next answer the value is 4, one for each.
TEST(Nrf24TelemetryMore, BayangCountsDataPacketsWithoutTelemetryAsLoss) {
    Card card;
    std::unique_ptr<Sim> sim = BootNrf24Model(card.path(), PROTOCOL_BAYANG, {1, 0, 0}, 1);
    sim->wait(25000);
    auto answer = [] { return Xn297Air(Summed(Concat({0x85}, Concat(LinkId(2), {0x01, 0x90, 0x01, 0x86, 50})), 15), 5); };
    sim->radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, answer());
    sim->wait(900);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 0);
    sim->wait(4 * 900);  // four windows hear only the loop-back bus
    sim->radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, answer());
    sim->wait(900);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 4);
}

// The packet is type 0x02, then latitude and longitude in four bytes each, altitude in two and the
// satellite count in one: 12 bytes, low byte first. The altitude bytes 0x08 0x02 are 0x0208, or
// 520.
TEST(Nrf24TelemetryMore, InavGpsPackets) {
    Card card;
    std::unique_ptr<Sim> sim = BootNrf24Model(card.path(), PROTOCOL_INAV, {0, 0, 0}, 1);
    sim->radio().answer(NRF, NRF24L01_07_STATUS, NRF24L01_TX_DS | NRF24L01_RX_DR);
    sim->wait(25000);
    // 48.1173 N (481173000 x 1e-7), 11.5167 W, 520 m, 9 satellites.
    const int32_t lat = 481173000, lon = -115167000;
    std::vector<uint8_t> p = {0x02};
    for (int32_t v : {lat, lon})
        for (int i = 0; i < 4; i++) p.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    p.insert(p.end(), {0x08, 0x02, 9});
    // The width is queued rather than set for good, and is taken from the packet so that the two
    // agree.
    sim->radio().queue(NRF, NRF24L01_60_R_RX_PL_WID, {static_cast<uint8_t>(p.size())});
    sim->radio().queue(NRF, NRF24L01_61_RX_PAYLOAD, p);
    sim->wait(4001);
    // Units of 1e-7 degree become thousandths of an arc second: 3600000 / 10000000 is 36 / 100, so
    // 481173000 becomes 173222280. The product is 17322228000 before the division, too large for
    // 32 bits, hence `int64_t`.
    EXPECT_EQ(Telemetry.gps.latitude, static_cast<int32_t>(int64_t(lat) * 36 / 100));
    EXPECT_EQ(Telemetry.gps.longitude, static_cast<int32_t>(int64_t(lon) * 36 / 100));
    // 520 m is held in millimetres.
    EXPECT_EQ(Telemetry.gps.altitude, 520000);
    EXPECT_EQ(Telemetry.gps.satcount, 9);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_LAT));
}

}  // namespace
