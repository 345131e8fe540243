/*
 * Collects the texts passed to the translation markers, from C++ sources and from a card's
 * template files. ScanSources lists and sorts the files and hands the content of each to
 * ScanSource, which has the Lexer cut it into tokens and then joins the string literals found in
 * marker calls. ScanCardTexts reads its texts from .ini files instead. Both ways end in add_text,
 * which merges duplicates and records texts a language file could not hold. Results and problems
 * gather in one SourceScan that the caller passes along, so the order of scanning decides which
 * place a text is listed under.
 */
#include "lang_sources.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
struct Token {
    enum Kind { IDENT, STRING, PUNCT } kind;
    std::string value;  // an identifier, a string literal's bytes, or one punctuation character
    int line;
};

bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }
bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that hex_digit accepts. Setting bit 0x20 folds upper case to lower: 'F'
// (0x46) becomes 'f' (0x66), which gives 15.
int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Keeps references to the source and its name, so both must outlive it. The read position and line
// number are shared by all the helpers: each starts at the current position and leaves it behind
// what it consumed. A Lexer therefore serves for one pass.
class Lexer {
public:
    Lexer(const std::string &src, const std::string &name, SourceScan *scan) : s_(src), name_(name), scan_(scan) {}

    std::vector<Token> tokens() {
        std::vector<Token> out;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                line_++;
                i_++;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\\') {
                i_++;
            } else if (starts("//")) {
                while (i_ < s_.size() && s_[i_] != '\n') i_++;
            } else if (starts("/*")) {
                block_comment();
            } else if (ident_start(c)) {
                const size_t start = i_;
                while (i_ < s_.size() && ident_char(s_[i_])) i_++;
                const std::string id = s_.substr(start, i_ - start);
                if (i_ < s_.size() && s_[i_] == '"' && is_string_prefix(id)) {
                    // Taken before reading, since a raw string or a continued line moves line_ on;
                    // the token carries the line where its literal opens.
                    const int line = line_;
                    std::string value = id.back() == 'R' ? raw_string() : string_literal();
                    out.push_back({Token::STRING, value, line});
                } else {
                    out.push_back({Token::IDENT, id, line_});
                }
            } else if (c >= '0' && c <= '9') {
                // Numbers yield no token, but must be consumed whole: the separator in 1'000 would
                // otherwise open a character literal and swallow the code behind it.
                number();
            } else if (c == '"') {
                const int line = line_;
                std::string value = string_literal();
                out.push_back({Token::STRING, value, line});
            } else if (c == '\'') {
                // Skipped as a unit so that the quote in '"' does not open a string.
                char_literal();
            } else {
                // Operators of several characters come out one by one ("->" as '-' and '>'), which
                // is enough for ScanSource, as it looks for single brackets, braces and
                // semicolons.
                out.push_back({Token::PUNCT, std::string(1, c), line_});
                i_++;
            }
        }
        return out;
    }

