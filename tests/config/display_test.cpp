/*
 * Writes small theme files to a card made for the test, has CONFIG_ReadDisplay() load them, and
 * compares the global Display record and the FontNames table with what the text should give. The
 * fixture resets the simulator and enters the card's directory before each test, so the reader
 * finds media/config.ini there. The reader's result is checked too: 0 for a clean file, the number
 * of the first bad line otherwise, and -1 when there is no file. The last test goes through a
 * whole start-up instead of calling the reader directly.
 */
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config/display.h"
#include "gfx/lcd_string.h"
#include "support/gfx_fixtures.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::InDirectory;

// The order matters: a name's position here is used as its index into Display.label, so the list
// must follow the label kind constants.
const char *const kinds[LABEL_KIND_COUNT] = {
    "default", "modelname", "title",     "bigbox",      "smallbox",   "battery",      "batt_alarm",
    "tiny",    "micro",     "bold",      "narrow",      "small",      "bigboxneg",    "smallboxneg",
    "dialogtitle", "dialogbody", "normalbox", "normalboxneg", "section", "textsel", "button",
};

class Theme : public ::testing::Test {
protected:
    void SetUp() override {
        SIM_Reset();
        in_card = std::make_unique<InDirectory>(card.path());
    }

    // Replaces the theme on the card and loads it at once. Callers must check or expect the
    // result, as a bad line does not stop the rest of the file from being applied.
    int Read(const std::string &ini) {
        card.write("media/config.ini", ini);
        return CONFIG_ReadDisplay();
    }

    // The record is cleared with memset because it is compared by memcmp, which also looks at any
    // padding between the fields.
    static DisplayRecord Defaults() {
        DisplayRecord d;
        memset(&d, 0, sizeof d);
        d.label[LABEL_DEFAULT].font = 7;
        d.label[LABEL_DEFAULT].font_color = 0xffff;
        return d;
    }

    Card card;
    // Declared after card, so it is destroyed first: the directory is left before the card goes
    // away.
    std::unique_ptr<InDirectory> in_card;
};

TEST_F(Theme, MissingFileLeavesOnlyTheDefaults) {
    // Two fields are made dirty first, to show that the reader clears the old record even when it
    // finds no file.
    Display.flags = 0x55;
    Display.label[3].style = 2;
    EXPECT_EQ(CONFIG_ReadDisplay(), -1);
    const DisplayRecord expected = Defaults();
    EXPECT_EQ(memcmp(&Display, &expected, sizeof Display), 0);
}

// The top 5, 6 and 5 bits of red, green and blue are kept. For 808080 that is 16, 32 and 16,
// giving 0x8000 + 0x0400 + 0x0010 = 0x8410. A text that is no hex number counts as black and is
// not an error line.
TEST_F(Theme, ColoursBecomeRGB565) {
    const struct {
        const char *text;
        uint16_t rgb565;
    } cases[] = {
        {"ffffff", 0xffff}, {"000000", 0x0000}, {"ff0000", 0xf800}, {"00ff00", 0x07e0},
        {"0000ff", 0x001f}, {"0x808080", 0x8410}, {"FF8000", 0xfc00}, {"junk", 0x0000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Read(std::string("[select]\ncolor=") + c.text + "\n"), 0);
        EXPECT_EQ(Display.select_color, c.rgb565) << c.text;
    }
}

