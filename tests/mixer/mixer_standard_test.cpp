// Standard mixer mode: the roles and their switch assignment read from and written into the role
// mixers, the validity of a standard model, and the roles following the protocol's stick order.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "protocol/protocol.h"
#include "support/model_builder.h"
#include "support/sim.h"
#include "telemetry/timer.h"

namespace {
using namespace orvane_test;

// A standard heli on DEVO (stick order EATRG: elevator Ch1, aileron Ch2, throttle Ch3). Fly mode
// on SW A (three positions), dual rates on SW B, gyro on FMODE, throttle hold on HOLD.
constexpr char HELI[] =
    "name=Heli\nmixermode=Standard\n"
    "[radio]\nprotocol=DEVO\n"
    "[channel1]\ntemplate=cyclic2\n"
    "[channel2]\ntemplate=cyclic1\n"
    "[channel3]\nsafetysw=HOLD1\nsafetyval=-100\ntemplate=complex\n"
    "[mixer]\nsrc=THR\ndest=Ch3\n[mixer]\nsrc=THR\ndest=Ch3\nswitch=SW A1\n[mixer]\nsrc=THR\ndest=Ch3\nswitch=SW A2\n"
    "[channel4]\ntemplate=expo_dr\n"
    "[mixer]\nsrc=RUD\ndest=Ch4\n[mixer]\nsrc=RUD\ndest=Ch4\nswitch=SW B1\n[mixer]\nsrc=RUD\ndest=Ch4\nswitch=SW B2\n"
    "[channel5]\ntemplate=complex\n"
    "[mixer]\nsrc=AIL\ndest=Ch5\ncurvetype=fixed\n[mixer]\nsrc=AIL\ndest=Ch5\ncurvetype=fixed\nswitch=FMODE1\n"
    "[channel6]\ntemplate=cyclic3\n"
    "[channel7]\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch7\ncurvetype=fixed\n"
    "[virtchan1]\ntemplate=expo_dr\n"
    "[mixer]\nsrc=AIL\ndest=Virt1\n[mixer]\nsrc=AIL\ndest=Virt1\nswitch=SW B1\n[mixer]\nsrc=AIL\ndest=Virt1\nswitch=SW B2\n"
    "[virtchan2]\ntemplate=expo_dr\n"
    "[mixer]\nsrc=ELE\ndest=Virt2\n[mixer]\nsrc=ELE\ndest=Virt2\nswitch=SW B1\n[mixer]\nsrc=ELE\ndest=Virt2\nswitch=SW B2\n"
    "[virtchan3]\ntemplate=complex\n"
    "[mixer]\nsrc=THR\ndest=Virt3\n[mixer]\nsrc=THR\ndest=Virt3\nswitch=SW A1\n"
    "[mixer]\nsrc=THR\ndest=Virt3\nswitch=SW A2\n[mixer]\nsrc=THR\ndest=Virt3\nswitch=!HOLD0\nscalar=50\n"
    "[virtchan10]\ntemplate=simple\n"
    "[timer1]\nsrc=Ch3\n";

constexpr uint8_t INV = SRC_INVERT;

// Gives each test a card to load models from. Models go through the real file reader because
// reading a standard model also fills mapped_std_channels and rewrites the role mixers, which is
// what most tests look at.
class StandardMixer : public CardTest {
protected:
    void load(const std::string &model) {
        card.write("models/model1.ini", model);
        CONFIG_ReadModel(1);
    }
    // The switches of one destination's mixers, in order.
    static std::vector<int> switches(unsigned dest) {
        // Mixers with source 0 are passed over, since an empty entry with destination 0 would
        // otherwise count as a mixer of Ch1. The result 0 at the front stands for a mixer without
        // a switch.
        std::vector<int> out;
        for (const Mixer &m : Model.mixers)
            if (m.src && m.dest == dest) out.push_back(m.sw);
        return out;
    }
    // Destinations count from 0: Ch3 is 2, the virtual channels follow the sixteen outputs from
    // 16, and so Virt10 is 25.
    static constexpr unsigned THR_CH = 2, GEAR = 4, AUX2 = 6, AILE = 16, ELEV = 17, PITCH = 18, VIRT10 = 25;
};

TEST_F(StandardMixer, LoadReadsTheSwitchesBackAndGivesEachRoleOneMixerPerPosition) {
    load(HELI);
    const StdMixerChannels &m = mapped_std_channels;
    EXPECT_EQ(m.thro, 2);
    EXPECT_EQ(m.actual_aile, 1);
    EXPECT_EQ(m.actual_elev, 0);
    // Fly mode, throttle hold, gyro and the three dual rates, in slot order. Each is read back as
    // the second position of its switch, the one the model's second mixer or safety switch names.
    const uint8_t slots[SWITCHFUNC_LAST] = {INP_SWA1, INP_HOLD1, INP_FMOD1, INP_SWB1, INP_SWB1, INP_SWB1};
    EXPECT_EQ(std::vector<uint8_t>(m.switches, m.switches + 6), std::vector<uint8_t>(slots, slots + 6));

    // The mixer without a switch serves the first position; each later one takes over when its
    // position is on.
    EXPECT_EQ(switches(THR_CH), (std::vector<int>{0, INP_SWA1, INP_SWA2}));
    EXPECT_EQ(switches(PITCH), (std::vector<int>{0, INP_SWA1, INP_SWA2, INV | INP_HOLD0})) << "the hold mixer stays last";
    EXPECT_EQ(switches(GEAR), (std::vector<int>{0, INP_FMOD1}));
    // The file gives Ch7 a single mixer, so the second one here was added by loading.
    EXPECT_EQ(switches(AUX2), (std::vector<int>{0, INP_FMOD1})) << "a copy for the gyro switch's second position";
    for (unsigned dest : {3u, AILE, ELEV}) EXPECT_EQ(switches(dest), (std::vector<int>{0, INP_SWB1, INP_SWB2}));
    EXPECT_TRUE(STDMIXER_ValidateTraditionModel());
}

TEST_F(StandardMixer, FlyModeSwitchOfTwoOrThreePositions) {
    load(HELI);
    // Any position may be stored in the slot; saving works with the whole switch, so FMODE0 still
    // leads to a mixer on FMODE1.
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0;
    // Writes the slots back into Model. Going from three positions to two has to remove a fly mode
    // mixer from the throttle and from the pitch without touching the hold mixer after them.
    STDMIXER_SaveSwitches();
    EXPECT_EQ(switches(THR_CH), (std::vector<int>{0, INP_FMOD1}));
    EXPECT_EQ(switches(PITCH), (std::vector<int>{0, INP_FMOD1, INV | INP_HOLD0}));

    // Back to three positions: the removed mixer must be made again, and in the pitch it belongs
    // before the hold mixer.
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_SWA0;
    STDMIXER_SaveSwitches();
    EXPECT_EQ(switches(THR_CH), (std::vector<int>{0, INP_SWA1, INP_SWA2}));
    EXPECT_EQ(switches(PITCH), (std::vector<int>{0, INP_SWA1, INP_SWA2, INV | INP_HOLD0}));
    Mixer pitch[4];
    ASSERT_EQ(MIXER_GetMixers(PITCH, pitch, 4), 4u);
    // A scalar of 50 appears only on the hold mixer in the file, so it shows that this is the
    // original entry and not a copy of a fly mode mixer.
    EXPECT_EQ(pitch[3].scalar, 50) << "the hold mixer keeps its curve";

    // On a transmitter whose SW A has lost its third position, the switch counts two.
    Transmitter.missing_inputs = 1u << INP_SWA2;
    // The slot itself is unchanged; the positions are counted from missing_inputs each time the
    // switches are saved.
    STDMIXER_SaveSwitches();
    EXPECT_EQ(switches(THR_CH), (std::vector<int>{0, INP_SWA1}));
}

TEST_F(StandardMixer, AdvancedModelIsLeftAlone) {
    std::string advanced = HELI;
    // Both words have eight letters, so only the mode changes and the rest of the model text stays
    // the same.
    advanced.replace(advanced.find("Standard"), 8, "Advanced");
    load(advanced);
    static ModelRecord before;
    before = Model;
    EXPECT_EQ(STDMIXER_Preset(), 0);
    EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0);
    // In standard mode the same file gives this channel a second mixer, so a single one shows that
    // loading left the advanced model alone as well.
    EXPECT_EQ(switches(AUX2), (std::vector<int>{0}));
}

