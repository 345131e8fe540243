// Checks a language file of the card against the texts the firmware translates, with the firmware's
// own language reader, hash and text measuring.
//
// Besides the firmware's own lines (the language's name, then ":ENGLISH" lines each followed by
// its translation), a file may hold lines "=ENGLISH": texts it shows in English on purpose (they
// read the same in the language, or the store has no room for them). The firmware ignores such
// lines as it ignores every other line; the check counts them as covered, so that a text the file
// neither translates nor names is reported as missing.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "lang_sources.h"

struct LangFinding {
    int line;  // 0: the file as a whole
    std::string message;
};

struct LangReport {
    std::string name;  // the language's name, as the chooser lists it
    int pairs = 0;     // translation pairs
    int bytes = 0;     // of the translation store they take (translations and their terminators)
    std::vector<std::string> in_english;  // program texts the file shows in English ("=" lines)
    std::vector<LangFinding> errors;
    std::vector<LangFinding> notes;  // harmless but worth a look
};

// A pair of the file as the firmware reads it.
struct LangPair {
    std::string english, translation;  // escapes resolved
    int line;                          // of the ":" line
};

class LangChecker {
public:
    // Reads the theme (media/config.ini and its fonts) of the card directory card_dir.
    explicit LangChecker(const std::string &card_dir);
    // Problems of the theme itself (no fonts): every check fails on them.
    const std::vector<std::string> &theme_problems() const { return theme_problems_; }

    // Checks the content of a language file whose name on the card is file_name.
    LangReport check(const std::string &file_name, const std::string &content, const SourceScan &scan) const;

private:
    // Width in pixels of the widest line of text in font id (the firmware's measure: each glyph
    // with its 1-pixel gap), in the card's folder.
    int width(const std::string &text, uint8_t font) const;
    struct Font {
        std::string name;
        uint8_t id;
    };
    void check_text(const std::string &text, const std::string &english, int line, LangReport *report) const;
    void check_loaded(const std::string &content, const std::vector<LangPair> &kept, LangReport *report) const;

    std::string card_;
    std::vector<Font> glyph_fonts_;  // every font of the theme: each character must exist in all
    std::vector<Font> word_fonts_;   // the fonts of the label kinds that show translated words
    std::vector<std::string> theme_problems_;
};

// The printf conversions of a text in order ("%d", "%-3s"; "%%" is none).
std::vector<std::string> LangConversions(const std::string &text);
