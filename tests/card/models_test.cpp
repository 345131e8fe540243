// The card's models, templates and main-screen layouts, checked against the model file format:
// sections and keys the model reader knows, in the order and layout its writer produces, names
// that parse to the intended sources, switches this transmitter has, icons and toggle cells that
// exist, and main screens whose elements stay on the screen without covering each other.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "card/card_files.h"

namespace {
using namespace card_test;

// ---- Names of the file format ------------------------------------------------------------------

std::vector<std::string> source_names() {
    // The order of the pushes is the numbering, and other checks rely on it by number: 0-6 fixed
    // names, 7-30 switch positions, 31-46 Ch1-Ch16, 47-56 Virt1-Virt10, 57-64 PPM1-PPM8. Inserting
    // a name anywhere but at the end shifts the ranges used in fitted(), dest_of() and
    // check_layout().
    std::vector<std::string> n = {"None", "AIL", "ELE", "THR", "RUD", "AUX4", "AUX5"};
    const struct {
        const char *base;
        int positions;
    } switches[] = {{"HOLD", 2}, {"FMODE", 2}, {"SW A", 3}, {"SW B", 3}, {"SW C", 3}, {"SW D", 3},
                    {"SW E", 2}, {"SW F", 2}, {"SW G", 2}, {"SW H", 2}};
    // Each position is a source of its own, with the position digit appended: HOLD0 is 7, HOLD1 is
    // 8, SW A0 to SW A2 are 11-13 and SW C0 is 17.
    for (const auto &s : switches)
        for (int p = 0; p < s.positions; p++) n.push_back(s.base + std::to_string(p));
    for (int i = 1; i <= 16; i++) n.push_back("Ch" + std::to_string(i));
    for (int i = 1; i <= 10; i++) n.push_back("Virt" + std::to_string(i));
    for (int i = 1; i <= 8; i++) n.push_back("PPM" + std::to_string(i));
    return n;  // index = source number 0-64
}

// Source number of a name as written by the writer ("!" for inverted), or -1.
int source_of(const std::string &text) {
    // Built once on first use, since this lookup runs for nearly every value in every file.
    static const std::vector<std::string> names = source_names();
    // One "!" is removed, so "!Ch1" and "Ch1" both give 31. An empty text is allowed: text[0] is
    // then the terminating zero, no name matches and the result is -1.
    std::string t = text[0] == '!' ? text.substr(1) : text;
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == t) return (int)i;
    return -1;
}

// Inputs 17-26 (SW C to SW F) are not fitted: hardware.ini adds SW A, SW B, SW G, SW H and the
// knobs to the stock HOLD and FMODE.
bool fitted(int source) { return source < 17 || source > 26; }

// The names accepted for the pos and neg keys of a trim section.
const std::set<std::string> kButtons = {"TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+",
                                        "TRIMRH-", "TRIMRH+", "Left", "Right", "Down", "Up", "Enter", "Exit"};
// Values for the template key inside channel and virtchan sections. The template key before the
// first header is a display name and is not held to this set.
const std::set<std::string> kTemplates = {"none", "simple", "expo_dr", "complex", "cyclic1", "cyclic2", "cyclic3"};
// Maps each curve type to the number of values its points key must hold. "fixed" takes 0, the same
// as a mixer with no curvetype at all.
const std::map<std::string, int> kCurvePoints = {
    {"fixed", 0}, {"min/max", 1}, {"zero/max", 1}, {"greater-than-0", 1}, {"less-than-0", 1}, {"absval", 1},
    {"expo", 2}, {"deadband", 2}, {"3point", 3}, {"5point", 5}, {"7point", 7}, {"9point", 9},
    {"11point", 11}, {"13point", 13}};
const std::set<std::string> kMuxTypes = {"multiply", "add", "max", "min", "delay", "beep"};
const std::set<std::string> kPowers = {"100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW", "150mW"};
const std::set<std::string> kTimerTypes = {"countdown", "stop-prop", "cntdn-prop", "permanent"};
const std::set<std::string> kRates = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec"};
// Titles a quickpage entry may name. The next set is a subset of this one, so a title added there
// has to be added here too.
const std::set<std::string> kPageTitles = {
    "Reverse", "D/R & Exp", "Subtrim", "Travel adjust", "Throttle curves", "Pitch curves", "Throttle hold",
    "Gyro sense", "Swash", "Fail-safe", "Switch assignment", "Mixer", "Model setup", "Timers",
    "Set permanent timer", "Telemetry config", "Trims", "Datalog", "Main page config", "Transmitter config",
    "Telemetry monitor", "Channel monitor", "Range Test", "Scanner", "About Orvane", "USB"};
// Refused as quick pages when the model's mixermode is Advanced. The opposite case, Mixer and
// Trims in Standard mode, is tested directly in check_layout().
const std::set<std::string> kStandardOnlyPages = {"Reverse", "D/R & Exp", "Subtrim", "Travel adjust",
                                                  "Throttle curves", "Pitch curves", "Throttle hold",
                                                  "Gyro sense", "Swash", "Fail-safe", "Switch assignment"};

