// Power key, buttons and the main loop's wait.
#pragma once

#include <stdint.h>

uint32_t ScanButtons(void);
// Whether the power key was pressed; it stays pressed until PWR_CancelPowerSwitch.
int PWR_CheckPowerSwitch(void);
// The power request is withdrawn: the transmitter stays on.
void PWR_CancelPowerSwitch(void);
[[noreturn]] void PWR_Shutdown(void);
void PWR_Sleep(void);
void PWR_Init(void);
void PWR_JumpToProgrammer(void);
uint16_t PWR_ReadVoltage(void);
uint32_t ReadFlashID(void);
