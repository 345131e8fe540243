// The data-log page on the whole firmware: the rows each family lists, sources chosen by keys
// and found in the next block of datalog.bin, the selection refused while logging, All and None,
// the rate, the reset and the room left.
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "gui/scrollable.h"
#include "pages/pages.h"
#include "support/model_files.h"
#include "support/page_rig.h"
#include "telemetry/datalog.h"

namespace {
using namespace orvane_test;

// The file's own size is the room for the log, and a file filled with zeros is an empty log: the
// page then shows 4096 bytes left.
constexpr size_t LOG_SIZE = 4096;

// Keeps blank lines as empty strings, since blocks() needs them as separators. A newline at the
// very end adds no extra line.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class DatalogPage : public PageTest {
protected:
    // With an empty log file of LOG_SIZE bytes, or none.
    void boot_log(const std::string &model, bool with_log = true) {
        if (with_log) write("datalog.bin", std::string(LOG_SIZE, '\0'));
        boot_model(model);
    }
    void open() {
        ASSERT_EQ(PAGE_ChangeByID(PAGEID_DATALOG, -1), 1);
        wait(100);
    }
    // Down until the focused row's label (the text before the focused control) is name.
    void down_to(const std::string &name) {
        // 200 steps are more than the longest list here (134 rows), so one call can go right
        // round; a name that is not there ends in the assertion instead of an endless loop.
        for (int i = 0; i < 200 && row_label() != name; i++) key("Down");
        ASSERT_EQ(row_label(), name);
    }
    // Walks the rows in list order and remembers the last label before the focused control. A
    // focus outside the rows also gives an empty string, like the Reset row, so an empty result
    // alone does not prove that the focus is on Reset.
    static std::string row_label() {
        // A row's label comes just before its control in the rows' list.
        std::string previous;
        for (GuiObject *o = list()->rows; o; o = o->next) {
            if (o == objSELECTED) return previous;
            if (o->type == TypeLabel) previous = label_text(o);
        }
        return "";
    }
    static std::string label_text(GuiObject *o) {
        GuiLabel *l = reinterpret_cast<GuiLabel *>(o);
        // A label has either a callback that makes its text or the text itself as data; the
        // callback goes first, because data is then its argument.
        const char *t = l->string_cb ? l->string_cb(o, l->data) : static_cast<const char *>(l->data);
        return t ? t : "";
    }
    static GuiScrollable *list() {
        for (GuiObject *o = objHEAD; o; o = o->next)
            if (o->type == TypeScrollable) return reinterpret_cast<GuiScrollable *>(o);
        return nullptr;
    }
    // The blocks of the log as the reader prints them: each its names, then its samples.
    std::vector<std::vector<std::string>> blocks() {
        const RunResult r = RunDatalogReader({card.file("datalog.bin")});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // Starts with one open block; a blank line opens the next. Names, sample, blank, names,
        // sample gives two blocks of two lines. An empty log leaves the first block empty, and it
        // is dropped below so that the result is empty too.
        std::vector<std::vector<std::string>> out(1);
        for (const std::string &line : lines(r.out)) {
            if (line.empty())
                out.emplace_back();
            else
                out.back().push_back(line);
        }
        if (out.back().empty()) out.pop_back();
        return out;
    }
};

