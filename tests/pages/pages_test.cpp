// The page framework on the whole firmware: the page table, page changes and when they are
// refused, quick pages, the header, and the shared work the framework does for pages.
#include "pages/pages.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/label.h"
#include "mixer/mixer.h"
#include "support/page_rig.h"

namespace {
using namespace orvane_test;

// Stands in for a dialog: any modal object over the page takes all input.
GuiLabel modal_box;
void show_modal_object() {
    GUI_CreateLabelBox(&modal_box, 10, 10, 50, 20, &Display.label[LABEL_DEFAULT], nullptr, nullptr, "modal");
    modal_box.header.flags |= OBJ_MODAL;
}

class Pages : public PageTest {};

// The first text a page shows: its title in the header, or what the page has in its place.
std::string header_of(uint8_t id) {
    switch (id) {
        case PAGEID_SETTIMER: return std::string(PAGE_GetName(id)) + " 1";  // and the timer's number
        case PAGEID_TRIM: return "Input";                                    // column titles
        case PAGEID_DATALOG: return "0 bytes left";                          // the room in the log
        case PAGEID_MIXER: return "Mixer    Reorder:Hold R+";                // and how to reorder
        case PAGEID_TXCFG: return "Configure";
        case PAGEID_CHANMON: return "Mixer output";                          // the view it opens in
        case PAGEID_MAINCFG: return "Layout: Long-Press ENT";                // how to reach the positions
        // The standard pages, on a model without a standard set-up.
        case PAGEID_DREXP:
        case PAGEID_THROCURVES:
        case PAGEID_PITCURVES:
        case PAGEID_GYROSENSE: return "Invalid model ini!";
        case PAGEID_TRAVELADJ: return "";  // column titles in the header row
        case PAGEID_SWASH: return "SwashType";
        case PAGEID_SWITCHASSIGN: return "Press ENT to change";
        default: return PAGE_GetName(id);
    }
}
// The menu page id's Exit leads back to: the one it came from, except for the range test's, which
// goes to the main menu.
bool exits_to_its_menu(uint8_t id) { return id != PAGEID_RANGE; }

TEST_F(Pages, EveryPageOpensShowsItsTitleAndExitsToTheMenu) {
    boot();
    for (int arg : {-1, 0}) {
        for (uint8_t id = PAGEID_REVERSE; id < PAGEID_SPLASH; id++) {
            SCOPED_TRACE("page " + std::to_string(id) + " argument " + std::to_string(arg));
            memset(gui_objs.dialog, 0xaa, sizeof gui_objs.dialog);
            ASSERT_EQ(PAGE_ChangeByID(id, static_cast<int8_t>(arg)), 1);
            EXPECT_EQ(PAGE_GetID(), id);
            for (unsigned char b : gui_objs.dialog) ASSERT_EQ(b, 0) << "the object area is cleared";
            wait(300);  // its events
            const Texts texts = ScreenTexts();
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts[0], header_of(id)) << "the header";
            key("Escape");
            if (id == PAGEID_SETTIMER) {  // back to the timers first
                EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
                key("Escape");
            }
            EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
        }
    }
    // The main page stays on Exit; the welcome page leaves for it.
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_MAIN, 0), 1);
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_SPLASH, 0), 1);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "splash_delay 0 skips it";
}

TEST_F(Pages, EveryPageOfTheMenusOpensFromThem) {
    for (const char *mode : {"Advanced", "Standard"}) {
        SCOPED_TRACE(mode);
        write("models/model1.ini", std::string("name=M\nmixermode=") + mode + "\n");
        boot();
        for (const char *menu : {"Model menu", "Transmitter menu", ""}) {
            key("Return");  // the main menu
            while (*menu && FocusedText() != menu) key("Down");
            if (*menu) key("Return");
            const std::string first = FocusedText();
            do {
                const std::string row = FocusedText();
                key("Return");
                const uint8_t page = PAGE_GetID();
                if (page == PAGEID_MENU) {  // a sub-menu: back out of it
                    key("Escape");
                } else {
                    EXPECT_EQ(PAGE_GetName(page), row) << "the page of its row";
                    EXPECT_EQ(ScreenTexts().at(0), header_of(page));
                    key("Escape");
                    if (!exits_to_its_menu(page)) {
                        EXPECT_EQ(FocusedText(), "Transmitter menu");
                        key("Return");
                    }
                }
                ASSERT_EQ(FocusedText(), row);
                key("Down");
            } while (FocusedText() != first);
            key("Escape");
            if (*menu) key("Escape");
            ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
        }
    }
}

