/*
 * Makes a helicopter model file from the card's template by text edits, boots the firmware on it
 * and moves through the pages by keys. Navigation steers by the text of the focused widget. After
 * switching off, the saved file comes back as text, which Section and Mixers cut into parts to
 * compare. boot_heli must come before the other StdPageTest methods, which need a running
 * firmware.
 */
#include "support/std_rig.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "pages/pages.h"

namespace orvane_test {
namespace {
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string card_dir = std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr/";
}  // namespace

std::string HeliModel(std::initializer_list<ModelEdit> edits) {
    std::string model = read_file(card_dir + "template/heli_std.ini");
    // A model file where the template names itself, and a radio before the channels.
    const size_t end_of_first = model.find('\n');
    model.replace(0, end_of_first, "name=Heli");
    model.insert(model.find("[channel1]"), "[radio]\nprotocol=DEVO\nnum_channels=8\nfixed_id=431729\n\n");
    // Edits apply in order, each to the result of those before, so one can also change the radio
    // section inserted above.
    for (const ModelEdit &e : edits) {
        const size_t at = model.find(e.first);
        EXPECT_NE(at, std::string::npos) << "the model has " << e.first;
        if (at != std::string::npos) model.replace(at, e.first.size(), e.second);
    }
    return model;
}

std::string Section(const std::string &file, const std::string &header, int index) {
    size_t at = 0;
    for (int i = 0; i <= index; i++) {
        // Searching from at + 1 steps past the previous match, so index 1 finds the second such
        // header.
        at = file.find(header + "\n", i ? at + 1 : 0);
        if (at == std::string::npos) return "";
    }
    size_t end = at + header.size();
    while ((end = file.find("\n[", end)) != std::string::npos && file.compare(end + 1, 7, "[mixer]") == 0) end += 1;
    return file.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

std::vector<std::string> Mixers(const std::string &section) {
    std::vector<std::string> mixers;
    const std::string mark = "[mixer]\n";
    // Each text runs to the next mark or the end of the section; whatever precedes the first mark
    // is dropped.
    for (size_t at = section.find(mark); at != std::string::npos;) {
        const size_t from = at + mark.size();
        at = section.find(mark, from);
        std::string text = section.substr(from, at == std::string::npos ? std::string::npos : at - from);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        mixers.push_back(text);
    }
    return mixers;
}

void StdPageTest::boot_heli(std::initializer_list<ModelEdit> edits) {
    write("hardware.ini", read_file(card_dir + "hardware.ini"));
    write("models/model1.ini", HeliModel(edits));
    boot();
}

void StdPageTest::open(const std::string &title) {
    key("Return");  // the main menu
    key("Return");  // the model menu
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(press_until("Down", title, 20)) << "the model menu lists " << title;
    key("Return");
    ASSERT_EQ(PAGE_GetName(PAGE_GetID()), title);
}

bool StdPageTest::press_until(const char *name, const std::string &text, int max) {
    // The focus is checked before each press, so nothing is pressed when the text is already
    // there.
    for (int i = 0; i < max && FocusedText() != text; i++) key(name);
    return FocusedText() == text;
}

void StdPageTest::press(const char *name, int count) {
    for (int i = 0; i < count; i++) key(name);
}

std::string StdPageTest::saved_model() {
    EXPECT_TRUE(sim->switch_off());
    return card.read("models/model1.ini");
}

}  // namespace orvane_test
