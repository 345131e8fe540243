// The INI reader on small inputs: the calls it makes and the line it reports.
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "config/ini.h"

using namespace std::string_literals;

namespace {

// Records every call as "[section]name=value\n". A name "zero" is rejected (0), a name "stop"
// is rejected and ends the parse (-1); every other line is accepted.
int record(void *user, const char *section, const char *name, const char *value) {
    *static_cast<std::string *>(user) += "["s + section + "]" + name + "=" + value + "\n";
    // The copy makes the comparisons below compare text; on the bare pointers == would compare
    // addresses.
    const std::string n = name;
    return n == "zero" ? 0 : n == "stop" ? -1 : 1;
}

// One run of the reader: calls is the log that record() must build, and result is the return
// value, 0 for a clean file or the number of the first line in error.
struct IniCase {
    const char *name;
    std::string input;
    std::string calls;
    int result;
};

// With this length the 250-character line (2 + 197 + 3 + 48) splits after 199 characters, so the
// second piece begins "ax=" and parses as a pair of its own.
const std::string a197(197, 'a');
const std::string b48(48, 'b');
const std::string x60(60, 'x');

const IniCase ini_cases[] = {
    {"keys before any section belong to the empty section", "k=v\n[s]\nk=w\n", "[]k=v\n[s]k=w\n", 0},
    {"blanks around name and value are removed", "  k  =  v  w  \r\n\r\n   \n", "[]k=v  w\n", 0},
    {"inline comment after a blank ends the value", "k = v ; note\nt=v\t;note\n", "[]k=v\n[]t=v\n", 0},
    {"semicolon right after a value character stays", "k = v;x\n", "[]k=v;x\n", 0},
    {"semicolon and hash comment lines", "; c\n  # c\n#k=v\nk=a#b\n", "[]k=a#b\n", 0},
    {"unclosed section is an error and keeps the section", "[s]\na=1\n[t\nb=2\n", "[s]a=1\n[s]b=2\n", 3},
    {"comment inside a section header is an error", "[a ;x]\nk=v\n", "[]k=v\n", 1},
    {"text after the closing bracket is ignored", "[s] tail\nk=v\n", "[s]k=v\n", 0},
    {"section names are untrimmed", "[ s ]\nk=v\n", "[ s ]k=v\n", 0},
    {"section name cut to 49 characters", "[" + x60 + "]\nk=v\n", "[" + x60.substr(0, 49) + "]k=v\n", 0},
    {"colon separates when there is no equals sign", "k : v\n", "[]k=v\n", 0},
    {"first equals sign wins over an earlier colon", "url=http://h:80/a=b\na:b=c\n", "[]url=http://h:80/a=b\n[]a:b=c\n", 0},
    {"line starting with equals sign has an empty name", "=v\n", "[]=v\n", 0},
    {"line without separator is an error", "k=v\njust text\nw=x\n", "[]k=v\n[]w=x\n", 2},
    {"byte-order mark on the first line is skipped", "\xEF\xBB\xBF[s]\nk=v\n", "[s]k=v\n", 0},
    {"byte-order mark on a later line is text", "k=v\n\xEF\xBB\xBFx=y\n", "[]k=v\n[]\xEF\xBB\xBFx=y\n", 0},
    {"handler 0 on line 3 and -1 on line 7 gives 3 and stops",
     "a=1\nb=2\nzero=3\nd=4\ne=5\nf=6\nstop=7\nh=8\n",
     "[]a=1\n[]b=2\n[]zero=3\n[]d=4\n[]e=5\n[]f=6\n[]stop=7\n", 3},
    {"a 250-character line is read as two", "k=" + a197 + "ax=" + b48 + "\n", "[]k=" + a197 + "\n[]ax=" + b48 + "\n", 0},
    {"the last line needs no line end", "k=v", "[]k=v\n", 0},
    {"empty file", "", "", 0},
    {"NUL byte ends the line's text", "k=v\0junk\nw=x\n"s, "[]k=v\n[]w=x\n", 0},
    {"binary garbage neither crashes nor stops the parse", "\x01\x02\xff\xfe\x80\n\xff=\x80\x7f\n[\x90\n"s,
     "[]\xff=\x80\x7f\n", 1},
};

TEST(IniParse, TableOfSmallInputs) {
    for (const IniCase &c : ini_cases) {
        SCOPED_TRACE(c.name);
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        // Written by size, not as a C string, so the NUL bytes inside some inputs reach the file.
        fwrite(c.input.data(), 1, c.input.size(), f);
        rewind(f);
        std::string calls;
        EXPECT_EQ(ini_parse_file(f, record, &calls), c.result);
        EXPECT_EQ(calls, c.calls);
        fclose(f);
    }
}

TEST(IniParse, MissingFileGivesMinusOneWithoutCalls) {
    // Shared by both calls below, so the last check covers the two of them.
    std::string calls;
    EXPECT_EQ(ini_parse("/nonexistent/orvane/none.ini", record, &calls), -1);
    EXPECT_EQ(CONFIG_IniParse("/nonexistent/orvane/none.ini", record, &calls), -1);
    EXPECT_EQ(calls, "");
}

// A file that never ends (one that keeps growing while it is read, say) is read no further than
// any configuration file could reach: 65536 lines.
TEST(IniParse, StopsAfterTheLastLineAnyFileCouldHave) {
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    // 70000 lines are 4464 more than the limit, so the reader has to stop by itself and not at the
    // end of the file.
    for (int i = 0; i < 70000; i++) fputs("k=v\n", f);
    rewind(f);
    int calls = 0;
    // Captures nothing, so it converts to the plain function pointer the reader takes; the counter
    // travels through user.
    const auto count = [](void *user, const char *, const char *, const char *) {
        ++*static_cast<int *>(user);
        return 1;
    };
    // The first line beyond the limit, 65536 + 1, is reported like an error line, while the
    // handler has seen 65536 pairs.
    EXPECT_EQ(ini_parse_file(f, count, &calls), 65537);
    EXPECT_EQ(calls, 65536);
    fclose(f);
}

}  // namespace
