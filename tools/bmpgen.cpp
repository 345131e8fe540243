// Converts a text-art picture into a 16-bit Windows bitmap for the card.
//
//   orvane-bmpgen INPUT.txt OUTPUT.bmp
//
// The text file holds header lines, then the picture as rows of characters:
//   # ...            comment ('#' and a blank), ignored everywhere
//   format rgb565    opaque bitmap ('#' ink = black, '.' paper = white)
//   format argb1555  bitmap with a 1-bit alpha channel ('#' ink, '.' opaque paper, '_' transparent)
//   cells W H        optional: the picture is a strip of W x H cells, written one block after
//                    another (blocks separated by blank lines) and placed side by side
// Without "cells" the picture is one block and its rows give the size.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

enum class Format { None, Rgb565, Argb1555 };

using Block = std::vector<std::string>;

bool fail(const std::string &what) {
    fprintf(stderr, "orvane-bmpgen: %s\n", what.c_str());
    return false;
}

std::string trim_end(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

bool read_art(const char *path, Format &format, int &cell_w, int &cell_h, std::vector<Block> &blocks) {
    FILE *f = fopen(path, "r");
    if (!f) return fail(std::string("cannot open ") + path);
    char buf[1024];
    int line_no = 0;
    bool ok = true;
    Block current;
    while (ok && fgets(buf, sizeof buf, f)) {
        line_no++;
        std::string line = trim_end(buf);
        std::string where = std::string(path) + ":" + std::to_string(line_no) + ": ";
        if (line.compare(0, 2, "# ") == 0) continue;
        if (line.empty()) {
            if (!current.empty()) blocks.push_back(current);
            current.clear();
        } else if (line.compare(0, 7, "format ") == 0) {
            std::string v = line.substr(7);
            format = v == "rgb565" ? Format::Rgb565 : v == "argb1555" ? Format::Argb1555 : Format::None;
            if (format == Format::None) ok = fail(where + "unknown format " + v);
        } else if (line.compare(0, 6, "cells ") == 0) {
            if (sscanf(line.c_str() + 6, "%d %d", &cell_w, &cell_h) != 2 || cell_w <= 0 || cell_h <= 0)
                ok = fail(where + "bad cells line");
        } else if (line.find_first_not_of("#._") == std::string::npos) {
            if (line.find('_') != std::string::npos && format != Format::Argb1555)
                ok = fail(where + "transparent pixels need format argb1555");
            current.push_back(line);
        } else {
            ok = fail(where + "not a picture row: " + line);
        }
    }
    fclose(f);
    if (!current.empty()) blocks.push_back(current);
    if (!ok) return false;
    if (format == Format::None) return fail(std::string(path) + ": no format line");
    if (blocks.empty()) return fail(std::string(path) + ": no picture");
    return true;
}

void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: orvane-bmpgen INPUT.txt OUTPUT.bmp\n");
        return 2;
    }
    Format format = Format::None;
    int cell_w = 0, cell_h = 0;
    std::vector<Block> blocks;
    if (!read_art(argv[1], format, cell_w, cell_h, blocks)) return 1;

    // Assemble the picture rows.
    std::vector<std::string> rows;
    if (cell_w) {
        rows.assign(cell_h, std::string());
        for (size_t b = 0; b < blocks.size(); b++) {
            const Block &blk = blocks[b];
            bool fits = (int)blk.size() == cell_h;
            for (const auto &r : blk) fits = fits && (int)r.size() == cell_w;
            if (!fits) return fail(std::string(argv[1]) + ": cell " + std::to_string(b) + " is not " +
                                   std::to_string(cell_w) + " x " + std::to_string(cell_h)), 1;
            for (int y = 0; y < cell_h; y++) rows[y] += blk[y];
        }
    } else {
        if (blocks.size() != 1) return fail(std::string(argv[1]) + ": several blocks without a cells line"), 1;
        rows = blocks[0];
        for (const auto &r : rows)
            if (r.size() != rows[0].size()) return fail(std::string(argv[1]) + ": rows of different lengths"), 1;
    }
    const int width = (int)rows[0].size();
    const int height = (int)rows.size();
    const int row_bytes = (width * 2 + 3) & ~3;

    // File header (14 bytes) and a version 4 info header (108 bytes) with the bit-field masks.
    const uint32_t data_offset = 14 + 108;
    const uint32_t image_size = (uint32_t)row_bytes * height;
    const bool alpha = format == Format::Argb1555;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, data_offset + image_size);
    put32(out, 0);
    put32(out, data_offset);
    put32(out, 108);
    put32(out, (uint32_t)width);
    put32(out, (uint32_t)height);  // positive: rows stored bottom-up
    put16(out, 1);                 // planes
    put16(out, 16);                // bits per pixel
    put32(out, 3);                 // bit fields
    put32(out, image_size);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, alpha ? 0x7c00 : 0xf800);
    put32(out, alpha ? 0x03e0 : 0x07e0);
    put32(out, 0x001f);
    put32(out, alpha ? 0x8000 : 0);
    put32(out, 0x73524742);  // colour space "sRGB"
    for (int i = 0; i < 12; i++) put32(out, 0);  // end points and gamma, unused with sRGB

    // Opaque: ink black, paper white. With alpha the LCD shows any non-black opaque pixel as ink,
    // so ink is a dark grey there (it still looks like ink in a picture viewer) and paper black.
    const uint16_t ink = alpha ? 0x8c63 : 0x0000;
    const uint16_t paper = alpha ? 0x8000 : 0xffff;
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) {
            char c = rows[y][x];
            put16(out, c == '#' ? ink : c == '.' ? paper : 0x0000);
        }
        for (int pad = width * 2; pad < row_bytes; pad++) out.push_back(0);
    }

    FILE *f = fopen(argv[2], "wb");
    if (!f) return fail(std::string("cannot create ") + argv[2]), 1;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = fclose(f) == 0 && ok;
    if (!ok) return fail(std::string("cannot write ") + argv[2]), 1;
    return 0;
}
