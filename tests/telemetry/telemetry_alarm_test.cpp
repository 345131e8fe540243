// Telemetry alarms and freshness on the running firmware: values written as a protocol writes
// them, tunes heard through the buzzer, time from the headless clock.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "support/sim.h"
#include "telemetry/telemetry.h"

namespace {

using orvane_test::Card;
using orvane_test::Sim;

// One short note per alarm tune, so that each tone is one tune start.
constexpr uint16_t tune_hz[NUM_TELEM_ALARMS] = {1047, 1175, 1319, 1397, 1568, 1760};
// The notes follow the order of tune_hz (c2 is 1047 Hz, a2 is 1760 Hz), which lets tune_starts
// tell the slots apart by frequency. Change both together.
const char tunes[] =
    "[telem_alarm1]\nc2 = 50\n[telem_alarm2]\nd2 = 50\n[telem_alarm3]\ne2 = 50\n"
    "[telem_alarm4]\nf2 = 50\n[telem_alarm5]\ng2 = 50\n[telem_alarm6]\na2 = 50\n";

// A test sets up slots with watch, lets time pass with run and reads what sounded with
// tune_starts.
class TelemetryAlarm : public ::testing::Test {
protected:
    void SetUp() override { boot(); }

    void boot() {
        // The old Sim must go first: its destructor clears the observers, and would take away
        // those of a new one built before it.
        sim.reset();
        card.write("media/sound.ini", tunes);
        sim.reset(new Sim(card.path()));
        sim->wait(200);
    }

    // Slots count from 0: slot 2 plays [telem_alarm3] and has the flag 1 << 2. Without the flag
    // the alarm sounds above the threshold; watch sets flags but clears none.
    void watch(int slot, int id, int32_t threshold, bool at_or_below = false) {
        Model.telem_alarm[slot] = static_cast<uint8_t>(id);
        Model.telem_alarm_val[slot] = threshold;
        if (at_or_below) Model.telem_flags |= static_cast<uint8_t>(1 << slot);
    }

    // Lets ms pass in 100 ms steps; with an id, the value is written and marked at each step.
    void run(uint32_t ms, int id = 0, int32_t value = 0) {
        // Time is rounded up to whole steps, so 1500 ms writes the value 15 times. With id 0
        // nothing is written and the values age.
        for (uint32_t t = 0; t < ms; t += 100) {
            if (id) {
                Telemetry.value[id] = value;
                TELEMETRY_SetUpdated(id);
            }
            sim->wait(100);
        }
    }

    // Covers the tones since the boot or the last clear_observed.
    std::vector<uint32_t> tune_starts(int slot) const {
        std::vector<uint32_t> times;
        for (const SimTone &t : sim->tones())
            if (t.frequency == tune_hz[slot]) times.push_back(t.time_ms);
        return times;
    }

    // Declared before sim so that it is destroyed after it: the firmware stops before its
    // directory is removed.
    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(TelemetryAlarm, AboveThresholdSoundsRepeatsAndMuteNeedsTheValueToMovePastIt) {
    watch(0, TELEM_DEVO_VOLT1, 100);
    const uint32_t start = sim->now();
    run(7000, TELEM_DEVO_VOLT1, 120);
    const std::vector<uint32_t> starts = tune_starts(0);
    // At the slowest allowed pace the tunes start at 700, 3100 and 5500 ms, so 7000 ms must hold
    // three.
    ASSERT_GE(starts.size(), 3u);
    EXPECT_LE(starts[0] - start, 700u);
    for (size_t i = 1; i < starts.size(); i++) {
        EXPECT_GE(starts[i] - starts[i - 1], 2000u);
        EXPECT_LE(starts[i] - starts[i - 1], 2400u);
    }
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1));

    TELEMETRY_MuteAlarm();
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT1));
    // Drops the tunes from before the mute, so the checks below see only later ones.
    sim->clear_observed();
    run(3000, TELEM_DEVO_VOLT1, 120);
    run(3000, TELEM_DEVO_VOLT1, 220);  // 100 above the muted reading: not past the threshold
    EXPECT_TRUE(tune_starts(0).empty());
    // 221 is 101 above the muted 120, more than the threshold of 100. One second is shorter than
    // the repeat spacing, hence exactly one tune.
    run(1000, TELEM_DEVO_VOLT1, 221);
    EXPECT_EQ(tune_starts(0).size(), 1u);
}

