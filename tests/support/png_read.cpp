/*
 * Decodes a 1-bit palette PNG into rows of '#' and '.', checking the file on the way. The chunks
 * are walked first, with their CRCs tested and the IDAT data gathered; after IEND the data is
 * inflated and each pixel looked up in the palette. Other fields may be partly filled when error
 * is set, so error has to be looked at first.
 */
#include "support/png_read.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

namespace orvane_test {
namespace {
// Big-endian, as PNG stores numbers: 00 00 01 2C gives 300. The uint8_t casts keep bytes from 0x80
// up from being sign-extended where char is signed.
uint32_t be32(const std::string &s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}
}  // namespace

PngImage ReadPng(const std::string &path) {
    PngImage img;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string d = ss.str();
    if (d.size() < 8 || d.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) {
        img.error = "no PNG signature";
        return img;
    }
    std::string idat;
    bool ended = false;
    for (size_t at = 8; at < d.size() && !ended;) {
        // 12 bytes is an empty chunk: length, type and CRC, 4 each.
        if (at + 12 > d.size()) {
            img.error = "truncated chunk";
            return img;
        }
        const uint32_t n = be32(d, at);
        const std::string type = d.substr(at + 4, 4);
        if (at + 12 + n > d.size()) {
            img.error = "truncated " + type;
            return img;
        }
        const std::string data = d.substr(at + 8, n);
        // The CRC covers type and data but not the length; the inner result is the start value for
        // the outer call.
        const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef *>(type.data()), 4),
                                reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(n));
        if (crc != be32(d, at + 8 + n)) {
            img.error = "bad CRC in " + type;
            return img;
        }
        if (type == "IHDR") {
            img.width = be32(data, 0);
            img.height = be32(data, 4);
            // The explicit length 5 is needed because the literal holds zero bytes, which would
            // otherwise end it after two.
            if (data.substr(8) != std::string("\x01\x03\x00\x00\x00", 5)) img.error = "not a 1-bit palette image";
        } else if (type == "PLTE") {
            img.palette.assign(data.begin(), data.end());
        } else if (type == "IDAT") {
            // Several IDAT chunks form one zlib stream, so they are joined before inflating.
            idat += data;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + n;
    }
    if (!img.error.empty()) return img;
    if (!ended) {
        img.error = "no IEND";
        return img;
    }
    // A row is one filter byte plus its pixels, 8 to a byte: 10 pixels take 1 + 2 = 3 bytes.
    const size_t row_bytes = 1 + (img.width + 7) / 8;
    std::vector<uint8_t> raw(row_bytes * img.height);
    uLongf raw_size = static_cast<uLongf>(raw.size());
    // raw_size goes in as the room available and comes back as the bytes written, so a short
    // stream is caught as well.
    if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef *>(idat.data()), static_cast<uLong>(idat.size())) != Z_OK ||
        raw_size != raw.size()) {
        img.error = "IDAT does not inflate to the image size";
        return img;
    }
    for (uint32_t y = 0; y < img.height; y++) {
        if (raw[y * row_bytes] != 0) {
            img.error = "a row with a filter";
            return img;
        }
        std::string row;
        for (uint32_t x = 0; x < img.width; x++) {
            // The leftmost pixel is the highest bit: x = 10 is byte 1 shifted right by 5.
            const int index = raw[y * row_bytes + 1 + x / 8] >> (7 - x % 8) & 1;
            // Index 1 uses palette bytes 3 to 5, so it needs at least 6.
            if (static_cast<size_t>(index) * 3 + 2 >= img.palette.size()) {
                img.error = "a pixel outside the palette";
                return img;
            }
            const uint8_t *c = &img.palette[static_cast<size_t>(index) * 3];
            row += c[0] == 0 && c[1] == 0 && c[2] == 0 ? '#' : '.';
        }
        img.rows.push_back(row);
    }
    return img;
}

}  // namespace orvane_test
