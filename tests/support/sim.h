// Whole-firmware test support on the headless backend: card fixtures, a running firmware driven
// by keys and virtual time, and what it shows, sends and plays.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless.h"
#include "support/radio.h"

namespace orvane_test {

// A temporary memory card directory, removed at the end of the test.
class Card {
public:
    Card();
    ~Card();
    Card(const Card &) = delete;
    Card &operator=(const Card &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &relative) const { return path_ + "/" + relative; }
    void write(const std::string &relative, const std::string &content) const;
    void make_dir(const std::string &relative) const;
    std::string read(const std::string &relative) const;
    bool exists(const std::string &relative) const;
    // Modification time and size, to tell whether the firmware rewrote a file.
    std::string stamp(const std::string &relative) const;
    // Fills the card with a copy of the bundled card (filesystem/k7zr).
    void copy_bundled_card() const;

private:
    std::string path_;
};

// What the firmware reports to the pilot (PAGE_ReportProblem), collected while attached.
class Reports {
public:
    void attach();
    void detach();
    const std::vector<std::string> &all() const { return lines_; }
    // Whether a report holds every one of the words.
    bool has(std::initializer_list<const char *> words) const;
    void clear() { lines_.clear(); }

private:
    static void on_report(const char *text, void *self);
    std::vector<std::string> lines_;
};
// Prints the reports, for a failure message.
std::ostream &operator<<(std::ostream &out, const Reports &reports);

// Module tests of firmware that reads and writes the card: resets every firmware record, then
// makes a fresh card the working directory (as FS_Mount does) until the test ends.
class CardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Card card;
    Reports reports;

private:
    std::string saved_cwd_;
};

// A path under the test's scratch space that does not exist (a missing card).
std::string MissingDirectory();

// The firmware, booted on a card. Only one runs at a time: each construction resets everything.
class Sim {
public:
    explicit Sim(const std::string &card_dir, uint32_t clock_origin = 0);
    ~Sim();
    Sim(const Sim &) = delete;
    Sim &operator=(const Sim &) = delete;

    void press(const char *key);
    void release(const char *key);
    // Press, hold for hold_ms of virtual time, release.
    void key(const char *key, uint32_t hold_ms = 100);
    void wait(uint32_t ms);
    bool run_until_exit(uint32_t max_ms = 60000);
    // Presses the power key and runs until the firmware has switched off; when it asks first (a
    // save failed), presses the power key again. Returns whether it ended within max_ms.
    bool switch_off(uint32_t max_ms = 2000);
    bool ended() const;
    int exit_code() const;
    uint32_t now() const;

    // The screen as 64 rows of '#' (ink) and '.' (background).
    std::vector<std::string> screen() const;
    int32_t channel(int index) const;  // 0..15
    int32_t input(int number) const;   // 1..30

    const std::vector<BusFrame> &bus() const { return radio_.frames(); }
    // The radio bus: frames by time window, and answers of an emulated chip.
    RadioBus &radio() { return radio_; }
    const std::vector<SimTone> &tones() const { return tones_; }
    const Reports &reports() const { return reports_; }
    void clear_observed();

private:
    static void on_tone(const SimTone &t, void *self);
    std::string saved_cwd_;
    RadioBus radio_;
    std::vector<SimTone> tones_;
    Reports reports_;
};

// The framebuffer as 64 rows of '#' (ink) and '.' (background), whether or not a Sim runs.
std::vector<std::string> CurrentScreen();

// Compares a region of the screen with expected rows; on a mismatch writes the whole actual screen
// as a PBM next to the test binary and returns a readable difference.
::testing::AssertionResult ScreenMatches(const std::vector<std::string> &screen, int x, int y,
                                         const std::vector<std::string> &expected, const std::string &name);

struct RunResult {
    int exit_code;
    std::string out;
    std::string err;
};
// A program's output, a line an entry.
std::vector<std::string> Lines(const std::string &text);

// Runs a program with the arguments and the text on standard input.
RunResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                     const std::string &stdin_text = "");
// Runs orvane-sim with the arguments and the script text on standard input.
RunResult RunSimProgram(const std::vector<std::string> &args, const std::string &stdin_text = "");
// Runs orvane-datalog (the CSV reader of datalog.bin) with the arguments.
RunResult RunDatalogReader(const std::vector<std::string> &args);

}  // namespace orvane_test
