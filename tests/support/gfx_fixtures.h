// Builders of font and bitmap files for drawing tests and benchmarks, and a scope that runs code
// inside a card directory (firmware paths are card-relative).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace orvane_test {

// A .fon file. Glyphs are given as rows of '#' (ink) and '.', top row first; every row of a glyph
// has the glyph's width, and missing rows are blank. Glyphs are numbered in range order.
class FontBuilder {
public:
    explicit FontBuilder(int height) : height_(height) {}
    FontBuilder &range(uint16_t first, uint16_t last);
    FontBuilder &glyph(const std::vector<std::string> &rows);
    FontBuilder &blank_glyph(int width);
    // Column bytes exactly as stored (ceil(height / 8) bytes per column).
    FontBuilder &raw_glyph(const std::string &columns);
    std::string bytes() const;

private:
    int height_;
    std::vector<std::pair<uint16_t, uint16_t>> ranges_;
    std::vector<std::string> glyphs_;  // encoded column data
};

// A font of height 8 whose printable ASCII glyphs (32..126) are 5 columns wide, each drawn
// differently: a stand-in for the default card font.
std::string AsciiFont5x8();

enum class BitmapKind { Plain16, RGB565, ARGB1555, Bits24, Bits8 };
// A bitmap from rows, top row first: 'K' black, 'W' white, 'R' red, '-' a white pixel with the
// alpha bit clear (transparent in ARGB1555). Rows are written bottom-up and padded to 4 bytes.
std::string BitmapFile(BitmapKind kind, const std::vector<std::string> &rows);
// Little-endian field patching, for damaged headers.
void PutLE(std::string &file, size_t offset, uint32_t value, int bytes);

// Screens as rows of '#' and '.': art pasted over a screen at (x, y), or over the cleared screen.
std::vector<std::string> Paste(std::vector<std::string> screen, int x, int y, const std::vector<std::string> &art);
std::vector<std::string> ScreenWith(int x, int y, const std::vector<std::string> &art);

// Runs the rest of a scope with the working directory set to dir, then returns to where it was.
class InDirectory {
public:
    explicit InDirectory(const std::string &dir);
    ~InDirectory();
    InDirectory(const InDirectory &) = delete;
    InDirectory &operator=(const InDirectory &) = delete;

private:
    std::string saved_;
};

}  // namespace orvane_test
