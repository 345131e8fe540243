// The window program's start as a desktop program: its command line, and where it finds its memory
// card. The firmware only ever sees the card path this chooses.
//
// The card is, in this order: the directory given with --card; "filesystem/k7zr" under the working
// directory; the pilot's own card in the user's data directory ($XDG_DATA_HOME/orvane/k7zr, else
// ~/.local/share/orvane/k7zr); and when that does not exist yet but the program is installed beside
// its default card, the offer to make it as a copy of that card. Without any, USB mode.
#pragma once

#include <stdio.h>

#include <string>

struct DesktopArgs {
    bool help = false;
    bool version = false;
    std::string card;  // --card DIR; empty when not given
};

// Reads the command line. On a bad one writes what is wrong and the usage line to err and returns
// 0; the program then ends with exit code 2.
int DESKTOP_ParseArgs(int argc, const char *const *argv, DesktopArgs *args, FILE *err);
// Usage, options, exit codes and the key map.
void DESKTOP_PrintHelp(FILE *out);

// The directories the program looks in.
struct DesktopPlaces {
    std::string working_card;   // filesystem/k7zr under the working directory
    std::string default_card;   // the installed default card, beside the program's folder
    std::string personal_card;  // the pilot's own card; empty when neither variable names a home
};
// exe is the program's own path, cwd the working directory; xdg_data_home and home may be null.
// A relative XDG_DATA_HOME is ignored, as the base directory rules say.
DesktopPlaces DESKTOP_Places(const std::string &exe, const char *xdg_data_home, const char *home,
                             const std::string &cwd);

enum class CardSource {
    Given,             // --card names an existing directory
    WorkingDirectory,  // filesystem/k7zr under the working directory
    Personal,          // the pilot's own card, made earlier
    OfferCopy,         // the pilot's own card can be made from the default card
    Missing,           // no card: USB mode
};
struct CardChoice {
    CardSource source;
    std::string path;  // the card to start on; for OfferCopy the copy to make; for Missing the
                       // directory looked for
};
CardChoice DESKTOP_ChooseCard(const DesktopArgs &args, const DesktopPlaces &places);
// The card path the firmware is given for a choice (relative for the working directory's card, as
// the firmware expects; empty for Missing and OfferCopy).
std::string DESKTOP_CardPath(const CardChoice &choice);

// Makes target (and its parent folders) as a copy of the card source, whose files the copy may
// then change. An existing target is never touched: the copy is made beside it and moved into
// place only when complete and only while nothing is there. Returns an empty string on success,
// else what went wrong (and nothing is left behind).
std::string DESKTOP_MakePersonalCard(const std::string &source, const std::string &target);
