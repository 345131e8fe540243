// The model page and the screens it opens: the rows and what changing them does to the model, the
// file list (load, copy, templates, icons), the keyboard for the name and the fixed id, and the
// swash, protocol option and PPM input sub-pages.
#include <stdint.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "host/headless.h"
#include "mixer/inputs.h"
#include "pages/dialogs.h"
#include "pages/model_page.h"
#include "pages/page_table.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

// A button held this long gives one fast step of a value (the first repeat), and no small step.
constexpr uint32_t FAST_STEP_MS = 750;

class ModelPage : public PageTest {
protected:
    // The bundled card's models, templates, icons and layouts, without its welcome page.
    void bundled() {
        card.copy_bundled_card();
        write("tx.ini", "current_model=1\nsplash_delay=0\n");
    }
    // From the main page through the menus (after the boxes a start may show).
    void open() {
        for (int i = 0; i < 3 && PAGE_DialogVisible(); i++) key("Return");
        open_from_menu("Model menu", "Model setup");
        ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
    }
    // Down until the focused widget shows text.
    void focus(const std::string &text) {
        for (int i = 0; i < 40 && FocusedText() != text; i++) key("Down");
        ASSERT_EQ(FocusedText(), text);
    }
    // A file of the bundled card copied onto the test's card.
    void bundled_file(const std::string &relative) {
        std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr/" + relative, std::ios::binary);
        write(relative, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    void keys(const char *name, int n) {
        for (int i = 0; i < n; i++) key(name);
    }
    // The keyboard's text typed from its first key: each letter reached by the arrows, then DONE.
    void type_on_keyboard(const std::string &text);
    int mixers_to(uint8_t source, uint8_t dest) const {
        int n = 0;
        for (const Mixer &m : Model.mixers)
            if (m.src == source && m.dest == dest) n++;
        return n;
    }
};

// The keyboard's letter rows (row 2 starts with CAP); the highlight starts on Q. Each letter is
// reached by the arrows and typed; DONE ends.
void ModelPage::type_on_keyboard(const std::string &text) {
    const std::vector<std::string> rows = {"qwertyuiop", "asdfghjkl", "^zxcvbnm"};
    int row = 0, col = 0;
    for (char c : text) {
        for (int r = 0; r < 3; r++) {
            const size_t at = rows[r].find(c);
            if (at == std::string::npos) continue;
            for (; row < r; row++) key("Down");
            for (; row > r; row--) key("Up");
            for (; col < static_cast<int>(at); col++) key("Right");
            for (; col > static_cast<int>(at); col--) key("Left");
            key("Return");
        }
    }
    // Row 3 is ".?12", space and DONE; a column beyond it shows DONE.
    for (; row < 3; row++) key("Down");
    for (; col < 2; col++) key("Right");
    key("Return");
}

TEST_F(ModelPage, ShowsTheModelRows) {
    bundled();
    boot();
    open();
    EXPECT_TRUE(ShowsScreen("model_page"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Model setup", "File", "Load...", "Model name", "Trainer", "Icon", "Default",
                                    "Model type", "Plane", "Tx power", "150mW"}));
    focus("Advanced");
    EXPECT_TRUE(ShowsScreen("model_page_end"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Model setup", "PPM In", "None", "DEVO", "Bind", "Fixed ID", "431729",
                                    "# Channels", "6", "Mixer GUI", "Advanced"}));
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    key("Return");
    EXPECT_EQ(FocusedText(), "Advanced") << "the page reopens on its row";
}

