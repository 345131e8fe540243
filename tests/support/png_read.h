// Reading back the PNG files of the LCD with zlib, independent of the project's writer.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace orvane_test {

struct PngImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> palette;        // 3 bytes an entry
    std::vector<std::string> rows;       // '#' for black, '.' for any other colour
    std::string error;                   // empty when the file is a valid 1-bit palette PNG
};

PngImage ReadPng(const std::string &path);

}  // namespace orvane_test
