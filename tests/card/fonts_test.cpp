// The card's fonts: laid out as the text printer reads them (height, code ranges, a table of
// 24-bit glyph offsets, column-wise glyph data), of the heights the theme was designed for, and
// covering the characters the screens print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/card_files.h"

namespace {
using namespace card_test;

struct Font {
    std::vector<uint8_t> bytes;
    int height = 0;
    int bytes_per_col = 1;
    std::vector<std::pair<int, int>> ranges;
    std::vector<uint32_t> offsets;  // one per glyph, then the end of the last glyph

    int index(int code) const {
        int n = 0;
        for (const auto &r : ranges) {
            if (code >= r.first && code <= r.second) return n + code - r.first;
            n += r.second - r.first + 1;
        }
        return 0;
    }
    bool covers(int code) const {
        for (const auto &r : ranges)
            if (code >= r.first && code <= r.second) return true;
        return false;
    }
    int width(int code) const {
        int i = index(code);
        return (int)((offsets[i + 1] - offsets[i]) / bytes_per_col);
    }
    bool pixel(int code, int x, int y) const {
        uint32_t o = offsets[index(code)] + x * bytes_per_col + y / 8;
        return (bytes[o] >> (y % 8)) & 1;
    }
};

// Reads a font as the firmware does, checking every offset it would follow; "" when well formed.
std::string parse(const std::vector<uint8_t> &b, Font &f) {
    f.bytes = b;
    if (b.size() < 5) return "shorter than a header";
    f.height = b[0];
    if (f.height == 0) return "height 0";
    f.bytes_per_col = (f.height - 1) / 8 + 1;
    size_t p = 1;
    size_t glyphs = 0;
    for (;;) {
        if (p + 4 > b.size()) return "file ends inside the range list";
        int first = b[p] | b[p + 1] << 8, last = b[p + 2] | b[p + 3] << 8;
        p += 4;
        if (first == 0 && last == 0) break;
        if (first > last) return "range " + std::to_string(first) + "-" + std::to_string(last) + " is reversed";
        if (!f.ranges.empty() && first <= f.ranges.back().second) return "ranges overlap or are out of order";
        f.ranges.push_back({first, last});
        glyphs += last - first + 1;
    }
    if (f.ranges.empty()) return "no ranges";
    if (f.ranges.size() > 20) return "more ranges than the printer's table holds";
    if (p + 3 * (glyphs + 1) > b.size()) return "offset table runs past the end";
    for (size_t i = 0; i <= glyphs; i++) {
        const uint8_t *q = &b[p + 3 * i];
        f.offsets.push_back(q[0] | q[1] << 8 | q[2] << 16);
    }
    const size_t data_start = p + 3 * (glyphs + 1);
    if (f.offsets.front() < data_start) return "first glyph overlaps the offset table";
    if (f.offsets.back() != b.size()) return "glyph data does not end at the end of the file";
    for (size_t i = 0; i < glyphs; i++) {
        if (f.offsets[i + 1] < f.offsets[i]) return "glyph offsets go backwards at glyph " + std::to_string(i);
        uint32_t size = f.offsets[i + 1] - f.offsets[i];
        if (size % f.bytes_per_col) return "glyph " + std::to_string(i) + " is not whole columns";
        if (size > 80) return "glyph " + std::to_string(i) + " is wider than the glyph buffer";
    }
    return "";
}

Font load(const std::string &relative) {
    Font f;
    std::string err = parse(ReadBytes(relative), f);
    EXPECT_EQ(err, "") << relative;
    return f;
}

// Prints text as the firmware does (glyph, then one column of gap) into rows of '#' and '.'.
std::vector<std::string> render(const Font &f, const std::vector<int> &codes) {
    int w = 0;
    for (int c : codes) w += f.width(c) + 1;
    std::vector<std::string> rows(f.height, std::string(w, '.'));
    int x = 0;
    for (int c : codes) {
        for (int i = 0; i < f.width(c); i++)
            for (int y = 0; y < f.height; y++)
                if (f.pixel(c, i, y)) rows[y][x + i] = '#';
        x += f.width(c) + 1;
    }
    return rows;
}

TEST(CardFonts, EveryFontFileIsWellFormed) {
    const auto files = CardFiles("media", ".fon");
    ASSERT_FALSE(files.empty());
    for (const auto &file : files) {
        Font f;
        EXPECT_EQ(parse(ReadBytes(file), f), "") << file;
        // Names are looked up as "media/%s.fon" with at most 8 characters.
        std::string name = file.substr(6, file.size() - 10);
        EXPECT_LE(name.size(), 8u) << file;
    }
}

TEST(CardFonts, HeightsVariantsAndCoverageAsDeclared) {
    struct Case {
        const char *name;
        int height;
        bool proportional;
    } cases[] = {
        {"4x6p", 6, true},  {"5x7p", 7, true}, {"5x8p", 8, true}, {"6x10p", 10, true},
        {"7x13bp", 13, true}, {"5x8", 8, false}, {"6x10", 10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CardHas(std::string("media/") + c.name + ".fon"));
        Font f = load(std::string("media/") + c.name + ".fon");
        EXPECT_EQ(f.height, c.height);
        for (int code = 0x20; code <= 0x7e; code++) EXPECT_TRUE(f.covers(code)) << code;
        for (int code = 0xa0; code <= 0xff; code++) EXPECT_TRUE(f.covers(code)) << code;
        // A code outside every range is drawn as the first glyph: the space keeps it blank.
        EXPECT_EQ(f.ranges.front().first, ' ');
        // Every printable ASCII glyph kept its ink through the conversion.
        for (int code = 0x21; code <= 0x7e; code++) {
            bool ink = false;
            for (int x = 0; x < f.width(code); x++)
                for (int y = 0; y < f.height; y++) ink = ink || f.pixel(code, x, y);
            EXPECT_TRUE(ink) << "blank glyph " << code;
        }
        for (int d = '1'; d <= '9'; d++) EXPECT_EQ(f.width(d), f.width('0')) << "digit " << (char)d;
        EXPECT_GT(f.width(' '), 0);
        if (c.proportional) {
            EXPECT_LT(f.width('!'), f.width('M'));
        } else {
            EXPECT_EQ(f.width('!'), f.width('x'));
        }
    }
}

TEST(CardFonts, GlyphsComeOutUprightAndInOrder) {
    // "1°" in the default font: the bit order (top row in bit 0) and the column order of the data,
    // and the degree sign that temperatures print.
    Font f = load("media/5x8p.fon");
    const std::vector<std::string> expected = {
        ".........",
        "..#...#..",
        ".##..#.#.",
        "..#...#..",
        "..#......",
        "..#......",
        ".###.....",
        ".........",
    };
    EXPECT_EQ(render(f, {'1', 0xb0}), expected);
}

}  // namespace
