// The object system: focus navigation by real button events, modal dialogs, the incremental
// refresh, removal and touch dispatch.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/display.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/image.h"
#include "gui/listbox.h"
#include "gui/scrollable.h"
#include "gui/label.h"
#include "gui/rect.h"
#include "gui/textsel.h"
#include "host/lcd.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;

// The callbacks below append here in the order they run, so one comparison of the vector checks
// which objects were pressed, how often and in what order.
std::vector<std::string> pressed;
void press_named(GuiObject *, const void *data) { pressed.push_back(static_cast<const char *>(data)); }
// Only the release counts as a press, so a label that is merely held leaves no entry.
void label_pressed(GuiObject *, int8_t type, const void *data) {
    if (type == TOUCH_RELEASE) pressed.push_back(static_cast<const char *>(data));
}
// A step of 0 only asks for the text and must leave no entry, or mere drawing would fill the log.
// A positive step is logged as "right", a negative one as "left".
const char *selector_text(GuiObject *, int8_t step, void *) {
    if (step) pressed.push_back(step > 0 ? "right" : "left");
    return "1";
}
std::vector<GuiObject *> notified;
// A nullptr is recorded as well: it is what the callback gets when the focus is dropped.
void notify(GuiObject *obj) { notified.push_back(obj); }

// Pixels drawn inside (or outside) a box since the screen was marked.
int drawn_in(const GuiBox &b, bool inside = true) {
    int n = 0;
    for (int y = 0; y < HOST_LCD_HEIGHT; y++) {
        for (int x = 0; x < HOST_LCD_WIDTH; x++) {
            const bool in = x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
            // A pixel takes three bytes, of which the first is compared with the mark 0x55.
            // Background drawn over the mark counts too, so this measures what was repainted, not
            // what is lit.
            if (in == inside) n += gui.framebuffer[(y * HOST_LCD_WIDTH + x) * 3] != 0x55;
        }
    }
    return n;
}

// Common ground of the object system tests: the logs emptied for each test, and a table of names
// so that a failed focus check prints a name instead of an address.
class ObjectSystem : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The logs are globals and outlive a test, so entries of the previous one have to go
        // before the first callback can run.
        pressed.clear();
        notified.clear();
    }
    // The name of the focused object among those registered.
    std::string focus() const {
        for (const auto &[name, obj] : names)
            if (obj == objSELECTED) return name;
        // A focused object missing from the table gives "?", which keeps it apart from no focus at
        // all.
        return objSELECTED ? "?" : "none";
    }
    std::map<std::string, GuiObject *> names;
    // Copied while the fixture is constructed, which is before SetUp() runs; a theme loaded later
    // does not replace this copy.
    LabelDesc desc = Display.label[LABEL_DEFAULT];
};

// a button, b hidden, c pressable label, d plain label (not selectable), e selector.
class Navigation : public ObjectSystem {
protected:
    // The creation order a to e is the order in which the focus travels. The boxes are 9 high and
    // 10 apart, so none overlaps another.
    void SetUp() override {
        ObjectSystem::SetUp();
        names["a"] = GUI_CreateButtonPlateText(&a, 0, 0, 20, 9, nullptr, nullptr, press_named, "a");
        names["b"] = GUI_CreateButtonPlateText(&b, 0, 10, 20, 9, nullptr, nullptr, press_named, "b");
        names["c"] = GUI_CreateLabelBox(&c, 0, 20, 20, 9, &desc, nullptr, label_pressed, "c");
        names["d"] = GUI_CreateLabelBox(&d, 0, 30, 20, 9, &desc, nullptr, nullptr, "d");
        names["e"] = GUI_CreateTextSelectPlate(&e, 0, 40, 20, 9, nullptr, nullptr, selector_text, nullptr);
        GUI_SetHidden(&b.header, 1);
        GUI_DrawScreen();
    }
    // The records live in the fixture and the object list links straight to them, so they must
    // stay in place while they are listed.
    GuiButton a{}, b{};
    GuiLabel c{}, d{};
    GuiTextSelect e{};
};

