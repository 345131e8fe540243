// The protocol list, what every protocol's command function answers, and the option-table rules.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "host/host.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "support/model_builder.h"
#include "telemetry/telemetry.h"

namespace {

// Every chip fitted, the model on protocol p.
void model_on(unsigned p) {
    // Everything set on the model before this is lost, so tests set the fixed id and the options
    // after calling `model_on`.
    orvane_test::ResetModel();
    MCU_InitModules();
    // Only A7105, CC2500 and nRF24L01 are given a pin here; CYRF6936 gets none.
    MCU_SetPin(&Transmitter.module_enable_pin[A7105], "A1");
    MCU_SetPin(&Transmitter.module_enable_pin[CC2500], "A2");
    MCU_SetPin(&Transmitter.module_enable_pin[NRF24L01], "A3");
    Model.protocol = static_cast<uint8_t>(p);
    // Comes after the protocol number is in the model, since it is that number's command function
    // that has to be loaded.
    PROTOCOL_Load();
}

// Samples the list at several protocols of each chip and at those without one. The stick orders
// are compared as pointers, so a protocol must use the shared table itself and not an equal copy;
// the contents of the three tables are checked once at the end.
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
    // A number past the end of the list, either the count itself or the largest `uint8_t`, must
    // answer that there is no module instead of reading beyond the table.
    EXPECT_EQ(get_module(PROTOCOL_COUNT), MODULE_NONE);
    EXPECT_EQ(get_module(255), MODULE_NONE);
    // Each letter stands for one input number in these tables: A is 1, E is 2, T is 3, R is 4 and
    // G is 15. TAERG is therefore 3, 1, 2, 4, 15.
    const uint8_t eatrg[] = {2, 1, 3, 4, 15}, taerg[] = {3, 1, 2, 4, 15}, aetrg[] = {1, 2, 3, 4, 15};
    EXPECT_EQ(memcmp(EATRG, eatrg, 5), 0);
    EXPECT_EQ(memcmp(TAERG, taerg, 5), 0);
    EXPECT_EQ(memcmp(AETRG, aetrg, 5), 0);
}

TEST(ProtocolList, NamesAreUniqueAndModulesComeInBlocks) {
    // Starts at CYRF6936, so the first protocol may not have a lower module number. The protocols
    // without a chip take part too, so `MODULE_NONE` must not be below the module that precedes it
    // in the list.
    uint8_t last_module = CYRF6936;
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        // Starts at 0, so no protocol may be called "None" either.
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
        // Pairs of option number and value; options not named stay as the fresh model has them.
        std::vector<std::pair<int, int16_t>> options;
        int max_ch, default_ch, autobind;
        uint32_t id;
        // The state is 1 for on, 0 for off and -1 where the protocol has no telemetry; its type is
        // then 0.
        int telemetry_state, telemetry_type;
    };
    // The rows pair settings that change one answer: DEVO's option 0 at 2 turns telemetry off, and
    // CFlie's option 0 at 2 raises its channels from 5 to 12. A fixed id in the model does not
    // always come back: WK2801, Hubsan4, iNAV and USBHID answer 0. The values 50, 5885 and 100 in
    // option 1 of AFHDS-2A, Hubsan4 and FrskyX are the ones `PROTOCOL_GetOptions` would fill in
    // for an unusable setting.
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
        // A new model for each row, so that the options of the row before do not carry over.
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

// ---- Every protocol's command function, against what each protocol is stated to answer ----

// A condition on the model, as the protocol list words it: "always", "never", "without fixed id",
// "option N is V" or "option N is not V".
struct Condition {
    enum Kind { ALWAYS, NEVER, NO_FIXED_ID, OPTION_IS, OPTION_IS_NOT } kind;
    int option, value;
};
Condition parse(const char *text) {
    // A text that fits none of the patterns fails the test below but still returns ALWAYS, so the
    // caller has something defined to run with.
    Condition c = {Condition::ALWAYS, 0, 0};
    // Both numbers must convert. On "option 0 is 1" this pattern stops after the option number,
    // `sscanf` returns 1 and the next pattern is tried, which writes the option again.
    if (sscanf(text, "option %d is not %d", &c.option, &c.value) == 2) c.kind = Condition::OPTION_IS_NOT;
    else if (sscanf(text, "option %d is %d", &c.option, &c.value) == 2) c.kind = Condition::OPTION_IS;
    else if (!strcmp(text, "without fixed id")) c.kind = Condition::NO_FIXED_ID;
    else if (!strcmp(text, "never")) c.kind = Condition::NEVER;
    else EXPECT_STREQ(text, "always") << "a condition the test does not know";
    return c;
}

