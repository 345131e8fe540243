#include "gfx/lcd_string.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "core/misc.h"
#include "gfx/lcd_gfx.h"
#include "host/fs.h"
#include "host/lcd.h"

char FontNames[FONT_SLOTS][FONT_NAME_LEN + 1];

namespace {
constexpr int GLYPH_BUFFER_LEN = 80;
// Range records a file may hold before it counts as malformed; only FONT_MAX_RANGES are kept, the
// rest are counted because they shift the offset table.
constexpr uint32_t FONT_MAX_FILE_RANGES = 1024;
constexpr uint16_t MAX_DIMENSION = 0xffff;

struct FontState {
    uint8_t id;  // 0 = no font
    FILE *fh;
    uint8_t height;
    uint8_t column_bytes;
    uint32_t file_ranges;  // range records in the file, which places the offset table
    uint16_t range[FONT_MAX_RANGES + 1][2];
    uint8_t glyph[GLYPH_BUFFER_LEN];
};
FontState font;

struct TextCursor {
    int start_x, x, y;
    uint16_t color;
};
TextCursor cursor;

uint32_t le(const uint8_t *p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

bool read_bytes(uint8_t *dst, size_t n) { return fread(dst, 1, n, font.fh) == n; }

void close_font() {
    if (font.fh) fclose(font.fh);
    font.fh = nullptr;
    font.id = 0;
    font.height = 0;
}

// Opens font id n and reads its height and range table; on failure no font is selected.
bool open_font(unsigned n) {
    if (n < 1 || n > FONT_SLOTS || !FontNames[n - 1][0]) return false;
    char path[sizeof "media/" + FONT_NAME_LEN + sizeof ".fon"];
    tfp_snprintf(path, sizeof path, "media/%s.fon", FontNames[n - 1]);
    font.fh = FS_Open(path, "rb");
    if (!font.fh) return false;
    setvbuf(font.fh, nullptr, _IONBF, 0);

    uint8_t b[4];
    if (!read_bytes(b, 1)) {
        close_font();
        return false;
    }
    const uint8_t height = b[0];
    uint32_t count = 0;
    for (;;) {
        if (!read_bytes(b, 4) || count > FONT_MAX_FILE_RANGES) {
            close_font();
            return false;
        }
        const uint16_t first = static_cast<uint16_t>(le(b, 2)), last = static_cast<uint16_t>(le(b + 2, 2));
        if (first == 0 && last == 0) break;
        if (count < FONT_MAX_RANGES) {
            font.range[count][0] = first;
            font.range[count][1] = last;
        }
        count++;
    }
    const uint32_t kept = count < FONT_MAX_RANGES ? count : FONT_MAX_RANGES;
    font.range[kept][0] = font.range[kept][1] = 0;
    font.file_ranges = count;
    font.height = height;
    font.column_bytes = static_cast<uint8_t>(height == 0 ? 1 : (height - 1) / 8 + 1);
    font.id = static_cast<uint8_t>(n);
    return true;
}

// Glyph table index of a code, or -1 for a code outside every kept range.
int32_t find_glyph(uint32_t code) {
    uint32_t before = 0;
    for (int i = 0; font.range[i][0] || font.range[i][1]; i++) {
        const uint32_t first = font.range[i][0], last = font.range[i][1];
        if (code >= first && code <= last) return static_cast<int32_t>(before + (code - first));
        if (last >= first) before += last - first + 1;
    }
    return -1;
}

// Codes outside every kept range use the first glyph.
uint32_t glyph_index(uint32_t code) {
    const int32_t index = find_glyph(code);
    return index < 0 ? 0 : static_cast<uint32_t>(index);
}

struct Glyph {
    uint32_t offset;
    uint16_t width;  // columns; 0 when the offsets cannot be read
};

Glyph locate(uint32_t code) {
    Glyph g{0, 0};
    if (!font.fh) return g;
    const long pos = 5 + 4L * font.file_ranges + 3L * glyph_index(code);
    uint8_t b[6];
    if (fseek(font.fh, pos, SEEK_SET) != 0 || !read_bytes(b, sizeof b)) return g;
    g.offset = le(b, 3);
    const uint32_t next = le(b + 3, 3);
    if (next > g.offset) {
        const uint32_t w = (next - g.offset) / font.column_bytes;
        g.width = static_cast<uint16_t>(w < MAX_DIMENSION ? w : MAX_DIMENSION);
    }
    return g;
}

// Draws the glyph of code with its top-left corner at (x, y) and returns its width. Only the
// columns that fit the glyph buffer and could be read are drawn; 0 bits leave the screen as it was.
uint16_t draw_glyph(int x, int y, uint32_t code) {
    const Glyph g = locate(code);
    const int h = font.height, b = font.column_bytes;
    int columns = g.width < GLYPH_BUFFER_LEN / b ? g.width : GLYPH_BUFFER_LEN / b;
    if (columns == 0 || h == 0) return g.width;
    if (x >= HOST_LCD_WIDTH || y >= HOST_LCD_HEIGHT || x + columns <= 0 || y + h <= 0) return g.width;
    if (fseek(font.fh, static_cast<long>(g.offset), SEEK_SET) != 0) return g.width;
    columns = static_cast<int>(fread(font.glyph, 1, static_cast<size_t>(columns * b), font.fh)) / b;
    if (columns == 0) return g.width;

    LCD_DrawStart(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + g.width - 1),
                  static_cast<uint16_t>(y + h - 1), DRAW_NWSE);
    for (int i = 0; i < columns; i++) {
        const uint8_t *col = &font.glyph[i * b];
        for (int j = 0; j < h; j++) {
            if (col[j / 8] & (1 << (j % 8))) LCD_PlotPixel(x + i, y + j, cursor.color);
        }
    }
    LCD_DrawStop();
    return g.width;
}

// Calls f for each code point of a UTF-8 string; a byte that cannot start a sequence is skipped.
template <typename F>
void for_each_code(const char *str, F f) {
    while (*str) {
        uint32_t code;
        const char *next = utf8_to_u32(str, &code);
        if (!next) {
            str++;
            continue;
        }
        str = next;
        f(code);
    }
}

uint16_t saturated(uint32_t v) { return static_cast<uint16_t>(v < MAX_DIMENSION ? v : MAX_DIMENSION); }
}  // namespace