// A new model from a template on a slot of its own: reset, template, renamed, another protocol
// (whose stick order moves the channels, and whose options start cleared), bound, saved at power
// off, and loaded back.
TEST_F(ModelPage, NewModelFromATemplateRenamedOnAnotherProtocolBoundSavedAndLoadedBack) {
    bundled();
    boot();
    open();
    key("Return");  // Load...
    key("Down");
    key("Down");  // 3: Quad
    key("Return");
    ASSERT_EQ(CONFIG_GetCurrentModel(), 3);

    keys("Right", 3);  // Reset
    ASSERT_EQ(FocusedText(), "Reset");
    key("Return");
    EXPECT_EQ(ScreenTexts().at(4), "Model3") << "the default model under this number";
    EXPECT_EQ(FocusedText(), "Load...") << "the action starts again at Load";
    EXPECT_EQ(card.read("models/model3.ini").substr(0, 12), "name=Model3\n") << "saved at once";
    key("Right");
    key("Right");  // Template..
    key("Return");
    EXPECT_EQ(ScreenTexts(), (Texts{"Press ENT to load", "Glider", "Heli flybarless", "Heli 120 CCPM (standard)",
                                    "Multirotor", "Plane"}));
    keys("Down", 4);
    key("Return");  // Plane
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(mixers_to(INP_ELEVATOR, 0), 2) << "DEVO's stick order: elevator first";
    EXPECT_EQ(mixers_to(INP_AILERON, 1), 2);

    key("Down");  // the name
    key("Return");
    EXPECT_TRUE(ShowsScreen("model_name_keyboard"));
    // DEL (the last key of row 2) held clears the text; then back to Q.
    key("Down");
    key("Down");
    key("Left");
    key("Return", 700);
    key("Right");
    key("Up");
    key("Up");
    type_on_keyboard("cub");
    EXPECT_STREQ(Model.name, "cub");
    EXPECT_EQ(FocusedText(), "cub");

    // An option set on DEVO, then Flysky, whose channel order puts the aileron first.
    focus("DEVO");
    key("Return");
    EXPECT_EQ(ScreenTexts(), (Texts{"DEVO", "Telemetry", "On"}));
    key("Right");
    EXPECT_EQ(Model.proto_opts[0], 1);
    // DEVO starts again with every change of its options, and binds without a fixed id.
    EXPECT_EQ(ScreenTexts(), (Texts{"DEVO", "Telemetry", "X350", "Ok"}));
    key("Return");  // stops binding
    key("Escape");
    ASSERT_EQ(FocusedText(), "DEVO");
    keys("Right", PROTOCOL_FLYSKY - PROTOCOL_DEVO);
    ASSERT_EQ(FocusedText(), "Flysky");
    EXPECT_EQ(Model.protocol, PROTOCOL_FLYSKY);
    for (int16_t option : Model.proto_opts) EXPECT_EQ(option, 0);
    EXPECT_EQ(Model.num_channels, 8) << "the protocol's default count";
    EXPECT_EQ(mixers_to(INP_AILERON, 0), 2);
    EXPECT_EQ(mixers_to(INP_ELEVATOR, 1), 2);
    EXPECT_FALSE(proto_state & PROTO_STATE_LOADED) << "not started until bound";

    key("Down");
    EXPECT_EQ(FocusedText(), "Re-Init") << "Flysky binds at every start without a fixed id";
    key("Return");
    wait(300);
    EXPECT_TRUE(proto_state & PROTO_STATE_READY);
    const Texts binding = ScreenTexts();
    ASSERT_FALSE(binding.empty());
    EXPECT_EQ(binding.back(), "Ok") << "the binding box";
    wait(6000);

    ASSERT_TRUE(sim->switch_off());
    const std::string file = card.read("models/model3.ini");
    EXPECT_NE(file.find("name=cub\n"), std::string::npos) << file;
    EXPECT_NE(file.find("protocol=Flysky\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[channel1]\ntemplate=expo_dr\n[mixer]\nsrc=AIL\ndest=Ch1\n"), std::string::npos) << file;
    EXPECT_NE(card.read("tx.ini").find("current_model=3"), std::string::npos);

    // Another model, then this one again through the list.
    write("tx.ini", "current_model=1\nsplash_delay=0\n");
    boot();
    open();
    key("Return");
    keys("Down", 2);
    EXPECT_EQ(FocusedText(), "3: cub");
    key("Return");
    EXPECT_EQ(CONFIG_GetCurrentModel(), 3);
    EXPECT_EQ(ScreenTexts().at(4), "cub");
    EXPECT_EQ(Model.protocol, PROTOCOL_FLYSKY);
    EXPECT_EQ(mixers_to(INP_AILERON, 0), 2);
}

