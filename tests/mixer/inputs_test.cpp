/*
 * Checks how input sources are named, parsed from text, grouped into switches and stepped through
 * by a selector. A source is a small number with an optional SRC_INVERT flag, and the order runs
 * from physical inputs through output channels and virtual channels to PPM inputs. Two globals
 * steer the results: Model supplies the user's names for virtual channels, and
 * Transmitter.missing_inputs holds one bit for each physical input that is absent. Tests set these
 * directly, and the fixture resets the model before each one.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "host/inputs.h"
#include "mixer/inputs.h"
#include "support/model_builder.h"

using namespace orvane_test;

namespace {

class InputsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
};

TEST_F(InputsTest, NamesOfSources) {
    // Index 2 is the third virtual channel, which is source 49 because Virt1 is 47.
    strcpy(Model.virtname[2], "Pitch");
    struct Row {
        unsigned source;
        const char *full, *real, *abbrev;
    };
    // The full name prefers the user's own name, the real one ignores it, and the abbreviated one
    // drops a switch's position digit, so SW A1 becomes SW A. An inverted None stays "None"
    // without a mark, and numbers past the last PPM input give an empty string.
    const Row rows[] = {
        {0, "None", "None", "None"},
        {SRC_INVERT, "None", "None", "None"},
        {INP_THROTTLE, "THR", "THR", "THR"},
        {INP_THROTTLE | SRC_INVERT, "!THR", "!THR", "!THR"},
        {INP_AUX5, "AUX5", "AUX5", "AUX5"},
        {INP_FMOD1, "FMODE1", "FMODE1", "FMODE"},
        {INP_SWA1 | SRC_INVERT, "!SW A1", "!SW A1", "!SW A"},
        {INP_SWH1, "SW H1", "SW H1", "SW H"},
        {31, "Ch1", "Ch1", "Ch1"},
        {46, "Ch16", "Ch16", "Ch16"},
        {47, "Virt1", "Virt1", "Virt1"},
        {49, "Pitch", "Virt3", "Pitch"},
        {49 | SRC_INVERT, "!Pitch", "!Virt3", "!Pitch"},
        {56, "Virt10", "Virt10", "Virt10"},
        {57, "PPM1", "PPM1", "PPM1"},
        {64, "PPM8", "PPM8", "PPM8"},
        {65, "", "", ""},
        {0x1ff, "", "", ""},
    };
    for (const Row &r : rows) {
        char buf[INPUT_NAME_SIZE];
        EXPECT_STREQ(INPUT_SourceName(buf, r.source), r.full) << r.source;
        EXPECT_STREQ(INPUT_SourceNameReal(buf, r.source), r.real) << r.source;
        EXPECT_STREQ(INPUT_SourceNameAbbrevSwitch(buf, r.source), r.abbrev) << r.source;
        EXPECT_STREQ(INPUT_SourceNameAbbrevSwitchReal(buf, 49), "Virt3");
    }
}

TEST_F(InputsTest, OwnVirtualNameIsCutToItsField) {
    // The copy has to stop by the size of the field: with no terminator, a plain string copy would
    // run on into whatever follows it in Model.
    memset(Model.virtname[0], 'x', VIRT_NAME_SIZE);  // no terminator in the field
    char buf[INPUT_NAME_SIZE];
    EXPECT_STREQ(INPUT_SourceName(buf, 47), "xxxxxxxxx");
}

TEST_F(InputsTest, ButtonAndAliasNames) {
    // Button numbers start at 1, with 0 kept for "None"; a number past the last button gives an
    // empty string.
    EXPECT_STREQ(INPUT_ButtonName(0), "None");
    EXPECT_STREQ(INPUT_ButtonName(1), "TRIMLV-");
    EXPECT_STREQ(INPUT_ButtonName(12), "Up");
    EXPECT_STREQ(INPUT_ButtonName(14), "Exit");
    EXPECT_STREQ(INPUT_ButtonName(15), "");
    unsigned target = 0;
    EXPECT_STREQ(INPUT_MapSourceName(0, &target), "DR");
    EXPECT_EQ(target, INP_SWD1);
    EXPECT_STREQ(INPUT_MapSourceName(22, &target), "GEAR1");
    EXPECT_EQ(target, INP_SWB1);
    // A null pointer marks the end of the alias table, so a caller can count up from 0 until it
    // appears.
    EXPECT_EQ(INPUT_MapSourceName(23, &target), nullptr);
}

TEST_F(InputsTest, ParsingNames) {
    struct Row {
        const char *name;
        uint32_t missing;
        uint8_t source;
    };
    // Bits 7 to 10, the four positions of HOLD and FMODE; an input's bit number is its source
    // number.
    constexpr uint32_t stock_missing = 0x780;  // HOLD and FMODE absent
    // Letter case is ignored, and an underscore counts as a space. A name whose own input is
    // missing falls back to its alias, so FMODE1 becomes SW A1; clearing just the HOLD0 bit brings
    // HOLD0 back. The whole text has to match, so THR1 is not THR. Unknown names give 0, the same
    // as None, and drop the inversion mark.
    const Row rows[] = {
        {"THR", 0, INP_THROTTLE},
        {"!THR", 0, INP_THROTTLE | SRC_INVERT},
        {"thr", 0, INP_THROTTLE},
        {"Thr", 0, INP_THROTTLE},
        {"SW_A1", 0, INP_SWA1},
        {"sw a2", 0, INP_SWA2},
        {"LEFT_V", 0, INP_ELEVATOR},
        {"!right h", 0, INP_AILERON | SRC_INVERT},
        {"FMODE1", 0, INP_FMOD1},
        {"FMODE1", stock_missing, INP_SWA1},
        {"HOLD0", stock_missing, INP_SWD0},
        {"HOLD0", stock_missing & ~(1u << INP_HOLD0), INP_HOLD0},
        {"FMODE2", 0, INP_SWA2},
        {"GEAR", 0, INP_SWB1},
        {"RUD DR1", 0, INP_SWD1},
        {"Ch16", 0, 46},
        {"virt10", 0, 56},
        {"PPM8", 0, 64},
        {"None", 0, 0},
        {"!None", 0, 0},
        {"nonsense", 0, 0},
        {"!nonsense", 0, 0},
        {"", 0, 0},
        {"THR1", 0, 0},
    };
    for (const Row &r : rows) {
        Transmitter.missing_inputs = r.missing;
        EXPECT_EQ(INPUT_ParseSourceName(r.name), r.source) << r.name << " missing " << r.missing;
    }
}

TEST_F(InputsTest, NamesReadBackAsTheirSources) {
    strcpy(Model.virtname[0], "Flaps");  // files use the plain name
    char buf[INPUT_NAME_SIZE];
    for (unsigned s = 0; s <= SRC_LAST; s++) {
        EXPECT_EQ(INPUT_ParseSourceName(INPUT_SourceNameReal(buf, s)), s) << buf;
        // None is left out because "!None" parses to plain 0 and so cannot return the inverted
        // number.
        if (s) {
            EXPECT_EQ(INPUT_ParseSourceName(INPUT_SourceNameReal(buf, s | SRC_INVERT)), s | SRC_INVERT) << buf;
        }
    }
}

TEST_F(InputsTest, SwitchPositions) {
    // -1 marks a source that is not a switch, which keeps it apart from position 0.
    EXPECT_EQ(INPUT_SwitchPos(INP_THROTTLE), -1);
    EXPECT_EQ(INPUT_SwitchPos(INP_SWA2), 2);
    EXPECT_EQ(INPUT_SwitchPos(31), -1);
    EXPECT_EQ(INPUT_NumSwitchPos(INP_THROTTLE), 0);
    EXPECT_EQ(INPUT_NumSwitchPos(INP_SWA0), 3);
    EXPECT_EQ(INPUT_NumSwitchPos(INP_SWA1), 3);
    EXPECT_EQ(INPUT_NumSwitchPos(INP_HOLD0), 2);
    EXPECT_EQ(INPUT_GetFirstSwitch(INP_SWB2), INP_SWB0);
    EXPECT_EQ(INPUT_GetFirstSwitch(INP_AUX4), INP_AUX4);
    // The count reaches up to the last position present: without SW A2 it is 2, but without SW A1
    // it stays 3 because SW A2 is still there.
    Transmitter.missing_inputs = 1u << INP_SWA2;
    EXPECT_EQ(INPUT_NumSwitchPos(INP_SWA0), 2);
    Transmitter.missing_inputs = 1u << INP_SWA1;
    EXPECT_EQ(INPUT_NumSwitchPos(INP_SWA0), 3);
}

TEST_F(InputsTest, SelectingSourcesSkipsMissingInputs) {
    Transmitter.missing_inputs = DEFAULT_MISSING_INPUTS;  // sticks, HOLD and FMODE only
    struct Row {
        uint8_t current;
        int8_t direction;
        uint8_t expected;
    };
    // Stepping stops at both ends without wrapping round: 0 stays at 0 and SRC_LAST stays put.
    // Source 31, the first output channel, follows directly on FMODE1 here because the letter
    // switches are missing. The inversion flag is carried to the new source.
    const Row rows[] = {
        {INP_RUDDER, 1, INP_HOLD0},
        {INP_HOLD0, -1, INP_RUDDER},
        {INP_FMOD1, 1, 31},
        {31, -1, INP_FMOD1},
        {0, -1, 0},
        {SRC_LAST, 1, SRC_LAST},
        {INP_RUDDER | SRC_INVERT, 1, INP_HOLD0 | SRC_INVERT},
        {INP_SWA1, 0, INP_FMOD1},  // no direction walks down off a missing input
    };
    for (const Row &r : rows) {
        uint8_t changed = 0;
        EXPECT_EQ(INPUT_SelectSource(r.current, r.direction, &changed), r.expected) << int(r.current);
        // The changed flag compares source numbers without the inversion flag and must stay 0 when
        // the step was stopped at an end.
        EXPECT_EQ(changed, SRC_NUM(r.current) != SRC_NUM(r.expected));
    }
    uint8_t changed = 0;
    // A newly chosen input takes over the inversion of the old one.
    EXPECT_EQ(INPUT_SelectInput(INP_AILERON | SRC_INVERT, INP_SWA1, &changed), INP_SWA1 | SRC_INVERT);
    EXPECT_TRUE(changed);
}

TEST_F(InputsTest, SelectingWholeSwitches) {
    struct Row {
        uint32_t missing;
        uint8_t current;
        int8_t direction;
        uint8_t expected;
    };
    // A step lands on the first position of the next switch, whatever position it started from. A
    // switch with only its first position left is still a stop, while one with no positions is
    // passed in both directions: from SW C down to SW A when SW B is gone.
    const Row rows[] = {
        {0, INP_FMOD0, 1, INP_SWA0},
        {0, INP_FMOD1, 1, INP_SWA0},
        {0, INP_SWA0, 1, INP_SWB0},
        {0, INP_SWB0, -1, INP_SWA0},
        {0, INP_SWA0, -1, INP_FMOD0},
        {0, INP_AUX5, 1, INP_HOLD0},
        {1u << INP_SWA0, INP_FMOD1, 1, INP_SWB0},  // a switch without its first position is passed
        {1u << INP_SWA2, INP_SWA0, 1, INP_SWB0},
        {(1u << INP_SWB0) | (1u << INP_SWB1) | (1u << INP_SWB2), INP_SWA0, 1, INP_SWC0},
        {(1u << INP_SWB1) | (1u << INP_SWB2), INP_SWA0, 1, INP_SWB0},
        {(1u << INP_SWB1) | (1u << INP_SWB2), INP_SWB0, 1, INP_SWC0},
        {(1u << INP_SWB0) | (1u << INP_SWB1) | (1u << INP_SWB2), INP_SWC0, -1, INP_SWA0},
        {0, INP_SWH1, 1, 31},
    };
    for (const Row &r : rows) {
        Transmitter.missing_inputs = r.missing;
        EXPECT_EQ(INPUT_SelectAbbrevSource(r.current, r.direction), r.expected)
            << int(r.current) << " dir " << int(r.direction);
    }
    // When both source arguments are the same the result is returned as it is, and not brought
    // back to the switch's first position.
    EXPECT_EQ(INPUT_GetAbbrevSource(INP_SWA1, INP_SWA1, 1), INP_SWA1);
}

}  // namespace
