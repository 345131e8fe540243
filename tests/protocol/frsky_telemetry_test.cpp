// The FrSky telemetry decoders on their own: hub data frames, the S.Port byte stream and S.Port
// frames, into the FrSky family of the telemetry record.
#include <string.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "host/headless.h"
#include "protocol/frsky_telemetry.h"
#include "telemetry/telemetry.h"

namespace {

// One expected reading: id goes through raw() and updated(), so a GPS id can stand beside a plain
// telemetry id in the same list.
struct Expect {
    int id;
    int64_t value;
};

// The stored value of id (GPS ids: the record's GPS fields), unfiltered.
int64_t raw(int id) {
    const TelemetryGPS &g = Telemetry.gps;
    // The GPS ids read fields of their own, so they must be caught here before the default indexes
    // value[]. The index is not checked, so id has to be a real telemetry id.
    switch (id) {
    case TELEM_GPS_LAT: return g.latitude;
    case TELEM_GPS_LONG: return g.longitude;
    case TELEM_GPS_ALT: return g.altitude;
    case TELEM_GPS_SPEED: return g.velocity;
    case TELEM_GPS_TIME: return g.time;
    default: return Telemetry.value[id];
    }
}

// The update flags are packed 32 to a word: id 40 is bit 8 of word 1. GPS ids have their flags
// here too, although their values lie elsewhere.
bool updated(int id) { return Telemetry.updated[id / 32] >> (id % 32) & 1; }

class FrskyDecoders : public ::testing::Test {
protected:
    // Tests with a case table also call this by hand before each case. The decoders keep halves,
    // cells, a ground level and unfinished frames between calls, and without a fresh start one
    // case would leak into the next.
    void SetUp() override {
        SIM_Reset();
        TELEMETRY_SetType(TELEM_TYPE_FRSKY);
        FRSKY_TelemetryStart();
    }

    // Feeds frames that are already unpacked, in the order given. The order matters because values
    // sent in two halves pair up only when the halves follow each other.
    static void hub(std::initializer_list<std::pair<uint8_t, uint16_t>> frames) {
        for (auto [id, value] : frames) FRSKY_ProcessHubPacket(id, value);
    }
    // Passes bytes one at a time and resets nothing, so a frame may begin in one call and end in
    // the next.
    static void stream(std::initializer_list<uint8_t> bytes, int32_t gain = FRSKY_A2_GAIN_DEFAULT) {
        for (uint8_t b : bytes) FRSKY_ParseSportStream(b, gain);
    }
    // Builds the eight bytes that follow the 0x7E start on the wire and skips the stream parser.
    // Id and value go low byte first: id 0x0111 becomes 0x11, 0x01, and -50 becomes CE FF FF FF.
    static void sport(uint16_t app_id, uint32_t value, int32_t gain = FRSKY_A2_GAIN_DEFAULT) {
        const uint8_t frame[FRSKY_SPORT_FRAME_LEN] = {
            0x1A,
            0x10,
            static_cast<uint8_t>(app_id),
            static_cast<uint8_t>(app_id >> 8),
            static_cast<uint8_t>(value),
            static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24),
        };
        FRSKY_ProcessSportPacket(frame, gain);
    }

    // Telemetry and model records as they are, to show that something changed nothing.
    struct Snapshot {
        TelemetryRecord telemetry;
        ModelRecord model;
        // Compares with the live records at the time of the call, so one snapshot can be checked
        // after several steps. The update flags are part of the record, so a flag newly set counts
        // as a change even if the value stays equal.
        bool same_now() const {
            return memcmp(&telemetry, &Telemetry, sizeof telemetry) == 0 && memcmp(&model, &Model, sizeof model) == 0;
        }
    };
    static Snapshot snapshot() { return Snapshot{Telemetry, Model}; }

    // Checks the value and the update flag of the listed ids only; a decoder that also wrote some
    // other id would pass.
    static void expect(const std::vector<Expect> &values, const std::string &name) {
        for (const Expect &e : values) {
            EXPECT_EQ(raw(e.id), e.value) << name << ", id " << e.id;
            EXPECT_TRUE(updated(e.id)) << name << ", id " << e.id;
        }
    }
};

