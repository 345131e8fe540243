// The model page and the screens it opens: the rows and what changing them does to the model, the
// file list (load, copy, templates, icons), the keyboard for the name and the fixed id, and the
// swash, protocol option and PPM input sub-pages.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "host/headless.h"
#include "mixer/inputs.h"
#include "pages/model_page.h"
#include "pages/page_table.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

class ModelPage : public PageTest {
protected:
    // The bundled card's models, templates, icons and layouts, without its welcome page.
    void bundled() {
        card.copy_bundled_card();
        write("tx.ini", "current_model=1\nsplash_delay=0\n");
    }
    // From the main page through the menus.
    void open() {
        key("Return");  // the main menu
        key("Return");  // the model menu
        key("Return");  // Model setup
        ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
    }
    // Down until the focused widget shows text.
    void focus(const std::string &text) {
        for (int i = 0; i < 40 && FocusedText() != text; i++) key("Down");
        ASSERT_EQ(FocusedText(), text);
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
}  // namespace
