// Card files that do not read cleanly (damaged, from another program, empty): the firmware tells
// the pilot, and before it replaces such a file it keeps it beside itself as "<name>.bad", once.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/tx.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

std::string random_bytes(size_t n, uint32_t seed) {
    std::string s;
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        s += static_cast<char>(seed >> 24);
    }
    return s;
}

// Runs the firmware over the card until it is switched off; returns what it reported.
orvane_test::Reports run_and_power_off(const Card &card) {
    Sim sim(card.path());
    sim.wait(1000);
    EXPECT_TRUE(sim.switch_off());
    return sim.reports();
}

TEST(DamagedModel, IsKeptBesideItselfBeforeItIsReplaced) {
    struct Case {
        const char *name;
        std::string content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"4 KB of random bytes", random_bytes(4096, 1)},
        {"10 MB of random bytes", random_bytes(10 << 20, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        card.write("models/model1.ini", c.content);
        const orvane_test::Reports reports = run_and_power_off(card);
        ASSERT_TRUE(card.exists("models/model1.ini.bad")) << reports;
        EXPECT_TRUE(card.read("models/model1.ini.bad") == c.content) << "the original bytes are kept";
        EXPECT_TRUE(reports.has({"models/model1.ini", "did not read cleanly"})) << reports;
        EXPECT_TRUE(reports.has({"Saved models/model1.ini", "models/model1.ini.bad"})) << reports;
        // What replaced it is a model the firmware reads cleanly, and it is left alone from now on.
        const std::string saved = card.read("models/model1.ini");
        EXPECT_NE(saved.find("name="), std::string::npos) << saved;
        const orvane_test::Reports again = run_and_power_off(card);
        EXPECT_TRUE(again.all().empty()) << again;
        EXPECT_EQ(card.read("models/model1.ini"), saved);
    }
}

TEST(DamagedModel, AFileOfANewerProgramStaysUntilTheModelChanges) {
    Card card;
    const std::string newer = "name=Newer\nmixermode=Advanced\n[radio]\nprotocol=None\nwarp_drive=on\n";
    card.write("models/model1.ini", newer);
    const orvane_test::Reports reports = run_and_power_off(card);
    EXPECT_TRUE(reports.has({"models/model1.ini", "did not read cleanly (line 5)"})) << reports;
    EXPECT_EQ(card.read("models/model1.ini"), newer) << "unchanged, so not written";
    EXPECT_FALSE(card.exists("models/model1.ini.bad"));

    Sim sim(card.path());
    sim.wait(1000);
    Model.fixed_id = 77;
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit(2000));
    EXPECT_EQ(card.read("models/model1.ini.bad"), newer);
    EXPECT_NE(card.read("models/model1.ini").find("fixed_id=77\n"), std::string::npos);
    EXPECT_TRUE(sim.reports().has({"Saved models/model1.ini", "models/model1.ini.bad"})) << sim.reports();
}

TEST(DamagedModel, AnEarlierBackupIsNeverOverwritten) {
    Card card;
    card.write("models/model1.ini", "first damage\n");
    run_and_power_off(card);
    ASSERT_EQ(card.read("models/model1.ini.bad"), "first damage\n");

    // A second damage is not saved over while the first backup waits to be looked at.
    card.write("models/model1.ini", "second damage\n");
    const orvane_test::Reports reports = run_and_power_off(card);
    EXPECT_EQ(card.read("models/model1.ini.bad"), "first damage\n");
    EXPECT_EQ(card.read("models/model1.ini"), "second damage\n");
    EXPECT_TRUE(reports.has({"Cannot save models/model1.ini", "model1.ini.bad"})) << reports;

    // Once the pilot has dealt with the backup, the next save keeps the second damage.
    ASSERT_EQ(remove(card.file("models/model1.ini.bad").c_str()), 0);
    run_and_power_off(card);
    EXPECT_EQ(card.read("models/model1.ini.bad"), "second damage\n");
}

TEST(DamagedModel, TheSameBytesNeedNoSecondBackup) {
    Card card;
    card.write("models/model1.ini", "damage\n");
    card.write("models/model1.ini.bad", "damage\n");
    const orvane_test::Reports reports = run_and_power_off(card);
    EXPECT_EQ(card.read("models/model1.ini.bad"), "damage\n");
    EXPECT_NE(card.read("models/model1.ini").find("name=Model1\n"), std::string::npos);
    EXPECT_FALSE(reports.has({"Cannot save"})) << reports;
}

TEST(DamagedModel, AModelWithoutANameLineIsWrittenAsBefore) {
    Card card;
    const std::string nameless = "mixermode=Advanced\n[radio]\nprotocol=None\n";
    card.write("models/model1.ini", nameless);
    const orvane_test::Reports reports = run_and_power_off(card);
    EXPECT_FALSE(card.exists("models/model1.ini.bad"));
    EXPECT_TRUE(reports.all().empty()) << reports;
    EXPECT_EQ(card.read("models/model1.ini").rfind("name=Model1\n", 0), 0u);
}

TEST(DamagedTxIni, IsKeptBesideItselfWhenTheSettingsChange) {
    Card card;
    const std::string damaged = "volume=3\n" + random_bytes(3000, 3);
    card.write("tx.ini", damaged);
    card.make_dir("models");  // the model is saved too at power-off
    Sim sim(card.path());
    sim.wait(1000);
    EXPECT_TRUE(sim.reports().has({"tx.ini", "did not read cleanly"})) << sim.reports();
    Transmitter.volume = 7;
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit(2000));
    EXPECT_TRUE(card.read("tx.ini.bad") == damaged);
    EXPECT_NE(card.read("tx.ini").find("volume=7\n"), std::string::npos);
}

// A FIFO or a device where a card file should be: nothing waits on it or reads it for ever.
TEST(SpecialFiles, AreTreatedAsMissingAndReported) {
    struct Case {
        const char *name;
        const char *file;
        bool fifo;  // else a link to the endless /dev/zero
    };
    const Case cases[] = {
        {"tx.ini is a FIFO", "tx.ini", true},
        {"hardware.ini is /dev/zero", "hardware.ini", false},
        {"the model is a FIFO", "models/model1.ini", true},
        {"the model is /dev/zero", "models/model1.ini", false},
        {"the theme is /dev/zero", "media/config.ini", false},
        {"the tunes are a FIFO", "media/sound.ini", true},
        {"the default font is /dev/zero", "media/5x8p.fon", false},
        {"the layout is a FIFO", "layout/default.ini", true},
        {"the language is /dev/zero", "language/lang1.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        card.copy_bundled_card();
        card.write("models/model1.ini", "name=Plain\n");  // a model without a layout of its own
        card.write("tx.ini", "language=1\n");
        card.write("language/lang1.txt", "");
        const std::string path = card.file(c.file);
        remove(path.c_str());
        ASSERT_EQ(c.fifo ? mkfifo(path.c_str(), 0644) : symlink("/dev/zero", path.c_str()), 0);
        Sim sim(card.path());
        sim.wait(2000);
        EXPECT_TRUE(sim.reports().has({c.file, "is not a regular file"})) << sim.reports();
        sim.press("\\");
        ASSERT_TRUE(sim.run_until_exit(2000));
        EXPECT_EQ(sim.exit_code(), 0);
        struct stat st;
        // Whatever was there is still there, under its own name or (when the file was replaced) as
        // its backup.
        const bool replaced = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        const std::string kept = replaced ? path + ".bad" : path;
        ASSERT_EQ(lstat(kept.c_str(), &st), 0);
        EXPECT_TRUE(c.fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
    }
}

}  // namespace