// Packs a time from the low end: seconds in bits 0-5, minutes 6-11, hours 12-16, day 17-21, month
// 22-25, year from 26. Nothing is masked, so a field beyond its range would spill into the next;
// the tests give the year as two digits.
constexpr uint32_t gps_time(uint32_t y, uint32_t mo, uint32_t d, uint32_t h, uint32_t mi, uint32_t s) {
    return y << 26 | mo << 22 | d << 17 | h << 12 | mi << 6 | s;
}

TEST_F(FrskyDecoders, HubValues) {
    struct Case {
        const char *name;
        std::vector<std::pair<uint8_t, uint16_t>> frames;
        std::vector<Expect> values;
    };
    // Positions are in thousandths of an arc second, 60000 to the minute. 11 degrees 31 minutes is
    // 691 minutes or 41460000, and 5000 ten-thousandths of a minute add 30000, giving 41490000.
    const int32_t lon_11_31_5 = (11 * 60 + 31) * 60000 + 5000 * 6;
    // Some results worked out: VFAS 123 is 12.3 V, stored as 1230, while 2500 loses 2000 and gives
    // 500. The voltage halves 12 and 6 give 264600 / 110 = 2405, cut down. Latitude 4807 and 380
    // is 2887 minutes * 60000 + 380 * 6 = 173222280. Date and time frames carry two fields each,
    // day and hour in the low byte, month and minute in the high one.
    const Case cases[] = {
        {"temperatures are signed", {{0x02, 0xFFF6}, {0x05, 25}}, {{TELEM_FRSKY_TEMP1, -10}, {TELEM_FRSKY_TEMP2, 25}}},
        {"RPM and fuel", {{0x03, 3000}, {0x04, 75}}, {{TELEM_FRSKY_RPM, 3000}, {TELEM_FRSKY_FUEL, 75}}},
        {"VFAS in tenths", {{0x39, 123}}, {{TELEM_FRSKY_VOLT3, 1230}}},
        {"VFAS above 1999 in hundredths, offset by 2000", {{0x39, 2500}}, {{TELEM_FRSKY_VOLT3, 500}}},
        {"voltage in two halves", {{0x3A, 12}, {0x3B, 6}}, {{TELEM_FRSKY_VOLTA, (12 * 21000 + 6 * 2100) / 110}}},
        {"vertical speed is signed", {{0x30, 0xFF9C}}, {{TELEM_FRSKY_VARIO, -100}}},
        {"current", {{0x28, 123}}, {{TELEM_FRSKY_CURRENT, 123}, {TELEM_FRSKY_DISCHARGE, 0}}},
        {"GPS altitude", {{0x01, 123}, {0x09, 45}}, {{TELEM_GPS_ALT, 123450}}},
        {"GPS speed", {{0x11, 10}, {0x19, 50}}, {{TELEM_GPS_SPEED, 1050 * 5556 / 1080}}},
        {"longitude west", {{0x12, 1131}, {0x1A, 5000}, {0x22, 'W'}}, {{TELEM_GPS_LONG, -lon_11_31_5}}},
        {"longitude east", {{0x12, 1131}, {0x1A, 5000}, {0x22, 'E'}}, {{TELEM_GPS_LONG, lon_11_31_5}}},
        {"latitude north", {{0x13, 4807}, {0x1B, 380}, {0x23, 'N'}}, {{TELEM_GPS_LAT, 173222280}}},
        {"latitude south", {{0x13, 4807}, {0x1B, 380}, {0x23, 'S'}}, {{TELEM_GPS_LAT, -173222280}}},
        {"date and time", {{0x15, 17 | 5 << 8}, {0x16, 24}, {0x17, 12 | 34 << 8}, {0x18, 56}}, {{TELEM_GPS_TIME, gps_time(24, 5, 17, 12, 34, 56)}}},
    };
    for (const Case &c : cases) {
        SetUp();
        // hub() takes a braced list, which a stored vector cannot become, so the frames are fed
        // directly here.
        for (auto [id, value] : c.frames) FRSKY_ProcessHubPacket(id, value);
        expect(c.values, c.name);
    }
}

