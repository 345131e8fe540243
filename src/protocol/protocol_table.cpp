// The protocol list: number, name, radio module, stick order and command function of every
// protocol, and what each protocol answers (channel counts, autobind, id, options and their
// repairs, telemetry): command functions answer from their own state only what their row cannot
// say and leave the rest to PROTOCOL_RowAnswer.
#include "config/language.h"
#include "host/clock.h"
#include "protocol/protocol.h"
#include "protocol/protocol_cmds.h"
#include "protocol/protocol_options.h"
#include "telemetry/telemetry.h"

// Answers questions about a protocol by looking up one constant table row, chosen by protocol
// number. Answers that depend on the model are stored in the row as small conditions and tested
// against Model at the moment of asking, so a changed option shows in the next answer.
// PROTOCOL_ChipCmds is the shared command switch: it starts, binds or resets the chip through the
// functions it is given and passes other commands to PROTOCOL_RowAnswer. Asking for the option
// table can also write to Model, because the row's repair runs first. Names and channel maps are
// copied out of the rows at compile time and exported as plain arrays.
const uint8_t EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 15};
const uint8_t TAERG[PROTO_MAP_LEN] = {3, 1, 2, 4, 15};
const uint8_t AETRG[PROTO_MAP_LEN] = {1, 2, 3, 4, 15};

