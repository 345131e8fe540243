// The mixer list: every channel with its name, template and first source; the names by stick
// order, reversal and swash inputs; the row kept between visits; channels reordered.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "mixer/inputs.h"
#include "pages/mixer_page.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "support/mixer_rig.h"

namespace {
using namespace orvane_test;

class MixerList : public MixerPageTest {};

TEST_F(MixerList, ShowsEveryChannelWithItsTemplateAndFirstSource) {
    open();
    EXPECT_TRUE(ShowsScreen("mixer_list"));
    // Ch2 is reversed; Ch5's fixed curve has no input to show.
    EXPECT_EQ(ScreenTexts(), (Texts{"Mixer    Reorder:Hold R+", "Ch1", "Simple", "AIL", "!Ch2", "Expo&DR", "ELE", "Ch3",
                                    "Complex", "THR", "Ch4", "None", "", "Ch5", "Simple", ""}));
    down(14);  // to the end of the six outputs: the virtual channels follow
    const Texts texts = ScreenTexts();
    EXPECT_EQ(Texts(texts.end() - 6, texts.end()), (Texts{"Flap", "Simple", "AUX4", "Virt2", "None", ""}));
}

TEST_F(MixerList, ListsTheOutputsTheProtocolSendsThenTheTenVirtualChannels) {
    open();
    down(2 * 16 - 1);  // to the last row's template button
    EXPECT_EQ(ScreenTexts().at(ScreenTexts().size() - 3), "Virt10");
    key("Down");
    EXPECT_EQ(FocusedText(), "Ch1") << "round to the first row";
}

struct NameCase {
    const char *what;
    uint8_t protocol;
    uint8_t type;
    unsigned channel;
    const char *name;
};

// Names as the lists show them (the model: Ch2 reversed, Virt1 named "Flap", a cyclic output on
// heli models).
TEST_F(MixerList, NamesChannelsByStickOrderReversalAndSwashInput) {
    open();
    const NameCase cases[] = {
        {"the first protocol channel by stick order", PROTOCOL_DEVO, MODELTYPE_PLANE, 0, "1-ELE"},
        {"a reversed one", PROTOCOL_DEVO, MODELTYPE_PLANE, 1, "!2-AIL"},
        {"the fifth: the gear switch", PROTOCOL_DEVO, MODELTYPE_PLANE, 4, "5-SW B"},
        {"past the stick order", PROTOCOL_DEVO, MODELTYPE_PLANE, 5, "Ch6"},
        {"another stick order", PROTOCOL_FLYSKY, MODELTYPE_PLANE, 0, "1-AIL"},
        {"a protocol without one", PROTOCOL_PPM, MODELTYPE_PLANE, 1, "!Ch2"},
        {"a named virtual channel", PROTOCOL_PPM, MODELTYPE_PLANE, 16, "Flap"},
        {"a heli's swash inputs", PROTOCOL_PPM, MODELTYPE_HELI, 16, "CYC-AIL"},
        {"", PROTOCOL_PPM, MODELTYPE_HELI, 18, "CYC-COL"},
        {"past the swash inputs", PROTOCOL_PPM, MODELTYPE_HELI, 19, "Virt4"},
    };
    Model.templates[0] = MIXERTEMPLATE_CYC1;
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        Model.protocol = c.protocol;
        Model.type = static_cast<ModelType>(c.type);
        EXPECT_EQ(MIXPAGE_ChanNameProtoCB(nullptr, reinterpret_cast<const void *>(uintptr_t{c.channel})),
                  std::string(c.name));
    }
    // Without HOLD and FMODE the fifth channel has no stick-order name.
    Model.protocol = PROTOCOL_DEVO;
    Transmitter.missing_inputs = (1u << INP_HOLD0) | (1u << INP_HOLD1) | (1u << INP_FMOD0) | (1u << INP_FMOD1);
    EXPECT_EQ(MIXPAGE_ChanNameProtoCB(nullptr, reinterpret_cast<const void *>(uintptr_t{4})), std::string("Ch5"));
    EXPECT_EQ(MIXPAGE_ChannelNameCB(nullptr, reinterpret_cast<const void *>(uintptr_t{16})), std::string("Flap"));
}

TEST_F(MixerList, SwashInputsOfAHeliAreNamesOnly) {
    open("name=H\ntype=heli\n[radio]\nprotocol=PPM\nnum_channels=2\n[channel1]\ntemplate=cyclic1\n");
    down(4);  // Ch1's and Ch2's buttons, then the template buttons of the first two swash inputs
    EXPECT_EQ(ScreenTexts().at(7), "CYC-AIL");
    EXPECT_EQ(FocusedText(), "None") << "CYC-AIL's template";
    key("Down");
    EXPECT_EQ(FocusedText(), "None") << "CYC-ELE's template: the name is no button";
}

TEST_F(MixerList, ComesBackToTheRowItWasLeftOn) {
    open();
    down(5);  // Ch3's template
    ASSERT_EQ(FocusedText(), "Complex");
    key("Return");
    key("Escape");
    EXPECT_EQ(FocusedText(), "Complex") << "back from the editor";
    down(2);
    key("Escape");  // to the menu
    ASSERT_EQ(PAGE_GetID(), PAGEID_MENU);
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_MIXER, 0), 1);
    wait(100);
    EXPECT_EQ(FocusedText(), "None") << "Ch4's template again on the next visit";
}

