// orvane-lang: the texts read from the sources, and the check of a language file against them
// with the card's fonts.
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/language.h"
#include "lang_check.h"
#include "lang_sources.h"
#include "support/sim.h"

namespace {
using namespace orvane_test;

// One scan over the places where a plain search for the marker would go wrong: comments, joined
// literals, a quote inside a character literal, a digit separator, raw strings and escapes. The
// expected places depend on the line count of the source text, so a line added to it shifts those
// after it.
TEST(LangSources, TextsOfEveryMarkerAsTheCompilerSeesThem) {
    const char source[] = R"SRC(// _tr("in a comment") is no text
/* _tr("nor in a
   block comment") */
#include "config/language.h"
const char *a = _tr("Plain");
const char *b = _tr("Two "
                    "parts");
const char *c = _tr(on ? "On" : "Off");
const char *d = _tr_format("%d seconds\n\tleft");
constexpr const char *names[] = {_tr_noop("Heli"), "not marked"};
const char *e = _tr(names[0]);
char q = '"'; const char *f = _tr("after a quote character");
const char *g = _tr(R"x(raw "text")x");
const char *h = _tr("\x41\101\u00e9" u8"\u00df");
const char *i = _tr("");
int n = 1'000; const char *j = _tr("Plain");
const char *k = _tr_format("Plain");
const char *_tr(const char *text);
)SRC";
    SourceScan scan;
    ScanSource(source, "x.cpp", &scan);
    struct Want {
        const char *text;
        const char *where;
        bool format;
    } want[] = {
        {"Plain", "x.cpp:5", true},
        {"Two parts", "x.cpp:6", false},
        {"On", "x.cpp:8", false},
        {"Off", "x.cpp:8", false},
        {"%d seconds\n\tleft", "x.cpp:9", true},
        {"Heli", "x.cpp:10", false},
        {"after a quote character", "x.cpp:12", false},
        {"raw \"text\"", "x.cpp:13", false},
        {"AA\xc3\xa9\xc3\x9f", "x.cpp:14", false},
    };
    // This stops the test on a wrong count, since the loop below indexes the wanted entries by the
    // scan's size.
    ASSERT_EQ(scan.texts.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < scan.texts.size(); i++) {
        EXPECT_EQ(scan.texts[i].text, want[i].text);
        EXPECT_EQ(scan.texts[i].where, want[i].where) << want[i].text;
        EXPECT_EQ(scan.texts[i].format, want[i].format) << want[i].text;
    }
    EXPECT_TRUE(scan.problems.empty());
    // Escaping turns the real line break and tab back into the two-character forms that a language
    // file uses.
    EXPECT_EQ(LangEscape(scan.texts[4].text), "%d seconds\\n\\tleft");
}

TEST(LangSources, TextsALanguageFileCannotHoldAreProblems) {
    SourceScan scan;
    // After the test's own escaping, the first text holds a real backslash followed by n, which a
    // language file could not tell from a line break. The third literal is never closed; its
    // problem is expected first although it stands on the last line.
    ScanSource("_tr(\"a\\\\nb\");\n_tr(\"c\\rd\");\n_tr(\"open);\n", "y.cpp", &scan);
    ASSERT_EQ(scan.problems.size(), 3u);
    EXPECT_EQ(scan.problems[0], "y.cpp:3: string literal without its closing quote");
    EXPECT_EQ(scan.problems[1], "y.cpp:1: a language file reads backslash-n and backslash-t as a line break and a tab: a\\nb");
    EXPECT_EQ(scan.problems[2], "y.cpp:2: a language file cannot hold a carriage return: c\rd");
}