// Option groups of the protocols the card's models use: name, then the list values, or a
// numeric range written as {"#", min, max}.
const std::map<std::string, std::vector<std::vector<std::string>>> kProtocolOptions = {
    {"DEVO", {{"Telemetry", "On", "X350", "Off"}}},
    {"FrskyX", {{"Failsafe", "Hold", "NoPulse", "RX"}, {"AD2GAIN", "#", "0", "2000"}, {"Freq-Fine", "#", "-127", "127"},
                {"Format", "FCC", "EU"}, {"RSSIChan", "None", "LastChan"}}},
    {"AFHDS-2A", {{"Outputs", "PWM/IBUS", "PPM/IBUS", "PWM/SBUS", "PPM/SBUS"}, {"Servo Hz", "#", "50", "400"},
                  {"LQI output", "None", "Ch5", "Ch6", "Ch7", "Ch8", "Ch9", "Ch10", "Ch11", "Ch12", "Ch13", "Ch14"},
                  {"Freq Tune", "#", "-300", "300"}, {"RX ID", "#", "-32768", "32767"}, {"RX ID2", "#", "-32768", "32767"}}},
    {"SymaX", {{"SymaX5C", "Off", "On"}}},
    {"DSMX", {{"Telemetry", "Off", "On"}, {"OrangeRx", "No", "Yes"}, {"HighSpeed", "Off", "On"}, {"F.Log filter", "Off", "On"}}},
    {"Flysky", {{"WLToys ext.", "Off", "V9x9", "V6x6", "V912", "CX20"}, {"Freq Tune", "#", "-300", "300"}}},
};
// Telemetry value names a layout box can show for the protocols whose telemetry this build feeds.
const std::map<std::string, std::set<std::string>> kTelemetryNames = {
    {"DEVO", {"TelemV1", "TelemV2", "TelemV3", "TelemT1", "TelemT2", "TelemT3", "TelemT4", "TelemRPM1", "TelemRPM2"}},
    {"FrskyX", {"TelemRSSI", "TelemV1", "TelemV2", "TelemV3", "LQI", "LRSSI", "TelemT1", "TelemT2", "TelemRPM",
                "MinCell", "AllCell", "Fuel", "Amps", "Alt", "VSI", "DIS"}},
};

// ---- The file as sections of key lines ----------------------------------------------------------

struct Section {
    // get() returns the first value stored under a key and gives "" both for a missing key and for
    // an empty value, so callers cannot tell the two apart. Repeated keys, such as several source
    // lines in datalog, have to be read from keys directly.
    std::string name;  // "" for the keys before the first header
    int line;
    std::vector<std::pair<std::string, std::string>> keys;
    std::string get(const std::string &k) const {
        for (const auto &kv : keys)
            if (kv.first == k) return kv.second;
        return "";
    }
};

// The raw text is kept next to the parsed sections so that check_writer_layout() can compare it
// with what rewrite() builds; parsing alone loses the blank lines.
struct ModelText {
    std::string text;
    std::vector<Section> sections;
};

// Parses without judging: unknown sections, repeated keys and odd lines are all kept for the
// checks to report.
ModelText read_model(const std::string &relative) {
    ModelText m;
    std::vector<uint8_t> b = ReadBytes(relative);
    m.text.assign(b.begin(), b.end());
    std::istringstream in(m.text);
    std::string line;
    int n = 0;
    // The unnamed section is pushed before reading, so sections[0] exists even for an empty file
    // and back() is valid for keys that come before the first header.
    m.sections.push_back({"", 0, {}});
    while (std::getline(in, line)) {
        n++;
        // Blank lines are dropped but still counted, which keeps Section::line right for the
        // failure messages.
        if (line.empty()) continue;
        if (line[0] == '[') {
            // Cuts the first and last character, so the closing bracket must be the very last one
            // on the line. A carriage return at the end would leave "radio]" as the name, which
            // rank() then rejects.
            m.sections.push_back({line.substr(1, line.size() - 2), n, {}});
        } else {
            size_t eq = line.find('=');
            // Splits at the first "=", so a value may contain more of them. A line without one
            // becomes a key with an empty value; rewrite() puts an "=" behind it, and the text
            // comparison then fails.
            m.sections.back().keys.push_back({line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1)});
        }
    }
    return m;
}

// compare() stops at the end of a shorter string and finds it unequal, so short names are fine
// here.
bool starts(const std::string &s, const char *prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }
// Skips the prefix without looking at it, so call it only after starts() has matched. With no
// digits behind the prefix atoi gives 0.
int number_after(const std::string &s, const char *prefix) { return atoi(s.c_str() + strlen(prefix)); }

