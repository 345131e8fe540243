/*
 * Checks a translation file in two ways: against the texts found in the program, and against the
 * fonts and limits of the card it is meant for. The constructor collects the theme's fonts once;
 * check() then splits the file into pairs and "=" lines, tests each entry, works out which pairs
 * fit the firmware's store, and finally has the firmware load the same content to compare results.
 * Problems found by the constructor make check() return early. The firmware functions used here
 * work on process-wide state (working directory, selected font, loaded language), so two checks
 * must not run at the same time.
 */
#include "lang_check.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "core/misc.h"
#include "gfx/lcd_string.h"
#include "host/host.h"

namespace fs = std::filesystem;

namespace {
constexpr int READ_BUFFER = 300;                     // the firmware reads a language file line by line into this
// One byte of the buffer goes to the terminating zero, so 298 characters and a line feed just fit.
constexpr int MAX_LINE = READ_BUFFER - 1;            // characters of a line, its line end included
// "language.txt" has exactly 12 characters and fits.
constexpr int MAX_FILE_NAME = 12;                    // what the card's folder listing keeps of a name
constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";

// Label kinds whose text is a value or the model's own name, never a translated word.
constexpr LabelKind VALUE_KINDS[] = {LABEL_MODELNAME, LABEL_BIGBOX, LABEL_BIGBOXNEG, LABEL_BOLD, LABEL_BATTERY,
                                     LABEL_BATT_ALARM};

// Runs the firmware's file access in another directory (the firmware opens card files relative to
// the working directory), and comes back.
// A working directory that no longer exists is not come back to.
class InDirectory {
public:
    // The second call overwrites ec_, so entered() tells only whether dir was reached. A failure
    // to read the old directory shows up as an empty saved_ instead.
    explicit InDirectory(const fs::path &dir) : saved_(fs::current_path(ec_)) { fs::current_path(dir, ec_); }
    // Uses an error code of its own, so that a failed return does not throw out of the destructor.
    ~InDirectory() {
        std::error_code ec;
        if (!saved_.empty()) fs::current_path(saved_, ec);
    }
    // A copy would change the directory back a second time, at a moment nobody expects.
    InDirectory(const InDirectory &) = delete;
    InDirectory &operator=(const InDirectory &) = delete;
    bool entered() const { return !ec_; }

private:
    // Must stay declared before saved_: members are initialized in this order, and the initializer
    // of saved_ already writes to ec_.
    std::error_code ec_;
    fs::path saved_;
};

// Resolved against the working directory (which may be gone: then as given).
std::string absolute(const std::string &path) {
    // An absolute path keeps naming the same card even if the working directory differs between
    // construction and a later check().
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    return ec ? path : p.string();
}

std::string quoted(const std::string &text) { return "\"" + LangEscape(text) + "\""; }

// The firmware's own escape handling of a line: backslash-n and backslash-t, ended at a line end.
std::string fixed(const std::string &line) {
    // fix_crlf rewrites its argument in place, so it gets a writable, zero-terminated copy. The
    // result is read back up to its first zero byte.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    fix_crlf(buf.data());
    return buf.data();
}

std::string joined(const std::vector<std::string> &v) {
    std::string out;
    for (const std::string &s : v) out += (out.empty() ? "" : " ") + s;
    return out.empty() ? "none" : out;
}

struct Line {
    std::string text;  // without the line feed
    int number;
    // For "ab\r\n" the length is 4 while text is "ab\r": the carriage return stays in text and is
    // removed by those who use it.
    size_t length;  // with its line end, as the reader takes it
};

// Numbers lines from 1. "a\nbc" gives "a" with length 2 and "bc" with length 2, the last one
// having no line feed to count. A line feed at the very end adds no empty line, and empty content
// gives no lines at all.
std::vector<Line> split_lines(const std::string &content) {
    std::vector<Line> lines;
    size_t start = 0;
    int number = 1;
    while (start < content.size()) {
        const size_t nl = content.find('\n', start);
        const size_t end = nl == std::string::npos ? content.size() : nl;
        lines.push_back({content.substr(start, end - start), number++, (nl == std::string::npos ? end : nl + 1) - start});
        start = end + 1;
    }
    return lines;
}

// The code points of text, or false when it is not UTF-8 (the firmware's decoder would skip or
// guess at such bytes).
bool decode(const std::string &text, std::vector<uint32_t> *codes) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        // The number of continuation bytes that the lead byte announces; 9 marks a byte that
        // cannot start a character. For C3 A9 the lead byte C3 gives 1, and the pair decodes to
        // U+00E9.
        const size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 9;
        // A sequence cut off by the end of the text is refused here, before the loop below reads
        // its bytes.
        if (extra == 9 || i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; k++)
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
        uint32_t code;
        utf8_to_u32(text.c_str() + i, &code);
        codes->push_back(code);
        // Steps by the length worked out above, not by what the firmware's decoder consumed.
        i += extra + 1;
    }
    return true;
}

