// The shipped card read by the firmware's own readers: the theme with its fonts, the transmitter
// settings and hardware (written back unchanged), text in the card fonts and the bitmaps as
// drawn on the screen. Each test works on a copy of the card.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "card/card_files.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_image.h"
#include "gfx/lcd_string.h"
#include "host/lcd.h"
#include "mixer/inputs.h"
#include "support/gfx_fixtures.h"
#include "support/sim.h"

namespace {
using namespace card_test;
using orvane_test::Card;
using orvane_test::CurrentScreen;
using orvane_test::InDirectory;
using orvane_test::ScreenMatches;
using orvane_test::ScreenWith;
using Rows = std::vector<std::string>;

// Gives each test its own copy of the shipped card and opens it as the current directory, so
// firmware calls can use card-relative names such as "media/splash.bmp". in_card is declared after
// card and so is destroyed first: the directory is left before the copy it points at goes away.
class CardOnFirmware : public ::testing::Test {
protected:
    void SetUp() override {
        // Subfolders need recursive; without overwrite_existing the copy would throw on any file
        // already present in the destination.
        std::filesystem::copy(CardDir(), card.path(), std::filesystem::copy_options::recursive |
                                                          std::filesystem::copy_options::overwrite_existing);
        SIM_Reset();
        // The drawing tests compare the whole screen, so it has to start blank.
        LCD_Clear(0);
        in_card = std::make_unique<InDirectory>(card.path());
    }
    // The selected font is global state and would otherwise carry over into the next test.
    void TearDown() override { LCD_SetFont(0); }

    Card card;
    std::unique_ptr<InDirectory> in_card;
};

// The picture rows of a text-art source in tools/art/, cells side by side.
Rows art(const std::string &name) {
    // Blank lines separate cells. Lines holding anything but '#', '.' and '_' are skipped without
    // ending a cell. Two cells of 11 rows by 8 characters come back as 11 rows of 16.
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tools/art/" + name + ".txt");
    // Starting with one empty block keeps back() valid, and a new block is added only after a
    // filled one, so repeated blank lines make no empty cells.
    std::vector<Rows> blocks(1);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!blocks.back().empty()) blocks.emplace_back();
        } else if (line.find_first_not_of("#._") == std::string::npos) {
            blocks.back().push_back(line);
        }
    }
    // A trailing blank line leaves an empty block, on which b.at(y) below would throw. If the
    // source is missing or has no picture rows, nothing remains and blocks.at(0) throws instead of
    // returning an empty picture.
    if (blocks.back().empty()) blocks.pop_back();
    Rows rows(blocks.at(0).size());
    for (const Rows &b : blocks)
        for (size_t y = 0; y < rows.size(); y++) rows[y] += b.at(y);
    // '_' counts as background, the same as '.', to match the two characters used in the expected
    // screens.
    for (auto &r : rows)
        for (auto &c : r) c = c == '#' ? '#' : '.';
    return rows;
}

TEST_F(CardOnFirmware, ThemeReadsWithoutAnErrorAndEveryFontOpens) {
    ASSERT_EQ(CONFIG_ReadDisplay(), 0);
    std::vector<uint8_t> fonts;
    for (int k = 0; k < LABEL_KIND_COUNT; k++) fonts.push_back(Display.label[k].font);
    fonts.push_back(Display.keyboard.font);
    fonts.push_back(Display.listbox.font);
    for (size_t i = 0; i < fonts.size(); i++) {
        SCOPED_TRACE("descriptor " + std::to_string(i));
        // Font numbers start at 1, so a 0 here would index FontNames at -1 below; the assertion
        // stops the test first.
        ASSERT_NE(fonts[i], 0);
        LCD_SetFont(fonts[i]);
        EXPECT_EQ(LCD_GetFont(), fonts[i]) << "media/" << FontNames[fonts[i] - 1] << ".fon did not open";
        uint16_t w = 0, h = 0;
        LCD_GetCharDimensions('A', &w, &h);
        EXPECT_GT(w, 0);
        // The first byte of a .fon file is its glyph height, which gives a check independent of
        // the firmware's font reader.
        EXPECT_EQ(h, ReadBytes(std::string("media/") + FontNames[fonts[i] - 1] + ".fon").at(0));
    }
    EXPECT_EQ(Display.metrics.line_space, atoi(ReadIni("media/config.ini").get("general", "line_space").c_str()));
}

