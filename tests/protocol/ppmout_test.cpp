// PPM on the whole firmware: the pulse list the trainer port gets for the model's channels and
// frame options, its timing, and nothing while the port is a PPM input.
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

constexpr uint32_t FRAME_MS = 3000;

class Ppm : public ::testing::Test {
protected:
    // All channels at 0 unless more sets mixers; options 0 means never set.
    void start(uint8_t channels, std::vector<int16_t> options, const std::function<void()> &more = {}) {
        sim.reset();
        sim = BootWithModel(card.path(), [&](Sim &) {
            CONFIG_ClearModelMixing();
            Model.protocol = PROTOCOL_PPM;
            Model.num_channels = channels;
            for (size_t i = 0; i < options.size(); i++) Model.proto_opts[i] = options[i];
            if (more) more();
        });
    }

    // The frames of the next n frame periods.
    std::vector<PpmFrame> frames(int n) { return PpmDuring(*sim, n * FRAME_MS); }

    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(Ppm, DefaultOptionsFitElevenChannelsAndPlaceThePulses) {
    start(6, {}, [] {
        SetFixedChannel(1, 100);
        SetFixedChannel(2, -100);
        SetFixedChannel(3, 100, 25);
    });
    EXPECT_EQ(Model.proto_opts[0], 1100) << "a model without options starts with the defaults";
    EXPECT_EQ(Model.proto_opts[1], 400);
    EXPECT_EQ(Model.proto_opts[2], 400);
    EXPECT_EQ(Model.proto_opts[3], 22500);
    EXPECT_EQ(PROTOCOL_NumChannels(), 11) << "(22500 - 400) / (1100 + 400 + 400)";
    const std::vector<PpmFrame> f = frames(2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].notch, 400u);
    EXPECT_EQ(f[0].widths, (std::vector<uint16_t>{1100, 1500, 700, 1600, 1100, 1100})) << "0, +100, -100, +125 %, 0, 0";
    EXPECT_EQ(f[1].widths, f[0].widths);
}

TEST_F(Ppm, PulseWidthsFromTheOptionsAndChannelCount) {
    struct Case {
        const char *name;
        uint8_t channels;
        std::vector<int16_t> options;
        std::function<void()> mixers;
        unsigned notch;
        std::vector<uint16_t> widths;
    };
    const Case cases[] = {
        {"1800, 700, 500, 10000", 3, {1800, 700, 500, 10000},
         [] {
             SetFixedChannel(0, 100);
             SetFixedChannel(1, -100);
             SetFixedChannel(2, -100, -50);
         },
         500, {2500, 1100, 750}},
        // A width of 0 would end the list early, a negative one wrap to 65 ms: both last 1 us.
        {"widths that would be 0 or below", 3, {1000, 700, 100, 20000},
         [] {
             SetFixedChannel(0, -100, -42);
             Model.limits[0].subtrim = -9;  // -142.9 %: 1000 - 1000
             SetFixedChannel(1, -100, -50);   // 1000 - 1050
             SetFixedChannel(2, 100);
         },
         100, {1, 1, 1700}},
        {"no channels", 0, {1100, 400, 400, 22500}, [] {}, 400, {}},
        // A model file may ask for more channels than there are.
        {"more channels than there are", 20, {1100, 400, 400, 22500}, [] { SetFixedChannel(15, 100); }, 400,
         {1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1500}},
    };
    for (const Case &c : cases) {
        start(c.channels, c.options, c.mixers);
        const std::vector<PpmFrame> f = frames(1);
        ASSERT_EQ(f.size(), 1u) << c.name;
        EXPECT_EQ(f[0].notch, c.notch) << c.name;
        EXPECT_EQ(f[0].widths, c.widths) << c.name;
    }
}

TEST_F(Ppm, FirstFrameASecondAfterTheStartThenEveryThreeSecondsUntilStopped) {
    start(4, {});
    PROTOCOL_Init(1);
    const uint32_t started = sim->now();
    EXPECT_EQ(TimesAfter(started, PpmDuring(*sim, 7000)), (std::vector<uint32_t>{1000, 4000, 7000}));
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1) << "nothing to bind";
    PROTOCOL_DeInit();
    EXPECT_TRUE(frames(3).empty());
}

TEST_F(Ppm, NoFramesWhileTheTrainerPortIsAPpmInput) {
    start(6, {}, [] { Model.ppmin_mode = PPM_IN_CHANNEL; });
    EXPECT_TRUE(proto_state & PROTO_STATE_READY);
    EXPECT_TRUE(frames(5).empty());
    EXPECT_EQ(PROTOCOL_NumChannels(), 10) << "it still answers, its options never set";
    EXPECT_EQ(Model.proto_opts[0], 0);
}

}  // namespace