std::string code_name(uint32_t code) {
    char buf[16];
    snprintf(buf, sizeof buf, "U+%04X", code);
    return buf;
}

// Counts line feeds plus one, so an empty text has one line.
int line_count(const std::string &text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The conversion letters of a list of conversions: what the firmware compares.
std::string letters(const std::vector<std::string> &conversions) {
    // "%5.1f" and "%f" both become "f": a translation may change width and precision, but not the
    // kind or the order of the values.
    std::string out;
    for (const std::string &c : conversions) out += c.back();
    return out;
}
}  // namespace

std::vector<std::string> LangConversions(const std::string &text) {
    // "%%" comes first so that an escaped percent sign is consumed whole and its second half
    // cannot start a conversion. As in printf, a space is a flag: "50% der" contains the
    // conversion "% d". Length letters l are skipped like flags, so "%ld" ends in d.
    static const std::regex conversion("%%|%[-+ #0-9.l]*[^-+ #0-9.l]");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it)
        if (it->str() != "%%") out.push_back(it->str());
    return out;
}

// Does not throw when the theme is unusable: it records the reason in theme_problems_, which
// check() passes on.
LangChecker::LangChecker(const std::string &card_dir) : card_(absolute(card_dir)) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(card_) / "media" / "config.ini", ec)) {
        theme_problems_.push_back(card_ + ": no media/config.ini, so no fonts to measure with");
        return;
    }
    InDirectory in(card_);
    if (!in.entered()) {
        theme_problems_.push_back(card_ + ": cannot be entered");
        return;
    }
    CONFIG_ReadDisplay();
    // Two lists are built. Fonts in glyph_fonts_ must have every character of a translation; those
    // in word_fonts_ are also used to measure its width. Fonts used only for values or the
    // keyboard are left out of the second.
    std::set<uint8_t> seen_glyph, seen_word;
    auto add = [&](std::vector<Font> *list, std::set<uint8_t> *seen, uint8_t id) {
        // Id 0 stands for no font here, and a font shared by several label kinds is added once.
        // Ids count from 1, so id 1 is FontNames[0].
        if (!id || !seen->insert(id).second) return;
        list->push_back({FontNames[id - 1], id});
    };
    for (int k = 0; k < LABEL_KIND_COUNT; k++) {
        const uint8_t id = Display.label[k].font;
        add(&glyph_fonts_, &seen_glyph, id);
        if (std::find(std::begin(VALUE_KINDS), std::end(VALUE_KINDS), k) == std::end(VALUE_KINDS))
            add(&word_fonts_, &seen_word, id);
    }
    add(&glyph_fonts_, &seen_glyph, Display.keyboard.font);
    add(&glyph_fonts_, &seen_glyph, Display.listbox.font);
    add(&word_fonts_, &seen_word, Display.listbox.font);
    for (const Font &f : glyph_fonts_) {
        LCD_SetFont(f.id);
        // A font that failed to open is recognized by the selected font not being the one asked
        // for.
        if (LCD_GetFont() != f.id) theme_problems_.push_back(card_ + ": media/" + f.name + ".fon does not open");
    }
    LCD_SetFont(0);
    // Without this the width test would loop over nothing and pass every text.
    if (word_fonts_.empty()) theme_problems_.push_back(card_ + ": media/config.ini names no fonts");
}