TEST_F(Navigation, UpAndDownWrapAtBothEndsAndSkipHiddenObjects) {
    struct Step {
        const char *key, *focus;
    };
    // Each step starts from the focus the one before it left. Down from a passes the hidden b to
    // c, then the plain d to e, then wraps to a; Up takes the same way back.
    const Step steps[] = {
        {"Up", "a"},  // nothing focused: the first, as Down does
        {"Down", "c"}, {"Down", "e"}, {"Down", "a"}, {"Up", "e"}, {"Up", "c"}, {"Up", "a"},
    };
    for (const Step &s : steps) {
        key(s.key);
        EXPECT_EQ(focus(), s.focus) << "after " << s.key;
    }
    // Shown again, b has its old place between a and c, so Down from a now stops there.
    GUI_SetHidden(&b.header, 0);
    key("Down");
    EXPECT_EQ(focus(), "b");
}

// A hold of Up or Down is left to the pages (quick pages): the focus stays.
TEST_F(Navigation, HeldDownDoesNotMove) {
    // The first Down puts the focus on a. Were the long hold taken for a move as well, the focus
    // would be on c.
    key("Down");
    key("Down", 1200);
    EXPECT_EQ(focus(), "a");
}

TEST_F(Navigation, ExitDropsTheFocusAndTellsTheSelectionCallback) {
    GUI_SelectionNotify(notify);
    key("Down");
    refresh();
    key("Escape");
    EXPECT_EQ(focus(), "none");
    // Two calls are expected: one with a when Down focuses it, and one with nullptr when Exit
    // drops the focus.
    EXPECT_EQ(notified, (std::vector<GuiObject *>{&a.header, nullptr}));
    // With nothing focused Exit does nothing in the toolkit.
    key("Escape");
    EXPECT_EQ(focus(), "none");
    EXPECT_EQ(notified.size(), 2u);
}

TEST_F(Navigation, RemovingTheFocusedObjectLeavesNothingFocused) {
    GUI_SetSelected(&c.header);
    GUI_RemoveObj(&c.header);
    EXPECT_EQ(focus(), "none");
    // With the focused object gone the search starts afresh at a. The next Down then finds b
    // hidden, c removed and d not selectable, and ends at e.
    key("Down");
    EXPECT_EQ(focus(), "a");
    key("Down");
    EXPECT_EQ(focus(), "e");
}

TEST_F(Navigation, EnterPressesTheFocusedObjectAtTheRelease) {
    GUI_SetSelected(&a.header);
    press("Return");
    wait(200);
    // The button is still down here, so an entry at this point would mean that the press itself
    // had fired the callback.
    EXPECT_TRUE(pressed.empty());
    release("Return");
    wait(100);
    key("Down");
    key("Return");
    EXPECT_EQ(pressed, (std::vector<std::string>{"a", "c"}));
}

// Enter presses the focused object even where an earlier pressable object lies under its centre.
TEST_F(Navigation, EnterPressesTheFocusedObjectNotOneUnderIt) {
    GuiLabel cover{};
    // Clears the list of the objects made by SetUp(), so that a can be created again from the same
    // record, this time after the cover.
    GUI_RemoveAllObjects();
    GUI_CreateLabelBox(&cover, 0, 0, 60, 30, &desc, nullptr, label_pressed, "cover");
    GUI_CreateButtonPlateText(&a, 10, 10, 20, 9, nullptr, nullptr, press_named, "a");
    GUI_SetSelected(&a.header);
    key("Return");
    EXPECT_EQ(pressed, (std::vector<std::string>{"a"}));
}

// Another button during a hold moves the focus; the held button's release still ends its touch,
// so that later presses are not refused.
TEST_F(Navigation, ATouchEndsWithItsReleaseWhereverTheFocusWent) {
    GUI_SetSelected(&e.header);
    press("Right");
    wait(100);
    // Right is still held on e, the last object, so this Down wraps the focus to a. The release
    // that follows therefore comes while another object has the focus.
    key("Down");
    EXPECT_EQ(focus(), "a");
    release("Right");
    wait(100);
    EXPECT_EQ(objTOUCHED, nullptr);
    key("Return");
    EXPECT_EQ(pressed, (std::vector<std::string>{"right", "a"}));
}