// Any value but 0 would serve as "has a fixed id"; the protocols that pass the id through must
// answer exactly this one.
constexpr uint32_t FIXED_ID = 0x1234;

// Runs check(holds, where) on fresh models of the protocol on which the condition holds and on
// which it does not: with a fixed id or without, and with one option set.
template <typename Check> void on_models_for(unsigned protocol, const char *condition, Check check) {
    // One model to try: its fixed id, one option with the value to give it, and whether the
    // condition holds on it.
    struct Probe {
        uint32_t fixed_id;
        int option;
        int value;
        bool holds;
    };
    const Condition c = parse(condition);
    // For the option conditions, `is` is the answer expected when the option has the named value,
    // and `!is` when it has another. For conditions without an option, `always` is true or, for
    // "never", false on each probe.
    const bool is = c.kind == Condition::OPTION_IS, always = c.kind == Condition::ALWAYS;
    const Probe on_fixed_id[] = {{0, 0, 0, true}, {FIXED_ID, 0, 0, false}};
    // The value next above the named one stands for "another value". "option 0 is not 2" is tried
    // with 2, where it does not hold, and with 3, where it does. Trying 3 both with and without a
    // fixed id shows that the id plays no part.
    const Probe on_option[] = {
        {FIXED_ID, c.option, c.value, is}, {0, c.option, c.value + 1, !is}, {FIXED_ID, c.option, c.value + 1, !is}};
    // Varies the fixed id and one option, so an answer that wrongly depends on either of them
    // shows up.
    const Probe unconditional[] = {{0, 0, 0, always}, {FIXED_ID, 0, 0, always}, {FIXED_ID, 1, 1, always}};
    // The three arrays differ in length, so the chosen one is passed on as a pair of begin and end
    // pointers. They point into local arrays and are used only within this call.
    std::pair<const Probe *, const Probe *> probes = {std::begin(unconditional), std::end(unconditional)};
    if (c.kind == Condition::NO_FIXED_ID) probes = {std::begin(on_fixed_id), std::end(on_fixed_id)};
    if (c.kind == Condition::OPTION_IS || c.kind == Condition::OPTION_IS_NOT) probes = {std::begin(on_option), std::end(on_option)};
    for (const Probe *p = probes.first; p != probes.second; p++) {
        // Each probe starts from a fresh model; otherwise the option set by the probe before would
        // still be there.
        model_on(protocol);
        Model.fixed_id = p->fixed_id;
        Model.proto_opts[p->option] = static_cast<int16_t>(p->value);
        // The text names the protocol and the exact settings, since one failing check may have run
        // on several models.
        check(p->holds, std::string(ProtocolNames[protocol]) + " with fixed id " + std::to_string(p->fixed_id) + ", option " +
                            std::to_string(p->option) + " at " + std::to_string(p->value));
    }
}

enum IdKind { ID_0, ID_FIXED, ID_OWN };  // none, the model's fixed id, the id the protocol derives
enum Stopping {
    RESETS_CHIP,  // deinit and reset stop the timer and reset the chip: 1, or -1 for a missing chip
    NOT_ANSWERED,  // neither is answered (0) and the timer runs on; PPM and USBHID stop their output
    STOPS_TIMER,   // deinit stops the timer and answers 0; reset is not answered
};
enum Clearing { KEEPS, GROUND_LEVEL, FRSKY_TOTALS };  // what PROTO_CMD_RESET_TELEMETRY clears

// One row for each protocol but None, giving the answers expected of its command function. The
// test that walks these rows calls the function directly, without the defaults that the
// `PROTOCOL_` calls put in its place when there is no protocol. A new protocol needs a row here,
// or the size check after the table stops the build.
struct Stated {
    unsigned protocol;
    int max_ch, default_ch;  // with every option 0 and the protocol not started
    const char *binds;       // a condition
    // ID_OWN is not compared on a model that has not been started, because the id is derived only
    // when the protocol starts.
    IdKind id;
    OptionTable options;
    const char *telemetry;  // "unsupported", or a condition for on (1) against off (0)
    int type;               // 0 where unsupported: the command is not known
    Stopping stopping;
    Clearing clearing;
};
constexpr int FRSKY = TELEM_TYPE_FRSKY, DEVO = TELEM_TYPE_DEVO, DSM = TELEM_TYPE_DSM;
const char *const UNSUPPORTED = "unsupported";