int LangChecker::width(const std::string &text, uint8_t font) const {
    // Leaves this font selected, although the method is const; check() resets it when all texts
    // are done.
    LCD_SetFont(font);
    uint16_t w = 0, h = 0;
    LCD_GetStringDimensions(text.c_str(), &w, &h);
    return w;
}

// Glyphs, lines and width of a translation (the language's name: against nothing). The working
// directory is the card's, whose fonts measure.
void LangChecker::check_text(const std::string &text, const std::string &english, int line, LangReport *report) const {
    std::vector<uint32_t> codes;
    if (!decode(text, &codes)) {
        report->errors.push_back({line, quoted(text) + " is not valid UTF-8"});
        // Stops here because glyphs and widths of wrongly decoded bytes would mean nothing.
        return;
    }
    // Shared by all fonts, so a character is reported once per text, with the first font that
    // lacks it.
    std::set<uint32_t> reported;
    for (const Font &f : glyph_fonts_) {
        LCD_SetFont(f.id);
        for (const uint32_t c : codes) {
            // The order matters: a code enters the set only when its glyph is missing. A line feed
            // is layout and needs no glyph.
            if (c == '\n' || LCD_HasGlyph(c) || !reported.insert(c).second) continue;
            report->errors.push_back({line, quoted(text) + ": the font " + f.name + " has no " + code_name(c) + " " +
                                                (c >= 0x20 ? "'" + Utf8(c) + "'" : "character")});
        }
    }
    if (line_count(text) > line_count(english))
        report->errors.push_back({line, quoted(text) + " has " + std::to_string(line_count(text)) +
                                            " lines, the English text " + std::to_string(line_count(english)) +
                                            ": the lines below it would be covered"});
    for (const Font &f : word_fonts_) {
        const int w = width(text, f.id), we = width(english, f.id);
        // An English text that is itself too wide excuses its translation, since the program
        // already lives with it. The first font that is exceeded ends the loop, giving one finding
        // per text.
        if (w > HOST_LCD_WIDTH && we <= HOST_LCD_WIDTH) {
            report->errors.push_back({line, quoted(text) + " is " + std::to_string(w) + " pixels wide in the font " + f.name +
                                                ", wider than the screen (" + std::to_string(HOST_LCD_WIDTH) +
                                                "; the English text " + std::to_string(we) + ")"});
            break;
        }
    }
}

// Loads the file with the firmware's reader and compares what _tr then gives with the pairs the
// store is expected to hold.
void LangChecker::check_loaded(const std::string &content, const std::vector<LangPair> &kept, LangReport *report) const {
    // The process id keeps checkers running side by side out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("orvane-lang-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "language", ec);
    {
        // Written in binary mode so the firmware sees the same bytes, line ends included. The
        // inner block closes the stream, which flushes it before the file is read.
        std::ofstream out(dir / "language" / "lang.txt", std::ios::binary);
        out << content;
    }
    {
        // The block also ends the stay in the directory before it is removed below.
        InDirectory in(dir);
        if (in.entered()) CONFIG_ReadLang(1);
    }
    fs::remove_all(dir, ec);
    if (Transmitter.language != 1) {
        report->errors.push_back({0, "the firmware could not load the file"});
        return;
    }
    std::map<uint16_t, const LangPair *> first_of_hash;
    // emplace keeps the first pair of each hash. A later pair with the same hash is therefore
    // expected to read as the first one's translation, and the collision, already reported by
    // check(), is not reported again as a loading error.
    for (const LangPair &p : kept) first_of_hash.emplace(fnv_16_str(p.english.c_str()), &p);
    for (const LangPair &p : kept) {
        const std::string expected = first_of_hash[fnv_16_str(p.english.c_str())]->translation;
        const char *got = _tr(p.english.c_str());
        // Compares pointers on purpose: _tr hands back its argument when it has no translation,
        // which tells that case from a translation spelled like the English text.
        if (got == p.english.c_str() || expected != got)
            report->errors.push_back({p.line, "the firmware reads the translation of " + quoted(p.english) + " as " +
                                                  (got == p.english.c_str() ? std::string("none") : quoted(got))});
    }
    CONFIG_ReadLang(0);
}