// Models are listed up to the first number without a file; the current one as it is now.
TEST_F(ModelPage, TheModelListsShowTheModelsUpToTheFirstMissingFile) {
    write("models/model1.ini", "name=Alpha\n");
    write("models/model2.ini", "name=Beta\nicon=glider.bmp\n");
    write("models/model4.ini", "name=Delta\n");
    bundled_file("modelico/glider.bmp");
    boot();
    open();
    key("Return");
    EXPECT_EQ(ScreenTexts(), (Texts{"Press ENT to load", "1: Alpha", "2: Beta"}));
    EXPECT_EQ(FocusedText(), "1: Alpha") << "the current model first";
    key("Escape");
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);

    focus("Heli");  // a file without a type
    key("Right");   // changed, not saved
    keys("Up", 3);
    key("Right");
    key("Return");  // Copy To...
    EXPECT_EQ(ScreenTexts(), (Texts{"Press ENT to copy to", "1: Al.. (unsaved)", "2: Beta"}))
        << "beside the icon, the name gives way to the mark";
    key("Down");
    EXPECT_TRUE(ShowsScreen("model_copy_list"));
}

// Load on the current model keeps it as it is, unsaved change and all; Copy To writes the current
// model under the other number, which becomes current.
TEST_F(ModelPage, LoadingTheCurrentModelDoesNothingAndCopyingMakesTheCopyCurrent) {
    for (int n = 1; n <= 5; n++) write("models/model" + std::to_string(n) + ".ini", "name=M" + std::to_string(n) + "\n");
    write("tx.ini", "current_model=3\nsplash_delay=0\n");
    boot();
    open();
    focus("Heli");
    key("Right");  // Plane, not saved
    keys("Up", 3);
    key("Return");  // Load...
    EXPECT_EQ(FocusedText(), "3: M3 (unsaved)");
    key("Return");
    EXPECT_EQ(Model.type, MODELTYPE_PLANE) << "not read again";
    EXPECT_EQ(CONFIG_GetCurrentModel(), 3);
    EXPECT_EQ(card.read("models/model3.ini"), "name=M3\n");

    key("Right");
    key("Return");  // Copy To...
    EXPECT_EQ(FocusedText(), "1: M1") << "the copy list starts at the first model";
    keys("Down", 4);
    key("Return");
    EXPECT_EQ(CONFIG_GetCurrentModel(), 5);
    EXPECT_STREQ(Model.name, "M3");
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_FALSE(CONFIG_IsModelChanged()) << "read back from its file";
    const std::string copy = card.read("models/model5.ini");
    EXPECT_EQ(copy.substr(0, copy.find('\n')), "name=M3");
    EXPECT_NE(copy.find("type=plane\n"), std::string::npos);
    EXPECT_EQ(card.read("models/model3.ini"), "name=M3\n") << "the model copied stays as its file was";
}

// A copy that cannot be written leaves the pilot on the model as it was, and says so.
TEST_F(ModelPage, ACopyThatCannotBeWrittenKeepsTheCurrentModel) {
    for (int n = 1; n <= 2; n++) write("models/model" + std::to_string(n) + ".ini", "name=M" + std::to_string(n) + "\n");
    boot();
    open();
    focus("Heli");
    key("Right");
    keys("Up", 3);
    key("Right");
    key("Return");  // Copy To...
    key("Down");
    SIM_FailCardWrite(FS_FAULT_WRITE);
    key("Return");
    wait(200);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 1);
    EXPECT_EQ(Model.type, MODELTYPE_PLANE) << "the change is still there";
    EXPECT_EQ(card.read("models/model2.ini"), "name=M2\n");
    EXPECT_TRUE(sim->reports().has({"Cannot save", "model2.ini"})) << sim->reports();
}

