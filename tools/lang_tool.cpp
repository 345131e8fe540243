// orvane-lang: the texts the firmware translates, and the check of language files against them.
//
//   orvane-lang texts [--src DIR] [--card DIR]      every text, with the place it is written first
//   orvane-lang template [--src DIR] [--card DIR] NAME
//                                                   a new language file: NAME, then every text as a
//                                                   pair whose translation is still the English text
//   orvane-lang check [--src DIR] [--card DIR] FILE...
//                                                   checks language files (see lang_check.h)
//
// The texts are those of the sources (by default the ones the tool was built from) and of a card's
// templates (lang_sources.h). The card is, unless given, the bundled one for texts and template,
// and for check the one the file lies on (CARD/language/FILE), whose theme and fonts also measure
// the translations. Exit code 0 when
// nothing is wrong, 1 when a check reports an error (or a text cannot be written in a language
// file), 2 for a wrong command line or a file that cannot be read.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "config/language.h"
#include "lang_check.h"
#include "lang_sources.h"

namespace fs = std::filesystem;

namespace {
int usage() {
    fprintf(stderr,
            "usage: orvane-lang texts [--src DIR] [--card DIR]\n"
            "       orvane-lang template [--src DIR] [--card DIR] NAME\n"
            "       orvane-lang check [--src DIR] [--card DIR] FILE...\n");
    return 2;
}

// Problems of the sources themselves, and (with hashes) English texts that share a hash: harmless
// until a language file translates one of them, which its check reports.
int report_scan(const SourceScan &scan, bool hashes) {
    for (const std::string &p : scan.problems) fprintf(stderr, "%s: error\n", p.c_str());
    if (!hashes) return scan.problems.empty() ? 0 : 1;
    std::map<uint16_t, const SourceText *> by_hash;
    for (const SourceText &t : scan.texts) {
        auto [it, fresh] = by_hash.emplace(fnv_16_str(t.text.c_str()), &t);
        if (!fresh)
            fprintf(stderr, "%s: note: \"%s\" has the hash of \"%s\" (%s): translate at most one of them\n",
                    t.where.c_str(), LangEscape(t.text).c_str(), LangEscape(it->second->text).c_str(),
                    it->second->where.c_str());
    }
    return scan.problems.empty() ? 0 : 1;
}

int list_texts(const SourceScan &scan) {
    for (const SourceText &t : scan.texts)
        printf("%s: %s%s\n", t.where.c_str(), LangEscape(t.text).c_str(), t.format ? "  (format)" : "");
    return report_scan(scan, true);
}

int write_template(const SourceScan &scan, const std::string &name) {
    printf("%s\n", name.c_str());
    for (const SourceText &t : scan.texts) printf("\n# %s\n:%s\n%s\n", t.where.c_str(), LangEscape(t.text).c_str(), LangEscape(t.text).c_str());
    return report_scan(scan, true);
}

int check_file(const std::string &path, const std::string &card, SourceScan scan) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return 2;
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    const fs::path file = fs::absolute(path, ec);
    const std::string card_dir = !card.empty() ? card : ec ? fs::path(path).parent_path().parent_path().string()
                                                           : file.parent_path().parent_path().string();
    ScanCardTexts(card_dir, &scan);
    const LangChecker checker(card_dir);
    const LangReport r = checker.check(fs::path(path).filename().string(), content, scan);
    auto print = [&](const LangFinding &f, const char *kind) {
        if (f.line)
            printf("%s:%d: %s: %s\n", path.c_str(), f.line, kind, f.message.c_str());
        else
            printf("%s: %s: %s\n", path.c_str(), kind, f.message.c_str());
    };
    for (const LangFinding &f : r.errors) print(f, "error");
    for (const LangFinding &f : r.notes) print(f, "note");
    printf("%s: %s: %d pairs (at most %d), %d of %d bytes, %zu of the program's %zu texts shown in English",
           path.c_str(), r.name.empty() ? "(no name)" : r.name.c_str(), r.pairs, LANG_MAX_STRINGS, r.bytes,
           LANG_STRINGS_SIZE, r.in_english.size(), scan.texts.size());
    for (size_t i = 0; i < r.in_english.size(); i++)
        printf("%s\"%s\"", i ? ", " : ": ", LangEscape(r.in_english[i]).c_str());
    printf("\n");
    return r.errors.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    std::string src = ORVANE_SOURCE_DIR "/src", card;
    std::vector<std::string> args;
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--src") == 0 && i + 1 < argc)
            src = argv[++i];
        else if (strcmp(argv[i], "--card") == 0 && i + 1 < argc)
            card = argv[++i];
        else if (argv[i][0] == '-')
            return usage();
        else
            args.push_back(argv[i]);
    }
    if (!fs::is_directory(src)) {
        fprintf(stderr, "%s: no such source folder\n", src.c_str());
        return 2;
    }
    SourceScan scan = ScanSources(src);
    if (command == "check" && !args.empty()) {
        int status = report_scan(scan, false);
        for (const std::string &path : args) status = std::max(status, check_file(path, card, scan));
        return status;
    }
    ScanCardTexts(card.empty() ? ORVANE_SOURCE_DIR "/filesystem/k7zr" : card, &scan);
    if (command == "texts" && args.empty()) return list_texts(scan);
    if (command == "template" && args.size() == 1) return write_template(scan, args[0]);
    return usage();
}