// Keys of each section, in the writer's order.
const std::vector<std::string> &keys_of(const std::string &section) {
    // The position of a key in its list is the order check_keys_known_and_ordered() enforces, so
    // these lists must not be sorted. The unnamed list serves both models and templates; which of
    // its keys each may use is left to the tests.
    static const std::map<std::string, std::vector<std::string>> table = {
        {"", {"template", "name", "permanent_timer", "mixermode", "icon", "type", "automap"}},
        {"radio", {"protocol", "num_channels", "fixed_id", "ground_level", "tx_power"}},
        {"channel", {"reverse", "safetysw", "safetyval", "max", "speed", "scalar", "scalar-", "subtrim", "failsafe",
                     "min", "template"}},
        {"mixer", {"src", "dest", "switch", "scalar", "offset", "usetrim", "muxtype", "curvetype", "points", "smooth"}},
        {"virtchan", {"name", "template"}},
        {"ppm-in", {"mode", "num_channels", "switch", "centerpw", "deltapw", "map1", "map2", "map3", "map4", "map5",
                    "map6", "map7", "map8"}},
        {"trim", {"src", "pos", "neg", "step", "switch", "value"}},
        {"swash", {"type", "ele_inv", "ail_inv", "col_inv", "ail_mix", "ele_mix", "col_mix"}},
        {"timer", {"type", "src", "resetsrc", "time", "val"}},
        {"telemalarm", {"source", "above", "value"}},
        {"datalog", {"switch", "rate", "source"}},
    };
    // A static empty list, because the function returns a reference. A section that has no entry
    // gets it, and any key in that section then counts as unknown.
    static const std::vector<std::string> none;
    // Numbered sections share the entry of their prefix: "timer2" uses the list of "timer".
    for (const char *p : {"channel", "virtchan", "trim", "timer", "telemalarm"})
        if (starts(section, p)) return table.at(p);
    auto it = table.find(section);
    return it == table.end() ? none : it->second;
}

// Rank of a section in the writer's order; channel groups share one rank.
int rank(const std::string &s) {
    // A file's sections must have ranks that never fall. Equal ranks are normal for numbered
    // sections and for channel groups, which are ordered by their numbers in
    // check_writer_layout(). An unknown name gives -1.
    if (s.empty()) return 0;
    if (s == "radio") return 1;
    if (s == "protocol_opts") return 2;
    if (starts(s, "channel") || starts(s, "virtchan") || s == "mixer") return 3;
    if (s == "ppm-in") return 4;
    if (starts(s, "trim")) return 5;
    if (s == "swash") return 6;
    if (starts(s, "timer")) return 7;
    if (starts(s, "telemalarm")) return 8;
    if (s == "datalog") return 9;
    if (s == "safety") return 10;
    if (s == "gui-128x64") return 11;
    return -1;
}

// Destination index 0-25 of a channel group section or mixer destination name, else -1.
int dest_of(const std::string &name) {
    // Ch1 to Ch16 become 0-15 and Virt1 to Virt10 become 16-25. PPM inputs start at source 57 and
    // are refused as destinations.
    int s = source_of(name);
    return s >= 31 && s <= 56 ? s - 31 : -1;
}
int group_of(const Section &s) {
    // Uses the same scale as dest_of(), which is what ties a mixer to its channel: "channel3"
    // gives 2 and so does a mixer with dest=Ch3; "virtchan1" gives 16, as does dest=Virt1.
    // Sections outside the channel groups give -1.
    if (starts(s.name, "channel")) return number_after(s.name, "channel") - 1;
    if (starts(s.name, "virtchan")) return 15 + number_after(s.name, "virtchan");
    if (s.name == "mixer") return dest_of(s.get("dest"));
    return -1;
}

// The text the writer makes of these sections: blank lines after the radio and option sections,
// after each channel group and after the PPM input section, and nowhere else.
std::string rewrite(const ModelText &m) {
    // Group numbers decide the blank lines, so the result depends on the order of the sections as
    // read; nothing is sorted here.
    std::string out;
    int group = -1;
    for (size_t i = 0; i < m.sections.size(); i++) {
        const Section &s = m.sections[i];
        const int g = group_of(s);
        // The blank line that closes a channel group is added when the next section turns out not
        // to belong to it. channel1 followed by two mixers for Ch1 stays together, and the line
        // comes before channel2. A group that ends the file gets none.
        if (group >= 0 && (g != group || s.name != "mixer")) out += "\n";
        group = g;
        // The first section is the unnamed one and has no header to write.
        if (i > 0) out += "[" + s.name + "]\n";
        for (const auto &kv : s.keys) out += kv.first + "=" + kv.second + "\n";
        if (s.name == "radio" || s.name == "protocol_opts" || s.name == "ppm-in") out += "\n";
    }
    return out;
}

std::string scope(const std::string &file, const Section &s) { return file + ":" + std::to_string(s.line) + " [" + s.name + "]"; }

// ---- Checks shared by models and templates --------------------------------------------------------