// A dialog record set up by hand as the dialog widget sets one up: modal, objDIALOG, its handler, a
// default button; its buttons are the test's own.
class Dialog : public ObjectSystem {
protected:
    // Objects of the page are created before this call and the dialog's buttons after the box.
    // Keep that order: the focus and removal checks rely on the buttons belonging to the dialog.
    void open(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
        init_object(&box, x, y, w, h, TypeDialog, OBJ_MODAL);
        objDIALOG = &box;
        GUI_HandleModalButtons(1);
        // Both buttons keep 2 pixels to the sides and the bottom of the box. For a box at 20, 10
        // of 80 by 40, ok starts at x 22 and cancel at x 78, and both cover y 39 to 47.
        names["ok"] = GUI_CreateButtonPlateText(&ok, x + 2, y + h - 11, 20, 9, nullptr, nullptr, press_named, "ok");
        names["cancel"] =
            GUI_CreateButtonPlateText(&cancel, x + w - 22, y + h - 11, 20, 9, nullptr, nullptr, press_named, "cancel");
        // Cancel is both the default button and the first focus, so the first Down wraps to ok.
        objModalButton = &cancel.header;
        GUI_SetSelected(&cancel.header);
    }
    GuiDialog dialog{};
    // Another name for the header inside the dialog record, not a second object.
    GuiObject &box = dialog.header;
    GuiButton ok{}, cancel{}, page1{}, page2{};
};

TEST_F(Dialog, ItsOwnObjectsOnlyTakeTheFocusAndItsButtonsTheKeys) {
    names["page1"] = GUI_CreateButtonPlateText(&page1, 0, 0, 20, 9, nullptr, nullptr, press_named, "page1");
    names["page2"] = GUI_CreateButtonPlateText(&page2, 0, 50, 20, 9, nullptr, nullptr, press_named, "page2");
    open(20, 10, 80, 40);
    EXPECT_EQ(GUI_IsModal(), &box);
    // From cancel, the last object, Down wraps to ok and not to page1, although page1 is older in
    // the list.
    key("Down");
    EXPECT_EQ(focus(), "ok");
    key("Down");
    EXPECT_EQ(focus(), "cancel");
    key("Up");
    EXPECT_EQ(focus(), "ok");
    key("Return");
    // The focus is on ok at this moment, yet Exit presses cancel, since it goes to objModalButton.
    key("Escape");  // the default button
    EXPECT_EQ(pressed, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(Dialog, WhileOpenOnlyItsObjectsAreRedrawnAndClosingRedrawsWhatItCovered) {
    // One rectangle lies wholly inside the dialog's box, the other starts at x 110, right of the
    // box's end at 100.
    GuiRect under{}, beside{};
    GuiLabel far_label{};
    LabelDesc filled{};
    filled.style = LABEL_STYLE_FILL;
    filled.fill_color = filled.outline_color = 1;
    GUI_CreateRect(&under, 30, 20, 10, 10, &filled);
    GUI_CreateRect(&beside, 110, 0, 10, 10, &filled);
    GUI_CreateLabelBox(&far_label, 0, 56, 20, 7, &desc, nullptr, nullptr, "1");
    GUI_CreateButtonPlateText(&page1, 0, 0, 20, 9, nullptr, nullptr, press_named, "page1");
    open(20, 10, 80, 40);
    GUI_DrawScreen();

    // Both objects are made dirty, but only ok belongs to the dialog. The other stays dirty until
    // the dialog is gone.
    _GUI_Redraw(&beside.header);
    _GUI_Redraw(&ok.header);
    mark_screen();
    refresh();
    EXPECT_EQ(drawn_in(beside.header.box), 0);
    EXPECT_GT(drawn_in(ok.header.box), 0);

    // Removing the box takes its buttons along and resets both dialog pointers. The record itself
    // is the fixture's, so its box can still be read below.
    GUI_RemoveObj(&box);
    EXPECT_EQ(objDIALOG, nullptr);
    EXPECT_EQ(objModalButton, nullptr);
    EXPECT_FALSE(ok.header.flags & OBJ_USED);
    EXPECT_FALSE(cancel.header.flags & OBJ_USED);
    EXPECT_EQ(FullRedraw, REDRAW_DIRTY);
    mark_screen();
    refresh();
    // The dialog's box is cleared and what lies under it drawn again, and every label; beside,
    // only the label and the object that was dirty all along.
    EXPECT_EQ(drawn_in(box.box), box.box.width * box.box.height);
    EXPECT_GT(drawn_in(far_label.header.box), 0);
    // The button lies outside the dialog's box and was not dirty, so it must stay untouched.
    EXPECT_EQ(drawn_in(page1.header.box), 0);
    GUI_RemoveObj(&beside.header);
    mark_screen();
    refresh();  // a removal redraws everything
    EXPECT_EQ(drawn(), HOST_LCD_WIDTH * HOST_LCD_HEIGHT);
}

class Refresh : public ObjectSystem {};

TEST_F(Refresh, AnUnchangedScreenDrawsNothingAndADirtyObjectOnlyItself) {
    GuiLabel one{}, two{};
    GUI_CreateLabelBox(&one, 0, 0, 20, 7, &desc, nullptr, nullptr, "1");
    GUI_CreateLabelBox(&two, 30, 0, 20, 7, &desc, nullptr, nullptr, "2");
    GUI_DrawScreen();
    mark_screen();
    refresh();
    EXPECT_EQ(drawn(), 0);
    // The refresh before drew nothing, so the mark is still whole and need not be set again.
    _GUI_Redraw(&two.header);
    refresh();
    // All 140 pixels of the box are repainted, background included.
    EXPECT_EQ(drawn_in(two.header.box), 20 * 7);
    EXPECT_EQ(drawn_in(two.header.box, false), 0);
}

TEST_F(Refresh, HidingClearsTheBoxAndShowingDrawsItAgain) {
    GuiRect r{};
    LabelDesc filled{};
    filled.style = LABEL_STYLE_FILL;
    filled.fill_color = filled.outline_color = 1;
    GUI_CreateRect(&r, 4, 4, 6, 6, &filled);
    GUI_DrawScreen();
    GUI_SetHidden(&r.header, 1);
    refresh();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, ScreenWith(0, 0, {}), "hidden_cleared"));
    // Hiding what is already hidden must not ask for another redraw.
    GUI_SetHidden(&r.header, 1);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&r.header));
    GUI_SetHidden(&r.header, 0);
    refresh();
    EXPECT_TRUE(ScreenMatches(screen(), 4, 4, {"######", "######", "######", "######", "######", "######"}, "shown_again"));
}

