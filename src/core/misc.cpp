/*
 * Gathers unrelated helpers that the rest of the program calls directly; two globals tie some of
 * them together. tempstring_cpy writes the shared text buffer, and rand32 reaches rand_seed
 * through rand32_r and update_lfsr, so each such call changes the next result. The button waits
 * poll until the wanted state or the power switch, which leads to PWR_Shutdown.
 */
#include "core/misc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/clock.h"
#include "host/fs.h"
#include "host/power.h"
#include "host/stubs.h"

char tempstring[TEMPSTRING_LEN + 1];
uint32_t rand_seed = 0xb2c54a2f;

// Bitwise CRC-32, low bit first: 0u - (crc & 1) is all ones when the low bit is set, so the
// polynomial is applied without a branch. Empty input gives 0.
uint32_t Crc(const void *buf, size_t len) {
    const uint8_t *p = static_cast<const uint8_t *>(buf);
    uint32_t crc = 0xffffffff;
    for (size_t i = 0; i < len; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// Returns the position after the character, or null with *code untouched when the first byte
// cannot start one. Bytes C3 A9 give c = 3, then 3 << 6 | 0x29 = 0xE9.
const char *utf8_to_u32(const char *str, uint32_t *code) {
    const uint8_t b0 = static_cast<uint8_t>(str[0]);
    int extra;
    uint32_t c;
    if (b0 < 0x80) {
        *code = b0;
        return str + 1;
    } else if ((b0 & 0xe0) == 0xc0) {
        extra = 1;
        c = b0 & 0x1f;
    } else if ((b0 & 0xf0) == 0xe0) {
        extra = 2;
        c = b0 & 0x0f;
    } else if ((b0 & 0xf8) == 0xf0) {
        extra = 3;
        c = b0 & 0x07;
    } else if ((b0 & 0xfc) == 0xf8) {
        extra = 4;
        c = b0 & 0x03;
    } else if ((b0 & 0xfe) == 0xfc) {
        extra = 5;
        c = b0 & 0x01;
    } else {
        return nullptr;
    }
    const char *p = str + 1;
    for (int i = 0; i < extra; i++) {
        // A string cut short inside a sequence ends at its terminator rather than past it.
        if (!*p) {
            *code = c;
            return p;
        }
        c = (c << 6) | (static_cast<uint8_t>(*p++) & 0x3f);
    }
    *code = c;
    return p;
}

// Returns the full source length, so a result of size or more means the copy was cut.
size_t strlcpy(char *dst, const char *src, size_t size) {
    const size_t len = strlen(src);
    if (size) {
        const size_t n = len < size - 1 ? len : size - 1;
        memcpy(dst, src, n);
        dst[n] = 0;
    }
    return len;
}

void tempstring_cpy(const char *src) { strlcpy(tempstring, src, TEMPSTRING_LEN); }

// The whole string must be a number: "12a" gives 0, not 12.
int exact_atoi(const char *str) {
    char *end;
    const long v = strtol(str, &end, 10);
    return *end ? 0 : static_cast<int>(v);
}

void update_lfsr(uint32_t *state, uint8_t byte) {
    uint32_t s = *state;
    for (int i = 0; i < 8; i++) {
        const uint32_t bit = (byte >> i) & 1;
        s = (s >> 1) ^ ((s & 1) ? LFSR_FEEDBACK : 0) ^ ~(bit << LFSR_INTAP);
    }
    *state = s;
}

// A null state selects the shared rand_seed.
uint32_t rand32_r(uint32_t *state, uint8_t byte) {
    uint32_t *s = state ? state : &rand_seed;
    update_lfsr(s, byte);
    return *s;
}

uint32_t rand32(void) { return rand32_r(nullptr, 0); }

int fexists(const char *path) {
    FILE *f = FS_Open(path, "rb");
    if (!f) return 0;
    fclose(f);
    return 1;
}

namespace {
constexpr uint32_t BUTTON_ENTER_BIT = 1u << 12;

void wait_press_release(uint32_t target) {
    do {
        CLOCK_ResetWatchdog();
        if ((ScanButtons() & BUTTON_ENTER_BIT) == target) return;
        CLOCK_BusyWait();
    } while (!PWR_CheckPowerSwitch());
    PWR_Shutdown();
}
}  // namespace

void wait_press(void) { wait_press_release(BUTTON_ENTER_BIT); }
void wait_release(void) { wait_press_release(0); }

void Delay(uint32_t count) {
    volatile uint32_t c = count;
    while (c) c = c - 1;
}

void USB_Connect(void) {
    USB_Enable(1, 1);
    // Sleep in the toolkit between looks at the power key rather than spinning.
    while (!PWR_CheckPowerSwitch()) PWR_Sleep();
    PWR_Shutdown();
}