TEST_F(StandardMixer, ValidShapeOnly) {
    // The rows depart from the loaded heli one at a time. A role may not have more mixers than a
    // switch has positions, two throttle mixers do not fit the three positions of SW A, all three
    // cyclic channels are required, and the gyro needs a mixer for each position of its switch.
    // Virt10 may hold an add mixer but no replacing one.
    const struct {
        const char *name;
        void (*change)();
        bool valid;
    } cases[] = {
        {"as loaded", [] {}, true},
        {"a replace mixer to Virt10",
         [] { SetChannel(VIRT10, {{INP_AILERON, 0}}); },
         false},
        {"an add mixer to Virt10", [] { SetChannel(VIRT10, {{INP_AILERON, 0, MUX_ADD}}); }, true},
        {"two throttle mixers",
         [] { SetChannel(THR_CH, {{INP_THROTTLE, 0}, {INP_THROTTLE, 0}}); },
         false},
        {"a fourth dual rate", [] { SetChannel(3, {{INP_RUDDER, 0}, {INP_RUDDER, 0}, {INP_RUDDER, 0}, {INP_RUDDER, 0}}); }, false},
        {"two cyclic channels", [] { MIXER_SetTemplate(5, MIXERTEMPLATE_NONE); }, false},
        {"one gyro mixer", [] { SetChannel(GEAR, {{INP_AILERON, 0}}); SetChannel(AUX2, {{INP_AILERON, 0}}); }, false},
    };
    for (const auto &c : cases) {
        // Loading again for each row undoes the previous change, so every verdict is about one
        // change alone.
        load(HELI);
        c.change();
        EXPECT_EQ(STDMIXER_ValidateTraditionModel(), c.valid) << c.name;
    }
}

