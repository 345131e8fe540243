// The protocol list and what protocols without a file of their own answer; the option-table rules.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "protocol/protocol_options.h"
#include "support/model_builder.h"
#include "telemetry/telemetry.h"

namespace {

// Every chip fitted, the model on protocol p.
void model_on(unsigned p) {
    orvane_test::ResetModel();
    MCU_InitModules();
    MCU_SetPin(&Transmitter.module_enable_pin[A7105], "A1");
    MCU_SetPin(&Transmitter.module_enable_pin[CC2500], "A2");
    MCU_SetPin(&Transmitter.module_enable_pin[NRF24L01], "A3");
    Model.protocol = static_cast<uint8_t>(p);
    PROTOCOL_Load();
}

TEST(ProtocolList, NamesModulesAndStickOrders) {
    struct Case {
        unsigned protocol;
        const char *name;
        uint8_t module;
        const uint8_t *order;
    };
    const Case cases[] = {
        {PROTOCOL_NONE, "None", MODULE_NONE, nullptr},     {PROTOCOL_DEVO, "DEVO", CYRF6936, EATRG},
        {PROTOCOL_DSMX, "DSMX", CYRF6936, TAERG},          {PROTOCOL_WFLY, "WFLY", CYRF6936, AETRG},
        {PROTOCOL_FLYSKY, "Flysky", A7105, AETRG},         {PROTOCOL_BUGS3, "Bugs3", A7105, AETRG},
        {PROTOCOL_FRSKY, "Frsky", CC2500, AETRG},          {PROTOCOL_E010, "E010", CC2500, AETRG},
        {PROTOCOL_V202, "V202", NRF24L01, AETRG},          {PROTOCOL_HM830, "HM830", NRF24L01, TAERG},
        {PROTOCOL_ESKY150, "ESky150", NRF24L01, TAERG},    {PROTOCOL_V761, "V761", NRF24L01, AETRG},
        {PROTOCOL_PPM, "PPM", MODULE_NONE, nullptr},       {PROTOCOL_USBHID, "USBHID", MODULE_NONE, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(ProtocolNames[c.protocol], c.name);
        EXPECT_EQ(get_module(c.protocol), c.module) << c.name;
        EXPECT_EQ(ProtocolChannelMap[c.protocol], c.order) << c.name;
    }
    EXPECT_EQ(get_module(PROTOCOL_COUNT), MODULE_NONE);
    EXPECT_EQ(get_module(255), MODULE_NONE);
    const uint8_t eatrg[] = {2, 1, 3, 4, 15}, taerg[] = {3, 1, 2, 4, 15}, aetrg[] = {1, 2, 3, 4, 15};
    EXPECT_EQ(memcmp(EATRG, eatrg, 5), 0);
    EXPECT_EQ(memcmp(TAERG, taerg, 5), 0);
    EXPECT_EQ(memcmp(AETRG, aetrg, 5), 0);
}

TEST(ProtocolList, NamesAreUniqueAndModulesComeInBlocks) {
    uint8_t last_module = CYRF6936;
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        for (unsigned q = 0; q < p; q++) EXPECT_STRNE(ProtocolNames[p], ProtocolNames[q]);
        const uint8_t m = get_module(p);
        EXPECT_GE(m, last_module) << ProtocolNames[p] << ": the chip protocols are grouped by module";
        last_module = m;
    }
}

// What the table answers, for protocols and model settings whose answers depend on something.
TEST(ProtocolAnswers, ChannelsAutobindIdAndTelemetry) {
    struct Case {
        const char *name;
        unsigned protocol;
        uint32_t fixed_id;
        std::vector<std::pair<int, int16_t>> options;
        int max_ch, default_ch, autobind;
        uint32_t id;
        int telemetry_state, telemetry_type;
    };
    const Case cases[] = {
        {"DEVO without fixed id binds on init", PROTOCOL_DEVO, 0, {}, 12, 8, 1, 0, 1, TELEM_TYPE_DEVO},
        {"DEVO telemetry Off", PROTOCOL_DEVO, 0, {{0, 2}}, 12, 8, 1, 0, 0, TELEM_TYPE_DEVO},
        {"DEVO telemetry X350", PROTOCOL_DEVO, 0, {{0, 1}}, 12, 8, 1, 0, 1, TELEM_TYPE_DEVO},
        {"WK2801 with fixed id", PROTOCOL_WK2801, 77, {}, 8, 8, 0, 0, -1, 0},
        {"WK2601 always binds", PROTOCOL_WK2601, 77, {}, 7, 6, 1, 0, -1, 0},
        {"DSM2 telemetry off", PROTOCOL_DSM2, 9, {}, 12, 7, 0, 9, 0, TELEM_TYPE_DSM},
        {"DSMX telemetry on", PROTOCOL_DSMX, 9, {{0, 1}}, 12, 7, 0, 9, 1, TELEM_TYPE_DSM},
        {"Flysky without fixed id", PROTOCOL_FLYSKY, 0, {}, 12, 8, 1, 0, -1, 0},
        {"AFHDS-2A telemetry always", PROTOCOL_AFHDS2A, 5, {{1, 50}}, 14, 8, 0, 5, 1, TELEM_TYPE_FRSKY},
        {"Hubsan4 H107 binds", PROTOCOL_HUBSAN4, 5, {{1, 5885}}, 13, 13, 1, 0, 1, TELEM_TYPE_DEVO},
        {"Hubsan4 H501 telemetry off", PROTOCOL_HUBSAN4, 5, {{0, 2}, {1, 5885}, {2, 1}}, 13, 13, 0, 0, 0, TELEM_TYPE_DEVO},
        {"Frsky telemetry Off", PROTOCOL_FRSKY, 0, {{0, 1}}, 8, 8, 0, 0, 0, TELEM_TYPE_FRSKY},
        {"FrskyX carries 16", PROTOCOL_FRSKYX, 0, {{1, 100}}, 16, 8, 0, 0, 1, TELEM_TYPE_FRSKY},
        {"CFlie RPYT", PROTOCOL_CFLIE, 3, {}, 5, 5, 0, 3, 0, TELEM_TYPE_DSM},
        {"CFlie CPPM", PROTOCOL_CFLIE, 3, {{0, 2}, {1, 1}}, 12, 5, 0, 3, 1, TELEM_TYPE_DSM},
        {"iNAV", PROTOCOL_INAV, 3, {}, 16, 16, 1, 0, 1, TELEM_TYPE_DSM},
        {"Bayang telemetry on", PROTOCOL_BAYANG, 3, {{0, 1}}, 14, 14, 1, 3, 1, TELEM_TYPE_DSM},
        {"LOLI", PROTOCOL_LOLI, 3, {}, 8, 8, 0, 3, 1, TELEM_TYPE_FRSKY},
        {"USBHID", PROTOCOL_USBHID, 3, {}, 12, 6, 1, 0, -1, 0},
    };
    for (const Case &c : cases) {
        model_on(c.protocol);
        Model.fixed_id = c.fixed_id;
        for (auto [n, v] : c.options) Model.proto_opts[n] = v;
        EXPECT_EQ(PROTOCOL_NumChannels(), c.max_ch) << c.name;
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), c.default_ch) << c.name;
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), c.autobind) << c.name;
        EXPECT_EQ(PROTOCOL_CurrentID(), c.id) << c.name;
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), c.telemetry_state) << c.name;
        EXPECT_EQ(PROTOCOL_GetTelemetryType(), c.telemetry_type) << c.name;
    }
}

