// The protocol manager: the protocol list, the radio modules, starting and stopping the model's
// protocol, the safety check before transmitting, binding, and the queries screens and the model
// file make about the active protocol. Protocols are reached only through their command function.
#pragma once

#include <stdint.h>

#include "config/model.h"
#include "config/tx.h"

// ---- Protocol numbers (what a model stores; the model file writes the name) --------------------
enum Protocols : uint8_t {
    PROTOCOL_NONE,
    PROTOCOL_DEVO,
    PROTOCOL_WK2801,
    PROTOCOL_WK2601,
    PROTOCOL_WK2401,
    PROTOCOL_DSM2,
    PROTOCOL_DSMX,
    PROTOCOL_J6PRO,
    PROTOCOL_WFLY,
    PROTOCOL_FLYSKY,
    PROTOCOL_AFHDS2A,
    PROTOCOL_HUBSAN4,
    PROTOCOL_JOYSWAY,
    PROTOCOL_BUGS3,
    PROTOCOL_FRSKY,
    PROTOCOL_FRSKYV8,
    PROTOCOL_FRSKYX,
    PROTOCOL_SKYARTEC,
    PROTOCOL_SFHSS,
    PROTOCOL_CORONA,
    PROTOCOL_HITEC,
    PROTOCOL_E010,
    PROTOCOL_V202,
    PROTOCOL_SLT,
    PROTOCOL_HISKY,
    PROTOCOL_YD717,
    PROTOCOL_SYMAX,
    PROTOCOL_CFLIE,
    PROTOCOL_H377,
    PROTOCOL_HM830,
    PROTOCOL_KN,
    PROTOCOL_ESKY150,
    PROTOCOL_ESKY,
    PROTOCOL_BLUEFLY,
    PROTOCOL_CX10,
    PROTOCOL_CG023,
    PROTOCOL_HONTAI,
    PROTOCOL_FY326,
    PROTOCOL_BAYANG,
    PROTOCOL_H8_3D,
    PROTOCOL_MJXQ,
    PROTOCOL_MT99XX,
    PROTOCOL_ASSAN,
    PROTOCOL_FQ777,
    PROTOCOL_INAV,
    PROTOCOL_Q303,
    PROTOCOL_GW008,
    PROTOCOL_DM002,
    PROTOCOL_BUGS3MINI,
    PROTOCOL_E012,
    PROTOCOL_E015,
    PROTOCOL_NCC1701,
    PROTOCOL_V911S,
    PROTOCOL_GD00X,
    PROTOCOL_LOLI,
    PROTOCOL_E016H,
    PROTOCOL_V761,
    PROTOCOL_PPM,
    PROTOCOL_USBHID,
    PROTOCOL_COUNT,
};

// Module number of protocols that need no radio module (none, PPM, USB joystick).
enum : uint8_t { MODULE_NONE = TX_MODULE_LAST };

// ---- Command set ---------------------------------------------------------------------------------
enum ProtoCmds : uint8_t {
    PROTO_CMD_INIT,
    PROTO_CMD_DEINIT,
    PROTO_CMD_BIND,
    PROTO_CMD_CHECK_AUTOBIND,
    PROTO_CMD_NUM_CHANNELS,
    PROTO_CMD_DEFAULT_NUM_CHANNELS,
    PROTO_CMD_CURRENT_ID,
    PROTO_CMD_GET_OPTIONS,
    PROTO_CMD_SET_OPTIONS,
    PROTO_CMD_TELEMETRY_STATE,
    PROTO_CMD_TELEMETRY_TYPE,
    PROTO_CMD_RESET_TELEMETRY,
    PROTO_CMD_RESET,
};

// A protocol's one entry point. The result is wide enough for the option table's address; signed
// answers (-1) are read back through int32_t. Commands a protocol does not know give 0.
typedef uintptr_t (*ProtoCmdFunc)(ProtoCmds cmd);

// Deinit and reset of a protocol on a radio chip: the protocol timer stops and the chip is reset
// by its driver's chip_reset. The result: 1 when the chip answered the reset, -1 when it did not.
uintptr_t PROTOCOL_ResetChip(int (*chip_reset)(void));

// proto_state bits
enum : uint8_t {
    PROTO_STATE_LOADED = 0x01,         // loaded by PROTOCOL_Init
    PROTO_STATE_READY = 0x02,          // safe (or overridden) and started
    PROTO_STATE_BINDING = 0x04,        // a binding period runs
    PROTO_STATE_BIND_DIALOG = 0x08,    // the binding dialog is up
    PROTO_STATE_MODULE_DIALOG = 0x10,  // the missing-modules warning is up; nothing starts
};

// bind_time of a binding period without end.
constexpr uint32_t BIND_FOREVER = 0xFFFFFFFF;

// Manager state. Changed only by the PROTOCOL_ operations; readable by screens and tests.
extern ProtoCmdFunc PROTO_Cmds;  // the loaded protocol, or null
extern uint8_t proto_state;
extern uint32_t bind_time;
extern int32_t bind_sticks[2];  // elevator and aileron as PROTOCOL_SticksMoved(1) found them

// ---- The protocol list ---------------------------------------------------------------------------
// Display names by protocol number (untranslated; the model file stores them).
extern const char *const (&ProtocolNames)[PROTOCOL_COUNT];

