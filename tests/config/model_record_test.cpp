/*
 * Checks the defaults and edge cases of the global Model record: clearing all of it or only its
 * mixing part, the limits and templates of channels, a fresh mixer line and the choice of icon.
 * The fixture resets Model before each test, because the tests write straight into its fields.
 * Several tests first put in values unlike the defaults, then call one function and compare, which
 * shows both what it must change and what it must leave alone.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "support/model_builder.h"
#include "support/sim.h"

using namespace orvane_test;

namespace {

class ModelRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
};

// Compares only the four fields that the defaults set. Flags and speed are left to the caller,
// since they depend on the route: a full clear zeroes them, while CONFIG_ClearModelMixing keeps
// CH_REVERSE and a direct MIXER_SetDefaultLimit keeps the old speed.
void ExpectDefaultLimit(const Limit &l) {
    EXPECT_EQ(l.max, 150);
    EXPECT_EQ(l.min, 150);
    EXPECT_EQ(l.scalar, 100);
    EXPECT_EQ(l.scalar_neg, 0);
}

TEST_F(ModelRecordTest, ClearedModel) {
    // A nonzero fill makes a skipped field visible: it would still hold 0x5a bytes instead of
    // passing as zero by chance.
    memset(&Model, 0x5a, sizeof Model);
    CONFIG_ClearModel();
    EXPECT_EQ(Model.name[0], 0);
    EXPECT_EQ(Model.fixed_id, 0u);
    EXPECT_EQ(Model.protocol, 0);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_NONE);
    EXPECT_EQ(Model.ppmin_centerpw, 1500);
    EXPECT_EQ(Model.ppmin_deltapw, 400);
    for (uint8_t mix : Model.swashmix) EXPECT_EQ(mix, 60);
    for (int8_t map : Model.ppm_map) EXPECT_EQ(map, -1);
    for (const Trim &t : Model.trims) {
        EXPECT_EQ(t.step, 1);
        EXPECT_EQ(t.src, 0);
    }
    for (const Limit &l : Model.limits) {
        ExpectDefaultLimit(l);
        EXPECT_EQ(l.flags, 0);
        EXPECT_EQ(l.speed, 0);
    }
    // Empty slots carry the scale and trim flag a mixer read without those keys must get.
    for (const Mixer &m : Model.mixers) {
        EXPECT_EQ(m.src, 0);
        EXPECT_EQ(m.scalar, 100);
        EXPECT_EQ(m.apply_trim, 1);
        EXPECT_EQ(m.mux, MUX_REPLACE);
    }
    for (uint8_t t : Model.templates) EXPECT_EQ(t, MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.layout[0].x, 0u);
    // The last byte of the array, so a clear that stops short of the end fails here.
    EXPECT_EQ(Model.datalog.source[DATALOG_SOURCE_BYTES - 1], 0);
}

TEST_F(ModelRecordTest, ClearingTheMixingPartKeepsTheRest) {
    strcpy(Model.name, "Heli");
    Model.fixed_id = 77;
    Model.timer[0].time = 300;
    Model.swash_type = SWASH_TYPE_120;
    Model.swash_invert = SWASH_INV_AILERON;
    Model.templates[3] = MIXERTEMPLATE_COMPLEX;
    // Like the other values set above the call, this differs from what is expected after it: scale
    // 20 against 100, step 50 against 1, max 90 against 150.
    Model.mixers[0] = MakeMixer({INP_RUDDER, 3, MUX_ADD, 20});
    Model.trims[2].src = INP_RUDDER;
    Model.trims[2].step = 50;
    Model.limits[0].flags = CH_REVERSE;
    Model.limits[0].max = 90;
    CONFIG_ClearModelMixing();
    EXPECT_STREQ(Model.name, "Heli");
    EXPECT_EQ(Model.fixed_id, 77u);
    EXPECT_EQ(Model.timer[0].time, 300);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_EQ(Model.swash_invert, 0);
    EXPECT_EQ(Model.templates[3], MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.mixers[0].src, 0);
    EXPECT_EQ(Model.mixers[0].scalar, 100);
    EXPECT_EQ(Model.trims[2].src, 0);
    EXPECT_EQ(Model.trims[2].step, 1);
    EXPECT_EQ(Model.limits[0].flags, CH_REVERSE);  // the defaults touch only the end points and scales
    ExpectDefaultLimit(Model.limits[0]);
}

TEST_F(ModelRecordTest, LimitsAndTemplatesOfChannels) {
    Limit l;
    memset(&l, 0x11, sizeof l);
    MIXER_SetDefaultLimit(&l);
    ExpectDefaultLimit(l);
    EXPECT_EQ(l.speed, 0x11);  // the rest is left alone
    l.speed = 9;
    MIXER_SetLimit(5, &l);
    MIXER_SetLimit(16, &l);  // no such output channel: ignored
    Limit got;
    MIXER_GetLimit(5, &got);
    EXPECT_EQ(memcmp(&got, &l, sizeof l), 0);
    // A virtual channel has no limit record.
    const Limit zero = {};
    MIXER_GetLimit(16, &got);
    EXPECT_EQ(memcmp(&got, &zero, sizeof got), 0);
    MIXER_GetLimit(25, &got);
    EXPECT_EQ(memcmp(&got, &zero, sizeof got), 0);

    // Templates cover virtual channels too. Index 25 is the last one kept; 26 is past the end, so
    // setting it does nothing and reading it gives 0.
    MIXER_SetTemplate(25, MIXERTEMPLATE_EXPO_DR);
    MIXER_SetTemplate(26, MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(MIXER_GetTemplate(25), MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(MIXER_GetTemplate(26), 0u);
    EXPECT_STREQ(MIXER_TemplateName(MIXERTEMPLATE_EXPO_DR), "Expo&DR");
    EXPECT_STREQ(MIXER_TemplateName(MIXERTEMPLATE_CYC3), "Cyclic3");
    // Values past the last name differ by function: a template gives "Unknown", a swash type an
    // empty string.
    EXPECT_STREQ(MIXER_TemplateName(MIXERTEMPLATE_LAST), "Unknown");
    EXPECT_STREQ(MIXER_SwashType(SWASH_TYPE_NONE), "None");
    EXPECT_STREQ(MIXER_SwashType(SWASH_TYPE_120X), "120X");
    EXPECT_STREQ(MIXER_SwashType(SWASH_TYPE_LAST), "");
}

TEST_F(ModelRecordTest, NewMixerLine) {
    Mixer m = MakeMixer({INP_THROTTLE, 0, MUX_MULTIPLY, -40, 7, INP_SWA1, CURVE_13POINT, 0});
    m.curve.smooth = 1;
    // Index 12 is the last point of a 13-point curve, so the check below shows that the points are
    // cleared to the end.
    m.curve.points[12] = 50;
    // For channel index 5 the source becomes 6, one above the index.
    MIXER_InitMixer(&m, 5);
    EXPECT_EQ(m.src, 6);
    EXPECT_EQ(m.dest, 5);
    EXPECT_EQ(m.scalar, 100);
    EXPECT_EQ(m.offset, 0);
    EXPECT_EQ(m.sw, 0);
    EXPECT_EQ(m.curve.type, CURVE_EXPO);
    EXPECT_EQ(m.curve.points[12], 0);
    EXPECT_EQ(m.mux, MUX_MULTIPLY);  // the flags are left as they were
    EXPECT_EQ(m.apply_trim, 0);
}

TEST_F(ModelRecordTest, IconOfTheModel) {
    Card card;
    card.write("modelico/mine.bmp", "BM");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Icon paths are relative, so the card's folder must be the working directory for mine.bmp to
    // be found.
    ASSERT_EQ(chdir(card.path().c_str()), 0);
    Model.type = MODELTYPE_PLANE;
    // Only mine.bmp was written to the card, so the icon of a type is returned without its file
    // having to exist. A name in Model.icon is different: if its file is missing, the result is
    // noicon.bmp.
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/plane.bmp");
    strcpy(Model.icon, "modelico/mine.bmp");
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/mine.bmp");
    strcpy(Model.icon, "modelico/gone.bmp");
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "media/noicon.bmp");
    memset(Model.icon, 'm', sizeof Model.icon);  // unterminated: read only within the field
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "media/noicon.bmp");
    EXPECT_STREQ(CONFIG_GetIcon(MODELTYPE_MULTI), "modelico/multi.bmp");
    // 9 is no known model type and falls back to the helicopter icon.
    EXPECT_STREQ(CONFIG_GetIcon(static_cast<ModelType>(9)), "modelico/heli.bmp");
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
