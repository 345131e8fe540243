// Converts a BDF bitmap font into the card's .fon format: height byte, code ranges, a table of
// 24-bit glyph offsets and column-wise glyph data (least significant bit = top row).
//
//   orvane-fontgen --mono|--prop INPUT.bdf OUTPUT.fon
//
// --mono keeps every glyph one column narrower than its cell (the printer adds the gap column);
// glyphs whose ink reaches that last column keep the whole cell. --prop trims each glyph to its
// ink, gives the ten digits one common width so that changing numbers stand still, and makes
// blank glyphs a fixed space of half a cell.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

struct Glyph {
    int dwidth = 0;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    std::vector<std::vector<bool>> rows;  // h rows of w pixels, top row first
};

struct Font {
    int ascent = -1, descent = -1;
    int bbox_h = 0, bbox_yoff = 0;
    std::map<uint32_t, Glyph> glyphs;
};

// Code blocks the card's fonts carry: ASCII, Latin-1 with Latin Extended-A (one block), the Greek
// letters and Cyrillic. Codes a source font lacks are left out, which splits a block into ranges.
const uint32_t kBlocks[][2] = {
    {0x20, 0x7e}, {0xa0, 0x17f}, {0x391, 0x3a9}, {0x3b1, 0x3c9}, {0x401, 0x45f},
};
constexpr size_t kMaxRanges = 20;     // what the firmware's range table holds
constexpr size_t kMaxGlyphBytes = 80;  // the firmware's glyph buffer

