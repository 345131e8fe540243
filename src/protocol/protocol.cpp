/*
 * Runs the model's radio protocol through one command function, PROTO_Cmds: loading it, starting
 * and stopping it, binding it and putting queries to it. PROTOCOL_Load picks the function from
 * Model.protocol, and PROTOCOL_Init stops the old protocol, loads, checks the safety positions and
 * then sends INIT. Progress is kept as bits in proto_state, which the timer callback and the main
 * context both change, so it is accessed atomically. PROTOCOL_CheckDialogs turns those bits into
 * dialogs and has to be called repeatedly. At start-up PROTOCOL_InitModules probes the radio chips
 * before the first init.
 */
#include "protocol/protocol.h"

#include <stdlib.h>
#include <string.h>

#include "config/hardware.h"
#include "core/music.h"
#include "core/printf.h"
#include "host/clock.h"
#include "host/inputs.h"
#include "host/stubs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "mixer/remap_channels.h"
#include "pages/dialogs.h"
#include "protocol/protocol_cmds.h"
#include "telemetry/telemetry.h"

// Null while the model's protocol needs a module that has no enable pin, so it is tested before
// each use.
ProtoCmdFunc PROTO_Cmds;
uint8_t proto_state;
uint32_t bind_time;
// Elevator, then aileron, as read when the current binding period began.
int32_t bind_sticks[2];

namespace {
constexpr int32_t STICKS_MOVED = 3000;  // 15 % of the full stick span
constexpr int SWITCH_SETTLE_ROUNDS = 21;
constexpr int CHIP_MODULES = 4;  // modules that carry a radio chip: CYRF6936 .. NRF24L01

// Names of the chips that failed detection, then the module switch; handed to the warning.
const char *missing_modules[TX_MODULE_LAST];

// Protocols change the binding bit from the tick, which may fall inside a main-context update.
void state_set(uint8_t bits) { __atomic_or_fetch(&proto_state, bits, __ATOMIC_SEQ_CST); }
void state_clear(uint8_t bits) { __atomic_and_fetch(&proto_state, static_cast<uint8_t>(~bits), __ATOMIC_SEQ_CST); }
// Replaces the whole byte, so the binding and dialog bits go too, unlike state_clear.
void state_reset(uint8_t bits) { __atomic_store_n(&proto_state, bits, __ATOMIC_SEQ_CST); }
bool state_has(uint8_t bits) { return __atomic_load_n(&proto_state, __ATOMIC_SEQ_CST) & bits; }

int32_t ask(ProtoCmds cmd) { return static_cast<int32_t>(PROTO_Cmds(cmd)); }
// A protocol other than "None" is loaded.
bool active() { return PROTO_Cmds && Model.protocol != PROTOCOL_NONE; }

bool has_switch() { return Transmitter.module_enable_pin[MULTIMOD].port != 0; }

// A module behind the switch: the switch needs a moment to settle.
void settle_switch() {
    for (volatile int i = 0; i < SWITCH_SETTLE_ROUNDS; i = i + 1) continue;
}

// A module number out of range gives port 0 but is still passed on to PROTOSPI_cs.
uint32_t chip_select(int module, int selected) {
    const uint32_t port = module >= 0 && module < TX_MODULE_LAST ? Transmitter.module_enable_pin[module].port : 0;
    PROTOSPI_cs(module, selected);
    if (has_switch() && port == PORT_SWITCH) settle_switch();
    return port;
}

// True while the position blocks the start. The percentage was already truncated toward zero: with
// SAFE_MIN, -9900 gives -99 and passes, while -9899 gives -98 and blocks.
bool unsafe(uint8_t kind, int32_t percent) {
    switch (kind) {
    case SAFE_MIN: return percent >= -98;
    case SAFE_ZERO: return percent < -1 || percent > 1;
    case SAFE_MAX: return percent <= 98;
    default: return false;
    }
}

// Tries the protocols of one module until one answers the reset; false when the chip failed it.
bool detect_chip(uint8_t module) {
    // Overwrites Model.protocol and PROTO_Cmds with each candidate; the caller has to restore
    // both.
    for (unsigned p = PROTOCOL_NONE + 1; p < PROTOCOL_COUNT; p++) {
        if (get_module(p) != module) continue;
        Model.protocol = static_cast<uint8_t>(p);
        PROTOCOL_Load();
        if (!PROTO_Cmds) continue;
        const int32_t r = ask(PROTO_CMD_RESET);
        // Zero means this protocol cannot tell, so the next one is tried; positive is a chip
        // found, negative a failed one. If none can tell, the chip counts as present.
        if (r) return r > 0;
    }
    return true;
}
}  // namespace

