// Tests of the standard mixer mode's pages: a helicopter made from the card's standard template
// (template/heli_std.ini) as model 1, on the DEVO protocol (whose stick order is the template's),
// on a transmitter with the shipped switches; pages opened from the model menu, driven by keys.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/page_rig.h"

namespace orvane_test {

// An edit of the model file: the text to find (its first occurrence) and what replaces it.
using ModelEdit = std::pair<std::string, std::string>;

class StdPageTest : public PageTest {
protected:
    // Writes the model (the template with the edits) and the shipped hardware.ini, and boots.
    void boot_heli(std::initializer_list<ModelEdit> edits = {});
    // Opens the page of that title from the model menu.
    void open(const std::string &title);
    // Presses key until the focused widget shows text; false when it does not within max presses.
    bool press_until(const char *key, const std::string &text, int max = 200);
    // Presses key count times.
    void press(const char *key, int count);
    // Switches off (which saves the model) and returns models/model1.ini.
    std::string saved_model();
};

// The model file made from the template, with the edits applied.
std::string HeliModel(std::initializer_list<ModelEdit> edits = {});
// The section of an INI file that starts at its index-th header line header, with the "[mixer]"
// sections after it, up to the next other header.
std::string Section(const std::string &file, const std::string &header, int index = 0);
// Its mixers, one text each (without their "[mixer]" line).
std::vector<std::string> Mixers(const std::string &section);

}  // namespace orvane_test
