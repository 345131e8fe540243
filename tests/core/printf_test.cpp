/*
 * Checks the small printf family by comparing its output with literal text. One table runs single
 * conversions through a helper that formats into a local buffer. The later tests call the
 * formatter directly, because they look at what happens to the buffer at tight sizes and on empty
 * output, and one reads a line back from a temporary file.
 */
#include "core/printf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

struct FormatCase {
    const char *name;
    std::string got;
    const char *want;
};

template <typename... Args>
std::string fmt(const char *f, Args... args) {
    // The filler makes a missing terminator show up as stray characters. The first byte is cleared
    // because an empty result writes nothing, not even a terminator, and buf would then be read
    // past its end.
    char buf[128];
    memset(buf, '@', sizeof buf);
    buf[0] = 0;
    tfp_snprintf(buf, sizeof buf, f, args...);
    return buf;
}

TEST(Printf, Conversions) {
    const FormatCase cases[] = {
        {"signed", fmt("%d", -123), "-123"},
        {"zero", fmt("%d", 0), "0"},
        {"int min", fmt("%d", INT32_MIN), "-2147483648"},
        {"unsigned", fmt("%u", 4000000000u), "4000000000"},
        {"hex lower", fmt("%x", 0xbeefu), "beef"},
        {"hex upper", fmt("%X", 0xbeefu), "BEEF"},
        {"long ignored", fmt("%ld", 42), "42"},
        {"char", fmt("%c%c", 'o', 'k'), "ok"},
        {"string", fmt("<%s>", "abc"), "<abc>"},
        {"percent", fmt("100%%"), "100%"},
        {"blank padding", fmt("%5d", 42), "   42"},
        {"zero padding before the sign", fmt("%05d", -42), "00-42"},
        {"zero padding of hex", fmt("%04x", 0xau), "000a"},
        {"strings pad with blanks only", fmt("%05s", "ab"), "   ab"},
        {"width shorter than text", fmt("%2d", 12345), "12345"},
        {"unknown conversion eats its letter", fmt("a%qb"), "ab"},
        {"lone percent at the end", fmt("abc%"), "abc"},
        {"text only", fmt("plain text"), "plain text"},
    };
    for (const FormatCase &c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Printf, LimitCutsOutputAndTerminates) {
    char buf[16];
    memset(buf, '@', sizeof buf);
    // Size 5 leaves room for four digits and the terminator. The result counts the characters
    // stored, 4, not the 6 of the full text as the standard snprintf would.
    EXPECT_EQ(tfp_snprintf(buf, 5, "%d", 123456), 4);
    EXPECT_STREQ(buf, "1234");

    memset(buf, '@', sizeof buf);
    tfp_snprintf(buf, 5, "%8d", 7);  // a padded field is cut to the room left
    EXPECT_STREQ(buf, "    ");

    // Even size 1, which could hold a lone terminator, writes nothing.
    for (int size : {1, 0, -3}) {
        memset(buf, '@', sizeof buf);
        EXPECT_EQ(tfp_snprintf(buf, size, "%d", 99), 0) << size;
        EXPECT_EQ(buf[0], '@') << "a size of " << size << " leaves the buffer untouched";
    }
}

TEST(Printf, EmptyResultLeavesBufferUntouched) {
    char buf[4] = "xyz";
    tfp_sprintf(buf, "%s", "");
    EXPECT_STREQ(buf, "xyz");
}

TEST(Printf, FileOutput) {
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(tfp_fprintf(f, "%s=%d\n", "mode", 2), 7);
    // A stream open for update needs repositioning between writing and reading.
    rewind(f);
    char line[16] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "mode=2\n");
    fclose(f);
}

}  // namespace
