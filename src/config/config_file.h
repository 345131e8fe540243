// What the configuration files share: numeric fields of a record reached by offset and width,
// numbers read without wrapping, writing a file whole (with the untranslated names), and telling
// whether a file read cleanly.
#pragma once

#include <stdint.h>
#include <stdio.h>

// The field of 1, 2 or 4 bytes at offset in record, zero-extended.
uint32_t CONFIG_GetField(const void *record, uint16_t offset, uint8_t width);
// Stores value in the field's width; the caller has checked that it fits (CONFIG_ReadNumber).
void CONFIG_SetField(void *record, uint16_t offset, uint8_t width, uint32_t value);
// The largest value of an unsigned field of 1, 2 or 4 bytes.
constexpr int64_t CONFIG_FieldMax(uint8_t width) { return (int64_t{1} << (8 * width)) - 1; }

// A number as the C library reads it: leading blanks, an optional sign, digits in base 10 or 16
// (with an optional "0x"); text without digits gives 0. Beyond 64 bits it stays at the end of
// the range instead of wrapping.
int64_t CONFIG_Number(const char *value, int base = 10);
// Whether value is a number within lo..hi, which then goes to *out (when given). Every numeric
// key is read through here: a number out of its field's range is refused, never wrapped into it.
bool CONFIG_ReadNumber(const char *value, int64_t lo, int64_t hi, int64_t *out, int base = 10);

// Writes path through write with translation off, replacing the old file only once the new one
// is complete. With keep_old (the old file did not read cleanly) the old file is first kept
// beside the new one as "<path>.bad". Returns 1 when saved; 0 when not, which the pilot is told.
int CONFIG_WriteFile(const char *path, void (*write)(FILE *f), bool keep_old);

// Whether a card file read cleanly, given the INI reader's result for it: every line accepted,
// or no file at all. A file that is there but cannot be read, is empty or has a bad line did not
// (a file the firmware writes is never so): the pilot is told, and the caller keeps the file
// when it replaces it.
bool CONFIG_ReadCleanly(const char *path, int parse_result);

// Offers each regular file of folder dir whose name ends in suffix (letters without regard to
// case) to each(name, data), in listing order, until it returns false; names are cut to 12
// characters as listings give them (a cut name that names no file is not offered). Returns how
// many were offered. each must not list a folder itself (one listing is open at a time).
int CONFIG_ListFiles(const char *dir, const char *suffix, bool (*each)(const char *name, void *data), void *data);