TEST_F(Pages, NamesAndValidity) {
    write("language/lang1.txt", "Test\n:Mixer\nMischer\n:None\nKeine\n");
    boot();
    EXPECT_EQ(PAGE_GetNumPages(), 29);
    EXPECT_EQ(PAGE_GetStartPage(), 1);
    EXPECT_STREQ(PAGE_GetName(0), "None");
    EXPECT_STREQ(PAGE_GetName(1), "None");
    EXPECT_STREQ(PAGE_GetName(13), "Mixer");
    EXPECT_STREQ(PAGE_GetName(26), "About Orvane");
    EXPECT_STREQ(PAGE_GetName(29), "");
    CONFIG_ReadLang(1);
    EXPECT_STREQ(PAGE_GetName(1), "Keine");
    EXPECT_STREQ(PAGE_GetName(13), "Mischer");
    EXPECT_STREQ(PAGE_GetTitle(13), "Mixer") << "files name pages in English";
    EXPECT_EQ(PAGE_FindByTitle("trims"), PAGEID_TRIM);
    EXPECT_EQ(PAGE_FindByTitle("Nothing"), 0);

    std::string advanced, standard;
    for (unsigned id = 0; id <= PAGEID_LAST; id++) {
        Model.mixer_mode = MIXER_ADVANCED;
        advanced += PAGE_IsValid(id) ? '+' : '.';
        Model.mixer_mode = MIXER_STANDARD;
        standard += PAGE_IsValid(id) ? '+' : '.';
    }
    // Ids 0..29: the standard pages are 2-12, the mixer 13, the welcome page 28.
    EXPECT_EQ(advanced, "++...........+++++++++++++++..");
    EXPECT_EQ(standard, "+++++++++++++.++++++++++++++..");
}

TEST_F(Pages, ChangeIsRefusedWhileADialogOrASubPageIsShown) {
    boot();
    key("Return");
    key("Return");  // the model menu
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, -1), 1);
    wait(100);
    Texts shown = ScreenTexts();

    show_modal_object();
    EXPECT_EQ(PAGE_ChangeByID(PAGEID_MODEL, -1), 0);
    key("Escape");  // the page does not see it either
    wait(500);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    shown.push_back("modal");
    EXPECT_EQ(ScreenTexts(), shown) << "the page and the modal object stay";
    GUI_RemoveObj(&modal_box.header);

    PAGE_SetModal(1);
    EXPECT_EQ(PAGE_ChangeByID(PAGEID_MODEL, -1), 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    EXPECT_EQ(PAGE_SetModal(0), 1);

    EXPECT_EQ(PAGE_ChangeByID(PAGEID_LAST, 0), 0) << "an unknown page";
    EXPECT_EQ(PAGE_ChangeByID(255, 0), 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TIMER);
    key("Escape");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

TEST_F(Pages, HoldingUpOrDownCyclesTheQuickPages) {
    write("models/model1.ini", "name=Q\n[gui-128x64]\nquickpage1=Mixer\nquickpage3=Timers\n");
    boot();
    ASSERT_EQ(Model.quickpage[0], PAGEID_MIXER);
    const auto hold = [this](const char *k) {
        key(k, 1500);  // long enough for many repeats: one page per hold all the same
        return PAGE_GetID();
    };
    EXPECT_EQ(hold("Up"), PAGEID_MIXER);
    EXPECT_EQ(hold("Up"), PAGEID_TIMER);
    EXPECT_EQ(hold("Up"), PAGEID_MAIN);
    EXPECT_EQ(hold("Down"), PAGEID_TIMER);
    EXPECT_EQ(hold("Down"), PAGEID_MIXER);
    EXPECT_EQ(hold("Down"), PAGEID_MAIN);
    key("Up");  // a short press is no quick step
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);

    // From the menu on, quick pages are off until the main page shows again.
    key("Return");
    hold("Up");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    key("Return");
    key("Down");
    key("Return");  // the mixer page, from the model menu
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_EQ(hold("Up"), PAGEID_MIXER);
}