// A damaged file and one of another firmware: loaded from the list as far as they read, the pilot
// is told, and the file is kept as .bad when the model is saved over it; nothing else on the card
// changes (tx.ini only in which model is current).
TEST_F(ModelPage, LoadingADamagedOrForeignModelKeepsItAndTouchesNothingElse) {
    struct Case {
        const char *what;
        std::string content;
    };
    const Case cases[] = {
        {"damaged", std::string("name=Wreck\n[radio]\nprotocol=DEVO\n\x01\xff\xfe garbage\n[mixer]\nsrc=AIL\ndest=Ch9", 66)},
        {"foreign", "[model]\nname=Other\nchannels=8\n[servo1]\ntravel=120\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        card.copy_bundled_card();
        write("tx.ini", "current_model=1\nsplash_delay=0\n");
        write("models/model2.ini", c.content);
        const std::vector<std::string> others = {"models/model1.ini", "models/model3.ini", "models/model6.ini",
                                                 "models/default.ini", "template/plane.ini", "layout/default.ini",
                                                 "hardware.ini"};
        std::vector<std::string> before;
        for (const std::string &f : others) before.push_back(card.read(f));
        boot();
        open();
        key("Return");
        key("Down");
        key("Return");
        wait(200);
        EXPECT_EQ(CONFIG_GetCurrentModel(), 2);
        EXPECT_TRUE(sim->reports().has({"models/model2.ini", "did not read cleanly"})) << sim->reports();
        EXPECT_EQ(ScreenTexts().back(), "Ok") << "the warning box";
        // It, and the binding box of the model's protocol.
        for (int i = 0; i < 3 && PAGE_DialogVisible(); i++) key("Return");
        focus("Heli");
        key("Right");  // a change, so that the model is saved over its file
        ASSERT_TRUE(sim->switch_off());
        EXPECT_EQ(card.read("models/model2.ini.bad"), c.content);
        EXPECT_TRUE(card.exists("models/model2.ini"));
        for (size_t i = 0; i < others.size(); i++) EXPECT_EQ(card.read(others[i]), before[i]) << others[i];
        EXPECT_EQ(card.read("tx.ini").find("current_model=2\n") != std::string::npos, true);
        std::remove(card.file("models/model2.ini.bad").c_str());
    }
}

// The protocol's options: list options step through their values, numeric ones by their small
// step, held by their fast step, and stop at their limits.
TEST_F(ModelPage, ProtocolOptionsOfListAndNumericKinds) {
    struct Case {
        const char *protocol, *option;  // the model file's protocol and its option line
        int row;
        const char *key;
        uint32_t hold_ms;
        int16_t value;
        const char *shown;
    };
    const Case cases[] = {
        {"FrskyX", "AD2GAIN=50", 1, "Right", 100, 51, "51"},
        {"FrskyX", "AD2GAIN=50", 1, "Right", FAST_STEP_MS, 60, "60"},  // step word 655361: 1, fast 10
        {"FrskyX", "Failsafe=RX", 0, "Right", 100, 2, "RX"},  // the last value
        {"FrskyX", "Failsafe=RX", 0, "Left", 100, 1, "NoPulse"},
        {"AFHDS-2A", "Servo Hz=400", 1, "Right", 100, 400, "400"},  // the maximum
        {"AFHDS-2A", "Servo Hz=400", 1, "Left", FAST_STEP_MS, 395, "395"},
        {"Hubsan4", "Format=H107", 0, "Right", 100, 1, "H301"},
    };
    bundled_file("hardware.ini");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " " + c.option + " " + c.key);
        write("models/model1.ini", std::string("name=P\n[radio]\nprotocol=") + c.protocol + "\n[protocol_opts]\n" +
                                       c.option + "\n");
        boot();
        open();
        focus(c.protocol);
        key("Return");
        ASSERT_EQ(ScreenTexts().at(0), c.protocol) << "the protocol's name as the title";
        keys("Down", c.row);
        key(c.key, c.hold_ms);
        EXPECT_EQ(Model.proto_opts[c.row], c.value);
        EXPECT_EQ(FocusedText(), c.shown);
        key("Escape");
        EXPECT_EQ(FocusedText(), c.protocol) << "back on the model page's protocol row";
    }
    EXPECT_EQ(PAGE_GetModal(), 0);
    key("Return");
    EXPECT_TRUE(ShowsScreen("model_protocol_options"));
}

