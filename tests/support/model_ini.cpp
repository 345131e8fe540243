/*
 * Splits INI text into an ordered list of sections and filters that list by name and destination.
 * Repeated sections and keys are kept rather than merged, because a model has one "mixer" section
 * per mixer.
 */
#include "support/model_ini.h"

#include <sstream>

namespace orvane_test {

std::string IniSection::get(const std::string &key) const {
    // The first of several equal keys wins. A key with an empty value also gives "", so use has()
    // to tell it from a missing one.
    for (const auto &kv : keys)
        if (kv.first == key) return kv.second;
    return "";
}

bool IniSection::has(const std::string &key) const {
    for (const auto &kv : keys)
        if (kv.first == key) return true;
    return false;
}

std::vector<IniSection> ParseIni(const std::string &text) {
    std::vector<IniSection> sections(1);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline() removes only the line feed; a carriage return left behind would hide the
        // closing bracket and end up in values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            sections.push_back(IniSection{line.substr(1, line.size() - 2), {}});
            continue;
        }
        // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c". Spaces are
        // kept.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        sections.back().keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return sections;
}

std::vector<IniSection> SectionsNamed(const std::vector<IniSection> &sections, const std::string &name) {
    std::vector<IniSection> out;
    for (const IniSection &s : sections)
        if (s.name == name) out.push_back(s);
    return out;
}

std::vector<IniSection> MixersOf(const std::vector<IniSection> &sections, const std::string &dest) {
    std::vector<IniSection> out;
    for (const IniSection &s : SectionsNamed(sections, "mixer"))
        if (s.get("dest") == dest) out.push_back(s);
    return out;
}

}  // namespace orvane_test