namespace {
// A condition on the model that some answers depend on.
enum CondKind : uint8_t {
    // Serves two purposes: as a condition it does not hold, and in a row's telemetry field it
    // marks telemetry as unsupported rather than merely off.
    NEVER,
    ALWAYS,
    OPT_EQ,       // protocol option opt equals lo
    OPT_NE,       // protocol option opt differs from lo
    OPT_OUTSIDE,  // protocol option opt outside lo..hi
    NO_FIXED_ID,  // the model has no fixed id
};
// The option kinds use opt and lo, and only OPT_OUTSIDE reads hi. The remaining kinds ignore all
// three numbers, so their constants leave them at 0.
struct Cond {
    CondKind kind;
    uint8_t opt;
    int16_t lo, hi;
};
constexpr Cond NO = {NEVER, 0, 0, 0};
constexpr Cond YES = {ALWAYS, 0, 0, 0};
constexpr Cond UNLESS_FIXED_ID = {NO_FIXED_ID, 0, 0, 0};
constexpr Cond when(uint8_t opt, int16_t value) { return {OPT_EQ, opt, value, 0}; }
constexpr Cond unless(uint8_t opt, int16_t value) { return {OPT_NE, opt, value, 0}; }
// Telemetry state: NO is unsupported (-1); otherwise on (1) while the condition holds, else off (0).
constexpr Cond TELEM_NO = NO;
constexpr Cond TELEM_ON = YES;

// Option values put right when the option table is asked for (and by some protocols when they start).
struct OptionRepair {
    // Each repair in use writes values that make its own condition false, so repeating it changes
    // nothing and a valid setting survives. A new repair must keep this property.
    Cond when;
    // The repair writes options first to first + count - 1 with no range check. The count may not
    // exceed the four values, and the last index must stay below NUM_PROTO_OPTS.
    uint8_t first, count;
    int16_t values[4];
};
// Option 1 is kept from 50 to 400 inclusive; 0, 49 or 401 becomes 50.
constexpr OptionRepair afhds2a_repair = {{OPT_OUTSIDE, 1, 50, 400}, 1, 1, {50}};
constexpr OptionRepair frskyx_repair = {when(1, 0), 1, 1, {100}};
constexpr OptionRepair hubsan4_repair = {when(1, 0), 1, 1, {5885}};
// A model that never had PPM options gets the defaults (option 0 at 0 means none were set).
constexpr OptionRepair ppm_repair = {when(0, 0), 0, 4, {1100, 400, 400, 22500}};

// Current id: none, the model's fixed id, or the id the protocol derives itself (which the
// protocol answers from its own state).
enum IdAnswer : uint8_t { ID_NONE, ID_FIXED, ID_OWN };
// Whether deinit and reset stop the timer and reset the chip (else neither is answered).
enum ResetAnswer : uint8_t { NO_RESET, RESETS };

// Rows are filled by position, so adding or moving a field means changing every row in the same
// order.
struct ProtocolRow {
    const char *name;
    uint8_t module;
    const uint8_t *map;
    ProtoCmdFunc cmds;
    uint8_t max_ch, default_ch;
    Cond autobind;
    // PROTOCOL_RowAnswer only separates ID_NONE from the rest. A protocol marked ID_OWN has to
    // answer the current id itself, or the caller gets the fixed id.
    IdAnswer id;
    OptionTable options;
    // Null where the protocol has no option values to put right.
    const OptionRepair *repair;
    Cond telemetry;
    uint8_t telem_type;  // FRSKY (0, the answer of a protocol that does not know the command) where unsupported
    ResetAnswer reset;
    // Read only while alt_when holds; rows without an alternative hold 0 here and NO there.
    uint8_t max_ch_alt;  // maximum while alt_when holds
    Cond alt_when;
};

constexpr uint8_t NONE = MODULE_NONE;
constexpr uint8_t FRSKY = TELEM_TYPE_FRSKY;
constexpr uint8_t DEVO = TELEM_TYPE_DEVO;
constexpr uint8_t DSM = TELEM_TYPE_DSM;

// The position in this table is the protocol number, and row 0 also serves numbers out of range.
// To read a row, take "CFlie": 5 channels at most, or 12 while option 1 equals 1; telemetry is on
// unless option 0 equals 0, and its type is DSM.
constexpr ProtocolRow rows[] = {
    {"None", NONE, nullptr, nullptr, 16, 16, YES, ID_NONE, nullptr, nullptr, TELEM_NO, DEVO, NO_RESET, 0, NO},
    {"DEVO", CYRF6936, EATRG, DEVO_Cmds, 12, 8, UNLESS_FIXED_ID, ID_OWN, devo_opts, nullptr, unless(0, 2), DEVO, RESETS, 0, NO},
    {"WK2801", CYRF6936, EATRG, WK2x01_Cmds, 8, 8, UNLESS_FIXED_ID, ID_NONE, nullptr, nullptr, TELEM_NO, FRSKY, NO_RESET, 0, NO},
    {"WK2601", CYRF6936, EATRG, WK2x01_Cmds, 7, 6, YES, ID_NONE, wk2601_opts, nullptr, TELEM_NO, FRSKY, NO_RESET, 0, NO},
    {"WK2401", CYRF6936, EATRG, WK2x01_Cmds, 4, 4, YES, ID_NONE, nullptr, nullptr, TELEM_NO, FRSKY, NO_RESET, 0, NO},
    {"DSM2", CYRF6936, TAERG, DSM2_Cmds, 12, 7, NO, ID_FIXED, dsm_opts, nullptr, when(0, 1), DSM, RESETS, 0, NO},
    {"DSMX", CYRF6936, TAERG, DSM2_Cmds, 12, 7, NO, ID_FIXED, dsm_opts, nullptr, when(0, 1), DSM, RESETS, 0, NO},
    {"J6Pro", CYRF6936, AETRG, J6PRO_Cmds, 12, 6, NO, ID_NONE, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"WFLY", CYRF6936, AETRG, WFLY_Cmds, 9, 9, NO, ID_FIXED, wfly_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"Flysky", A7105, AETRG, FLYSKY_Cmds, 12, 8, UNLESS_FIXED_ID, ID_OWN, flysky_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"AFHDS-2A", A7105, AETRG, AFHDS2A_Cmds, 14, 8, NO, ID_FIXED, afhds2a_opts, &afhds2a_repair, TELEM_ON, FRSKY, RESETS, 0, NO},
    {"Hubsan4", A7105, AETRG, HUBSAN_Cmds, 13, 13, when(0, 0), ID_NONE, hubsan4_opts, &hubsan4_repair, when(2, 0), DEVO, RESETS, 0, NO},
    {"Joysway", A7105, AETRG, JOYSWAY_Cmds, 4, 4, YES, ID_FIXED, joysway_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"Bugs3", A7105, AETRG, BUGS3_Cmds, 10, 10, NO, ID_NONE, bugs3_opts, nullptr, TELEM_ON, FRSKY, RESETS, 0, NO},
    {"Frsky", CC2500, AETRG, FRSKY2WAY_Cmds, 8, 8, NO, ID_FIXED, frsky_opts, nullptr, when(0, 0), FRSKY, RESETS, 0, NO},
    {"Frsky-V8", CC2500, AETRG, FRSKY1WAY_Cmds, 8, 8, NO, ID_FIXED, frskyv8_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"FrskyX", CC2500, AETRG, FRSKYX_Cmds, 16, 8, NO, ID_FIXED, frskyx_opts, &frskyx_repair, TELEM_ON, FRSKY, RESETS, 0, NO},
    {"Skyartec", CC2500, AETRG, SKYARTEC_Cmds, 7, 7, NO, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"S-FHSS", CC2500, AETRG, SFHSS_Cmds, 8, 8, YES, ID_FIXED, SFHSS_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"Corona", CC2500, AETRG, Corona_Cmds, 8, 8, NO, ID_FIXED, corona_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"Hitec", CC2500, AETRG, Hitec_Cmds, 8, 8, NO, ID_FIXED, hitec_opts, nullptr, TELEM_ON, FRSKY, RESETS, 0, NO},
    {"E010", CC2500, AETRG, E010_Cmds, 8, 8, YES, ID_FIXED, e010_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"V202", NRF24L01, AETRG, V202_Cmds, 12, 6, NO, ID_FIXED, v202_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"SLT", NRF24L01, AETRG, SLT_Cmds, 13, 13, YES, ID_FIXED, slt_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"HiSky", NRF24L01, AETRG, HiSky_Cmds, 7, 6, NO, ID_FIXED, hisky_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"YD717", NRF24L01, AETRG, YD717_Cmds, 9, 5, YES, ID_FIXED, yd717_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"SymaX", NRF24L01, AETRG, SYMAX_Cmds, 9, 6, YES, ID_FIXED, symax_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"CFlie", NRF24L01, AETRG, CFlie_Cmds, 5, 5, NO, ID_FIXED, cflie_opts, nullptr, unless(0, 0), DSM, NO_RESET, 12, when(1, 1)},
    {"H377", NRF24L01, AETRG, H377_Cmds, 6, 6, NO, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"HM830", NRF24L01, TAERG, HM830_Cmds, 5, 5, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"KN", NRF24L01, TAERG, KN_Cmds, 11, 11, NO, ID_FIXED, KN_PROTOCOL_OPTIONS, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"ESky150", NRF24L01, TAERG, ESKY150_Cmds, 7, 4, NO, ID_FIXED, ESKY2_PROTOCOL_OPTIONS, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"ESky", NRF24L01, AETRG, ESKY_Cmds, 6, 6, NO, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, NO_RESET, 0, NO},
    {"BlueFly", NRF24L01, AETRG, BlueFly_Cmds, 6, 6, NO, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"CX10", NRF24L01, AETRG, CX10_Cmds, 12, 5, YES, ID_FIXED, cx10_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"CG023", NRF24L01, AETRG, CG023_Cmds, 9, 9, YES, ID_FIXED, cg023_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"HonTai", NRF24L01, AETRG, HonTai_Cmds, 11, 11, YES, ID_FIXED, hontai_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"FY326", NRF24L01, AETRG, FY326_Cmds, 11, 11, YES, ID_FIXED, fy326_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"Bayang", NRF24L01, AETRG, Bayang_Cmds, 14, 14, YES, ID_FIXED, bay_opts, nullptr, when(0, 1), DSM, RESETS, 0, NO},
    {"H8-3D", NRF24L01, AETRG, H8_3D_Cmds, 11, 11, YES, ID_FIXED, h8_3d_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"MJXq", NRF24L01, AETRG, MJXq_Cmds, 12, 12, YES, ID_FIXED, mjxq_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"MT99XX", NRF24L01, AETRG, MT99XX_Cmds, 9, 9, YES, ID_FIXED, mt99xx_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"ASSAN", NRF24L01, AETRG, ASSAN_Cmds, 8, 8, NO, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"FQ777", NRF24L01, AETRG, FQ777_Cmds, 10, 10, YES, ID_FIXED, fq777_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    // iNAV chooses its channel count when it starts; until then it answers its default.
    {"iNAV", NRF24L01, AETRG, INAV_Cmds, 16, 16, YES, ID_NONE, inav_opts, nullptr, when(0, 0), DSM, RESETS, 0, NO},
    {"Q303", NRF24L01, AETRG, Q303_Cmds, 11, 11, YES, ID_FIXED, q303_opts, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"GW008", NRF24L01, AETRG, GW008_Cmds, 6, 6, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"DM002", NRF24L01, AETRG, DM002_Cmds, 10, 10, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"Bugs3Mini", NRF24L01, AETRG, BUGS3MINI_Cmds, 10, 10, NO, ID_FIXED, bugs3mini_opts, nullptr, TELEM_ON, FRSKY, RESETS, 0, NO},
    {"E012", NRF24L01, AETRG, E012_Cmds, 10, 10, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"E015", NRF24L01, AETRG, E015_Cmds, 10, 10, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"NCC1701", NRF24L01, AETRG, NCC1701_Cmds, 5, 5, YES, ID_FIXED, nullptr, nullptr, TELEM_ON, FRSKY, RESETS, 0, NO},
    {"V911S", NRF24L01, AETRG, V911S_Cmds, 5, 5, NO, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"GD00X", NRF24L01, AETRG, GD00X_Cmds, 5, 5, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"LOLI", NRF24L01, AETRG, LOLI_Cmds, 8, 8, NO, ID_FIXED, loli_opts, nullptr, TELEM_ON, FRSKY, RESETS, 0, NO},
    {"E016H", NRF24L01, AETRG, E016H_Cmds, 8, 8, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    {"V761", NRF24L01, AETRG, V761_Cmds, 5, 5, YES, ID_FIXED, nullptr, nullptr, TELEM_NO, FRSKY, RESETS, 0, NO},
    // PPM's maximum comes from its frame options, at most 16; ppmout.cpp counts it.
    {"PPM", NONE, nullptr, PPMOUT_Cmds, 16, 6, YES, ID_NONE, ppm_opts, &ppm_repair, TELEM_NO, FRSKY, NO_RESET, 0, NO},
    {"USBHID", NONE, nullptr, USBHID_Cmds, 12, 6, YES, ID_NONE, nullptr, nullptr, TELEM_NO, FRSKY, NO_RESET, 0, NO},
};
// The array takes its size from its initializer, so a forgotten row would otherwise leave row_of
// indexing past the end for the last protocol number.
static_assert(sizeof rows / sizeof rows[0] == PROTOCOL_COUNT, "one row per protocol number");

// Compares two strings at compile time, which strcmp is not guaranteed to allow.
constexpr bool same(const char *a, const char *b) {
    while (*a && *a == *b) a++, b++;
    // The loop ends at the first difference or at the end of a, so the characters here match only
    // if both strings ended together. "V20" against "V202" stops at 0 against '2' and gives false.
    return *a == *b;
}
// The row count alone would accept two swapped rows. These names pin five positions; rows between
// them still have to be kept in number order by hand.
static_assert(same(rows[PROTOCOL_FLYSKY].name, "Flysky") && same(rows[PROTOCOL_FRSKY].name, "Frsky") &&
                  same(rows[PROTOCOL_V202].name, "V202") && same(rows[PROTOCOL_INAV].name, "iNAV") &&
                  same(rows[PROTOCOL_USBHID].name, "USBHID"),
              "rows in protocol number order");

// Wraps the array in a struct because a function cannot return a bare array.
template <typename T> struct Column {
    T item[PROTOCOL_COUNT];
};
// Copies one field out of every row during compilation; the member pointer selects the field and
// gives T.
template <typename T> constexpr Column<T> column(T ProtocolRow::*field) {
    Column<T> c = {};
    for (int i = 0; i < PROTOCOL_COUNT; i++) c.item[i] = rows[i].*field;
    return c;
}
constexpr Column<const char *> names = column(&ProtocolRow::name);
constexpr Column<const uint8_t *> maps = column(&ProtocolRow::map);

// The argument is unsigned, so a negative number converts to a large one and also lands on row 0.
// Callers therefore get a valid row for any input.
const ProtocolRow &row_of(unsigned protocol) { return rows[protocol < PROTOCOL_COUNT ? protocol : 0]; }

bool holds(const Cond &c) {
    // An option index beyond the model's options reads as 0 instead of running past the array.
    const int v = c.opt < NUM_PROTO_OPTS ? Model.proto_opts[c.opt] : 0;
    switch (c.kind) {
    case ALWAYS: return true;
    case OPT_EQ: return v == c.lo;
    case OPT_NE: return v != c.lo;
    // Both bounds count as inside: with 50..400, the values 50 and 400 do not hold, while 49 and
    // 401 do.
    case OPT_OUTSIDE: return v < c.lo || v > c.hi;
    case NO_FIXED_ID: return Model.fixed_id == 0;
    default: return false;
    }
}

}  // namespace

// The return type is wide enough for a number or a pointer, so the caller must interpret the
// result according to the command it sent.
uintptr_t PROTOCOL_RowAnswer(ProtoCmds cmd) {
    const ProtocolRow &p = row_of(Model.protocol);
    switch (cmd) {
    case PROTO_CMD_CHECK_AUTOBIND: return holds(p.autobind);
    case PROTO_CMD_NUM_CHANNELS: return holds(p.alt_when) ? p.max_ch_alt : p.max_ch;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return p.default_ch;
    // An own id is the protocol's to answer; the fixed id is the nearest the row can say.
    case PROTO_CMD_CURRENT_ID: return p.id == ID_NONE ? 0 : Model.fixed_id;
    // The repair has to come before the return, so that whoever receives the table finds corrected
    // values in Model.
    case PROTO_CMD_GET_OPTIONS: PROTOCOL_RepairOptions(); return reinterpret_cast<uintptr_t>(p.options);
    case PROTO_CMD_TELEMETRY_STATE:
        // This test must precede holds, which would turn NEVER into 0, the answer for supported
        // but off. For "Hubsan4", option 2 at 0 gives 1 and any other value gives 0.
        if (p.telemetry.kind == NEVER) return static_cast<uintptr_t>(-1);
        return holds(p.telemetry);
    case PROTO_CMD_TELEMETRY_TYPE: return p.telem_type;
    // Init, bind, deinit and reset also end here with 0; the row does not act on them.
    default: return 0;
    }
}

// Reports the row's setting only. PROTOCOL_ChipCmds does not consult it and resets the chip on
// deinit and reset in any case.
bool PROTOCOL_RowResets(void) { return row_of(Model.protocol).reset == RESETS; }

void PROTOCOL_RepairOptions(void) {
    const OptionRepair *r = row_of(Model.protocol).repair;
    if (!r || !holds(r->when)) return;
    // All listed values are written together, even if only the tested option was wrong. For "PPM",
    // option 0 at 0 sets options 0-3 to 1100, 400, 400 and 22500, replacing whatever options 1-3
    // held.
    for (int i = 0; i < r->count; i++) Model.proto_opts[r->first + i] = r->values[i];
}

// The timer is stopped first, so that no protocol callback is started by it while the chip is
// being reset. A zero from chip_reset becomes -1, and any other result becomes 1.
uintptr_t PROTOCOL_ResetChip(int (*chip_reset)(void)) {
    CLOCK_StopTimer();
    return chip_reset() ? 1 : static_cast<uintptr_t>(-1);
}

// Init and bind share one function and differ only in the flag passed to it; both answer 0
// whatever happens inside.
uintptr_t PROTOCOL_ChipCmds(ProtoCmds cmd, void (*init)(bool bind), int (*chip_reset)(void)) {
    switch (cmd) {
    case PROTO_CMD_INIT: init(false); return 0;
    case PROTO_CMD_BIND: init(true); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_RESET: return PROTOCOL_ResetChip(chip_reset);
    default: return PROTOCOL_RowAnswer(cmd);
    }
}

// References expose the compile-time columns without a second copy and keep the array length in
// the type. Indexing them is unchecked, so the number must be below PROTOCOL_COUNT.
const char *const (&ProtocolNames)[PROTOCOL_COUNT] = names.item;
const uint8_t *const (&ProtocolChannelMap)[PROTOCOL_COUNT] = maps.item;

uint8_t get_module(unsigned protocol) { return row_of(protocol).module; }

// Null for "None", and so for any number out of range too; test the result before calling it.
ProtoCmdFunc PROTOCOL_CmdsOf(unsigned protocol) { return row_of(protocol).cmds; }

// A type is returned even where telemetry is unsupported, so it does not show by itself that the
// protocol has telemetry.
int PROTOCOL_TelemetryTypeOf(unsigned protocol) { return row_of(protocol).telem_type; }

// Null for numbers out of range and also for "None", "PPM" and "USBHID", whose rows have no map.
const uint8_t *PROTOCOL_StickOrder(unsigned protocol) { return protocol < PROTOCOL_COUNT ? ProtocolChannelMap[protocol] : nullptr; }

// Translated where shown (the main screen), written as they are in model files.
const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST] = {_tr_noop("100uW"), _tr_noop("300uW"), _tr_noop("1mW"),
                                                      _tr_noop("3mW"),   _tr_noop("10mW"),  _tr_noop("30mW"),
                                                      _tr_noop("100mW"), _tr_noop("150mW")};
const char *const SAFETY_VAL[4] = {"none", "min", "zero", "max"};
