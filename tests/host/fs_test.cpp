// The card's folder listings and the write-then-rename helper every file writer uses.
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/fs.h"
#include "support/sim.h"

namespace {

using orvane_test::CardTest;

using Fs = CardTest;

// Reads a whole folder through the listing state that the FS calls keep between them, so one
// listing has to be closed before another is opened. A folder that cannot be opened gives an empty
// vector, while one that opens gives at least "." and "..".
std::vector<std::string> listing(const char *path) {
    std::vector<std::string> names;
    if (!FS_OpenDir(path)) return names;
    // Twelve characters and the terminating zero.
    char name[13];
    while (FS_ReadDir(name)) names.push_back(name);
    FS_CloseDir();
    return names;
}

TEST_F(Fs, ListingIsInNameOrderWithNamesCutTo12) {
    for (const char *f : {"b.ini", "a.ini", "averyveryverylongname.ini", "A.ini", "_x"}) card.write(std::string("d/") + f, "");
    // The order is by byte value: '.' (0x2e), 'A' (0x41), '_' (0x5f), 'a' (0x61). So "_x" falls
    // between the capitals and the small letters, and "a.ini" comes before "averyveryver" because
    // '.' is less than 'v'.
    const std::vector<std::string> want = {".", "..", "A.ini", "_x", "a.ini", "averyveryver", "b.ini"};
    EXPECT_EQ(listing("d"), want);
    // A second listing starts again from the first name.
    EXPECT_EQ(listing("d"), want);
    char name[13];
    EXPECT_EQ(FS_ReadDir(name), 0) << "no listing is open";
    EXPECT_EQ(FS_OpenDir("nosuch"), 0);
}

TEST_F(Fs, OpensOnlyRegularFiles) {
    card.write("plain.ini", "a=1\n");
    card.write("folder/x", "");
    // An ordinary blocking open of a pipe for reading waits for a writer, so if FS_Open tried that
    // here the test would hang instead of failing.
    ASSERT_EQ(mkfifo("fifo.ini", 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.ini"), 0);
    ASSERT_EQ(symlink("plain.ini", "link.ini"), 0);
    for (const char *mode : {"rb", "r+b"}) {
        SCOPED_TRACE(mode);
        for (const char *name : {"plain.ini", "link.ini"}) {
            FILE *f = FS_Open(name, mode);
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(fgetc(f), 'a');
            fclose(f);
        }
        for (const char *name : {"fifo.ini", "zero.ini", "folder", "missing.ini"}) EXPECT_EQ(FS_Open(name, mode), nullptr) << name;
    }
    // Each refused name is reported once, however often it is asked for; a missing file is no news.
    for (const char *name : {"fifo.ini", "zero.ini", "folder"}) {
        int times = 0;
        // Both modes asked for each name, so a count of 1 shows that the second refusal was
        // silent.
        for (const std::string &line : reports.all()) times += line == std::string(name) + " is not a regular file: ignored";
        EXPECT_EQ(times, 1) << name << "\n" << reports;
    }
    // Three refused names make three reports; a fourth would mean that missing.ini was reported
    // too.
    EXPECT_EQ(reports.all().size(), 3u) << reports;
    // Existence is a wider question than opening: the pipe and the device link exist although
    // FS_Open refuses them.
    EXPECT_EQ(FS_Exists("fifo.ini"), 1);
    EXPECT_EQ(FS_Exists("zero.ini"), 1);
    EXPECT_EQ(FS_Exists("missing.ini"), 0);
}

// ASSERT_NE needs a function returning void and leaves just this helper, so the calling test runs
// on after a failed open.
void write_file(const char *path, const char *text) {
    FILE *f = FS_OpenForWrite(path);
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    EXPECT_EQ(FS_CommitWrite(f), 1);
}

TEST_F(Fs, CommitReplacesTheFileAndKeepsItsMode) {
    write_file("new.ini", "first\n");
    EXPECT_EQ(card.read("new.ini"), "first\n");
    struct stat st;
    ASSERT_EQ(stat("new.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // 0600 differs from the 0644 a new file got above, so the check below shows that the mode
    // comes from the file being replaced.
    ASSERT_EQ(chmod("new.ini", 0600), 0);
    write_file("new.ini", "second\n");
    EXPECT_EQ(card.read("new.ini"), "second\n");
    ASSERT_EQ(stat("new.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(listing("."), (std::vector<std::string>{".", "..", "new.ini"}));
}

TEST_F(Fs, FailuresLeaveTheOldContent) {
    card.write("old.ini", "old\n");
    card.write("folder/inside", "x");
    card.write("plain", "x");

    FILE *f = FS_OpenForWrite("old.ini");
    ASSERT_NE(f, nullptr);
    fputs("half", f);
    FS_AbortWrite(f);
    EXPECT_EQ(card.read("old.ini"), "old\n");

    EXPECT_EQ(FS_OpenForWrite("plain/file.ini"), nullptr) << "a folder that is a file";
    EXPECT_EQ(FS_OpenForWrite("nosuch/file.ini"), nullptr) << "a missing folder";
    EXPECT_EQ(FS_OpenForWrite(std::string(300, 'x').c_str()), nullptr) << "a path too long to keep";

    // The rename cannot replace a folder that holds files.
    f = FS_OpenForWrite("folder");
    // Opening succeeds although the target is a folder; the conflict comes up at the rename, so
    // callers must check the result of FS_CommitWrite as well.
    ASSERT_NE(f, nullptr);
    fputs("new", f);
    EXPECT_EQ(FS_CommitWrite(f), 0);
    EXPECT_EQ(card.read("folder/inside"), "x");

    // No temporary file is left by the aborted write, the refused opens or the failed commit.
    EXPECT_EQ(listing("."), (std::vector<std::string>{".", "..", "folder", "old.ini", "plain"}));
    EXPECT_EQ(FS_CommitWrite(stdout), 0) << "not a stream of the helper";
}

TEST_F(Fs, PendingWritesAreLimited) {
    FILE *open[FS_MAX_PENDING_WRITES];
    for (int i = 0; i < FS_MAX_PENDING_WRITES; i++) {
        open[i] = FS_OpenForWrite(("f" + std::to_string(i)).c_str());
        ASSERT_NE(open[i], nullptr);
    }
    // Every slot is taken, so one more open is refused until a commit gives a slot back.
    EXPECT_EQ(FS_OpenForWrite("more"), nullptr);
    EXPECT_EQ(FS_CommitWrite(open[0]), 1);
    FILE *again = FS_OpenForWrite("more");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FS_CommitWrite(again), 1);
    for (int i = 1; i < FS_MAX_PENDING_WRITES; i++) EXPECT_EQ(FS_CommitWrite(open[i]), 1);
    // The names f0 to f3 tie this expectation to a limit of four; another FS_MAX_PENDING_WRITES
    // needs another list.
    EXPECT_EQ(listing("."), (std::vector<std::string>{".", "..", "f0", "f1", "f2", "f3", "more"}));
}

// A save cut short (the process killed between writing and renaming) leaves its temporary file;
// the next start removes it, and only files of the writer's own pattern.
TEST(StaleTemporaryFiles, GoAtTheNextStart) {
    orvane_test::Card card;
    card.write("models/model1.ini", "name=Kept\n");
    // The pattern is ".saving-" and exactly six letters or digits at the end of the name, in the
    // card's top folder or one folder down.
    const char *stale[] = {"models/model1.ini.saving-AbC123", "tx.ini.saving-x1y2z3", "template/t.ini.saving-000000"};
    // Each name misses the pattern in one way: another ending, three or seven characters instead
    // of six, an underscore among them, no "saving-", or a place two folders down.
    const char *others[] = {
        "models/model1.ini.bad",          "models/model1.ini.backup",     "models/model1.ini.saving-abc",
        "models/model1.ini.saving-abcdefg", "models/model1.ini.saving-ab_cd1", "models/model1.ini.Ab3dEf",
        "a/b/deeper.ini.saving-AbC123",
    };
    for (const char *f : stale) card.write(f, "half a model");
    for (const char *f : others) card.write(f, "the pilot's");
    card.write("x.saving-abcdef/inside", "a folder of that pattern stays");
    {
        // The inner block ends the run before the files are checked.
        orvane_test::Sim sim(card.path());
        sim.wait(500);
    }
    for (const char *f : stale) EXPECT_FALSE(card.exists(f)) << f;
    for (const char *f : others) EXPECT_TRUE(card.exists(f)) << f;
    EXPECT_TRUE(card.exists("x.saving-abcdef/inside"));
    EXPECT_EQ(card.read("models/model1.ini"), "name=Kept\n");
}

TEST_F(Fs, ASaveCutShortLeavesNothingAfterTheNextStart) {
    card.write("models/model1.ini", "name=Old\n");
    // A process that dies in the middle of its save: the stream is never committed.
    const pid_t child = fork();
    if (child == 0) {
        FILE *f = FS_OpenForWrite("models/model1.ini");
        // _exit skips the exit handlers and destructors the child inherited from the test process,
        // which could otherwise act on the parent's card.
        if (!f) _exit(1);
        fputs("name=New\n", f);
        // _exit does not flush stdio, so without this the temporary file would stay empty.
        fflush(f);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    // ".", "..", model1.ini and the temporary file. They are counted because listing cuts the
    // temporary name to 12 characters.
    EXPECT_EQ(listing("models").size(), 4u) << "the temporary file is there";
    orvane_test::Sim sim(card.path());
    sim.wait(500);
    // A full path, so that the check does not depend on the working directory while the run is
    // alive.
    EXPECT_EQ(listing(card.file("models").c_str()), (std::vector<std::string>{".", "..", "model1.ini"}));
    EXPECT_EQ(card.read("models/model1.ini"), "name=Old\n");
}

}  // namespace