void check_keys_known_and_ordered(const std::string &file, const ModelText &m) {
    for (const Section &s : m.sections) {
        SCOPED_TRACE(scope(file, s));
        // ASSERT leaves only this helper: the remaining sections of the file go unchecked, but the
        // calling test carries on with its next check.
        ASSERT_GE(rank(s.name), 0) << "a section the model reader does not know";
        // The keys here are option names, source names and layout elements, not a fixed list. The
        // model value test and check_layout() look at them instead.
        if (s.name == "protocol_opts" || s.name == "safety" || s.name == "gui-128x64") continue;
        const auto &order = keys_of(s.name);
        // Holds the list position of the previous key plus one, so 0 means no key yet. After name
        // (position 1) it is 2; a template key (position 0) then compares 1 with 2 and fails, and
        // so does a second name.
        size_t last = 0;
        for (const auto &kv : s.keys) {
            size_t at = 0;
            while (at < order.size() && order[at] != kv.first) at++;
            ASSERT_LT(at, order.size()) << "unknown key " << kv.first;
            // A section may list several sources, one per line, so this key is free to repeat.
            if (kv.first != "source") {
                EXPECT_GT(at + 1, last) << kv.first << " twice or out of the writer's order";
            }
            last = at + 1;
        }
    }
}

void check_values(const std::string &file, const ModelText &m) {
    for (const Section &s : m.sections) {
        SCOPED_TRACE(scope(file, s));
        for (const auto &kv : s.keys) {
            const std::string &k = kv.first, &v = kv.second;
            // These keys hold a source name in every section that has them except the trims.
            const bool source_key = k == "src" || k == "switch" || k == "safetysw" || k == "resetsrc";
            // A trim's src may be a stick name such as LEFT_V, which source_of() does not know;
            // trims get their own check below.
            if (source_key && !starts(s.name, "trim")) {
                const int src = source_of(v);
                EXPECT_GE(src, 0) << k << "=" << v << " is not a source name";
                // An unknown name gives -1, which fitted() accepts, so a misspelt source is
                // reported once by the line above and not twice.
                EXPECT_TRUE(fitted(src)) << k << "=" << v << " is not fitted on this transmitter";
            }
            // Before the first header, template is the free title of a template file.
            if (k == "template" && !s.name.empty()) {
                EXPECT_TRUE(kTemplates.count(v)) << v;
            }
            if (k == "curvetype") {
                EXPECT_TRUE(kCurvePoints.count(v)) << v;
            }
            if (k == "muxtype") {
                EXPECT_TRUE(kMuxTypes.count(v)) << v;
            }
            if (s.name == "mixer" && k == "dest") {
                EXPECT_GE(dest_of(v), 0) << v;
            }
        }
        if (s.name == "mixer") {
            // The writer gives exactly as many points as the curve type uses, and none without one.
            const std::string curve = s.get("curvetype");
            // An unknown curve type expects -1, which no count can equal, so the points are
            // reported along with the type.
            const int expected = curve.empty() ? 0 : kCurvePoints.count(curve) ? kCurvePoints.at(curve) : -1;
            const std::string points = s.get("points");
            // Values are counted by their commas: "0,50,100" has two and so three points, which
            // fits 3point. The empty case is separate because it would otherwise count as one.
            const int count = points.empty() ? 0 : 1 + (int)std::count(points.begin(), points.end(), ',');
            EXPECT_EQ(count, expected) << "points=" << points;
        }
        if (starts(s.name, "trim")) {
            const std::string src = s.get("src");
            const std::set<std::string> sticks = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};
            // Source numbers 1-4 are AIL, ELE, THR and RUD, which a trim must name by stick
            // position instead. From AUX4 (5) upward the ordinary source names are accepted.
            EXPECT_TRUE(sticks.count(src) || source_of(src) > 4) << "trim src=" << src;
            // A missing pos or neg reads as "", which is no button, so both keys are required.
            for (const char *b : {"pos", "neg"}) EXPECT_TRUE(kButtons.count(s.get(b))) << b << "=" << s.get(b);
        }
        if (starts(s.name, "timer")) {
            const std::string type = s.get("type");
            EXPECT_TRUE(type.empty() || kTimerTypes.count(type)) << type;
            const bool countdown = type == "countdown" || type == "cntdn-prop";
            // Works in both directions: a countdown without a time fails, and so does a time on
            // any other type. A timer without a type counts as no countdown.
            EXPECT_EQ(!s.get("time").empty(), countdown) << "time is written for countdown timers only";
        }
    }
}

// Mixers act only on channels whose template keeps them: the reader drops mixers of channels
// without a template and of cyclic channels, which the swash step computes.
void check_mixers_have_templates(const std::string &file, const ModelText &m) {
    // Filled in a full pass before any mixer is looked at, so the result does not depend on the
    // order of sections; order is the concern of check_writer_layout().
    std::map<int, std::string> templates;
    for (const Section &s : m.sections)
        if (group_of(s) >= 0 && s.name != "mixer") templates[group_of(s)] = s.get("template");
    for (const Section &s : m.sections) {
        if (s.name != "mixer") continue;
        // The lookup yields "" when the destination has no section of its own or its name does not
        // parse, and that fails the check as a missing template does.
        const std::string t = templates[group_of(s)];
        EXPECT_TRUE(t == "simple" || t == "expo_dr" || t == "complex")
            << scope(file, s) << ": mixer for " << s.get("dest") << " whose template is '" << t << "'";
    }
}

