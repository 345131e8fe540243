#include "support/gui_rig.h"

#include <stdio.h>
#include <string.h>

#include "config/display.h"
#include "core/buttons.h"
#include "gfx/lcd_string.h"
#include "gui/gui.h"
#include "host/headless.h"
#include "host/host.h"
#include "host/lcd.h"

namespace orvane_test {
namespace {
constexpr uint8_t MARK = 0x55;
constexpr uint32_t REFRESH_MS = 100;

using Glyph = std::vector<std::string>;
const Glyph digits[10] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"##.", "..#", ".#.", "#..", "###"},
    {"##.", "..#", ".#.", "..#", "##."}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "##.", "..#", "##."},
    {".##", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "##."},
};
const Glyph letters[6] = {
    {".#.", "#.#", "###", "#.#", "#.#"}, {"##.", "#.#", "##.", "#.#", "##."}, {".##", "#..", "#..", "#..", ".##"},
    {"##.", "#.#", "#.#", "#.#", "##."}, {"###", "#..", "##.", "#..", "###"}, {"###", "#..", "##.", "#..", "#.."},
};

SimKey parse(const char *name) {
    SimKey k{};
    if (!SIM_ParseKey(name, &k)) ADD_FAILURE() << "unknown key " << name;
    return k;
}
}  // namespace

const char *const FIXTURE_THEME =
    "[general]\nheader_height=8\nline_height=7\nline_space=8\n"
    "[font:default]\nfont=fx\nfont_color=ffffff\n"
    "[font:textsel]\nfont=fx\nfont_color=ffffff\nbox_type=center\n"
    "[listbox]\nfont=fx\n";

std::string FixtureFont() {
    FontBuilder font(5);
    font.range(' ', ' ').range('+', '+').range('-', '-').range('0', '9').range('A', 'F');
    font.blank_glyph(1);
    font.glyph({"...", ".#.", "###", ".#.", "..."});
    font.glyph({"...", "...", "###", "...", "..."});
    for (const Glyph &g : digits) font.glyph(g);
    for (const Glyph &g : letters) font.glyph(g);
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
    for (uint32_t i = 0; i < ms; i++) {
        SIM_AdvanceClock(1);
        BUTTON_Handler();
        if (SIM_Now() % REFRESH_MS == 0) GUI_RefreshScreen();
    }
}

void GuiTest::refresh() { GUI_RefreshScreen(); }

void GuiTest::mark_screen() { memset(gui.framebuffer, MARK, sizeof gui.framebuffer); }

int GuiTest::drawn() const {
    int n = 0;
    for (size_t i = 0; i < sizeof gui.framebuffer; i += 3) n += gui.framebuffer[i] != MARK;
    return n;
}

}  // namespace orvane_test
