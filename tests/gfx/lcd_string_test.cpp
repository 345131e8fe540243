/*
 * Checks text drawing and measuring with small fonts that are built in memory, written to the card
 * as media/NAME.fon and selected through the name registry. A name yields an id, the id selects
 * the font, and the print, measure and glyph calls then work on the selected one. Ink patterns and
 * widths are worked out by hand from the glyph rows, with one blank column after each glyph. The
 * later tests turn to limits and damage: glyphs that are too wide, too many ranges, files that end
 * early and offsets that point nowhere.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/lcd_gfx.h"
#include "gfx/lcd_string.h"
#include "host/lcd.h"
#include "support/gfx_fixtures.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::CurrentScreen;
using orvane_test::FontBuilder;
using orvane_test::InDirectory;
using orvane_test::PutLE;
using orvane_test::ScreenMatches;
using orvane_test::ScreenWith;
using Rows = std::vector<std::string>;

// Glyph widths differ on purpose (3, 2 and 4 columns), so an advance taken from the wrong glyph
// moves whatever follows.
const Rows glyph_A = {".#.", "#.#", "###", "#.#", "#.#"};
const Rows glyph_B = {"##", "#.", "##", "#.", "##"};
const Rows glyph_euro = {".###", "#...", "###.", "#...", ".###"};

// Height 5: A (3 columns), B (2), C (no columns), and the euro sign (4) in a second range.
std::string TestFont() {
    return FontBuilder(5).range('A', 'C').range(0x20ac, 0x20ac).glyph(glyph_A).glyph(glyph_B).blank_glyph(0).glyph(glyph_euro).bytes();
}

// Each test starts on a blank screen with font colour 1 and the card's files reachable by relative
// path.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        SIM_Reset();
        LCD_Clear(0);
        LCD_SetFontColor(1);
        in_card = std::make_unique<InDirectory>(card.path());
    }
    // Runs before the members are destroyed, so the font is deselected while its card still
    // exists.
    void TearDown() override { LCD_SetFont(0); }

    // Writes media/NAME.fon and selects it.
    uint8_t Select(const char *name, const std::string &bytes) {
        card.write(std::string("media/") + name + ".fon", bytes);
        const uint8_t id = FONT_GetFromString(name);
        LCD_SetFont(id);

        return id;
    }

    Card card;
    std::unique_ptr<InDirectory> in_card;
};

// Names are kept to 8 characters and compared without regard to case, in the spelling first seen:
// "bigfont12" is stored as "bigfont1" and "BIGFONT1" then finds the same slot 2. Ids count from 1,
// so id 1 is FontNames[0] and 0 stands for no font.
TEST_F(Text, FontNamesAreRegisteredOnceCaseInsensitivelyInTenSlots) {
    EXPECT_EQ(FONT_GetFromString("Small"), 1);
    EXPECT_EQ(FONT_GetFromString("SMALL"), 1);
    EXPECT_STREQ(FontNames[0], "Small");
    EXPECT_EQ(FONT_GetFromString("bigfont12"), 2);
    EXPECT_STREQ(FontNames[1], "bigfont1");
    EXPECT_EQ(FONT_GetFromString("BIGFONT1"), 2);
    EXPECT_EQ(FONT_GetFromString(""), 0);
    for (int id = 3; id <= FONT_SLOTS; id++) EXPECT_EQ(FONT_GetFromString(("f" + std::to_string(id)).c_str()), id);
    // With all slots taken a new name gets 0, while names already registered are still found.
    EXPECT_EQ(FONT_GetFromString("eleventh"), 0);
    EXPECT_EQ(FONT_GetFromString("small"), 1);
    EXPECT_EQ(FONT_GetFromString("f10"), 10);
}

// The vertical line at x 1 runs through the A and must show in its blank pixels. Each glyph moves
// the cursor by its width plus 1: A at 0, B at 4, C at 7 with no columns, the euro sign at 8, and
// the next text at 8 + 4 + 1 = 13.
TEST_F(Text, ProportionalGlyphsAreDrawnTransparentlyOverThePicture) {
    Select("t5", TestFont());
    LCD_DrawFastVLine(1, 0, 7, 1);
    LCD_PrintStringXY(0, 1, "ABC\xe2\x82\xac");  // C has no columns: only its gap
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0,
                              ScreenWith(0, 0,
                                         {".#...........",
                                          ".#..##...###.",
                                          "###.#...#....",
                                          "###.##..###..",
                                          "###.#...#....",
                                          "###.##...###.",
                                          ".#..........."}),
                              "proportional"));
    // The cursor went on after the euro sign's gap.
    LCD_PrintString("B");
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 13, 1, {"##", "#.", "##", "#.", "##"}, "cursor_advance"));
}

// The result is the A in negative on the ink block; its blank pixels and the gap column keep their
// ink.
TEST_F(Text, TextInColourZeroClearsOnlyItsInk) {
    Select("t5", TestFont());
    LCD_FillRect(0, 0, 4, 5, 1);
    LCD_SetFontColor(0);
    LCD_PrintCharXY(0, 0, 'A');
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {"#.##", ".#.#", "...#", ".#.#", ".#.#"}), "ink_cleared"));
}

// The second line starts at x 2 again, not at 0, and at y 6: five rows of font plus one blank row.
TEST_F(Text, LineFeedReturnsToTheStartXOneRowBelowTheFont) {
    Select("t5", TestFont());
    LCD_PrintStringXY(2, 0, "A\nBA");
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0,
                              ScreenWith(0, 0,
                                         {"...#.....", "..#.#....", "..###....", "..#.#....", "..#.#....", ".........",
                                          "..##..#..", "..#..#.#.", "..##.###.", "..#..#.#.", "..##.#.#.", "........."}),
                              "line_feed"));
}

// A string's width includes the gap after each glyph, so "AB" is 3 + 1 + 2 + 1 = 7, and the widest
// line counts. Each line feed adds a row height of 6, even at the end of the text: 5 + 6 = 11. The
// single character call leaves the gap out.
TEST_F(Text, MeasuresGlyphsAndStrings) {
    Select("t5", TestFont());
    struct Case {
        const char *text;
        uint16_t w, h;
    } cases[] = {
        {"", 0, 5},       {"A", 4, 5},     {"AB", 7, 5},     {"C", 1, 5},
        {"\xe2\x82\xac", 5, 5}, {"A\nBA", 7, 11}, {"AB\n", 7, 11}, {"Z", 4, 5},  // Z lies in no range: the first glyph
    };
    for (const Case &c : cases) {
        // Starts from values no case expects, so a result that was never written fails.
        uint16_t w = 99, h = 99;
        LCD_GetStringDimensions(c.text, &w, &h);
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
    uint16_t w, h;
    LCD_GetCharDimensions('B', &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 5);
    LCD_GetCharDimensions('C', &w, &h);
    EXPECT_EQ(w, 0);
}

TEST_F(Text, CodeOutsideEveryRangeIsDrawnAsTheFirstGlyph) {
    Select("t5", TestFont());
    LCD_PrintStringXY(0, 0, "Z");
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, glyph_A), "outside_ranges"));
    // Which is why a glyph's presence is asked separately: C has no columns but is the font's own.
    EXPECT_TRUE(LCD_HasGlyph('A'));
    EXPECT_TRUE(LCD_HasGlyph('C'));
    EXPECT_TRUE(LCD_HasGlyph(0x20ac));
    EXPECT_FALSE(LCD_HasGlyph('Z'));
    // One code below the euro sign, just outside the second range.
    EXPECT_FALSE(LCD_HasGlyph(0x20ab));
    LCD_SetFont(0);
    EXPECT_FALSE(LCD_HasGlyph('A')) << "no font selected";
}

// The W has 90 columns, of which 80 are drawn. The X still starts at 90 + 1 = 91, so the row is 80
// of ink, 11 blank, 1 of ink and 36 blank: the full 128.
TEST_F(Text, WideGlyphIsDrawnEightyColumnsWideButAdvancesByItsWidth) {
    Select("wide", FontBuilder(8).range('W', 'X').glyph(Rows(8, std::string(90, '#'))).glyph(Rows(8, "#")).bytes());
    LCD_PrintStringXY(0, 0, "WX");
    const std::string row = std::string(80, '#') + std::string(11, '.') + "#" + std::string(36, '.');
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, Rows(8, row)), "wide_glyph"));
    uint16_t w, h;
    LCD_GetCharDimensions('W', &w, &h);
    EXPECT_EQ(w, 90);
}

TEST_F(Text, TallFontColumnsSpanTwoBytesAndIgnoreBitsBelowTheHeight) {
    // Column 0: all 16 bits set; column 1: rows 0 and 9.
    Select("tall", FontBuilder(10).range('T', 'T').raw_glyph(std::string("\xff\xff\x01\x02", 4)).bytes());
    // A column takes two bytes, the upper eight rows first with the lowest bit on top, so 0x02 in
    // the second byte is row 9. The blank eleventh row expected below shows that bits 10 to 15
    // were dropped.
    LCD_PrintStringXY(0, 0, "T");
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0,
                              ScreenWith(0, 0, {"##", "#.", "#.", "#.", "#.", "#.", "#.", "#.", "#.", "##", ".."}), "tall"));
}

TEST_F(Text, FontThatCannotBeOpenedKeepsThePreviousFont) {
    const uint8_t good = Select("t5", TestFont());
    card.write("media/cut.fon", TestFont().substr(0, 7));  // ends inside the range records
    const uint8_t missing = FONT_GetFromString("nofile"), cut = FONT_GetFromString("cut");
    uint16_t w, h;
    // Three ways to fail: a name without a file, a file that ends too early, and an id beyond the
    // ten slots. LCD_SetFont returns the id selected before the call, so the return value alone
    // does not tell failure; LCD_GetFont and the size of 'A' show that the old font still works.
    for (unsigned id : {unsigned{missing}, unsigned{cut}, 11u}) {
        EXPECT_EQ(LCD_SetFont(id), good);
        EXPECT_EQ(LCD_GetFont(), good);
        LCD_GetCharDimensions('A', &w, &h);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 5);
    }
    EXPECT_EQ(LCD_SetFont(good), good);

    // With no font before, none stays selected: nothing is drawn or measured.
    EXPECT_EQ(LCD_SetFont(0), good);
    EXPECT_EQ(LCD_SetFont(missing), 0);
    EXPECT_EQ(LCD_GetFont(), 0);
    LCD_PrintStringXY(0, 0, "A\nA");
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {}), "no_font"));
    LCD_GetStringDimensions("A\nA", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// The width identifies the glyph here: 't' is k = 19 and must measure 20, while a fallback to the
// first glyph measures 1. The dropped records still have to be counted when the offset table
// behind them is located.
TEST_F(Text, OnlyTheFirstTwentyRangesAreUsed) {
    // 22 one-code ranges 'a'..'v'; glyph k is k + 1 columns wide.
    FontBuilder many(3);
    for (char c = 'a'; c <= 'v'; c++) many.range(static_cast<uint16_t>(c), static_cast<uint16_t>(c));
    for (int k = 0; k < 22; k++) many.blank_glyph(k + 1);
    Select("many", many.bytes());
    uint16_t w, h;
    LCD_GetCharDimensions('t', &w, &h);  // 20th range: its glyph is still found behind all 22 records
    EXPECT_EQ(w, 20);
    LCD_GetCharDimensions('u', &w, &h);  // 21st range: dropped, drawn as the first glyph
    EXPECT_EQ(w, 1);
    EXPECT_TRUE(LCD_HasGlyph('t'));
    EXPECT_FALSE(LCD_HasGlyph('u'));
}

TEST_F(Text, DamagedFontsDrawNothingWrong) {
    const std::string good = TestFont();
    constexpr size_t table = 1 + 4 * 2 + 4;  // the offset table of the test font
    // Overwrites two neighbouring 3-byte entries, the start of a glyph and the start of the next;
    // the distance between them gives the width. In the test font the table has 5 entries, so
    // glyph data begins at 13 + 15 = 28.
    auto patched = [&](size_t at, uint32_t value, uint32_t next) {
        std::string f = good;
        PutLE(f, at, value, 3);
        PutLE(f, at + 3, next, 3);
        return f;
    };
    const std::string a_only = FontBuilder(5).range('A', 'A').glyph(glyph_A).bytes();
    std::string huge = a_only;
    PutLE(huge, 9 + 3, 0xffffff, 3);  // the glyph claims to reach the 16 MB mark
    // Width follows the offsets even when the pixels cannot be read: 5000 to 5003 draws nothing
    // but measures 3 + 1. An end before the start, or an entry that is cut off, counts as no
    // columns and leaves the gap alone, and a huge width stops at 0xffff. Broken UTF-8 bytes take
    // no space. That literal is split in two because the hex escape would otherwise take in the A
    // as another digit.
    struct Case {
        const char *name;
        std::string bytes;
        const char *text;
        Rows art;
        uint16_t w, h;  // of the text
    } cases[] = {
        {"no_ranges", FontBuilder(5).glyph(glyph_A).bytes(), "Q", glyph_A, 4, 5},
        {"height_0", FontBuilder(0).range('A', 'A').raw_glyph("\xff\xff\xff").bytes(), "AA", {}, 8, 0},
        {"offsets_past_the_end", patched(table, 5000, 5003), "A", {}, 4, 5},
        {"huge_width", huge, "A", glyph_A, 0xffff, 5},
        {"next_before_this", patched(table, 28, 0), "A", {}, 1, 5},
        {"cut_in_offset_table", good.substr(0, table + 4), "AB", {}, 2, 5},
        {"cut_in_glyph_data", good.substr(0, good.size() - 3), "\xe2\x82\xac", {".", "#", "#", "#", "."}, 5, 5},
        {"reversed_range", FontBuilder(5).range('Z', 'A').range('A', 'A').glyph(glyph_A).bytes(), "A", glyph_A, 4, 5},
        {"bad_utf8", good, "\x80\xff" "A", glyph_A, 4, 5},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LCD_Clear(0);
        // A new name for each font; the nine cases fit into the ten slots.
        const std::string name = "bad" + std::to_string(n++);
        Select(name.c_str(), c.bytes);
        LCD_PrintStringXY(0, 0, c.text);
        EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, c.art), c.name));
        uint16_t w, h;
        LCD_GetStringDimensions(c.text, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}
}  // namespace
