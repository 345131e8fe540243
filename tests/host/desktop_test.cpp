// The window program's command line, its help text, and where it finds its memory card.
#include "host/desktop.h"

#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/host.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;

// What a FILE-writing function writes, as text.
template <typename F>
std::string captured(F write) {
    char *buf = nullptr;
    size_t size = 0;
    // open_memstream allocates the buffer itself and sets buf and size when the stream is flushed
    // or closed. So fclose must come before they are read, and the buffer is ours to free.
    FILE *f = open_memstream(&buf, &size);
    write(f);
    fclose(f);
    std::string s(buf, size);
    free(buf);
    return s;
}

TEST(DesktopArgs, ReadsTheOptionsAndRefusesAnythingElse) {
    struct Case {
        const char *name;
        // Without the program name, which the loop puts in front as argv[0].
        std::vector<const char *> argv;
        bool ok;
        bool help, version;
        const char *card;
        // Only the first line of the message; the usage lines that follow every refusal are added
        // in the check.
        const char *error;
    };
    const Case cases[] = {
        {"nothing", {}, true, false, false, "", ""},
        {"card", {"--card", "/tmp/c"}, true, false, false, "/tmp/c", ""},
        {"card with =", {"--card=rel/c"}, true, false, false, "rel/c", ""},
        {"the last card counts", {"--card", "a", "--card", "b"}, true, false, false, "b", ""},
        {"help and version", {"--version", "--help"}, true, true, true, "", ""},
        {"short help", {"-h"}, true, true, false, "", ""},
        {"card without directory", {"--card"}, false, false, false, "", "orvane: --card needs a directory\n"},
        {"empty card", {"--card="}, false, false, false, "", "orvane: --card needs a directory\n"},
        {"unknown option", {"--cards", "x"}, false, false, false, "", "orvane: unknown option '--cards'\n"},
        {"stray argument", {"filesystem/k7zr"}, false, false, false, "", "orvane: unexpected argument 'filesystem/k7zr'\n"},
    };
    for (const Case &c : cases) {
        std::vector<const char *> argv = {"orvane"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        // New for each case, so no option read in one row can show up in the next.
        DesktopArgs args;
        int ok = 0;
        const std::string err = captured([&](FILE *f) { ok = DESKTOP_ParseArgs(static_cast<int>(argv.size()), argv.data(), &args, f); });
        EXPECT_EQ(ok != 0, c.ok) << c.name;
        // After a refusal only the message is checked; the help, version and card columns of those
        // rows are not compared.
        if (c.ok) {
            EXPECT_EQ(err, "") << c.name;
            EXPECT_EQ(args.help, c.help) << c.name;
            EXPECT_EQ(args.version, c.version) << c.name;
            EXPECT_EQ(args.card, c.card) << c.name;
        } else {
            EXPECT_EQ(err, std::string(c.error) + "usage: orvane [--card DIR] [--help] [--version]\n"
                                                  "(orvane --help says more)\n")
                << c.name;
        }
    }
}

// Every key the help text names is a key of the map, and one the transmitter reacts to.
TEST(DesktopHelp, NamesEveryControlWithKeysThatWork) {
    const std::string help = captured(DESKTOP_PrintHelp);
    // rfind with position 0 can match at the very start only, so this is a test for a prefix.
    ASSERT_EQ(help.rfind("usage: orvane [--card DIR] [--help] [--version]\n", 0), 0u);
    std::istringstream lines(help.substr(help.find("\nKeys")));
    std::string line;
    // The text begins with the newline before "Keys", so the first getline yields an empty line
    // and the second the heading. The loop then starts at the first row of the table and ends at
    // the blank line after it.
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<std::string> controls;
    int keys = 0;
    while (std::getline(lines, line) && !line.empty()) {
        // A row has fixed columns: two of indent, 18 for the key names, and the control from
        // column 20 on. A shorter line would have no control to name.
        ASSERT_GT(line.size(), 20u) << line;
        std::istringstream names(line.substr(2, 18));
        controls.push_back(line.substr(20));
        for (std::string name; names >> name;) {
            // These join the names in a row and are not keys themselves.
            if (name == "/" || name == "or") continue;
            // Keys are pressed here and never released, so each one starts from a reset simulator
            // to keep the one before from counting as still held.
            SIM_Reset();
            SimKey key;
            ASSERT_TRUE(SIM_ParseKey(name.c_str(), &key)) << "'" << name << "' in: " << line;
            EXPECT_EQ(HOST_KeyDown(key.text, key.keycode, key.shift), 1) << "'" << name << "' does nothing";
            keys++;
        }
    }
    SIM_Reset();
    // 12 + 8 + 14 + 2 = 36 names. The count catches a row that was dropped from the help or cut
    // off by a stray blank line, which the loop alone would not notice.
    EXPECT_EQ(keys, 12 + 8 + 14 + 2) << "six key pairs, eight switch keys, fourteen buttons and two power keys";
    for (const char *control : {"left stick up / down", "switches", "button TRIMLV-", "button Exit", "power"})
        EXPECT_NE(help.find(control), std::string::npos) << control;
}

TEST(DesktopPlaces, FollowTheProgramAndTheDataDirectory) {
    struct Case {
        const char *name;
        const char *xdg, *home;
        // Empty means there is no place for a pilot's card.
        const char *personal;
    };
    // The data directory wins if it is an absolute path; otherwise .local/share under the home is
    // used, and the home must be absolute too. "/data/" and "/data" have to give the same path,
    // without a double slash.
    const Case cases[] = {
        {"data directory", "/data", "/home/p", "/data/orvane/k7zr"},
        {"trailing slash", "/data/", "/home/p", "/data/orvane/k7zr"},
        {"relative data directory ignored", "data", "/home/p", "/home/p/.local/share/orvane/k7zr"},
        {"empty data directory ignored", "", "/home/p", "/home/p/.local/share/orvane/k7zr"},
        {"home only", nullptr, "/home/p", "/home/p/.local/share/orvane/k7zr"},
        {"neither", nullptr, nullptr, ""},
        {"relative home", nullptr, "home", ""},
    };
    for (const Case &c : cases) {
        const DesktopPlaces p = DESKTOP_Places("/opt/o/bin/orvane", c.xdg, c.home, "/work/here");
        EXPECT_EQ(p.personal_card, c.personal) << c.name;
        // The working and the default card are the same in every row, as they depend on the last
        // and the first argument only: /opt/o/bin/orvane leads to /opt/o/share/orvane/k7zr, beside
        // the program's bin folder.
        EXPECT_EQ(p.working_card, "/work/here/filesystem/k7zr") << c.name;
        EXPECT_EQ(p.default_card, "/opt/o/share/orvane/k7zr") << c.name;
    }
}

// A scratch tree of the directories the program may find.
struct Tree {
    Card root;
    DesktopPlaces places;
    // Sets paths only and creates none of them, so each test decides which cards exist.
    Tree() {
        places.working_card = root.file("cwd/filesystem/k7zr");
        places.default_card = root.file("prefix/share/orvane/k7zr");
        places.personal_card = root.file("data/orvane/k7zr");
    }
    // Makes the parent folders as well, and accepts a folder that is already there.
    void make(const std::string &dir) const { std::filesystem::create_directories(dir); }
};

TEST(DesktopCard, ChoosesTheGivenThenTheWorkingThenThePilotsCard) {
    struct Case {
        const char *name;
        // given says that --card was used, the other four which of the folders exist.
        bool given, given_exists, working, personal, installed;
        CardSource source;
        const char *path;  // "given", "working", "personal"
    };
    // The rows take the candidates away in order of rank. A given card that is missing ends the
    // search: the result is Missing with the given path, although three other cards exist. With
    // nothing at all, the path reported is that of the working directory.
    const Case cases[] = {
        {"given", true, true, true, true, true, CardSource::Given, "given"},
        {"given but missing", true, false, true, true, true, CardSource::Missing, "given"},
        {"working directory", false, false, true, true, true, CardSource::WorkingDirectory, "working"},
        {"pilot's card", false, false, false, true, true, CardSource::Personal, "personal"},
        {"pilot's card, not installed", false, false, false, true, false, CardSource::Personal, "personal"},
        {"offer to make it", false, false, false, false, true, CardSource::OfferCopy, "personal"},
        {"nothing", false, false, false, false, false, CardSource::Missing, "working"},
    };
    for (const Case &c : cases) {
        // A new tree for each row, so folders made for one case cannot be found in the next.
        Tree t;
        DesktopArgs args;
        const std::string given = t.root.file("given");
        if (c.given) args.card = given;
        if (c.given_exists) t.make(given);
        if (c.working) t.make(t.places.working_card);
        if (c.personal) t.make(t.places.personal_card);
        if (c.installed) t.make(t.places.default_card);
        const CardChoice choice = DESKTOP_ChooseCard(args, t.places);
        const std::string want = std::string(c.path) == "given"     ? given
                                 : std::string(c.path) == "working" ? t.places.working_card
                                                                    : t.places.personal_card;
        EXPECT_EQ(choice.source, c.source) << c.name;
        EXPECT_EQ(choice.path, want) << c.name;
    }
    // Without a home there is no pilot's card to offer.
    Tree t;
    // The same state as the "offer to make it" row except for the empty personal path, which turns
    // the offer into Missing.
    t.make(t.places.default_card);
    t.places.personal_card.clear();
    EXPECT_EQ(DESKTOP_ChooseCard(DesktopArgs{}, t.places).source, CardSource::Missing);
}

TEST(DesktopCard, TheWorkingDirectoryCardStaysRelative) {
    // The firmware mounts it relative to the working directory, as it always has.
    EXPECT_EQ(DESKTOP_CardPath({CardSource::WorkingDirectory, "/x/filesystem/k7zr"}), "filesystem/k7zr");
    EXPECT_EQ(DESKTOP_CardPath({CardSource::Personal, "/d/orvane/k7zr"}), "/d/orvane/k7zr");
    // A missing card gives an empty path, even though the choice still carries the place that was
    // looked at.
    EXPECT_EQ(DESKTOP_CardPath({CardSource::Missing, "/x/filesystem/k7zr"}), "");
}

std::vector<std::string> listing(const std::string &dir) {
    std::vector<std::string> names;
    // Folders are listed along with files, so an empty one counts too. A directory that does not
    // exist throws instead of giving an empty list.
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        names.push_back(std::filesystem::relative(e.path(), dir).string());
    // The iterator promises no order, so the names are sorted to make two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DesktopCard, ThePilotsCardIsAWritableCopyOfTheDefaultCard) {
    Tree t;
    Card &c = t.root;
    c.write("prefix/share/orvane/k7zr/tx.ini", "[general]\n");
    c.write("prefix/share/orvane/k7zr/models/model1.ini", "name=Plane\n");
    // The explicit length keeps the bytes from the NUL on; as a plain C string this would end
    // after "BM". It shows that the copy is made byte for byte, also two folders deep.
    c.write("prefix/share/orvane/k7zr/media/deep/x.bmp", std::string("BM\0\1", 4));
    // Installed files belong to root and are read-only for the pilot.
    ASSERT_EQ(chmod(c.file("prefix/share/orvane/k7zr/models/model1.ini").c_str(), 0444), 0);
    // Done last, because a folder without write permission takes no new files from an ordinary
    // user.
    ASSERT_EQ(chmod(c.file("prefix/share/orvane/k7zr/models").c_str(), 0555), 0);

    // The result is the error message, so an empty string means the card was made.
    ASSERT_EQ(DESKTOP_MakePersonalCard(t.places.default_card, t.places.personal_card), "");
    EXPECT_EQ(listing(t.places.personal_card), listing(t.places.default_card));
    EXPECT_EQ(c.read("data/orvane/k7zr/models/model1.ini"), "name=Plane\n");
    EXPECT_EQ(c.read("data/orvane/k7zr/media/deep/x.bmp"), std::string("BM\0\1", 4));
    struct stat st;
    ASSERT_EQ(stat(c.file("data/orvane/k7zr/models/model1.ini").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << "the firmware must be able to save the model";
    ASSERT_EQ(stat(c.file("data/orvane/k7zr/models").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << "the firmware replaces files by renaming in their folder";
    // Lists the folder above the card, since anything left over beside k7zr would not show in a
    // listing of the card itself.
    EXPECT_EQ(listing(c.file("data/orvane")), (std::vector<std::string>{"k7zr", "k7zr/media", "k7zr/media/deep",
                                                                         "k7zr/media/deep/x.bmp", "k7zr/models",
                                                                         "k7zr/models/model1.ini", "k7zr/tx.ini"}))
        << "nothing of the staging copy is left";
    // Removing a file needs write permission on its folder, so this lets the scratch tree be
    // cleared away.
    chmod(c.file("prefix/share/orvane/k7zr/models").c_str(), 0755);
}

TEST(DesktopCard, ThePilotsCardIsNeverOverwritten) {
    Tree t;
    Card &c = t.root;
    // The content differs from the pilot's "mine", so an overwritten tx.ini would be noticed by
    // its text and not only by its name.
    c.write("prefix/share/orvane/k7zr/tx.ini", "[general]\ndefault\n");
    // A card made earlier, even an empty folder, and anything else in the way stay as they are.
    for (const char *mine : {"tx.ini", ""}) {
        // Clears what the previous round left, or the empty folder of the second round would still
        // hold tx.ini.
        std::filesystem::remove_all(t.places.personal_card);
        if (mine[0])
            c.write(std::string("data/orvane/k7zr/") + mine, "mine\n");
        else
            t.make(t.places.personal_card);
        const std::string error = DESKTOP_MakePersonalCard(t.places.default_card, t.places.personal_card);
        EXPECT_NE(error.find("exists already"), std::string::npos) << error;
        // An exact listing of the parent: no default file was added to the pilot's card and
        // nothing was left beside it.
        EXPECT_EQ(listing(c.file("data/orvane")), mine[0] ? (std::vector<std::string>{"k7zr", "k7zr/tx.ini"})
                                                          : (std::vector<std::string>{"k7zr"}));
        if (mine[0]) {
            EXPECT_EQ(c.read("data/orvane/k7zr/tx.ini"), "mine\n");
        }
    }
    // The folder has to go first, as a file is about to take its path.
    std::filesystem::remove_all(t.places.personal_card);
    c.write("data/orvane/k7zr", "a file\n");
    // Any message will do here; the wording is checked only for a card that exists.
    EXPECT_NE(DESKTOP_MakePersonalCard(t.places.default_card, t.places.personal_card), "");
    EXPECT_EQ(c.read("data/orvane/k7zr"), "a file\n");
}

TEST(DesktopCard, FailuresAreReportedAndChangeNothing) {
    Tree t;
    Card &c = t.root;
    // No default card to copy.
    std::string error = DESKTOP_MakePersonalCard(t.places.default_card, t.places.personal_card);
    EXPECT_EQ(error, "no default card in " + t.places.default_card);
    // Not even the parent folders are made when there is nothing to copy.
    EXPECT_FALSE(c.exists("data"));
    // A data directory that cannot be made: a file stands where a folder must be.
    c.write("prefix/share/orvane/k7zr/tx.ini", "[general]\n");
    c.write("data", "not a folder\n");
    error = DESKTOP_MakePersonalCard(t.places.default_card, t.places.personal_card);
    // Only the start of the message is fixed: it names the folder that could not be made,
    // data/orvane, and not the file that is in the way.
    EXPECT_EQ(error.rfind("cannot make " + c.file("data/orvane"), 0), 0u) << error;
    EXPECT_EQ(c.read("data"), "not a folder\n");
    // What is no card file (a dangling link) is left out of the copy, and the rest is made.
    std::filesystem::remove(c.file("data"));
    // The default card gets a models folder whose one entry is a link to nothing.
    t.make(c.file("prefix/share/orvane/k7zr/models"));
    std::filesystem::create_symlink(c.file("nowhere"), c.file("prefix/share/orvane/k7zr/models/dangling.ini"));
    EXPECT_EQ(DESKTOP_MakePersonalCard(t.places.default_card, t.places.personal_card), "");
    // The models folder is copied although it ends up empty, and the link inside it does not make
    // the whole copy fail.
    EXPECT_EQ(listing(t.places.personal_card), (std::vector<std::string>{"models", "tx.ini"}));
}

}  // namespace
