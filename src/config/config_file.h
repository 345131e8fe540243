// What the configuration files share: numeric fields of a record reached by offset and width,
// and writing a file whole, with the untranslated names.
#pragma once

#include <stdint.h>
#include <stdio.h>

// The field of 1, 2 or 4 bytes at offset in record, zero-extended.
uint32_t CONFIG_GetField(const void *record, uint16_t offset, uint8_t width);
// Stores value in the field's width: values out of its range wrap.
void CONFIG_SetField(void *record, uint16_t offset, uint8_t width, uint32_t value);

// Writes path through write with translation off, replacing the old file only once the new one
// is complete. With keep_old (the old file did not read cleanly) the old file is first kept
// beside the new one as "<path>.bad". Returns 1 when saved; 0 when not, which the pilot is told.
int CONFIG_WriteFile(const char *path, void (*write)(FILE *f), bool keep_old);

// Whether a card file read cleanly, given the INI reader's result for it: every line accepted,
// or no file at all. A file that is there but cannot be read, is empty or has a bad line did not
// (a file the firmware writes is never so): the pilot is told, and the caller keeps the file
// when it replaces it.
bool CONFIG_ReadCleanly(const char *path, int parse_result);
