// Command functions of the protocols, one per protocol file (devo_cyrf6936.cpp, dsm2_cyrf6936.cpp,
// ...).
#pragma once

#include "protocol/protocol.h"

uintptr_t DEVO_Cmds(ProtoCmds cmd);
uintptr_t WK2x01_Cmds(ProtoCmds cmd);
uintptr_t DSM2_Cmds(ProtoCmds cmd);
uintptr_t J6PRO_Cmds(ProtoCmds cmd);
uintptr_t WFLY_Cmds(ProtoCmds cmd);
uintptr_t FLYSKY_Cmds(ProtoCmds cmd);
uintptr_t AFHDS2A_Cmds(ProtoCmds cmd);
uintptr_t HUBSAN_Cmds(ProtoCmds cmd);
uintptr_t JOYSWAY_Cmds(ProtoCmds cmd);
uintptr_t BUGS3_Cmds(ProtoCmds cmd);
uintptr_t FRSKY2WAY_Cmds(ProtoCmds cmd);
uintptr_t FRSKY1WAY_Cmds(ProtoCmds cmd);
uintptr_t FRSKYX_Cmds(ProtoCmds cmd);
uintptr_t SKYARTEC_Cmds(ProtoCmds cmd);
uintptr_t SFHSS_Cmds(ProtoCmds cmd);
uintptr_t Corona_Cmds(ProtoCmds cmd);
uintptr_t Hitec_Cmds(ProtoCmds cmd);
uintptr_t E010_Cmds(ProtoCmds cmd);
uintptr_t V202_Cmds(ProtoCmds cmd);
uintptr_t SLT_Cmds(ProtoCmds cmd);
uintptr_t HiSky_Cmds(ProtoCmds cmd);
uintptr_t YD717_Cmds(ProtoCmds cmd);
uintptr_t SYMAX_Cmds(ProtoCmds cmd);
uintptr_t CFlie_Cmds(ProtoCmds cmd);
uintptr_t H377_Cmds(ProtoCmds cmd);
uintptr_t HM830_Cmds(ProtoCmds cmd);
uintptr_t KN_Cmds(ProtoCmds cmd);
uintptr_t ESKY150_Cmds(ProtoCmds cmd);
uintptr_t ESKY_Cmds(ProtoCmds cmd);
uintptr_t BlueFly_Cmds(ProtoCmds cmd);
uintptr_t CX10_Cmds(ProtoCmds cmd);
uintptr_t CG023_Cmds(ProtoCmds cmd);
uintptr_t HonTai_Cmds(ProtoCmds cmd);
uintptr_t FY326_Cmds(ProtoCmds cmd);
uintptr_t Bayang_Cmds(ProtoCmds cmd);
uintptr_t H8_3D_Cmds(ProtoCmds cmd);
uintptr_t MJXq_Cmds(ProtoCmds cmd);
uintptr_t MT99XX_Cmds(ProtoCmds cmd);
uintptr_t ASSAN_Cmds(ProtoCmds cmd);
uintptr_t FQ777_Cmds(ProtoCmds cmd);
uintptr_t INAV_Cmds(ProtoCmds cmd);
uintptr_t Q303_Cmds(ProtoCmds cmd);
uintptr_t GW008_Cmds(ProtoCmds cmd);
uintptr_t DM002_Cmds(ProtoCmds cmd);
uintptr_t BUGS3MINI_Cmds(ProtoCmds cmd);
uintptr_t E012_Cmds(ProtoCmds cmd);
uintptr_t E015_Cmds(ProtoCmds cmd);
uintptr_t NCC1701_Cmds(ProtoCmds cmd);
uintptr_t V911S_Cmds(ProtoCmds cmd);
uintptr_t GD00X_Cmds(ProtoCmds cmd);
uintptr_t LOLI_Cmds(ProtoCmds cmd);
uintptr_t E016H_Cmds(ProtoCmds cmd);
uintptr_t V761_Cmds(ProtoCmds cmd);
uintptr_t PPMOUT_Cmds(ProtoCmds cmd);
uintptr_t USBHID_Cmds(ProtoCmds cmd);

// The command function of a protocol number; null for protocol 0 and unknown numbers.
ProtoCmdFunc PROTOCOL_CmdsOf(unsigned protocol);

// What the table's row of the model's protocol answers to the queries (autobind, channel counts,
// current id, options with their repairs, telemetry state and type); 0 for other commands. Every
// command function passes on to it what it does not answer from its own run-time state.
uintptr_t PROTOCOL_RowAnswer(ProtoCmds cmd);
// Whether the row of the model's protocol says it answers deinit and reset.
bool PROTOCOL_RowResets(void);
// The model's options put right as the row of its protocol says (what asking for the option
// table does); protocols that also put them right when they start call it from their init.
void PROTOCOL_RepairOptions(void);

// The command function of a protocol whose own commands are starting (init, or bind: init(true))
// and stopping on its chip (PROTOCOL_ResetChip); every other command is its row's answer.
uintptr_t PROTOCOL_ChipCmds(ProtoCmds cmd, void (*init)(bool bind), int (*chip_reset)(void));