TEST_F(StandardMixer, ProtocolChangeMovesTheThrottleAndCyclicRoles) {
    load(HELI);
    // A replacing mixer here makes the model invalid, so the validity check after the protocol
    // change also proves that the change cleared it.
    SetChannel(VIRT10, {{INP_AILERON, 0}});
    // A value other than 0 makes the reset of the protocol options visible further down.
    Model.proto_opts[0] = 2;
    PROTOCOL_ChangeProtocol(PROTOCOL_DSM2);  // TAERG: throttle Ch1, aileron Ch2, elevator Ch3
    const StdMixerChannels &m = mapped_std_channels;
    EXPECT_EQ(m.thro, 0);
    EXPECT_EQ(m.actual_aile, 1);
    EXPECT_EQ(m.actual_elev, 2);
    // The safety switch and its value belong to the throttle role, not to a channel number, so
    // they move from Ch3 to Ch1 with it.
    EXPECT_EQ(Model.limits[0].safetysw, INP_HOLD1);
    EXPECT_EQ(Model.limits[0].safetyval, -100);
    EXPECT_EQ(Model.limits[2].safetysw, 0) << "the hold left the old throttle channel";
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_CYC1);
    // Elevator's cyclic2 template moves from Ch1 to Ch3, while aileron keeps Ch2 in both orders.
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_CYC2);
    EXPECT_EQ(Model.templates[VIRT10], MIXERTEMPLATE_NONE);
    EXPECT_EQ(switches(0), (std::vector<int>{0, INP_SWA1, INP_SWA2}));
    // Ch3 becomes a cyclic channel, so no throttle mixer may be left behind on it.
    EXPECT_TRUE(switches(2).empty());
    EXPECT_TRUE(switches(VIRT10).empty());
    EXPECT_EQ(switches(PITCH).size(), 4u) << "the pitch is no output channel and stays";
    // The timer watched the throttle on Ch3 and has to follow it to Ch1.
    EXPECT_EQ(Model.timer[0].src, SRC_CHANNEL_FIRST + 0);
    EXPECT_EQ(Model.proto_opts[0], 0);
    EXPECT_TRUE(STDMIXER_ValidateTraditionModel());

    // A template read in standard mode takes the same order.
    card.write("template/heli.ini", "[channel3]\ntemplate=complex\n[mixer]\nsrc=THR\ndest=Ch3\n");
    ASSERT_EQ(CONFIG_ReadTemplate("heli.ini"), 1);
    EXPECT_EQ(switches(0), (std::vector<int>{0})) << "the template's throttle mixer, moved to Ch1";
    // The template file names Ch3, which now belongs to the elevator, so writing it there unmoved
    // would have replaced this cyclic template.
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_CYC2);
}

}  // namespace