TEST(ProtocolAnswers, NoneAnswersForNoProtocol) {
    model_on(PROTOCOL_NONE);
    EXPECT_EQ(PROTO_Cmds, nullptr);
    EXPECT_EQ(PROTOCOL_NumChannels(), 16);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 16);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_TYPE_DEVO);
}

TEST(ProtocolAnswers, OptionTablesAndTheirRepairs) {
    struct Case {
        const char *name;
        unsigned protocol;
        std::vector<int16_t> before, after;
        OptionTable table;
    };
    const Case cases[] = {
        {"AFHDS-2A servo rate below range", PROTOCOL_AFHDS2A, {2, 49}, {2, 50}, afhds2a_opts},
        {"AFHDS-2A servo rate above range", PROTOCOL_AFHDS2A, {0, 401}, {0, 50}, afhds2a_opts},
        {"AFHDS-2A servo rate at its ends", PROTOCOL_AFHDS2A, {0, 400}, {0, 400}, afhds2a_opts},
        {"FrskyX AD2GAIN 0", PROTOCOL_FRSKYX, {1, 0}, {1, 100}, frskyx_opts},
        {"FrskyX AD2GAIN set", PROTOCOL_FRSKYX, {1, 7}, {1, 7}, frskyx_opts},
        {"Hubsan4 vTX 0", PROTOCOL_HUBSAN4, {1, 0, 1}, {1, 5885, 1}, hubsan4_opts},
        {"PPM never set", PROTOCOL_PPM, {0, 5, 6, 7, 9}, {1100, 400, 400, 22500, 9}, ppm_opts},
        {"PPM set", PROTOCOL_PPM, {1500, 5, 6, 7}, {1500, 5, 6, 7}, ppm_opts},
        {"DEVO", PROTOCOL_DEVO, {2}, {2}, devo_opts},
        {"no table", PROTOCOL_SKYARTEC, {3}, {3}, nullptr},
    };
    for (const Case &c : cases) {
        model_on(c.protocol);
        for (size_t i = 0; i < c.before.size(); i++) Model.proto_opts[i] = c.before[i];
        EXPECT_EQ(PROTOCOL_GetOptions(), c.table) << c.name;
        for (size_t i = 0; i < c.after.size(); i++) EXPECT_EQ(Model.proto_opts[i], c.after[i]) << c.name << " option " << i;
    }
}