TEST_F(FrskyDecoders, HubAltitudeFromTheGroundLevelWithItsPrecision) {
    // The steps below are one sequence without a reset: the ground level from this first pair is
    // subtracted from every later altitude, and the precision learnt on the way is kept.
    hub({{0x10, 123}, {0x21, 5}});
    EXPECT_EQ(Model.ground_level, 12300) << "the first reading is the ground (a digit below 10 counts as 0)";
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), 0);
    hub({{0x10, 125}, {0x21, 0}});
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), 200);
    // 0xFFFE is -2 metres. In this coarse mode the 7 adds nothing, so the result is -200 less the
    // ground of 12300.
    hub({{0x10, 0xFFFE}, {0x21, 7}});
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), -200 - 12300) << "below zero the part after the point goes down too";

    // A second half of 10 or more switches to centimetres: 12550 - 12300 = 250. From here a 5
    // means 5 cm, and -2 with 7 reads as -207.
    hub({{0x10, 125}, {0x21, 50}});
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), 250) << "centimetres";
    hub({{0x10, 125}, {0x21, 5}});
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), 205) << "once centimetres came, small values are centimetres too";
    hub({{0x10, 0xFFFE}, {0x21, 7}});
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), -207 - 12300);
}

TEST_F(FrskyDecoders, HubValueWithoutItsFirstHalfChangesNothing) {
    const struct {
        const char *name;
        std::vector<std::pair<uint8_t, uint16_t>> frames;
    } cases[] = {
        {"voltage, second half alone", {{0x3B, 6}}},
        {"altitude, second half alone", {{0x21, 50}}},
        {"ids above 0x3B", {{0x3C, 5}, {0x50, 1}, {0xFF, 0xFFFF}}},
    };
    for (const auto &c : cases) {
        SetUp();
        // Taken after SetUp(), since the restart itself may write to the records.
        const Snapshot before = snapshot();
        for (auto [id, value] : c.frames) FRSKY_ProcessHubPacket(id, value);
        EXPECT_TRUE(before.same_now()) << c.name;
    }

    // A first half followed by another value is no first half any more.
    hub({{0x3A, 12}, {0x28, 7}});
    // The current frame rightly changes the record, so the snapshot comes after it; only the late
    // second half must leave no trace. The altitude check below works the same way with a
    // temperature in between.
    Snapshot before = snapshot();
    hub({{0x3B, 6}});
    EXPECT_TRUE(before.same_now());
    hub({{0x10, 12}, {0x02, 20}});
    before = snapshot();
    hub({{0x21, 6}});
    EXPECT_TRUE(before.same_now());
}

TEST_F(FrskyDecoders, HubCellsSumAndMinimum) {
    // Cell frames: index in bits 4-7, voltage (2 mV steps) in bits 0-3 (high) and 8-15 (low).
    auto cell = [](unsigned index, unsigned steps) {
        // For 2050 steps (0x802) in cell 0 this gives 0x0208: low byte on top, high bits at the
        // bottom. Steps must stay below 4096, or the high part would run into the index bits.
        return static_cast<uint16_t>((steps & 0xFF) << 8 | index << 4 | steps >> 8);
    };
    // Five steps of 2 mV make one stored hundredth of a volt, so 2050 gives 410 and 1950 gives
    // 390. The minimum is 390 and not 0: cells above the highest one seen are left out.
    hub({{0x06, cell(0, 2050)}, {0x06, cell(1, 1950)}});
    expect({{TELEM_FRSKY_CELL1, 410}, {TELEM_FRSKY_CELL2, 390}, {TELEM_FRSKY_ALL_CELL, 800}, {TELEM_FRSKY_MIN_CELL, 390}}, "two cells");
    // A repeated cell replaces its old value instead of adding to the sum: 380 + 390 = 770.
    hub({{0x06, cell(0, 1900)}});
    expect({{TELEM_FRSKY_CELL1, 380}, {TELEM_FRSKY_ALL_CELL, 770}, {TELEM_FRSKY_MIN_CELL, 380}}, "cell 1 again");
    // Index 5 stretches the range to six cells. The three in between are still 0, so they leave
    // the sum at 380 + 390 + 420 = 1190 but pull the minimum down to 0.
    hub({{0x06, cell(5, 2100)}});
    expect({{TELEM_FRSKY_CELL6, 420}, {TELEM_FRSKY_ALL_CELL, 1190}, {TELEM_FRSKY_MIN_CELL, 0}}, "cells 3-5 not seen yet count");

    const Snapshot before = snapshot();
    // Index 9 lies past the last cell. Only the stored values are compared, so this says nothing
    // about the update flags.
    hub({{0x06, cell(9, 2100)}});
    EXPECT_EQ(memcmp(before.telemetry.value, Telemetry.value, sizeof Telemetry.value), 0) << "there are six cells";
}

