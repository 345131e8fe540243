// The model file: reading every section and key, writing them back in the writer's order and
// forms, the edge cases of names, lists and numbers, malformed files, templates, layouts, the
// default model and saving only what changed.
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/model_read.h"
#include "config/tx.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "support/gfx_fixtures.h"
#include "support/model_files.h"
#include "support/sim.h"
#include "telemetry/telemetry.h"

namespace {

using orvane_test::Card;
using orvane_test::CardTest;
using orvane_test::Sim;
using orvane_test::STICKS_MODEL;

// A file that cannot be opened gives an empty string and no error, which is why callers assert
// that the text is not empty. Binary mode keeps the bytes as they are for the exact comparisons.
std::string fixture(const char *name) {
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/config/model_files/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a model written with nothing but a name set around the given sections looks like.
const char HEAD[] = "name=M\nmixermode=Advanced\n[radio]\nprotocol=None\ntx_power=150mW\n\n";
// The sections that are written even when they hold nothing, as they look for a model without data
// logging, safety settings or layout elements.
const char TAIL[] = "[datalog]\nswitch=None\nrate=1 sec\n[safety]\n[gui-128x64]\n";

// Offers two ways in. load() goes through CONFIG_ReadModel and so includes what that does after
// parsing, such as the default layout and the power set for a missing amplifier. parse() runs the
// parser alone over a cleared record, so fields hold exactly what the text or the clearing put
// there. With no protocol named, for instance, tx_power ends as 150mW after load() and stays 100uW
// after parse().
class ModelFile : public CardTest {
protected:
    // Model 1 from file text, as the firmware loads it.
    void load(const std::string &text) {
        // The text is stored as model 1, the same file that written() later overwrites and reads
        // back.
        card.write("models/model1.ini", text);
        CONFIG_ReadModel(1);
    }
    std::string written() {
        EXPECT_EQ(CONFIG_WriteModel(1), 1);
        return card.read("models/model1.ini");
    }
    // Parses text over the cleared record; the parser's first bad line (0 = none).
    int parse(const std::string &text) {
        card.write("scratch.ini", text);
        CONFIG_ClearModel();
        // Drops the protocol a previous case loaded; its option table would otherwise still be
        // there to read [protocol_opts] by.
        PROTOCOL_Load(0);
        // The reader carries state from line to line, such as the mixer started last, so each
        // parse begins with a zeroed one.
        ModelReader r = {};
        return CONFIG_ParseModelFile("scratch.ini", &r);
    }
    unsigned mixer_count() {
        // A source of 0 marks a free slot. The count stops at the first one, so it is right only
        // while mixers fill the table without gaps.
        unsigned n = 0;
        while (n < NUM_MIXERS && Model.mixers[n].src) n++;
        return n;
    }
};

// ---- Writing and round trips ----

TEST_F(ModelFile, ClearedModelWritesOnlyWhatIsAlwaysWritten) {
    // Writing a model does not create the folder; without this the write would fail, as
    // WriteFailsWithoutTheModelFolder shows.
    ASSERT_EQ(mkdir("models", 0755), 0);
    CONFIG_ClearModel();
    // The power is 100uW here because the cleared record is written directly, without the steps of
    // CONFIG_ReadModel that would make it 150mW.
    EXPECT_EQ(written(),
              "name=\nmixermode=Advanced\n"
              "[radio]\nprotocol=None\ntx_power=100uW\n\n"
              "[datalog]\nswitch=None\nrate=1 sec\n"
              "[safety]\n"
              "[gui-128x64]\n");
}

TEST_F(ModelFile, MissingModelIsTheClearedOneWithItsNumberAndTheDefaultLayout) {
    card.write("layout/default.ini", "[gui-128x64]\nModel=2,10\nSmall-box=60,10,Timer2\n");
    ASSERT_EQ(mkdir("models", 0755), 0);
    // No file for model 3 exists, so the record is cleared, named after the number and given the
    // elements of layout/default.ini.
    CONFIG_ReadModel(3);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 3);
    EXPECT_STREQ(Model.name, "Model3");
    // Counting as changed means that the next save creates the file even if the pilot alters
    // nothing.
    EXPECT_TRUE(CONFIG_IsModelChanged()) << "named after the CRC";
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    EXPECT_EQ(card.read("models/model3.ini"),
              "name=Model3\nmixermode=Advanced\n"
              "[radio]\nprotocol=None\ntx_power=150mW\n\n"  // no amplifier without a protocol
              "[datalog]\nswitch=None\nrate=1 sec\n"
              "[safety]\n"
              "[gui-128x64]\nModel=2,10\nSmall-box=60,10,Timer2\n");
}

TEST_F(ModelFile, EveryKeyReadsAndWritesBackUnchanged) {
    const std::string text = fixture("every_key.ini");
    // An unreadable fixture would give an empty text, and the checks below would then fail without
    // showing the cause.
    ASSERT_FALSE(text.empty());
    load(text);
    // What the keys mean, seen in the record.
    EXPECT_STREQ(Model.name, "Every key");
    EXPECT_STREQ(Model.icon, "modelico/glider.bmp");
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_EQ(Model.fixed_id, 3000000000u);
    const Limit &ch1 = Model.limits[0];
    EXPECT_EQ(ch1.flags, CH_REVERSE | CH_FAILSAFE_EN);
    EXPECT_EQ(ch1.failsafe, -25);
    // The lower limit is kept as a magnitude, so it is positive in the record.
    EXPECT_EQ(ch1.min, 120);
    // A "!" before a source becomes the SRC_INVERT bit on top of the source number.
    EXPECT_EQ(ch1.safetysw, SRC_INVERT | INP_SWD1);
    EXPECT_EQ(mixer_count(), 17u);
    EXPECT_EQ(Model.mixers[0].apply_trim, 0);
    EXPECT_EQ(Model.mixers[1].src, SRC_INVERT | INP_ELEVATOR);
    EXPECT_EQ(Model.mixers[1].mux, MUX_MULTIPLY);
    EXPECT_EQ(Model.mixers[1].curve.smooth, 1);
    // Channels count from 0 and the virtual ones follow the outputs directly, so Virt1 has the
    // index NUM_OUT_CHANNELS.
    EXPECT_EQ(Model.mixers[15].dest, NUM_OUT_CHANNELS);  // Virt1
    EXPECT_STREQ(Model.virtname[0], "Aileron");
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_CHANNEL);
    EXPECT_EQ(Model.ppm_map[0], 2) << "Ch3 as an output channel index";
    // -1 stands for an input channel that is mapped to nothing; 0 could not, as it is the index of
    // Ch1.
    EXPECT_EQ(Model.ppm_map[2], -1);
    EXPECT_EQ(Model.trims[1].sw, INP_SWA0);
    EXPECT_EQ(Model.trims[1].value[5], -6);
    EXPECT_EQ(Model.trims[3].src, SRC_CHANNEL_FIRST);
    EXPECT_EQ(Model.swash_invert, SWASH_INV_ELEVATOR | SWASH_INV_COLLECTIVE);
    EXPECT_EQ(Model.timer[2].val, 3600000u);
    EXPECT_EQ(Model.telem_alarm[5], 8) << "RPM1";
    EXPECT_EQ(Model.telem_flags, 0x01);
    EXPECT_EQ(Model.safety[0], SAFE_MIN);
    EXPECT_EQ(Model.safety[SRC_CHANNEL_FIRST + 15], SAFE_MIN);
    // Sources to log are one bit each: number 129 sits in byte 129 / 8 = 16 at bit 129 % 8 = 1, so
    // the byte is 0x02. Comparing the whole byte also shows that none of its neighbours is set.
    EXPECT_EQ(Model.datalog.source[129 / 8], 1 << (129 % 8)) << "GPS Time";
    EXPECT_EQ(Model.layout[1].src, 6) << "telemetry value 2";
    // Elements number channels in two ways. Here Ch3 is stored as 65, that is source 33 plus 32,
    // while element 8 below holds Ch2 as 2, that is source 32 minus 30.
    EXPECT_EQ(Model.layout[2].src, 65) << "Ch3: source plus 32";
    EXPECT_EQ(Model.layout[8].src, 2) << "Ch2: source minus 30";
    // 511 is the largest position accepted; an element at 512 is left out, as
    // LayoutElementsFillTheFirstFreeSlots shows.
    EXPECT_EQ(Model.layout[14].x, 511u);
    // A model straight from its file counts as unchanged, so switching off would not rewrite it.
    EXPECT_FALSE(CONFIG_IsModelChanged());