// clang-format off
const Stated stated[] = {
    {PROTOCOL_DEVO, 12, 8, "without fixed id", ID_OWN, devo_opts, "option 0 is not 2", DEVO, RESETS_CHIP, KEEPS},
    {PROTOCOL_WK2801, 8, 8, "without fixed id", ID_0, nullptr, UNSUPPORTED, 0, NOT_ANSWERED, KEEPS},
    {PROTOCOL_WK2601, 7, 6, "always", ID_0, wk2601_opts, UNSUPPORTED, 0, NOT_ANSWERED, KEEPS},
    {PROTOCOL_WK2401, 4, 4, "always", ID_0, nullptr, UNSUPPORTED, 0, NOT_ANSWERED, KEEPS},
    {PROTOCOL_DSM2, 12, 7, "never", ID_FIXED, dsm_opts, "option 0 is 1", DSM, RESETS_CHIP, KEEPS},
    {PROTOCOL_DSMX, 12, 7, "never", ID_FIXED, dsm_opts, "option 0 is 1", DSM, RESETS_CHIP, KEEPS},
    {PROTOCOL_J6PRO, 12, 6, "never", ID_0, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_WFLY, 9, 9, "never", ID_FIXED, wfly_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_FLYSKY, 12, 8, "without fixed id", ID_OWN, flysky_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_AFHDS2A, 14, 8, "never", ID_FIXED, afhds2a_opts, "always", FRSKY, RESETS_CHIP, GROUND_LEVEL},
    {PROTOCOL_HUBSAN4, 13, 13, "option 0 is 0", ID_0, hubsan4_opts, "option 2 is 0", DEVO, RESETS_CHIP, KEEPS},
    {PROTOCOL_JOYSWAY, 4, 4, "always", ID_FIXED, joysway_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_BUGS3, 10, 10, "never", ID_0, bugs3_opts, "always", FRSKY, RESETS_CHIP, KEEPS},
    {PROTOCOL_FRSKY, 8, 8, "never", ID_FIXED, frsky_opts, "option 0 is 0", FRSKY, RESETS_CHIP, FRSKY_TOTALS},
    {PROTOCOL_FRSKYV8, 8, 8, "never", ID_FIXED, frskyv8_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_FRSKYX, 16, 8, "never", ID_FIXED, frskyx_opts, "always", FRSKY, RESETS_CHIP, FRSKY_TOTALS},
    {PROTOCOL_SKYARTEC, 7, 7, "never", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_SFHSS, 8, 8, "always", ID_FIXED, SFHSS_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_CORONA, 8, 8, "never", ID_FIXED, corona_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_HITEC, 8, 8, "never", ID_FIXED, hitec_opts, "always", FRSKY, RESETS_CHIP, KEEPS},
    {PROTOCOL_E010, 8, 8, "always", ID_FIXED, e010_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_V202, 12, 6, "never", ID_FIXED, v202_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_SLT, 13, 13, "always", ID_FIXED, slt_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_HISKY, 7, 6, "never", ID_FIXED, hisky_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_YD717, 9, 5, "always", ID_FIXED, yd717_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_SYMAX, 9, 6, "always", ID_FIXED, symax_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_CFLIE, 5, 5, "never", ID_FIXED, cflie_opts, "option 0 is not 0", DSM, STOPS_TIMER, KEEPS},
    {PROTOCOL_H377, 6, 6, "never", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_HM830, 5, 5, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_KN, 11, 11, "never", ID_FIXED, KN_PROTOCOL_OPTIONS, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_ESKY150, 7, 4, "never", ID_FIXED, ESKY2_PROTOCOL_OPTIONS, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_ESKY, 6, 6, "never", ID_FIXED, nullptr, UNSUPPORTED, 0, NOT_ANSWERED, KEEPS},
    {PROTOCOL_BLUEFLY, 6, 6, "never", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_CX10, 12, 5, "always", ID_FIXED, cx10_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_CG023, 9, 9, "always", ID_FIXED, cg023_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_HONTAI, 11, 11, "always", ID_FIXED, hontai_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_FY326, 11, 11, "always", ID_FIXED, fy326_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_BAYANG, 14, 14, "always", ID_FIXED, bay_opts, "option 0 is 1", DSM, RESETS_CHIP, KEEPS},
    {PROTOCOL_H8_3D, 11, 11, "always", ID_FIXED, h8_3d_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_MJXQ, 12, 12, "always", ID_FIXED, mjxq_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_MT99XX, 9, 9, "always", ID_FIXED, mt99xx_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_ASSAN, 8, 8, "never", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_FQ777, 10, 10, "always", ID_FIXED, fq777_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_INAV, 16, 16, "always", ID_0, inav_opts, "option 0 is 0", DSM, RESETS_CHIP, KEEPS},
    {PROTOCOL_Q303, 11, 11, "always", ID_FIXED, q303_opts, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_GW008, 6, 6, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_DM002, 10, 10, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_BUGS3MINI, 10, 10, "never", ID_FIXED, bugs3mini_opts, "always", FRSKY, RESETS_CHIP, KEEPS},
    {PROTOCOL_E012, 10, 10, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_E015, 10, 10, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_NCC1701, 5, 5, "always", ID_FIXED, nullptr, "always", FRSKY, RESETS_CHIP, KEEPS},
    {PROTOCOL_V911S, 5, 5, "never", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_GD00X, 5, 5, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_LOLI, 8, 8, "never", ID_FIXED, loli_opts, "always", FRSKY, RESETS_CHIP, KEEPS},
    {PROTOCOL_E016H, 8, 8, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_V761, 5, 5, "always", ID_FIXED, nullptr, UNSUPPORTED, 0, RESETS_CHIP, KEEPS},
    {PROTOCOL_PPM, 10, 6, "always", ID_0, ppm_opts, UNSUPPORTED, 0, NOT_ANSWERED, KEEPS},
    {PROTOCOL_USBHID, 12, 6, "always", ID_0, nullptr, UNSUPPORTED, 0, NOT_ANSWERED, KEEPS},
};
// clang-format on
static_assert(sizeof stated / sizeof stated[0] == PROTOCOL_COUNT - 1, "every protocol but None");