TEST_F(FrskyDecoders, SportStreamFramesEscapesAndRestarts) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int id;
        int32_t value;
    };
    // A frame is complete at the eighth byte after 0x7E, and an escaped pair counts as one byte.
    // The value comes low byte first, so 2D FF FF FF is -211. The second case has a 0x7D right
    // before the start, which must not turn the 0x7E into data.
    const Case cases[] = {
        {"a frame", {0x7E, 0x1A, 0x10, 0x10, 0x01, 0x2D, 0xFF, 0xFF, 0xFF}, TELEM_FRSKY_VARIO, -211},
        {"bytes before a start are dropped", {0x10, 0x01, 0x7D, 0x7E, 0x1A, 0x10, 0x00, 0x02, 0x05, 0, 0, 0}, TELEM_FRSKY_CURRENT, 5},
        {"0x7D 0x5E stands for 0x7E", {0x7E, 0x1A, 0x10, 0x00, 0x02, 0x7D, 0x5E, 0, 0, 0}, TELEM_FRSKY_CURRENT, 0x7E},
        {"0x7D 0x5D stands for 0x7D", {0x7E, 0x1A, 0x10, 0x00, 0x02, 0x7D, 0x5D, 0, 0, 0}, TELEM_FRSKY_CURRENT, 0x7D},
        {"a start drops the frame begun", {0x7E, 0x1A, 0x10, 0x10, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0x05, 0, 0, 0}, TELEM_FRSKY_VARIO, 5},
        {"two starts", {0x7E, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0x06, 0, 0, 0}, TELEM_FRSKY_VARIO, 6},
        {"frames back to back",
         {0x7E, 0x1A, 0x10, 0x10, 0x01, 0x01, 0, 0, 0, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0x02, 0, 0, 0}, TELEM_FRSKY_VARIO, 2},
    };
    for (const Case &c : cases) {
        SetUp();
        for (uint8_t b : c.bytes) FRSKY_ParseSportStream(b, FRSKY_A2_GAIN_DEFAULT);
        EXPECT_EQ(raw(c.id), c.value) << c.name;
        EXPECT_TRUE(updated(c.id)) << c.name;
    }

    SetUp();
    Snapshot before = snapshot();
    // The third byte is 0x11 where a data frame has 0x10.
    stream({0x7E, 0x1A, 0x11, 0x10, 0x01, 0x05, 0, 0, 0});
    EXPECT_TRUE(before.same_now()) << "not a data frame";
    stream({0x1A, 0x10, 0x10, 0x01, 0x05, 0, 0, 0, 0});
    EXPECT_TRUE(before.same_now()) << "after a frame the parser waits for the next start";
    // Three bytes of a frame here and five after the reset would make a full eight and store a
    // vertical speed of 5, so the check fails if the reset keeps anything.
    stream({0x7E, 0x1A, 0x10, 0x10});
    FRSKY_ResetSportStream();
    stream({0x01, 0x05, 0, 0, 0});
    EXPECT_TRUE(before.same_now()) << "a link reset drops the frame begun";
    stream({0x7E, 0x1A, 0x10, 0x10, 0x01, 0x07, 0, 0, 0});
    EXPECT_EQ(raw(TELEM_FRSKY_VARIO), 7);
}

