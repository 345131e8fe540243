/*
 * Draws pictures from two sources: a logo packed into run-length bytes at compile time, and 16-bit
 * bitmap files read row by row. For a file, read_header fills the shared row_buffer and classify
 * decides whether and how the pixels can be drawn. The window is then checked against the picture,
 * cut to the screen and read from its bottom row up, with RowWriter turning each row into pixels.
 * Headers and rows use the same buffer, so header fields have to be taken out before the next
 * read.
 */
#include "gfx/lcd_image.h"

#include <stddef.h>
#include <stdio.h>

#include "gfx/lcd_gfx.h"
#include "host/fs.h"
#include "host/lcd.h"

namespace {
constexpr int USB_LOGO_W = 119;
constexpr int USB_LOGO_H = 54;

// The USB symbol shown in USB mode, '#' ink and '.' background; encoded to runs at compile time.
constexpr const char *usb_logo_art[USB_LOGO_H] = {
    ".......................................................................................................................",
    ".......................................................................................................................",
    ".......................................................................................................................",
    ".......................................................................................................................",
    ".......................................................................................................................",
    "..................................................................#....................................................",
    "...............................................................#######.................................................",
    "..............................................................#########................................................",
    "............................................###########################................................................",
    "...........................................############################................................................",
    "..........................................##############################...............................................",
    "........................................###############################................................................",
    ".......................................################################................................................",
    "............#.........................######..................#########.....................##.........................",
    "........#########....................######....................#######......................####.......................",
    ".......###########..................######........................#.........................######.....................",
    "......#############................#####....................................................########...................",
    ".....###############.............######.....................................................#########..................",
    "....#################...........######......................................................###########................",
    "....#################..........######.......................................................#############..............",
    "....#######################################################################################################............",
    "....########################################################################################################...........",
    "...#########################################################################################################...........",
    "....########################################################################################################...........",
    "....#######################################################################################################............",
    "....#################..............................#####....................................#############..............",
    "....#################...............................#####...................................###########................",
    ".....###############.................................#####..................................#########..................",
    "......#############...................................#####.................................########...................",
    ".......###########.....................................#####..............##########........######.....................",
    "........#########.......................................#####.............##########........####.......................",
    "............#............................................#####............##########........##.........................",
    "..........................................................##########################...................................",
    "...........................................................#########################...................................",
    "............................................................########################...................................",
    ".............................................................#######################...................................",
    "..............................................................######################...................................",
    "..........................................................................##########...................................",
    "..........................................................................##########...................................",
    "..........................................................................##########...................................",
    "......................................##......##......########....########.............................................",
    "......................................##......##......########....########.............................................",
    "......................................##......##....##............##......##...........................................",
    "......................................##......##....##............##......##...........................................",
    "......................................##......##....##............##......##...........................................",
    "......................................##......##....##............##......##...........................................",
    "......................................##......##......######......########.............................................",
    "......................................##......##......######......########.............................................",
    "......................................##......##............##....##......##...........................................",
    "......................................##......##............##....##......##...........................................",
    "......................................##......##............##....##......##...........................................",
    "......................................##......##............##....##......##...........................................",
    "........................................######......########......########.............................................",
    "........................................######......########......########.............................................",
};

constexpr bool ink_at(size_t i) { return usb_logo_art[i / USB_LOGO_W][i % USB_LOGO_W] == '#'; }

// Visits the runs of the picture in drawing order: at most 127 pixels of one colour each.
template <typename F>
constexpr void for_each_run(F f) {
    constexpr size_t total = static_cast<size_t>(USB_LOGO_W) * USB_LOGO_H;
    for (size_t i = 0; i < total;) {
        const bool ink = ink_at(i);
        // A run may cross row ends but stops at 127, the most that seven bits hold. The first run
        // takes all 119 blank pixels of the top row and 8 of the next.
        size_t n = 0;
        while (i + n < total && n < 127 && ink_at(i + n) == ink) n++;
        f(ink, n);
        i += n;
    }
}

// Counts with the same visitor that encode uses, so the array in Runs has exactly one byte for
// each run.
constexpr size_t run_count() {
    size_t count = 0;
    for_each_run([&count](bool, size_t) { count++; });
    return count;
}

struct Runs {
    uint8_t bytes[run_count()];
};

constexpr Runs encode() {
    Runs r{};
    size_t k = 0;
    // Bit 7 is the colour and the low bits the length: 7 ink pixels become 0x87, 127 background
    // pixels 0x7f.
    for_each_run([&r, &k](bool ink, size_t n) { r.bytes[k++] = static_cast<uint8_t>((ink ? 0x80 : 0) | n); });
    return r;
}

constexpr Runs usb_logo = encode();

// ink_at looks at the first 119 characters of a row, so a longer row would lose its end unnoticed
// without this check.
constexpr bool rows_complete() {
    for (const char *row : usb_logo_art) {
        size_t n = 0;
        while (row[n]) n++;
        if (n != USB_LOGO_W) return false;
    }
    return true;
}
static_assert(rows_complete(), "every row of the USB logo is 119 pixels wide");
}  // namespace

