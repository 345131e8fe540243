// Saves that fail (a full card, a failing sync or rename): the old file stays intact, the pilot is
// told, nothing is left behind, and the next save succeeds.
#include <dirent.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "card/card_files.h"
#include "config/model.h"
#include "config/tx.h"
#include "host/headless.h"
#include "support/model_files.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::CardTest;
using orvane_test::Sim;

std::string bundled(const char *relative) {
    const std::vector<uint8_t> bytes = card_test::ReadBytes(relative);
    return std::string(bytes.begin(), bytes.end());
}

// Names of the files in folder that a save left behind.
std::string leftovers(const std::string &folder) {
    std::string found;
    if (DIR *d = opendir(folder.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::string(e->d_name).find(".saving-") != std::string::npos) found += std::string(e->d_name) + " ";
        closedir(d);
    }
    return found;
}

struct SavedFile {
    const char *name;
    const char *path;
    std::string content;          // the file before the save
    std::function<void()> change;  // a change that makes the save write
    const char *changed_line;      // what the saved file holds after the change
    std::function<void()> save;
};

class FailedSave : public CardTest {
protected:
    // Loads the file's content, changes the record, and saves with the fault armed; returns
    // whether the save went through.
    bool save_with_fault(const SavedFile &f, FsFault step, unsigned n) {
        card.write(f.path, f.content);
        CONFIG_LoadTx();
        CONFIG_ReadModel(1);
        f.change();
        reports.clear();
        SIM_FailCardWrite(step, n);
        f.save();
        SIM_FailCardWrite(FS_FAULT_NONE);
        return card.read(f.path).find(f.changed_line) != std::string::npos;
    }
    // After a failed save: the old file as it was, the failure reported, no temporary file, and
    // the next save writes the change.
    void expect_failed_then_saved(const SavedFile &f) {
        EXPECT_TRUE(card.read(f.path) == f.content) << "the old file is intact";
        EXPECT_TRUE(reports.has({"Cannot save", f.path, "card full"})) << reports;
        EXPECT_EQ(leftovers(card.path()) + leftovers(card.file("models")), "");
        f.save();
        EXPECT_NE(card.read(f.path).find(f.changed_line), std::string::npos) << "the next save succeeds";
    }
};

TEST_F(FailedSave, EveryStepKeepsTheOldFileAndIsReported) {
    const SavedFile files[] = {
        {"model", "models/model1.ini", bundled("models/model2.ini"), [] { Model.fixed_id = 4242; }, "\nfixed_id=4242\n",
         [] { CONFIG_SaveModelIfNeeded(); }},
        {"tx.ini", "tx.ini", bundled("tx.ini"), [] { Transmitter.volume = 4; }, "\nvolume=4\n", [] { CONFIG_SaveTxIfNeeded(); }},
    };
    for (const SavedFile &f : files) {
        for (FsFault step : {FS_FAULT_CREATE, FS_FAULT_SYNC, FS_FAULT_RENAME}) {
            SCOPED_TRACE(std::string(f.name) + ", step " + std::to_string(step));
            ASSERT_FALSE(save_with_fault(f, step, 1));
            expect_failed_then_saved(f);
        }
        // Each block of the file in turn, until the file has fewer blocks than the fault waits for.
        unsigned n = 1;
        for (; n < 100; n++) {
            SCOPED_TRACE(std::string(f.name) + ", block " + std::to_string(n));
            if (save_with_fault(f, FS_FAULT_WRITE, n)) break;
            expect_failed_then_saved(f);
        }
        EXPECT_GE(n, 3u) << f.name << ": the file spans several blocks";
    }
}

// A full card at power-off: the pilot is told and asked; Cancel keeps the transmitter on, Ok
// switches off without the trim change, and the old model stays as it was.
TEST(FullCard, PowerOffAsksAndKeepsTheOldModel) {
    Card card;
    card.write("models/model1.ini", orvane_test::STICKS_MODEL);
    Sim sim(card.path());
    sim.wait(1000);
    sim.key("Shift+R");  // trim 1 up one step
    SIM_FailCardWrite(FS_FAULT_WRITE, 1);
    sim.key("\\");
    sim.wait(300);
    EXPECT_FALSE(sim.ended());
    EXPECT_TRUE(sim.reports().has({"Cannot save models/model1.ini: card full"})) << sim.reports();
    sim.key("Return");  // Cancel
    sim.wait(1000);
    EXPECT_FALSE(sim.ended());
    SIM_FailCardWrite(FS_FAULT_WRITE, 1);
    sim.key("\\");
    sim.wait(300);
    sim.key("Up");  // Ok
    sim.wait(100);
    sim.key("Return");
    ASSERT_TRUE(sim.run_until_exit(2000));
    EXPECT_EQ(card.read("models/model1.ini"), orvane_test::STICKS_MODEL);
    EXPECT_EQ(leftovers(card.file("models")), "");
}

// The window's close box on a full card: "Save & Exit" then Cancel keeps the program running
// with the change still in memory; a second close with "Exit" ends it without the change.
TEST(FullCard, CloseBoxAsksAgainWhenTheSaveFails) {
    Card card;
    card.write("models/model1.ini", orvane_test::STICKS_MODEL);
    Sim sim(card.path());
    sim.wait(1000);
    sim.key("Shift+R");  // trim 1 up one step
    SIM_FailCardWrite(FS_FAULT_WRITE, 1);
    SIM_CloseWindow(0, 1);  // Save & Exit, then Cancel
    sim.wait(300);
    EXPECT_FALSE(sim.ended());
    EXPECT_TRUE(CONFIG_IsModelChanged());
    SIM_FailCardWrite(FS_FAULT_WRITE, 1);
    SIM_CloseWindow(0, 0);  // Save & Exit, then Exit anyway
    ASSERT_TRUE(sim.run_until_exit(1000));
    EXPECT_EQ(card.read("models/model1.ini"), orvane_test::STICKS_MODEL);
    EXPECT_EQ(leftovers(card.file("models")), "");
}

}  // namespace