TEST_F(Pages, QuickPagesWithoutUsableEntriesKeepTheMainPage) {
    boot();
    Model.quickpage[1] = PAGEID_MENU;  // ids below 2 are not pages to go to
    Model.quickpage[2] = 200;          // nor ids outside the table
    key("Up", 800);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    key("Down", 800);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(Pages, PowerOffTestReopensOnlyTheRangeTestPage) {
    boot();
    for (uint8_t id : {PAGEID_TIMER, PAGEID_RANGE}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(PAGE_ChangeByID(id, 0), 1);
        const Texts shown = ScreenTexts();
        gui_objs.dialog[0] = 0xaa;  // cleared when the page's init removes its objects
        PAGE_Test();
        EXPECT_EQ(gui_objs.dialog[0], id == PAGEID_RANGE ? 0 : 0xaa);
        EXPECT_EQ(PAGE_GetID(), id);
        EXPECT_EQ(ScreenTexts(), shown);
    }
}

TEST_F(Pages, HeaderShownTwiceIsListedOnce) {
    boot();
    ASSERT_EQ(PAGE_ChangeByID(PAGEID_TIMER, 0), 1);
    Texts shown = ScreenTexts();
    ASSERT_EQ(shown.front(), "Timers");
    PAGE_ShowHeader("Second");
    // The header is replaced (and, made anew, listed last).
    shown.erase(shown.begin());
    shown.push_back("Second");
    EXPECT_EQ(ScreenTexts(), shown);
    wait(200);
    EXPECT_EQ(ScreenTexts(), shown);
}

TEST_F(Pages, TelemetryStateOfTheProtocol) {
    struct Case {
        const char *name;
        const char *model;
        int result;
        const char *text;
    };
    const Case cases[] = {
        {"NoProtocol", "name=N\n", 0, "Telemetry\nis not supported"},
        {"DevoTelemetryOff", "name=D\n[radio]\nprotocol=DEVO\nfixed_id=1234\n[protocol_opts]\nTelemetry=Off\n", 0,
         "Telemetry\nis turned off"},
        {"DevoTelemetryOn", "name=D\n[radio]\nprotocol=DEVO\nfixed_id=1234\n[protocol_opts]\nTelemetry=On\n", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("models/model1.ini", c.model);
        boot();
        char buf[40] = "";
        EXPECT_EQ(PAGE_TelemStateCheck(buf, sizeof buf), c.result);
        EXPECT_STREQ(buf, c.text);
    }
    char small[12] = "";
    EXPECT_EQ(PAGE_TelemStateCheck(small, sizeof small), 1);
    write("models/model1.ini", "name=N\n");
    boot();
    EXPECT_EQ(PAGE_TelemStateCheck(small, sizeof small), 0);
    EXPECT_STREQ(small, "Telemetry\ni") << "cut to the buffer";
}

class SaveMixerSetup : public PageTest {
protected:
    void SetUp() override {
        boot();
        // Channels without a template keep no mixers.
        Model.templates[2] = Model.templates[5] = Model.templates[7] = MIXERTEMPLATE_COMPLEX;
        Mixer m{};
        MIXER_InitMixer(&m, 5);  // another channel's mixer stays as it is
        ASSERT_EQ(MIXER_SetMixers(&m, 1), 1);
        MIXER_InitMixer(&m, 2);
        m.src = 3;
        ASSERT_EQ(MIXER_SetMixers(&m, 1), 1);
        sim->clear_observed();
    }
    static MixerSetup setup(unsigned channel, unsigned kind, unsigned count) {
        MixerSetup s{};
        MIXER_SetDefaultLimit(&s.limit);
        s.limit.subtrim = 25;
        s.channel = static_cast<uint8_t>(channel);
        s.template_kind = static_cast<uint8_t>(kind);
        s.num_mixers = static_cast<uint8_t>(count);
        for (unsigned k = 0; k < count; k++) {
            MIXER_InitMixer(&s.mixer[k], channel);
            s.mixer[k].src = static_cast<uint8_t>(k + 1);
            s.mixer[k].scalar = static_cast<int8_t>(10 * (k + 1));
        }
        return s;
    }
    static std::string mixers_of(unsigned channel) {
        std::string out;
        for (const Mixer &m : Model.mixers)
            if (m.src && m.dest == channel) out += std::to_string(m.src) + ":" + std::to_string(m.scalar) + " ";
        return out;
    }
};

TEST_F(SaveMixerSetup, WritesLimitTemplateAndMixersAndPlaysTheSavingTune) {
    const MixerSetup s = setup(2, MIXERTEMPLATE_EXPO_DR, 3);
    EXPECT_EQ(PAGE_SaveMixerSetup(&s), 1);
    EXPECT_EQ(mixers_of(2), "1:10 2:20 3:30 ");
    EXPECT_EQ(mixers_of(5), "6:100 ");
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.limits[2].subtrim, 25);
    wait(500);
    ASSERT_FALSE(sim->tones().empty());
    EXPECT_EQ(sim->tones()[0].frequency, 1568) << "the saving tune starts with g2";
}

TEST_F(SaveMixerSetup, ATemplateWithoutMixersLeavesTheChannelWithNone) {
    const MixerSetup s = setup(2, MIXERTEMPLATE_SIMPLE, 0);
    EXPECT_EQ(PAGE_SaveMixerSetup(&s), 1);
    EXPECT_EQ(mixers_of(2), "");
    EXPECT_EQ(mixers_of(5), "6:100 ");
}

TEST_F(SaveMixerSetup, MixersThatDoNotFitChangeNothing) {
    Mixer m{};
    for (int k = 0; k < NUM_MIXERS - 1; k++) {
        MIXER_InitMixer(&m, 7);
        Model.mixers[k] = m;
    }
    Model.mixers[NUM_MIXERS - 1] = Mixer{};
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    const ModelRecord before = Model;
    const MixerSetup s = setup(2, MIXERTEMPLATE_COMPLEX, 2);
    EXPECT_EQ(PAGE_SaveMixerSetup(&s), 0);
    EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0);
    wait(500);
    EXPECT_TRUE(sim->tones().empty());
}

}  // namespace