    // Compares the whole text, so the fixture has to keep the writer's order, spelling and blank
    // lines. A key added to the writer has to be added there too.
    EXPECT_EQ(written(), text);
}

// A model whose text must be exactly what the writer produces, since the same string is both input
// and expected output.
struct RoundTrip {
    const char *name;
    std::string text;
};

// Small models that each hold what the full one cannot at the same time.
const RoundTrip round_trips[] = {
    {"StandardMixer", "name=M\nmixermode=Standard\n[radio]\nprotocol=None\ntx_power=150mW\n\n" + std::string(TAIL)},
    {"MultiWithoutIcon", "name=M\nmixermode=Advanced\ntype=multi\n[radio]\nprotocol=None\ntx_power=150mW\n\n" +
                             std::string(TAIL)},
    {"PpmStick",
     HEAD + std::string("[ppm-in]\nmode=stick\nnum_channels=4\nswitch=!SW A2\ncenterpw=1500\ndeltapw=400\n"
                        "map1=AIL\nmap2=ELE\nmap3=THR\nmap4=RUD\n\n") +
         TAIL},
    {"PpmExtend", HEAD + std::string("[ppm-in]\nmode=extend\nnum_channels=8\ncenterpw=1500\ndeltapw=400\n\n") + TAIL},
    {"TenthAndThreePositionTrims",
     HEAD + std::string("[trim1]\nsrc=LEFT_H\nstep=5\n[trim2]\nsrc=Ch2\nstep=194\nswitch=SW B\n") + TAIL},
    {"Swash120", HEAD + std::string("[swash]\ntype=120\nail_inv=1\n") + TAIL},
    {"Swash140", HEAD + std::string("[swash]\ntype=140\ncol_mix=100\n") + TAIL},
    {"Swash90", HEAD + std::string("[swash]\ntype=90\nail_mix=0\n") + TAIL},
    {"ProportionalStopwatchAndResetOnly",
     HEAD + std::string("[timer1]\ntype=stop-prop\nsrc=THR\n[timer3]\nresetsrc=SW H1\n") + TAIL},
    {"DatalogRates", HEAD + std::string("[datalog]\nswitch=!SW F0\nrate=60 sec\nsource=Timer4\nsource=TelemRPM2\n"
                                        "source=Virt1\nsource=GPS Coords\n[safety]\nAuto=zero\n[gui-128x64]\n")},
    {"FiveSecondsAndQuickPagesAlone",
     HEAD + std::string("[datalog]\nswitch=None\nrate=5 sec\n[safety]\n[gui-128x64]\nquickpage4=Trims\n")},
};

TEST_F(ModelFile, SmallModelsWriteBackUnchanged) {
    // Each load replaces the whole record, so a case cannot inherit settings from the one before
    // it.
    for (const RoundTrip &c : round_trips) {
        SCOPED_TRACE(c.name);
        load(c.text);
        EXPECT_EQ(written(), c.text);
    }
}

TEST_F(ModelFile, KeysThatAreOnlyReadAreNotWritten) {
    // The template name and automap are accepted without leaving a trace in the output, which is
    // that of a model with just a name.
    load("name=M\ntemplate=Heli 3D\nautomap=1\n");
    EXPECT_EQ(written(), HEAD + std::string(TAIL));
}

TEST_F(ModelFile, HandWrittenFileComesBackInTheWritersOrderWithTheSameValues) {
    // Names of sections, keys and values are matched without regard to case and sections may come
    // in any order, here the layout before the mixer. The one value that does not survive is the
    // power: 3mW becomes 150mW, as the model has no protocol.
    load("Name=Hand\n[gui-128x64]\nsmall-box=5,5,timer1\n"
         "[Channel2]\nTEMPLATE=Simple\n"
         "[mixer]\nsrc=thr\ndest=ch2\nmuxtype=ADD\n"
         "[radio]\ntx_power=3mW\n"
         "[safety]\nauto=MAX\n");
    EXPECT_EQ(written(),
              "name=Hand\nmixermode=Advanced\n[radio]\nprotocol=None\ntx_power=150mW\n\n"
              "[channel2]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch2\nmuxtype=add\n\n"
              "[datalog]\nswitch=None\nrate=1 sec\n[safety]\nAuto=max\n[gui-128x64]\nSmall-box=5,5,Timer1\n");
}

// ---- Protocols ----

