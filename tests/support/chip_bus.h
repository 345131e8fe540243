// Tests of a radio chip's driver: every firmware record reset, the bus recorded, and the frames
// the driver sent since the last look as hex lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless.h"
#include "support/radio.h"

namespace orvane_test {

template <int Module> class ChipBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        SIM_Reset();
        bus.attach();
    }
    void TearDown() override { bus.detach(); }

    // The frames since the last look; each must be the chip's.
    std::vector<std::string> frames() {
        for (const BusFrame &f : bus.frames()) EXPECT_EQ(f.module, Module);
        std::vector<std::string> hex = Hex(bus.frames());
        bus.clear();
        return hex;
    }

    // A driver call and the frames it sends.
    struct Call {
        const char *name;
        std::function<void()> call;
        std::vector<std::string> frames;
    };
    void expect_frames(const std::vector<Call> &calls) {
        for (const Call &c : calls) {
            c.call();
            EXPECT_EQ(frames(), c.frames) << c.name;
        }
    }

    RadioBus bus;
};

}  // namespace orvane_test
