/*
 * Writes the LCD framebuffer as a two-colour PNG, enlarged by a whole factor. PNG_WriteLcd packs
 * the pixels into rows of bits, stored_zlib wraps them without compressing, and put_chunk frames
 * each part. The whole file is built in memory and written with one fwrite.
 */
#include "host/png.h"

#include <string.h>

#include <vector>

#include "core/misc.h"
#include "host/host.h"

namespace {
constexpr size_t STORED_BLOCK = 65535;  // the most a stored deflate block holds

void put_be32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: length, type, data, CRC of type and data.
void put_chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length, because the CRC leaves the length out.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, Crc(&out[start], out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<uint8_t> stored_zlib(const std::vector<uint8_t> &raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so empty data still gets its final block. 70000 bytes give
    // blocks of 65535 and 4465, and only the second is marked last.
    do {
        const size_t n = raw.size() - at < STORED_BLOCK ? raw.size() - at : STORED_BLOCK;
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Block lengths go low byte first, followed by their complement, unlike the big-endian
        // checksum at the end.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    // The Adler-32 checksum covers the unpacked bytes, not the block headers.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, (b << 16) | a);
    return z;
}
}  // namespace

int PNG_WriteLcd(FILE *f, const uint8_t *framebuffer, int scale, uint8_t background) {
    if (scale < 1 || scale > PNG_MAX_SCALE) return 0;
    const uint32_t width = HOST_LCD_WIDTH * static_cast<uint32_t>(scale);
    const uint32_t height = HOST_LCD_HEIGHT * static_cast<uint32_t>(scale);
    // Rounded up to whole bytes: a width of 130 would take 17 bytes and the filter byte.
    const size_t row_bytes = 1 + (width + 7) / 8;  // the filter byte (none), then 1 bit a pixel

    std::vector<uint8_t> raw(row_bytes * height, 0);
    for (uint32_t y = 0; y < height; y++) {
        uint8_t *row = &raw[y * row_bytes + 1];
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t lx = x / static_cast<uint32_t>(scale), ly = y / static_cast<uint32_t>(scale);
            // One byte of the three is enough, as the LCD code sets all three alike. Ink keeps the
            // zero bit, palette entry 0 (black); the leftmost pixel is the highest bit, so x = 10
            // sets 0x20 in byte 1.
            const bool ink = framebuffer[(ly * HOST_LCD_WIDTH + lx) * 3] == HOST_INK;
            if (!ink) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));  // palette entry 1
        }
    }

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, width);
    put_be32(ihdr, height);
    const uint8_t rest[] = {1, 3, 0, 0, 0};  // bit depth 1, palette, deflate, no filter method, no interlace
    ihdr.insert(ihdr.end(), rest, rest + sizeof rest);
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "PLTE", {0, 0, 0, background, background, background});
    put_chunk(out, "IDAT", stored_zlib(raw));
    put_chunk(out, "IEND", {});
    return fwrite(out.data(), 1, out.size(), f) == out.size() && fflush(f) == 0;
}