uint8_t FONT_GetFromString(const char *name) {
    // An empty name would look like a free slot and be overwritten by the next name.
    if (!name || !name[0]) return 0;
    char cut[FONT_NAME_LEN + 1];
    strlcpy(cut, name, sizeof cut);
    for (int i = 0; i < FONT_SLOTS; i++) {
        if (!FontNames[i][0]) {
            strlcpy(FontNames[i], cut, sizeof FontNames[i]);
            return static_cast<uint8_t>(i + 1);
        }
        if (strcasecmp(FontNames[i], cut) == 0) return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

uint8_t LCD_SetFont(unsigned id) {
    const uint8_t previous = font.id;
    if (id == previous) return previous;
    close_font();
    if (id != 0 && !open_font(id) && previous != 0) open_font(previous);
    return previous;
}

uint8_t LCD_GetFont(void) { return font.id; }

void LCD_SetFontColor(uint16_t color) { cursor.color = color; }

void LCD_SetXY(int x, int y) {
    cursor.start_x = cursor.x = x;
    cursor.y = y;
}

void LCD_PrintChar(uint32_t code) {
    if (!font.id) return;
    if (code == '\n') {
        cursor.x = cursor.start_x;
        cursor.y += font.height + 1;
        return;
    }
    cursor.x += draw_glyph(cursor.x, cursor.y, code) + 1;
}

void LCD_PrintString(const char *str) {
    for_each_code(str, [](uint32_t code) { LCD_PrintChar(code); });
}

void LCD_PrintStringXY(int x, int y, const char *str) {
    LCD_SetXY(x, y);
    LCD_PrintString(str);
}

void LCD_PrintCharXY(int x, int y, uint32_t code) {
    if (font.id) draw_glyph(x, y, code);
}

int LCD_HasGlyph(uint32_t code) { return font.id && find_glyph(code) >= 0 ? 1 : 0; }

void LCD_GetCharDimensions(uint32_t code, uint16_t *width, uint16_t *height) {
    *width = font.id ? locate(code).width : 0;
    *height = font.height;
}

void LCD_GetStringDimensions(const char *str, uint16_t *width, uint16_t *height) {
    *width = *height = 0;
    if (!font.id) return;
    uint32_t widest = 0, line = 0, h = font.height;
    for_each_code(str, [&](uint32_t code) {
        if (code == '\n') {
            if (line > widest) widest = line;
            line = 0;
            h += font.height + 1u;
        } else {
            line = saturated(line + locate(code).width + 1);
        }
    });
    if (line > widest) widest = line;
    *width = saturated(widest);
    *height = saturated(h);
}