const char *PROTOCOL_DisplayName(unsigned protocol, char *buf, unsigned size) {
    if (protocol >= PROTOCOL_COUNT) protocol = PROTOCOL_NONE;
    // A leading asterisk marks a protocol whose module is not configured.
    tfp_snprintf(buf, static_cast<int>(size), PROTOCOL_HasModule(protocol) ? "%s" : "*%s", ProtocolNames[protocol]);
    return buf;
}

bool PROTOCOL_HasModule(unsigned protocol) {
    const uint8_t m = get_module(protocol);
    // MODULE_NONE is tested first so that it never indexes the pin table.
    return m == MODULE_NONE || Transmitter.module_enable_pin[m].port != 0;
}

bool PROTOCOL_HasPowerAmp(unsigned protocol) {
    const uint8_t m = get_module(protocol);
    return m != MODULE_NONE && ((Transmitter.module_has_pa >> m) & 1);
}

int PROTOCOL_SetSwitch(int module) {
    if (!has_switch()) return 0;
    const unsigned config = static_cast<unsigned>(SPI_ProtoGetPinConfig(module, 0));
    // The second value is the first with its low four bits inverted, e.g. 0x0E becomes 0x01.
    // PROTOCOL_InitModules takes a result of 0 as a switch that did not answer.
    return SPI_ConfigSwitch(0x0F, config ^ 0x0F);
}

uint32_t PROTO_CS_LO(int module) { return chip_select(module, 1); }
uint32_t PROTO_CS_HI(int module) { return chip_select(module, 0); }

void PROTOCOL_Load(int) {
    const unsigned p = Model.protocol;
    if (!PROTOCOL_HasModule(p)) {
        PROTO_Cmds = nullptr;
        return;
    }
    PROTO_Cmds = PROTOCOL_CmdsOf(p);
    PROTOCOL_SetSwitch(get_module(p));
    // Asked through the function just loaded, so this must follow the assignment. At -1 the old
    // telemetry record is left as it was.
    if (PROTOCOL_GetTelemetryState() != -1) {
        memset(&Telemetry, 0, sizeof Telemetry);
        TELEMETRY_SetType(static_cast<uint8_t>(PROTOCOL_GetTelemetryType()));
    }
}

// Must run while the old protocol is still loaded, since DEINIT goes to whatever PROTO_Cmds points
// at. The timer stops first so that no callback runs during the shutdown.
void PROTOCOL_DeInit(void) {
    CLOCK_StopTimer();
    if (active()) ask(PROTO_CMD_DEINIT);
    state_reset(0);
}

// With force, both the module dialog and the safety check are passed over.
void PROTOCOL_Init(uint8_t force) {
    if (!force && state_has(PROTO_STATE_MODULE_DIALOG)) return;
    PROTOCOL_DeInit();
    PROTOCOL_Load();
    // LOADED without READY is the state "waiting for safe". The reset comes before INIT, so a
    // binding bit the protocol sets while starting survives.
    state_reset(PROTO_STATE_LOADED);
    if (!force && PROTOCOL_AnyUnsafe(PROTOCOL_CheckSafe())) return;
    state_set(PROTO_STATE_READY);
    if (active()) ask(PROTO_CMD_INIT);
    else CLOCK_StopTimer();
}

bool PROTOCOL_WaitingForSafe(void) { return state_has(PROTO_STATE_LOADED) && !state_has(PROTO_STATE_READY); }

// Returns 0 when not binding, -1 for binding without a time limit, else the milliseconds left. An
// expired time still gives 1, because only clearing the bit ends binding.
int PROTOCOL_Binding(void) {
    if (!state_has(PROTO_STATE_BINDING)) return 0;
    if (bind_time == BIND_FOREVER) return -1;
    // The signed difference survives a wrap of the clock: an end at 5 seen from 0xFFFFFFFB leaves
    // 10 ms.
    const int32_t left = static_cast<int32_t>(bind_time - CLOCK_getms());
    return left > 0 ? left : 1;
}

void PROTOCOL_SetBindState(uint32_t ms) {
    if (!ms) {
        state_clear(PROTO_STATE_BINDING);
        return;
    }
    if (ms == BIND_FOREVER) {
        bind_time = BIND_FOREVER;
    } else {
        bind_time = CLOCK_getms() + ms;
        // A timed period must not end on the one value that means "no end".
        if (bind_time == BIND_FOREVER) bind_time--;
    }
    // Set after bind_time, so whoever sees the bit also finds the new end time.
    state_set(PROTO_STATE_BINDING);
    PROTOCOL_SticksMoved(1);
}

