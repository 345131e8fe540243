// Re-ordering the first five channels for another stick order: everything of a channel moves with
// the input it carries.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/remap_channels.h"
#include "protocol/protocol.h"
#include "support/model_builder.h"
#include "support/sim.h"
#include "telemetry/datalog.h"

namespace {
using namespace orvane_test;

// Turns a channel number counted from 1 into its source number; the channel() helper and Model's
// arrays count from 0.
constexpr uint8_t CH(unsigned n) { return static_cast<uint8_t>(SRC_CHANNEL_FIRST + n - 1); }

// A snapshot by value of what belongs to one channel, so it stays valid while the remapping
// rewrites Model.
struct Channel {
    std::vector<int> mixer_sources;
    uint8_t templ;
    uint8_t reverse, safety_kind;
    int16_t subtrim;
    bool logged;
};

// Collects the settings from the separate places where Model keeps them. The safety array is
// indexed by source number, the others by channel, and mixer slots with source 0 are empty. A new
// per-channel setting has to be added here, in the struct and in the comparison, or its loss would
// go unnoticed.
Channel channel(unsigned ch) {
    Channel c;
    for (const Mixer &m : Model.mixers)
        if (m.src && m.dest == ch) c.mixer_sources.push_back(m.src);
    c.templ = Model.templates[ch];
    c.reverse = Model.limits[ch].flags & CH_REVERSE;
    c.subtrim = Model.limits[ch].subtrim;
    c.safety_kind = Model.safety[SRC_CHANNEL_FIRST + ch];
    c.logged = DATALOG_IsSelected(Model.datalog.source, DLOG_CHANNEL_FIRST + ch);
    return c;
}

// Mixer sources are compared in list order, so a channel whose mixers changed places is not equal.
bool operator==(const Channel &a, const Channel &b) {
    return a.mixer_sources == b.mixer_sources && a.templ == b.templ && a.reverse == b.reverse &&
           a.safety_kind == b.safety_kind && a.subtrim == b.subtrim && a.logged == b.logged;
}

// Channels 1-3 each made distinct in every per-channel setting.
void distinct_channels() {
    // The differences are what makes the comparisons meaningful: if two channels were alike, a
    // setting left behind on the wrong one would not show.
    SetChannel(0, {{INP_ELEVATOR, 0}});
    SetChannel(1, {{INP_AILERON, 1}, {INP_AUX4, 1, MUX_ADD}});
    SetChannel(2, {{INP_THROTTLE, 2}});
    Model.templates[1] = MIXERTEMPLATE_EXPO_DR;
    Model.limits[0].flags = CH_REVERSE;
    Model.limits[1].subtrim = 25;
    Model.limits[2].subtrim = -7;
    Model.safety[CH(1)] = SAFE_MIN;
    Model.safety[CH(3)] = SAFE_MAX;
    DATALOG_ApplyMask(DLOG_CHANNEL_FIRST, 1);
}

// The argument is the order the model is in now; the target comes from Model.protocol. From EATRG
// to AETRG channels 1 and 2 trade places and 3 stays, so every reference to one of the two must
// name the other afterwards.
TEST(RemapChannels, FromEatrgToAetrgSwapsEverythingOfChannelsOneAndTwo) {
    ResetModel();
    Model.protocol = PROTOCOL_FLYSKY;  // AETRG
    distinct_channels();
    // Taken before the remapping, which overwrites the originals.
    const Channel ch1 = channel(0), ch2 = channel(1), ch3 = channel(2);
    // What names the two channels elsewhere.
    SetChannel(5, {{CH(1), 5}, {CH(2), 5, MUX_ADD, 100, 0, static_cast<uint8_t>(SRC_INVERT | CH(2))}});
    Model.templates[5] = MIXERTEMPLATE_COMPLEX;
    Model.trims[0].src = CH(1);
    Model.trims[0].sw = CH(2);
    Model.trims[1].src = INP_AILERON;
    // The invert bit shares the byte with the source number and must survive the renumbering.
    Model.timer[0].src = static_cast<uint8_t>(SRC_INVERT | CH(2));
    Model.timer[0].resetsrc = CH(1);
    Model.limits[6].safetysw = CH(1);
    Model.datalog.enable = CH(2);
    // Layout elements number channels by their type: a toggle uses the source number, a small box
    // adds 32, and a bar subtracts 30, which makes channel 1 number 1. The trim element below also
    // holds 1 but must stay, so the type has to be checked before a number is changed.
    Model.layout[0] = {10, 10, ELEM_TOGGLE, CH(1), {1, 2, 0}};
    Model.layout[1] = {20, 10, ELEM_SMALLBOX, CH(2) + 32, {}};
    Model.layout[2] = {30, 10, ELEM_BAR, CH(1) - 30, {}};
    Model.layout[3] = {40, 10, ELEM_VTRIM, 1, {}};

    RemapChannelsForProtocol(EATRG);

    EXPECT_TRUE(channel(0) == ch2);
    EXPECT_TRUE(channel(1) == ch1);
    EXPECT_TRUE(channel(2) == ch3);
    Mixer mix[2];
    // Channel 6 is outside the reordered ones: its mixers stay where they are, and just the
    // sources and switches inside them change.
    ASSERT_EQ(MIXER_GetMixers(5, mix, 2), 2u);
    EXPECT_EQ(mix[0].src, CH(2));
    EXPECT_EQ(mix[1].src, CH(1));
    EXPECT_EQ(mix[1].sw, SRC_INVERT | CH(1));
    EXPECT_EQ(Model.trims[0].src, CH(2));
    EXPECT_EQ(Model.trims[0].sw, CH(1));
    EXPECT_EQ(Model.trims[1].src, INP_AILERON) << "a stick is no channel";
    EXPECT_EQ(Model.timer[0].src, SRC_INVERT | CH(1));
    EXPECT_EQ(Model.timer[0].resetsrc, CH(2));
    EXPECT_EQ(Model.limits[6].safetysw, CH(2));
    EXPECT_EQ(Model.datalog.enable, CH(1));
    EXPECT_EQ(Model.layout[0].src, CH(2));
    EXPECT_EQ(Model.layout[1].src, CH(1) + 32u);
    EXPECT_EQ(Model.layout[2].src, 2u);
    EXPECT_EQ(Model.layout[3].src, 1u) << "a trim element names a trim";
}

// A swap is its own inverse, so it cannot show a mapping applied backwards; this rotation can. Old
// channel 2 goes to 1, 3 to 2 and 1 to 3, which turns the sub-trims 1, 2, 3 into 2, 3, 1.
TEST(RemapChannels, FromTaergToAetrgRotatesTheFirstThree) {
    ResetModel();
    Model.protocol = PROTOCOL_FLYSKY;
    // In TAERG, channel 1 carries the throttle, 2 the aileron, 3 the elevator.
    SetChannel(0, {{INP_THROTTLE, 0}});
    SetChannel(1, {{INP_AILERON, 1}});
    SetChannel(2, {{INP_ELEVATOR, 2}});
    Model.limits[0].subtrim = 1;
    Model.limits[1].subtrim = 2;
    Model.limits[2].subtrim = 3;
    Model.templates[0] = MIXERTEMPLATE_EXPO_DR;
    RemapChannelsForProtocol(TAERG);
    const uint8_t inputs[] = {INP_AILERON, INP_ELEVATOR, INP_THROTTLE};
    const int16_t subtrims[] = {2, 3, 1};
    for (unsigned ch = 0; ch < 3; ch++) {
        EXPECT_EQ(channel(ch).mixer_sources, std::vector<int>{inputs[ch]}) << ch;
        EXPECT_EQ(Model.limits[ch].subtrim, subtrims[ch]) << ch;
    }
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_EXPO_DR) << "the throttle's template on channel 3";
    // Renumbering the destinations in place would leave them as 2, 0, 1. The mixer list must be
    // sorted by destination, so the remapping has to sort it again.
    Mixer *mixers = MIXER_GetAllMixers();
    for (unsigned i = 1; i < 3; i++) EXPECT_LT(mixers[i - 1].dest, mixers[i].dest) << "ordered again";
}

