/*
 * Checks small helpers: the checksum, UTF-8 decoding, bounded copying, strict number parsing, the
 * shift register behind the random numbers, and the file test. Most results are compared with
 * fixed values, while the shift register is worked out again step by step beside the real one.
 * SIM_Reset runs before each test, so draws from the shared seed in one test do not reach the
 * next.
 */
#include "core/misc.h"

#include <gtest/gtest.h>

#include "host/headless.h"
#include "support/sim.h"

namespace {

class Misc : public ::testing::Test {
protected:
    void SetUp() override { SIM_Reset(); }
};

TEST_F(Misc, CrcIsTheZlibCrc32) {
    EXPECT_EQ(Crc("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc("", 0), 0u);
    const uint8_t zeros[4] = {};
    // Four zero bytes must still change the result; a CRC that started from 0 with no final
    // inversion would give 0 here.
    EXPECT_EQ(Crc(zeros, 4), 0x2144DF1Cu);
}

TEST_F(Misc, Utf8Decoding) {
    struct Case {
        const char *text;
        uint32_t code;
        int length;
    };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xc2\xb0", 0xb0, 2},                  // degree sign
        {"\xe2\x82\xac", 0x20ac, 3},            // euro sign
        {"\xf0\x9f\x98\x80", 0x1f600, 4},
        {"\xf8\x88\x80\x80\x80", 0x200000, 5},
        {"\xfc\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\xc3\xa9z", 0xe9, 2},                 // only the bytes the sequence needs
    };
    for (const Case &c : cases) {
        uint32_t code = 0;
        // Returns the position after the sequence, so the difference from the start is the number
        // of bytes used.
        const char *next = utf8_to_u32(c.text, &code);
        ASSERT_NE(next, nullptr) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(next - c.text, c.length) << c.text;
    }
    // 0x80 and 0xbf are continuation bytes and 0xfe and 0xff never occur in UTF-8, so none of them
    // can start a sequence.
    for (const char *bad : {"\x80", "\xbf", "\xfe", "\xff"}) {
        uint32_t code = 0;
        EXPECT_EQ(utf8_to_u32(bad, &code), nullptr) << static_cast<int>(static_cast<uint8_t>(bad[0]));
    }
}

TEST_F(Misc, Utf8StopsAtTheTerminatorOfACutSequence) {
    // The first two of the euro sign's three bytes. The result must point at the terminator and
    // not past it, or a loop over the text would run off its end.
    const char cut[] = "\xe2\x82";
    uint32_t code = 0;
    const char *next = utf8_to_u32(cut, &code);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, cut + 2);
    EXPECT_EQ(*next, 0);
}

TEST_F(Misc, Strlcpy) {
    char buf[6];
    EXPECT_EQ(strlcpy(buf, "abc", sizeof buf), 3u);
    EXPECT_STREQ(buf, "abc");
    // The return value is the full source length, 8, though only five characters and the
    // terminator fit. A result not below the buffer size thus means the text was cut.
    EXPECT_EQ(strlcpy(buf, "abcdefgh", sizeof buf), 8u);
    EXPECT_STREQ(buf, "abcde");
    buf[0] = 'x';
    // With size 0 nothing is written, not even a terminator, so the 'x' survives.
    EXPECT_EQ(strlcpy(buf, "abc", 0), 3u);
    EXPECT_EQ(buf[0], 'x');
    tempstring_cpy("scratch");
    EXPECT_STREQ(tempstring, "scratch");
}

TEST_F(Misc, ExactAtoi) {
    struct Case {
        const char *text;
        int value;
    };
    // Leading space is accepted, but anything after the digits gives 0, so a caller cannot tell
    // bad text from a real 0.
    const Case cases[] = {{"12", 12}, {"-7", -7}, {"12a", 0}, {"", 0}, {"a12", 0}, {" 5", 5}, {"5 ", 0}};
    for (const Case &c : cases) EXPECT_EQ(exact_atoi(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(Misc, LfsrSteps) {
    // Each step: shift right, feedback when the low bit was 1, and XOR 0xffffffff for a 0 bit or
    // 0x7fffffff for a 1 bit.
    uint32_t s = 0;
    update_lfsr(&s, 0);
    uint32_t want = 0;
    for (int i = 0; i < 8; i++) want = (want >> 1) ^ ((want & 1) ? LFSR_FEEDBACK : 0) ^ 0xffffffffu;
    EXPECT_EQ(s, want);

    s = 0x12345678;
    uint32_t t = 0x12345678;
    update_lfsr(&s, 0xa5);
    for (int i = 0; i < 8; i++) {
        // Bits go in lowest first; 0xa5 gives 1, 0, 1, 0, 0, 1, 0, 1.
        const uint32_t in = (0xa5 >> i) & 1 ? 0x7fffffffu : 0xffffffffu;
        t = (t >> 1) ^ ((t & 1) ? LFSR_FEEDBACK : 0) ^ in;
    }
    EXPECT_EQ(s, t);
}

TEST_F(Misc, Rand32AdvancesTheSharedSeed) {
    const uint32_t seed = rand_seed;
    uint32_t expect = seed;
    // One draw is one update with a data byte of 0, and the new state is both the result and the
    // next seed.
    update_lfsr(&expect, 0);
    EXPECT_EQ(rand32(), expect);
    EXPECT_EQ(rand_seed, expect);
    uint32_t own = 5;
    const uint32_t r = rand32_r(&own, 3);
    EXPECT_EQ(r, own);
    EXPECT_EQ(rand_seed, expect) << "a state of its own leaves the shared seed alone";
}

TEST_F(Misc, ResetRestoresTheSeed) {
    const uint32_t seed = rand_seed;
    rand32();
    rand32();
    SIM_Reset();
    EXPECT_EQ(rand_seed, seed);
}

TEST_F(Misc, Fexists) {
    orvane_test::Card card;
    card.write("there.ini", "x=1\n");
    EXPECT_EQ(fexists(card.file("there.ini").c_str()), 1);
    EXPECT_EQ(fexists(card.file("missing.ini").c_str()), 0);
}

}  // namespace
