// Fuzz target: whatever a memory card may hold. The first byte chooses the file, the rest is its
// content; the firmware's own reader loads it (and, for settings and models, writes it back).
// Seeds in corpus/card_files/: the card's files, each behind the byte of its kind.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "core/music.h"
#include "fuzz_support.h"
#include "gfx/lcd_image.h"
#include "gfx/lcd_string.h"
#include "host/headless.h"
#include "host/lcd.h"

namespace {
// The kinds, by the first byte (modulo their count); new kinds go at the end, so that the seeds
// keep their meaning.
enum Kind : uint8_t { TX, HARDWARE, MODEL, TEMPLATE, THEME, SOUND, LANGUAGE, FONT, BITMAP, LAYOUT, KINDS };

constexpr const char *paths[KINDS] = {
    "tx.ini",          "hardware.ini",       "models/model1.ini", "template/t.ini", "media/config.ini",
    "media/sound.ini", "language/lang1.txt", "media/f.fon",       "media/b.bmp",    "layout/l.ini",
};
// What the firmware may leave beside the file: the backups of what did not read cleanly.
constexpr const char *leftovers[] = {"tx.ini.bad", "models/model1.ini.bad"};

void make_folders() {
    static bool done = false;
    if (done) return;
    done = true;
    constexpr const char *dirs[] = {"models", "template", "media", "language", "layout"};
    for (const char *dir : dirs) mkdir(dir, 0755);
}

void put(const char *path, const uint8_t *data, size_t size) {
    FILE *f = fopen(path, "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

void draw_font() {
    const uint8_t id = FONT_GetFromString("f");
    LCD_SetFont(id);
    LCD_PrintStringXY(-3, 60, "Az09 \xc2\xb0\xe2\x82\xac\n\xf0\x9f\x98\x80~");
    uint16_t w, h;
    LCD_GetStringDimensions("Wide\nline", &w, &h);
    LCD_SetFont(0);
}

void draw_bitmap(const char *path) {
    uint16_t w = 0, h = 0;
    LCD_ImageDimensions(path, &w, &h);
    LCD_ImageIsTransparent(path);
    LCD_DrawImageFromFile(0, 0, path);
    LCD_DrawWindowedImageFromFile(-5, 50, path, 40, 20, 3, 1);
    LCD_DrawWindowedImageFromFile(100, -7, path, -1, -1, 0, 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const fuzz::InCard in_card;
    make_folders();
    SIM_Reset();
    fuzz::QuietReports();
    LCD_Clear(0);
    const Kind kind = static_cast<Kind>(data[0] % KINDS);
    put(paths[kind], data + 1, size - 1);
    switch (kind) {
    case TX:
    case HARDWARE:
        CONFIG_LoadTx();
        CONFIG_WriteTx();
        break;
    case MODEL:
        CONFIG_LoadTx();
        CONFIG_ReadModel(1);
        CONFIG_WriteModel(1);
        break;
    case TEMPLATE:
        CONFIG_ReadTemplate("t.ini");
        break;
    case THEME:
        CONFIG_ReadDisplay();
        break;
    case SOUND:
        MUSIC_Play(MUSIC_STARTUP);
        MUSIC_Play(MUSIC_TELEMALARM6);
        break;
    case LANGUAGE:
        CONFIG_ReadLang(1);
        _tr("Save");
        _tr("Exit");
        break;
    case FONT:
        draw_font();
        break;
    case BITMAP:
        draw_bitmap(paths[BITMAP]);
        break;
    case LAYOUT:
        CONFIG_ReadLayout(paths[LAYOUT]);
        break;
    case KINDS:
        break;
    }
    remove(paths[kind]);
    for (const char *f : leftovers) remove(f);
    return 0;
}
