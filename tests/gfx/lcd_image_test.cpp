/*
 * Checks how bitmap files are drawn on the simulated LCD and what their headers report about size
 * and transparency. Bitmaps are built as bytes from rows of colour letters, written to the
 * fixture's card and opened again by the same relative path; the screen is then compared with rows
 * of '#' for ink and '.' for blank. Several tests lay down ink first, so that a refused file,
 * which leaves the ink alone, can be told from one that drew blank pixels. Damaged files are made
 * by patching or shortening the bytes of a good bitmap.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/lcd_gfx.h"
#include "gfx/lcd_image.h"
#include "host/lcd.h"
#include "support/gfx_fixtures.h"
#include "support/sim.h"

namespace {
using orvane_test::BitmapFile;
using orvane_test::BitmapKind;
using orvane_test::Card;
using orvane_test::CurrentScreen;
using orvane_test::InDirectory;
using orvane_test::Paste;
using orvane_test::PutLE;
using orvane_test::ScreenMatches;
using orvane_test::ScreenWith;
using Rows = std::vector<std::string>;

// Not symmetric in either direction, so rows drawn upside down or shifted show.
const Rows picture = {"KWWK", "KKWW", "WWWR"};
const Rows picture_on_screen = {"#..#", "##..", "...#"};

// Starts each test from a reset simulator and a blank screen, with the card's files reachable by
// relative path.
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        SIM_Reset();
        LCD_Clear(0);
        in_card = std::make_unique<InDirectory>(card.path());
    }

    // Hands back the caller's own pointer, so that a call can stand as the path argument of a draw
    // call. The string must outlive that use; the tests pass literals.
    const char *Write(const char *path, const std::string &bytes) {
        card.write(path, bytes);
        return path;
    }

    Card card;
    // Declared after card and so destroyed before it, while the card it was made from still
    // exists.
    std::unique_ptr<InDirectory> in_card;
};

// The 4 by 3 picture lands at (1, 1) in a 6 by 5 block of ink, which leaves a border one pixel
// wide. Its top row KWWK becomes "#..#" and, with the border, "##..##": the light pixels have
// cleared the ink under them.
TEST_F(Images, OpaqueFormatsDrawDarkPixelsAsInkFromTheBottomRowUp) {
    for (BitmapKind kind : {BitmapKind::Plain16, BitmapKind::RGB565}) {
        SCOPED_TRACE(kind == BitmapKind::Plain16 ? "plain" : "rgb565");
        LCD_Clear(0);
        LCD_FillRect(0, 0, 6, 5, 1);  // opaque: the background pixels are drawn too
        LCD_DrawImageFromFile(1, 1, Write("media/pic.bmp", BitmapFile(kind, picture)));
        EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0,
                                  ScreenWith(0, 0, {"######", "##..##", "###..#", "#...##", "######"}), "opaque"));
    }
}

// The ink must come through whole: pixels of another depth are neither converted nor read as if
// they had 16 bits.
TEST_F(Images, OtherBitDepthsDrawNothing) {
    for (BitmapKind kind : {BitmapKind::Bits24, BitmapKind::Bits8}) {
        LCD_Clear(0);
        LCD_FillRect(0, 0, 3, 3, 1);
        LCD_DrawImageFromFile(0, 0, Write("media/deep.bmp", BitmapFile(kind, picture)));
        EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {"###", "###", "###"}), "other_depth"));
    }
}

TEST_F(Images, WindowsSelectPartsOfTheBitmap) {
    // Five pixels of two bytes make a row of 10 bytes, which the bitmap format pads to 12. A
    // reader that forgets the padding goes wrong from the second stored row on.
    const char *odd = Write("odd.bmp", BitmapFile(BitmapKind::RGB565, {"KWKWK", "WKWKW", "KKWWK"}));
    const char *strip = Write("strip.bmp", BitmapFile(BitmapKind::RGB565, {"KKK", "KWK", "KKK", "WWW", "WKW", "WWW"}));
    // A width or height of -1 takes the bitmap's full size, and y_off counts from the top of the
    // picture although the rows are stored from the bottom. A window that does not fit is refused,
    // not trimmed: 3 columns from column 3 would need 6 of the 5 there are. Full width together
    // with an x offset fails for the same reason.
    struct Case {
        const char *name;
        const char *path;
        int w, h, x_off, y_off;
        Rows art;  // at (2, 1); empty when nothing is drawn
    } cases[] = {
        {"odd_width_whole", odd, -1, -1, 0, 0, {"#.#.#", ".#.#.", "##..#"}},
        // The window leaves out the bottom row: its padded bytes are skipped too.
        {"odd_width_upper_window", odd, 3, 2, 1, 0, {".#.", "#.#"}},
        {"odd_width_lower_window", odd, 2, 1, 3, 2, {".#"}},
        {"second_icon_of_strip", strip, 3, 3, 0, 3, {"...", ".#.", "..."}},
        {"full_width_lower_rows", strip, -1, 2, 0, 4, {".#.", "..."}},
        {"beyond_right_edge", odd, 3, 1, 3, 0, {}},
        {"beyond_bottom_edge", strip, 3, 3, 0, 4, {}},
        {"full_width_with_offset", strip, -1, 1, 1, 0, {}},
        {"zero_width", odd, 0, 2, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LCD_Clear(0);
        LCD_DrawWindowedImageFromFile(2, 1, c.path, static_cast<int16_t>(c.w), static_cast<int16_t>(c.h),
                                      static_cast<uint16_t>(c.x_off), static_cast<uint16_t>(c.y_off));
        // The offsets choose source pixels only; the target corner stays at (2, 1).
        EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(2, 1, c.art), c.name));
    }
}

// The box comes from the arguments, since there is no header to read: 3 by 2 at (1, 1) clears
// columns 1 to 3 of rows 1 and 2 and nothing around them.
TEST_F(Images, MissingFileClearsTheRequestedBox) {
    LCD_FillRect(0, 0, 6, 4, 1);
    LCD_DrawWindowedImageFromFile(1, 1, "modelico/none.bmp", 3, 2, 0, 0);
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {"######", "#...##", "#...##", "######"}), "missing"));
    LCD_DrawImageFromFile(0, 0, "modelico/none.bmp");  // no size known: nothing to clear
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {"######", "#...##", "#...##", "######"}), "missing_whole"));
}

TEST_F(Images, TransparentPixelsShowWhatLiesBeneath) {
    // Ink on the even columns only, so a transparent pixel reads as ink or blank depending on
    // where it lands, and a shift by one column shows.
    for (int x = 0; x < 10; x += 2) LCD_DrawFastVLine(static_cast<int16_t>(x), 0, 10, 1);
    const Rows stripes = CurrentScreen();
    // Transparent pixels at row starts, mid-row and row ends; the top row has none but follows one
    // that has. Opaque black is background in this format, colours are ink.
    const Rows icon = {"WKRW", "-WKW", "--RW", "W-K-", "RRRR"};
    LCD_DrawImageFromFile(0, 0, Write("media/toggle0.bmp", BitmapFile(BitmapKind::ARGB1555, icon)));
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, Paste(stripes, 0, 0, {"#.##", "##.#", "#.##", "#...", "####"}), "alpha"));

    // The same off the left edge: placement after a skip stays right when columns are cut.
    LCD_Clear(0);
    // The same stripes again, so that the copy taken above still describes the background.
    for (int x = 0; x < 10; x += 2) LCD_DrawFastVLine(static_cast<int16_t>(x), 0, 10, 1);
    // Icon column 0 falls off the screen. Row "--RW" then starts at x 0 with a transparent pixel
    // over a stripe, followed by two ink pixels, which gives "###".
    LCD_DrawImageFromFile(-1, 0, "media/toggle0.bmp");
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, Paste(stripes, 0, 0, {".##", "#.#", "###", "#.#", "###"}), "alpha_cut"));
}

// At (-1, 62) the picture loses its first column and its last row; at (126, -1) it loses its top
// row and its last two columns. The whole screen is compared, so pixels that came back in at the
// opposite edge would show.
TEST_F(Images, PartsOffTheScreenAreLeftOutWithoutWrapping) {
    const char *pic = Write("pic.bmp", BitmapFile(BitmapKind::RGB565, picture));
    LCD_DrawImageFromFile(-1, 62, pic);
    LCD_DrawImageFromFile(126, -1, pic);
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0,
                              Paste(ScreenWith(0, 62, {"..#", "#.."}), 126, 0, {"##", ".."}), "off_screen"));
}

TEST_F(Images, BitmapsWiderThanTheRowBufferDrawTheirVisiblePart) {
    std::string row;
    // Every third column is dark, so the pattern tells which source column a pixel came from.
    for (int c = 0; c < 600; c++) row += c % 3 == 0 ? 'K' : 'W';
    const char *wide = Write("wide.bmp", BitmapFile(BitmapKind::RGB565, {row, row}));
    std::string seen;
    for (int c = 0; c < HOST_LCD_WIDTH; c++) seen += c % 3 == 0 ? '#' : '.';
    LCD_DrawImageFromFile(0, 0, wide);
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {seen, seen}), "wide"));

    LCD_Clear(0);
    LCD_DrawWindowedImageFromFile(0, 0, wide, 100, 1, 500, 1);  // columns 500..599
    std::string tail;
    // The pattern goes on from column 500, which is not a multiple of 3: the window starts with
    // one blank and has its first ink at column 501. Drawing from column 0 instead would put ink
    // first.
    for (int c = 500; c < 600; c++) tail += c % 3 == 0 ? '#' : '.';
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, {tail}), "wide_window"));
}

TEST_F(Images, DamagedFilesDrawNothingWrong) {
    const std::string rgb = BitmapFile(BitmapKind::RGB565, picture);
    const std::string plain = BitmapFile(BitmapKind::Plain16, picture);
    // Takes the file by value, so each patch is made on a copy and the good bitmap stays as it is
    // for the next case.
    auto with = [](std::string f, size_t at, uint32_t value, int bytes) {
        PutLE(f, at, value, bytes);
        return f;
    };
    std::string not_bm = rgb;
    not_bm[0] = 'X';
    // The ink block has the picture's exact size, so a blank pixel drawn by a file that should be
    // refused leaves a hole.
    const Rows untouched = {"####", "####", "####"};
    // The offsets are those of the bitmap header: 10 for the start of the pixels, 18 width, 22
    // height, 26 planes, 30 compression, 54 onwards the colour masks. The one file that is partly
    // drawn keeps 54 header bytes, one row of 4 * 2 = 8 bytes and 3 bytes of the next. Only the
    // complete row appears, and as the first one stored it is the bottom one.
    struct Case {
        const char *name;
        std::string bytes;
        Rows art;
    } cases[] = {
        {"not_bm", not_bm, untouched},
        {"header_cut", rgb.substr(0, 40), untouched},
        {"masks_cut", rgb.substr(0, 60), untouched},
        {"pixels_cut_after_bottom_row", plain.substr(0, 54 + 8 + 3), {"####", "####", "...#"}},
        {"data_offset_past_end", with(rgb, 10, 100000, 4), untouched},
        {"huge_width", with(rgb, 18, 0x7fffffff, 4), untouched},
        {"negative_height", with(rgb, 22, static_cast<uint32_t>(-3), 4), untouched},
        {"height_0", with(rgb, 22, 0, 4), untouched},
        {"width_0", with(rgb, 18, 0, 4), untouched},
        {"two_planes", with(rgb, 26, 2, 2), untouched},
        {"run_length_compression", with(rgb, 30, 1, 4), untouched},
        {"wrong_green_mask", with(rgb, 58, 0x03e0, 4), untouched},
        {"alpha_format_without_alpha_mask", with(BitmapFile(BitmapKind::ARGB1555, picture), 66, 0, 4), untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LCD_Clear(0);
        LCD_FillRect(0, 0, 4, 3, 1);
        LCD_DrawImageFromFile(0, 0, Write("bad.bmp", c.bytes));
        EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(0, 0, c.art), c.name));
    }
}

TEST_F(Images, TransparencyAndDimensionsFromTheHeader) {
    // Each answer needs only its own part of the header. Cut to 60 bytes, the file has lost its
    // alpha mask at 66 and counts as opaque, but its size is still readable. The height takes up
    // bytes 22 to 25, so a file of 25 bytes is one short and has no size.
    const struct {
        const char *name;
        std::string bytes;
        bool transparent, has_size;
    } cases[] = {
        {"argb1555", BitmapFile(BitmapKind::ARGB1555, picture), true, true},
        {"rgb565", BitmapFile(BitmapKind::RGB565, picture), false, true},
        {"plain", BitmapFile(BitmapKind::Plain16, picture), false, true},
        {"24_bit", BitmapFile(BitmapKind::Bits24, picture), false, true},  // only the signature is checked
        {"argb1555_cut", BitmapFile(BitmapKind::ARGB1555, picture).substr(0, 60), false, true},
        {"too_short", BitmapFile(BitmapKind::RGB565, picture).substr(0, 25), false, false},
        {"not_bm", "PK" + BitmapFile(BitmapKind::RGB565, picture).substr(2), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Write("x.bmp", c.bytes);
        EXPECT_EQ(LCD_ImageIsTransparent("x.bmp"), c.transparent);
        uint16_t w = 0, h = 0;
        EXPECT_EQ(LCD_ImageDimensions("x.bmp", &w, &h), c.has_size);
        // The size is compared only where the call reported success.
        if (c.has_size) {
            EXPECT_EQ(w, 4);
            EXPECT_EQ(h, 3);
        }
    }
    uint16_t w, h;
    EXPECT_FALSE(LCD_ImageIsTransparent("missing.bmp"));
    EXPECT_FALSE(LCD_ImageDimensions("missing.bmp", &w, &h));
}
}  // namespace
