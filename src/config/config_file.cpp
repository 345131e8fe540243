/*
 * Gives the configuration readers and writers their common steps: moving a number between text and
 * a record field, saving a file through a callback, judging a parse result and walking a folder.
 * Failures to save or to read cleanly are reported to the pilot here, so callers only act on the
 * returned value.
 */
#include "config/config_file.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "config/language.h"
#include "core/misc.h"
#include "core/printf.h"
#include "host/fs.h"
#include "pages/dialogs.h"

uint32_t CONFIG_GetField(const void *record, uint16_t offset, uint8_t width) {
    const uint8_t *p = static_cast<const uint8_t *>(record) + offset;
    switch (width) {
    case 1: return *p;
    case 2: {
        uint16_t v;
        // Copied bytewise because the offset need not be aligned for the type.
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
    // Every width other than 1 or 2 is taken as 4 bytes, as in CONFIG_GetField.
    default: memcpy(p, &value, sizeof value); break;
    }
}

int64_t CONFIG_Number(const char *value, int base) { return strtoll(value, nullptr, base); }

bool CONFIG_ReadNumber(const char *value, int64_t lo, int64_t hi, int64_t *out, int base) {
    const int64_t v = CONFIG_Number(value, base);
    // On refusal *out keeps its old value. With lo 0 and hi 255, "300" and "-1" are both refused,
    // and so is a number beyond 64 bits, which arrives here as the end of the range.
    if (v < lo || v > hi) return false;
    if (out) *out = v;
    return true;
}

int CONFIG_WriteFile(const char *path, void (*write)(FILE *f), bool keep_old) {
    FILE *f = FS_OpenForWrite(path, keep_old);
    if (!f) {
        PAGE_ReportProblem("Cannot save %s: %s", path, FS_LastError());
        return 0;
    }
    // The file holds the untranslated names, whatever language is on screen.
    CONFIG_EnableLanguage(0);
    write(f);
    CONFIG_EnableLanguage(1);
    // Translation is back on by now, so it stays on whether or not the commit succeeds.
    const int result = FS_CommitWrite(f);
    if (!result) PAGE_ReportProblem("Cannot save %s: %s", path, FS_LastError());
    if (result == FS_SAVED_KEPT_OLD) PAGE_ReportProblem("Saved %s; the old file is now %s.bad", path, path);
    return result ? 1 : 0;
}

bool CONFIG_ReadCleanly(const char *path, int parse_result) {
    if (parse_result > 0) {
        PAGE_ReportProblem("%s did not read cleanly (line %d); saving keeps it as %s.bad", path, parse_result, path);
        return false;
    }
    if (parse_result < 0) {
        // A negative result alone does not tell a missing file, which is fine, from one that
        // cannot be read.
        if (!FS_Exists(path)) return true;
        PAGE_ReportProblem("%s did not read cleanly (cannot be read); saving keeps it as %s.bad", path, path);
        return false;
    }
    // An empty file has no bad line to report, so a result of 0 is checked by trying to read one
    // byte.
    FILE *f = FS_Open(path, "rb");
    const bool empty = f && fgetc(f) == EOF;
    if (f) fclose(f);
    if (empty) PAGE_ReportProblem("%s did not read cleanly (empty); saving keeps it as %s.bad", path, path);
    return !empty;
}

int CONFIG_ListFiles(const char *dir, const char *suffix, bool (*each)(const char *name, void *data), void *data) {
    constexpr int NAME_SIZE = 13, PATH_SIZE = 64;  // a listed name: 12 characters and the terminator
    if (!FS_OpenDir(dir)) return 0;
    const size_t slen = strlen(suffix);
    char name[NAME_SIZE], path[PATH_SIZE];
    int offered = 0;
    while (FS_ReadDir(name)) {
        const size_t len = strlen(name);
        // A name that is nothing but the suffix is skipped too.
        if (len <= slen || strcasecmp(name + len - slen, suffix) != 0) continue;
        if (tfp_snprintf(path, PATH_SIZE, "%s/%s", dir, name) >= PATH_SIZE - 1 || !fexists(path)) continue;
        // Counted before the call, so the entry on which each stops the listing is included.
        offered++;
        if (!each(name, data)) break;
    }
    FS_CloseDir();
    return offered;
}
