// A model file as the firmware wrote it, read back by section for the checks of a test.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvane_test {

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // in file order
    // The value of key, or "" when the section has no such key.
    std::string get(const std::string &key) const;
    bool has(const std::string &key) const;
};

// Every section in file order; keys before the first section go to a section named "".
std::vector<IniSection> ParseIni(const std::string &text);
// The sections named name, in file order.
std::vector<IniSection> SectionsNamed(const std::vector<IniSection> &sections, const std::string &name);
// The "mixer" sections whose dest is dest ("Ch1", "Virt2").
std::vector<IniSection> MixersOf(const std::vector<IniSection> &sections, const std::string &dest);

}  // namespace orvane_test