TEST_F(ModelPage, SwashOfAHelicopter) {
    write("models/model1.ini", "name=H\n[swash]\ntype=120\nele_mix=98\nail_mix=57\n");
    boot();
    open();
    focus("Heli");
    key("Return");
    EXPECT_TRUE(ShowsScreen("model_swash"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Helicopter", "SwashType", "120", "ELE Inv", "Normal", "AIL Inv", "Normal",
                                    "COL Inv", "Normal", "ELE Mix", "98"}));
    key("Right");
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_120X);
    key("Down");
    key("Right");
    EXPECT_EQ(Model.swash_invert, SWASH_INV_ELEVATOR);
    EXPECT_EQ(FocusedText(), "Inverted");
    key("Return");
    EXPECT_EQ(Model.swash_invert, 0) << "Enter toggles";
    key("Down");
    key("Return");
    EXPECT_EQ(Model.swash_invert, SWASH_INV_AILERON);
    keys("Down", 2);
    key("Right", FAST_STEP_MS);  // one fast step
    EXPECT_EQ(Model.swashmix[1], 100) << "elevator: 98 + 5, stopped at the maximum";
    key("Down");
    key("Right", FAST_STEP_MS);
    EXPECT_EQ(Model.swashmix[0], 62) << "aileron: 57 + 5, not rounded, since the small step is 1";
    key("Escape");
    EXPECT_EQ(FocusedText(), "Heli");

    // Another kind of model has no swash: its row does not open the page, which has a title only.
    key("Right");
    key("Return");
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(FocusedText(), "Plane");
    MODELPAGE_Config();
    wait(100);
    EXPECT_EQ(ScreenTexts(), (Texts{"Airplane"}));
    key("Escape");
    EXPECT_EQ(FocusedText(), "Plane");
}