// Stick orders: the input numbers a protocol expects on its first five channels.
constexpr int PROTO_MAP_LEN = 5;
extern const uint8_t EATRG[PROTO_MAP_LEN];
extern const uint8_t TAERG[PROTO_MAP_LEN];
extern const uint8_t AETRG[PROTO_MAP_LEN];
// Stick order by protocol number, null where the protocol has none.
extern const uint8_t *const (&ProtocolChannelMap)[PROTOCOL_COUNT];
// The same for any number: null for one that is not a protocol.
const uint8_t *PROTOCOL_StickOrder(unsigned protocol);

// Radio module a protocol needs (CYRF6936 .. NRF24L01), MODULE_NONE for none or an unknown number.
uint8_t get_module(unsigned protocol);
// The protocol's display name, with a leading "*" when its module is not fitted; written into buf.
// An unknown number gives the name of protocol 0.
const char *PROTOCOL_DisplayName(unsigned protocol, char *buf, unsigned size);

// Names of the transmit power indexes 0..7 and of the safety settings 0..3.
extern const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST];
extern const char *const SAFETY_VAL[4];

// ---- Option tables ------------------------------------------------------------------------------
// A constant array of strings: groups of an option name followed by its value strings, each group
// ended by a null, the table ended by an empty group. Group n describes protocol option n.
typedef const char *const *OptionTable;
constexpr int NUM_OPTION_GROUPS = NUM_PROTO_OPTS;  // groups shown and stored

// One group, classified. A numeric group stores the number itself (min..max, stepped by step, or
// by fast_step on a fast change); a list group stores the index of the chosen value.
struct OptionGroup {
    const char *name;
    const char *const *values;
    uint8_t count;  // value strings
    uint8_t numeric;
    int32_t min, max;
    uint16_t step, fast_step;
};
// Group n (0..7) of table; 0 when there is no such group (or no table).
int PROTOCOL_OptionGroup(OptionTable table, unsigned n, OptionGroup *group);
// Groups that are shown and stored (at most eight).
unsigned PROTOCOL_OptionCount(OptionTable table);
// The value string at index of a list group; null when index is outside the list.
const char *PROTOCOL_OptionValue(const OptionGroup *group, int index);

// ---- Manager operations (main context) ----------------------------------------------------------
void PROTOCOL_InitModules(void);
void PROTOCOL_Init(uint8_t force);
void PROTOCOL_DeInit(void);
void PROTOCOL_Load(int ignored = 0);
// The model changes to another protocol (the model page's choice): the old one stops, the new one
// is loaded with its default channel count and cleared options (power 150mW without an
// amplifier), and the model's channels are re-ordered for its stick order. It is not started:
// PROTOCOL_Init does that.
void PROTOCOL_ChangeProtocol(uint8_t protocol);
bool PROTOCOL_WaitingForSafe(void);
// 0 when not binding, -1 for a binding period without end, else the ms left (1 once it ran out).
int PROTOCOL_Binding(void);
void PROTOCOL_SetBindState(uint32_t ms);
bool PROTOCOL_SticksMoved(int init);
// The source (counted from 0) in the place of input in the protocol's stick order: 30 + place;
// default when the protocol has no order or input is not in it.
int PROTOCOL_MapChannel(int input, int default_source);
// Output channel ch (from 0) in an air format: offset + Channels[ch] x scale / 10000, truncated
// toward zero, limited to lo..hi.
int32_t PROTOCOL_ScaleChannel(unsigned ch, int32_t scale, int32_t offset, int32_t lo, int32_t hi);

// Unsafe safety entries, one flag per entry 0..64 of the model's safety table.
struct SafetySet {
    uint32_t bits[(NUM_SOURCES + 31) / 32];
};
SafetySet PROTOCOL_CheckSafe(void);
// The source (numbered as the mixer numbers them, 1..64) that safety entry 0..64 watches: entry 0
// is the throttle's channel in the protocol's stick order.
unsigned PROTOCOL_SafetySource(unsigned entry);
// The watched source's value now in whole percent (truncated toward zero), as the check sees it.
int32_t PROTOCOL_SafetyPercent(unsigned entry);
inline bool PROTOCOL_IsUnsafe(const SafetySet &set, unsigned entry) {
    return entry < NUM_SOURCES && (set.bits[entry / 32] >> (entry % 32)) & 1;
}
inline bool PROTOCOL_AnyUnsafe(const SafetySet &set) {
    for (uint32_t word : set.bits)
        if (word) return true;
    return false;
}

uint8_t PROTOCOL_AutoBindEnabled(void);
void PROTOCOL_Bind(void);
int PROTOCOL_NumChannels(void);
int PROTOCOL_DefaultNumChannels(void);
uint32_t PROTOCOL_CurrentID(void);
OptionTable PROTOCOL_GetOptions(void);
void PROTOCOL_SetOptions(void);
int PROTOCOL_GetTelemetryState(void);
int PROTOCOL_GetTelemetryType(void);
// The telemetry family a protocol's values belong to, whether it is loaded or not (the model file
// names telemetry values in the family of the model's own protocol).
int PROTOCOL_TelemetryTypeOf(unsigned protocol);
void PROTOCOL_ResetTelemetry(void);
// Once per 100 ms interface tick: the module, safety and binding dialogs.
void PROTOCOL_CheckDialogs(void);

bool PROTOCOL_HasModule(unsigned protocol);
bool PROTOCOL_HasPowerAmp(unsigned protocol);
// Routes the module switch to module (MODULE_NONE: no module); 0 when no switch is fitted.
int PROTOCOL_SetSwitch(int module);

// Chip-select hooks the chip drivers call around every bus transfer (LO selects, HI releases).
// Their result is the module's port code.
uint32_t PROTO_CS_LO(int module);
uint32_t PROTO_CS_HI(int module);