TEST_F(Refresh, RemovalsChooseTheRedraw) {
    GuiLabel one{}, two{}, three{};
    GUI_CreateLabelBox(&one, 0, 0, 20, 7, &desc, nullptr, nullptr, "1");
    GUI_CreateLabelBox(&two, 0, 10, 20, 7, &desc, nullptr, nullptr, "2");
    GUI_CreateLabelBox(&three, 0, 20, 20, 7, &desc, nullptr, nullptr, "3");
    refresh();
    // This removes two and what follows it in the list, so three goes as well and one becomes the
    // only object.
    GUI_RemoveHierObjects(&two.header);
    EXPECT_EQ(objHEAD, &one.header);
    EXPECT_EQ(one.header.next, nullptr);
    EXPECT_FALSE(three.header.flags & OBJ_USED);
    EXPECT_EQ(FullRedraw, REDRAW_UNLESS_DIALOG);
    // A refresh puts FullRedraw back to REDRAW_DIRTY, which lets the next check show that a
    // removal without effect leaves it alone.
    refresh();
    GUI_RemoveObj(&two.header);  // not in the list any more: nothing happens
    EXPECT_EQ(FullRedraw, REDRAW_DIRTY);
    GUI_RemoveObj(&one.header);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(FullRedraw, REDRAW_ALL);
}
}  // namespace