TEST_F(FrskyDecoders, HubStreamFramesEscapesAndRestarts) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int id;
        int32_t value;
    };
    // A frame is mark, id, low byte, high byte, mark, and it takes effect only at the closing
    // mark: B8 0B is 0x0BB8 = 3000. An escaped byte is the real one with 0x60 flipped, so 0x63
    // stands for id 0x03.
    const Case cases[] = {
        {"a frame", {0x5E, 0x03, 0xB8, 0x0B, 0x5E}, TELEM_FRSKY_RPM, 3000},
        {"bytes before a mark are dropped", {0x10, 0x5D, 0x03, 0x5E, 0x04, 0x32, 0x00, 0x5E}, TELEM_FRSKY_FUEL, 50},
        // 5E 10 5D 3E 00 5E: hub id 0x10 with value 0x005E, seen through the altitude it starts.
        {"0x5D 0x3E stands for 0x5E", {0x5E, 0x10, 0x5D, 0x3E, 0x00, 0x5E, 0x21, 0x00, 0x00, 0x5E}, TELEM_FRSKY_ALTITUDE, 0},
        {"0x5D 0x3D stands for 0x5D", {0x5E, 0x03, 0x5D, 0x3D, 0x00, 0x5E}, TELEM_FRSKY_RPM, 0x5D},
        {"an escaped id", {0x5E, 0x5D, 0x63, 0x01, 0x00, 0x5E}, TELEM_FRSKY_RPM, 1},
        {"the closing mark opens the next frame", {0x5E, 0x03, 0x01, 0x00, 0x5E, 0x04, 0x07, 0x00, 0x5E}, TELEM_FRSKY_FUEL, 7},
        {"a mark inside a frame starts it again", {0x5E, 0x03, 0x01, 0x5E, 0x04, 0x08, 0x00, 0x5E}, TELEM_FRSKY_FUEL, 8},
        {"a mark after an escape starts a frame", {0x5E, 0x03, 0x5D, 0x5E, 0x04, 0x09, 0x00, 0x5E}, TELEM_FRSKY_FUEL, 9},
    };
    for (const Case &c : cases) {
        SetUp();
        for (uint8_t b : c.bytes) FRSKY_ParseHubStream(b);
        EXPECT_EQ(raw(c.id), c.value) << c.name;
        EXPECT_TRUE(updated(c.id)) << c.name;
    }
    // The altitude case above ends at 0 whatever the first reading was, because that reading
    // becomes the ground. Running it again and looking at the ground level shows the unescaped
    // value: 94 metres, or 9400.
    SetUp();
    for (uint8_t b : {0x5E, 0x10, 0x5D, 0x3E, 0x00, 0x5E, 0x21, 0x00, 0x00, 0x5E}) FRSKY_ParseHubStream(b);
    EXPECT_EQ(Model.ground_level, 9400) << "altitude 0x5E metres: the escape stood for 0x5E";

    struct Dropped {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    // In the first two cases the tail 03 01 00 5E looks like an RPM frame but has no mark before
    // it, so it must stay ignored. In the last, 5D 3E decodes to 0x5E, yet an escaped mark does
    // not close a frame.
    const Dropped dropped[] = {
        {"an id of 64 or more ends the frame", {0x5E, 0x40, 0x03, 0x01, 0x00, 0x5E}},
        {"no closing mark", {0x5E, 0x03, 0x01, 0x00, 0x03, 0x01, 0x00, 0x5E}},
        {"no escape after the value", {0x5E, 0x03, 0x01, 0x00, 0x5D, 0x3E}},
    };
    for (const Dropped &d : dropped) {
        SetUp();
        const Snapshot before = snapshot();
        for (uint8_t b : d.bytes) FRSKY_ParseHubStream(b);
        EXPECT_TRUE(before.same_now()) << d.name;
    }

    SetUp();
    const Snapshot before = snapshot();
    // If the reset kept these bytes, the two that follow would complete an RPM frame with value 1.
    for (uint8_t b : {0x5E, 0x03, 0x01}) FRSKY_ParseHubStream(b);
    FRSKY_ResetHubStream();
    for (uint8_t b : {0x00, 0x5E}) FRSKY_ParseHubStream(b);
    EXPECT_TRUE(before.same_now()) << "a reset drops the frame begun";
}

