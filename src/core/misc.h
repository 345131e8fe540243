// Small shared routines: CRC-32, UTF-8, strings, the LFSR generator, file test and waits.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/printf.h"

constexpr int TEMPSTRING_LEN = 400;
// Scratch text shared by the screens' string callbacks.
extern char tempstring[TEMPSTRING_LEN + 1];

constexpr uint32_t LFSR_FEEDBACK = 0x80200003;
constexpr int LFSR_INTAP = 31;
extern uint32_t rand_seed;

uint32_t Crc(const void *buf, size_t len);
const char *utf8_to_u32(const char *str, uint32_t *code);
size_t strlcpy(char *dst, const char *src, size_t size);
void tempstring_cpy(const char *src);
int exact_atoi(const char *str);
void update_lfsr(uint32_t *state, uint8_t byte);
uint32_t rand32_r(uint32_t *state, uint8_t byte);
uint32_t rand32(void);
int fexists(const char *path);
void wait_press(void);
void wait_release(void);
void Delay(uint32_t count);
void USB_Connect(void);
