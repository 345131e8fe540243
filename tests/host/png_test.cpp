// PNG files of the LCD, read back with zlib: size, colours and every pixel, at several scales.
#include "host/png.h"

#include <stdio.h>

#include <gtest/gtest.h>

#include <string>

#include "host/headless.h"
#include "host/lcd.h"
#include "support/png_read.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::CurrentScreen;
using orvane_test::PngImage;
using orvane_test::ReadPng;

// A pattern with ink in every corner, a diagonal and a lone pixel in the middle.
void draw_pattern() {
    LCD_Clear(0);
    for (int i = 0; i < 64; i++) LCD_DrawPixelXY(static_cast<uint16_t>(i * 2), static_cast<uint16_t>(i), 1);
    LCD_DrawPixelXY(0, 0, 1);
    LCD_DrawPixelXY(127, 0, 1);
    LCD_DrawPixelXY(0, 63, 1);
    LCD_DrawPixelXY(127, 63, 1);
    LCD_DrawPixelXY(65, 20, 1);
}

TEST(Png, EveryPixelOfTheLcdAtEachScale) {
    SIM_Reset();
    draw_pattern();
    const std::vector<std::string> screen = CurrentScreen();
    Card dir;
    for (int scale : {1, 2, 8}) {  // at 8 the image needs more than one stored block
        const std::string path = dir.file("lcd.png");
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(PNG_WriteLcd(f, HOST_Framebuffer(), scale, HOST_BACKGROUND), 1);
        fclose(f);
        const PngImage img = ReadPng(path);
        ASSERT_EQ(img.error, "") << "scale " << scale;
        EXPECT_EQ(img.width, 128u * scale);
        EXPECT_EQ(img.height, 64u * scale);
        EXPECT_EQ(img.palette, (std::vector<uint8_t>{0, 0, 0, HOST_BACKGROUND, HOST_BACKGROUND, HOST_BACKGROUND}));
        for (uint32_t y = 0; y < img.height; y++)
            for (uint32_t x = 0; x < img.width; x++)
                ASSERT_EQ(img.rows[y][x], screen[y / scale][x / scale]) << "scale " << scale << " at " << x << "," << y;
    }
}

TEST(Png, RefusesAScaleItDoesNotWriteAndReportsAFailedWrite) {
    SIM_Reset();
    Card dir;
    FILE *f = fopen(dir.file("x.png").c_str(), "wb");
    ASSERT_TRUE(f);
    EXPECT_EQ(PNG_WriteLcd(f, HOST_Framebuffer(), 0, 0xFF), 0);
    EXPECT_EQ(PNG_WriteLcd(f, HOST_Framebuffer(), PNG_MAX_SCALE + 1, 0xFF), 0);
    fclose(f);
    FILE *full = fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(PNG_WriteLcd(full, HOST_Framebuffer(), 2, 0xFF), 0);
    fclose(full);
}

}  // namespace