TEST_F(TelemetryAlarm, DirectionAndThreshold) {
    struct Case {
        const char *name;
        int type;
        int id;
        bool at_or_below;
        int32_t threshold;
        int32_t value;
        bool sounds;
    };
    // Values are raw, as a protocol stores them: 21 stands for 1 C on DEVO, and 0xFFF7 is -9 as a
    // signed 16-bit number, just above -10.
    const Case cases[] = {
        {"<= 10.50 V at 10.51 V", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, true, 1050, 1051, false},
        {"<= 10.50 V at 10.50 V", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, true, 1050, 1050, true},
        {"<= 10.50 V at 9.00 V", TELEM_TYPE_FRSKY, TELEM_FRSKY_VOLT1, true, 1050, 900, true},
        {"> 100 at 100", TELEM_TYPE_DEVO, TELEM_DEVO_VOLT1, false, 100, 100, false},
        {"> 100 at 101", TELEM_TYPE_DEVO, TELEM_DEVO_VOLT1, false, 100, 101, true},
        {"> 0 on a DEVO temperature without sensor", TELEM_TYPE_DEVO, TELEM_DEVO_TEMP1, false, 0, 255, false},
        {"> 0 on a DEVO temperature of 1 C", TELEM_TYPE_DEVO, TELEM_DEVO_TEMP1, false, 0, 21, true},
        {"> -10 on a negative DSM temperature", TELEM_TYPE_DSM, TELEM_DSM_FLOG_TEMP1, false, -10, 0xFFF7, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh boot keeps the tones, flags and alarm state of one case out of the next.
        boot();
        TELEMETRY_SetType(c.type);
        watch(2, c.id, c.threshold, c.at_or_below);
        run(1500, c.id, c.value);
        EXPECT_EQ(!tune_starts(2).empty(), c.sounds);
        EXPECT_EQ(TELEMETRY_HasAlarm(c.id) != 0, c.sounds);
    }
}

TEST_F(TelemetryAlarm, SoundingSlotsShareTheTwoSecondSpacing) {
    watch(0, TELEM_DEVO_VOLT1, 100);
    watch(3, TELEM_DEVO_RPM1, 1000);
    // Written once; the loop only marks it as updated, while run rewrites the voltage and advances
    // the clock, 80 times 100 ms in all.
    Telemetry.value[TELEM_DEVO_RPM1] = 5000;
    for (int t = 0; t < 80; t++) {
        TELEMETRY_SetUpdated(TELEM_DEVO_RPM1);
        run(100, TELEM_DEVO_VOLT1, 120);
    }
    std::vector<uint32_t> all;
    for (const SimTone &t : sim->tones()) all.push_back(t.time_ms);
    EXPECT_FALSE(tune_starts(0).empty());
    EXPECT_FALSE(tune_starts(3).empty());
    // Checks the tones of both slots together, so the spacing must hold between different slots
    // too.
    for (size_t i = 1; i < all.size(); i++) EXPECT_GE(all[i] - all[i - 1], 2000u);
}

TEST_F(TelemetryAlarm, ValuesStayFreshFiveToTenSecondsAndStaleSlotsReset) {
    watch(1, TELEM_DEVO_VOLT2, 100);
    for (int second = 0; second < 12; second++) {
        Telemetry.value[TELEM_DEVO_VOLT2] = 150;
        TELEMETRY_SetUpdated(TELEM_DEVO_VOLT2);
        // Without an id this only passes time, so each check comes a full second after the write.
        run(1000);
        EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT2)) << second;
    }
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMETRY_ANY_ID));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT1));
    ASSERT_TRUE(TELEMETRY_HasAlarm(TELEM_DEVO_VOLT2));
    TELEMETRY_MuteAlarm();

    // The last write was 1 s ago.
    run(3900);
    // 1000 + 3900 = 4900 ms since the last write, just inside the five seconds a value is sure to
    // stay fresh.
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT2));
    run(5200);
    // Now 4900 + 5200 = 10100 ms, just past the ten seconds after which it must be stale.
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DEVO_VOLT2));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMETRY_ANY_ID));

    // The stale slot lost its mute offset: the same reading sounds again.
    sim->clear_observed();
    // With the mute offset still in place, 150 would stay silent until the reading passed 150 +
    // 100.
    run(1000, TELEM_DEVO_VOLT2, 150);
    EXPECT_EQ(tune_starts(1).size(), 1u);
}

TEST_F(TelemetryAlarm, ResetValuesBeeps) {
    // A known setting makes the loudness checkable: volume 7 reaches the buzzer as 70.
    Transmitter.volume = 7;
    sim->clear_observed();
    TELEMETRY_ResetValues();
    sim->wait(200);
    ASSERT_EQ(sim->tones().size(), 1u);
    EXPECT_EQ(sim->tones()[0].frequency, 3951);
    EXPECT_EQ(sim->tones()[0].ms, 100);
    EXPECT_EQ(sim->tones()[0].volume, 70);
}

}  // namespace
