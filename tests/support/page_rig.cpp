/*
 * Boots the firmware from a prepared card, drives it with key presses and reads its widgets back
 * as text. boot() has to run before key(), because it creates the Sim that the presses and waits
 * go to. The readers further down need no fixture: they walk the firmware's global list from
 * objHEAD, or look at objSELECTED, and so give the state at the moment of the call. open_from_menu
 * uses both sides, reading the focus after each press to decide on the next one.
 */
#include "support/page_rig.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "gui/button.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"

namespace orvane_test {
namespace {
// The callback wins when there is one; without it, data is taken as the text itself. Other widget
// types give "".
std::string text_of(GuiObject *obj) {
    const char *text = nullptr;
    switch (obj->type) {
        case TypeLabel: {
            GuiLabel *l = reinterpret_cast<GuiLabel *>(obj);
            text = l->string_cb ? l->string_cb(obj, l->data) : static_cast<const char *>(l->data);
            break;
        }
        case TypeButton: {
            GuiButton *b = reinterpret_cast<GuiButton *>(obj);
            text = b->string_cb ? b->string_cb(obj, b->data) : static_cast<const char *>(b->data);
            break;
        }
        case TypeTextSelect: {
            GuiTextSelect *t = reinterpret_cast<GuiTextSelect *>(obj);
            text = t->value_cb(obj, 0, t->data);
            break;
        }
        default: break;
    }
    // A std::string must not be built from a null pointer, so no text becomes "".
    return text ? text : "";
}

// A list box's entries in view, or its selected one.
std::string listbox_entry(const GuiListbox *lb, int index) {
    // The range is tested before the cast to uint8_t, which would turn an index of -1 into 255.
    const char *text = lb->string_cb && index >= 0 && index < lb->item_count
                           ? lb->string_cb(static_cast<uint8_t>(index), lb->data)
                           : nullptr;
    return text ? text : "";
}

// Rows of a scrollable hang on a list of their own, so the recursion puts them where the
// scrollable stands. Skipping a hidden scrollable leaves out its rows too.
void collect(GuiObject *list, std::vector<std::string> *out) {
    for (GuiObject *o = list; o; o = o->next) {
        if (o->flags & OBJ_HIDDEN) continue;
        if (o->type == TypeScrollable)
            collect(reinterpret_cast<GuiScrollable *>(o)->rows, out);
        else if (o->type == TypeListbox)
            for (int i = 0; i < reinterpret_cast<GuiListbox *>(o)->entries_per_page; i++) {
                const GuiListbox *lb = reinterpret_cast<GuiListbox *>(o);
                // The last page may be short: with cur_pos 3, 5 items and 4 entries a page, only
                // items 3 and 4 are added.
                if (lb->cur_pos + i < lb->item_count) out->push_back(listbox_entry(lb, lb->cur_pos + i));
            }
        else if (o->type == TypeLabel || o->type == TypeButton || o->type == TypeTextSelect)
            out->push_back(text_of(o));
    }
}
}  // namespace

void PageTest::boot() {
    // Done once per fixture, so a media file removed between two boots stays removed.
    if (!media_copied_) {
        const std::string media = std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr/media";
        std::filesystem::copy(media, card.file("media"),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        media_copied_ = true;
    }
    if (!card.exists("tx.ini")) card.write("tx.ini", "splash_delay=0\n");
    // As on a shipped card: the model can be saved, so the power key switches off without asking.
    card.make_dir("models");
    // Without this the new Sim would be built while the old one still lives, since the assignment
    // below destroys the old one last.
    sim.reset();  // one firmware at a time
    sim = std::make_unique<Sim>(card.path());
    sim->wait(300);
}

void PageTest::boot_model(const std::string &model, const char *sound_ini) {
    // Written ahead of boot() so that its first copy, which skips existing files, leaves these
    // tunes in place.
    if (sound_ini) write("media/sound.ini", sound_ini);
    write("models/model1.ini", model);
    boot();
}

void PageTest::key(const char *name, uint32_t hold_ms) {
    sim->key(name, hold_ms);
    sim->wait(100);
}

int PageTest::tones_at(uint16_t hz) const {
    int n = 0;
    for (const SimTone &t : sim->tones()) n += t.frequency == hz;
    return n;
}

void PageTest::open_from_menu(const char *menu, const char *page) {
    key("Return");
    for (const char *row : {menu, page}) {
        // The limit of 40 presses ends the search when the row does not exist.
        for (int i = 0; i < 40 && FocusedText() != row; i++) key("Down");
        // A failed ASSERT returns from this function only; the calling test runs on unless it
        // checks for the failure.
        ASSERT_EQ(FocusedText(), row) << "a row of the menu";
        key("Return");
    }
}

// A file that cannot be opened gives no rows, which ShowsScreen reports as a missing picture.
std::vector<std::string> ExpectedScreen(const std::string &name) {
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/pages/screens/" + name + ".txt");
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) rows.push_back(line);
    return rows;
}

::testing::AssertionResult ShowsScreen(const std::string &name, int rows) {
    std::vector<std::string> expected = ExpectedScreen(name);
    if (expected.size() != 64) {
        // Still written out, to be looked at and kept.
        ScreenMatches(CurrentScreen(), 0, 0, std::vector<std::string>(64, std::string(128, '?')), name);
        return ::testing::AssertionFailure() << "no picture tests/pages/screens/" << name << ".txt";
    }
    // Clamped to 0..64, so resize can only shorten the picture and never adds empty rows.
    expected.resize(static_cast<size_t>(rows < 0 ? 0 : rows > 64 ? 64 : rows));
    return ScreenMatches(CurrentScreen(), 0, 0, expected, name);
}

Texts ScreenTexts() {
    Texts texts;
    collect(objHEAD, &texts);
    return texts;
}

std::string FocusedText() {
    if (objSELECTED && objSELECTED->type == TypeListbox) {
        const GuiListbox *lb = reinterpret_cast<GuiListbox *>(objSELECTED);
        return listbox_entry(lb, lb->selected);
    }
    return objSELECTED ? text_of(objSELECTED) : "";
}

}  // namespace orvane_test