TEST_F(FrskyDecoders, SportValues) {
    struct Case {
        const char *name;
        uint16_t app_id;
        uint32_t value;
        int32_t gain;
        std::vector<Expect> values;
    };
    // One frame carries two 12-bit cell voltages, at bits 8 and 20, with the cell count in bits
    // 4-7 and the index of the first cell in bits 0-3.
    const uint32_t two_cells = 1950u << 20 | 2050u << 8 | 2 << 4 | 0;  // cells 0 and 1 of 2
    const int32_t lon_11_31_5 = (11 * 60 + 31) * 60000 + 5000 * 6;
    // A2 scales with the gain: 211 * 1.32 is 278 after cutting, and half the gain gives 139.
    // Positions count ten-thousandths of a minute, so 28870380 * 6 = 173222280; with the top two
    // bits set the same id holds a western longitude. With a count of 1, the second voltage is
    // ignored even though its bits are filled.
    const Case cases[] = {
        {"A3", 0xF102, 100, 100, {{TELEM_FRSKY_VOLT3, 132}}},
        {"A2 with the gain", 0xF103, 211, 100, {{TELEM_FRSKY_VOLT2, 278}}},
        {"A2 with half the gain", 0xF103, 211, 50, {{TELEM_FRSKY_VOLT2, 139}}},
        {"A4", 0xF104, 0x7F64, 100, {{TELEM_FRSKY_VOLTA, 132}}},  // the low byte only
        {"vertical speed", 0x0111, static_cast<uint32_t>(-50), 100, {{TELEM_FRSKY_VARIO, -50}}},
        {"current", 0x0200, 250, 100, {{TELEM_FRSKY_CURRENT, 250}, {TELEM_FRSKY_DISCHARGE, 0}}},
        {"VFAS", 0x021F, 1260, 100, {{TELEM_FRSKY_VOLTA, 1260}}},
        {"two cells in one frame", 0x0300, two_cells, 100,
         {{TELEM_FRSKY_CELL1, 410}, {TELEM_FRSKY_CELL2, 390}, {TELEM_FRSKY_ALL_CELL, 800}, {TELEM_FRSKY_MIN_CELL, 390}}},
        {"the second cell only when the count has it", 0x0300, 1950u << 20 | 2050u << 8 | 1 << 4 | 0, 100,
         {{TELEM_FRSKY_CELL1, 410}, {TELEM_FRSKY_ALL_CELL, 410}, {TELEM_FRSKY_MIN_CELL, 410}}},
        {"temperatures", 0x0400, 25, 100, {{TELEM_FRSKY_TEMP1, 25}}},
        {"temperature 2", 0x0410, static_cast<uint32_t>(-5), 100, {{TELEM_FRSKY_TEMP2, -5}}},
        {"RPM", 0x0500, 6000, 100, {{TELEM_FRSKY_RPM, 6000}}},
        {"fuel", 0x0600, 80, 100, {{TELEM_FRSKY_FUEL, 80}}},
        {"latitude 48 07.0380 N", 0x0800, 48 * 600000 + 70380, 100, {{TELEM_GPS_LAT, 173222280}}},
        {"longitude 11 31.5000 W", 0x0800, (11 * 600000 + 315000) | 0xC0000000u, 100, {{TELEM_GPS_LONG, -lon_11_31_5}}},
        {"GPS altitude in cm", 0x0820, 12345, 100, {{TELEM_GPS_ALT, 123450}}},
        {"GPS speed in thousandths of a knot", 0x0830, 10000, 100, {{TELEM_GPS_SPEED, 10000 * 5556 / 10800}}},
        {"hub data below 0x100: the low 16 bits", 0x0028, 0x00010005, 100, {{TELEM_FRSKY_CURRENT, 5}}},
    };
    for (const Case &c : cases) {
        SetUp();
        sport(c.app_id, c.value, c.gain);
        expect(c.values, c.name);
    }

    SetUp();
    // Date and time share one id. The low byte tells them apart: 0xFF marks a date with year,
    // month and day above it, 0 a time with hour, minute and second.
    sport(0x0850, 24u << 24 | 5 << 16 | 17 << 8 | 0xFF);
    EXPECT_FALSE(updated(TELEM_GPS_TIME)) << "a date is kept for the time";
    sport(0x0850, 12u << 24 | 34 << 16 | 56 << 8);
    expect({{TELEM_GPS_TIME, gps_time(24, 5, 17, 12, 34, 56)}}, "date, then time");

    SetUp();
    // One snapshot serves all three ids, so a change made by any of them would show at the end.
    const Snapshot before = snapshot();
    sport(0x0840, 1234);
    sport(0x0900, 1234);
    sport(0xF101, 1234);
    EXPECT_TRUE(before.same_now()) << "heading and unknown ids";
}

TEST_F(FrskyDecoders, SportAltitudeAndReset) {
    // This altitude arrives whole and in centimetres, with no halves to pair. The first reading
    // becomes the ground, so -500 then gives -500 - 1500 = -2000.
    sport(0x0100, 1500);
    EXPECT_EQ(Model.ground_level, 1500);
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), 0);
    sport(0x0100, static_cast<uint32_t>(-500));
    EXPECT_EQ(raw(TELEM_FRSKY_ALTITUDE), -2000);

    // Set by hand so that the reset has something to overwrite. It puts the minimum at 500, or
    // 5.00 V, above any cell voltage used in these tests.
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = 320;
    FRSKY_ResetTelemetry();
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(raw(TELEM_FRSKY_MIN_CELL), 500);
    sport(0x0100, 800);
    EXPECT_EQ(Model.ground_level, 800) << "the next reading is the ground again";
}

}  // namespace
