// Entry of the window program: reads the command line, finds the memory card, starts the firmware.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "core/version.h"
#include "host/desktop.h"
#include "host/host.h"
#include "host/window.h"

namespace {
// readlink writes no terminating zero, so the string is built from the returned length. A failure
// gives an empty string.
std::string own_path() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string working_directory() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// Asks whether to make the pilot's own card; returns the choice to start on.
CardChoice offer_copy(const CardChoice &offer, const DesktopPlaces &places) {
    const std::string question = "There is no memory card in\n" + places.working_card +
                                 ".\n\nMake your own card, a copy of the default card, in\n" + offer.path +
                                 "\nand start on it?";
    // Declining gives the same result as finding no card, so main goes on in USB mode with the
    // working directory's card path in its message.
    if (!WINDOW_Ask(question.c_str(), "USB mode", "Make my card")) return {CardSource::Missing, places.working_card};
    const std::string error = DESKTOP_MakePersonalCard(places.default_card, offer.path);
    if (!error.empty()) {
        fprintf(stderr, "orvane: %s\n", error.c_str());
        WINDOW_Alert(("Your card could not be made: " + error).c_str());
        // The pilot asked for a card of their own, so a failed copy ends the program here instead
        // of starting without one.
        exit(1);
    }
    fprintf(stderr, "orvane: made your card in %s, a copy of %s\n", offer.path.c_str(), places.default_card.c_str());
    return {CardSource::Personal, offer.path};
}
}  // namespace

// Settles the card before the firmware starts: arguments, known places, choice, and the question
// if a copy is on offer. Returns 2 for bad arguments or a card path that is too long, and 0 after
// help or version.
int main(int argc, char **argv) {
    DesktopArgs args;
    if (!DESKTOP_ParseArgs(argc, argv, &args, stderr)) return 2;
    if (args.help) {
        DESKTOP_PrintHelp(stdout);
        return 0;
    }
    if (args.version) {
        puts(OrvaneVersion);
        return 0;
    }
    const DesktopPlaces places = DESKTOP_Places(own_path(), getenv("XDG_DATA_HOME"), getenv("HOME"), working_directory());
    CardChoice choice = DESKTOP_ChooseCard(args, places);
    // Kept because offer_copy replaces the choice, and the messages below need to know whether the
    // pilot was asked.
    const bool offered = choice.source == CardSource::OfferCopy;
    if (offered) choice = offer_copy(choice, places);
    if (choice.source == CardSource::Missing) {
        fprintf(stderr, "orvane: no memory card in %s: USB mode (only the power key leaves it)\n", choice.path.c_str());
        // The second message is only for a pilot who named no card and was not asked; one who has
        // just declined the copy knows this already.
        if (args.card.empty() && !offered && !places.personal_card.empty())
            fprintf(stderr, "orvane: no card of your own in %s either, and no default card in %s to make one from\n",
                    places.personal_card.c_str(), places.default_card.c_str());
    } else if (choice.source == CardSource::Personal)
        fprintf(stderr, "orvane: starting on your card in %s\n", choice.path.c_str());
    // Must come before firmware_main, since HOST_CardPath hands out the stored path.
    if (!WINDOW_SetCardPath(DESKTOP_CardPath(choice).c_str())) {
        fprintf(stderr, "orvane: the card path is too long: %s\n", choice.path.c_str());
        return 2;
    }
    firmware_main();
}