// PPM input: the modes fill the map as they are chosen; the settings page follows the mode.
TEST_F(ModelPage, PpmInputModesAndSettings) {
    bundled_file("hardware.ini");
    write("models/model1.ini", "name=T\n[radio]\nprotocol=FrskyX\nnum_channels=6\n");
    boot();
    open();
    focus("None");
    const auto map = [] { return std::vector<int>(Model.ppm_map, Model.ppm_map + MAX_PPM_IN_CHANNELS); };
    key("Right");
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_CHANNEL);
    EXPECT_EQ(map(), (std::vector<int>{0, 1, 2, 3, 4, 5, -1, -1})) << "one input per channel";
    key("Right");
    EXPECT_EQ(map(), (std::vector<int>{1, 2, 3, 4, -1, -1, -1, -1})) << "the four sticks";
    key("Right");
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_EXTEND);
    key("Return");
    EXPECT_EQ(ScreenTexts(), (Texts{"PPMIn Cfg (Extend)", "Center PW", "1500", "Delta PW", "400", "Num Channels", "0"}));
    keys("Down", 2);
    key("Right");
    EXPECT_EQ(Model.ppmin_num_channels, 1);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_EXTEND) << "the mode bits are kept";
    key("Escape");
    keys("Left", 3);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_NONE);
    key("Return");
    EXPECT_EQ(PAGE_GetModal(), 0) << "no settings without a PPM input";

    // Twelve channels: the eight inputs are mapped.
    focus("6");  // the channels
    keys("Right", 6);
    EXPECT_EQ(Model.num_channels, 12);
    focus("None");
    key("Right");
    EXPECT_EQ(map(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ModelPage, TrainerSettingsOfTheChannelMode) {
    bundled_file("hardware.ini");
    write("models/model1.ini",
          "name=T\n[radio]\nprotocol=FrskyX\nnum_channels=6\n[ppm-in]\nmode=channel\nnum_channels=8\n"
          "map1=Ch10\nmap2=Ch2\n");
    boot();
    open();
    focus("Channel");
    key("Return");
    EXPECT_TRUE(ShowsScreen("model_trainer"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Trainer Cfg (Channel)", "Center PW", "1500", "Delta PW", "400", "Trainer Sw",
                                    "None", "PPM1", "None", "PPM2", "Ch2"}));
    EXPECT_EQ(Model.ppm_map[0], -1) << "channel 10 is beyond the model's six: nothing, once shown";
    key("Right", FAST_STEP_MS);
    EXPECT_EQ(Model.ppmin_centerpw, 1550);
    key("Down");
    key("Left");
    EXPECT_EQ(Model.ppmin_deltapw, 390);
    key("Down");
    key("Right");
    EXPECT_EQ(Model.train_sw, INP_AILERON);
    key("Return");
    EXPECT_EQ(Model.train_sw, INP_AILERON | SRC_INVERT);
    EXPECT_EQ(FocusedText(), "!AIL");
    key("Down");
    key("Right");
    EXPECT_EQ(Model.ppm_map[0], 0);
    EXPECT_EQ(FocusedText(), "Ch1");
    key("Down");
    keys("Right", 6);
    EXPECT_EQ(Model.ppm_map[1], 5) << "up to the last channel the protocol sends";
}

// Standard mode only for a helicopter, and only one of the standard shape: otherwise the model
// needs a reset first (Ok) or stays as it was (Cancel).
TEST_F(ModelPage, StandardMixerModeForAHelicopterOfTheStandardShape) {
    bundled_file("template/heli_std.ini");
    std::string standard = card.read("template/heli_std.ini");
    standard.replace(standard.find("mixermode=Standard"), 18, "mixermode=Advanced");

    write("models/model1.ini", "name=P\ntype=plane\n");
    boot();
    open();
    focus("Advanced");
    key("Right");
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED) << "not for a plane";

    write("models/model1.ini", "name=H\n[mixer]\nsrc=AIL\ndest=Ch1\n");
    boot();
    open();
    focus("Advanced");
    key("Right");
    EXPECT_EQ(ScreenTexts().back(), "Cancel") << "the model needs a reset";
    key("Escape");
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_EQ(FocusedText(), "Advanced");
    key("Right");
    key("Up");  // Ok
    key("Return");
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD) << "the standard template, applied";
    EXPECT_EQ(FocusedText(), "Standard");

    write("models/model1.ini", standard);
    boot();
    open();
    focus("Advanced");
    key("Right");
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_EQ(FocusedText(), "Standard");
    focus("Heli");
    key("Right");
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED) << "a plane's mixer is the advanced one";
    key("Escape");
    EXPECT_EQ(FocusedText(), "Model setup");
    key("Down");
    EXPECT_EQ(FocusedText(), "Mixer") << "the model menu of the advanced mode";
}

