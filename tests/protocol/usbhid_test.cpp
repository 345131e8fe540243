// USB joystick on the whole firmware: the report of eight axes and four buttons for the model's
// channels and channel count, and its timing.
#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "support/model_builder.h"
#include "support/protocol_run.h"

namespace {

using namespace orvane_test;

constexpr uint32_t FIRST_REPORT_MS = 1000;

// Channel ch (0-based) at a fixed percentage, scaled by the channel's scalar.
void fixed_channel(unsigned ch, int8_t scalar, int8_t offset = 0, uint8_t limit_scalar = 100) {
    // The limit's scalar reaches values between whole percents: 1 % is 100 in Channels, and 99 %
    // of that is 99, just below one percent.
    SetFixedChannel(ch, scalar, offset);
    Model.limits[ch].scalar = limit_scalar;
}

// Axes at +100, +150, -150, +0.99, -0.99, -100, +1 % and 0; buttons from +1, +0.99, +100, +100 %.
void twelve_channels() {
    fixed_channel(0, 100);
    fixed_channel(1, 100, 50);
    fixed_channel(2, -100, -50);
    fixed_channel(3, 1, 0, 99);
    fixed_channel(4, -1, 0, 99);
    fixed_channel(5, -100);
    fixed_channel(6, 1);
    // Channel index 7 is skipped on purpose of the report: it stays at 0 and supplies the axis
    // that reads 0.
    fixed_channel(8, 1);
    fixed_channel(9, 1, 0, 99);
    fixed_channel(10, 100);
    fixed_channel(11, 100);
}

std::unique_ptr<Sim> start(const Card &card, uint8_t channels) {
    return BootWithModel(card.path(), [&](Sim &) {
        // Clearing comes before twelve_channels(), or it would wipe the mixers just set.
        CONFIG_ClearModelMixing();
        Model.protocol = PROTOCOL_USBHID;
        Model.num_channels = channels;
        twelve_channels();
    });
}

TEST(UsbHid, AxesInWholePercentLimitedTo127AndButtonsAboveZero) {
    struct Case {
        const char *name;
        uint8_t channels;
        const char *report;
    };
    // Eight signed axis bytes, then the button bits. 150 is limited to 0x7F, -150 to 0x81, and
    // 0.99 drops to 0. 0x0D is buttons 0, 2 and 3, as index 9 is below one percent. With 3
    // channels the count cuts axes and buttons alike by their own number, so button 3 is lost and
    // 0x05 remains.
    const Case cases[] = {
        {"12 channels", 12, "64 7F 81 00 00 9C 01 00 0D"},
        {"3 channels: axes 3-7 at 0, buttons 0-2 only", 3, "64 7F 81 00 00 00 00 00 05"},
    };
    for (const Case &c : cases) {
        Card card;
        // Declared after the card, so the simulation is destroyed before the card it was booted
        // from.
        std::unique_ptr<Sim> sim = start(card, c.channels);
        ASSERT_EQ(Channels[3], 99) << c.name;
        ASSERT_EQ(Channels[4], -99) << c.name;
        // Shows that the zeros in the short report come from the protocol's use of the channel
        // count and not from the mixer.
        ASSERT_EQ(Channels[11], 10000) << c.name << ": the mixer fills every channel";
        const std::vector<HidReport> r = HidDuring(*sim, FIRST_REPORT_MS);
        ASSERT_EQ(r.size(), 1u) << c.name;
        EXPECT_EQ(Hex(r[0].bytes), c.report) << c.name;
    }
}

TEST(UsbHid, FirstReportASecondAfterTheStartThenEveryFiftySeconds) {
    Card card;
    std::unique_ptr<Sim> sim = start(card, 6);
    // Starts the protocol again so that the clock read next is the zero point of the expected
    // times.
    PROTOCOL_Init(1);
    const uint32_t started = sim->now();
    EXPECT_EQ(TimesAfter(started, HidDuring(*sim, 101000)), (std::vector<uint32_t>{1000, 51000, 101000}));
    // The protocol's own number of channels, independent of the 6 set in the model.
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1) << "nothing to bind";
    PROTOCOL_DeInit();
    // Twice the report interval, so a timer still running would show up.
    EXPECT_TRUE(HidDuring(*sim, 100000).empty());
}

}  // namespace