TEST(LangSources, TemplateNamesOfTheCard) {
    Card card;
    // A template line wins over the name line before it, and blanks around key and value are
    // dropped. Keys count only above the first section, so "inner" and the glider's name are left
    // out, and the .txt file is not read as a template.
    card.write("template/plane.ini", "; a comment\nname=Trainer\n template = Plane \n[radio]\ntemplate=inner\n");
    card.write("template/quad.ini", "name=Quad\n[mixer]\n");
    card.write("template/glider.ini", "[radio]\nname=not in the header\n");
    card.write("template/readme.txt", "template=not a template\n");
    SourceScan scan;
    ScanCardTexts(card.path(), &scan);
    ASSERT_EQ(scan.texts.size(), 2u);
    EXPECT_EQ(scan.texts[0].text, "Plane");
    EXPECT_EQ(scan.texts[0].where, "template/plane.ini:3");
    EXPECT_EQ(scan.texts[1].text, "Quad");
    EXPECT_EQ(scan.texts[1].where, "template/quad.ini:1");
}

// Two texts with the same 16-bit hash, found among short names.
std::pair<std::string, std::string> HashTwins() {
    // One slot for each 16-bit hash, empty until a name lands there. With 65536 slots a repeat
    // must come by the 65537th name, so the open loop ends.
    std::vector<std::string> seen(65536);
    for (int i = 0;; i++) {
        const std::string t = "Text " + std::to_string(i);
        std::string &slot = seen[fnv_16_str(t.c_str())];
        if (!slot.empty()) return {slot, t};
        slot = t;
    }
}

// Gives each test a card with the real media files and a scan of seven texts, two of which share a
// hash. A language file has to account for all seven, which is why most contents end with kept().
class LangCheck : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        std::filesystem::copy(std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr/media", card.file("media"),
                              std::filesystem::copy_options::recursive);
        twins = HashTwins();
        ScanSource("_tr(\"Save\"); _tr(\"Exit\"); _tr_format(\"%d seconds left\"); _tr(\"PPM\");\n"
                   "_tr(\"Press ENT\\nto change\"); _tr(\"" + twins.first + "\"); _tr(\"" + twins.second + "\");\n",
                   "src/x.cpp", &scan);
    }
    // A new checker is made for every call, so one case can't affect the next. Problems in the
    // theme would distort the font findings, so there must be none.
    LangReport check(const std::string &content, const std::string &file_name = "langde.txt") {
        LangChecker checker(card.path());
        EXPECT_TRUE(checker.theme_problems().empty());
        return checker.check(file_name, content, scan);
    }

    // The lines that keep the hash twins in English.
    std::string kept() const { return "=" + twins.first + "\n=" + twins.second + "\n"; }

    // Set in SetUp before the scan, which embeds both names.
    std::pair<std::string, std::string> twins;
    SourceScan scan;
};

// The byte order mark is a literal of its own, because the D of "Deutsch" would otherwise be read
// as part of the hex escape. The Exit pair ends its lines with CR LF to show that both line ends
// are accepted. The text has 12 lines, and the line numbers expected below count on that.
const std::string good =
    "\xEF\xBB\xBF"
    "Deutsch\n"
    "# Comments and blank lines are left alone.\n"
    "\n"
    ":Save\nSpeichern\n"
    ":Exit\r\nEnde\r\n"
    ":%d seconds left\nnoch %d s\n"
    "=PPM\n"
    ":Press ENT\\nto change\n\xC3\x84ndern\\nmit ENT\n";

// The good file with its first "what" replaced.
std::string replaced(const std::string &what, const std::string &with) {
    // The searched text must occur in the good file: if find fails, replace throws
    // std::out_of_range.
    std::string s = good;
    return s.replace(s.find(what), what.size(), with);
}

TEST_F(LangCheck, AFileThatCoversEveryTextPasses) {
    const LangReport r = check(good + kept());
    for (const LangFinding &e : r.errors) ADD_FAILURE() << e.line << ": " << e.message;
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(r.name, "Deutsch");
    // Lines starting with "=" are not pairs, so four remain.
    EXPECT_EQ(r.pairs, 4);
    // Each translation is stored with one byte for its end: "Speichern" takes 9 + 1. In the last
    // one the umlaut takes two bytes and the escaped line break one, giving 15 + 1.
    EXPECT_EQ(r.bytes, 10 + 5 + 10 + 16);
    EXPECT_EQ(r.in_english, (std::vector<std::string>{"PPM", twins.first, twins.second}));
}