// Without an amplifier the power shows "Default" (150mW); the power chosen comes back with a
// protocol whose module has one.
TEST_F(ModelPage, PowerWithAndWithoutAnAmplifier) {
    write("hardware.ini", "[modules]\nenable-cyrf6936=B12\nhas_pa-cyrf6936=1\nenable-cc2500=A14\n");
    write("models/model1.ini", "name=P\n[radio]\nprotocol=DEVO\ntx_power=10mW\n");
    boot();
    open();
    focus("10mW");
    key("Right");
    EXPECT_EQ(Model.tx_power, TXPOWER_30mW);
    focus("DEVO");
    keys("Right", PROTOCOL_FRSKYX - PROTOCOL_DEVO);
    ASSERT_EQ(FocusedText(), "FrskyX");
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
    EXPECT_EQ(ScreenTexts().at(ScreenTexts().size() - 5), "Default");
    key("Left");
    EXPECT_EQ(FocusedText(), "Frsky-V8");
    key("Up");
    key("Up");
    EXPECT_EQ(FocusedText(), "Default");
    key("Right");
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW) << "nothing to choose";
    focus("Frsky-V8");
    keys("Left", PROTOCOL_FRSKYV8 - PROTOCOL_J6PRO);
    ASSERT_EQ(FocusedText(), "J6Pro");
    EXPECT_EQ(Model.tx_power, TXPOWER_30mW) << "the power chosen before";
    EXPECT_FALSE(proto_state & PROTO_STATE_LOADED);
    key("Escape");
    EXPECT_TRUE(proto_state & PROTO_STATE_READY) << "leaving the page starts the protocol chosen";
    key("Return");
    keys("Right", PROTOCOL_FLYSKY - PROTOCOL_J6PRO);
    EXPECT_EQ(FocusedText(), "*Flysky") << "a protocol whose module is not fitted";
}

// The icon list: "Default" and the folder's bitmaps, each shown as it is chosen.
TEST_F(ModelPage, ChoosingTheModelIcon) {
    bundled();
    boot();
    open();
    focus("Default");
    key("Return");
    EXPECT_TRUE(ShowsScreen("model_icon_list"));
    EXPECT_EQ(ScreenTexts(), (Texts{"Press ENT to load", "Default"}));
    key("Right");
    EXPECT_EQ(FocusedText(), "boat");
    key("Return");
    EXPECT_STREQ(Model.icon, "modelico/boat.bmp");
    EXPECT_EQ(FocusedText(), "boat");
    key("Return");
    EXPECT_EQ(FocusedText(), "boat") << "the list starts at the model's icon";
    key("Right");
    key("Escape");
    EXPECT_STREQ(Model.icon, "modelico/boat.bmp") << "Exit chooses nothing";
    key("Return");
    key("Left");
    key("Return");
    EXPECT_STREQ(Model.icon, "");
    EXPECT_EQ(FocusedText(), "Default");
}

// The fixed id through the digit keyboard: it starts from the protocol's own id when the model
// has none; Exit keeps the id as it was.
TEST_F(ModelPage, FixedIdThroughTheKeyboard) {
    bundled_file("hardware.ini");
    write("models/model1.ini", "name=P\n[radio]\nprotocol=DEVO\n");
    boot();
    open();
    focus("Re-Init");
    key("Down");
    ASSERT_EQ(FocusedText(), "None");
    const uint32_t own = PROTOCOL_CurrentID();
    ASSERT_NE(own, 0u);
    key("Return");
    ASSERT_TRUE(GUI_IsModal() && GUI_IsModal()->type == TypeKeyboard);
    EXPECT_TRUE(ShowsScreen("model_fixed_id_keyboard"));
    key("Escape");
    EXPECT_EQ(Model.fixed_id, 0u);
    EXPECT_EQ(FocusedText(), "None");
    key("Return");
    keys("Down", 3);
    key("Right");
    key("Return");  // DONE at once: the protocol's own id
    EXPECT_EQ(Model.fixed_id, own);
    EXPECT_EQ(FocusedText(), std::to_string(own));

    key("Return");
    key("Down");
    key("Down");
    key("Left");          // DEL, after 7
    key("Return", 700);   // held: clears
    key("Up");
    key("Up");            // 3
    key("Return");
    key("Left");          // 2
    key("Return");
    keys("Down", 3);      // DONE
    key("Return");
    EXPECT_EQ(Model.fixed_id, 32u);
    EXPECT_EQ(FocusedText(), "32");
}
}  // namespace
