// The card's languages on the whole firmware: the chooser lists them, choosing one changes the
// menus and dialogs and is kept in tx.ini; and a tour of every page, its rows, values and the
// system dialogs shows that every text the firmware asks to translate is one the language tool
// finds in the sources, and that no translation is wider or taller than the space the English text
// fits in.
#include <gtest/gtest.h>

#include <ctype.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config/display.h"
#include "config/language.h"
#include "config/tx.h"
#include "gfx/lcd_string.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "host/headless.h"
#include "host/host.h"
#include "lang_sources.h"
#include "pages/dialogs.h"
#include "pages/pages.h"
#include "support/page_rig.h"
#include "support/sim.h"

namespace {
using namespace orvane_test;

// The shipped languages in the chooser's order (the listing's byte order of their file names).
const std::vector<std::string> LANGUAGES = {"Deutsch", "Espa\xC3\xB1ol", "Fran\xC3\xA7" "ais"};

// The bundled card with the welcome page skipped, model m current and language n chosen.
void bundled_card(const Card &card, int model = 1, int language = 0) {
    card.copy_bundled_card();
    std::string tx = card.read("tx.ini");
    tx = std::regex_replace(tx, std::regex("splash_delay=[0-9]+"), "splash_delay=0");
    tx = std::regex_replace(tx, std::regex("current_model=[0-9]+"), "current_model=" + std::to_string(model));
    tx = std::regex_replace(tx, std::regex("language=[0-9]+"), "language=" + std::to_string(language));
    card.write("tx.ini", tx);
}

void in_main_loop(Sim &sim, void (*fn)(void *), void *context = nullptr) {
    SIM_CallInMainLoop(fn, context);
    sim.wait(200);
}

void key(Sim &sim, const char *name) {
    sim.key(name);
    sim.wait(100);
}

class ShippedLanguages : public ::testing::Test {
protected:
    void boot() {
        sim.reset();
        sim = std::make_unique<Sim>(card.path());
        sim->wait(300);
    }
    // The chooser, from the transmitter menu's configuration page.
    void open_chooser() {
        key(*sim, "Return");
        key(*sim, "Down");
        key(*sim, "Return");
        key(*sim, "Return");
        ASSERT_EQ(PAGE_GetID(), PAGEID_TXCFG);
        key(*sim, "Return");
    }
    Card card;
    std::unique_ptr<Sim> sim;
};

TEST_F(ShippedLanguages, TheChooserListsThemAfterEnglish) {
    bundled_card(card);
    boot();
    open_chooser();
    Texts want = {"Press ENT to change", "English"};
    want.insert(want.end(), LANGUAGES.begin(), LANGUAGES.end());
    EXPECT_EQ(ScreenTexts(), want);
    EXPECT_TRUE(ShowsScreen("languages_shipped"));
}

// Each language: the configuration page and the menus in it, a dialog in it, and after switching
// off and on again still in it (tx.ini keeps the number).
TEST_F(ShippedLanguages, ChoosingOneChangesMenusAndDialogsAndIsKept) {
    struct Want {
        Texts txconfig;  // the page's header, the language row's label and button, their section's title
        std::string main_menu, model_menu, ok, cancel;
        std::string txconfig_screen, dialog_screen;
    } wants[] = {
        {{"Einstellungen", "Sprache", "\xC3\x84ndern", "Allgemein"}, "Hauptmen\xC3\xBC", "Modellmen\xC3\xBC", "OK",
         "Abbruch", "txconfig_deutsch", "dialog_deutsch"},
        {{"Configuraci\xC3\xB3n", "Idioma", "Cambiar", "General"}, "Men\xC3\xBA principal", "Men\xC3\xBA modelo", "OK",
         "Anular", "txconfig_espanol", "dialog_espanol"},
        {{"Configuration", "Langue", "Changer", "G\xC3\xA9n\xC3\xA9ral"}, "Menu principal", "Menu mod\xC3\xA8le", "OK",
         "Annuler", "txconfig_francais", "dialog_francais"},
    };
    for (size_t n = 0; n < LANGUAGES.size(); n++) {
        SCOPED_TRACE(LANGUAGES[n]);
        const Want &w = wants[n];
        bundled_card(card);
        boot();
        open_chooser();
        for (size_t i = 0; i <= n; i++) key(*sim, "Down");
        ASSERT_EQ(FocusedText(), LANGUAGES[n]);
        key(*sim, "Return");
        EXPECT_EQ(Transmitter.language, static_cast<int>(n + 1));
        const Texts shown = ScreenTexts();
        EXPECT_EQ(Texts(shown.begin(), shown.begin() + std::min<size_t>(shown.size(), 4)), w.txconfig);
        EXPECT_TRUE(ShowsScreen(w.txconfig_screen));

        key(*sim, "Escape");  // the transmitter menu
        key(*sim, "Escape");  // the main menu
        ASSERT_EQ(PAGE_GetID(), PAGEID_MENU);
        EXPECT_EQ(ScreenTexts().at(0), w.main_menu);
        EXPECT_EQ(ScreenTexts().at(2), w.model_menu);

        // A failed save at power-off asks, in the language chosen.
        SIM_FailCardWrite(FS_FAULT_CREATE);
        sim->press("\\");
        sim->wait(300);
        sim->release("\\");
        sim->wait(200);
        ASSERT_TRUE(PAGE_DialogVisible());
        const Texts dialog = ScreenTexts();
        EXPECT_NE(std::find(dialog.begin(), dialog.end(), w.ok), dialog.end());
        EXPECT_NE(std::find(dialog.begin(), dialog.end(), w.cancel), dialog.end());
        EXPECT_TRUE(ShowsScreen(w.dialog_screen));
        key(*sim, "Return");  // Cancel: stays on
        ASSERT_FALSE(sim->ended());

        ASSERT_TRUE(sim->switch_off());
        EXPECT_NE(card.read("tx.ini").find("language=" + std::to_string(n + 1) + "\n"), std::string::npos);
        boot();
        EXPECT_EQ(Transmitter.language, static_cast<int>(n + 1));
        key(*sim, "Return");
        EXPECT_EQ(ScreenTexts().at(0), w.main_menu);
    }
}

// ---- The tour -------------------------------------------------------------------------------------

// How far a widget's text reaches past the room it has (0: it fits), in pixels across and down.
struct Fit {
    std::string text;
    int over_w, over_h;
};

// A widget on screen with a text, and the box it is drawn in (a width of 0: as wide as the text).
struct Shown {
    std::string text;
    uint8_t font;
    int x, y, w, h;
    bool over_page = false;  // a dialog's: the page's widgets beneath it take none of its room
};

// Every text on screen, and every widget's box: a text's room ends at its box or at the next widget
// to its right, whichever comes first.
void shown_of(GuiObject *list, std::vector<Shown> *texts, std::vector<GuiBox> *boxes) {
    auto text_of = [](GuiStringCallback cb, GuiObject *o, const void *data) {
        const char *t = cb ? cb(o, data) : static_cast<const char *>(data);
        return std::string(t ? t : "");
    };
    for (GuiObject *o = list; o; o = o->next) {
        if (o->flags & OBJ_HIDDEN) continue;
        const GuiBox &b = o->box;
        if (o->type != TypeScrollable && o->type != TypeDialog) boxes->push_back(b);
        switch (o->type) {
            case TypeScrollable: shown_of(reinterpret_cast<GuiScrollable *>(o)->rows, texts, boxes); break;
            case TypeLabel: {
                GuiLabel *l = reinterpret_cast<GuiLabel *>(o);
                LCD_SetFont(l->desc.font);  // as drawing does: the callback may measure
                texts->push_back({text_of(l->string_cb, o, l->data), l->desc.font, b.x, b.y, b.width, b.height});
                break;
            }
            case TypeButton: {
                GuiButton *bt = reinterpret_cast<GuiButton *>(o);
                if (bt->image && bt->image->file) break;
                LCD_SetFont(bt->desc.font);
                texts->push_back({text_of(bt->string_cb, o, bt->data), bt->desc.font, b.x, b.y, b.width, b.height});
                break;
            }
            case TypeTextSelect: {
                GuiTextSelect *ts = reinterpret_cast<GuiTextSelect *>(o);
                if (ts->image) break;
                // Inside the arrows.
                const int inner = b.width > 6 ? b.width - 6 : 0;
                texts->push_back({ts->value_cb(o, 0, ts->data), ts->desc.font, b.x + 3, b.y, inner, b.height});
                break;
            }
            case TypeDialog: {
                GuiDialog *d = reinterpret_cast<GuiDialog *>(o);
                // From 10 pixels in to the inner frame, above the buttons.
                const int h = b.height - GUI_ButtonHeight(BUTTON_TYPE_PLATE) - 3 - 4;
                texts->push_back({text_of(d->string_cb, o, d->data), GUI_DialogBodyDesc().font, b.x + 10, b.y,
                                  b.width - 12 - 1, h, true});
                break;
            }
            default: break;
        }
    }
}

std::vector<Fit> FitsOnScreen() {
    std::vector<Shown> texts;
    std::vector<GuiBox> boxes;
    shown_of(objHEAD, &texts, &boxes);
    std::vector<Fit> fits;
    for (const Shown &t : texts) {
        LCD_SetFont(t.font ? t.font : Display.label[LABEL_DEFAULT].font);
        uint16_t tw = 0, th = 0;
        LCD_GetStringDimensions(t.text.c_str(), &tw, &th);
        int room_w = t.w ? t.w : HOST_LCD_WIDTH - t.x, room_h = t.h ? t.h : HOST_LCD_HEIGHT - t.y;
        if (!t.over_page)
            for (const GuiBox &b : boxes)
                if (b.x > t.x && b.y < t.y + room_h && t.y < b.y + b.height) room_w = std::min(room_w, b.x - t.x);
        fits.push_back({t.text, std::max(0, tw + 1 - room_w), std::max(0, th - room_h)});
    }
    return fits;
}

struct PageCall {
    uint8_t id;
    int8_t arg;
};
void change_page(void *data) {
    const PageCall *c = static_cast<const PageCall *>(data);
    PAGE_ChangeByID(c->id, c->arg);
}

void show_dialog(void *data) {
    switch (reinterpret_cast<intptr_t>(data)) {
        case 0: PAGE_ShowLowBattDialog(); break;
        case 1: PAGE_ShowResetPermTimerDialog("Timer", 0); break;
        case 2: PAGE_ShowInvalidStandardMixerDialog(nullptr); break;
        case 3: PAGE_AskPowerOff(); break;
        case 4: PAGE_ShowBindingDialog(0); break;
        case 5: {
            static const char *const missing[] = {"CYRF6936", nullptr, "CC2500", nullptr, nullptr};
            PAGE_ShowModuleDialog(missing);
            break;
        }
        default: break;
    }
}
constexpr int NUM_DIALOGS = 6;

// Every page of the page table on each model of the card, by keys: each focus in turn with its
// value stepped both ways, then Enter on each focus (what it opens, a step into it and Enter
// there), and the system dialogs. at() is called after every step. The same card and keys give
// the same steps in every language.
class Tour {
public:
    // With asked, every text given to _tr from start-up on is collected there.
    Tour(int language, std::function<void(int step)> at, std::set<std::string> *asked = nullptr)
        : language_(language), at_(std::move(at)), asked_(asked) {}