TEST_F(ModelFile, ProtocolOptionsByGroupName) {
    // Without these lines the module counts as missing or without amplifier, and the AFHDS-2A case
    // would lose its options or its 30mW. CONFIG_LoadTx makes them take effect, so it has to run
    // before the models are loaded.
    card.write("hardware.ini", "[modules]\nenable-a7105=A13\nhas_pa-a7105=1\n");
    CONFIG_LoadTx();
    const RoundTrip cases[] = {
        {"ListAndNumericGroups",
         "name=M\nmixermode=Advanced\n[radio]\nprotocol=AFHDS-2A\nnum_channels=8\ntx_power=30mW\n\n"
         "[protocol_opts]\nOutputs=PPM/SBUS\nServo Hz=100\nLQI output=Ch7\nFreq Tune=-20\nRX ID=-3000\nRX ID2=0\n\n" +
             std::string(TAIL)},
        {"OneListGroup", "name=M\nmixermode=Advanced\n[radio]\nprotocol=DEVO\nfixed_id=431729\ntx_power=100mW\n\n"
                         "[protocol_opts]\nTelemetry=X350\n\n" +
                             std::string(TAIL)},
        {"NoOptionTable", "name=M\nmixermode=Advanced\n[radio]\nprotocol=WK2801\ntx_power=1mW\n\n" + std::string(TAIL)},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.text);
        EXPECT_EQ(written(), c.text);
    }
    // Loaded again because the loop has left the model of its last case in the record.
    load(cases[0].text);
    // A choice from a list is stored as its position, numbers as they are: "PPM/SBUS" and "Ch7"
    // both give 3, while Servo Hz stays 100. Options that the protocol does not use stay 0.
    const int16_t want[NUM_PROTO_OPTS] = {3, 100, 3, -20, -3000, 0, 0, 0};
    EXPECT_EQ(memcmp(Model.proto_opts, want, sizeof want), 0);

    // Names without case; an unknown value leaves its option, an unknown name is an error line.
    EXPECT_EQ(parse("[radio]\nprotocol=afhds-2a\n[protocol_opts]\nservo_hz=60\nOutputs=SBUS\nFlaps=1\n"), 6);
    EXPECT_EQ(Model.protocol, PROTOCOL_AFHDS2A);
    EXPECT_EQ(Model.proto_opts[0], 0);
    EXPECT_EQ(Model.proto_opts[1], 60);
    // Options before the protocol line have no table to be read by.
    EXPECT_EQ(parse("[protocol_opts]\nTelemetry=Off\n[radio]\nprotocol=DEVO\n"), 0);
    EXPECT_EQ(Model.proto_opts[0], 0);
}

TEST_F(ModelFile, ProtocolWithoutItsModuleOrAmplifier) {
    // Takes the amplifier away from one module and enables no other, which gives both cases below:
    // FrskyX without a module at all, and DEVO with a module that has no amplifier.
    card.write("hardware.ini", "[modules]\nhas_pa-cyrf6936=0\n");
    CONFIG_LoadTx();
    load("name=M\n[radio]\nprotocol=FrskyX\ntx_power=10mW\n[protocol_opts]\nFormat=EU\n");
    // The protocol is kept although its module is missing, so the model comes back whole in that
    // respect; its options do not, and the written file has no [protocol_opts].
    EXPECT_EQ(Model.protocol, PROTOCOL_FRSKYX);
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW) << "no amplifier";
    EXPECT_EQ(Model.proto_opts[3], 0) << "no module: no option table to read the options by";
    EXPECT_EQ(written(), "name=M\nmixermode=Advanced\n[radio]\nprotocol=FrskyX\ntx_power=150mW\n\n" + std::string(TAIL));
    load("name=M\n[radio]\nprotocol=DEVO\ntx_power=10mW\n");
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW) << "module without its amplifier";
}

