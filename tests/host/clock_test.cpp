// The clock's deadline rules on the virtual clock. The firmware waits in USB mode (no card), so
// the tick runs but nothing of the firmware arms a deadline; the test arms them itself, as main-
// context code would.
#include "host/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "support/sim.h"

namespace {
using orvane_test::BusFrame;
using orvane_test::Card;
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

uint16_t return_40() { return 40; }

TEST_F(Clock, NextWorkIsTheEarliestArmedDeadline) {
    Sim sim(MissingDirectory(), 5000);
    sim.wait(200);
    const uint32_t now = sim.now();
    struct Case {
        const char *name;
        int protocol;     // protocol deadline from now, or -1 for a stopped timer
        int mixer;        // 5 ms callback deadline from now, or -1 for none
        int ui;           // 100 ms callback deadline from now, or -1 for none
        uint32_t expect;  // from now
    };
    const Case cases[] = {
        {"nothing armed", -1, -1, -1, CLOCK_IDLE_MS},
        {"the protocol alone", 40, -1, -1, 40},
        {"the mixer before the protocol", 40, 5, 100, 5},
        {"a reached deadline is due now", 0, 5, 100, 0},
        {"a stopped timer does not count", -1, -1, 100, 100},
        {"beyond the idle look-again", 500, -1, -1, CLOCK_IDLE_MS},
    };
    for (const Case &c : cases) {
        CLOCK_StopTimer();
        CLOCK_ClearMsecCallback(PRIORITY_MEDIUM);
        CLOCK_ClearMsecCallback(PRIORITY_LOW);
        if (c.protocol >= 0) CLOCK_StartTimer(static_cast<uint32_t>(c.protocol), return_40);
        if (c.mixer >= 0) CLOCK_SetMsecCallback(PRIORITY_MEDIUM, static_cast<uint32_t>(c.mixer));
        if (c.ui >= 0) CLOCK_SetMsecCallback(PRIORITY_LOW, static_cast<uint32_t>(c.ui));
        EXPECT_EQ(CLOCK_NextWork(now) - now, c.expect) << c.name;
    }
    CLOCK_StopTimer();
    CLOCK_StartTimer(10, return_40);
    EXPECT_EQ(CLOCK_NextWork(now + 20), now + 20) << "a deadline passed is due at once";
    CLOCK_StopTimer();
}

// A run of the bundled card's first model, with sticks, a switch and a trim button: what goes on
// the air, what sounds, and what the channels and the flags show between runs of the firmware of
// many lengths (the backend puts ticks off only while the firmware waits between two of them).
std::string frame_text(const BusFrame &f) {
    std::string s = std::to_string(f.time_ms) + " " + std::to_string(f.module) + ":";
    for (uint8_t b : f.bytes) s += " " + std::to_string(b);
    return s;
}

std::vector<std::string> record_run(const char *protocol, const char *model_extra, bool bind, bool every_tick) {
    Card card;
    card.copy_bundled_card();
    std::string model = card.read("models/model1.ini");
    model.replace(model.find("protocol=DEVO"), 13, std::string("protocol=") + protocol);
    card.write("models/model1.ini", model + model_extra);
    std::vector<std::string> events;
    Sim sim(card.path());
    SIM_TickEveryMs(every_tick);
    const uint32_t chunks[] = {1, 2, 5, 13, 40, 250, 3};
    size_t chunk = 0;
    auto step = [&](uint32_t ms) {
        while (ms) {
            const uint32_t n = ms < chunks[chunk] ? ms : chunks[chunk];
            chunk = (chunk + 1) % (sizeof chunks / sizeof chunks[0]);
            sim.wait(n);
            ms -= n;
            std::string line = std::to_string(sim.now()) + " flags " + std::to_string(priority_ready);
            for (int ch = 0; ch < 8; ch++) line += " " + std::to_string(sim.channel(ch));
            events.push_back(line);
        }
    };
    step(3000);
    if (bind) PROTOCOL_Bind();
    for (const char *k : {"q", "q", "q", "q", "q", "w", "e", "c", "x", "Shift+A"}) {
        sim.press(k);
        step(120);
        sim.release(k);
        step(35);
    }
    step(30000);
    for (const BusFrame &f : sim.bus()) events.push_back(frame_text(f));
    for (const SimTone &t : sim.tones()) events.push_back("tone " + std::to_string(t.time_ms) + " " + std::to_string(t.frequency));
    return events;
}

// A throttle channel that follows its stick slowly, so that every pass of the mixer counts; and a
// beep mixer on it, which beeps as the channel passes the middle.
constexpr char SLOW_THROTTLE[] = "[channel3]\nspeed=20\n";
constexpr char BEEP_MIXER[] = "[channel3]\nspeed=20\n[mixer]\nsrc=AIL\ndest=Ch3\nscalar=0\nmuxtype=beep\n";

TEST(ClockTicks, TicksLeftOutOrPutOffChangeNothing) {
    struct Case {
        const char *protocol;
        const char *model_extra;
        bool bind;
    };
    for (const Case &c : {Case{"DEVO", SLOW_THROTTLE, false}, Case{"DSMX", "", true}, Case{"DEVO", BEEP_MIXER, false}}) {
        SCOPED_TRACE(std::string(c.protocol) + " " + c.model_extra);
        const std::vector<std::string> every = record_run(c.protocol, c.model_extra, c.bind, true);
        const std::vector<std::string> due = record_run(c.protocol, c.model_extra, c.bind, false);
        ASSERT_EQ(every.size(), due.size());
        for (size_t i = 0; i < every.size(); i++) ASSERT_EQ(every[i], due[i]) << "event " << i;
        EXPECT_GT(every.size(), 400u) << "the radio was on the air";
    }
}

}  // namespace
