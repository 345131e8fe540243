/*
 * Turns key names and elapsed milliseconds into host key events, button scans and screen refreshes
 * on the virtual clock. Setup resets the simulator, fills the card, enters its directory and only
 * then reads the theme. key() is built from press(), wait() and release(); the button handler runs
 * inside wait(), so a press needs time to pass before it is scanned. The drawing checks share the
 * global framebuffer: MarkScreen() fills it, and PixelsDrawn() and DrawnBox() look for pixels that
 * no longer hold the fill.
 */
#include "support/gui_rig.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "config/display.h"
#include "config/tx.h"
#include "core/buttons.h"
#include "gfx/lcd_string.h"
#include "gui/gui.h"
#include "host/headless.h"
#include "host/host.h"
#include "host/lcd.h"

namespace orvane_test {
namespace {
// Compared with the first of a pixel's three bytes only, so test colours must not put 0x55 there;
// the themes' white and the black background don't.
constexpr uint8_t MARK = 0x55;
constexpr uint32_t REFRESH_MS = 100;

// An unknown name fails the test but doesn't stop it: the caller goes on with whatever the parser
// left in the zeroed key.
SimKey parse(const char *name) {
    SimKey k{};
    if (!SIM_ParseKey(name, &k)) ADD_FAILURE() << "unknown key " << name;
    return k;
}
}  // namespace

const std::vector<std::string> FIXTURE_DIGITS[10] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"##.", "..#", ".#.", "#..", "###"},
    {"##.", "..#", ".#.", "..#", "##."}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "##.", "..#", "##."},
    {".##", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "##."},
};
const std::vector<std::string> FIXTURE_LETTERS[6] = {
    {".#.", "#.#", "###", "#.#", "#.#"}, {"##.", "#.#", "##.", "#.#", "##."}, {".##", "#..", "#..", "#..", ".##"},
    {"##.", "#.#", "#.#", "#.#", "##."}, {"###", "#..", "##.", "#..", "###"}, {"###", "#..", "##.", "#..", "#.."},
};

const char *const FIXTURE_THEME =
    "[general]\nheader_height=8\nline_height=7\nline_space=8\n"
    "[font:default]\nfont=fx\nfont_color=ffffff\n"
    "[font:textsel]\nfont=fx\nfont_color=ffffff\nbox_type=center\n"
    "[listbox]\nfont=fx\n";

std::string FixtureFont() {
    FontBuilder font(5);
    // Glyphs are matched to codes by position, so the calls below must follow the ranges exactly:
    // 1 + 1 + 1 + 10 + 6 = 19 codes and as many glyphs.
    font.range(' ', ' ').range('+', '+').range('-', '-').range('0', '9').range('A', 'F');
    font.blank_glyph(1);
    font.glyph({"...", ".#.", "###", ".#.", "..."});
    font.glyph({"...", "...", "###", "...", "..."});
    for (const auto &g : FIXTURE_DIGITS) font.glyph(g);
    for (const auto &g : FIXTURE_LETTERS) font.glyph(g);
    return font.bytes();
}

void GuiTest::SetUp() {
    SIM_Reset();
    card.write("media/fx.fon", FixtureFont());
    in_card_ = std::make_unique<InDirectory>(card.path());
    theme(FIXTURE_THEME);
    LCD_Clear(0);
    GUI_HandleButtons(1);
}

void GuiTest::TearDown() {
    // The observer was given a pointer to this fixture, so it is removed before the fixture is
    // destroyed.
    SIM_SetToneObserver(nullptr, nullptr);
    LCD_SetFont(0);
    in_card_.reset();
}

void GuiTest::theme(const char *ini) {
    if (ini)
        card.write("media/config.ini", ini);
    else
        remove(card.file("media/config.ini").c_str());
    CONFIG_ReadDisplay();
}

void GuiTest::card_font() {
    std::ifstream in(ORVANE_SOURCE_DIR "/filesystem/k7zr/media/5x8p.fon", std::ios::binary);
    std::stringstream font;
    font << in.rdbuf();
    if (font.str().empty()) ADD_FAILURE() << "the bundled card has no media/5x8p.fon";
    card.write("media/5x8p.fon", font.str());
    theme("[font:default]\nfont=5x8p\nfont_color=ffffff\n"
          "[font:dialogbody]\nfont=5x8p\nfont_color=ffffff\n"
          "[keyboard]\nfont=5x8p\nfg_key1=ffffff\nfg_key2=ffffff\nfg_key3=ffffff\n");
}

void GuiTest::card_tunes() {
    card.write("media/sound.ini", "[key_pressing]\nc2=20\n[max_len]\nc4=100\n");
    Transmitter.volume = 10;
    SIM_SetToneObserver(on_tone, this);
}

void GuiTest::on_tone(const SimTone &t, void *self) { static_cast<GuiTest *>(self)->tones_.push_back(t); }

void GuiTest::press(const char *key) {
    const SimKey k = parse(key);
    HOST_KeyDown(k.text, k.keycode, k.shift);
}

void GuiTest::release(const char *key) {
    const SimKey k = parse(key);
    HOST_KeyUp(k.text, k.keycode, k.shift);
}

void GuiTest::key(const char *key, uint32_t hold_ms) {
    press(key);
    wait(hold_ms);
    release(key);
    wait(REFRESH_MS);
}

void GuiTest::wait(uint32_t ms) {
    // The refresh follows the absolute clock, not the start of the wait: from 250, wait(60) draws
    // once, at 300. Any 100 ms wait therefore holds exactly one refresh, which is what key()
    // relies on after a release.
    for (uint32_t i = 0; i < ms; i++) {
        SIM_AdvanceClock(1);
        BUTTON_Handler();
        if (SIM_Now() % REFRESH_MS == 0) GUI_RefreshScreen();
    }
}

void GuiTest::refresh() { GUI_RefreshScreen(); }

void MarkScreen() { memset(gui.framebuffer, MARK, sizeof gui.framebuffer); }

namespace {
bool written(int x, int y) { return gui.framebuffer[(y * HOST_LCD_WIDTH + x) * 3] != MARK; }
}  // namespace

int PixelsDrawn() {
    int n = 0;
    for (int y = 0; y < HOST_LCD_HEIGHT; y++)
        for (int x = 0; x < HOST_LCD_WIDTH; x++) n += written(x, y);
    return n;
}

std::vector<int> DrawnBox() {
    // Rows are scanned from the top, so the first hit fixes y0 and the latest sets y1, while x
    // needs a true minimum and maximum. Pixels (5, 2) and (3, 4) give 3, 2, 5, 4.
    std::vector<int> box{-1, -1, -1, -1};
    for (int y = 0; y < HOST_LCD_HEIGHT; y++) {
        for (int x = 0; x < HOST_LCD_WIDTH; x++) {
            if (!written(x, y)) continue;
            if (box[0] < 0 || x < box[0]) box[0] = x;
            if (box[1] < 0) box[1] = y;
            if (x > box[2]) box[2] = x;
            box[3] = y;
        }
    }
    return box;
}

}  // namespace orvane_test
