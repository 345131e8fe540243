#include "host/beside_card.h"

#include <limits.h>
#include <stdlib.h>

#include "host/fs.h"
#include "host/host.h"

std::string HOST_FolderBesideCard(void) {
    // Once mounted, the card is the working directory, and a relative path means nothing more.
    std::string card = FS_MountedCard()[0] ? FS_MountedCard() : HOST_CardPath();
    while (card.size() > 1 && card.back() == '/') card.pop_back();
    const size_t slash = card.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : card.substr(0, slash);
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved)) folder = resolved;
    return folder;
}