// The command function returns an unsigned integer wide enough for a pointer. Narrowing it to a
// signed 32-bit value lets an answer of -1 compare as -1. The option table is a pointer and must
// not go through here, as it could lose its upper half on a 64-bit host.
int32_t ask(unsigned protocol, ProtoCmds cmd) { return static_cast<int32_t>(PROTOCOL_CmdsOf(protocol)(cmd)); }

// Never set back to 0, so callers compare it before and after instead of expecting a fixed number.
int timer_calls;
uint16_t count_timer_call() {
    timer_calls++;
    return 1;
}
// The command's answer, and whether a protocol timer armed before it still runs after it.
std::pair<int32_t, bool> stop_command(unsigned protocol, ProtoCmds cmd) {
    // Armed before the command, so a command that stops the protocol timer leaves nothing to fire
    // afterwards.
    CLOCK_StartTimer(0, count_timer_call);
    const int32_t answer = ask(protocol, cmd);
    // Read after the command has run, so only a call made by the alarm handler below counts as the
    // timer still running.
    const int before = timer_calls;
    ALARMhandler();
    return {answer, timer_calls > before};
}

// For each row this checks the fixed answers first, then the answers that depend on the model, the
// id derived at start, what a telemetry reset clears, and last the stop commands with and without
// the chip. The parts that change the model or start the protocol begin again with `model_on`.
TEST(ProtocolAnswers, EveryCommandFunctionAnswersAsItsProtocolIsStated) {
    for (const Stated &s : stated) {
        const std::string name = ProtocolNames[s.protocol];
        model_on(s.protocol);
        // Stops the test here, because the calls that follow go through this pointer.
        ASSERT_NE(PROTOCOL_CmdsOf(s.protocol), nullptr) << name;
        Model.fixed_id = FIXED_ID;
        EXPECT_EQ(ask(s.protocol, PROTO_CMD_NUM_CHANNELS), s.max_ch) << name;
        EXPECT_EQ(ask(s.protocol, PROTO_CMD_DEFAULT_NUM_CHANNELS), s.default_ch) << name;
        // Compared as a pointer, without `ask`, so that the full width of the address counts.
        EXPECT_EQ(PROTOCOL_CmdsOf(s.protocol)(PROTO_CMD_GET_OPTIONS), reinterpret_cast<uintptr_t>(s.options)) << name;
        EXPECT_EQ(ask(s.protocol, PROTO_CMD_TELEMETRY_TYPE), s.type) << name;
        if (s.id != ID_OWN) {
            EXPECT_EQ(ask(s.protocol, PROTO_CMD_CURRENT_ID), s.id == ID_FIXED ? FIXED_ID : 0) << name;
        }
        on_models_for(s.protocol, s.binds, [&](bool holds, const std::string &where) {
            // Any answer other than 0 means that the protocol binds on init, so it is reduced to
            // yes or no before the comparison.
            EXPECT_EQ(ask(s.protocol, PROTO_CMD_CHECK_AUTOBIND) != 0, holds) << where << ": binds on init";
        });
        const bool supported = strcmp(s.telemetry, UNSUPPORTED) != 0;
        // A protocol without telemetry is still asked on the three unconditional models, and must
        // answer -1 on each. For the others, `holds` turns into 1 or 0, the states on and off.
        on_models_for(s.protocol, supported ? s.telemetry : "always", [&](bool holds, const std::string &where) {
            EXPECT_EQ(ask(s.protocol, PROTO_CMD_TELEMETRY_STATE), supported ? holds : -1) << where << ": telemetry state";
        });

        if (s.id == ID_OWN) {  // derived at start, from the fixed id where the model has one
            model_on(s.protocol);
            Model.fixed_id = FIXED_ID;
            // The start is what derives the id. With a fixed id in the model the result must be
            // that id unchanged.
            PROTOCOL_Init(1);
            EXPECT_EQ(ask(s.protocol, PROTO_CMD_CURRENT_ID), FIXED_ID) << name;
        }

        // A fresh model again, since the branch above may have started the protocol.
        model_on(s.protocol);
        // Both values are put at something the reset would not write, so that "kept" and "cleared"
        // can be told apart.
        Model.ground_level = 9;
        Telemetry.value[TELEM_FRSKY_MIN_CELL] = 7;
        EXPECT_EQ(ask(s.protocol, PROTO_CMD_RESET_TELEMETRY), 0) << name;
        // Both kinds of clearing set the ground level to 0; only KEEPS leaves the 9.
        EXPECT_EQ(Model.ground_level, s.clearing == KEEPS ? 9 : 0) << name << ": ground level";
        // The FrSky totals go further and put the lowest cell at 500, not at 0. A protocol that
        // clears only the ground level leaves the 7.
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], s.clearing == FRSKY_TOTALS ? 500 : 7) << name << ": MinCell";

        const bool resets = s.stopping == RESETS_CHIP;
        // The pair is the answer and whether the timer still runs. RESETS_CHIP expects 1 and
        // stopped for both commands. NOT_ANSWERED expects 0 and running for both. STOPS_TIMER lies
        // between them: deinit gives 0 and stopped, reset gives 0 and running.
        EXPECT_EQ(stop_command(s.protocol, PROTO_CMD_DEINIT), std::pair(resets ? 1 : 0, s.stopping == NOT_ANSWERED)) << name;
        EXPECT_EQ(stop_command(s.protocol, PROTO_CMD_RESET), std::pair(resets ? 1 : 0, !resets)) << name;
        if (!resets || get_module(s.protocol) == NRF24L01) continue;  // the nRF24L01's reset cannot fail
        // With the chip marked as missing, the reset fails and both commands must report -1.
        HOST_SetChipMissing(get_module(s.protocol), 1);
        EXPECT_EQ(stop_command(s.protocol, PROTO_CMD_DEINIT).first, -1) << name << " without its chip";
        EXPECT_EQ(stop_command(s.protocol, PROTO_CMD_RESET).first, -1) << name << " without its chip";
        // Must be undone, because the next protocol on the same chip would otherwise fail the
        // check that expects 1.
        HOST_SetChipMissing(get_module(s.protocol), 0);
    }
}

