// Language files: numbering in the folder, pairs and escapes, the limits of the table, and
// switching translation off around file work.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "config/ini.h"
#include "config/language.h"
#include "config/tx.h"
#include "support/sim.h"

namespace {

using orvane_test::CardTest;

// Two "lang" files (in byte order the upper-case name comes first) and one other file.
const char french[] = "Francais\n:Save\nEnregistrer\n";
// The first line is the language's name; after it a line starting with a colon gives the English
// text and the next line its translation. The entries mix LF and CRLF line ends and repeat
// ":Save", which the tests below rely on.
const char german[] =
    "Deutsch\n"
    "# comments and blank lines between pairs are ignored\n"
    "\n"
    ":Save\n"
    "Speichern\n"
    ":Exit\r\n"
    "Beenden\r\n"
    ":Two\\nlines\n"
    "Zwei\\nZeilen\n"
    ":Tab\\there\n"
    "Tab\\tda\n"
    ":Trailing \n"
    "Nachgestellt\n"
    ":Next line is taken whatever it holds\n"
    ":not a pair\n"
    ":Save\n"
    "second translation of a text already listed\n";

// Gives each test a card with French as language 1 and German as language 2. Tests that add a file
// choose its name for the number it gets: "lang0.txt" sorts before "langde.txt" and becomes 2,
// "langzz.txt" sorts last and becomes 3.
class Language : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        card.write("language/LANGFR.TXT", french);
        card.write("language/langde.txt", german);
        // Holds a valid pair under a name that does not start with "lang", so it must neither be
        // counted nor shift the numbers of the others.
        card.write("language/readme.txt", ":Save\nnot a language\n");
    }
};

TEST_F(Language, FilesAreNumberedInNameOrderAmongLangEntries) {
    EXPECT_EQ(CONFIG_LanguageCount(), 2);
    // Room for 12 characters and the terminating NUL.
    char name[13];
    ASSERT_TRUE(CONFIG_LanguageFile(1, name));
    EXPECT_STREQ(name, "LANGFR.TXT");
    ASSERT_TRUE(CONFIG_LanguageFile(2, name));
    EXPECT_STREQ(name, "langde.txt");
    EXPECT_FALSE(CONFIG_LanguageFile(3, name));

    CONFIG_ReadLang(1);
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("Save"), "Enregistrer");
    CONFIG_ReadLang(2);
    EXPECT_EQ(Transmitter.language, 2);
    EXPECT_STREQ(_tr("Save"), "Speichern");
}

TEST_F(Language, MissingLanguagesGiveEnglish) {
    struct {
        const char *name;
        uint8_t n;
        bool remove_folder;
    } cases[] = {
        {"built-in English", 0, false},
        {"number beyond the lang files", 3, false},
        {"no language folder", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // German is loaded before each case, so English afterwards proves that the call cleared
        // the table and not that nothing was ever loaded.
        CONFIG_ReadLang(2);
        ASSERT_STREQ(_tr("Save"), "Speichern");
        // This case has to stay last: the cases share one card, and without the folder the German
        // load above would fail.
        if (c.remove_folder) {
            ASSERT_EQ(system(("rm -rf '" + card.file("language") + "'").c_str()), 0);
        }
        CONFIG_ReadLang(c.n);
        EXPECT_EQ(Transmitter.language, 0);
        EXPECT_STREQ(_tr("Save"), "Save");
    }
}

TEST_F(Language, PairsEscapesAndLineEnds) {
    CONFIG_ReadLang(2);
    EXPECT_STREQ(_tr("Exit"), "Beenden");
    EXPECT_STREQ(_tr("Two\nlines"), "Zwei\nZeilen");
    EXPECT_STREQ(_tr("Tab\there"), "Tab\tda");
    // The blank at the end belongs to the text looked up; "Trailing" without it is among the
    // untranslated texts below.
    EXPECT_STREQ(_tr("Trailing "), "Nachgestellt");
    EXPECT_STREQ(_tr("Next line is taken whatever it holds"), ":not a pair");
    // The first pair of a text wins.
    EXPECT_STREQ(_tr("Save"), "Speichern");
    // The name line and a text without pair are not translations; untranslated texts come back as given.
    const char *untranslated[] = {"Deutsch", "Trailing", "Unknown", "not a pair"};
    // Compares pointers, so an unknown text must come back as the same string and not as an equal
    // copy.
    for (const char *text : untranslated) EXPECT_EQ(_tr(text), text) << text;
}

// A translated print format is used only when it converts the same arguments in the same order.
TEST_F(Language, AFormatIsTranslatedOnlyWithTheSameConversions) {
    // Becomes language 2 and moves the German file to 3. In the second pair the text converts %d
    // then %s but the translation %s then %d, which would hand printf a number as a string
    // pointer; %% takes no argument.
    card.write("language/lang0.txt",
               "Formats\n:%d seconds left\nnoch %d Sekunden\n:%d%% of %s\n%s: %d%%\n:Timer %d\nTimer %s\n"
               ":%02d:%02d\n%2d.%02d\n");
    CONFIG_ReadLang(2);
    EXPECT_STREQ(_tr_format("%d seconds left"), "noch %d Sekunden");
    EXPECT_STREQ(_tr_format("%02d:%02d"), "%2d.%02d") << "flags and widths may differ";
    EXPECT_STREQ(_tr_format("%d%% of %s"), "%d%% of %s") << "the order of the conversions differs";
    EXPECT_STREQ(_tr_format("Timer %d"), "Timer %d") << "a string for a number";
}

TEST_F(Language, ByteOrderMarkBeforeAPairOnTheFirstLine) {
    // No name line here: once the mark is skipped, the first line starts with a colon and counts
    // as a pair.
    card.write("language/lang0.txt", "\xEF\xBB\xBF:Save\nSichern\n");
    CONFIG_ReadLang(2);
    EXPECT_STREQ(_tr("Save"), "Sichern");
}

TEST(FixCrlf, Escapes) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"a\\nb", "a\nb"},     {"a\\tb\\n", "a\tb\n"}, {"x\r\ny", "x"},        {"x\ny", "x"},
        {"\\q\\", "\\q\\"},    {"\\\\n", "\\\n"},      {"\\n\n\\n", "\n"},     {"", ""},
    };
    // The line is changed in place and its new length returned. A real line end cuts the text,
    // while a backslash followed by n or t becomes the control character. In "\\\\n" the first
    // backslash is followed by another one and stays, and the second joins the n.
    for (const auto &c : cases) {
        char line[32];
        strcpy(line, c.in);
        EXPECT_EQ(fix_crlf(line), strlen(c.out)) << c.in;
        EXPECT_STREQ(line, c.out) << c.in;
    }
}