// Models are read before their protocol is loaded (at start-up the telemetry record still holds
// the DEVO family): alarm sources and box names use the family of the model's own protocol.
TEST_F(ModelFile, TelemetryNamesFollowTheModelsOwnProtocol) {
    struct Case {
        const char *protocol;
        const char *alarm;  // a short name of that protocol's family only
        const char *box;    // a full name of that family only
    };
    // Each name belongs to one family only, so looking it up in the table of another family would
    // lose the alarm or the box.
    const Case cases[] = {{"DSM2", "RxV", "Holds"}, {"FrskyX", "MinCell", "MinCell"}, {"DEVO", "Temp1", "TelemT1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        // Puts back the start-up state before each case. Otherwise the protocol of the previous
        // case would still be loaded and could decide which names are known.
        PROTOCOL_DeInit();
        TELEMETRY_SetType(TELEM_TYPE_DEVO);
        load(std::string("name=M\n[radio]\nprotocol=") + c.protocol + "\n[telemalarm1]\nsource=" + c.alarm +
             "\nvalue=5\n[gui-128x64]\nSmall-box=1,10," + c.box + "\n");
        EXPECT_NE(Model.telem_alarm[0], 0) << "the alarm is kept";
        // Writing looks the names up again from the stored numbers, so this checks that reader and
        // writer agree on the family.
        const std::string text = written();
        EXPECT_NE(text.find(std::string("[telemalarm1]\nsource=") + c.alarm + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("Small-box=1,10,") + c.box + "\n"), std::string::npos) << text;
    }
}

TEST_F(ModelFile, ModelWithoutProtocolHasNoneOfTheModelBefore) {
    CONFIG_LoadTx();
    // Sets option 0 to a value other than 0, so that the zero after the next load proves it was
    // cleared.
    load("name=M\n[radio]\nprotocol=DEVO\n[protocol_opts]\nTelemetry=Off\n");
    ASSERT_EQ(Model.proto_opts[0], 2);
    // The section would read without trouble by the DEVO table of the model before. It has to be
    // ignored, because this model names no protocol.
    load("name=M\n[protocol_opts]\nTelemetry=Off\n");
    EXPECT_EQ(PROTO_Cmds, nullptr) << "the protocol loaded is the model's";
    EXPECT_EQ(Model.proto_opts[0], 0);
    EXPECT_EQ(written(), HEAD + std::string(TAIL));
}

// ---- Edge cases of values ----

struct ReadCase {
    // The check runs right after the parse and looks at the global Model, so it must be called
    // before the next case clears the record.
    const char *name;
    std::string text;
    std::function<void()> check;
};

// Each of these texts must also parse without an error line. Cases that drop or ignore a value
// therefore show that this happens silently.
TEST_F(ModelFile, ValuesAreReadAsTheFileMeansThem) {
    const ReadCase cases[] = {
        {"PointsList", "[mixer]\nsrc=AIL\ncurvetype=3point\npoints=10,-20,30\n",
         [] {
             const int8_t *p = Model.mixers[0].curve.points;
             EXPECT_EQ(p[0], 10);
             EXPECT_EQ(p[1], -20);
             EXPECT_EQ(p[2], 30);
         }},
        {"PointsStopAtASpace", "[mixer]\nsrc=AIL\npoints=10, -20,30\n",
         [] {
             const int8_t *p = Model.mixers[0].curve.points;
             EXPECT_EQ(p[0], 10);
             // The list ends at the blank after the first comma, so the remaining points keep
             // their 0.
             EXPECT_EQ(p[1], 0);
             EXPECT_EQ(p[2], 0);
         }},
        {"PointsClampedAndAtMostThirteen", "[mixer]\nsrc=AIL\npoints=300,-99999999999,1-0,1,2,3,4,5,6,7,8,9,10,11,12\n",
         [] {
             const int8_t *p = Model.mixers[0].curve.points;
             // Points beyond the range are clamped, and to -127, not -128, at the lower end. This
             // differs from the scalars and limits, where such a number is refused.
             EXPECT_EQ(p[0], 127);
             EXPECT_EQ(p[1], -127);
             // "1-0" reads as the digits 1 and 0 with a minus sign found on the way, so the result
             // is -10.
             EXPECT_EQ(p[2], -10) << "a minus anywhere before the comma";
             // The first three entries are followed by 1 to 12, so the thirteenth point is 10, and
             // the 11 and 12 after it are dropped.
             EXPECT_EQ(p[12], 10);
         }},
        {"FailsafeOffInAnyCase", "[channel1]\nfailsafe=40\nfailsafe=oFF\n",
         [] {
             // Switching the failsafe off clears the flag and leaves the position of 40 from the
             // line before.
             EXPECT_EQ(Model.limits[0].flags & CH_FAILSAFE_EN, 0);
             EXPECT_EQ(Model.limits[0].failsafe, 40);
         }},
        {"FailsafeNumber", "[channel1]\nfailsafe=-25\n",
         [] {
             EXPECT_EQ(Model.limits[0].flags, CH_FAILSAFE_EN);
             EXPECT_EQ(Model.limits[0].failsafe, -25);
         }},
        {"MinAsMagnitude", "[channel3]\nmin=-120\n[channel4]\nmin=90\n",
         [] {
             // Both signs are accepted for the lower limit: -120 gives 120 and 90 stays 90.
             EXPECT_EQ(Model.limits[2].min, 120);
             EXPECT_EQ(Model.limits[3].min, 90);
         }},
        {"NumbersAtTheEndsOfTheirFields",
         "permanent_timer=4294967295\n[radio]\nfixed_id=4294967295\nground_level=-2147483648\n"
         "[channel1]\nmax=255\nsubtrim=-32768\nfailsafe=-128\nmin=-255\n[ppm-in]\nnum_channels=63\n"
         "[mixer]\nsrc=AIL\ndest=Ch1\nscalar=-128\noffset=127\n",
         [] {
             // Each value here is the largest or smallest that its field holds, the counterpart to
             // NumbersOutOfTheirFieldsRangeAreRefused, where for instance max=256 and
             // num_channels=64 are one too many.
             EXPECT_EQ(Model.permanent_timer, 0xffffffffu);
             EXPECT_EQ(Model.fixed_id, 0xffffffffu);
             EXPECT_EQ(Model.ground_level, INT32_MIN);
             EXPECT_EQ(Model.limits[0].max, 255);
             EXPECT_EQ(Model.limits[0].subtrim, -32768);
             EXPECT_EQ(Model.limits[0].failsafe, -128);
             EXPECT_EQ(Model.limits[0].min, 255);
             EXPECT_EQ(Model.ppmin_num_channels, 63);
             EXPECT_EQ(Model.mixers[0].scalar, -128);
             EXPECT_EQ(Model.mixers[0].offset, 127);
         }},
        {"OldNamesAndPhysicalSticks", "[mixer]\nsrc=GEAR\n[trim1]\nsrc=LEFT_V\nswitch=!SW_C\n",
         [] {
             // "GEAR" is still read as the name of a switch position, and below a switch is found
             // with an underscore in place of the blank.
             EXPECT_EQ(Model.mixers[0].src, INP_SWB1);
             EXPECT_EQ(Model.trims[0].src, 2);
             EXPECT_EQ(Model.trims[0].sw, SRC_INVERT | INP_SWC0);
         }},
        {"SwashInversionIsOnlyEverSet", "[swash]\nele_inv=1\nele_inv=0\nail_inv=7\n",
         [] { EXPECT_EQ(Model.swash_invert, SWASH_INV_ELEVATOR | SWASH_INV_AILERON); }},
        {"AboveClearsAndSets", "[telemalarm2]\nabove=1\n[telemalarm3]\nabove=1\nabove=0\n",
         [] { EXPECT_EQ(Model.telem_flags, 0x02); }},
        {"PpmMapInChannelMode", "[ppm-in]\nmode=channel\nmap1=Ch4\nmap2=AIL\nmap9=Ch1\nmap0=Ch1\n",
         [] {
             // In channel mode an entry is the channel's index, so Ch4 gives 3. The keys map9 and
             // map0 name no entry and are passed over without an error, leaving the rest at -1.
             EXPECT_EQ(Model.ppm_map[0], 3);
             EXPECT_EQ(Model.ppm_map[1], -1) << "not an output channel";
             for (int i = 2; i < MAX_PPM_IN_CHANNELS; i++) EXPECT_EQ(Model.ppm_map[i], -1);
         }},
        {"PpmMapBeforeTheModeIsASourceNumber", "[ppm-in]\nmap1=Ch4\nmode=channel\n",
         [] { EXPECT_EQ(Model.ppm_map[0], SRC_CHANNEL_FIRST + 3); }},
        {"UnknownWordsLeaveTheField", "mixermode=Expert\n[mixer]\nsrc=AIL\nmuxtype=xor\ncurvetype=wavy\n[radio]\ntx_power=1W\n",
         [] {
             // An unknown word for these keys is no error line, unlike an unknown model type,
             // which ErrorLines expects to be reported. The field keeps the value of the cleared
             // record.
             EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
             EXPECT_EQ(Model.mixers[0].mux, MUX_REPLACE);
             EXPECT_EQ(Model.mixers[0].curve.type, CURVE_NONE);
             EXPECT_EQ(Model.tx_power, TXPOWER_100uW);
         }},
        {"MixerKeysChangeTheMixerStartedLast", "[mixer]\nscalar=10\nsrc=AIL\n[mixer]\nscalar=20\nsrc=ELE\nscalar=30\n",
         [] {
             // A mixer starts at its src line and not at [mixer]. The scalar=10 comes before any
             // src and is lost; the scalar=20 stands under the second [mixer] but before its src,
             // so it still goes to the first mixer. The 30 after src=ELE goes to the second.
             EXPECT_EQ(Model.mixers[0].scalar, 20) << "keys before any src are ignored";
             EXPECT_EQ(Model.mixers[1].scalar, 30);
             EXPECT_EQ(Model.mixers[1].apply_trim, 1) << "an empty slot's default";
         }},
        {"DestinationThatIsNoChannelDropsTheMixer",
         "[mixer]\nsrc=AIL\ndest=THR\nscalar=10\n[mixer]\nsrc=ELE\ndest=Virt10\n",
         [] {
             // dest=THR names a stick and not a channel, so the mixer just started is taken back,
             // and the scalar=10 after it must not reach the next mixer in that slot.
             EXPECT_EQ(Model.mixers[0].src, INP_ELEVATOR) << "the slot is taken again";
             EXPECT_EQ(Model.mixers[0].scalar, 100) << "nothing of the dropped mixer stays";
             // Virt10 is the last channel, so it has the highest index a destination can have.
             EXPECT_EQ(Model.mixers[0].dest, NUM_CHANNELS - 1);
         }},
        {"OverlongTexts",
         "name=abcdefghijklmnopqrstuvwxyz\nicon=a-very-long-icon-name.bmp\n[virtchan2]\nname=0123456789abc\n",
         [] {
             // The name keeps 22 of its 26 characters and the virtual channel's name 9 of 13. A
             // cut text is still a usable label, whereas the icon below is a file name and is
             // dropped whole.
             EXPECT_STREQ(Model.name, "abcdefghijklmnopqrstuv");
             EXPECT_STREQ(Model.virtname[1], "012345678");
             EXPECT_STREQ(Model.icon, "") << "a cut name would be another file";
         }},
        {"IconThatFits", "icon=abcdefghijklmn\n", [] { EXPECT_STREQ(Model.icon, "modelico/abcdefghijklmn"); }},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The record is cleared inside parse(), so the order of the cases does not matter.
        EXPECT_EQ(parse(c.text), 0);
        c.check();
    }
}

TEST_F(ModelFile, NumberedSectionsOutsideTheRecord) {
    // A number that is too high parses silently, so a file with more channels than the record has
    // still loads without a reported error.
    EXPECT_EQ(parse("[channel17]\nreverse=1\n[trim7]\nsrc=AIL\n[timer5]\nsrc=AIL\n[virtchan11]\nname=x\n"
                    "[telemalarm7]\nsource=Volt1\n"),
              0)
        << "numbers past the record are ignored";
    EXPECT_EQ(parse("[channel0]\nreverse=1\nmax=10\n[channel]\nreverse=1\n[trim1]\nsrc=AIL\n"), 2)
        << "number 0 or none makes every line an error";
    // Goes through every channel, since a wrong index computed from 0 could have hit any of them.
    for (const Limit &l : Model.limits) {
        EXPECT_EQ(l.flags, 0);
        EXPECT_EQ(l.max, 150);
    }
    EXPECT_EQ(Model.trims[0].src, INP_AILERON) << "the rest of the file still applies";
}

TEST_F(ModelFile, ErrorLines) {
    // line is the number expected from the parser; 0 marks content that is passed over without
    // being reported.
    struct ErrorCase {
        const char *name;
        const char *text;
        int line;
    };
    const ErrorCase cases[] = {
        {"UnknownSection", "name=x\n[wing]\nflaps=1\n", 3},
        {"UnknownKey", "[radio]\nnum_channels=4\nbaud=9600\n", 3},
        {"UnknownTopKey", "colour=red\n", 1},
        {"UnknownModelType", "type=boat\n", 1},
        {"UnknownMixerKey", "[mixer]\nsrc=AIL\nwobble=1\n", 3},
        {"UnknownMixerKeyBeforeSrc", "[mixer]\nwobble=1\n", 2},
        {"UnknownAlarmSource", "[telemalarm1]\nsource=Voltage9\n", 2},
        {"SafetyWithUnknownSource", "[safety]\nWING=min\n", 2},
        {"SafetyWithUnknownWord", "[safety]\nTHR=low\n", 2},
        {"VirtualChannelLimit", "[virtchan1]\nmax=10\n", 2},
        {"DatalogIgnoresWhatItDoesNotKnow", "[datalog]\ncolour=red\nsource=Nothing\n", 0},
        {"LayoutIgnoresWhatItDoesNotKnow", "[gui-128x64]\nWindow=1,1\nSmall-box=1\nquickpage9=Mixer\n", 0},
        {"ProtocolAndOptionsThatDoNotExist", "[radio]\nprotocol=Carrier pigeon\n[protocol_opts]\nSpeed=1\n", 0},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), c.line);
    }
    // A rejected line changes nothing: the type and the safety setting stay as the cleared record
    // has them.
    parse("type=boat\n[safety]\nTHR=low\n");
    EXPECT_EQ(Model.type, MODELTYPE_HELI);
    EXPECT_EQ(Model.safety[INP_THROTTLE], SAFE_NONE);
}