// Without a protocol there is no command function, and the `PROTOCOL_` calls answer with defaults
// of their own: 16 channels, binding on, id 0, no options. Telemetry is unsupported, yet its type
// is still given as DEVO.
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

// Asking for the option table also repairs options in the model. A servo rate outside 50 to 400
// goes to 50 from either side, so 401 does not become 400. For PPM a 0 in the first option marks
// the set as never filled in, and all four are replaced even though the other three hold values;
// the fifth, outside the table, keeps its 9.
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
        // This call makes the repair, so it has to run before the options are compared.
        EXPECT_EQ(PROTOCOL_GetOptions(), c.table) << c.name;
        for (size_t i = 0; i < c.after.size(); i++) EXPECT_EQ(Model.proto_opts[i], c.after[i]) << c.name << " option " << i;
    }
}

// The count is the frame less one 400 us pulse, divided by the sum of the first three options:
// 22100 / 1900 gives 11 with the defaults. The division truncates, so -300 / 1800 is 0 channels,
// while -3400 / 1800 is -1 and answers 16. A result above 16, such as 10000 / 500 = 20, is cut to
// 16, and a sum of 0 also answers 16 instead of dividing.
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
        // Unlike asking for the option table, asking for the channel count leaves a first option
        // of 0 as it is.
        EXPECT_EQ(Model.proto_opts[0], c.options[0]) << c.name << ": asking does not set the options";
    }
}