// Sections come in the writer's order; mixers are grouped by destination, each group right after
// its channel section; blank lines are where the writer puts them.
void check_writer_layout(const std::string &file, const ModelText &m) {
    // last_group starts at -1 so that channel1, group 0, already counts as an increase.
    int last_rank = 0, last_group = -1, last_number = 0;
    std::string last_prefix;
    for (const Section &s : m.sections) {
        SCOPED_TRACE(scope(file, s));
        const int r = rank(s.name);
        EXPECT_GE(r, last_rank) << "section out of the writer's order";
        if (r == 3) {
            const int g = group_of(s);
            // Equality is allowed here because several mixers may follow one channel.
            EXPECT_GE(g, last_group) << "channel groups out of order";
            if (s.name != "mixer") {
                // For the channel section itself the group must really grow. With channel2 after a
                // mixer for Ch2 both are group 1, and this line catches it.
                EXPECT_GT(g, last_group) << "channel section after its mixers or twice";
            }
            last_group = g;
        }
        for (const char *p : {"trim", "timer", "telemalarm"}) {
            if (!starts(s.name, p) || (std::string(p) == "trim" && r != 5)) continue;
            const int n = number_after(s.name, p);
            // Numbers are compared only within one kind of section, so timer1 may follow trim4.
            // They must rise but may skip: trim1 followed by trim3 passes.
            if (last_prefix == p) {
                EXPECT_GT(n, last_number) << "numbered sections out of order";
            }
            last_prefix = p;
            last_number = n;
        }
        last_rank = r;
    }
    // Compares the whole text, so it also catches a missing newline at the end, stray blank lines
    // and carriage returns that the parsed view hides or tolerates.
    EXPECT_EQ(m.text, rewrite(m)) << file << ": blank lines or line form differ from the writer's";
}

// ---- Main-screen layouts --------------------------------------------------------------------------

struct Box {
    // Top left corner and size in screen pixels. The text is the original key=value line, used in
    // messages and by reach() below to recognise images.
    int x, y, w, h;
    std::string what;
};

struct Toggle {
    std::string file;
    int cells;
};

// Reads the low 16 bits of the bitmap's width, stored little-endian at byte 18 of a BMP file, and
// divides by the cell width of 8 pixels: a width of 128 gives 16 cells. A file too short for that
// header has 0 cells, so each icon in it fails the check.
int toggle_cells(int strip) {
    std::vector<uint8_t> b = ReadBytes("media/toggle" + std::to_string(strip) + ".bmp");
    if (b.size() < 26) return 0;
    return (b[18] | b[19] << 8) / 8;
}