// A number its field cannot hold is an error line, and the field keeps what it had: a wrapped
// value would be another setting altogether.
TEST_F(ModelFile, NumbersOutOfTheirFieldsRangeAreRefused) {
    card.write("hardware.ini", "[modules]\nenable-a7105=A13\n");  // for the options of AFHDS-2A
    CONFIG_LoadTx();
    struct Case {
        const char *text;
        std::function<void()> check;
    };
    // Each text ends with the line that must be refused; the lines before it only lead up to it.
    // Each check names the value the field has without that line, so max=256, which would wrap to
    // 0 in eight bits, has to leave 150.
    const Case cases[] = {
        {"[channel1]\nmax=256\n", [] { EXPECT_EQ(Model.limits[0].max, 150); }},
        {"[channel1]\nsubtrim=-70000\n", [] { EXPECT_EQ(Model.limits[0].subtrim, 0); }},
        {"[channel1]\nfailsafe=200\n", [] { EXPECT_EQ(Model.limits[0].flags & CH_FAILSAFE_EN, 0); }},
        {"[channel1]\nmin=-300\n", [] { EXPECT_EQ(Model.limits[0].min, 150); }},
        {"[radio]\nfixed_id=-1\n", [] { EXPECT_EQ(Model.fixed_id, 0u); }},
        {"[radio]\nfixed_id=4294967296\n", [] { EXPECT_EQ(Model.fixed_id, 0u); }},
        {"[radio]\nnum_channels=99999999999999999999\n", [] { EXPECT_EQ(Model.num_channels, 0); }},
        {"permanent_timer=-1\n", [] { EXPECT_EQ(Model.permanent_timer, 0u); }},
        {"[mixer]\nsrc=AIL\ndest=Ch1\nscalar=128\n", [] { EXPECT_EQ(Model.mixers[0].scalar, 100); }},
        {"[ppm-in]\nnum_channels=64\n", [] { EXPECT_EQ(Model.ppmin_num_channels, 0); }},
        {"[timer1]\nval=2147483648\n", [] { EXPECT_EQ(Model.timer[0].val, 0u); }},
        {"[telemalarm1]\nvalue=99999999999\n", [] { EXPECT_EQ(Model.telem_alarm_val[0], 0); }},
        {"[radio]\nprotocol=afhds-2a\n[protocol_opts]\nServo Hz=40000\n", [] { EXPECT_EQ(Model.proto_opts[1], 50); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        // The bad line is the last one and each line ends in a newline, so their count is its
        // number: 2 for max=256, 4 for scalar=128.
        EXPECT_EQ(parse(text), static_cast<int>(std::count(text.begin(), text.end(), '\n')));
        c.check();
    }
    // A section number past the record's count is no other section, however it wraps.
    EXPECT_EQ(parse("[channel4294967297]\nmax=5\n[trim4294967297]\nstep=5\n"), 0);
    EXPECT_EQ(Model.limits[0].max, 150);
    EXPECT_EQ(Model.trims[0].step, 1);
}

// ---- Layout lines ----

TEST_F(ModelFile, LayoutElementsFillTheFirstFreeSlots) {
    // Only three of these lines take a slot: Bargraph takes 0, V-trim 1 and H-trim 2. The others
    // fail on a position or icon that does not fit or on the count of numbers before the source,
    // and they must not leave a gap.
    std::string text = "[gui-128x64]\nModel=0,0\nSmall-box=0,512,Timer1\n"  // at the origin: no slot
                       "Small-box=1,2,3,Timer1\nToggle=1,2,3,4,SW A\nBargraph=4,4,AIL\n"
                       "V-trim=5,5\nH-trim=6,6,3,9\nBattery=-1,7\nBattery=512,7\nToggle=8,8,256,0,0,SW A\n";
    // The first of these lands in slot 3 with x = 10, so slot NUM_ELEMS - 1 holds the one with i =
    // NUM_ELEMS - 4. The last six find no free slot and are dropped.
    for (int i = 0; i < NUM_ELEMS + 3; i++) text += "TxPower=" + std::to_string(10 + i) + ",1\n";
    load(text);
    EXPECT_EQ(Model.layout[0].type, ELEM_BAR);
    EXPECT_EQ(Model.layout[0].src, 0) << "an input is no channel";
    EXPECT_EQ(Model.layout[1].type, ELEM_VTRIM);
    EXPECT_EQ(Model.layout[1].src, 0);
    EXPECT_EQ(Model.layout[2].src, 3) << "the third number";
    EXPECT_EQ(Model.layout[3].x, 10u) << "positions and icons the fields cannot hold leave the element out";
    EXPECT_EQ(Model.layout[NUM_ELEMS - 1].x, static_cast<uint32_t>(10 + NUM_ELEMS - 4));
}

TEST_F(ModelFile, ModelWithoutElementsGetsTheDefaultLayoutButKeepsItsQuickPages) {
    // Has both an element and a quick page, so the two loads below show which parts of the default
    // are taken over.
    card.write("layout/default.ini", "[gui-128x64]\nBattery=100,1\nquickpage1=Mixer\n");
    load("name=M\n[gui-128x64]\nquickpage2=Trims\n");
    EXPECT_EQ(Model.layout[0].type, ELEM_BATTERY);
    // The model's own quick page replaces those of the default file: quickpage1=Mixer must not
    // appear next to quickpage2.
    EXPECT_EQ(written(), HEAD + std::string("[datalog]\nswitch=None\nrate=1 sec\n[safety]\n"
                                            "[gui-128x64]\nBattery=100,1\nquickpage2=Trims\n"));
    // With neither elements nor quick pages of its own, the model takes both from the default
    // file.
    load("name=M\n");
    EXPECT_EQ(written(), HEAD + std::string("[datalog]\nswitch=None\nrate=1 sec\n[safety]\n"
                                            "[gui-128x64]\nBattery=100,1\nquickpage1=Mixer\n"));
}

TEST_F(ModelFile, LayoutFileReplacesTheWholeLayoutBlock) {
    load("name=M\n[gui-128x64]\nModel=1,1\nBattery=2,2\nquickpage1=Mixer\n");
    // The first line stands before any section and the second under an unknown one. Both count, so
    // section names play no part in a layout file.
    card.write("layout/wide.ini", "Big-box=3,3,Ch1\n[anything]\nquickpage3=Timers\n");
    EXPECT_EQ(CONFIG_ReadLayout("layout/wide.ini"), 1);
    EXPECT_EQ(Model.layout[0].type, ELEM_BIGBOX);
    // An x of 0 shows that the second element of the old layout is gone, not merely that the first
    // was overwritten.
    EXPECT_EQ(Model.layout[1].x, 0u);
    EXPECT_EQ(written(), HEAD + std::string("[datalog]\nswitch=None\nrate=1 sec\n[safety]\n"
                                            "[gui-128x64]\nBig-box=3,3,Ch1\nquickpage3=Timers\n"));
    // A missing file returns 0, but the layout has been cleared all the same; callers cannot count
    // on the old one after a failure.
    EXPECT_EQ(CONFIG_ReadLayout("layout/missing.ini"), 0);
    EXPECT_EQ(Model.layout[0].x, 0u);
}

// ---- Malformed files ----

TEST_F(ModelFile, TwoHundredMixersKeepTheFirstHundredAndFour) {
    std::string text = "name=Many\n[channel1]\ntemplate=complex\n";
    // The modulo keeps the offsets within the range of the field. From 128 on they would be
    // refused as out of range and would no longer tell the mixers apart.
    for (int i = 0; i < 200; i++) text += "[mixer]\nsrc=AIL\ndest=Ch1\noffset=" + std::to_string(i % 100) + "\n";
    load(text);
    ASSERT_EQ(mixer_count(), static_cast<unsigned>(NUM_MIXERS));
    // The offset identifies the mixer: the last slot must hold number NUM_MIXERS - 1 of the file,
    // which shows that the first ones were kept and later ones did not overwrite them.
    EXPECT_EQ(Model.mixers[NUM_MIXERS - 1].offset, (NUM_MIXERS - 1) % 100);
    const std::string out = written();
    size_t sections = 0;
    // Starting one character further each time finds the next header and not the same one again.
    for (size_t p = out.find("[mixer]"); p != std::string::npos; p = out.find("[mixer]", p + 1)) sections++;
    EXPECT_EQ(sections, static_cast<size_t>(NUM_MIXERS));
}

// A PPM pulse width of 0 is not written, so it comes back as its default: the one value a write
// and a load may change.
std::string without_pulse_widths(const std::string &text) {
    // Works line by line and ends each kept line with a newline, so both sides of a comparison
    // have to go through it.
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("centerpw=", 0) != 0 && line.rfind("deltapw=", 0) != 0) out += line + "\n";
    return out;
}

// The full model with bytes overwritten, lines cut and chunks dropped, round after round.
TEST_F(ModelFile, GarbageLoadsWithoutHarm) {
    const std::string original = fixture("every_key.ini");
    ASSERT_FALSE(original.empty());
    // A fixed start value gives the same damage in each run, so a failing round can be repeated.
    // The state carries on from round to round, which makes the rounds differ.
    uint32_t state = 12345;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245 + 12345;
        // The lowest bits of such a generator repeat after a few steps, so they are shifted out. A
        // range of 0 would divide by zero.
        return (state >> 8) % range;
    };
    // Besides any byte, the characters the reader looks for.
    const char specials[] = "[]=,-!;# \n0123456789";
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE(round);
        // Each round damages a fresh copy, so the changes do not add up over the rounds.
        std::string text = original;
        for (int m = 0; m < 12; m++) {
            // Needs a text that is not empty. Twelve erasures of at most 39 characters remove at
            // most 468, so the original has to stay longer than that.
            const size_t at = next(static_cast<uint32_t>(text.size()));
            switch (next(4)) {
            case 0: text[at] = static_cast<char>(next(256)); break;
            // The - 1 leaves out the terminating NUL of the array.
            case 1: text[at] = specials[next(sizeof specials - 1)]; break;
            // Erasing past the end is allowed and stops there; the position itself is always
            // inside the text.
            case 2: text.erase(at, next(40)); break;
            default: text.insert(at, std::string(next(300), static_cast<char>('a' + next(26)))); break;
            }
        }
        // Clears the copy of an earlier round, so that finding one below means that this round's
        // load made it.
        remove("models/model1.ini.bad");
        load(text);
        // The name must end within its array, however long the damaged line was.
        EXPECT_EQ(Model.name[MODEL_NAME_SIZE - 1], 0);
        EXPECT_LE(mixer_count(), static_cast<unsigned>(NUM_MIXERS));
        // Overwrites the damaged model file with what the reader kept. From here on that text is
        // the reference, since what the damage destroyed cannot be expected back.
        const std::string out = written();
        if (card.exists("models/model1.ini.bad")) {
            EXPECT_TRUE(card.read("models/model1.ini.bad") == text) << "a file that did not read cleanly is kept";
        }
        // A NUL in the output would cut the line that holds it when the file is read again.
        EXPECT_EQ(out.find('\0'), std::string::npos);
        // The second pass has to reproduce the first: anything the writer puts out must be
        // something the reader accepts with the same meaning.
        load(out);
        EXPECT_EQ(without_pulse_widths(written()), without_pulse_widths(out)) << "what was kept writes back unchanged";
    }
}