// ---- Option-table rules ----

TEST(OptionRules, GroupsAreNumericOrLists) {
    // The values of one option group, and what they should be read as. For a list, only `numeric`
    // and the count are checked; the numbers in the row are fillers.
    struct Case {
        const char *name;
        std::vector<const char *> values;
        bool numeric;
        int32_t min, max;
        uint16_t step, fast;
    };
    // Two values are a range unless both read as 0, which is why "Off", "On" is a list but "Off",
    // "5" is 0 to 5. A third value is a step word: the low 16 bits are the step and the high 16
    // bits the fast step, so 3276810 is 50 x 65536 + 10. A fast step of 0 becomes the step, a step
    // of 0 becomes 1, and a word of 0 or a non-number makes the group a list. Four values are a
    // list even if all are numbers.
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
        // The first null ends the group and the second ends the table.
        table.push_back(nullptr);
        table.push_back(nullptr);
        OptionGroup g;
        ASSERT_EQ(PROTOCOL_OptionGroup(table.data(), 0, &g), 1) << c.name;
        EXPECT_STREQ(g.name, "Opt");
        // The count includes the step word, so a range given with one has three values.
        EXPECT_EQ(g.count, c.values.size()) << c.name;
        EXPECT_EQ(g.numeric != 0, c.numeric) << c.name;
        if (!c.numeric) continue;
        EXPECT_EQ(g.min, c.min) << c.name;
        EXPECT_EQ(g.max, c.max) << c.name;
        EXPECT_EQ(g.step, c.step) << c.name;
        EXPECT_EQ(g.fast_step, c.fast) << c.name;
    }
}

// Walks real tables and then the edges: an index past the last group answers 0, and a value index
// below 0 or past the last value answers null. The group at index 2 has 11 values, so 10 is its
// last index.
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
    // No table and a table holding only its end marker both count as zero groups.
    EXPECT_EQ(PROTOCOL_OptionCount(nullptr), 0u);
    EXPECT_EQ(PROTOCOL_OptionCount(loli_opts), 8u);

    const char *const empty[] = {nullptr};
    EXPECT_EQ(PROTOCOL_OptionCount(empty), 0u);
    const char *const nine[] = {"1", "a", nullptr, "2", "a", nullptr, "3", "a", nullptr, "4", "a", nullptr, "5", "a", nullptr,
                                "6", "a", nullptr, "7", "a", nullptr, "8", "a", nullptr, "9", "a", nullptr, nullptr};
    EXPECT_EQ(PROTOCOL_OptionCount(nine), 8u) << "only eight groups are shown and stored";
    // The ninth group is there in the table, but its index is refused just like one past the end.
    EXPECT_EQ(PROTOCOL_OptionGroup(nine, 8, &g), 0);
}

// Every protocol's table reads as intended: no group without values, numeric ranges that are ranges.
TEST(OptionRules, EveryProtocolTableIsWellFormed) {
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        model_on(p);
        const OptionTable table = PROTOCOL_GetOptions();
        // A protocol without options has no table, which is allowed; one that has a table must
        // have at least one group in it.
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
                // Options are stored in the model as `int16_t`, so a wider range would offer
                // values that cannot be kept.
                EXPECT_GE(g.min, INT16_MIN) << where;
                EXPECT_LE(g.max, INT16_MAX) << where;
            }
        }
    }
    // Two groups are checked by value as well, because a wrong step word would still leave a
    // well-formed range and pass the loop above.
    OptionGroup g;
    PROTOCOL_OptionGroup(frskyx_opts, 1, &g);
    EXPECT_TRUE(g.numeric && g.step == 1 && g.fast_step == 10) << "AD2GAIN steps by 1, fast by 10";
    PROTOCOL_OptionGroup(ppm_opts, 3, &g);
    EXPECT_TRUE(g.numeric && g.step == 100 && g.fast_step == 500) << "Frame Size";
}

}  // namespace