LangReport LangChecker::check(const std::string &file_name, const std::string &content, const SourceScan &scan) const {
    LangReport report;
    for (const std::string &p : theme_problems_) report.errors.push_back({0, p});
    if (!theme_problems_.empty()) return report;
    InDirectory in(card_);
    if (!in.entered()) {
        report.errors.push_back({0, card_ + ": cannot be entered"});
        return report;
    }

    if (strncasecmp(file_name.c_str(), "lang", 4) != 0)
        report.errors.push_back({0, "the language chooser lists only files whose names begin with \"lang\""});
    if (file_name.size() > MAX_FILE_NAME)
        report.errors.push_back({0, "the card's folder listing cuts the name to " + std::to_string(MAX_FILE_NAME) +
                                        " characters, and the cut name opens no file"});

    const std::vector<Line> lines = split_lines(content);
    for (const Line &l : lines)
        if (l.length > MAX_LINE)
            report.errors.push_back({l.number, "the line is " + std::to_string(l.length) +
                                                   " characters long with its line end; the firmware reads " +
                                                   std::to_string(MAX_LINE) + " at a time"});

    // The name: the first line, without a byte-order mark.
    std::string first = lines.empty() ? "" : lines[0].text;
    // Harmless on lines shorter than three bytes: compare then sees a shorter string and finds no
    // match.
    if (first.compare(0, 3, UTF8_BOM) == 0) first.erase(0, 3);
    first = first.substr(0, first.find('\r'));
    // A colon here means that the file starts with a pair and the name was left out.
    if (first.empty() || first[0] == ':') {
        report.errors.push_back({1, "the first line must be the language's name (the chooser shows \"Unknown\")"});
    } else {
        report.name = first;
        check_text(first, "", 1, &report);  // against nothing: the name must fit the screen
    }

    // Pairs and "=" lines, read as the firmware reads them.
    std::vector<LangPair> pairs;
    std::vector<std::pair<std::string, int>> in_english;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string text = lines[i].text;
        // The mark is removed again because the name was cleaned in a copy.
        if (i == 0 && text.compare(0, 3, UTF8_BOM) == 0) text.erase(0, 3);
        if (!text.empty() && text[0] == ':') {
            if (i + 1 == lines.size()) {
                report.errors.push_back({lines[i].number, "a text without its translation at the end of the file"});
                break;
            }
            // The line after a ":" line is its translation whatever it begins with, even ":" or
            // "=", and the i++ below keeps it from being read as an entry. The pair carries the
            // number of the English line, so its translation is on line + 1.
            pairs.push_back({fixed(text.substr(1)), fixed(lines[i + 1].text), lines[i].number});
            i++;
        } else if (i > 0 && !text.empty() && text[0] == '=') {
            in_english.push_back({fixed(text.substr(1)), lines[i].number});
        }
    }

    // The program's texts by hash, for texts that would share a translation.
    std::multimap<uint16_t, const SourceText *> program_hash;
    // A multimap, since different program texts may fall on the same 16-bit hash.
    for (const SourceText &t : scan.texts) program_hash.emplace(fnv_16_str(t.text.c_str()), &t);

    // Filled by pairs first and "=" lines second, then used to find missing texts. A pair with a
    // faulty translation still counts as listed, so it is not reported as missing too.
    std::map<std::string, int> listed;  // English text -> line it is first listed on
    std::map<uint16_t, const LangPair *> pair_hash;
    for (const LangPair &p : pairs) {
        const uint16_t hash = fnv_16_str(p.english.c_str());
        const SourceText *source = scan.find(p.english);
        if (!source)
            report.errors.push_back({p.line, "the program has no text " + quoted(p.english) + " (any more)"});
        if (!listed.emplace(p.english, p.line).second) {
            report.errors.push_back({p.line, quoted(p.english) + " is listed before, on line " +
                                                 std::to_string(listed[p.english]) + "; the firmware uses the first"});
            continue;
        }
        // Repeated texts have already been skipped, so an occupied hash here means a different
        // English text.
        auto [it, fresh] = pair_hash.emplace(hash, &p);
        if (!fresh)
            report.errors.push_back({p.line, quoted(p.english) + " has the hash of " + quoted(it->second->english) +
                                                 " (line " + std::to_string(it->second->line) +
                                                 "): the firmware shows that one's translation for both"});
        auto range = program_hash.equal_range(hash);
        for (auto h = range.first; h != range.second; ++h)
            if (h->second->text != p.english)
                report.errors.push_back({p.line, quoted(p.english) + " has the hash of the program's " +
                                                     quoted(h->second->text) + " (" + h->second->where +
                                                     "): the firmware would show this translation for both"});
        if (p.translation.empty()) {
            report.errors.push_back({p.line, "the translation of " + quoted(p.english) +
                                                 " is empty; a line \"=" + LangEscape(p.english) +
                                                 "\" keeps a text in English"});
            continue;
        }
        // Compared in order, because the program passes its values in a fixed order: "%d %s" gives
        // "ds" and does not match "%s %d", which gives "sd".
        const std::vector<std::string> want = LangConversions(p.english), have = LangConversions(p.translation);
        if (letters(want) != letters(have))
            report.errors.push_back({p.line, quoted(p.translation) + " takes other values than " + quoted(p.english) +
                                                 " (" + joined(have) + " against " + joined(want) +
                                                 "): the firmware shows the English text"});
        if (p.translation == p.english)
            report.notes.push_back({p.line, quoted(p.english) + " is translated as itself: a line \"=" +
                                                LangEscape(p.english) + "\" says so without taking room"});
        check_text(p.translation, p.english, p.line + 1, &report);
    }

    // A text that was both translated and kept in English ends in the second branch, since the
    // pairs entered it in listed.
    for (const auto &[text, line] : in_english) {
        if (!scan.find(text))
            report.errors.push_back({line, "the program has no text " + quoted(text) + " (any more)"});
        else if (!listed.emplace(text, line).second)
            report.errors.push_back({line, quoted(text) + " is listed before, on line " + std::to_string(listed[text])});
        else
            report.in_english.push_back(text);
    }
    for (const SourceText &t : scan.texts)
        if (!listed.count(t.text))
            report.errors.push_back({0, "missing: " + quoted(t.text) + " (" + t.where + "): translate it, or keep it in English with a line \"=" +
                                            LangEscape(t.text) + "\""});

    // The store: pairs in file order until the table or the buffer is full.
    std::vector<LangPair> kept;
    int used = 0;
    for (const LangPair &p : pairs) {
        // The terminating zero takes room too: a translation of 4 bytes uses 5.
        const int size = static_cast<int>(p.translation.size()) + 1;
        // The first pair that does not fit ends the store, even if a shorter one later would. With
        // 10 pairs and 7 kept, 3 are lost, this one included. Repeated and empty pairs also take
        // their place here.
        if (static_cast<int>(kept.size()) == LANG_MAX_STRINGS || used + size > LANG_STRINGS_SIZE) {
            const bool full_table = static_cast<int>(kept.size()) == LANG_MAX_STRINGS;
            report.errors.push_back(
                {p.line, "the firmware stops reading here: " +
                             std::string(full_table ? "it keeps " + std::to_string(LANG_MAX_STRINGS) + " translations"
                                                    : "its store of " + std::to_string(LANG_STRINGS_SIZE) +
                                                          " bytes is full") +
                             " (" + std::to_string(pairs.size() - kept.size()) + " pairs lost)"});
            break;
        }
        kept.push_back(p);
        used += size;
    }
    report.pairs = static_cast<int>(pairs.size());
    // Counts all pairs, also those beyond the limit, so the total can exceed LANG_STRINGS_SIZE and
    // show by how much.
    for (const LangPair &p : pairs) report.bytes += static_cast<int>(p.translation.size()) + 1;
    // Passes the raw content, not the parsed pairs, so that a difference between the parsing above
    // and the firmware's own shows up.
    check_loaded(content, kept, &report);
    LCD_SetFont(0);
    // Stable, so findings on the same line stay in the order of the tests.
    std::stable_sort(report.errors.begin(), report.errors.end(),
                     [](const LangFinding &a, const LangFinding &b) { return a.line < b.line; });
    return report;
}
