// The clock's deadline rules on the virtual clock. The firmware waits in USB mode (no card), so
// the tick runs but nothing of the firmware arms a deadline; the test arms them itself, as main-
// context code would.
#include "host/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/main.h"
#include "support/sim.h"

namespace {
using orvane_test::MissingDirectory;
using orvane_test::Sim;

std::vector<uint32_t> calls;
int call_count;

uint16_t zero_twice_then_50() {
    calls.push_back(CLOCK_getms());
    return ++call_count < 3 ? 0 : 50;
}

uint16_t stop_and_return_20() {
    calls.push_back(CLOCK_getms());
    CLOCK_StopTimer();
    return 20;
}

uint16_t every_3() {
    calls.push_back(CLOCK_getms());
    return 3;
}

uint16_t restart_30_return_7() {
    calls.push_back(CLOCK_getms());
    if (++call_count == 1) CLOCK_StartTimer(30, restart_30_return_7);
    return 7;
}

class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        call_count = 0;
    }
    std::vector<uint32_t> relative(uint32_t origin) {
        std::vector<uint32_t> r;
        for (uint32_t t : calls) r.push_back(t - origin);
        return r;
    }
};

TEST_F(Clock, FirstTickComes100msAfterStart) {
    Sim sim(MissingDirectory(), 1000);
    sim.wait(50);
    CLOCK_StartTimer(0, every_3);  // due at once, but no tick before 100 ms
    sim.wait(49);
    EXPECT_TRUE(calls.empty());
    sim.wait(2);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], 1100u);
}

TEST_F(Clock, ZeroRunsAgainOnTheNextTickAndKeepsTheDeadline) {
    Sim sim(MissingDirectory());
    sim.wait(200);
    const uint32_t t = sim.now();
    CLOCK_StartTimer(10, zero_twice_then_50);
    sim.wait(100);
    EXPECT_EQ(relative(t), (std::vector<uint32_t>{10, 11, 12, 60}));
}

TEST_F(Clock, StopInsideTheCallbackStopsIt) {
    Sim sim(MissingDirectory());
    sim.wait(200);
    const uint32_t t = sim.now();
    CLOCK_StartTimer(5, stop_and_return_20);
    sim.wait(200);
    EXPECT_EQ(relative(t), (std::vector<uint32_t>{5}));
}

TEST_F(Clock, RestartInsideTheCallbackAddsTheResultToTheNewDeadline) {
    Sim sim(MissingDirectory());
    sim.wait(200);
    const uint32_t t = sim.now();
    CLOCK_StartTimer(10, restart_30_return_7);
    sim.wait(60);
    EXPECT_EQ(relative(t), (std::vector<uint32_t>{10, 47, 54}));
}

TEST_F(Clock, DeadlineJustBelowTheWrapIsReachedAfterIt) {
    Sim sim(MissingDirectory(), 0xFFFFFF00u);
    sim.wait(200);  // now 0xFFFFFFC8
    CLOCK_StartTimer(100, stop_and_return_20);
    sim.wait(99);
    EXPECT_TRUE(calls.empty());
    sim.wait(2);
    EXPECT_EQ(calls, (std::vector<uint32_t>{0x2c}));
}

TEST_F(Clock, LaggingDeadlineCatchesUpOnePeriodPerTick) {
    Sim sim(MissingDirectory());
    sim.wait(200);
    const uint32_t t = sim.now();
    CLOCK_StartTimer(static_cast<uint32_t>(-10), every_3);  // a deadline 10 ms in the past
    sim.wait(12);
    EXPECT_EQ(relative(t), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 8, 11}));
}

TEST_F(Clock, MillisecondCallbacksComeOneTheirPeriodAfterBeingArmed) {
    Sim sim(MissingDirectory());
    sim.wait(300);
    priority_ready = 0;
    CLOCK_SetMsecCallback(PRIORITY_LOW, 100);
    CLOCK_SetMsecCallback(PRIORITY_MEDIUM, 5);
    sim.wait(4);
    EXPECT_EQ(priority_ready, 0);
    sim.wait(1);
    EXPECT_EQ(priority_ready, 1 << PRIORITY_MEDIUM);
    sim.wait(94);
    EXPECT_EQ(priority_ready & (1 << PRIORITY_LOW), 0);
    sim.wait(1);
    EXPECT_NE(priority_ready & (1 << PRIORITY_LOW), 0);
    // And then every period again.
    priority_ready = 0;
    sim.wait(99);
    EXPECT_EQ(priority_ready & (1 << PRIORITY_LOW), 0);
    sim.wait(1);
    EXPECT_NE(priority_ready & (1 << PRIORITY_LOW), 0);
    CLOCK_ClearMsecCallback(PRIORITY_MEDIUM);
    CLOCK_ClearMsecCallback(PRIORITY_LOW);
    priority_ready = 0;
    sim.wait(300);
    EXPECT_EQ(priority_ready, 0);
}

}  // namespace
