/*
 * Builds fonts, bitmaps and expected screens in memory from rows of characters, so tests can state
 * pictures as text. FontBuilder gathers ranges and glyphs and lays them out only in bytes();
 * BitmapFile writes a whole BMP in one call. Numbers in both go through put(), low byte first.
 * InDirectory changes the working directory of the whole process for as long as it lives.
 */
#include "support/gfx_fixtures.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "host/host.h"

namespace orvane_test {
namespace {
void put(std::string &s, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) s.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// In ARGB1555 the top bit is alpha, so black and red need it set to be opaque, and '-' is white
// with alpha clear. A character not listed aborts the test.
uint16_t pixel(BitmapKind kind, char c) {
    const bool alpha = kind == BitmapKind::ARGB1555;
    switch (c) {
        case 'K': return alpha ? 0x8000 : 0x0000;
        case 'W': return 0xffff;
        case 'R': return alpha ? 0xfc00 : 0xf800;
        case '-': return 0x7fff;
        default: abort();
    }
}
}  // namespace

FontBuilder &FontBuilder::range(uint16_t first, uint16_t last) {
    ranges_.emplace_back(first, last);
    return *this;
}

// Stored column by column, b bytes each, with the top row in the lowest bit. At height 12, b is 2,
// so row 9 of column 2 is bit 1 of byte 2 * 2 + 1 = 5. The first row sets the width; a shorter row
// makes at() throw.
FontBuilder &FontBuilder::glyph(const std::vector<std::string> &rows) {
    const int b = height_ > 0 ? (height_ + 7) / 8 : 1;
    const size_t width = rows.empty() ? 0 : rows[0].size();
    std::string data(width * b, '\0');
    for (size_t r = 0; r < rows.size(); r++) {
        for (size_t c = 0; c < width; c++) {
            if (rows[r].at(c) == '#') data[c * b + r / 8] = static_cast<char>(data[c * b + r / 8] | (1 << (r % 8)));
        }
    }
    glyphs_.push_back(data);
    return *this;
}

FontBuilder &FontBuilder::blank_glyph(int width) { return glyph(std::vector<std::string>(1, std::string(width, '.'))); }

FontBuilder &FontBuilder::raw_glyph(const std::string &columns) {
    glyphs_.push_back(columns);
    return *this;
}

std::string FontBuilder::bytes() const {
    std::string f;
    put(f, static_cast<uint32_t>(height_), 1);
    for (const auto &r : ranges_) {
        put(f, r.first, 2);
        put(f, r.second, 2);
    }
    put(f, 0, 4);
    // Offsets count from the start of the file, past the table itself. With one range and 95
    // glyphs, 9 bytes are written so far and the table takes 3 * 96, so the first glyph is at 297.
    // The extra entry marks the end of the last glyph.
    uint32_t offset = static_cast<uint32_t>(f.size() + 3 * (glyphs_.size() + 1));
    for (const std::string &g : glyphs_) {
        put(f, offset, 3);
        offset += static_cast<uint32_t>(g.size());
    }
    put(f, offset, 3);
    for (const std::string &g : glyphs_) f += g;
    return f;
}

std::string AsciiFont5x8() {
    FontBuilder font(8);
    font.range(32, 126);
    // One glyph per code, in the order of the range just declared; the two must cover the same
    // codes.
    for (int code = 32; code <= 126; code++) {
        // A pattern unique to each code: a frame with the code's bits in the middle rows.
        std::vector<std::string> rows(8, std::string(5, '.'));
        rows[0] = rows[6] = "#####";
        for (int bit = 0; bit < 7; bit++) {
            if (code & (1 << bit)) rows[1 + bit % 5][bit % 5] = '#';
        }
        font.glyph(rows);
    }
    return font.bytes();
}

std::string BitmapFile(BitmapKind kind, const std::vector<std::string> &rows) {
    const int height = static_cast<int>(rows.size());
    const int width = height ? static_cast<int>(rows[0].size()) : 0;
    const bool fields = kind == BitmapKind::RGB565 || kind == BitmapKind::ARGB1555;
    const int bpp = kind == BitmapKind::Bits24 ? 24 : kind == BitmapKind::Bits8 ? 8 : 16;
    // The file header is 14 bytes and the info header 40, or 56 with the four colour masks; the
    // 8-bit palette adds 256 entries of 4 bytes.
    const uint32_t data_offset = fields ? 70 : kind == BitmapKind::Bits8 ? 54 + 1024 : 54;
    // BMP rows are padded to a multiple of four bytes: five pixels at 16 bits are 10 bytes, stored
    // as 12.
    const int row_bytes = (width * bpp / 8 + 3) & ~3;

    std::string pixels;
    // A positive height in the header means the bottom row is stored first.
    for (int r = height - 1; r >= 0; r--) {
        std::string row;
        for (char c : rows[r]) {
            if (bpp == 16) put(row, pixel(kind, c), 2);
            else if (bpp == 24) put(row, c == 'K' ? 0 : 0xffffff, 3);
            else put(row, c == 'K' ? 0 : 1, 1);
        }
        row.resize(row_bytes, '\0');
        pixels += row;
    }

    std::string f = "BM";
    put(f, data_offset + static_cast<uint32_t>(pixels.size()), 4);
    put(f, 0, 4);
    put(f, data_offset, 4);
    put(f, fields ? 56 : 40, 4);
    put(f, static_cast<uint32_t>(width), 4);
    put(f, static_cast<uint32_t>(height), 4);
    put(f, 1, 2);
    put(f, static_cast<uint32_t>(bpp), 2);
    put(f, fields ? 3 : 0, 4);
    put(f, static_cast<uint32_t>(pixels.size()), 4);
    put(f, 2835, 4);
    put(f, 2835, 4);
    put(f, 0, 4);
    put(f, 0, 4);
    if (kind == BitmapKind::RGB565) {
        for (uint32_t m : {0xf800u, 0x07e0u, 0x001fu, 0u}) put(f, m, 4);
    } else if (kind == BitmapKind::ARGB1555) {
        for (uint32_t m : {0x7c00u, 0x03e0u, 0x001fu, 0x8000u}) put(f, m, 4);
    } else if (kind == BitmapKind::Bits8) {
        for (int i = 0; i < 256; i++) put(f, i ? 0xffffff : 0, 4);
    }
    return f + pixels;
}

// Overwrites bytes in place, low byte first, and never grows the file: an offset past the end
// makes at() throw.
void PutLE(std::string &file, size_t offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) file.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::vector<std::string> Paste(std::vector<std::string> screen, int x, int y, const std::vector<std::string> &art) {
    // The art must fit the screen's width, or the row grows longer; a row below the screen makes
    // at() throw.
    for (size_t r = 0; r < art.size(); r++) screen.at(y + r).replace(x, art[r].size(), art[r]);
    return screen;
}

std::vector<std::string> ScreenWith(int x, int y, const std::vector<std::string> &art) {
    return Paste(std::vector<std::string>(HOST_LCD_HEIGHT, std::string(HOST_LCD_WIDTH, '.')), x, y, art);
}

// If the current directory can't be read, saved_ stays empty and the destructor leaves the
// directory as it is.
InDirectory::InDirectory(const std::string &dir) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) saved_ = cwd;
    if (chdir(dir.c_str()) != 0) abort();
}

InDirectory::~InDirectory() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
        // The next test starts from the card directory; it sets its own.
    }
}

}  // namespace orvane_test