// Expects an open window from LCD_DrawStart and leaves closing it to the caller. Background runs
// are drawn as 0, not skipped, because the position in the window advances with the drawn pixels.
// A byte with length 0 draws nothing.
void LCD_DrawRLE(const uint8_t *data, int length, uint16_t color) {
    for (int i = 0; i < length; i++) {
        const uint16_t c = (data[i] & 0x80) ? color : 0;
        for (int n = data[i] & 0x7f; n > 0; n--) LCD_DrawPixel(c);
    }
}

void LCD_DrawUSBLogo(int screen_w, int screen_h) {
    // On a 128 x 64 screen the corner is (4, 5) and the window ends at (122, 58). Nothing is cut
    // here, so the size passed in must have room for the logo.
    const int x = (screen_w - USB_LOGO_W) / 2;
    const int y = (screen_h - (USB_LOGO_H - 1)) / 2;
    LCD_DrawStart(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + USB_LOGO_W - 1),
                  static_cast<uint16_t>(y + USB_LOGO_H - 1), DRAW_NWSE);
    LCD_DrawRLE(usb_logo.bytes, sizeof usb_logo.bytes, 0xffff);
    LCD_DrawStop();
}

namespace {
// One row of pixels; the header is read into it too.
constexpr size_t ROW_BUFFER_LEN = 960;
constexpr size_t HEADER_LEN = 70;
// A plain bitmap may end right after its 54-byte headers; bit-field masks need all 70 bytes.
constexpr size_t PLAIN_HEADER_LEN = 54;
constexpr size_t SIZE_HEADER_LEN = 26;
uint8_t row_buffer[ROW_BUFFER_LEN];
// Only the part of a window that lies on the screen is read, so a row never exceeds the buffer.
static_assert(HOST_LCD_WIDTH * 2 <= ROW_BUFFER_LEN, "a screen row of pixels fits the row buffer");

// BITMAP_REFUSED must stay 0: read_header returns a zeroed header when it gives up early, and the
// drawing code takes that as refused.
enum BitmapFormat : uint8_t { BITMAP_REFUSED, BITMAP_OPAQUE, BITMAP_ALPHA };

struct BitmapHeader {
    size_t length;  // bytes of the header that could be read
    uint32_t data_offset;
    int32_t width, height;
    BitmapFormat format;
};

// Builds a little-endian number byte by byte from the top, so neither alignment nor the machine's
// byte order matters: 34 12 gives 0x1234.
uint32_t le(const uint8_t *p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

FILE *open_unbuffered(const char *path) {
    FILE *fh = FS_Open(path, "rb");
    if (fh) setvbuf(fh, nullptr, _IONBF, 0);
    return fh;
}

BitmapFormat classify(const uint8_t *b, size_t length) {
    if (length < PLAIN_HEADER_LEN || b[0] != 'B' || b[1] != 'M') return BITMAP_REFUSED;
    // One plane and 16 bits per pixel are the only layout accepted, as the row code takes two
    // bytes per pixel.
    if (le(b + 26, 2) != 1 || le(b + 28, 2) != 16) return BITMAP_REFUSED;
    // A negative height marks a bitmap stored from the top down; the row positions are computed
    // for bottom-up files, so it is refused.
    if (static_cast<int32_t>(le(b + 18, 4)) <= 0 || static_cast<int32_t>(le(b + 22, 4)) <= 0) return BITMAP_REFUSED;
    // Compression 0 has no masks to check. Value 3 means that channel masks follow, and just two
    // sets are accepted: 5-6-5, whatever its alpha mask, and 5-5-5 with the top bit as alpha.
    const uint32_t compression = le(b + 30, 4);
    if (compression == 0) return BITMAP_OPAQUE;
    if (compression != 3 || length < HEADER_LEN) return BITMAP_REFUSED;
    const uint32_t red = le(b + 54, 4), green = le(b + 58, 4), blue = le(b + 62, 4), alpha = le(b + 66, 4);
    if (red == 0xf800 && green == 0x07e0 && blue == 0x001f) return BITMAP_OPAQUE;
    if (red == 0x7c00 && green == 0x03e0 && blue == 0x001f && alpha == 0x8000) return BITMAP_ALPHA;
    return BITMAP_REFUSED;
}

// With keep_open the caller receives the open file and must close it; a null there means that
// opening failed. Without it the file is closed here. The format can be accepted only when want
// covers at least 54 bytes, so a query for the size alone gets BITMAP_REFUSED along with valid
// dimensions.
BitmapHeader read_header(const char *path, FILE **keep_open, size_t want) {
    BitmapHeader h{};
    FILE *fh = open_unbuffered(path);
    if (keep_open) *keep_open = fh;
    if (!fh) return h;
    h.length = fread(row_buffer, 1, want, fh);
    if (!keep_open) fclose(fh);
    if (h.length < SIZE_HEADER_LEN || row_buffer[0] != 'B' || row_buffer[1] != 'M') return h;
    h.data_offset = le(row_buffer + 10, 4);
    h.width = static_cast<int32_t>(le(row_buffer + 18, 4));
    h.height = static_cast<int32_t>(le(row_buffer + 22, 4));
    h.format = classify(row_buffer, h.length);
    return h;
}

// The visible columns of one window row, from the bottom row up. Opaque pixels stream through the
// window's auto-advance; in the alpha format a skipped pixel breaks it (and an explicitly placed
// pixel moves the window's left edge), so the next drawn pixel is placed explicitly.
struct RowWriter {
    BitmapFormat format;
    int x0;                 // screen column of the first visible pixel
    bool previous_skipped;  // the row before had transparent pixels

    void write(const uint8_t *row, int count, int y) {
        // After a row with skipped pixels the automatic position no longer matches, so the first
        // drawn pixel of this row is placed explicitly.
        bool skipped = false, place = previous_skipped;
        for (int i = 0; i < count; i++) {
            const uint16_t p = static_cast<uint16_t>(le(row + 2 * i, 2));
            if (format == BITMAP_OPAQUE) {
                // 0x8410 holds the top bit of each 5-6-5 channel: a pixel bright in all three
                // becomes background, others ink. White 0xffff gives 0, pure red 0xf800 gives
                // 0xffff.
                LCD_DrawPixel((p & 0x8410) == 0x8410 ? 0 : 0xffff);
                continue;
            }
            if (!(p & 0x8000)) {
                skipped = place = true;
                continue;
            }
            // Drops the alpha bit and moves red and green up one place, since green has six bits
            // in 5-6-5; its new lowest bit is 0. 0xffff becomes 0xffdf.
            const uint16_t rgb565 = static_cast<uint16_t>((p & 0x1f) | ((p & 0x7fe0) << 1));
            if (place)
                LCD_DrawPixelXY(static_cast<uint16_t>(x0 + i), static_cast<uint16_t>(y), rgb565);
            else
                LCD_DrawPixel(rgb565);
            place = false;
        }
        previous_skipped = skipped;
    }
};
}  // namespace

// A width or height of -1 stands for that of the picture. x_off and y_off count from its top left
// corner. A window that reaches beyond the picture is not drawn at all, so -1 goes only with an
// offset of 0 in that direction.
void LCD_DrawWindowedImageFromFile(int16_t x, int16_t y, const char *path, int16_t w, int16_t h, uint16_t x_off,
                                   uint16_t y_off) {
    if (w == 0 || h == 0) return;
    FILE *fh;
    const BitmapHeader hd = read_header(path, &fh, HEADER_LEN);
    if (!fh) {
        // A file that cannot be opened clears its area, which needs a known size; with -1 nothing
        // is drawn.
        if (w > 0 && h > 0) LCD_FillRect(x, y, w, h, 0);
        return;
    }
    const int64_t width = hd.width, height = hd.height;
    const int64_t ww = w == -1 ? width : w, wh = h == -1 ? height : h;
    if (hd.format == BITMAP_REFUSED || ww <= 0 || wh <= 0 || width < ww + x_off || height < wh + y_off) {
        fclose(fh);
        return;
    }
    // Rows are padded to 4 bytes: 2 bytes after each row of an odd width.
    const int64_t stride = width * 2 + (width & 1) * 2;
    // File position of the window's lowest row, as the file stores the bottom row first. With
    // height 10, y_off 2 and wh 3 the window covers rows 2 to 4 from the top, and 10 - 2 - 3 = 5
    // rows come before it in the file.
    const int64_t bottom_row = hd.data_offset + (height - y_off - wh) * stride + int64_t{x_off} * 2;

    const int64_t right = x + ww - 1, lowest = y + wh - 1;
    int cx0 = x, cy0 = y;
    // Cut to the screen while still in 64 bits, since a very wide picture's right edge might not
    // fit an int.
    int cx1 = right < HOST_LCD_WIDTH ? static_cast<int>(right) : HOST_LCD_WIDTH - 1;
    int cy1 = lowest < HOST_LCD_HEIGHT ? static_cast<int>(lowest) : HOST_LCD_HEIGHT - 1;
    if (!LCD_ClipWindow(&cx0, &cy0, &cx1, &cy1)) {
        fclose(fh);
        return;
    }
    const int count = cx1 - cx0 + 1;
    LCD_DrawStart(static_cast<uint16_t>(cx0), static_cast<uint16_t>(cy0), static_cast<uint16_t>(cx1),
                  static_cast<uint16_t>(cy1), DRAW_SWNE);
    RowWriter writer{hd.format, cx0, false};
    // Screen row sy shows window row (lowest - sy) counted from the bottom; rows off the screen
    // are not read.
    for (int sy = cy1; sy >= cy0; sy--) {
        // Passes over what was cut off: with y = 60 and wh = 10, lowest is 69 and the first row
        // read, at sy = 63, lies 6 rows above the window's bottom. With x = -5, five pixels or 10
        // bytes are left out at the left.
        const int64_t pos = bottom_row + (lowest - sy) * stride + int64_t{cx0 - x} * 2;
        if (fseek(fh, static_cast<long>(pos), SEEK_SET) != 0) break;
        // A file that ends early stops the drawing, and the rows drawn so far remain; break rather
        // than return, so that the window and the file are still closed.
        if (fread(row_buffer, 2, static_cast<size_t>(count), fh) != static_cast<size_t>(count)) break;
        writer.write(row_buffer, count, sy);
    }
    LCD_DrawStop();
    fclose(fh);
}

void LCD_DrawImageFromFile(int16_t x, int16_t y, const char *path) { LCD_DrawWindowedImageFromFile(x, y, path, -1, -1, 0, 0); }

// A file that is missing or refused counts as not transparent.
bool LCD_ImageIsTransparent(const char *path) { return read_header(path, nullptr, HEADER_LEN).format == BITMAP_ALPHA; }

// Reports the size of bitmaps that drawing would refuse too, as just the signature and the length
// read are checked. On failure *w and *h keep their old values.
bool LCD_ImageDimensions(const char *path, uint16_t *w, uint16_t *h) {
    const BitmapHeader hd = read_header(path, nullptr, SIZE_HEADER_LEN);
    // The length is tested first: after a short read row_buffer can still hold bytes of an earlier
    // file or row.
    if (hd.length < SIZE_HEADER_LEN || row_buffer[0] != 'B' || row_buffer[1] != 'M') return false;
    auto cut = [](int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xffff ? 0xffff : v); };
    *w = cut(hd.width);
    *h = cut(hd.height);
    return true;
}