    void run() {
        for (const int model : {1, 2, 3, 5}) {
            bundled_card(card_, model, language_);
            sim_.reset();
            sim_ = std::make_unique<Sim>(card_.path());
            if (asked_) CONFIG_SetLanguageObserver(observe, asked_);
            sim_->wait(1500);
            check();
            for (uint8_t id = 0; id < PAGEID_LAST; id++) {
                if (id == PAGEID_USB) continue;  // Enter there lends the card out and waits
                for (const int8_t arg : pages_args(id)) page(id, arg);
            }
            for (intptr_t d = 0; d < NUM_DIALOGS; d++) {
                leave();
                in_main_loop(*sim_, show_dialog, reinterpret_cast<void *>(d));
                check();
                key(*sim_, "Escape");
                key(*sim_, "Return");
            }
            sim_.reset();
        }
    }

private:
    static std::vector<int8_t> pages_args(uint8_t id) {
        if (id == PAGEID_MENU) return {MENU_MAIN, MENU_MODEL, MENU_TX};
        return {-1};
    }
    void check() { at_(step_++); }
    void press(const char *name) {
        key(*sim_, name);
        check();
    }
    // Closes dialogs and sub-pages so that a page can be changed.
    void leave() {
        for (int i = 0; i < 4 && (PAGE_GetModal() || GUI_IsModal()); i++) key(*sim_, "Escape");
    }
    void go(uint8_t id, int8_t arg) {
        leave();
        call_ = {id, arg};
        in_main_loop(*sim_, change_page, &call_);
        check();
    }
    void page(uint8_t id, int8_t arg) {
        constexpr int FOCUS_STEPS = 12;
        go(id, arg);
        for (int i = 0; i < FOCUS_STEPS; i++) {
            press("Down");
            press("Right");
            press("Left");
        }
        for (int i = 0; i < FOCUS_STEPS; i++) {
            go(id, arg);
            for (int k = 0; k < i; k++) key(*sim_, "Down");
            press("Return");
            press("Down");
            press("Right");
            press("Return");
        }
    }