bool PROTOCOL_SticksMoved(int init) {
    const int32_t elevator = CHAN_ReadInput(static_cast<int>(MIXER_MapChannel(2)));
    const int32_t aileron = CHAN_ReadInput(static_cast<int>(MIXER_MapChannel(1)));
    if (init) {
        bind_sticks[0] = elevator;
        bind_sticks[1] = aileron;
        return false;
    }
    // Both movements add up: 2000 on one stick and 1500 on the other make 3500, which counts as
    // moved.
    return labs(static_cast<long>(elevator) - bind_sticks[0]) + labs(static_cast<long>(aileron) - bind_sticks[1]) >
           STICKS_MOVED;
}

// Gives the 0-based source of the output channel that carries this stick, e.g. NUM_TX_INPUTS + 2
// for the third place in the order.
int PROTOCOL_MapChannel(int input, int default_source) {
    const uint8_t *map = PROTOCOL_StickOrder(Model.protocol);
    if (!map) return default_source;
    for (int i = 0; i < PROTO_MAP_LEN; i++)
        if (map[i] == input) return NUM_TX_INPUTS + i;
    return default_source;
}

int32_t PROTOCOL_ScaleChannel(unsigned ch, int32_t scale, int32_t offset, int32_t lo, int32_t hi) {
    const int32_t v = ch < NUM_OUT_CHANNELS ? Channels[ch] : 0;
    // Widened to 64 bits so the product cannot overflow. A channel at -5000 with scale 100 and
    // offset 100 gives 50, before the limits apply.
    const int64_t scaled = offset + static_cast<int64_t>(v) * scale / 10000;  // +-10000 is +-100 %
    return static_cast<int32_t>(scaled < lo ? lo : scaled > hi ? hi : scaled);
}

unsigned PROTOCOL_SafetySource(unsigned entry) {
    // Entry 0 is the throttle: the channel in its place of the stick order, else channel 3.
    return entry == 0 ? static_cast<unsigned>(PROTOCOL_MapChannel(3, 32) + 1) : entry;
}

int32_t PROTOCOL_SafetyPercent(unsigned entry) {
    const unsigned source = PROTOCOL_SafetySource(entry);
    // Sources up to NUM_TX_INPUTS are inputs; the next one is output channel 0, hence the extra 1
    // subtracted below.
    const int32_t value = source <= NUM_TX_INPUTS ? MIXER_GetInputs()[source]
                                                  : MIXER_GetChannel(source - NUM_TX_INPUTS - 1, APPLY_SAFETY);
    return value / 100;
}

SafetySet PROTOCOL_CheckSafe(void) {
    SafetySet set = {};
    for (unsigned i = 0; i < NUM_SOURCES; i++) {
        const uint8_t kind = Model.safety[i];
        if (kind == SAFE_NONE) continue;
        // One bit per entry, 32 to a word: entry 37 is bit 5 of bits[1].
        if (unsafe(kind, PROTOCOL_SafetyPercent(i))) set.bits[i / 32] |= 1u << (i % 32);
    }
    return set;
}

uint8_t PROTOCOL_AutoBindEnabled(void) {
    return active() ? static_cast<uint8_t>(PROTO_Cmds(PROTO_CMD_CHECK_AUTOBIND)) : 1;
}

void PROTOCOL_Bind(void) {
    // This init may stop at the safety check; READY is then missing and no BIND is sent.
    if (!state_has(PROTO_STATE_LOADED)) PROTOCOL_Init(0);
    if (state_has(PROTO_STATE_READY) && PROTO_Cmds) ask(PROTO_CMD_BIND);
}

int PROTOCOL_NumChannels(void) {
    if (!active()) return NUM_OUT_CHANNELS;
    const int32_t n = ask(PROTO_CMD_NUM_CHANNELS);
    return n > NUM_OUT_CHANNELS ? NUM_OUT_CHANNELS : n;
}

int PROTOCOL_DefaultNumChannels(void) {
    if (!active()) return NUM_OUT_CHANNELS;
    const int32_t n = ask(PROTO_CMD_DEFAULT_NUM_CHANNELS);
    return n > NUM_OUT_CHANNELS ? NUM_OUT_CHANNELS : n;
}

uint32_t PROTOCOL_CurrentID(void) { return PROTO_Cmds ? static_cast<uint32_t>(PROTO_Cmds(PROTO_CMD_CURRENT_ID)) : 0; }