// Checks one layout section; protocol is "" for a layout file (no telemetry names allowed).
void check_layout(const std::string &file, const Section &gui, const std::string &protocol, const std::string &mode,
                  const std::set<int> &trims) {
    // Width and height in pixels by element kind. A layout line gives only the position, so the
    // edge and overlap checks rest on these sizes; a kind not listed here is refused.
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"Small-box", {48, 10}}, {"Big-box", {48, 14}}, {"Toggle", {8, 11}}, {"Bargraph", {4, 24}},
        {"V-trim", {4, 49}}, {"H-trim", {49, 4}}, {"Model", {52, 36}}, {"Battery", {26, 6}}, {"TxPower", {26, 6}}};
    std::vector<Box> boxes;
    int quick = 0;
    for (const auto &kv : gui.keys) {
        SCOPED_TRACE(file + ": " + kv.first + "=" + kv.second);
        // Quick pages take no room on the screen, so they are counted separately and skip the
        // geometry checks.
        if (starts(kv.first, "quickpage")) {
            quick++;
            EXPECT_TRUE(kPageTitles.count(kv.second)) << "not a page title";
            // A layout file is checked with an empty mode, so neither of these two rules applies
            // to it.
            if (mode == "Advanced") {
                EXPECT_FALSE(kStandardOnlyPages.count(kv.second)) << "not offered in advanced mode";
            }
            if (mode == "Standard") {
                EXPECT_FALSE(kv.second == "Mixer" || kv.second == "Trims");
            }
            continue;
        }
        // Needed before sizes.at() below, which would throw for an unknown kind. The rest of this
        // layout is then not checked.
        ASSERT_TRUE(sizes.count(kv.first)) << "unknown element kind";
        std::vector<int> ints;
        std::string text;
        std::istringstream in(kv.second);
        std::string part;
        while (std::getline(in, part, ',')) {
            char *end;
            long v = strtol(part.c_str(), &end, 10);
            // Leading whole numbers go to ints, and from the first other part on everything is
            // text, with its commas put back. "4,13,65,66,0,SW A" gives five numbers and the text
            // "SW A". The test for an empty part is needed because strtol also ends on the
            // terminating zero there.
            if (*end == 0 && !part.empty() && text.empty()) ints.push_back((int)v);
            else text = text.empty() ? part : text + "," + part;
        }
        // Position must be present before ints[0] and ints[1] are read.
        ASSERT_GE(ints.size(), 2u);
        const int x = ints[0], y = ints[1];
        const int w = sizes.at(kv.first).first, h = sizes.at(kv.first).second;
        EXPECT_FALSE(x == 0 && y == 0) << "an element at 0,0 ends the element list";
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, 128) << "off the right edge";
        EXPECT_LE(y + h, 64) << "off the bottom edge";
        // The model name is printed at the top left, one line of the small font.
        EXPECT_GE(y, x < 64 ? 10 : 0) << "covers the model name";
        // Collected here and compared pairwise after the loop, when all elements are known.
        boxes.push_back({x, y, w, h, kv.first + "=" + kv.second});
        const std::string &k = kv.first;
        if (k == "Small-box" || k == "Big-box") {
            EXPECT_EQ(ints.size(), 2u);
            // Accepts Timer1 to Timer4. The length is tested first, so text[5] exists when it is
            // read.
            const bool timer = text.size() == 6 && starts(text, "Timer") && text[5] >= '1' && text[5] <= '4';
            const int src = source_of(text);
            // From 31 up come the channels, the virtual channels and the PPM inputs; sticks and
            // switches lie below.
            const bool channel = src >= 31;
            // A protocol without an entry in the table offers no telemetry names, and a layout
            // file, checked with an empty protocol, has none either.
            const bool telemetry = kTelemetryNames.count(protocol) && kTelemetryNames.at(protocol).count(text);
            EXPECT_TRUE(timer || channel || telemetry) << "box shows nothing this model has";
        } else if (k == "Toggle") {
            // Position followed by three icon numbers, read as ints[2] to ints[4] below.
            ASSERT_EQ(ints.size(), 5u);
            int sw = -1;
            const std::vector<std::string> names = source_names();
            // A toggle names the switch without its position, so the last digit is cut off each
            // name: "SW A" matches sources 11-13 and sw ends at 13. Which position is kept does
            // not matter, as fitted() treats all positions of a switch alike.
            for (int i = 7; i <= 30; i++)
                if (names[i].substr(0, names[i].size() - 1) == text) sw = i;
            EXPECT_GE(sw, 0) << "not a switch name";
            EXPECT_TRUE(fitted(sw)) << "switch not fitted";
            for (int i = 2; i < 5; i++) {
                const int icon = ints[i];
                // The low six bits of an icon number are the cell and the rest is the strip: 65 is
                // cell 1 of toggle1.bmp, which therefore needs at least 2 cells.
                EXPECT_LT(icon & 63, toggle_cells(icon >> 6)) << "icon " << icon << " has no cell";
            }
        } else if (k == "V-trim" || k == "H-trim") {
            // The third number is the number of a trim section, matched against the set from
            // trims_of().
            ASSERT_EQ(ints.size(), 3u);
            EXPECT_TRUE(trims.count(ints[2])) << "trim " << ints[2] << " is not set up";
        } else if (k == "Bargraph") {
            EXPECT_GE(source_of(text), 31);
        } else {
            // Model, Battery and TxPower take a position and nothing else.
            EXPECT_EQ(ints.size(), 2u);
            EXPECT_TRUE(text.empty());
        }
    }
    // Counts drawn elements only; quick pages have their own limit on the next line.
    EXPECT_LE(boxes.size(), 27u);
    EXPECT_LE(quick, 4);
    // An image (toggle, model icon) clears a pixel around its box whenever it is drawn: nothing
    // else may lie in that margin.
    auto reach = [](const Box &b) {
        // A toggle at 10,20 measures 8 by 11 and reaches from 9,19 over 10 by 13. Other elements
        // keep their plain box.
        const bool image = starts(b.what, "Toggle=") || starts(b.what, "Model=");
        return image ? Box{b.x - 1, b.y - 1, b.w + 2, b.h + 2, b.what} : b;
    };
    auto apart = [](const Box &a, const Box &b) {
        // Touching edges count as apart: a box at x=0 with width 48 leaves x=48 free for the next.
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    for (size_t i = 0; i < boxes.size(); i++)
        for (size_t j = i + 1; j < boxes.size(); j++) {
            const Box &a = boxes[i], &b = boxes[j];
            // Each margin is held against the other's bare box, not against its margin. Two
            // toggles side by side at x=10 and x=19 pass with one pixel between them; widening
            // both at once would demand two.
            EXPECT_TRUE(apart(reach(a), b) && apart(a, reach(b))) << file << ": " << a.what << " covers " << b.what;
        }
}

// Only trims with a src count as set up, so a trim element on the screen cannot point at an empty
// section.
std::set<int> trims_of(const ModelText &m) {
    std::set<int> t;
    for (const Section &s : m.sections)
        if (starts(s.name, "trim") && !s.get("src").empty()) t.insert(number_after(s.name, "trim"));
    return t;
}

// ---- The tests -----------------------------------------------------------------------------------

std::vector<std::string> model_files() { return CardFiles("models", ".ini"); }

