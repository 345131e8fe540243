// Access to the shipped memory card (filesystem/k7zr) for the card checks: file lists, bytes,
// and INI files read through the firmware's INI reader into plain lines.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/ini.h"

namespace card_test {

inline std::string CardDir() { return std::string(ORVANE_SOURCE_DIR) + "/filesystem/k7zr"; }
inline std::string CardPath(const std::string &relative) { return CardDir() + "/" + relative; }
inline bool CardHas(const std::string &relative) { return std::filesystem::is_regular_file(CardPath(relative)); }

inline std::vector<uint8_t> ReadBytes(const std::string &relative) {
    std::ifstream in(CardPath(relative), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Card-relative paths of the files in a card folder whose names end in ext, sorted.
inline std::vector<std::string> CardFiles(const std::string &folder, const std::string &ext) {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(CardPath(folder))) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            out.push_back(folder + "/" + name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every INI file on the card, card-relative.
inline std::vector<std::string> CardIniFiles() {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::recursive_directory_iterator(CardDir())) {
        if (e.is_regular_file() && e.path().extension() == ".ini")
            out.push_back(std::filesystem::relative(e.path(), CardDir()).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct IniLine {
    std::string section, name, value;
};

struct IniFile {
    int result = -1;  // ini_parse: 0 when every line was accepted, else the first bad line
    std::vector<IniLine> lines;
    std::vector<std::string> sections;  // in order of first appearance, keys before any section as ""

    std::vector<IniLine> in(const std::string &section) const {
        std::vector<IniLine> out;
        for (const auto &l : lines)
            if (l.section == section) out.push_back(l);
        return out;
    }
    // Value of the first matching key, or "" when absent.
    std::string get(const std::string &section, const std::string &name) const {
        for (const auto &l : lines)
            if (l.section == section && l.name == name) return l.value;
        return "";
    }
};

inline int collect_line(void *user, const char *section, const char *name, const char *value) {
    IniFile *f = static_cast<IniFile *>(user);
    f->lines.push_back({section, name, value});
    if (std::find(f->sections.begin(), f->sections.end(), section) == f->sections.end()) f->sections.push_back(section);
    return 1;
}

inline IniFile ReadIni(const std::string &relative) {
    IniFile f;
    f.result = ini_parse(CardPath(relative).c_str(), collect_line, &f);
    return f;
}

// Sections as they appear in the file, repeated sections included ([mixer] comes many times).
inline std::vector<std::string> SectionHeaders(const std::string &relative) {
    std::vector<std::string> out;
    std::ifstream in(CardPath(relative));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '[') out.push_back(line.substr(1, line.find(']') - 1));
    return out;
}

}  // namespace card_test
