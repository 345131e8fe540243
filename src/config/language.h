// Translations of the built-in texts, loaded from the "lang" files of the card's language folder.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr int LANG_STRINGS_SIZE = 8192;  // bytes of translations, terminators included
constexpr int LANG_MAX_STRINGS = 429;    // translations per language
constexpr uint16_t LANG_END = 0xFFFF;    // offset of the end entry; in the first entry: translation off

struct LangEntry {
    uint16_t hash;
    uint16_t offset;  // into the translation store
};
static_assert(sizeof(LangEntry) == 4, "lookup entries are two 16-bit words");

// Marks a text that is translated where it is shown rather than where it is written (the names of
// a table, a dialog's text handed on): the language tool lists these with the texts given to _tr.
#define _tr_noop(text) text

// The translation of text, or text itself when there is none or translation is off.
const char *_tr(const char *text);
// The translation of a printf format, or the format itself when the translation's conversions
// differ from it: a bad language file must not make a print read arguments it was not given.
const char *_tr_format(const char *format);
// Loads language n (1.. = the n-th "lang" file of the folder, 0 = the built-in English). The
// transmitter's language number becomes n, or 0 when the file is missing.
void CONFIG_ReadLang(uint8_t n);
// Off (0) makes _tr return the English texts; on (non-zero) restores what was there before. Pairs
// may nest; an "on" without a matching "off" changes nothing.
void CONFIG_EnableLanguage(int on);
// Name (cut to 12 characters) of the n-th "lang" file (n from 1) into name[13]; 0 when there is none.
int CONFIG_LanguageFile(uint8_t n, char *name);
// Number of "lang" files in the language folder.
int CONFIG_LanguageCount(void);
// Called with every text given to _tr (and so to _tr_format), translated or not: the checks of the
// language files against the running firmware. Null stops it.
void CONFIG_SetLanguageObserver(void (*observer)(const char *text, void *context), void *context);

// In place: turns the escapes backslash-n and backslash-t into a line break and a tab and ends
// the line at its first carriage return or line feed. Returns the resulting length.
size_t fix_crlf(char *line);
// 32-bit FNV-1 of text folded to 16 bits: the key translations are looked up by.
uint16_t fnv_16_str(const char *text);