TEST_F(CardOnFirmware, LongestTitlesFitTheScreenInTheDefaultFont) {
    ASSERT_EQ(CONFIG_ReadDisplay(), 0);
    LCD_SetFont(Display.label[LABEL_DEFAULT].font);
    for (const char *text : {"Transmitter config", "Press ENT to change", "Switch assignment", "Telemetry monitor",
                             "Missing Modules: CYRF6936", "Battery too low,", "Set permanent timer"}) {
        uint16_t w = 0, h = 0;
        LCD_GetStringDimensions(text, &w, &h);
        EXPECT_LE(w, 128) << text;
    }
}

TEST_F(CardOnFirmware, TextComesOutInTheCardsDefaultFont) {
    ASSERT_EQ(CONFIG_ReadDisplay(), 0);
    LCD_SetFont(Display.label[LABEL_DEFAULT].font);
    LCD_SetFontColor(0xffff);
    LCD_PrintStringXY(2, 1, "1\xc2\xb0");  // "1°"
    EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0,
                              ScreenWith(2, 1,
                                         {".........", "..#...#..", ".##..#.#.", "..#...#..", "..#......",
                                          "..#......", ".###.....", "........."}),
                              "card_text"));
}

TEST_F(CardOnFirmware, TransmitterSettingsLoadAndWriteBackUnchanged) {
    // Read before anything is loaded or written, so the final comparison is against the bytes as
    // shipped.
    const std::string shipped = card.read("tx.ini");
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_EQ(Transmitter.mode, 2u);
    EXPECT_EQ(Transmitter.txid, 0x4b375a52u);
    // Present besides the sticks, HOLD and FMODE: both knobs, SW A, SW B, SW G, SW H.
    EXPECT_EQ(Transmitter.missing_inputs, 0x07fe0000u);
    for (int m = CYRF6936; m <= NRF24L01; m++) EXPECT_NE(Transmitter.module_enable_pin[m].port, 0u) << "module " << m;
    EXPECT_EQ(Transmitter.module_has_pa, 0x0f);
    // Must be an assertion: a write that failed could leave the old file in place, and the
    // comparison below would then pass without proving anything.
    ASSERT_NE(CONFIG_WriteTx(), 0);
    EXPECT_EQ(card.read("tx.ini"), shipped);
}

