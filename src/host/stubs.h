// The host's stand-ins for the transmitter's peripherals: radio bus, pins, identity and devices.
#pragma once

#include <stdint.h>

// A processor pin: port code and pin value (bit mask), or a line of the module switch.
struct mcu_pin {
    uint32_t port;
    uint32_t pin;
};

enum : uint32_t {
    PORT_A = 0xaaaaaaaa,
    PORT_B = 0xbbbbbbbb,
    PORT_C = 0xcccccccc,
    PORT_D = 0xdddddddd,
    PORT_E = 0xeeeeeeee,
    PORT_G = 0xabcdefab,
    PORT_SWITCH = 0xffffffff,  // a line of the module switch
};

// Radio bus: loop-back, every byte comes back as it was sent.
uint8_t PROTOSPI_xfer(uint8_t byte);
uint8_t PROTOSPI_read3wire(void);
// Chip select of a radio module (1 = selected); the board layer behind PROTO_CS_LO/HI.
void PROTOSPI_cs(int module, int selected);
void SPI_ProtoInit(void);
void SPI_AVRProgramInit(void);
int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low);
int SPI_ProtoGetPinConfig(int module, int state);
int A7105_Reset(void);
int CC2500_Reset(void);
int CYRF_Reset(void);
void MCU_InitModules(void);
int MCU_SetPin(mcu_pin *pin, const char *text);
const char *MCU_GetPinName(char *buf, const mcu_pin *pin);
void PWM_Initialize(void);
void PWM_Stop(void);
// Plays the pulse list (widths in microseconds up to a terminating 0, each after a notch of
// low_time): here it only goes to the backend's observer (HOST_OnPpm).
void PPM_Enable(unsigned low_time, volatile uint16_t *pulses);
void PPMin_Start(void);
void PPMin_Stop(void);
void PPMin_TIM_Init(void);

// Identity.
int MCU_SerialNumber(uint8_t *buf, int len);
char *TxName(char *buf, int len);

// Display and peripherals, all without effect in this host (the joystick report of HID_Write goes
// to the backend's observer, HOST_OnHidReport, and counts as sent).
void BACKLIGHT_Init(void);
void BACKLIGHT_Brightness(unsigned level);
void LCD_Contrast(unsigned level);
void VIBRATINGMOTOR_Init(void);
void VIBRATINGMOTOR_Start(void);
void VIBRATINGMOTOR_Stop(void);
void VIDEO_SetChannel(int channel);
void VIDEO_Enable(int on);
void VIDEO_Brightness(int brightness);
void VIDEO_Contrast(int contrast);
void VIDEO_SetStandard(int standard);
int VIDEO_GetStandard(void);
void USB_Enable(unsigned type, unsigned use_interrupt);
void USB_Disable(void);
void HID_Enable(void);
void HID_Disable(void);
int HID_Write(const int8_t *data, uint8_t len);
void UART_Initialize(void);
void Initialize_ButtonMatrix(void);
void SPIFlash_Init(void);
uint32_t SPIFlash_ReadID(void);
void SPI_FlashBlockWriteEnable(unsigned on);
void SPITouch_Init(void);
void _usleep(uint32_t us);