TEST_F(DatalogPage, ListsTheTimersTheFamilysValuesTheInputsAndTheGps) {
    struct Case {
        const char *name;
        const char *model;
        int rows;
        const char *last_telemetry;  // the row before the first input
    };
    // The lists differ by the telemetry rows alone: 134 - 85 = 49 = 58 - 9. That is why the same
    // 64 steps lead from the GPS rows to the first input in both cases.
    const Case cases[] = {
        {"DEVO, 9 values", DEVO_TELEMETRY_MODEL, 85, "TelemRPM2"},
        {"DSM, 58 values", DSM_TELEMETRY_MODEL, 134, "ESC.PWR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boot_log(c.model);
        open();
        ASSERT_NE(list(), nullptr);
        EXPECT_EQ(list()->item_count, c.rows);
        EXPECT_EQ(row_label(), "Enable");
        key("Up");  // round to the last row
        EXPECT_EQ(row_label(), "GPS Time");
        key("Up");
        key("Up");
        key("Up");
        EXPECT_EQ(row_label(), "GPS Coords");
        for (int i = 0; i < 64; i++) key("Up");
        EXPECT_EQ(row_label(), "AIL") << "the first input";
        key("Up");
        EXPECT_EQ(row_label(), c.last_telemetry);
    }
}

TEST_F(DatalogPage, ChosenSourcesAreInTheNextBlockOfTheLog) {
    boot_log(DEVO_TELEMETRY_MODEL);
    open_from_menu("Model menu", "Datalog");
    ASSERT_EQ(PAGE_GetID(), PAGEID_DATALOG);
    EXPECT_TRUE(ShowsScreen("datalog_first_entry"));
    down_to("Select");
    key("Return");  // None: the set emptied
    for (uint8_t byte : Model.datalog.source) ASSERT_EQ(byte, 0);
    down_to("Timer1");
    key("Return");
    EXPECT_EQ(FocusedText(), "On");
    down_to("TelemV1");
    key("Return");
    down_to("Ch1");
    key("Return");
    EXPECT_TRUE(ShowsScreen("datalog_ch1_on"));

    // The switch, by moving it; the rate up to 5 s.
    for (int i = 0; i < 120 && row_label() != "Enable"; i++) key("Up");
    ASSERT_EQ(row_label(), "Enable");
    // With the Enable row focused, moving a switch selects it. It also leaves HOLD1 on, so logging
    // may start from here; the sources had to be chosen before, as they cannot change while
    // logging.
    key("z");
    EXPECT_EQ(FocusedText(), "HOLD1");
    key("Down");
    key("Down");
    key("Right");
    EXPECT_EQ(FocusedText(), "5 sec");
    wait(21000);

    const auto b = blocks();
    ASSERT_FALSE(b.empty());
    ASSERT_GE(b.back().size(), 4u) << "names and samples, once in 5 s";
    EXPECT_EQ(b.back()[0], "Timer1,TelemV1,Ch1");
    // The names and at most five samples: 21 s hold four intervals of 5 s.
    EXPECT_LE(b.back().size(), 6u);
    EXPECT_TRUE(DATALOG_IsSelected(Model.datalog.source, DLOG_CHANNEL_FIRST));
}

TEST_F(DatalogPage, SelectionIsRefusedWhileLogging) {
    boot_log(std::string(DEVO_TELEMETRY_MODEL) + "[datalog]\nswitch=HOLD1\nsource=Timer1\n");
    key("z");  // HOLD1 on
    open();
    uint8_t before[DATALOG_SOURCE_BYTES];
    memcpy(before, Model.datalog.source, sizeof before);
    down_to("Select");
    key("Right");  // All
    key("Return");
    down_to("Timer2");
    key("Return");
    EXPECT_EQ(FocusedText(), "Off");
    EXPECT_EQ(memcmp(before, Model.datalog.source, sizeof before), 0);
    key("z");  // off: now it is taken
    // The focus is still on Timer2, so the same press that was refused above now takes effect.
    key("Return");
    EXPECT_EQ(FocusedText(), "On");
}

TEST_F(DatalogPage, AllSetsEveryBitAndNoneClearsThem) {
    boot_log(DEVO_TELEMETRY_MODEL);
    open();
    down_to("Select");
    key("Right");
    EXPECT_EQ(FocusedText(), "All");
    key("Return");
    for (uint8_t byte : Model.datalog.source) EXPECT_EQ(byte, 0xff) << "the bits past the last source too";
    down_to("Timer1");
    EXPECT_EQ(FocusedText(), "On") << "the buttons in view show the change";
    key("Up");
    key("Left");
    key("Return");
    for (uint8_t byte : Model.datalog.source) EXPECT_EQ(byte, 0);
    key("Down");
    EXPECT_EQ(FocusedText(), "Off");
}

TEST_F(DatalogPage, NewSelectionBeginsABlockFourSecondsOnRateChangesDoNot) {
    boot_log(std::string(DEVO_TELEMETRY_MODEL) + "[datalog]\nswitch=HOLD1\nsource=Timer1\n");
    key("z");
    wait(3000);
    ASSERT_EQ(blocks().size(), 1u);
    // This count includes the line of names: about 3 s at one sample a second make it at least
    // three. Two more are due in the 11 s at 5 s that follow.
    const size_t samples = blocks().back().size();
    ASSERT_GE(samples, 3u);

    // The rate, while logging: the same block goes on.
    open();
    down_to("Rate");
    key("Right");
    wait(11000);
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_GE(blocks().back().size(), samples + 2);

    // A source turned on: switch off, choose, switch on.
    key("z");
    down_to("Timer2");
    key("Return");
    // Taken before the switch goes back on, so the time measured runs from the choice, and the
    // loop below gives up after 10 s if no second block comes.
    const uint32_t chosen = sim->now();
    key("z");
    while (blocks().size() < 2 && sim->now() - chosen < 10000) wait(100);
    ASSERT_EQ(blocks().size(), 2u);
    EXPECT_GE(sim->now() - chosen, 4000u) << "the new block's first sample waits 4 s";
    EXPECT_EQ(blocks().back()[0], "Timer1,Timer2");
}

TEST_F(DatalogPage, ResetEmptiesTheLogAndTheRoomIsShownAtMostEveryFiveSeconds) {
    boot_log(std::string(DEVO_TELEMETRY_MODEL) + "[datalog]\nswitch=HOLD1\nsource=Timer1\n");
    open();
    EXPECT_EQ(ScreenTexts().at(0), std::to_string(LOG_SIZE) + " bytes left");
    key("z");
    wait(1500);
    ASSERT_LT(DATALOG_Remaining(), LOG_SIZE) << "logging";
    std::vector<std::string> shown;
    for (int i = 0; i < 120; i++) {
        wait(100);
        // Records a text only when it differs from the last. In 12 s a display renewed every 5 s
        // can change three times at most, which with the first text makes four.
        if (shown.empty() || shown.back() != ScreenTexts().at(0)) shown.push_back(ScreenTexts().at(0));
    }
    EXPECT_GE(shown.size(), 2u);
    EXPECT_LE(shown.size(), 4u) << "once in 5 s, though a sample comes every second";

    key("z");  // off
    down_to("");  // the Reset button's row
    ASSERT_EQ(FocusedText(), "Reset");
    key("Return");
    EXPECT_EQ(DATALOG_Remaining(), LOG_SIZE);
    EXPECT_EQ(ScreenTexts().at(0), std::to_string(LOG_SIZE) + " bytes left");
    EXPECT_EQ(card.read("datalog.bin"), std::string(LOG_SIZE, '\0'));
}

TEST_F(DatalogPage, WithoutALogFileResetDoesNothing) {
    boot_log(DEVO_TELEMETRY_MODEL, false);
    open();
    EXPECT_TRUE(ShowsScreen("datalog_no_log"));
    down_to("");
    key("Return");
    EXPECT_EQ(ScreenTexts().at(0), "0 bytes left");
    // Reset must not create the file.
    EXPECT_FALSE(card.exists("datalog.bin"));
}

TEST_F(DatalogPage, ComesBackToTheRowItWasLeftOn) {
    boot_log(DEVO_TELEMETRY_MODEL);
    open();
    down_to("TelemV2");
    key("Escape");
    open();
    EXPECT_EQ(row_label(), "TelemV2");
}

}  // namespace