TEST_F(CardOnFirmware, BitmapsDrawAsTheirTextArt) {
    const struct {
        const char *file;
        const char *source;
        bool transparent;
    } cases[] = {
        {"media/splash.bmp", "splash", false}, {"modelico/heli.bmp", "heli", false},
        {"media/noicon.bmp", "noicon", false}, {"media/toggle1.bmp", "toggle1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Rows rows = art(c.source);
        uint16_t w = 0, h = 0;
        ASSERT_TRUE(LCD_ImageDimensions(c.file, &w, &h));
        EXPECT_EQ(LCD_ImageIsTransparent(c.file), c.transparent);
        ASSERT_EQ(h, rows.size());
        ASSERT_EQ(w, rows[0].size());
        // Drawn from x = 3, 120 columns end at x = 122, inside the 128-pixel screen. Wider
        // pictures are cut here, and the expected rows are cut to the same width.
        const int shown = std::min<int>(w, 120);
        LCD_Clear(0);
        LCD_DrawWindowedImageFromFile(3, 2, c.file, shown, h, 0, 0);
        Rows expected;
        for (const auto &r : rows) expected.push_back(r.substr(0, shown));
        EXPECT_TRUE(ScreenMatches(CurrentScreen(), 0, 0, ScreenWith(3, 2, expected), c.source));
    }
}

TEST_F(CardOnFirmware, SourceNamesOfModelsParseBackToThemselvesAndAreFitted) {
    // With the card's hardware: each name is one the writer would write for the source it parses
    // to, and no model uses an input this transmitter lacks.
    CONFIG_LoadTx();
    std::vector<std::string> files = CardFiles("models", ".ini");
    for (const auto &f : CardFiles("template", ".ini")) files.push_back(f);
    char buf[32];
    for (const auto &file : files) {
        for (const IniLine &l : ReadIni(file).lines) {
            SCOPED_TRACE(file + " [" + l.section + "] " + l.name + "=" + l.value);
            const bool trim = l.section.compare(0, 4, "trim") == 0;
            std::string name;
            // In [safety] the source name is the key, not the value; "Auto" is a key there that
            // names no source.
            if (l.section == "safety" && l.name != "Auto") name = l.name;
            if (!trim && (l.name == "src" || l.name == "switch" || l.name == "safetysw" || l.name == "resetsrc")) {
                name = l.value;
            }
            // A trim source containing '_' is looked up among the stick names alone and skips the
            // source parser.
            if (trim && l.name == "src" && l.value.find('_') != std::string::npos) {
                bool stick = false;
                for (const char *s : tx_stick_names) stick = stick || l.value == s;
                EXPECT_TRUE(stick);
                continue;
            }
            if (trim && (l.name == "pos" || l.name == "neg")) {
                bool button = false;
                // Button numbers start at 1. name stays empty for these lines, so they leave the
                // loop body at the check below.
                for (unsigned b = 1; b <= NUM_BUTTONS; b++) button = button || l.value == INPUT_ButtonName(b);
                EXPECT_TRUE(button);
            }
            if (name.empty() || name == "None") continue;
            const uint8_t source = INPUT_ParseSourceName(name.c_str());
            // 0 is the result for a name the parser does not know; going on would only test the
            // name of source 0.
            ASSERT_NE(source, 0) << "unknown source name";
            // Comparing the regenerated name catches spellings that parse but that the writer
            // would store differently.
            EXPECT_EQ(INPUT_SourceNameReal(buf, source), name);
            EXPECT_FALSE(INPUT_IsMissing(SRC_NUM(source))) << "not fitted on this transmitter";
        }
    }
}

TEST_F(CardOnFirmware, BootsPlaysItsStartupTuneAndPowersOffLeavingTheCardAsShipped) {
    // The simulator gets the card by path, so the fixture's hold on the current directory is
    // released first.
    in_card.reset();
    std::vector<std::string> stamps;
    const std::vector<std::string> files = CardIniFiles();
    for (const auto &f : files) stamps.push_back(card.stamp(f));
    orvane_test::Sim sim(card.path());
    sim.wait(3000);
    // The start-up tune at its volume of 80 against the transmitter volume of 10.
    std::string heard;
    // Stops at four tones, and a shorter tune gives a shorter string, so the comparison below
    // shows what was played. The four last 90 + 90 + 90 + 260 = 530 ms, well within the 3000 ms
    // wait.
    for (size_t i = 0; i < sim.tones().size() && i < 4; i++) {
        const SimTone &t = sim.tones()[i];
        heard += std::to_string(t.frequency) + " " + std::to_string(t.ms) + " " + std::to_string(t.volume) + "\n";
    }
    EXPECT_EQ(heard, "1047 90 80\n1319 90 80\n1568 90 80\n2093 260 80\n");
    sim.key("\\");
    ASSERT_TRUE(sim.run_until_exit(5000));
    EXPECT_EQ(sim.exit_code(), 0);
    // Checked after the exit, so writes made during power-off count as well as those at start-up.
    for (size_t i = 0; i < files.size(); i++) EXPECT_EQ(card.stamp(files[i]), stamps[i]) << files[i] << " was rewritten";
}

}  // namespace

namespace {
TEST_F(CardOnFirmware, DefaultLayoutReadsWithoutAnError) {
    CONFIG_LoadTx();
    // Success is 1 here, whereas CONFIG_ReadDisplay reports it as 0.
    EXPECT_EQ(CONFIG_ReadLayout("layout/default.ini"), 1);
    int elements = 0;
    // An element type of 0 marks an unused slot in the layout array.
    for (const auto &e : Model.layout) elements += e.type != 0;
    EXPECT_GT(elements, 3) << "a main screen with something on it";
}
}  // namespace
