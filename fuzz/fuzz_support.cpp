/*
 * Keeps one scratch folder per process, made on first use, and moves the working directory into it
 * and back around each InCard. An empty card path means that no folder exists yet. The home path
 * is shared by all InCard objects, so their lifetimes must not overlap.
 */
#include "fuzz_support.h"

#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "host/headless.h"

namespace fuzz {
namespace {
char card[PATH_MAX];
char home[PATH_MAX];

int remove_entry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

// Depth first, so a folder is already empty when remove reaches it; symbolic links are removed,
// not followed.
void remove_card() { nftw(card, remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

void ignore(const char *, void *) {}
}  // namespace

const char *CardDir() {
    if (!card[0]) {
        const char *tmp = getenv("TMPDIR");
        snprintf(card, sizeof card, "%s/orvane-fuzz-XXXXXX", tmp && *tmp ? tmp : "/tmp");
        if (!mkdtemp(card)) {
            perror("orvane fuzz: cannot make the card folder");
            abort();
        }
        atexit(remove_card);
    }
    return card;
}

InCard::InCard() {
    if (!getcwd(home, sizeof home) || chdir(CardDir()) != 0) {
        perror("orvane fuzz: cannot enter the card folder");
        abort();
    }
}

InCard::~InCard() {
    if (chdir(home) != 0) {
        perror("orvane fuzz: cannot go back to the working directory");
        abort();
    }
}

void QuietReports() { SIM_SetReportObserver(ignore, nullptr); }

}  // namespace fuzz