// ---- Change detection and saving ----

TEST_F(ModelFile, SavedOnlyAfterAChange) {
    load(STICKS_MODEL);
    // The stamp tells whether the file was written, which comparing the content could not when the
    // same text is written again.
    const std::string before = card.stamp("models/model1.ini");
    EXPECT_FALSE(CONFIG_IsModelChanged());
    // The latch changes while the transmitter runs; if it counted as a change, a model would be
    // rewritten without any setting being touched.
    Model.mixers[0].beep_latch = 1;
    EXPECT_FALSE(CONFIG_IsModelChanged()) << "the beep latch is no setting";
    CONFIG_SaveModelIfNeeded();
    EXPECT_EQ(card.stamp("models/model1.ini"), before);

    // Index 1 is the file's [trim2], and its first value becomes the 7 in the line expected below.
    Model.trims[1].value[0] = 7;
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    const std::string after = card.stamp("models/model1.ini");
    EXPECT_NE(after, before);
    EXPECT_NE(card.read("models/model1.ini").find("[trim2]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\nvalue=7,0,0,0,0,0\n"),
              std::string::npos);
    EXPECT_FALSE(CONFIG_IsModelChanged()) << "the file now holds the record";
    // Shows that the save took the new state as its reference: a second one without another change
    // must not touch the file.
    CONFIG_SaveModelIfNeeded();
    EXPECT_EQ(card.stamp("models/model1.ini"), after);
}