TEST(CardModelSyntax, SectionsAndKeysAreTheReadersInTheWritersLayout) {
    for (const auto &file : model_files()) {
        ModelText m = read_model(file);
        check_keys_known_and_ordered(file, m);
        check_writer_layout(file, m);
        // The order check above accepts a file that lacks a section, so the presence of these four
        // is tested on its own.
        for (const char *always : {"radio", "datalog", "safety", "gui-128x64"}) {
            bool found = false;
            for (const Section &s : m.sections) found = found || s.name == always;
            EXPECT_TRUE(found) << file << ": the writer always writes [" << always << "]";
        }
        const Section &top = m.sections[0];
        EXPECT_FALSE(top.get("name").empty()) << file;
        EXPECT_LE(top.get("name").size(), 22u) << file;
        EXPECT_TRUE(top.get("mixermode") == "Advanced" || top.get("mixermode") == "Standard") << file;
        // keys_of() allows both keys because templates share its unnamed list, so models have to
        // be refused here.
        EXPECT_TRUE(top.get("template").empty() && top.get("automap").empty()) << file << ": never written";
    }
}

TEST(CardModelSyntax, ValuesNameThingsThisTransmitterHas) {
    for (const auto &file : model_files()) {
        ModelText m = read_model(file);
        check_values(file, m);
        check_mixers_have_templates(file, m);
        // Points into m.sections, which stays unchanged for the rest of the loop body.
        const Section *radio = nullptr;
        for (const Section &s : m.sections)
            if (s.name == "radio") radio = &s;
        // In the test body ASSERT ends the whole test, so model files after this one are not
        // checked.
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(kPowers.count(radio->get("tx_power"))) << file;
        const std::string protocol = radio->get("protocol");
        ASSERT_TRUE(kProtocolOptions.count(protocol)) << file << ": protocol " << protocol;
        // Mixers on channels the protocol does not send would do nothing.
        const int channels = atoi(radio->get("num_channels").c_str());
        // Destinations from 16 up are virtual channels and are not limited by num_channels. With
        // num_channels=8, indexes 0-7 pass, that is Ch1 to Ch8. A name that does not parse gives
        // -1, passes here and is reported by check_values().
        for (const Section &s : m.sections)
            if (s.name == "mixer" && dest_of(s.get("dest")) < 16) {
                EXPECT_LT(dest_of(s.get("dest")), channels) << file;
            }
        // Options: every group of the protocol, in order, with a value it offers.
        std::vector<std::pair<std::string, std::string>> opts;
        for (const Section &s : m.sections)
            if (s.name == "protocol_opts") opts = s.keys;
        const auto &groups = kProtocolOptions.at(protocol);
        // The sizes must match before the loop indexes opts by the protocol's groups.
        ASSERT_EQ(opts.size(), groups.size()) << file;
        for (size_t i = 0; i < groups.size(); i++) {
            EXPECT_EQ(opts[i].first, groups[i][0]) << file;
            if (groups[i][1] == "#") {
                const int v = atoi(opts[i].second.c_str());
                // atoi ignores what follows the digits, so the number is turned back into text and
                // compared: "12x" and "012" both give 12 and fail, and so does an empty value.
                EXPECT_EQ(std::to_string(v), opts[i].second) << file << " " << opts[i].first;
                EXPECT_GE(v, atoi(groups[i][2].c_str()));
                EXPECT_LE(v, atoi(groups[i][3].c_str()));
            } else {
                // The search begins at the second entry because the first is the option's name,
                // not a value.
                EXPECT_NE(std::find(groups[i].begin() + 1, groups[i].end(), opts[i].second), groups[i].end())
                    << file << " " << opts[i].first << "=" << opts[i].second;
            }
        }
        for (const Section &s : m.sections) {
            if (s.name == "datalog") {
                EXPECT_TRUE(kRates.count(s.get("rate"))) << file;
            }
            if (s.name != "safety") continue;
            for (const auto &kv : s.keys) {
                // Source 0 is None, which makes no sense as a safety condition, so the number must
                // be above 0. "Auto" is no source name and is let through by itself.
                EXPECT_TRUE(kv.first == "Auto" || source_of(kv.first) > 0) << file << ": safety " << kv.first;
                EXPECT_TRUE(kv.second == "min" || kv.second == "zero" || kv.second == "max") << file;
            }
        }
    }
}

TEST(CardModelSyntax, IconsExist) {
    // The default icon for each type a model file may give; no type key means a helicopter. The
    // keys also serve below as the list of known types.
    const std::map<std::string, std::string> defaults = {
        {"", "modelico/heli.bmp"}, {"plane", "modelico/plane.bmp"}, {"multi", "modelico/multi.bmp"}};
    for (const auto &kv : defaults) EXPECT_TRUE(CardHas(kv.second)) << kv.second;
    EXPECT_TRUE(CardHas("media/noicon.bmp"));
    for (const auto &file : model_files()) {
        // A copy and not a reference, because read_model() returns a temporary that is gone after
        // this statement.
        const Section top = read_model(file).sections[0];
        const std::string type = top.get("type");
        EXPECT_TRUE(defaults.count(type)) << file << ": type " << type;
        const std::string icon = top.get("icon");
        if (icon.empty()) continue;
        EXPECT_TRUE(CardHas("modelico/" + icon)) << file << ": icon " << icon;
        // The model keeps "modelico/" and the name in 24 characters.
        EXPECT_LT(9 + icon.size(), 24u) << file;
    }
}