    static void observe(const char *text, void *seen) { static_cast<std::set<std::string> *>(seen)->insert(text); }

    int language_;
    std::function<void(int)> at_;
    std::set<std::string> *asked_;
    Card card_;
    std::unique_ptr<Sim> sim_;
    PageCall call_{};
    int step_ = 0;
};

TEST(LanguageTour, EveryTextTheFirmwareTranslatesIsFoundInTheSources) {
    SourceScan scan = ScanSources(std::string(ORVANE_SOURCE_DIR) + "/src");
    ScanCardTexts(std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr", &scan);
    std::set<std::string> asked;
    Tour(0, [](int) {}, &asked).run();
    ASSERT_GT(asked.size(), 30u);
    for (const std::string &t : asked) {
        // Numbers, arrows and bare formats: nothing a language would say otherwise.
        const std::string words = std::regex_replace(t, std::regex("%[-+ #0-9.l]*."), "");
        if (std::none_of(words.begin(), words.end(), [](char c) { return isalpha(static_cast<unsigned char>(c)); }))
            continue;
        EXPECT_NE(scan.find(t), nullptr) << "\"" << LangEscape(t)
                                         << "\" is translated but not marked: give it to _tr where it is written, or "
                                            "mark it there with _tr_noop";
    }
}

// One language at a time (each against the English tour), so that the tours run side by side.
class LanguageFit : public ::testing::TestWithParam<int> {};

TEST_P(LanguageFit, NoTranslationOverflowsWhereTheEnglishFits) {
    std::vector<std::vector<Fit>> english;
    Tour(0, [&](int) { english.push_back(FitsOnScreen()); }).run();
    int compared = 0;
    std::set<std::string> reported;
    Tour(GetParam(), [&](int step) {
        const std::vector<Fit> here = FitsOnScreen();
        ASSERT_LT(static_cast<size_t>(step), english.size());
        const std::vector<Fit> &there = english[step];
        if (here.size() != there.size()) {
            ADD_FAILURE() << "step " << step << " on page " << int(PAGE_GetID()) << ": " << here.size()
                          << " widgets, in English " << there.size();
            return;
        }
        compared++;
        for (size_t i = 0; i < here.size(); i++) {
            const Fit &t = here[i], &e = there[i];
            if (!((t.over_w > 0 && e.over_w == 0) || (t.over_h > 0 && e.over_h == 0))) continue;
            if (!reported.insert(e.text + "\n" + t.text).second) continue;
            ADD_FAILURE() << "page " << int(PAGE_GetID()) << ": \"" << LangEscape(t.text) << "\" is " << t.over_w
                          << " pixels too wide and " << t.over_h << " too tall where \"" << LangEscape(e.text)
                          << "\" fits";
        }
    }).run();
    EXPECT_EQ(compared, static_cast<int>(english.size()));
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LanguageFit, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == 1 ? "German" : info.param == 2 ? "Spanish" : "French");
                         });

}  // namespace