// The 16-bit hash is the upper half of the 32-bit one XORed with the lower half: for the empty
// text 0x811c ^ 0x9dc5 = 0x1cd9.
TEST(FnvHash, FoldsThePublishedFnv1Values) {
    EXPECT_EQ(fnv_16_str(""), 0x811c ^ 0x9dc5);      // FNV-1 32 of "" is 0x811c9dc5
    EXPECT_EQ(fnv_16_str("a"), 0x050c ^ 0x5d7e);     // FNV-1 32 of "a" is 0x050c5d7e
    EXPECT_EQ(fnv_16_str("foobar"), 0x31f0 ^ 0xb262);  // FNV-1 32 of "foobar" is 0x31f0b262
}

TEST_F(Language, FullTableKeepsTheFirst429Pairs) {
    std::string file = "Many\n";
    // 431 pairs, t0 to t430, are two more than the table holds; t428 is the 429th and last one
    // kept.
    for (int i = 0; i < 431; i++) file += ":t" + std::to_string(i) + "\nx" + std::to_string(i) + "\n";
    card.write("language/langzz.txt", file);
    CONFIG_ReadLang(3);
    EXPECT_EQ(Transmitter.language, 3);
    EXPECT_STREQ(_tr("t0"), "x0");
    EXPECT_STREQ(_tr("t428"), "x428");
    EXPECT_STREQ(_tr("t429"), "t429");
}

TEST_F(Language, FullStoreKeepsWhatFits) {
    // 32 translations of 250 characters take 8032 bytes; one of 159 fills the store exactly,
    // and not even an empty translation fits after it.
    std::string file = "Big\n";
    // Each translation takes its 250 characters and a NUL, 251 bytes, and 32 * 251 = 8032.
    for (int i = 0; i < 32; i++) file += ":b" + std::to_string(i) + "\n" + std::string(250, 'a' + i % 26) + "\n";
    // 159 characters and a NUL bring the store to 8032 + 160 = 8192 bytes. The empty translation
    // would still need one byte for its NUL.
    file += ":exact\n" + std::string(159, 'e') + "\n:empty\n\n:after\nnever\n";
    card.write("language/langzz.txt", file);
    CONFIG_ReadLang(3);
    EXPECT_EQ(strlen(_tr("b31")), 250u);
    EXPECT_EQ(std::string(_tr("exact")), std::string(159, 'e'));
    EXPECT_STREQ(_tr("empty"), "empty");
    EXPECT_STREQ(_tr("after"), "after");
}

TEST_F(Language, SwitchingOffNestsAndRestores) {
    CONFIG_ReadLang(2);
    CONFIG_EnableLanguage(0);
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(0);
    // Two "off" calls need two "on" calls, so after this first one texts are still untranslated.
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Speichern");
    // An extra "on" must not switch on a table that is not there.
    CONFIG_ReadLang(0);
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Save");
}

TEST_F(Language, LoadedWhileOffShowsOnceSwitchedOn) {
    CONFIG_EnableLanguage(0);
    // Loading a language leaves the "off" in force; the table is filled but unused until the
    // matching "on".
    CONFIG_ReadLang(2);
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Speichern");
}

// Runs while a file is being parsed, so what it appends shows whether translation is on at that
// moment.
int translate_in_handler(void *user, const char *, const char *, const char *) {
    *static_cast<std::string *>(user) += _tr("Save");
    return 1;
}

TEST_F(Language, FilesAreReadAndWrittenUntranslated) {
    CONFIG_ReadLang(2);
    card.write("some.ini", "k=v\n");
    std::string seen;
    EXPECT_EQ(CONFIG_IniParse("some.ini", translate_in_handler, &seen), 0);
    // Translation is off inside the handler, and the check after it shows it on again once the
    // parse has returned.
    EXPECT_EQ(seen, "Save");
    EXPECT_STREQ(_tr("Save"), "Speichern");

    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_NE(card.read("tx.ini").find("language=2\n"), std::string::npos);
    EXPECT_STREQ(_tr("Save"), "Speichern");
}

}  // namespace