TEST_F(Theme, CompleteFileFillsEveryField) {
    // Every label kind: a font of three, a style word, and colours that encode the kind's index.
    std::string ini =
        "[general]\nheader_height=12\nheader_widget_height=11\nline_height=10\nline_space=2\nbat_icon=1\nheader_time=1\n"
        "[select]\nwidth=3\ncolor=ff0000\n";
    const char *const fonts[] = {"normal", "big", "small"};
    const char *const boxes[] = {"none", "center", "fill", "outline", "underline", "squarebox", "inverted"};
    // Red and blue lose three bits and green two, so k * 8 and k * 4 both come back as k. For k =
    // 5 the font colour is 280000, which is stored as 5 << 11.
    for (int k = 0; k < LABEL_KIND_COUNT; k++) {
        char section[256];
        snprintf(section, sizeof section,
                 "[font-%s]\nfont=%s\nfont_color=%02x0000\nbg_color=00%02x00\noutline_color=0000%02x\nbox_type=%s\n",
                 kinds[k], fonts[k % 3], k * 8, k * 4, k * 8, boxes[k % 7]);
        ini += section;
    }
    // Blue values here are multiples of 8 and come back as small numbers: 000008 as 1, 000030 as
    // 6. The trim colours run downwards while the bar graph's run upwards, so no field has the
    // same value in both and a mix-up of the two records would show.
    ini +=
        "[keyboard]\nfont=keys\nbg_color=000008\nfg_key1=000010\nbg_key1=000018\nfg_key2=000020\nbg_key2=000028\n"
        "fg_key3=000030\nbg_key3=000038\n"
        "[listbox]\nfont=small\nbg_color=000008\nfg_color=000010\nbg_select=000018\nfg_select=000020\n"
        "[scrollbar]\nbg_color=000028\nfg_color=000030\n"
        "[bargraph]\nbg_color=000008\nfg_color_pos=000010\nfg_color_neg=000018\nfg_color_zero=000020\n"
        "outline_color=000028\ntransparent=1\n"
        "[xygraph]\nbg_color=000008\nfg_color=000010\ngrid_color=000018\naxis_color=000020\npoint_color=000028\n"
        "outline_color=000030\n"
        "[trim]\nbg_color=000030\nfg_color_pos=000028\nfg_color_neg=000020\nfg_color_zero=000018\n"
        "outline_color=000010\ntransparent=1\n";
    ASSERT_EQ(Read(ini), 0);

    for (int k = 0; k < LABEL_KIND_COUNT; k++) {
        SCOPED_TRACE(kinds[k]);
        const LabelDesc &d = Display.label[k];
        EXPECT_EQ(d.font, k % 3 + 1);  // ids in order of first mention
        EXPECT_EQ(d.style, static_cast<uint32_t>(k % 7));
        EXPECT_EQ(d.font_color, k << 11);
        EXPECT_EQ(d.fill_color, k << 5);
        EXPECT_EQ(d.outline_color, k);
    }
    // Ids start at 1 and the table at 0: "keys" is the fourth font mentioned, so it has id 4 and
    // sits in slot 3.
    EXPECT_STREQ(FontNames[3], "keys");
    EXPECT_EQ(Display.metrics.header_height, 12);
    EXPECT_EQ(Display.metrics.header_widget_height, 11);
    EXPECT_EQ(Display.metrics.line_height, 10);
    EXPECT_EQ(Display.metrics.line_space, 2);
    EXPECT_EQ(Display.select_width, 3);
    EXPECT_EQ(Display.select_color, 0xf800);

    const DisplayKeyboard &kb = Display.keyboard;
    EXPECT_EQ(kb.font, 4);
    const uint16_t keyboard[] = {kb.bg_color, kb.fg_key1, kb.bg_key1, kb.fg_key2, kb.bg_key2, kb.fg_key3, kb.bg_key3};
    for (int i = 0; i < 7; i++) EXPECT_EQ(keyboard[i], i + 1) << "keyboard colour " << i;
    const DisplayListbox &lb = Display.listbox;
    EXPECT_EQ(lb.font, 3);
    const uint16_t listbox[] = {lb.bg_color, lb.fg_color, lb.bg_select, lb.fg_select};
    for (int i = 0; i < 4; i++) EXPECT_EQ(listbox[i], i + 1) << "listbox colour " << i;
    EXPECT_EQ(Display.scrollbar.bg_color, 5);
    EXPECT_EQ(Display.scrollbar.fg_color, 6);
    const DisplayBargraph &bg = Display.bargraph, &tr = Display.trim;
    const uint16_t bars[] = {bg.bg_color, bg.fg_color_pos, bg.fg_color_neg, bg.fg_color_zero, bg.outline_color};
    const uint16_t trims[] = {tr.bg_color, tr.fg_color_pos, tr.fg_color_neg, tr.fg_color_zero, tr.outline_color};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(bars[i], i + 1) << "bar graph colour " << i;
        EXPECT_EQ(trims[i], 6 - i) << "trim colour " << i;
    }
    const DisplayXYGraph &xy = Display.xygraph;
    const uint16_t graph[] = {xy.bg_color, xy.fg_color, xy.grid_color, xy.axis_color, xy.point_color, xy.outline_color};
    for (int i = 0; i < 6; i++) EXPECT_EQ(graph[i], i + 1) << "xy graph colour " << i;
    // The file also sets header_time=1, which is accepted without an error but adds no flag.
    EXPECT_EQ(Display.flags, DISPLAY_BARGRAPH_TRANSPARENT | DISPLAY_TRIM_TRANSPARENT | DISPLAY_BATTERY_ICON);
}