bool fail(const char *what, const char *detail) {
    fprintf(stderr, "orvane-fontgen: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return false;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

bool starts(const char *line, const char *word) {
    size_t n = strlen(word);
    return strncmp(line, word, n) == 0 && (line[n] == ' ' || line[n] == '\n' || line[n] == '\r' || line[n] == 0);
}

bool read_bdf(const char *path, Font &font) {
    FILE *f = fopen(path, "r");
    if (!f) return fail("cannot open", path);
    char line[1024];
    Glyph g;
    long encoding = -1;
    bool in_bitmap = false;
    while (fgets(line, sizeof line, f)) {
        if (in_bitmap) {
            if (starts(line, "ENDCHAR")) {
                in_bitmap = false;
                if (encoding >= 0) font.glyphs[(uint32_t)encoding] = g;
                continue;
            }
            std::vector<bool> row(g.w);
            for (int x = 0; x < g.w; x++) {
                row[x] = (hex_digit(line[x / 4]) >> (3 - x % 4)) & 1;
            }
            g.rows.push_back(row);
        } else if (starts(line, "FONT_ASCENT")) {
            font.ascent = atoi(line + 11);
        } else if (starts(line, "FONT_DESCENT")) {
            font.descent = atoi(line + 12);
        } else if (starts(line, "FONTBOUNDINGBOX")) {
            int w, h, x, y;
            if (sscanf(line + 15, "%d %d %d %d", &w, &h, &x, &y) == 4) {
                font.bbox_h = h;
                font.bbox_yoff = y;
            }
        } else if (starts(line, "STARTCHAR")) {
            g = Glyph();
            encoding = -1;
        } else if (starts(line, "ENCODING")) {
            encoding = atol(line + 8);
        } else if (starts(line, "DWIDTH")) {
            g.dwidth = atoi(line + 6);
        } else if (starts(line, "BBX")) {
            if (sscanf(line + 3, "%d %d %d %d", &g.w, &g.h, &g.xoff, &g.yoff) != 4) {
                fclose(f);
                return fail("bad BBX line in", path);
            }
        } else if (starts(line, "BITMAP")) {
            in_bitmap = true;
        }
    }
    fclose(f);
    if (font.ascent < 0 || font.descent < 0) {
        // No properties: take the cell from the bounding box.
        font.ascent = font.bbox_h + font.bbox_yoff;
        font.descent = -font.bbox_yoff;
    }
    if (font.glyphs.empty()) return fail("no glyphs in", path);
    return true;
}

// A glyph placed in its cell: ink[x][y] for x from the origin (may start left of it), y from the
// top of the cell.
struct Cell {
    int left = 0;  // x of column 0 relative to the glyph origin
    int height = 0;
    std::vector<std::vector<bool>> cols;
    bool ink(int col) const {
        for (bool b : cols[col]) if (b) return true;
        return false;
    }
};

Cell place(const Glyph &g, int height, int ascent) {
    Cell c;
    int left = std::min(0, g.xoff);
    int right = std::max(g.dwidth, g.xoff + g.w);
    c.left = left;
    c.height = height;
    c.cols.assign(right - left, std::vector<bool>(height, false));
    for (int r = 0; r < g.h && r < (int)g.rows.size(); r++) {
        int y = ascent - (g.yoff + g.h) + r;
        if (y < 0 || y >= height) continue;  // ink outside the cell cannot be shown
        for (int x = 0; x < g.w; x++)
            if (g.rows[r][x]) c.cols[g.xoff + x - left][y] = true;
    }
    return c;
}

// Column span [first, last] of the ink, or first > last when there is none.
void ink_span(const Cell &c, int &first, int &last) {
    first = (int)c.cols.size();
    last = -1;
    for (int i = 0; i < (int)c.cols.size(); i++)
        if (c.ink(i)) {
            first = std::min(first, i);
            last = i;
        }
}

std::vector<std::vector<bool>> slice(const Cell &c, int first, int count) {
    std::vector<std::vector<bool>> out;
    for (int i = first; i < first + count; i++)
        out.push_back(i >= 0 && i < (int)c.cols.size() ? c.cols[i] : std::vector<bool>(c.height, false));
    return out;
}

bool is_digit(uint32_t code) { return code >= '0' && code <= '9'; }

void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void put24(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
    out.push_back((v >> 16) & 0xff);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4 || (strcmp(argv[1], "--mono") && strcmp(argv[1], "--prop"))) {
        fprintf(stderr, "usage: orvane-fontgen --mono|--prop INPUT.bdf OUTPUT.fon\n");
        return 2;
    }
    const bool prop = strcmp(argv[1], "--prop") == 0;
    Font font;
    if (!read_bdf(argv[2], font)) return 1;
    const int height = font.ascent + font.descent;
    if (height <= 0 || height > 255) return fail("bad font height", argv[2]), 1;
    const int bytes_per_col = (height - 1) / 8 + 1;

    // Code ranges: runs of codes that the font has, within the wanted blocks.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const auto &b : kBlocks)
        for (uint32_t c = b[0]; c <= b[1]; c++) {
            if (!font.glyphs.count(c)) continue;
            if (!ranges.empty() && ranges.back().second + 1 == c) ranges.back().second = c;
            else ranges.push_back({c, c});
        }
    if (ranges.empty()) return fail("none of the wanted codes in", argv[2]), 1;
    if (ranges.size() > kMaxRanges) return fail("too many code ranges for", argv[2]), 1;

    // Common column span of the digits, so that all ten have one width.
    int digit_first = 1 << 20, digit_last = -1, cell_width = 0;
    for (uint32_t d = '0'; d <= '9'; d++) {
        auto it = font.glyphs.find(d);
        if (it == font.glyphs.end()) continue;
        Cell c = place(it->second, height, font.ascent);
        int first, last;
        ink_span(c, first, last);
        if (first <= last) {
            digit_first = std::min(digit_first, first + c.left);
            digit_last = std::max(digit_last, last + c.left);
        }
    }
    for (const auto &kv : font.glyphs) cell_width = std::max(cell_width, kv.second.dwidth);
    const int space_width = std::max(2, cell_width / 2);

    std::vector<std::vector<std::vector<bool>>> glyph_cols;
    for (const auto &r : ranges)
        for (uint32_t code = r.first; code <= r.second; code++) {
            const Glyph &g = font.glyphs[code];
            Cell c = place(g, height, font.ascent);
            int first, last;
            ink_span(c, first, last);
            std::vector<std::vector<bool>> cols;
            if (!prop) {
                // The cell less its last column, unless ink reaches into it.
                int width = std::max(0, g.dwidth - 1);
                if (last - c.left >= width) width = last - c.left + 1;
                cols = slice(c, -c.left, width);
            } else if (first > last) {
                cols.assign(space_width, std::vector<bool>(height, false));
            } else if (is_digit(code) && digit_first <= digit_last) {
                cols = slice(c, digit_first - c.left, digit_last - digit_first + 1);
            } else {
                cols = slice(c, first, last - first + 1);
            }
            if (cols.size() * bytes_per_col > kMaxGlyphBytes) return fail("glyph too wide in", argv[2]), 1;
            glyph_cols.push_back(cols);
        }

    std::vector<uint8_t> out;
    out.push_back((uint8_t)height);
    for (const auto &r : ranges) {
        put16(out, r.first);
        put16(out, r.second);
    }
    put16(out, 0);  // end record
    put16(out, 0);
    size_t offset = out.size() + 3 * (glyph_cols.size() + 1);
    for (const auto &cols : glyph_cols) {
        put24(out, (uint32_t)offset);
        offset += cols.size() * bytes_per_col;
    }
    put24(out, (uint32_t)offset);
    if (offset > 0xffffff) return fail("font too large", argv[2]), 1;
    for (const auto &cols : glyph_cols)
        for (const auto &col : cols)
            for (int k = 0; k < bytes_per_col; k++) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8 && 8 * k + bit < height; bit++)
                    if (col[8 * k + bit]) byte |= 1 << bit;
                out.push_back(byte);
            }

    FILE *f = fopen(argv[3], "wb");
    if (!f) return fail("cannot create", argv[3]), 1;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = fclose(f) == 0 && ok;
    if (!ok) return fail("cannot write", argv[3]), 1;
    return 0;
}
