// The firmware's formatted printing: %d %u %x %X %c %s %%, optional 0 flag and width, l ignored.
#pragma once

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

typedef void (*putcf)(void *context, char c);

// Limit value meaning "no limit".
constexpr int32_t TFP_NO_LIMIT = INT32_MIN;

// Formats into the sink; with a limit, characters are written only while count + 1 < limit.
// Returns the number of characters written.
int32_t tfp_format(void *context, putcf putf, int32_t limit, const char *fmt, va_list va);
int tfp_sprintf(char *buf, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int tfp_snprintf(char *buf, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// tfp_snprintf with the arguments as a list; buf is terminated even when nothing is written.
int tfp_vsnprintf(char *buf, int size, const char *fmt, va_list va);
int tfp_fprintf(FILE *file, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
