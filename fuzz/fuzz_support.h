// What the fuzz targets share: a scratch card folder, and quiet reports.
#pragma once

namespace fuzz {

// The target's card folder (the firmware's files are relative to it), made under $TMPDIR on first
// use and removed with everything in it when the process ends.
const char *CardDir();

// Makes the card folder the working directory for the lifetime of the object, then goes back to
// where the process was: the fuzzer's own relative paths (corpus, artifacts) keep their meaning.
class InCard {
public:
    InCard();
    ~InCard();
    InCard(const InCard &) = delete;
    InCard &operator=(const InCard &) = delete;
};

// The firmware's reports to the pilot are expected by the thousand: they are dropped. Set again
// after every SIM_Reset or SIM_Boot (which forget it).
void QuietReports();

}  // namespace fuzz