TEST_F(LangCheck, EveryKindOfFault) {
    // Lines 13 and 14 keep the hash twins in English; what a case adds starts on line 15.
    const std::string full = good + kept();
    std::string many_pairs, large_pairs;
    for (int i = 0; i < LANG_MAX_STRINGS + 1; i++) many_pairs += ":Old " + std::to_string(i) + "\nAlt\n";
    // Each pair stores 291 bytes. With the 41 of the good file, 28 pairs reach 8189 of 8192 bytes,
    // so the last two are lost. At 290 characters the lines stay below the length that is an error
    // of its own.
    for (int i = 0; i < 30; i++) large_pairs += ":Old " + std::to_string(i) + "\n" + std::string(290, 'x') + "\n";
    struct Case {
        const char *name;
        std::string content;
        // The line the finding must name, or 0 when it concerns the file as a whole.
        int line;
        // A part of the expected message; the rest may differ.
        const char *message;
        std::string file_name = "langde.txt";
    } cases[] = {
        {"a text left out", replaced("=PPM\n", "") + kept(), 0, "missing: \"PPM\" (src/x.cpp:1)"},
        {"a pair the program no longer has", full + ":Load\nLaden\n", 15, "the program has no text \"Load\""},
        {"an English line for a text the program no longer has", full + "=Load\n", 15,
         "the program has no text \"Load\""},
        {"a text listed twice", full + ":%d seconds left\nnoch %d\n", 15, "is listed before, on line 8"},
        {"a translation with other conversions", replaced("noch %d s", "noch %s Sekunden") + kept(), 8,
         "\"noch %s Sekunden\" takes other values than \"%d seconds left\" (%s against %d)"},
        {"a line longer than the reader's buffer", full + ":Old\n" + std::string(299, 'x') + "\n", 16,
         "the line is 300 characters long with its line end"},
        {"more pairs than the table holds", full + many_pairs, 15 + 2 * (LANG_MAX_STRINGS - 4),
         "the firmware stops reading here: it keeps 429 translations (5 pairs lost)"},
        {"more bytes than the store holds", full + large_pairs, 15 + 2 * 28,
         "its store of 8192 bytes is full (2 pairs lost)"},
        {"a translated text sharing its hash with another", good + ":" + twins.first + "\nEins\n=" + twins.second + "\n",
         13, "has the hash of the program's"},
        {"a character the fonts lack", replaced("Speichern", "\xE2\x80\x9ESpeichern") + kept(), 5,
         "the font 5x8p has no U+201E"},
        {"wider than the screen where the English text fits", replaced("Ende", std::string(30, 'W')) + kept(), 7,
         "is 150 pixels wide in the font 5x8p, wider than the screen (128; the English text 19)"},
        {"more lines than the English text", replaced("Ende", "En\\nde") + kept(), 7, "has 2 lines, the English text 1"},
        {"an empty translation", replaced("Ende", "") + kept(), 6, "the translation of \"Exit\" is empty"},
        {"a translation cut inside a character", replaced("Ende", "End\xC3") + kept(), 7, "is not valid UTF-8"},
        {"a translation in another encoding", replaced("Ende", "\xC4nde") + kept(), 7, "is not valid UTF-8"},
        {"no name on the first line", replaced("\xEF\xBB\xBF" "Deutsch\n# Comments and blank lines are left alone.\n\n", "") + kept(), 1,
         "the first line must be the language's name"},
        {"a pair without its translation", full + ":Save", 15, "a text without its translation"},
        {"a name the chooser does not list", full, 0,
         "the language chooser lists only files whose names begin with \"lang\"", "deutsch.txt"},
        {"a name longer than the listing keeps", full, 0, "cuts the name to 12 characters", "lang_deutsch.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LangReport r = check(c.content, c.file_name);
        // Line and message must match in the same finding. Further findings are allowed, because
        // many cases cause several: the added "Old" pairs, for example, are also unknown to the
        // program.
        bool found = false;
        for (const LangFinding &e : r.errors)
            found = found || (e.line == c.line && e.message.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << "wanted line " << c.line << ": " << c.message;
        if (!found)
            for (const LangFinding &e : r.errors) ADD_FAILURE() << "got " << e.line << ": " << e.message;
    }
}

TEST_F(LangCheck, ATranslationThatIsTheEnglishTextIsNoted) {
    // Repeating the English text is legal, so it gives a note that suggests the "=" form and no
    // error.
    const LangReport r = check(replaced("Ende", "Exit") + kept());
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].line, 6);
    EXPECT_NE(r.notes[0].message.find("a line \"=Exit\""), std::string::npos);
}