OptionTable PROTOCOL_GetOptions(void) {
    return PROTO_Cmds ? reinterpret_cast<OptionTable>(PROTO_Cmds(PROTO_CMD_GET_OPTIONS)) : nullptr;
}

void PROTOCOL_SetOptions(void) {
    if (PROTO_Cmds) PROTO_Cmds(PROTO_CMD_SET_OPTIONS);
}

int PROTOCOL_GetTelemetryState(void) { return PROTO_Cmds ? ask(PROTO_CMD_TELEMETRY_STATE) : -1; }

int PROTOCOL_GetTelemetryType(void) { return PROTO_Cmds ? ask(PROTO_CMD_TELEMETRY_TYPE) : TELEM_TYPE_DEVO; }

void PROTOCOL_ResetTelemetry(void) {
    if (PROTO_Cmds) PROTO_Cmds(PROTO_CMD_RESET_TELEMETRY);
}

// One case per call, in order of priority: module dialog, safety dialog, binding dialog, then the
// end of binding.
void PROTOCOL_CheckDialogs(void) {
    if (state_has(PROTO_STATE_MODULE_DIALOG)) {
        if (PAGE_DialogVisible()) return;
        // Must be cleared before the init, which returns at once while this bit is set.
        state_clear(PROTO_STATE_MODULE_DIALOG);
        PROTOCOL_Init(0);
    } else if (PROTOCOL_WaitingForSafe()) {
        PAGE_ShowSafetyDialog();
    } else if (PROTOCOL_Binding()) {
        // The argument tells whether the dialog was already shown for this binding.
        PAGE_ShowBindingDialog(state_has(PROTO_STATE_BIND_DIALOG));
        state_set(PROTO_STATE_BIND_DIALOG);
    } else if (state_has(PROTO_STATE_BIND_DIALOG)) {
        // Reached once the binding bit is gone; clearing the dialog bit makes the sound play only
        // once.
        PAGE_CloseBindingDialog();
        MUSIC_Play(MUSIC_DONE_BINDING);
        state_clear(PROTO_STATE_BIND_DIALOG);
    }
}

void PROTOCOL_InitModules(void) {
    for (const char *&name : missing_modules) name = nullptr;
    bool missing = false;
    PROTOCOL_SetSwitch(MODULE_NONE);
    // Detection overwrites the model's protocol, so it is kept here and put back after the
    // probing.
    const uint8_t model_protocol = Model.protocol;

    for (uint8_t m = 0; m < CHIP_MODULES; m++) {
        if (!Transmitter.module_enable_pin[m].port || detect_chip(m)) continue;
        missing_modules[m] = MODULE_NAME[m];
        missing = true;
        // Without the force flag a failed module loses its pin, so PROTOCOL_HasModule then denies
        // its protocols.
        if (!(Transmitter.hw_flags & HWFLAG_FORCE_MODULES)) Transmitter.module_enable_pin[m].port = 0;
    }
    if (has_switch() && !PROTOCOL_SetSwitch(MODULE_NONE)) {
        missing_modules[MULTIMOD] = MODULE_NAME[MULTIMOD];
        missing = true;
    }

    Model.protocol = model_protocol;
    // Queries answer for the model's protocol again (detection left the last candidate loaded).
    PROTOCOL_Load();
    if (missing) {
        // Holds back unforced inits; PROTOCOL_CheckDialogs starts the protocol once the dialog is
        // closed.
        state_set(PROTO_STATE_MODULE_DIALOG);
        PAGE_ShowModuleDialog(missing_modules);
    } else {
        PROTOCOL_Init(0);
    }
}

// Leaves the new protocol loaded but not started: proto_state stays 0 until PROTOCOL_Init or
// PROTOCOL_Bind is called.
void PROTOCOL_ChangeProtocol(uint8_t protocol) {
    // Fetched before Model.protocol changes, because the remapping at the end needs the old order.
    const uint8_t *previous_order = PROTOCOL_StickOrder(Model.protocol);
    PROTOCOL_DeInit();
    Model.protocol = protocol;
    PROTOCOL_Load();
    // Needs the load above, as the count comes from the new protocol.
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_DefaultNumChannels());
    if (!PROTOCOL_HasPowerAmp(protocol)) Model.tx_power = TXPOWER_150mW;
    for (int16_t &option : Model.proto_opts) option = 0;
    // The model's channels follow the new stick order.
    if (Model.mixer_mode == MIXER_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    else
        RemapChannelsForProtocol(previous_order);
}
