#include "config/config_file.h"

#include <string.h>

#include "config/language.h"
#include "host/fs.h"

uint32_t CONFIG_GetField(const void *record, uint16_t offset, uint8_t width) {
    const uint8_t *p = static_cast<const uint8_t *>(record) + offset;
    switch (width) {
    case 1: return *p;
    case 2: {
        uint16_t v;
        memcpy(&v, p, sizeof v);
        return v;
    }
    default: {
        uint32_t v;
        memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

void CONFIG_SetField(void *record, uint16_t offset, uint8_t width, uint32_t value) {
    uint8_t *p = static_cast<uint8_t *>(record) + offset;
    switch (width) {
    case 1: *p = static_cast<uint8_t>(value); break;
    case 2: {
        const uint16_t v = static_cast<uint16_t>(value);
        memcpy(p, &v, sizeof v);
        break;
    }
    default: memcpy(p, &value, sizeof value); break;
    }
}

int CONFIG_WriteFile(const char *path, void (*write)(FILE *f)) {
    FILE *f = FS_OpenForWrite(path);
    if (!f) return 0;
    // The file holds the untranslated names, whatever language is on screen.
    CONFIG_EnableLanguage(0);
    write(f);
    CONFIG_EnableLanguage(1);
    return FS_CommitWrite(f);
}
