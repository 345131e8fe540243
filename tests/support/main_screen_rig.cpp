/*
 * Prepares a card and then runs the whole firmware on it, in two stages. SetUp() only writes
 * files, so a test can add its model or replace a file before boot() creates the simulator that
 * uses them. After that, keys, waits and calls into the main loop all go through that one
 * simulator, and sim is null until boot() has run. The font, theme and bitmaps are small and
 * fixed, so that expected screens can be written out as rows of characters.
 */
#include "support/main_screen_rig.h"

#include "host/headless.h"
#include "support/gfx_fixtures.h"
#include "support/gui_rig.h"

namespace orvane_test {
namespace {
// Every section that names a font uses fx, the only font SetUp() puts on the card; a label kind
// added here needs its glyphs in MainScreenFont().
const char *const THEME =
    "[general]\nheader_height=8\nheader_widget_height=7\nline_height=7\nline_space=8\n"
    "[font:default]\nfont=fx\nfont_color=ffffff\n"
    "[font:small]\nfont=fx\nfont_color=ffffff\n"
    "[font:micro]\nfont=fx\nfont_color=ffffff\n"
    "[font:smallbox]\nfont=fx\nfont_color=ffffff\nbg_color=000000\noutline_color=ffffff\nbox_type=squarebox\n"
    "[font:smallboxneg]\nfont=fx\nfont_color=ffffff\nbg_color=000000\noutline_color=ffffff\nbox_type=inverted\n"
    "[font:bigbox]\nfont=fx\nfont_color=ffffff\nbg_color=000000\noutline_color=ffffff\nbox_type=squarebox\n"
    "[font:bigboxneg]\nfont=fx\nfont_color=ffffff\nbg_color=000000\noutline_color=ffffff\nbox_type=inverted\n"
    "[font:textsel]\nfont=fx\nfont_color=ffffff\nbox_type=center\n"
    "[bargraph]\nbg_color=000000\nfg_color=ffffff\noutline_color=ffffff\n"
    "[trim]\nbg_color=000000\nfg_color=ffffff\noutline_color=ffffff\n";

// A model icon of 12 x 8: a frame with a diagonal.
const std::vector<std::string> MODEL_ICON = {
    "KKKKKKKKKKKK", "KKWWWWWWWWWK", "KWKKWWWWWWWK", "KWWWKKWWWWWK",
    "KWWWWWKKWWWK", "KWWWWWWWKKWK", "KWWWWWWWWWKK", "KKKKKKKKKKKK",
};

// SIM_CallInMainLoop() takes one function and one pointer, so the test's function and its context
// travel together as a pair behind that pointer.
void call_and_forget(void *context) {
    auto *call = static_cast<std::pair<void (*)(void *), void *> *>(context);
    call->first(call->second);
}
}  // namespace

// Each cell is 8 columns wide, so cell n starts at column 8n: the up arrow fills columns 8 to 15
// and the cross 32 to 39. A changed row must stay 40 characters long to keep the cells aligned.
const std::vector<std::string> FIXTURE_STRIP = {
    // none   up       square   down     cross
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "WWWWWWWWWWWKKWWWWWWWWWWWWWWKKWWWKWWWWWKW",
    "WWWWWWWWWWKKKKWWWKKKKKKWWWWKKWWWWKWWWKWW",
    "WWWWWWWWWKKKKKKWWKWWWWKWWWWKKWWWWWKWKWWW",
    "WWWWWWWWKKKKKKKKWKWWWWKWWWWKKWWWWWWKWWWW",
    "WWWWWWWWWWWKKWWWWKWWWWKWWWWKKWWWWWKWKWWW",
    "WWWWWWWWWWWKKWWWWKWWWWKWKKKKKKKKWKWWWKWW",
    "WWWWWWWWWWWKKWWWWKKKKKKWWKKKKKKWKWWWWWKW",
    "WWWWWWWWWWWKKWWWWWWWWWWWWWKKKKWWWWWWWWWW",
    "WWWWWWWWWWWKKWWWWWWWWWWWWWWKKWWWWWWWWWWW",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
};

std::string MainScreenFont() {
    // The ranges name 35 codes and the glyph calls below must supply 35 glyphs in the same order,
    // since a glyph carries no code of its own. Adding a character means extending a range and
    // inserting its glyph at the matching place; otherwise all later characters shift.
    FontBuilder font(5);
    font.range(' ', ' ').range('%', '%').range('-', '.').range('0', ':').range('A', 'F').range('H', 'H');
    font.range('L', 'L').range('O', 'O').range('R', 'S').range('V', 'W').range('e', 'e').range('m', 'm');
    font.range('r', 'v');
    font.blank_glyph(1);
    font.glyph({"#.#", "..#", ".#.", "#..", "#.#"});
    font.glyph({"...", "...", "###", "...", "..."});
    font.glyph({".", ".", ".", ".", "#"});
    for (const auto &g : FIXTURE_DIGITS) font.glyph(g);
    font.glyph({".", "#", ".", "#", "."});
    for (const auto &g : FIXTURE_LETTERS) font.glyph(g);
    font.glyph({"#.#", "#.#", "###", "#.#", "#.#"});                // H
    font.glyph({"#..", "#..", "#..", "#..", "###"});                // L
    font.glyph({".#.", "#.#", "#.#", "#.#", ".#."});                // O
    font.glyph({"##.", "#.#", "##.", "#.#", "#.#"});                // R
    font.glyph({".##", "#..", ".#.", "..#", "##."});                // S
    font.glyph({"#.#", "#.#", "#.#", "#.#", ".#."});                // V
    font.glyph({"#...#", "#...#", "#.#.#", "#.#.#", ".#.#."});      // W
    font.glyph({"...", ".#.", "###", "#..", ".##"});                // e
    font.glyph({".....", ".....", "####.", "#.#.#", "#.#.#"});      // m
    font.glyph({"...", "...", "#.#", "##.", "#.."});                // r
    font.glyph({"...", ".##", ".#.", "..#", "##."});                // s
    font.glyph({".#.", "###", ".#.", ".#.", "..#"});                // t
    font.glyph({"...", "...", "#.#", "#.#", "###"});                // u
    font.glyph({"...", "...", "#.#", "#.#", ".#."});                // v
    return font.bytes();
}

void MainScreenTest::SetUp() {
    card.write("media/fx.fon", MainScreenFont());
    card.write("media/config.ini", THEME);
    card.write("media/toggle0.bmp", BitmapFile(BitmapKind::RGB565, FIXTURE_STRIP));
    card.write("modelico/fx.bmp", BitmapFile(BitmapKind::RGB565, MODEL_ICON));
    card.write("hardware.ini", "extra-switches=3x2\nextra-switches=2x2\n");
    // The default 8400 mV of boot() lies above both battery limits, so a test has to pass a
    // voltage below 7400 or 7100 to get under them.
    card.write("tx.ini", "splash_delay=0\nbatt_alarm=7400\nbatt_critical=7100\n");
}

// The body becomes the whole file, so it has to contain the name line itself.
void MainScreenTest::model(const std::string &body) { card.write("models/model1.ini", body); }

void MainScreenTest::boot(uint16_t battery_mv) {
    // Destroys a previous simulator first. Assignment alone would construct the new one while the
    // old one still existed, so a second boot() in a test depends on this line.
    sim.reset();
    sim = std::make_unique<Sim>(card.path());
    SIM_SetBatteryVoltage(battery_mv);
    sim->wait(300);
}

void MainScreenTest::key(const char *name, uint32_t hold_ms) {
    sim->key(name, hold_ms);
    sim->wait(100);
}

void MainScreenTest::in_main_loop(void (*fn)(void *), void *context) {
    // The pair lives on this stack frame, which lasts through the wait below; the call has to be
    // finished by the time this method returns.
    std::pair<void (*)(void *), void *> call{fn, context};
    SIM_CallInMainLoop(call_and_forget, &call);
    sim->wait(200);
}

}  // namespace orvane_test
