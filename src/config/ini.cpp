/*
 * Reads INI text line by line and hands each name and value to a callback together with the
 * section last seen. Each line is cut up in place in one stack buffer. A rejected line ends the
 * reading only when the callback returns -1, so later lines may still be applied after an error;
 * the first bad line's number is the result.
 */
#include "config/ini.h"

#include <ctype.h>
#include <string.h>

#include "config/language.h"
#include "core/misc.h"
#include "host/fs.h"

namespace {
constexpr int MAX_LINE = 200;
constexpr int MAX_SECTION = 50;
constexpr int MAX_NAME = 50;
// No configuration file comes near this; a file that does not end is read no further.
constexpr int MAX_LINES = 65536;

char *rstrip(char *s) {
    // The test against s comes before the step back, so an empty or all-blank string stops at its
    // start.
    char *p = s + strlen(s);
    while (p > s && isspace(static_cast<unsigned char>(*--p))) *p = 0;
    return s;
}

char *lskip(const char *s) {
    while (*s && isspace(static_cast<unsigned char>(*s))) s++;
    return const_cast<char *>(s);
}

// The first c, or the first ';' that directly follows white space, or the terminator.
char *find_char_or_comment(const char *s, char c) {
    bool was_space = false;
    while (*s && *s != c && !(was_space && *s == ';')) {
        was_space = isspace(static_cast<unsigned char>(*s));
        s++;
    }
    return const_cast<char *>(s);
}
}  // namespace

int ini_parse_file(FILE *file, ini_handler handler, void *user) {
    char line[MAX_LINE];
    char section[MAX_SECTION] = "";
    char prev_name[MAX_NAME] = "";
    int lineno = 0;
    int error = 0;

    while (fgets(line, sizeof line, file)) {
        if (++lineno > MAX_LINES) {
            if (!error) error = lineno;
            break;
        }
        char *start = line;
        if (lineno == 1 && static_cast<unsigned char>(start[0]) == 0xEF && static_cast<unsigned char>(start[1]) == 0xBB &&
            static_cast<unsigned char>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));

        int result = 1;
        if (*start == ';' || *start == '#') {
            continue;
        } else if (*start == '[') {
            char *end = find_char_or_comment(start + 1, ']');
            if (*end == ']') {
                *end = 0;
                strlcpy(section, start + 1, sizeof section);
                prev_name[0] = 0;
            } else {
                result = 0;
            }
        } else if (*start) {
            char *end = find_char_or_comment(start, '=');
            // The colon counts only when no '=' comes before a comment: "a:b=c" gives the name
            // "a:b" and the value "c".
            if (*end != '=') end = find_char_or_comment(start, ':');
            if (*end == '=' || *end == ':') {
                *end = 0;
                char *name = rstrip(start);
                char *value = lskip(end + 1);
                // Searching for 0 stops only at a comment or the end, so "a;b ; note" keeps "a;b"
                // once the trailing space is trimmed.
                char *comment = find_char_or_comment(value, 0);
                *comment = 0;
                rstrip(value);
                strlcpy(prev_name, name, sizeof prev_name);
                // The three strings live in this function's buffers and change with later lines; a
                // handler must copy what it keeps.
                result = handler(user, section, name, value);
            } else {
                result = 0;
            }
        }
        if (result != 1 && !error) error = lineno;
        if (result == -1) break;
    }
    return error;
}

int ini_parse(const char *path, ini_handler handler, void *user) {
    FILE *file = FS_Open(path, "r");
    // Line numbers start at 1, so -1 cannot be mistaken for one.
    if (!file) return -1;
    const int error = ini_parse_file(file, handler, user);
    fclose(file);
    return error;
}

int CONFIG_IniParse(const char *path, ini_handler handler, void *user) {
    // Switching off nests by count, so a return added between these two calls would leave
    // translation off.
    CONFIG_EnableLanguage(0);
    const int result = ini_parse(path, handler, user);
    CONFIG_EnableLanguage(1);
    return result;
}
