// The texts the firmware translates, read from its C++ sources: every string literal in the
// argument of _tr, _tr_format or _tr_noop (the marker of texts kept in tables and translated where
// they are shown). Adjacent literals are one text, as the compiler joins them; the two texts of
// `_tr(on ? "On" : "Off")` are two texts. Comments, character literals and raw strings are read
// as C++ reads them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct SourceText {
    std::string text;   // the bytes the firmware passes (escapes resolved)
    std::string where;  // the first place it is written, "FILE:LINE"
    bool format;        // given to _tr_format somewhere: a printf format
};

struct SourceScan {
    std::vector<SourceText> texts;      // in order of first appearance, each text once
    std::vector<std::string> problems;  // "FILE:LINE: what": texts a language file cannot hold, files that cannot be read
    const SourceText *find(const std::string &text) const;
};

// Adds the texts of one source file's content, named name in places.
void ScanSource(const std::string &content, const std::string &name, SourceScan *scan);
// The texts of every .cpp and .h file under dir, files in path order; places are relative to the
// parent of dir (so "src/pages/menus.cpp:12" for dir "src").
SourceScan ScanSources(const std::string &dir);
// Adds the texts of a card that the firmware translates where it shows them: the name of each
// template in template/ (its "template" key before the first section, else its "name"), which
// the template list shows. Places are card-relative ("template/plane.ini:1").
void ScanCardTexts(const std::string &card_dir, SourceScan *scan);

// A text as a language file writes it: line breaks and tabs as backslash-n and backslash-t.
std::string LangEscape(const std::string &text);
// The UTF-8 bytes of a code point.
std::string Utf8(uint32_t code);
