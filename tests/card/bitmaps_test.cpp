// The card's bitmaps: 16-bit formats the image drawer accepts, the sizes of the places that show
// them, and pixels that come out as ink and background the way the drawer reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/card_files.h"

namespace {
using namespace card_test;

enum class Kind { Rejected, Opaque, Alpha };

struct Bitmap {
    Kind kind = Kind::Rejected;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    uint32_t data = 0;

    uint32_t u32(size_t at) const { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24; }
    // Pixel (x, y) from the top-left corner; rows are stored bottom-up and padded to 4 bytes.
    uint16_t raw(int x, int y) const {
        size_t row_bytes = (width * 2 + 3) & ~3;
        size_t at = data + (height - 1 - y) * row_bytes + x * 2;
        return bytes[at] | bytes[at + 1] << 8;
    }
    // 1 ink, 0 background, -1 transparent, as the drawer treats the pixel.
    int look(int x, int y) const {
        uint16_t p = raw(x, y);
        if (kind == Kind::Opaque) return (p & 0x8410) == 0x8410 ? 0 : 1;
        if (!(p & 0x8000)) return -1;
        return ((p & 0x1f) | ((p & 0x7fe0) << 1)) ? 1 : 0;
    }
};

// The header test of the image drawer, plus the room the pixel rows need.
Bitmap read(const std::string &relative) {
    Bitmap b;
    b.bytes = ReadBytes(relative);
    if (b.bytes.size() < 70 || b.bytes[0] != 'B' || b.bytes[1] != 'M') return b;
    auto u16 = [&b](size_t at) { return b.bytes[at] | b.bytes[at + 1] << 8; };
    b.data = b.u32(10);
    b.width = (int)b.u32(18);
    b.height = (int)b.u32(22);
    if (u16(26) != 1 || u16(28) != 16 || b.height <= 0 || b.width <= 0) return b;
    const uint32_t compression = b.u32(30);
    const uint32_t r = b.u32(54), g = b.u32(58), bl = b.u32(62), a = b.u32(66);
    if (compression == 0 || (compression == 3 && r == 0xf800 && g == 0x07e0 && bl == 0x1f)) b.kind = Kind::Opaque;
    else if (compression == 3 && r == 0x7c00 && g == 0x03e0 && bl == 0x1f && a == 0x8000) b.kind = Kind::Alpha;
    else return b;
    const size_t row_bytes = (b.width * 2 + 3) & ~3;
    if (b.data + row_bytes * b.height > b.bytes.size()) b.kind = Kind::Rejected;
    return b;
}

int line_height() {
    return atoi(ReadIni("media/config.ini").get("general", "line_height").c_str());
}

TEST(CardBitmaps, EveryBitmapIsAnAcceptedFormat) {
    std::vector<std::string> files = CardFiles("modelico", ".bmp");
    for (const auto &f : CardFiles("media", ".bmp")) files.push_back(f);
    ASSERT_GE(files.size(), 10u);
    for (const auto &file : files) {
        Bitmap b = read(file);
        EXPECT_NE(b.kind, Kind::Rejected) << file;
        // The drawer reads a row through a 480-pixel buffer.
        EXPECT_LE(b.width, 480) << file;
    }
}

TEST(CardBitmaps, SizesFitWhereTheyAreShown) {
    // Model icons: the main screen's model element and the model page's 52 x 36 preview.
    for (const auto &file : CardFiles("modelico", ".bmp")) {
        Bitmap b = read(file);
        EXPECT_EQ(b.width, 52) << file;
        EXPECT_EQ(b.height, 36) << file;
    }
    for (const char *icon : {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp", "media/noicon.bmp"}) {
        Bitmap b = read(icon);
        EXPECT_EQ(b.width, 52) << icon;
        EXPECT_EQ(b.height, 36) << icon;
    }
    // The welcome page shows its picture only when it leaves room for the version line.
    Bitmap splash = read("media/splash.bmp");
    EXPECT_LE(splash.width, 126);
    EXPECT_LT(splash.height, 61 - line_height());
    EXPECT_GE(splash.width, 100);
    // Toggle icons: strips of 8 x 11 cells with a transparent background.
    for (int i = 0; i < 4; i++) {
        std::string file = "media/toggle" + std::to_string(i) + ".bmp";
        SCOPED_TRACE(file);
        Bitmap b = read(file);
        EXPECT_EQ(b.kind, Kind::Alpha);
        EXPECT_EQ(b.height, 11);
        EXPECT_EQ(b.width % 8, 0);
        EXPECT_GE(b.width / 8, 10);
    }
}

TEST(CardBitmaps, PicturesHaveInkOnBackground) {
    // A picture drawn with the colours the wrong way round comes out mostly ink; an empty one has
    // none. Every toggle icon but the "no icon" cell shows some ink on a transparent ground.
    std::vector<std::string> opaque = CardFiles("modelico", ".bmp");
    opaque.push_back("media/noicon.bmp");
    opaque.push_back("media/splash.bmp");
    for (const auto &file : opaque) {
        Bitmap b = read(file);
        ASSERT_EQ(b.kind, Kind::Opaque) << file;
        int ink = 0;
        for (int y = 0; y < b.height; y++)
            for (int x = 0; x < b.width; x++) ink += b.look(x, y);
        EXPECT_GT(ink, b.width * b.height / 20) << file;
        EXPECT_LT(ink, b.width * b.height / 2) << file;
        EXPECT_EQ(b.look(0, 0), 0) << file << ": the corner should be background";
    }
    for (int i = 0; i < 4; i++) {
        std::string file = "media/toggle" + std::to_string(i) + ".bmp";
        Bitmap b = read(file);
        for (int cell = (i == 0 ? 1 : 0); cell < b.width / 8; cell++) {
            int ink = 0, transparent = 0;
            for (int y = 0; y < 11; y++)
                for (int x = cell * 8; x < cell * 8 + 8; x++) {
                    ink += b.look(x, y) == 1;
                    transparent += b.look(x, y) == -1;
                }
            EXPECT_GT(ink, 4) << file << " cell " << cell;
            EXPECT_GT(transparent, 0) << file << " cell " << cell;
        }
    }
}

}  // namespace