// The name button of a virtual channel opens the keyboard with its name (or the one it shows
// without a name of its own); Done keeps the new name, Exit the old one.
TEST_F(MixerList, RenamesAVirtualChannelOnTheKeyboard) {
    open();
    down(2 * 7);  // Virt2's name button
    ASSERT_EQ(FocusedText(), "Virt2");
    key("Return");
    EXPECT_TRUE(ShowsScreen("rename_virtual"));
    // DEL (row 2, left of CAP) held clears the text; then "o" and "i" from row 0, and Done.
    keys({"Down", "Down", "Left"});
    key("Return", 700);
    keys({"Up", "Up", "Return", "Left", "Return"});
    keys({"Down", "Down", "Down", "Return"});
    EXPECT_EQ(ScreenTexts().at(0), "Mixer    Reorder:Hold R+");
    EXPECT_EQ(FocusedText(), "oi");
    key("Return");
    keys({"Right", "Return", "Escape"});  // a letter typed, then left
    EXPECT_EQ(FocusedText(), "oi");
    EXPECT_STREQ(Model.virtname[1], "oi");

    // Done on the name shown without one of its own stores none.
    down(2);
    ASSERT_EQ(FocusedText(), "Virt3");
    keys({"Return", "Down", "Down", "Down", "Return"});
    EXPECT_STREQ(Model.virtname[2], "");
    const auto file = saved_model();
    EXPECT_EQ(SectionsNamed(file, "virtchan3").size(), 0u);
    ASSERT_EQ(SectionsNamed(file, "virtchan2").size(), 1u);
    EXPECT_EQ(SectionsNamed(file, "virtchan2")[0].get("name"), Model.virtname[1]);
}

TEST_F(MixerList, ReorderMovesMixersTemplatesLimitsAndNames) {
    open();
    key("Right", 700);  // held: the reorder list, Ch1 selected, the focus on Up
    EXPECT_TRUE(ShowsScreen("reorder_channels"));
    // Ch1 two places down.
    keys({"Down", "Return", "Return"});
    // Flap copied onto Ch6's place: the list's selection to place 6 (Left and Right), the copy
    // selector to Flap (Left and Right step it while it has the focus), then Copy To.
    keys({"Right", "Right", "Right", "Down"});
    for (int i = 0; i < 6; i++) key("Right");
    EXPECT_EQ(FocusedText(), "Flap");
    keys({"Down", "Return"});
    // The buttons, then the entries shown: Ch1 two places down, Flap on Ch6's place too.
    EXPECT_EQ(ScreenTexts(), (Texts{"Up", "Dn", "Flap", "Copy To", "Save", "!Ch2", "Ch3", "Ch1", "Ch4", "Ch5", "Flap",
                                    "Flap", "Virt2"}));
    keys({"Down", "Return"});  // Save
    ASSERT_EQ(ScreenTexts().at(0), "Mixer    Reorder:Hold R+");

    // Ch1 <- Ch2, Ch2 <- Ch3, Ch3 <- Ch1, Ch6 <- Flap.
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.templates[5], MIXERTEMPLATE_SIMPLE);
    EXPECT_TRUE(Model.limits[0].flags & CH_REVERSE) << "the limit moves with its channel";
    EXPECT_FALSE(Model.limits[1].flags & CH_REVERSE);
    EXPECT_EQ(Model.limits[5].max, 150) << "a virtual channel's place gets the default limit";
    const auto file = saved_model();
    ASSERT_EQ(MixersOf(file, "Ch1").size(), 2u);
    EXPECT_EQ(MixersOf(file, "Ch1")[1].get("switch"), "SW A1") << "mixers keep their order";
    ASSERT_EQ(MixersOf(file, "Ch2").size(), 2u);
    EXPECT_EQ(MixersOf(file, "Ch2")[1].get("muxtype"), "add");
    EXPECT_EQ(MixersOf(file, "Ch3").at(0).get("src"), "AIL");
    EXPECT_EQ(MixersOf(file, "Ch6").at(0).get("src"), "AUX4");
    EXPECT_EQ(MixersOf(file, "Virt1").size(), 1u) << "Flap itself stays where it was";
    EXPECT_EQ(SectionsNamed(file, "virtchan1").at(0).get("name"), "Flap");
}

TEST_F(MixerList, HoldingLeftShowsTheChannelMonitorOverTheList) {
    open();
    down(5);  // Ch3's template
    const ModelRecord before = Model;
    key("Left", 700);
    EXPECT_EQ(ScreenTexts().front(), "Mixer output");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_EQ(PAGE_ChangeByID(PAGEID_MAIN, 0), 0) << "no page change meanwhile";
    wait(500);  // the page's events run the monitor's
    key("Escape");
    EXPECT_EQ(ScreenTexts().front(), "Mixer    Reorder:Hold R+");
    EXPECT_EQ(FocusedText(), "Complex") << "back on the row";
    EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0);
}

TEST_F(MixerList, ReorderLeftWithExitChangesNothing) {
    open();
    const std::string before = model_file();
    key("Right", 700);
    keys({"Down", "Return", "Escape"});  // Ch1 one place down, then leave
    EXPECT_EQ(ScreenTexts().at(1), "Ch1");
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_SIMPLE);
}

}  // namespace