TEST(ProtocolAnswers, PpmChannelsFromTheFrameOptions) {
    struct Case {
        const char *name;
        std::vector<int16_t> options;
        int channels;
    };
    const Case cases[] = {
        {"options never set", {0, 700, 500, 10000}, 10},
        {"1800, 700, 500, 10000", {1800, 700, 500, 10000}, 3},
        {"defaults", {1100, 400, 400, 22500}, 11},
        {"a quotient of 20", {100, 200, 200, 10200}, 16},
        {"a negative quotient", {1000, 400, 400, -3000}, 16},
        {"a quotient truncated to 0", {1000, 400, 400, 100}, 0},
        {"pulse widths adding up to 0", {100, -100, 0, 20000}, 16},
    };
    for (const Case &c : cases) {
        model_on(PROTOCOL_PPM);
        for (size_t i = 0; i < c.options.size(); i++) Model.proto_opts[i] = c.options[i];
        EXPECT_EQ(PROTOCOL_NumChannels(), c.channels) << c.name;
        EXPECT_EQ(Model.proto_opts[0], c.options[0]) << c.name << ": asking does not set the options";
    }
}

// ---- Option-table rules ----

TEST(OptionRules, GroupsAreNumericOrLists) {
    struct Case {
        const char *name;
        std::vector<const char *> values;
        bool numeric;
        int32_t min, max;
        uint16_t step, fast;
    };
    const Case cases[] = {
        {"0..0 is a list", {"0", "0"}, false, 0, 0, 1, 1},
        {"-127..127", {"-127", "127"}, true, -127, 127, 1, 1},
        {"0..2000 step word 655361", {"0", "2000", "655361"}, true, 0, 2000, 1, 10},
        {"step word 3276810", {"1000", "1800", "3276810"}, true, 1000, 1800, 10, 50},
        {"step word 32768100", {"10000", "30000", "32768100"}, true, 10000, 30000, 100, 500},
        {"step word 5", {"50", "400", "5"}, true, 50, 400, 5, 5},
        {"step word with small step 0", {"0", "100", "655360"}, true, 0, 100, 1, 10},
        {"step word 0 is a list", {"1", "2", "0"}, false, 0, 0, 1, 1},
        {"step word not a number is a list", {"1", "2", "x"}, false, 0, 0, 1, 1},
        {"words", {"Off", "On"}, false, 0, 0, 1, 1},
        {"partly a number counts as 0", {"5+1", "Heli", "6+1"}, false, 0, 0, 1, 1},
        {"one value", {"124 SSV"}, false, 0, 0, 1, 1},
        {"four numbers", {"1", "2", "3", "4"}, false, 0, 0, 1, 1},
        {"a word beside a number", {"Off", "5"}, true, 0, 5, 1, 1},
    };
    for (const Case &c : cases) {
        std::vector<const char *> table = {"Opt"};
        table.insert(table.end(), c.values.begin(), c.values.end());
        table.push_back(nullptr);
        table.push_back(nullptr);
        OptionGroup g;
        ASSERT_EQ(PROTOCOL_OptionGroup(table.data(), 0, &g), 1) << c.name;
        EXPECT_STREQ(g.name, "Opt");
        EXPECT_EQ(g.count, c.values.size()) << c.name;
        EXPECT_EQ(g.numeric != 0, c.numeric) << c.name;
        if (!c.numeric) continue;
        EXPECT_EQ(g.min, c.min) << c.name;
        EXPECT_EQ(g.max, c.max) << c.name;
        EXPECT_EQ(g.step, c.step) << c.name;
        EXPECT_EQ(g.fast_step, c.fast) << c.name;
    }
}