TEST_F(ModelFile, WriteFailsWithoutTheModelFolder) {
    // With no file to read, the record is the cleared one under its default name, which already
    // counts as changed and so gives the save below something to write.
    CONFIG_ReadModel(1);
    EXPECT_EQ(CONFIG_WriteModel(1), 0);
    // The failed save must not mark the record as saved, or the change would be lost without a
    // further attempt.
    CONFIG_SaveModelIfNeeded();
    EXPECT_TRUE(CONFIG_IsModelChanged()) << "tried again at the next save";
    EXPECT_FALSE(card.exists("models"));
}

TEST_F(ModelFile, ResetGivesTheDefaultModelUnderTheCurrentNumber) {
    card.write("models/default.ini", "name=Default\n[channel1]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch1\n");
    load("name=Mine\n[channel2]\nreverse=1\n");
    // Set directly, so the record still holds model 1 while the current number is 4; the reset has
    // to go by the number.
    Transmitter.current_model = 4;
    CONFIG_ResetModel();
    EXPECT_EQ(CONFIG_GetCurrentModel(), 4);
    // The name in default.ini is replaced by one made from the number.
    EXPECT_STREQ(Model.name, "Model4");
    // The reversed channel came from the model before and must not survive the reset.
    EXPECT_EQ(Model.limits[1].flags, 0);
    EXPECT_EQ(Model.mixers[0].src, INP_THROTTLE);
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    EXPECT_TRUE(card.exists("models/model4.ini"));
    // The reset reads default.ini but must save to model4.ini; under the wrong number it would
    // have put "Model4" into the default file.
    EXPECT_EQ(card.read("models/default.ini").find("Model4"), std::string::npos);
}

// ---- Templates ----

