// The battery check on the 100 ms tick: the warning tune with its hysteresis, and the critical
// level's one save with the memory locked, at voltages set on the headless backend.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

constexpr uint16_t BATT_TUNE_HZ = 1047;  // the one note of the card's batt_alarm tune

// The times of the battery tune's notes.
std::vector<uint32_t> tune_times(const Sim &sim) {
    std::vector<uint32_t> t;
    for (const SimTone &tone : sim.tones())
        if (tone.frequency == BATT_TUNE_HZ) t.push_back(tone.time_ms);
    return t;
}

class Battery : public ::testing::Test {
protected:
    void SetUp() override {
        card.write("tx.ini", "batt_alarm=7400\nbatt_critical=7100\nbatt_warning_interval=30\n");
        card.write("media/sound.ini", "[batt_alarm]\nc2 = 10\n");
        card.write("models/model1.ini",
                   "name=Volts\n[radio]\nprotocol=None\n[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n");
    }
    Card card;
};

// Entered strictly below batt_alarm with the tune at once, repeated every interval; left only
// strictly above batt_alarm + 200 mV.
TEST_F(Battery, WarningTuneRepeatsUntilTheVoltageClimbsPastTheHysteresis) {
    Sim sim(card.path());
    sim.wait(1000);
    SIM_SetBatteryVoltage(7400);
    sim.wait(1000);
    EXPECT_TRUE(tune_times(sim).empty()) << "at the level itself there is no warning";

    SIM_SetBatteryVoltage(7399);
    sim.wait(100);
    const std::vector<uint32_t> first = tune_times(sim);
    ASSERT_EQ(first.size(), 1u);
    const uint32_t start = first[0];
    SIM_SetBatteryVoltage(7500);
    sim.wait(30000);
    SIM_SetBatteryVoltage(7600);
    sim.wait(30000);
    EXPECT_EQ(tune_times(sim), (std::vector<uint32_t>{start, start + 30000, start + 60000}));

    SIM_SetBatteryVoltage(7601);
    sim.wait(100);
    SIM_SetBatteryVoltage(7500);  // below the exit level but not below the alarm: no new warning
    sim.wait(60000);
    EXPECT_EQ(tune_times(sim).size(), 3u);

    SIM_SetBatteryVoltage(7399);
    sim.wait(100);
    ASSERT_EQ(tune_times(sim).size(), 4u);
    EXPECT_LT(tune_times(sim).back() - sim.now(), 100u) << "a new warning plays at once";
}

// Below batt_critical: one save, memory locked, and the power key saves nothing more. Strictly
// above batt_critical + 200 mV unlocks, and the power key saves again.
TEST_F(Battery, CriticalLevelSavesOnceAndLocksTheMemory) {
    Sim sim(card.path());
    sim.wait(1000);
    ASSERT_TRUE(SIM_FlashWritable());
    sim.key("Shift+Q");  // a trim step changes the model
    sim.wait(200);
    const std::string loaded = card.read("models/model1.ini");

    SIM_SetBatteryVoltage(7099);
    sim.wait(200);
    const std::string saved = card.read("models/model1.ini");
    EXPECT_NE(saved, loaded) << "the changed model is saved on entering the critical state";
    EXPECT_FALSE(SIM_FlashWritable());
    const std::string stamp = card.stamp("models/model1.ini");

    sim.key("Shift+Q");
    sim.wait(5000);
    SIM_SetBatteryVoltage(7300);
    sim.wait(1000);
    EXPECT_EQ(card.stamp("models/model1.ini"), stamp) << "later checks save nothing more";
    EXPECT_FALSE(SIM_FlashWritable()) << "7300 mV is not above the exit level";

    SIM_SetBatteryVoltage(7301);
    sim.wait(200);
    EXPECT_TRUE(SIM_FlashWritable());
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit());
    EXPECT_NE(card.read("models/model1.ini"), saved) << "after the exit, power off saves again";
}

TEST_F(Battery, PowerOffAfterTheCriticalSaveSavesNothing) {
    Sim sim(card.path());
    sim.wait(1000);
    SIM_SetBatteryVoltage(7000);
    sim.wait(200);
    const std::string stamp = card.stamp("models/model1.ini");
    sim.key("Shift+Q");
    sim.wait(200);
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit());
    EXPECT_EQ(card.stamp("models/model1.ini"), stamp);
}
}  // namespace