// General and list box sections match by prefix, the graph and trim sections only by their whole
// name. A label section needs a separator after "font", so [fonts] leaves the default label alone.
// Sections that match nothing are skipped without an error, hence the result 0.
TEST_F(Theme, SectionsMatchByPrefixOrExactlyWithoutCase) {
    ASSERT_EQ(Read("[generalsettings]\nline_height=9\n"
                   "[GENERAL]\nline_space=4\n"
                   "[Listbox2]\nfg_color=000008\n"
                   "[xygraph2]\nfg_color=ffffff\n"
                   "[XYGraph]\naxis_color=000010\n"
                   "[trims]\nbg_color=ffffff\n"
                   "[fonts]\nfont_color=ffffff\n"
                   "[font:Title]\nfont_color=000018\n"
                   "[somethingelse]\nline_height=1\n"),
              0);
    EXPECT_EQ(Display.metrics.line_height, 9);
    EXPECT_EQ(Display.metrics.line_space, 4);
    EXPECT_EQ(Display.listbox.fg_color, 1);
    EXPECT_EQ(Display.xygraph.fg_color, 0);
    EXPECT_EQ(Display.xygraph.axis_color, 2);
    EXPECT_EQ(Display.trim.bg_color, 0);
    EXPECT_EQ(Display.label[LABEL_DEFAULT].font_color, 0xffff);
    EXPECT_EQ(Display.label[LABEL_TITLE].font_color, 3);
}

TEST_F(Theme, UnknownLabelKindIsAnErrorLineAndChangesNothing) {
    EXPECT_EQ(Read("[general]\nline_height=9\n"
                   "[font-huge]\nfont=big\nfont_color=ff0000\n"
                   "[font-bold]\nfont=bold\n"),
              4);
    EXPECT_EQ(Display.metrics.line_height, 9);
    EXPECT_EQ(Display.label[LABEL_BOLD].font, 1);  // "big" was never registered
    EXPECT_STREQ(FontNames[0], "bold");
    EXPECT_STREQ(FontNames[1], "");
}

TEST_F(Theme, BarGraphForegroundSetsAllThreeThenSingleKeysOverride) {
    ASSERT_EQ(Read("[bargraph]\nfg_color=000008\nfg_color_neg=000010\n"), 0);
    EXPECT_EQ(Display.bargraph.fg_color_pos, 1);
    EXPECT_EQ(Display.bargraph.fg_color_neg, 2);
    EXPECT_EQ(Display.bargraph.fg_color_zero, 1);
    EXPECT_EQ(Display.bargraph.bg_color, 0);
    EXPECT_EQ(Display.bargraph.outline_color, 0);
}

TEST_F(Theme, BoxTypeWordsAndFlagsAndNarrowIntegers) {
    ASSERT_EQ(Read("[font-title]\nbox_type=Inverted\n"
                   "[font-section]\nbox_type=underline\nbox_type=rounded\n"
                   "[general]\nline_height=30\nline_height=300\nbat_icon=1\nbat_icon=0\n"
                   "[trim]\ntransparent=5\n"
                   "[bargraph]\ntransparent=1\ntransparent=0\nbg_color=1000000\n"),
              8);
    EXPECT_EQ(Display.label[LABEL_TITLE].style, 6u);
    EXPECT_EQ(Display.label[LABEL_SECTION].style, 4u);  // an unknown word leaves the style
    EXPECT_EQ(Display.metrics.line_height, 30) << "a number past the field is refused, not wrapped";
    EXPECT_EQ(Display.bargraph.bg_color, 0) << "nor a colour past 24 bits";
    EXPECT_EQ(Display.flags, DISPLAY_TRIM_TRANSPARENT);
}

TEST_F(Theme, StartUpSelectsTheDefaultKindsFont) {
    // Both the theme and the font it names must be on the card before the simulator is created,
    // because start-up loads them.
    card.write("media/config.ini", "[font-default]\nfont=plain\nfont_color=ffffff\n");
    card.write("media/plain.fon", orvane_test::AsciiFont5x8());
    orvane_test::Sim sim(card.path());
    sim.wait(300);
    EXPECT_EQ(LCD_GetFont(), 1);
    EXPECT_EQ(Display.label[LABEL_DEFAULT].font, 1);
}
}  // namespace