TEST_F(ModelFile, TemplateReplacesTheMixingPartOnly) {
    // Sets something on both sides of the line: name, icon, radio, reverse and timer have to
    // survive the template, while channel templates, mixers, trims and swash have to go.
    load("name=Plane\nicon=plane.bmp\n[radio]\nnum_channels=6\n"
         "[channel1]\nreverse=1\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch1\n"
         "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
         "[trim1]\nsrc=RIGHT_H\n[swash]\ntype=120\n[timer1]\nsrc=THR\n");
    // The middle mixer has a stick as its destination and is dropped, so the one after it must
    // move up into slot 1.
    card.write("template/heli.ini", "template=Heli\n[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
                                    "[mixer]\nsrc=RUD\ndest=THR\n[mixer]\nsrc=AUX4\ndest=Ch3\n");
    EXPECT_EQ(CONFIG_ReadTemplate("heli.ini"), 1);
    EXPECT_STREQ(Model.name, "Plane");
    EXPECT_STREQ(Model.icon, "modelico/plane.bmp");
    EXPECT_EQ(Model.num_channels, 6);
    // The channel keeps its limits and flags, although its mixers and its template are removed.
    EXPECT_EQ(Model.limits[0].flags, CH_REVERSE);
    EXPECT_EQ(Model.timer[0].src, INP_THROTTLE);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.trims[0].src, 0);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    ASSERT_EQ(mixer_count(), 2u) << "the dropped mixer leaves no gap";
    EXPECT_EQ(Model.mixers[0].src, INP_THROTTLE);
    EXPECT_EQ(Model.mixers[1].src, INP_AUX4);

    // The valid part comes first and the unknown section last, so the error appears when channel 4
    // has already been read.
    card.write("template/bad.ini", "[channel4]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch4\n[wing]\nflaps=1\n");
    EXPECT_EQ(CONFIG_ReadTemplate("bad.ini"), 0);
    // A return of 0 does not mean that the model is untouched. Destination 3 is Ch4, as channels
    // count from 0.
    EXPECT_EQ(Model.mixers[0].dest, 3) << "what was read stays applied";
    EXPECT_EQ(CONFIG_ReadTemplate("missing.ini"), 0);
}

TEST_F(ModelFile, TemplatesByIndexAreTheIniFilesInNameOrder) {
    // Of the five entries two count, a.INI and b.ini, whatever the case of the ending and the
    // order of creation. The cut turns longer-name.ini into "longer-name.", which no longer ends
    // in .ini, and c.ini is a folder.
    card.write("template/b.ini", "[channel2]\ntemplate=simple\n");
    card.write("template/a.INI", "[channel1]\ntemplate=simple\n");
    card.write("template/notes.txt", "[channel3]\ntemplate=simple\n");
    card.write("template/longer-name.ini", "[channel4]\ntemplate=simple\n");  // listed cut to 12 characters
    ASSERT_EQ(mkdir(card.file("template/c.ini").c_str(), 0755), 0);
    const int expected_channel[] = {0, 1};
    for (unsigned k = 1; k <= 2; k++) {
        SCOPED_TRACE(k);
        ASSERT_EQ(CONFIG_ReadTemplateByIndex(k), 1);
        // Looks at all channels, so the second round also shows that the first template was
        // cleared.
        for (int ch = 0; ch < NUM_OUT_CHANNELS; ch++)
            EXPECT_EQ(Model.templates[ch], ch == expected_channel[k - 1] ? MIXERTEMPLATE_SIMPLE : MIXERTEMPLATE_NONE);
    }
    // Numbers start at 1, so 3 is past the two files and 0 names none.
    EXPECT_EQ(CONFIG_ReadTemplateByIndex(3), 0);
    EXPECT_EQ(CONFIG_ReadTemplateByIndex(0), 0);
}

// ---- The whole firmware ----

TEST(ModelFileRun, LoadedAtStartAndWrittenBackAtPowerOffOnlyAfterAChange) {
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "trim pressed" : "untouched");
        // A new card for each round, so the trim saved in one cannot reach the other.
        Card card;
        card.write("models/model1.ini", STICKS_MODEL);
        const std::string before = card.stamp("models/model1.ini");
        Sim sim(card.path());
        sim.wait(1000);
        // Makes sure that the model came from the card; with a default model the later comparisons
        // would mean nothing.
        ASSERT_STREQ(Model.name, "Sticks");
        if (change) sim.key("Shift+A", 300);  // TRIMLV-: the throttle trim one step down
        sim.wait(2000);
        // A trim change stays in memory while the transmitter runs, and the file is written when
        // it is switched off.
        EXPECT_EQ(card.stamp("models/model1.ini"), before) << "nothing written before the power key";
        sim.press("\\");
        ASSERT_TRUE(sim.run_until_exit(2000));
        const std::string text = card.read("models/model1.ini");
        if (!change) {
            // The stamp as well as the text has to match, because rewriting the same content would
            // also be wrong here.
            EXPECT_EQ(card.stamp("models/model1.ini"), before);
            EXPECT_EQ(text, STICKS_MODEL);
        } else {
            EXPECT_NE(text.find("[trim2]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\nvalue=-1,0,0,0,0,0\n"), std::string::npos)
                << text;
            // Saving writes the whole model, so a part that was not touched has to be there as
            // well.
            EXPECT_NE(text.find("[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"), std::string::npos);
        }
    }
}

// The models and templates of the shipped card, read on its own hardware; models written back.
TEST(ShippedCard, ModelsWriteBackUnchangedAndTemplatesReadWithoutBadLines) {
    Card card;
    const std::string shipped = std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr";
    // Works on a copy, since the loop writes each model back and must not change the source tree.
    std::filesystem::copy(shipped, card.path(), std::filesystem::copy_options::recursive);
    SIM_Reset();
    orvane_test::InDirectory in_card(card.path());
    CONFIG_LoadTx();
    int models = 0;
    // Number 0 is default.ini. The loop ends at the first number without a file, so models after a
    // gap would not be tested.
    for (int n = 0;; n++) {
        const std::string file = n ? "models/model" + std::to_string(n) + ".ini" : "models/default.ini";
        if (!card.exists(file)) break;
        SCOPED_TRACE(file);
        const std::string text = card.read(file);
        CONFIG_ReadModel(n);
        ASSERT_EQ(CONFIG_WriteModel(n), 1);
        // The shipped files have to be in the writer's own form, down to the order of the keys.
        // One edited by hand into another form fails here although it loads correctly.
        EXPECT_EQ(card.read(file), text);
        models++;
    }
    // Asks for the default and at least one numbered model, so the test cannot pass on an empty or
    // misplaced folder.
    EXPECT_GT(models, 1);
    int templates = 0;
    for (const auto &e : std::filesystem::directory_iterator(card.file("template"))) {
        SCOPED_TRACE(e.path().filename().string());
        // Starts each template from the same model, so the result does not depend on the order in
        // which the folder is listed.
        CONFIG_ReadModel(1);
        // A return of 1 means that the file was found and has no line in error.
        EXPECT_EQ(CONFIG_ReadTemplate(e.path().filename().c_str()), 1);
        templates++;
    }
    EXPECT_GT(templates, 0);
}

}  // namespace