TEST(CardModelSyntax, MainScreensStayOnScreenAndShowWhatTheModelHas) {
    for (const auto &file : model_files()) {
        ModelText m = read_model(file);
        std::string protocol;
        for (const Section &s : m.sections)
            if (s.name == "radio") protocol = s.get("protocol");
        for (const Section &s : m.sections)
            if (s.name == "gui-128x64") check_layout(file, s, protocol, m.sections[0].get("mixermode"), trims_of(m));
    }
    // Layout files belong to no model, so the checks that depend on protocol and mixer mode get
    // empty strings, and the trims 1 to 4 are taken as set up.
    for (const auto &file : CardFiles("layout", ".ini")) {
        ModelText m = read_model(file);
        // Two, because read_model() always puts the unnamed section in front of the one from the
        // file.
        ASSERT_EQ(m.sections.size(), 2u) << file << ": one layout section";
        EXPECT_EQ(m.sections[1].name, "gui-128x64");
        check_layout(file, m.sections[1], "", "", {1, 2, 3, 4});
    }
    // A model without a layout of its own gets layout/default.ini; the default model shows it.
    ASSERT_TRUE(CardHas("layout/default.ini"));
    ModelText def = read_model("models/default.ini");
    // The layout ranks last in the writer's order, so back() is the model's layout section. The
    // comparison covers the order of the elements as well as their values.
    EXPECT_EQ(def.sections.back().keys, read_model("layout/default.ini").sections[1].keys);
}

TEST(CardModelSyntax, ExamplesCoverTheCommonKindsOnDifferentRadios) {
    // Model kind by file, protocol by kind: a helicopter, a plane and a multirotor on different
    // protocols, one model in standard mixer mode, and every radio chip in use.
    const std::map<std::string, std::string> chip = {{"DEVO", "CYRF6936"}, {"DSMX", "CYRF6936"}, {"Flysky", "A7105"},
                                                     {"AFHDS-2A", "A7105"}, {"FrskyX", "CC2500"}, {"SymaX", "NRF24L01"}};
    std::map<std::string, std::set<std::string>> protocols_by_type;
    std::set<std::string> chips;
    int standard = 0;
    for (const auto &file : model_files()) {
        // The default model is not one of the examples, so it must not help to meet the counts
        // below.
        if (file == "models/default.ini") continue;
        ModelText m = read_model(file);
        std::string protocol;
        for (const Section &s : m.sections)
            if (s.name == "radio") protocol = s.get("protocol");
        const std::string type = m.sections[0].get("type");
        protocols_by_type[type.empty() ? "heli" : type].insert(protocol);
        // A protocol missing from the chip table adds "?", which makes the exact comparison of the
        // chip sets fail until the table is extended.
        chips.insert(chip.count(protocol) ? chip.at(protocol) : "?");
        standard += m.sections[0].get("mixermode") == "Standard";
    }
    ASSERT_EQ(protocols_by_type.size(), 3u);
    // Protocols are merged over all kinds and duplicates vanish, so three kinds sharing one
    // protocol give 1 and fail.
    std::set<std::string> all;
    for (const auto &kv : protocols_by_type) all.insert(kv.second.begin(), kv.second.end());
    EXPECT_GE(all.size(), 3u);
    EXPECT_GE(standard, 1);
    EXPECT_EQ(chips, (std::set<std::string>{"CYRF6936", "A7105", "CC2500", "NRF24L01"}));
    // Model files are numbered from 1 without a gap: the model list stops at the first one missing.
    int n = 0;
    while (CardHas("models/model" + std::to_string(n + 1) + ".ini")) n++;
    // The extra one is default.ini. Files model1 to model6 and the default make 7 on both sides;
    // without model3 the count would stop at 2 and compare 3 with 6.
    EXPECT_EQ(n + 1, (int)model_files().size()) << "model files with a gap in their numbers";
}

TEST(CardTemplateSyntax, TemplatesReplaceTheMixingOnly) {
    const auto files = CardFiles("template", ".ini");
    ASSERT_GE(files.size(), 4u);
    for (const auto &file : files) {
        SCOPED_TRACE(file);
        ModelText m = read_model(file);
        // The writer's layout is not checked for templates: key order matters here, but section
        // order and blank lines are free.
        check_keys_known_and_ordered(file, m);
        check_values(file, m);
        check_mixers_have_templates(file, m);
        const Section &top = m.sections[0];
        // The template list shows the "template" name; a "name" would rename the model.
        EXPECT_FALSE(top.get("template").empty());
        EXPECT_TRUE(top.get("name").empty());
        // Written in one channel order and re-ordered for the model's protocol when applied.
        EXPECT_EQ(top.get("automap"), "1");
        std::set<int> trims = trims_of(m);
        // Applying a template clears the trims: it must bring the four stick trims along.
        EXPECT_EQ(trims, (std::set<int>{1, 2, 3, 4}));
        // These sections are known to rank(), so the key check above lets them pass and they have
        // to be refused by name.
        for (const Section &s : m.sections) {
            const std::string &n = s.name;
            EXPECT_FALSE(n == "radio" || n == "protocol_opts" || n == "gui-128x64" || n == "datalog" || n == "safety")
                << "a template changes the mixing, not [" << n << "]";
        }
    }
}

}  // namespace