// Without a known order on both sides, or with two equal ones, the model must stay as it is.
TEST(RemapChannels, NothingWithoutTwoDifferentOrders) {
    const struct {
        const char *name;
        uint8_t protocol;
        const uint8_t *from;
    } cases[] = {
        {"no order to come from", PROTOCOL_FLYSKY, nullptr},
        {"a protocol without an order", PROTOCOL_PPM, EATRG},
        {"the same order", PROTOCOL_DEVO, EATRG},
    };
    for (const auto &c : cases) {
        ResetModel();
        Model.protocol = c.protocol;
        distinct_channels();
        static ModelRecord before;
        // The whole record is compared byte for byte, so a stray write to a setting that the
        // Channel snapshot does not cover is found as well.
        before = Model;
        RemapChannelsForProtocol(c.from);
        EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0) << c.name;
    }
}

// Here the remapping is reached through a protocol change: the old protocol supplies the order to
// come from, the new one the target, so channel 1 goes to 3.
TEST(RemapChannels, ProtocolChangeOfAnAdvancedModelFollowsTheNewOrder) {
    ResetModel();
    Model.protocol = PROTOCOL_DSM2;  // TAERG
    // In this mode the map holds output channel indexes, which must move with their channels: 0
    // becomes 2. The entry -1 means unused and is not a channel to renumber.
    Model.ppmin_mode = PPM_IN_CHANNEL;
    Model.ppm_map[0] = 0;
    Model.ppm_map[1] = -1;
    distinct_channels();
    const Channel ch1 = channel(0);
    Model.proto_opts[3] = 7;
    PROTOCOL_ChangeProtocol(PROTOCOL_HUBSAN4);  // AETRG
    EXPECT_EQ(Model.protocol, PROTOCOL_HUBSAN4);
    EXPECT_TRUE(channel(2) == ch1) << "the throttle's channel 1 became channel 3";
    EXPECT_EQ(Model.ppm_map[0], 2) << "the trainer still replaces the throttle";
    EXPECT_EQ(Model.ppm_map[1], -1);
    // Protocol options belong to the old protocol, so the 7 set above must not carry over.
    EXPECT_EQ(Model.proto_opts[3], 0);
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW) << "no amplifier";
}

// A model file asking for "automap" is written in EATRG and read into the protocol's order.
class AutomapFile : public CardTest {};

// The file has ELE with the reverse flag on channel 1 and AIL on channel 2. Flysky wants AIL
// first, so after reading, the reverse flag must sit on channel 2 beside ELE.
TEST_F(AutomapFile, ChannelsOfTheFileAreReorderedForItsProtocol) {
    card.write("models/model1.ini",
               "name=M\nautomap=1\n[radio]\nprotocol=Flysky\n"
               "[channel1]\nreverse=1\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch1\n"
               "[channel2]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch2\n");
    CONFIG_ReadModel(1);
    EXPECT_EQ(channel(0).mixer_sources, std::vector<int>{INP_AILERON});
    EXPECT_EQ(channel(1).mixer_sources, std::vector<int>{INP_ELEVATOR});
    EXPECT_EQ(Model.limits[1].flags & CH_REVERSE, CH_REVERSE);
    EXPECT_FALSE(CONFIG_IsModelChanged()) << "re-ordered before the model counts as loaded";
}

}  // namespace
