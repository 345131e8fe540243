#include "config/language.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "config/tx.h"
#include "core/misc.h"
#include "host/clock.h"
#include "host/fs.h"

namespace {
constexpr int LINE_LEN = 300;
constexpr int LANG_MAX_LINES = 65536;  // far more than any language file holds
constexpr char LANG_DIR[] = "language";
constexpr char LANG_PREFIX[] = "lang";

char strings[LANG_STRINGS_SIZE];
LangEntry lookupmap[LANG_MAX_STRINGS + 1] = {{0, LANG_END}};
// First-entry offset saved while translation is switched off, and how deep the switching nests.
uint16_t disable;
uint8_t disable_depth;
void (*observer)(const char *text, void *context);
void *observer_context;

bool is_lang_file(const char *name) { return strncasecmp(name, LANG_PREFIX, sizeof LANG_PREFIX - 1) == 0; }

// Walks the folder's "lang" entries; stops at the n-th one (n > 0) and leaves its name in name.
// Returns how many were counted.
int walk_lang_files(uint8_t n, char *name) {
    if (!FS_OpenDir(LANG_DIR)) return 0;
    int count = 0;
    char entry[13];
    while (FS_ReadDir(entry)) {
        if (!is_lang_file(entry)) continue;
        if (++count == n) {
            strlcpy(name, entry, sizeof entry);
            break;
        }
    }
    FS_CloseDir();
    return count;
}

void load(FILE *file) {
    char line[LINE_LEN];
    uint16_t used = 0;
    int count = 0;
    bool first = true;
    // Every line read counts, so that a file that does not end is read no further.
    for (int lines = 0; lines < LANG_MAX_LINES && fgets(line, sizeof line, file); lines++) {
        char *text = line;
        // A byte-order mark belongs to the file, not to its first line.
        if (first && strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
        first = false;
        if (text[0] != ':') continue;
        CLOCK_ResetWatchdog();
        if (count == LANG_MAX_STRINGS) break;
        fix_crlf(text + 1);
        const uint16_t hash = fnv_16_str(text + 1);
        if (++lines == LANG_MAX_LINES || !fgets(line, sizeof line, file)) break;
        const size_t len = fix_crlf(line);
        if (used + len + 1 > LANG_STRINGS_SIZE) break;
        memcpy(strings + used, line, len + 1);
        lookupmap[count++] = {hash, used};
        used = static_cast<uint16_t>(used + len + 1);
    }
    lookupmap[count] = {0, LANG_END};
}
}  // namespace

uint16_t fnv_16_str(const char *text) {
    uint32_t h = 0x811c9dc5;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        h *= 16777619u;
        h ^= *p;
    }
    return static_cast<uint16_t>((h & 0xFFFF) ^ (h >> 16));
}

size_t fix_crlf(char *line) {
    for (char *p = line; *p; p++) {
        if (*p == '\r' || *p == '\n') {
            *p = 0;
            break;
        }
        if (p[0] == '\\' && (p[1] == 'n' || p[1] == 't')) {
            *p = p[1] == 'n' ? '\n' : '\t';
            memmove(p + 1, p + 2, strlen(p + 2) + 1);
        }
    }
    return strlen(line);
}

const char *_tr(const char *text) {
    if (observer) observer(text, observer_context);
    if (lookupmap[0].offset == LANG_END) return text;
    const uint16_t hash = fnv_16_str(text);
    for (const LangEntry &e : lookupmap) {
        if (e.offset == LANG_END) break;
        if (e.hash == hash) return strings + e.offset;
    }
    return text;
}

namespace {
// The next conversion of a printf format after *p (its letter, "%%" skipped), moving *p past it;
// 0 at the end.
char next_conversion(const char **p) {
    for (const char *s = *p; *s; s++) {
        if (*s != '%') continue;
        s++;
        while (*s && strchr("-+ #0123456789.l", *s)) s++;
        if (!*s) break;
        if (*s == '%') continue;
        *p = s + 1;
        return *s;
    }
    *p = "";
    return 0;
}
}  // namespace

const char *_tr_format(const char *format) {
    const char *translated = _tr(format);
    const char *a = format, *b = translated;
    for (;;) {
        const char ca = next_conversion(&a), cb = next_conversion(&b);
        if (ca != cb) return format;
        if (!ca) return translated;
    }
}

void CONFIG_EnableLanguage(int on) {
    if (!on) {
        if (disable_depth++ == 0) {
            disable = lookupmap[0].offset;
            lookupmap[0].offset = LANG_END;
        }
    } else if (disable_depth && --disable_depth == 0) {
        lookupmap[0].offset = disable;
    }
}

void CONFIG_ReadLang(uint8_t n) {
    lookupmap[0] = {0, LANG_END};
    Transmitter.language = 0;
    if (n != 0) {
        char name[13];
        char path[sizeof LANG_DIR + sizeof name];
        if (walk_lang_files(n, name) == n) {
            tfp_snprintf(path, sizeof path, "%s/%s", LANG_DIR, name);
            if (FILE *file = FS_Open(path, "r")) {
                load(file);
                fclose(file);
                Transmitter.language = n;
            }
        }
    }
    // Loaded while switched off (in the middle of a file write): the new table shows once the
    // write switches translation back on.
    if (disable_depth) {
        disable = lookupmap[0].offset;
        lookupmap[0].offset = LANG_END;
    }
}

int CONFIG_LanguageFile(uint8_t n, char *name) { return n && walk_lang_files(n, name) == n ? 1 : 0; }

int CONFIG_LanguageCount(void) { return walk_lang_files(0, nullptr); }

void CONFIG_SetLanguageObserver(void (*observer_fn)(const char *text, void *context), void *context) {
    observer = observer_fn;
    observer_context = context;
}
