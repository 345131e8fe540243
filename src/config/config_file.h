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
// is complete; 0 when it cannot be written.
int CONFIG_WriteFile(const char *path, void (*write)(FILE *f));
