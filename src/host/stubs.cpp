/*
 * Stands in for the transmitter's hardware when the firmware runs on a host. Bus bytes, chip
 * selects, PPM pulse lists and HID reports are passed straight to HOST_ observer functions, while
 * many device calls are empty or return a constant. A little state is kept in file-level
 * variables, so that HOST_ setters can change what the firmware reads (battery voltage, missing
 * chips) and HOST_ getters can show what it last wrote (backlight, flash write enable). Pin
 * parsing, pin naming and the serial number do real work on the Transmitter settings.
 */
#include "host/stubs.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "config/tx.h"
#include "core/misc.h"
#include "host/host.h"
#include "host/power.h"

namespace {
constexpr uint8_t default_serial[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr uint32_t SERIAL_SEED = 0x4b375a52;  // "K7ZR"

struct PortLetter {
    char letter;
    uint32_t port;
};
constexpr PortLetter ports[] = {
    {'A', PORT_A}, {'B', PORT_B}, {'C', PORT_C}, {'D', PORT_D}, {'E', PORT_E}, {'G', PORT_G},
};

uint16_t battery_mv = HOST_BATTERY_MV;
unsigned backlight_level;
unsigned flash_writable;

// Chips whose reset fails (HOST_SetChipMissing), one bit per module.
uint8_t missing_chips;
// The shift binds tighter than the mask, so this tests bit number module: with missing_chips
// 0b100, module 2 gives 0 and module 1 gives 1.
int chip_answers(int module) { return !(missing_chips >> module & 1); }

// Compares addresses, not contents: a copy of an enable pin with the same port and mask does not
// match. The loop relies on the module numbers from CYRF6936 to NRF24L01 being consecutive.
bool is_module_cs(const mcu_pin *pin) {
    for (int m = CYRF6936; m <= NRF24L01; m++)
        if (pin == &Transmitter.module_enable_pin[m]) return true;
    return false;
}
}  // namespace

uint8_t PROTOSPI_xfer(uint8_t byte) { return HOST_OnBusByte(byte); }
// The A7105's data line turned round: the byte clocked in (0 on the loop-back bus).
uint8_t PROTOSPI_read3wire(void) { return HOST_OnBusByte(0); }
void PROTOSPI_cs(int module, int selected) { HOST_OnBusSelect(module, selected); }
void SPI_ProtoInit(void) {}
void SPI_AVRProgramInit(void) {}
int SPI_ConfigSwitch(unsigned, unsigned) { return 1; }
int SPI_ProtoGetPinConfig(int, int) { return 0; }
int A7105_Reset(void) { return chip_answers(A7105); }
int CC2500_Reset(void) { return chip_answers(CC2500); }
int CYRF_Reset(void) { return chip_answers(CYRF6936); }
void HOST_SetChipMissing(int module, int missing) {
    if (module < 0 || module >= MULTIMOD) return;
    const uint8_t bit = static_cast<uint8_t>(1u << module);
    missing_chips = static_cast<uint8_t>(missing ? missing_chips | bit : missing_chips & ~bit);
}

void MCU_InitModules(void) {
    Transmitter.module_enable_pin[CYRF6936].port = PORT_B;
    Transmitter.module_enable_pin[CYRF6936].pin = 1u << 12;
    Transmitter.module_has_pa = 1;
}

// Returns 1 for "none", or for a valid pin when the target is one of the module enable pins. For
// another target the parsed value is still stored, although the result is 0; a number out of range
// leaves the pin unchanged.
int MCU_SetPin(mcu_pin *pin, const char *text) {
    if (strcasecmp(text, "none") == 0) {
        pin->port = 0;
        pin->pin = 0;
        return 1;
    }
    const char letter = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
    if (letter == 'F' || letter == 'S') {
        // Read in 64 bits, so that no value past 32 bits wraps into a valid one.
        const long long v = strtoll(text + 1, nullptr, 16);
        if (v < 0 || v > 0xFFFFFFFFll) return 0;
        pin->port = PORT_SWITCH;
        pin->pin = static_cast<uint32_t>(v);
        return is_module_cs(pin) ? 1 : 0;
    }
    for (const PortLetter &p : ports) {
        if (p.letter != letter) continue;
        // Decimal bit number, stored as a mask: "B12" gives PORT_B and 0x1000.
        const long long n = strtoll(text + 1, nullptr, 10);
        if (n < 0 || n > 15) return 0;
        pin->port = p.port;
        pin->pin = 1u << n;
        return is_module_cs(pin) ? 1 : 0;
    }
    return 0;
}

// Only a mask with exactly one of bits 0 to 15 set has a name: PORT_B with 0x1000 gives "B12". Use
// the returned pointer, since "None" is a literal and leaves buf untouched.
const char *MCU_GetPinName(char *buf, const mcu_pin *pin) {
    for (int n = 0; n < 16; n++) {
        if (pin->pin != (1u << n)) continue;
        if (pin->port == PORT_SWITCH) {
            tfp_sprintf(buf, "F%d", n);
            return buf;
        }
        for (const PortLetter &p : ports) {
            if (p.port == pin->port) {
                tfp_sprintf(buf, "%c%d", p.letter, n);
                return buf;
            }
        }
    }
    return "None";
}

void PWM_Initialize(void) {}
void PWM_Stop(void) {}
void PPM_Enable(unsigned low_time, volatile uint16_t *pulses) {
    if (!pulses) return;
    // The terminating 0 is not counted: {400, 800, 0} reports 2 pulses.
    int count = 0;
    while (pulses[count]) count++;
    HOST_OnPpm(low_time, pulses, count);
}
void PPMin_Start(void) {}
void PPMin_Stop(void) {}
void PPMin_TIM_Init(void) {}

int MCU_SerialNumber(uint8_t *buf, int len) {
    uint8_t serial[12];
    if (Transmitter.txid == 0) {
        memcpy(serial, default_serial, sizeof serial);
    } else {
        // The state starts from the same seed on every call, then takes in the four txid bytes,
        // lowest first, so that the serial depends on the txid and not on earlier calls.
        uint32_t state = SERIAL_SEED;
        for (int i = 0; i < 4; i++) rand32_r(&state, static_cast<uint8_t>(Transmitter.txid >> (8 * i)));
        rand32_r(&state, 0);
        for (int word = 0; word < 3; word++) {
            const uint32_t v = rand32_r(&state, 0);
            for (int i = 0; i < 4; i++) serial[word * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
    // At most 12 bytes are copied, and a zero or negative len copies nothing and returns 0.
    const int n = len < 12 ? len : 12;
    if (n > 0) memcpy(buf, serial, static_cast<size_t>(n));
    return n > 0 ? n : 0;
}

char *TxName(char *buf, int len) {
    const int size = len < 12 ? len : 12;
    if (size <= 0) return buf;
    const size_t n = strlcpy(buf, "K7ZR-Emu", static_cast<size_t>(size));
    // Points at the terminating 0 so that a caller can append. strlcpy returns the full source
    // length, 8, even when it truncates: len 12 gives buf + 8, len 5 stores "K7ZR" and gives buf +
    // 4.
    return buf + (n < static_cast<size_t>(size) ? n : static_cast<size_t>(size - 1));
}

void PWR_Init(void) {}
void PWR_JumpToProgrammer(void) {}
uint16_t PWR_ReadVoltage(void) { return battery_mv; }
void HOST_SetBatteryVoltage(uint16_t mv) { battery_mv = mv; }
uint32_t ReadFlashID(void) { return 0; }
void BACKLIGHT_Init(void) {}
void BACKLIGHT_Brightness(unsigned level) { backlight_level = level; }
unsigned HOST_Backlight(void) { return backlight_level; }
void LCD_Contrast(unsigned) {}
void VIBRATINGMOTOR_Init(void) {}
void VIBRATINGMOTOR_Start(void) {}
void VIBRATINGMOTOR_Stop(void) {}
void VIDEO_SetChannel(int) {}
void VIDEO_Enable(int) {}
void VIDEO_Brightness(int) {}
void VIDEO_Contrast(int) {}
void VIDEO_SetStandard(int) {}
int VIDEO_GetStandard(void) { return 254; }
void USB_Enable(unsigned, unsigned) {}
void USB_Disable(void) {}
void HID_Enable(void) {}
void HID_Disable(void) {}
int HID_Write(const int8_t *data, uint8_t len) {
    if (data) HOST_OnHidReport(data, len);
    return len;
}
void UART_Initialize(void) {}
void Initialize_ButtonMatrix(void) {}
void SPIFlash_Init(void) {}
uint32_t SPIFlash_ReadID(void) { return 0x12345678; }
void SPI_FlashBlockWriteEnable(unsigned on) { flash_writable = on; }
int HOST_FlashWritable(void) { return flash_writable != 0; }
void SPITouch_Init(void) {}

void _usleep(uint32_t us) { HOST_SleepUs(us); }
