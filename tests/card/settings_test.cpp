// The card's INI files: every one reads without an error line, and the theme, the tunes, the
// transmitter settings and the hardware description say what their readers look for. These check
// the files against the file formats; card_on_firmware_test.cpp loads them through the
// firmware's own readers.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "card/card_files.h"

namespace {
using namespace card_test;

int font_height(const std::string &name) {
    std::vector<uint8_t> b = ReadBytes("media/" + name + ".fon");
    return b.empty() ? -1 : b[0];
}

bool is_colour(const std::string &v) {
    if (v.size() != 6) return false;
    for (char c : v)
        if (!isxdigit((unsigned char)c)) return false;
    return true;
}

bool is_number(const std::string &v) {
    if (v.empty()) return false;
    for (size_t i = 0; i < v.size(); i++)
        if (!isdigit((unsigned char)v[i]) && !(i == 0 && v[i] == '-')) return false;
    return true;
}

TEST(CardIniFiles, EveryIniFileParsesWithoutAnErrorLine) {
    const auto files = CardIniFiles();
    ASSERT_GE(files.size(), 15u);
    for (const auto &file : files) {
        IniFile f = ReadIni(file);
        EXPECT_EQ(f.result, 0) << file << ": first bad line";
        EXPECT_FALSE(f.lines.empty()) << file;
    }
}

const char *const kLabelKinds[21] = {
    "default", "modelname", "title", "bigbox", "smallbox", "battery", "batt_alarm",
    "tiny", "micro", "bold", "narrow", "small", "bigboxneg", "smallboxneg",
    "dialogtitle", "dialogbody", "normalbox", "normalboxneg", "section", "textsel", "button",
};

TEST(CardTheme, EveryLabelKindHasAnExistingFontAndAKnownStyle) {
    IniFile f = ReadIni("media/config.ini");
    const std::set<std::string> styles = {"none", "center", "fill", "outline", "underline", "squarebox", "inverted"};
    const std::set<std::string> keys = {"font", "font_color", "bg_color", "outline_color", "box_type"};
    std::set<std::string> named_fonts;
    for (const char *kind : kLabelKinds) {
        SCOPED_TRACE(kind);
        const std::string section = std::string("font:") + kind;
        ASSERT_FALSE(f.in(section).empty());
        for (const auto &l : f.in(section)) {
            EXPECT_TRUE(keys.count(l.name)) << l.name;
            if (l.name == "box_type") {
                EXPECT_TRUE(styles.count(l.value)) << l.value;
            } else if (l.name != "font") {
                EXPECT_TRUE(is_colour(l.value)) << l.name << "=" << l.value;
            }
        }
        const std::string font = f.get(section, "font");
        EXPECT_GT(font_height(font), 0) << "media/" << font << ".fon";
        // Text in ink on the background: a zero font colour would print nothing.
        EXPECT_EQ(f.get(section, "font_color"), "ffffff");
        named_fonts.insert(font);
    }
    for (const char *widget : {"keyboard", "listbox"}) {
        EXPECT_GT(font_height(f.get(widget, "font")), 0) << widget;
        named_fonts.insert(f.get(widget, "font"));
    }
    // Font ids come from registration order: the table has ten slots.
    EXPECT_LE(named_fonts.size(), 10u);
    // Nothing else in the file may register a font before the default kind does.
    for (const auto &l : f.lines) {
        if (l.name != "font") continue;
        EXPECT_EQ(l.section, "font:default") << "the default font is not the first font named";
        break;
    }
}

TEST(CardTheme, EveryWidgetSectionGivesItsColours) {
    IniFile f = ReadIni("media/config.ini");
    const std::map<std::string, std::vector<std::string>> widgets = {
        {"keyboard", {"bg_color", "fg_key1", "bg_key1", "fg_key2", "bg_key2", "fg_key3", "bg_key3"}},
        {"listbox", {"bg_color", "fg_color", "bg_select", "fg_select"}},
        {"scrollbar", {"bg_color", "fg_color"}},
        {"bargraph", {"bg_color", "fg_color", "outline_color"}},
        {"trim", {"bg_color", "fg_color", "outline_color"}},
        {"xygraph", {"bg_color", "fg_color", "grid_color", "axis_color", "point_color", "outline_color"}},
        {"select", {"color"}},
    };
    for (const auto &w : widgets)
        for (const auto &key : w.second) EXPECT_TRUE(is_colour(f.get(w.first, key))) << w.first << "." << key;
    // A key caption is ink on an empty key and background on the highlighted (filled) one; the
    // same goes for list box rows.
    for (const char *k : {"fg_key1", "fg_key2", "fg_key3"}) EXPECT_NE(f.get("keyboard", k), "000000") << k;
    for (const char *k : {"bg_key1", "bg_key2", "bg_key3"}) EXPECT_EQ(f.get("keyboard", k), "000000") << k;
    EXPECT_NE(f.get("listbox", "fg_color"), "000000");
    EXPECT_EQ(f.get("listbox", "fg_select"), "000000");
    // Bars are drawn in ink; a background of ink would hide them.
    EXPECT_EQ(f.get("bargraph", "bg_color"), "000000");
    EXPECT_EQ(f.get("trim", "bg_color"), "000000");
    EXPECT_NE(f.get("xygraph", "fg_color"), f.get("xygraph", "bg_color"));
}

TEST(CardTheme, MetricsAndFontsFitTheScreen) {
    IniFile f = ReadIni("media/config.ini");
    auto metric = [&f](const char *key) { return atoi(f.get("general", key).c_str()); };
    auto font_of = [&f](const char *kind) { return font_height(f.get(std::string("font:") + kind, "font")); };
    const int header = metric("header_height"), line = metric("line_height"), space = metric("line_space");
    const int text = font_of("default");
    // The header is printed in the default font; list rows are line_height high, line_space apart.
    EXPECT_LT(text, header);
    EXPECT_GE(line, text);
    EXPECT_GE(space, line);
    EXPECT_LE(metric("header_widget_height"), header);
    // At least four list rows below the header.
    EXPECT_GE((64 - header) / space, 4);
    // Label kinds that sit in boxes of a fixed size on the screens.
    const struct {
        const char *kind;
        int box_height;
    } boxes[] = {
        {"smallbox", 10}, {"smallboxneg", 10}, {"bigbox", 14}, {"bigboxneg", 14},
        {"micro", 6},       // battery and transmit power elements, 26 x 6
        {"tiny", 9},        // curve point editors, 6 x 9 and 32 x 9
        {"default", line},  // menu rows
    };
    for (const auto &b : boxes) EXPECT_LE(font_of(b.kind), b.box_height) << b.kind;
}

TEST(CardSounds, EveryEventHasAShortTuneOfValidNotes) {
    IniFile f = ReadIni("media/sound.ini");
    const char *const events[19] = {
        "startup", "shutdown", "volume", "alarm1", "alarm2", "alarm3", "alarm4", "batt_alarm",
        "done_binding", "timer_warning", "key_pressing", "saving", "max_len", "telem_alarm1",
        "telem_alarm2", "telem_alarm3", "telem_alarm4", "telem_alarm5", "telem_alarm6",
    };
    std::set<std::string> notes = {"xx", "a", "ax", "b"};
    const char *const letters[12] = {"c", "cx", "d", "dx", "e", "f", "fx", "g", "gx", "a", "ax", "b"};
    for (int octave = 0; octave <= 4; octave++)
        for (const char *l : letters) notes.insert(l + std::to_string(octave));
    for (const char *event : events) {
        SCOPED_TRACE(event);
        int total = 0, played = 0;
        for (const auto &l : f.in(event)) {
            if (l.name == "volume") {
                EXPECT_TRUE(is_number(l.value));
                EXPECT_LE(atoi(l.value.c_str()), 100);
                continue;
            }
            // A key that is not a note name is ignored by the player: it would be a lost note.
            EXPECT_TRUE(notes.count(l.name)) << "not a note: " << l.name;
            const int ms = atoi(l.value.c_str());
            EXPECT_TRUE(is_number(l.value)) << l.name << "=" << l.value;
            EXPECT_EQ(ms % 10, 0) << l.name << "=" << l.value << " is cut to tens of milliseconds";
            EXPECT_GE(ms, 10);
            EXPECT_LT(ms, 2560);
            total += ms;
            played += l.name != "xx";
        }
        EXPECT_GT(played, 0);
        EXPECT_LE(total, 1500) << "a signal, not a song";
    }
    for (const auto &s : f.sections) {
        bool known = false;
        for (const char *event : events) known = known || s == event;
        EXPECT_TRUE(known) << "section for no event: " << s;
    }
}

TEST(CardTxSettings, TxIniHasTheDefaultsInTheWritersLayout) {
    // The writer emits exactly these keys in this order; a loaded and unchanged tx.ini is then
    // never rewritten differently.
    IniFile f = ReadIni("tx.ini");
    std::vector<IniLine> expected;
    const std::pair<const char *, const char *> top[] = {
        {"current_model", "1"}, {"language", "0"}, {"music_shutdown", "0"}, {"mode", "2"},
        {"brightness", "5"}, {"contrast", "5"}, {"volume", "10"}, {"vibration", "0"},
        {"power_alarm", "0"}, {"batt_alarm", "7400"}, {"batt_critical", "7100"},
        {"batt_warning_interval", "30"}, {"splash_delay", "35"},
    };
    for (const auto &kv : top) expected.push_back({"", kv.first, kv.second});
    for (int n = 1; n <= 6; n++)
        for (const char *k : {"max", "min", "zero"}) expected.push_back({"calibrate" + std::to_string(n), k, "0"});
    expected.push_back({"autodimmer", "timer", "20000"});
    expected.push_back({"autodimmer", "dimvalue", "0"});
    expected.push_back({"countdowntimersettings", "prealerttime", "30000"});
    expected.push_back({"countdowntimersettings", "prealertinterval", "10000"});
    expected.push_back({"countdowntimersettings", "timeupinterval", "10000"});
    expected.push_back({"telemetry", "temp", "celcius"});
    expected.push_back({"telemetry", "length", "meters"});
    ASSERT_EQ(f.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(f.lines[i].section, expected[i].section) << "line " << i;
        EXPECT_EQ(f.lines[i].name, expected[i].name) << "line " << i;
        EXPECT_EQ(f.lines[i].value, expected[i].value) << "line " << i;
    }
    // Calibration lines are indented by two blanks, as the writer does.
    std::vector<uint8_t> raw = ReadBytes("tx.ini");
    EXPECT_NE(std::string(raw.begin(), raw.end()).find("[calibrate1]\n  max=0\n  min=0\n  zero=0\n"), std::string::npos);
    ASSERT_TRUE(CardHas("models/model1.ini")) << "the current model";
}

TEST(CardTxSettings, HardwareFitsAllFourRadioChipsAndAnId) {
    IniFile f = ReadIni("hardware.ini");
    // Pin texts the host's pin parser accepts: a port letter A-E or G and a pin 0-15.
    auto valid_pin = [](const std::string &v) {
        if (v.size() < 2 || !strchr("ABCDEGabcdeg", v[0])) return false;
        int n = atoi(v.c_str() + 1);
        return is_number(v.substr(1)) && n >= 0 && n <= 15;
    };
    std::set<std::string> pins;
    for (const char *module : {"cyrf6936", "a7105", "cc2500", "nrf24l01"}) {
        SCOPED_TRACE(module);
        const std::string pin = f.get("modules", std::string("enable-") + module);
        EXPECT_TRUE(valid_pin(pin)) << pin;
        EXPECT_TRUE(pins.insert(pin).second) << "pin shared with another module";
        EXPECT_EQ(f.get("modules", std::string("has_pa-") + module), "1");
    }
    for (const auto &l : f.in("modules")) {
        EXPECT_TRUE(!strncasecmp(l.name.c_str(), "enable-", 7) || !strncasecmp(l.name.c_str(), "has_pa-", 7)) << l.name;
    }
    const std::string txid = f.get("", "txid");
    EXPECT_NE(strtoul(txid.c_str(), nullptr, 16), 0u) << txid;
    const std::set<std::string> words = {"3x4", "3x3", "3x2", "3x1", "2x8", "2x7", "2x6", "2x5", "2x4",
                                         "2x3", "2x2", "2x1", "potx2", "potx1", "nostock"};
    for (const auto &l : f.in("")) {
        if (l.name == "extra-switches") {
            EXPECT_TRUE(words.count(l.value)) << l.value << " would reset the switch set";
        }
    }
}

}  // namespace