private:
    static bool is_string_prefix(const std::string &id) {
        static const char *const prefixes[] = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
        return std::any_of(std::begin(prefixes), std::end(prefixes), [&](const char *p) { return id == p; });
    }
    // compare clips at the end of the source, so a marker cut off there is merely unequal. The
    // position must not lie beyond the end, hence the bounds test before each call in a loop.
    bool starts(const char *t) const { return s_.compare(i_, strlen(t), t) == 0; }
    void problem(const std::string &what) { scan_->problems.push_back(name_ + ":" + std::to_string(line_) + ": " + what); }

    void block_comment() {
        i_ += 2;
        while (i_ < s_.size() && !starts("*/")) line_ += s_[i_++] == '\n';
        // An unclosed comment leaves the position past the end; the loops compare with < and so
        // still stop.
        i_ += 2;
    }
    // Digits, letters, dots, digit separators, and the sign of an exponent.
    void number() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            const char prev = s_[i_ - 1];
            const bool exponent_sign = (c == '+' || c == '-') && (prev == 'e' || prev == 'E' || prev == 'p' || prev == 'P');
            if (!ident_char(c) && c != '.' && c != '\'' && !exponent_sign) break;
            i_++;
        }
    }
    void char_literal() {
        i_++;
        while (i_ < s_.size() && s_[i_] != '\'' && s_[i_] != '\n') i_ += s_[i_] == '\\' ? 2 : 1;
        i_++;
    }
    // At the opening quote; returns the bytes, escapes resolved.
    std::string string_literal() {
        std::string out;
        i_++;
        while (i_ < s_.size() && s_[i_] != '"') {
            const char c = s_[i_];
            if (c == '\n') {
                // The line break is left unread, so that tokens() counts it and goes on with the
                // next line.
                problem("string literal without its closing quote");
                return out;
            }
            if (c != '\\') {
                out += c;
                i_++;
                continue;
            }
            escape(&out);
        }
        i_++;
        return out;
    }
    // At a backslash inside a literal.
    void escape(std::string *out) {
        i_++;
        if (i_ >= s_.size()) return;
        const char e = s_[i_++];
        switch (e) {
            case 'n': *out += '\n'; return;
            case 't': *out += '\t'; return;
            case 'r': *out += '\r'; return;
            case 'a': *out += '\a'; return;
            case 'b': *out += '\b'; return;
            case 'f': *out += '\f'; return;
            case 'v': *out += '\v'; return;
            case '\n': line_++; return;  // a continued line
            case 'x': {
                // Takes as many hex digits as follow, unlike the octal form below, and keeps the
                // low byte.
                uint32_t v = 0;
                while (i_ < s_.size() && hex_digit(s_[i_])) v = (v << 4) | static_cast<uint32_t>(hex_value(s_[i_++]));
                *out += static_cast<char>(v & 0xFF);
                return;
            }
            case 'u':
            case 'U': {
                uint32_t v = 0;
                for (int n = e == 'u' ? 4 : 8; n > 0 && i_ < s_.size() && hex_digit(s_[i_]); n--)
                    v = (v << 4) | static_cast<uint32_t>(hex_value(s_[i_++]));
                *out += Utf8(v);
                return;
            }
            default: break;
        }
        if (e >= '0' && e <= '7') {
            // The first digit is already consumed, so at most two more follow: \1012 gives octal
            // 101, the letter A, and then a plain 2.
            uint32_t v = static_cast<uint32_t>(e - '0');
            for (int n = 1; n < 3 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; n++)
                v = (v << 3) | static_cast<uint32_t>(s_[i_++] - '0');
            *out += static_cast<char>(v & 0xFF);
            return;
        }
        *out += e;  // \\ \" \' \? and what the compiler would warn about
    }
    // At the opening quote of R"delim( ... )delim".
    std::string raw_string() {
        const size_t open = s_.find('(', i_);
        if (open == std::string::npos) {
            problem("raw string without its opening parenthesis");
            i_ = s_.size();
            return "";
        }
        // The delimiter lies between the quote and the parenthesis: for R"x(a)x" the closing mark
        // is )x" and the text is a. A quote or parenthesis inside the text does not end it without
        // that full mark.
        const std::string close = ")" + s_.substr(i_ + 1, open - i_ - 1) + "\"";
        const size_t end = s_.find(close, open);
        const size_t stop = end == std::string::npos ? s_.size() : end;
        std::string out = s_.substr(open + 1, stop - open - 1);
        // The text is cut out in one step, past the line counting in tokens(), so its line breaks
        // are added here.
        line_ += static_cast<int>(std::count(out.begin(), out.end(), '\n'));
        i_ = end == std::string::npos ? s_.size() : end + close.size();
        return out;
    }

    const std::string &s_;
    const std::string &name_;
    SourceScan *scan_;
    size_t i_ = 0;
    int line_ = 1;
};

bool is_marker(const Token &t) {
    return t.kind == Token::IDENT && (t.value == "_tr" || t.value == "_tr_format" || t.value == "_tr_noop");
}

// Adds a text once, under the first place it was met. Later sightings can turn its format flag on
// but never off, so a text used with both _tr and _tr_format stays a format.
void add_text(SourceScan *scan, std::string text, const std::string &where, bool format) {
    // The firmware sees the text up to its first zero byte.
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return;
    for (SourceText &t : scan->texts) {
        if (t.text == text) {
            t.format = t.format || format;
            return;
        }
    }
    if (text.find('\r') != std::string::npos)
        scan->problems.push_back(where + ": a language file cannot hold a carriage return: " + LangEscape(text));
    // LangEscape writes a real line break as the same two characters and leaves backslashes alone,
    // so the two could not be told apart in a language file.
    if (text.find("\\n") != std::string::npos || text.find("\\t") != std::string::npos)
        scan->problems.push_back(where + ": a language file reads backslash-n and backslash-t as a line break and a tab: " +
                                 LangEscape(text));
    scan->texts.push_back({text, where, format});
}
}  // namespace

