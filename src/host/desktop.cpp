/*
 * Turns the command line and the environment into one card choice, and makes the user's own card
 * on request. Arguments are parsed first; the candidate paths are then built as plain strings, and
 * only the choosing step looks at the disk. Its result is either a path to start on or an offer,
 * which the copying step can fulfil with the default card as source and the offered path as
 * target. Nothing is kept between calls: everything passes through the structs, and failures come
 * back as text or a return code.
 */
#include "host/desktop.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "host/keymap.h"

// Where the installed default card lies, relative to the folder of the installed program.
#ifndef ORVANE_INSTALLED_CARD
#define ORVANE_INSTALLED_CARD "../share/orvane/k7zr"
#endif

namespace fs = std::filesystem;

namespace {
constexpr char USAGE[] = "usage: orvane [--card DIR] [--help] [--version]\n";
// Used in two ways: joined to the working directory for the look-up, and returned bare as the
// firmware's card path.
constexpr char WORKING_CARD[] = "filesystem/k7zr";
constexpr char PERSONAL_CARD[] = "orvane/k7zr";

// Follows links, and a path that cannot be looked up counts as no directory instead of throwing.
bool is_directory(const std::string &path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Looks at the name itself without following links, so a dangling link counts as present and no
// card is made over it.
bool exists(const std::string &path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Resolves ".." in the text alone, without the disk: "/usr/bin" and "../share/orvane/k7zr" give
// "/usr/share/orvane/k7zr". An absolute name replaces dir altogether.
std::string join(const std::string &dir, const std::string &name) { return (fs::path(dir) / name).lexically_normal(); }

// Copies the folder tree from into to (which exists), files readable and writable by their owner.
std::string copy_tree(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) return "cannot read " + from.string() + ": " + ec.message();
    for (; it != end; it.increment(ec)) {
        if (ec) return "cannot read " + from.string() + ": " + ec.message();
        const fs::path target = to / it->path().filename();
        // The status is that of a link's target, so a linked file or folder is copied as real
        // content.
        const fs::file_status status = it->status(ec);
        if (fs::is_directory(status)) {
            if (!fs::create_directory(target, ec))
                return "cannot make " + target.string() + ": " + (ec ? ec.message() : "it exists");
            // The owner needs write and search rights here before the recursion can fill the
            // folder.
            fs::permissions(target, fs::perms::owner_all, fs::perm_options::add, ec);
            const std::string error = copy_tree(it->path(), target);
            // The first failure ends the whole copy; what was copied so far stays for the caller
            // to remove.
            if (!error.empty()) return error;
        } else if (fs::is_regular_file(status)) {
            if (!fs::copy_file(it->path(), target, ec))
                return "cannot copy " + it->path().string() + ": " + (ec ? ec.message() : "the copy exists");
            // The copy takes over the source's mode, so a read-only 0444 file becomes 0644 here.
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        }
        // Anything else (a socket, a dangling link) is no card file.
    }
    // A failed increment turns the iterator into the end one, so the loop just stops; without this
    // check a partial copy would pass as complete.
    if (ec) return "cannot read " + from.string() + ": " + ec.message();
    return "";
}

// Returns 0, the parser's failure value, so that a caller can return the call itself.
int refuse(FILE *err, const char *problem, const char *arg = nullptr) {
    if (arg)
        fprintf(err, "orvane: %s '%s'\n", problem, arg);
    else
        fprintf(err, "orvane: %s\n", problem);
    fprintf(err, "%s(orvane --help says more)\n", USAGE);
    return 0;
}

// Moves the complete copy into place unless something appeared there meanwhile.
int move_into_place(const std::string &from, const std::string &to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean the flag is not supported; any other error, such as EEXIST, is final and
    // stays in errno for the caller's message.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the no-replace rename: rename(2) would still replace an empty folder.
    if (exists(to)) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}
}  // namespace

int DESKTOP_ParseArgs(int argc, const char *const *argv, DesktopArgs *args, FILE *err) {
    *args = DesktopArgs{};
    // Parsing goes on after --help or --version, so a bad argument behind them is still refused.
    // Of several --card options the last one counts.
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            args->help = true;
        } else if (strcmp(a, "--version") == 0) {
            args->version = true;
        } else if (strcmp(a, "--card") == 0 || strncmp(a, "--card=", 7) == 0) {
            // At index 6 stands either '=' or the terminating zero. "--card=x" yields "x"; "--card
            // x" consumes the next argument, even one that starts with a dash. With nothing after
            // it the empty string leads to the refusal, as "--card=" does.
            const char *dir = a[6] == '=' ? a + 7 : i + 1 < argc ? argv[++i] : "";
            if (!dir[0]) return refuse(err, "--card needs a directory");
            args->card = dir;
        } else {
            return refuse(err, a[0] == '-' ? "unknown option" : "unexpected argument", a);
        }
    }
    return 1;
}