TEST(OptionRules, WalkingATable) {
    OptionGroup g;
    ASSERT_EQ(PROTOCOL_OptionCount(afhds2a_opts), 6u);
    ASSERT_EQ(PROTOCOL_OptionGroup(afhds2a_opts, 2, &g), 1);
    EXPECT_STREQ(g.name, "LQI output");
    EXPECT_EQ(g.count, 11);
    EXPECT_FALSE(g.numeric);
    EXPECT_STREQ(PROTOCOL_OptionValue(&g, 0), "None");
    EXPECT_STREQ(PROTOCOL_OptionValue(&g, 10), "Ch14");
    EXPECT_EQ(PROTOCOL_OptionValue(&g, 11), nullptr);
    EXPECT_EQ(PROTOCOL_OptionValue(&g, -1), nullptr);
    ASSERT_EQ(PROTOCOL_OptionGroup(afhds2a_opts, 5, &g), 1);
    EXPECT_STREQ(g.name, "RX ID2");
    EXPECT_TRUE(g.numeric);
    EXPECT_EQ(g.min, -32768);
    EXPECT_EQ(g.max, 32767);
    EXPECT_EQ(PROTOCOL_OptionGroup(afhds2a_opts, 6, &g), 0);
    EXPECT_EQ(PROTOCOL_OptionGroup(nullptr, 0, &g), 0);
    EXPECT_EQ(PROTOCOL_OptionCount(nullptr), 0u);
    EXPECT_EQ(PROTOCOL_OptionCount(loli_opts), 8u);

    const char *const empty[] = {nullptr};
    EXPECT_EQ(PROTOCOL_OptionCount(empty), 0u);
    const char *const nine[] = {"1", "a", nullptr, "2", "a", nullptr, "3", "a", nullptr, "4", "a", nullptr, "5", "a", nullptr,
                                "6", "a", nullptr, "7", "a", nullptr, "8", "a", nullptr, "9", "a", nullptr, nullptr};
    EXPECT_EQ(PROTOCOL_OptionCount(nine), 8u) << "only eight groups are shown and stored";
    EXPECT_EQ(PROTOCOL_OptionGroup(nine, 8, &g), 0);
}

// Every protocol's table reads as intended: no group without values, numeric ranges that are ranges.
TEST(OptionRules, EveryProtocolTableIsWellFormed) {
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        model_on(p);
        const OptionTable table = PROTOCOL_GetOptions();
        if (!table) continue;
        const unsigned n = PROTOCOL_OptionCount(table);
        EXPECT_GE(n, 1u) << ProtocolNames[p];
        for (unsigned i = 0; i < n; i++) {
            OptionGroup g;
            ASSERT_EQ(PROTOCOL_OptionGroup(table, i, &g), 1);
            const std::string where = std::string(ProtocolNames[p]) + " " + g.name;
            EXPECT_GE(g.count, 1) << where;
            if (g.numeric) {
                EXPECT_LT(g.min, g.max) << where;
                EXPECT_GE(g.min, INT16_MIN) << where;
                EXPECT_LE(g.max, INT16_MAX) << where;
            }
        }
    }
    OptionGroup g;
    PROTOCOL_OptionGroup(frskyx_opts, 1, &g);
    EXPECT_TRUE(g.numeric && g.step == 1 && g.fast_step == 10) << "AD2GAIN steps by 1, fast by 10";
    PROTOCOL_OptionGroup(ppm_opts, 3, &g);
    EXPECT_TRUE(g.numeric && g.step == 100 && g.fast_step == 500) << "Frame Size";
}

}  // namespace