namespace {
using namespace orvane_test;

int rows_built;
GuiLabel garbage_rows[8];
int garbage_row(int absrow, int relrow, int y, void *) {
    rows_built++;
    // The remainder keeps the index within the eight records, whatever relrow the list passes.
    GUI_CreateLabelBox(&garbage_rows[relrow % 8], 0, static_cast<uint16_t>(y), 60, Display.metrics.line_height,
                       nullptr, nullptr, [](GuiObject *, int8_t, const void *) {}, absrow % 2 ? "12" : "A");
    return 1;
}
// The selector uses the tall font, which has glyphs for the digits but none for these letters, so
// the text mixes drawable and missing characters.
const char *garbage_value(GuiObject *, int8_t, void *) { return "ABCDEF0123456789ABCDEF0123456789"; }
const char *garbage_entry(uint8_t, void *) { return "0"; }

// A theme of absurd sizes, unknown fonts and words, and a font 255 pixels high: every kind of
// widget still draws and navigates within the screen (the sanitizer builds check the memory).
class GarbageTheme : public GuiTest {};

TEST_F(GarbageTheme, EveryWidgetDrawsAndNavigatesSanely) {
    // The font has to be on the card before theme() is called, because the theme refers to it by
    // name.
    FontBuilder tall(255);
    tall.range('0', '9');
    // Every glyph is a solid block 255 rows high; the digit 0 is one pixel wide and the digit 9
    // ten.
    for (int i = 0; i < 10; i++) tall.glyph(std::vector<std::string>(255, std::string(static_cast<size_t>(i + 1), '#')));
    card.write("media/tall.fon", tall.bytes());
    theme("[general]\nheader_height=255\nline_height=255\nline_space=255\n"
          "[font:default]\nfont=nosuch\nfont_color=zz\nbox_type=sideways\n"
          "[font:textsel]\nfont=tall\nbox_type=inverted\n"
          "[font:nonsense]\nfont=tall\n"
          "[listbox]\nfont=tall\n[select]\nwidth=300\n");
    static GuiLabel header;
    static GuiTextSelect selector;
    static GuiButton button;
    static GuiScrollable list;
    static GuiListbox box;
    static GuiRect rect;
    static GuiImage image;
    const DisplayMetrics &m = Display.metrics;
    GUI_CreateLabelBox(&header, 0, 0, 128, m.header_height, &Display.label[LABEL_TITLE], nullptr, nullptr, "0123");
    // From here on widgets start beyond the lower edge, reach over the right one or have huge
    // sizes.
    GUI_CreateTextSelectPlate(&selector, 100, 250, 200, m.line_height, &Display.label[LABEL_TEXTSEL], nullptr,
                              garbage_value, nullptr);
    GUI_CreateButton(&button, 120, 60, BUTTON_TYPE_PLATE, nullptr, nullptr, nullptr);
    GUI_CreateScrollable(&list, 0, m.header_height, 128, 64, m.line_space, 30, garbage_row, nullptr, nullptr, nullptr);
    GUI_CreateListBoxPlateText(&box, 70, 10, 50, 50, 20, 7, nullptr, LISTBOX_KEYS_LEFTRIGHT, garbage_entry, nullptr,
                               nullptr, nullptr);
    // 65535 is the largest 16-bit value, so the sum of position and size, 131070, no longer fits
    // in 16 bits.
    GUI_CreateRect(&rect, 65535, 65535, 65535, 65535, &Display.label[LABEL_BIGBOX]);
    GUI_CreateImageOffset(&image, 0, 0, 65535, 65535, 65535, 65535, "media/none.bmp", nullptr, nullptr);
    GUI_DrawScreen();
    EXPECT_GT(rows_built, 0);
    // A line is 255 high and the list only 64, yet it has to count at least one visible row.
    EXPECT_GE(GUI_ScrollableVisibleRows(&list), 1);
    EXPECT_GE(box.entries_per_page, 1);
    for (const char *k : {"Down", "Down", "Right", "Left", "Up", "Return", "Down", "Right"}) key(k);
    key("Right", 800);
    GUI_RedrawAllObjects();
    refresh();
    GUI_RemoveAllObjects();
    refresh();
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, ScreenWith(0, 0, {}), "garbage_theme_cleared"));
}
}  // namespace