// The pointer leads into the texts vector and may dangle once another text is added.
const SourceText *SourceScan::find(const std::string &text) const {
    for (const SourceText &t : texts)
        if (t.text == text) return &t;
    return nullptr;
}

void ScanSource(const std::string &content, const std::string &name, SourceScan *scan) {
    const std::vector<Token> tokens = Lexer(content, name, scan).tokens();
    // Written as i + 1 so that an empty token list does not wrap around. The outer loop moves on
    // by one token even after a call, so a marker nested in another's argument is visited too;
    // add_text merges what is seen twice.
    for (size_t i = 0; i + 1 < tokens.size(); i++) {
        if (!is_marker(tokens[i]) || tokens[i + 1].kind != Token::PUNCT || tokens[i + 1].value != "(") continue;
        const bool format = tokens[i].value == "_tr_format";
        int depth = 0;
        std::string run;
        int run_line = 0;
        bool in_run = false;
        // Starts at the opening parenthesis itself, which brings depth to 1. For _tr(on ? "On" :
        // "Off") the colon ends the run "On" and the closing parenthesis ends "Off", then brings
        // depth to 0.
        for (size_t j = i + 1; j < tokens.size(); j++) {
            const Token &t = tokens[j];
            if (t.kind == Token::STRING) {
                if (!in_run) run_line = t.line;
                // Escapes are resolved per literal before joining, so "\x41" "B" becomes AB and
                // not one longer hex escape.
                run += t.value;
                in_run = true;
                continue;
            }
            // Must come before the tests for the end of the call, or the last literal of the
            // argument would be lost. An identifier ends a run just as punctuation does.
            if (in_run) add_text(scan, run, name + ":" + std::to_string(run_line), format);
            run.clear();
            in_run = false;
            if (t.kind != Token::PUNCT) continue;
            if (t.value == "(") depth++;
            if (t.value == ")" && --depth == 0) break;
            if (t.value == ";" || t.value == "{") break;  // not a call after all (a declaration's end)
        }
    }
}

SourceScan ScanSources(const std::string &dir) {
    namespace fs = std::filesystem;
    SourceScan scan;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path &p = it->path();
        if (it->is_regular_file() && (p.extension() == ".cpp" || p.extension() == ".h")) files.push_back(p);
    }
    if (ec) scan.problems.push_back(dir + ": cannot list the sources: " + ec.message());
    // Directory iteration has no fixed order; sorting keeps the order of texts and their first
    // places the same from run to run.
    std::sort(files.begin(), files.end());
    // For a plain "src" the parent is empty, and "." stands in for it below, so places still begin
    // with "src/".
    const fs::path base = fs::path(dir).lexically_normal().parent_path();
    for (const fs::path &p : files) {
        std::ifstream in(p, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = p.lexically_relative(base.empty() ? fs::path(".") : base).generic_string();
        if (in.bad()) {
            scan.problems.push_back(name + ": cannot be read");
            continue;
        }
        ScanSource(content, name, &scan);
    }
    return scan;
}

void ScanCardTexts(const std::string &card_dir, SourceScan *scan) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(card_dir) / "template", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".ini") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    // Also strips the carriage return that a file with CRLF line ends may leave on each line.
    auto trimmed = [](const std::string &s) {
        const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    for (const fs::path &p : files) {
        std::ifstream in(p);
        std::string line, name, template_name;
        int line_no = 0, name_line = 0, template_line = 0;
        // Stops at the first section header, so a "name" key inside a section is not picked up. A
        // blank line does not match and reading goes on.
        while (std::getline(in, line) && trimmed(line).compare(0, 1, "[") != 0) {
            line_no++;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            std::string key = trimmed(line.substr(0, eq));
            // Keys match in any case. The cast to unsigned char is needed because tolower is
            // undefined for negative values.
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            if (key == "name") name = trimmed(line.substr(eq + 1)), name_line = line_no;
            if (key == "template") template_name = trimmed(line.substr(eq + 1)), template_line = line_no;
        }
        // An empty "template" value counts as absent and falls back to the name. With neither, the
        // place would end in ":0", but add_text drops the empty text.
        const bool by_template = !template_name.empty();
        const std::string where = "template/" + p.filename().string() + ":" +
                                  std::to_string(by_template ? template_line : name_line);
        add_text(scan, by_template ? template_name : name, where, false);
    }
}

std::string LangEscape(const std::string &text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// The first byte tells the length, and each following byte carries six bits: 0x20AC becomes E2 82
// AC.
std::string Utf8(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}
