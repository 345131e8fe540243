// Converts a text-art picture into a 16-bit Windows bitmap for the card, or a square of it into the
// program's scalable desktop icon (ink black on the LCD's grey).
//
//   orvane-bmpgen INPUT.txt OUTPUT.bmp
//   orvane-bmpgen --svg X Y SIZE INPUT.txt OUTPUT.svg    the SIZE x SIZE square at column X, row Y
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
#include <stdlib.h>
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

// The picture's rows: one block, or the cells placed side by side.
bool assemble(const char *path, int cell_w, int cell_h, const std::vector<Block> &blocks, std::vector<std::string> &rows) {
    if (cell_w) {
        rows.assign(cell_h, std::string());
        for (size_t b = 0; b < blocks.size(); b++) {
            const Block &blk = blocks[b];
            bool fits = (int)blk.size() == cell_h;
            for (const auto &r : blk) fits = fits && (int)r.size() == cell_w;
            if (!fits) return fail(std::string(path) + ": cell " + std::to_string(b) + " is not " +
                                   std::to_string(cell_w) + " x " + std::to_string(cell_h));
            for (int y = 0; y < cell_h; y++) rows[y] += blk[y];
        }
        return true;
    }
    if (blocks.size() != 1) return fail(std::string(path) + ": several blocks without a cells line");
    rows = blocks[0];
    for (const auto &r : rows)
        if (r.size() != rows[0].size()) return fail(std::string(path) + ": rows of different lengths");
    return true;
}

std::vector<uint8_t> bitmap(const std::vector<std::string> &rows, Format format) {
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
    return out;
}

// The size x size square at (x0, y0) as an SVG icon: the LCD's grey with rounded corners and a
// margin, each run of ink pixels in a row one black rectangle.
std::string svg_icon(const std::vector<std::string> &rows, int x0, int y0, int size) {
    constexpr int MARGIN = 2;
    const int side = size + 2 * MARGIN;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side * 4) +
                      "\" height=\"" + std::to_string(side * 4) + "\" viewBox=\"0 0 " + std::to_string(side) + " " +
                      std::to_string(side) + "\" shape-rendering=\"crispEdges\">\n";
    out += "<rect width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) +
           "\" rx=\"3\" fill=\"#aaaaaa\"/>\n";
    for (int y = 0; y < size; y++) {
        const std::string &row = rows[y0 + y];
        for (int x = 0; x < size;) {
            if (row[x0 + x] != '#') {
                x++;
                continue;
            }
            int end = x;
            while (end < size && row[x0 + end] == '#') end++;
            out += "<rect x=\"" + std::to_string(x + MARGIN) + "\" y=\"" + std::to_string(y + MARGIN) + "\" width=\"" +
                   std::to_string(end - x) + "\" height=\"1\"/>\n";
            x = end;
        }
    }
    return out + "</svg>\n";
}

bool write_file(const char *path, const void *data, size_t size) {
    FILE *f = fopen(path, "wb");
    if (!f) return fail(std::string("cannot create ") + path);
    bool ok = fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        remove(path);
        return fail(std::string("cannot write ") + path);
    }
    return true;
}

bool parse_count(const char *text, int &value) {
    char *end;
    const long v = strtol(text, &end, 10);
    if (!text[0] || *end || v < 0 || v > 100000) return false;
    value = (int)v;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const bool svg = argc > 1 && strcmp(argv[1], "--svg") == 0;
    int x0 = 0, y0 = 0, size = 0;
    if (svg ? argc != 7 || !parse_count(argv[2], x0) || !parse_count(argv[3], y0) || !parse_count(argv[4], size) || !size
            : argc != 3) {
        fprintf(stderr, "usage: orvane-bmpgen INPUT.txt OUTPUT.bmp\n"
                        "       orvane-bmpgen --svg X Y SIZE INPUT.txt OUTPUT.svg\n");
        return 2;
    }
    const char *input = argv[argc - 2];
    const char *output = argv[argc - 1];
    Format format = Format::None;
    int cell_w = 0, cell_h = 0;
    std::vector<Block> blocks;
    std::vector<std::string> rows;
    if (!read_art(input, format, cell_w, cell_h, blocks) || !assemble(input, cell_w, cell_h, blocks, rows)) return 1;
    if (!svg) {
        const std::vector<uint8_t> out = bitmap(rows, format);
        return write_file(output, out.data(), out.size()) ? 0 : 1;
    }
    if (x0 + size > (int)rows[0].size() || y0 + size > (int)rows.size())
        return fail(std::string(input) + ": the icon's square is not inside the " + std::to_string(rows[0].size()) +
                    " x " + std::to_string(rows.size()) + " picture"), 1;
    const std::string out = svg_icon(rows, x0, y0, size);
    return write_file(output, out.data(), out.size()) ? 0 : 1;
}