// The program on the command line: findings with their places, a summary, and the exit codes.
TEST(LangTool, ChecksFilesAndListsTexts) {
    Card card;
    std::filesystem::copy(std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr/media", card.file("media"),
                          std::filesystem::copy_options::recursive);
    card.write("src/pages/p.cpp", "_tr(\"Save\"); _tr(\"Exit\");\n");
    // The German file lacks Exit and translates a text the program does not have; the French one
    // covers both texts. The French name is split so that the "a" after the cedilla is not taken
    // into the hex escape.
    card.write("language/langde.txt", "Deutsch\n:Save\nSpeichern\n:Load\nLaden\n");
    card.write("language/langfr.txt", "Fran\xC3\xA7" "ais\n:Save\nEnregistrer\n=Exit\n");

    const RunResult texts = RunProgram(ORVANE_LANG_PATH, {"texts", "--src", card.file("src"), "--card", card.path()});
    EXPECT_EQ(texts.exit_code, 0) << texts.err;
    EXPECT_EQ(texts.out, "src/pages/p.cpp:1: Save\nsrc/pages/p.cpp:1: Exit\n");

    // The template offers each text as its own translation, ready to be overwritten, with its
    // place as a comment.
    const RunResult templ = RunProgram(ORVANE_LANG_PATH, {"template", "--src", card.file("src"), "--card", card.path(), "Italiano"});
    EXPECT_EQ(templ.exit_code, 0) << templ.err;
    EXPECT_EQ(templ.out, "Italiano\n\n# src/pages/p.cpp:1\n:Save\nSave\n\n# src/pages/p.cpp:1\n:Exit\nExit\n");

    const std::string de = card.file("language/langde.txt"), fr = card.file("language/langfr.txt");
    // One faulty file makes the exit code 1, yet the file after it is still checked and summed up.
    const RunResult bad = RunProgram(ORVANE_LANG_PATH, {"check", "--src", card.file("src"), de, fr});
    EXPECT_EQ(bad.exit_code, 1);
    // The unknown pair still counts: "Speichern" and "Laden" take 10 + 6 = 16 bytes. The missing
    // Exit is an error and is not counted as shown in English.
    EXPECT_EQ(bad.out, de + ": error: missing: \"Exit\" (src/pages/p.cpp:1): translate it, or keep it in English with a line \"=Exit\"\n" +
                           de + ":4: error: the program has no text \"Load\" (any more)\n" + de + ": Deutsch: 2 pairs (at most 429), 16 of 8192 bytes, 0 of the program's 2 texts shown in English\n" +
                           fr + ": Fran\xC3\xA7" "ais: 1 pairs (at most 429), 12 of 8192 bytes, 1 of the program's 2 texts shown in English: \"Exit\"\n");

    const RunResult good = RunProgram(ORVANE_LANG_PATH, {"check", "--src", card.file("src"), fr});
    EXPECT_EQ(good.exit_code, 0) << good.out;

    // No file to check, a file that does not exist and an unknown command exit with 2, apart from
    // the 1 for findings.
    EXPECT_EQ(RunProgram(ORVANE_LANG_PATH, {"check", "--src", card.file("src")}).exit_code, 2);
    EXPECT_EQ(RunProgram(ORVANE_LANG_PATH, {"check", "--src", card.file("src"), card.file("none.txt")}).exit_code, 2);
    EXPECT_EQ(RunProgram(ORVANE_LANG_PATH, {"sort"}).exit_code, 2);
}

}  // namespace