void DESKTOP_PrintHelp(FILE *out) {
    fputs(USAGE, out);
    fputs("\n"
          "Runs the firmware in a window on a memory card directory (the one that holds tx.ini): the\n"
          "one DIR names; else filesystem/k7zr under the working directory; else your own card in\n"
          "$XDG_DATA_HOME/orvane/k7zr (~/.local/share/orvane/k7zr), which the installed program\n"
          "offers to make as a copy of its default card. Without a card, or with Return held while it\n"
          "starts, the firmware shows the USB screen: only the power key leaves it.\n"
          "\n"
          "  --card DIR  the memory card directory\n"
          "  --help      this text\n"
          "  --version   the firmware's version text\n"
          "\n"
          "Keys (a stick or knob moves 20 % a press):\n",
          out);
    KEYMAP_Print(out);
    fputs("\n"
          "F12 writes a screenshot of the LCD beside the card. The mouse presses the window's buttons\n"
          "and sets a switch by a click on a read-out of it; a joystick or gamepad in /dev/input moves\n"
          "the sticks and knobs (joystick.ini beside the card says which axis moves which).\n"
          "\n"
          "Exit codes:\n"
          "  0  switched off, or the window closed\n"
          "  1  your card could not be made, or the firmware's clock could not start\n"
          "  2  wrong arguments: nothing ran\n",
          out);
}

DesktopPlaces DESKTOP_Places(const std::string &exe, const char *xdg_data_home, const char *home,
                             const std::string &cwd) {
    DesktopPlaces p;
    p.working_card = join(cwd, WORKING_CARD);
    // An empty exe leaves default_card empty, which later rules out the offer.
    if (!exe.empty()) p.default_card = join(fs::path(exe).parent_path().string(), ORVANE_INSTALLED_CARD);
    if (xdg_data_home && xdg_data_home[0] == '/')
        p.personal_card = join(xdg_data_home, PERSONAL_CARD);
    else if (home && home[0] == '/')
        p.personal_card = join(join(home, ".local/share"), PERSONAL_CARD);
    return p;
}

CardChoice DESKTOP_ChooseCard(const DesktopArgs &args, const DesktopPlaces &places) {
    // A directory named explicitly never falls back to another card: if it is not there, the
    // result is Missing with that path.
    if (!args.card.empty())
        return {is_directory(args.card) ? CardSource::Given : CardSource::Missing, args.card};
    if (is_directory(places.working_card)) return {CardSource::WorkingDirectory, places.working_card};
    // Without a personal path there is nowhere to put a copy, so the default card is not
    // considered either.
    if (!places.personal_card.empty()) {
        if (is_directory(places.personal_card)) return {CardSource::Personal, places.personal_card};
        if (!places.default_card.empty() && is_directory(places.default_card))
            return {CardSource::OfferCopy, places.personal_card};
    }
    return {CardSource::Missing, places.working_card};
}

std::string DESKTOP_CardPath(const CardChoice &choice) {
    switch (choice.source) {
    case CardSource::WorkingDirectory: return WORKING_CARD;
    case CardSource::Given:
    case CardSource::Personal: return choice.path;
    case CardSource::OfferCopy:
    case CardSource::Missing: break;
    }
    return "";
}

std::string DESKTOP_MakePersonalCard(const std::string &source, const std::string &target) {
    if (!is_directory(source)) return "no default card in " + source;
    // Spares a useless copy; the move at the end still guards against a target that appears in the
    // meantime.
    if (exists(target)) return target + " exists already";
    const fs::path parent = fs::path(target).parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return "cannot make " + parent.string() + ": " + ec.message();
    // A hidden sibling of the target, such as ".k7zr.new-XXXXXX", lies on the same file system,
    // which the final rename requires.
    std::string staging = (parent / ("." + fs::path(target).filename().string() + ".new-XXXXXX")).string();
    // mkdtemp fills in the X's inside the string's own buffer, so staging holds the real name from
    // here on.
    if (!mkdtemp(&staging[0])) return "cannot write in " + parent.string() + ": " + strerror(errno);
    std::string error = copy_tree(source, staging);
    if (error.empty() && move_into_place(staging, target) != 0)
        error = "cannot make " + target + ": " + strerror(errno);
    // ec is ignored so that the message keeps the first cause. After a successful move the staging
    // name is gone and needs no removal.
    if (!error.empty()) fs::remove_all(staging, ec);
    return error;
}
