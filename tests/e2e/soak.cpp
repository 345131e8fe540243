// orvane-soak: hours of random use of the whole firmware over the bundled card, on the virtual
// clock. Every key of the window's key map, short and long presses, several at once, idle
// stretches, other models loaded as the model page loads them, power cycles and the close box;
// the screens are reached by the keys alone, whatever screens there are. Afterwards every model
// file and tx.ini must read cleanly and write back the same, and nothing may be left behind.
//
// usage: orvane-soak [--hours H] [--seed S]    (10 hours and seed 1 by default)
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/model.h"
#include "config/model_read.h"
#include "config/tx.h"
#include "host/headless.h"
#include "pages/model_load.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

double soak_hours = 10;
uint32_t soak_seed = 1;

constexpr const char *keys[] = {
    "q", "a", "w", "s", "e", "d", "r", "f", "t", "g", "y", "h",  // sticks and knobs
    "z", "x", "c", "v", "b", "n", "m", ",",                        // switches
    "Shift+A", "Shift+Q", "Shift+D", "Shift+E", "Shift+S", "Shift+W", "Shift+F", "Shift+R",  // trims
    "Left", "Right", "Up", "Down", "Return", "Escape",
};
constexpr int NUM_KEYS = sizeof keys / sizeof keys[0];
constexpr int NUM_CARD_MODELS = 6;  // models/model1.ini .. model6.ini; one more is a new model

class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t below(uint32_t n) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ % n;
    }
    uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); }

private:
    uint32_t state_;
};

struct Tally {
    uint64_t ms = 0;
    unsigned presses = 0, long_presses = 0, chords = 0, idles = 0, loads = 0, power_cycles = 0, closes = 0;
};

void load_model(void *n) { PAGE_LoadModel(static_cast<int>(reinterpret_cast<intptr_t>(n))); }

// The names in folder (and its folders) that a sound card never holds after a run.
void find_leftovers(const std::string &folder, std::vector<std::string> *found) {
    DIR *d = opendir(folder.c_str());
    if (!d) return;
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        if (name.find(".saving-") != std::string::npos || (name.size() > 4 && name.substr(name.size() - 4) == ".bad"))
            found->push_back(path);
        if (e->d_type == DT_DIR) find_leftovers(path, found);
    }
    closedir(d);
}

class Soak {
public:
    explicit Soak(const Card &card) : card_(card), random_(soak_seed) { boot(); }

    void run(uint64_t total_ms) {
        while (tally_.ms < total_ms && !::testing::Test::HasFatalFailure()) step();
        if (!::testing::Test::HasFatalFailure()) power_off();
    }
    const Tally &tally() const { return tally_; }

private:
    void boot() {
        sim_.reset();
        sim_ = std::make_unique<Sim>(card_.path());
        mark_ = sim_->now();
        wait(random_.between(300, 5000));
    }
    void wait(uint32_t ms) { sim_->wait(ms); }
    // Counts the virtual time of the run so far.
    void account() {
        tally_.ms += sim_->now() - mark_;
        mark_ = sim_->now();
    }
    // The firmware switched off: it ended, and reported nothing (the card is sound).
    void expect_ended(const char *how) {
        ASSERT_TRUE(sim_->run_until_exit(10000)) << how << " did not end the firmware";
        account();
        EXPECT_EQ(sim_->exit_code(), 0) << how;
        EXPECT_TRUE(sim_->reports().all().empty()) << how << ", " << sim_->reports();
    }
    void power_off() {
        sim_->press("\\");
        expect_ended("the power key");
        sim_.reset();
    }
    void step() {
        account();
        const uint32_t what = random_.below(100);
        if (what < 50) {
            sim_->key(keys[random_.below(NUM_KEYS)], random_.between(20, 400));
            tally_.presses++;
            wait(random_.between(0, 1500));
        } else if (what < 62) {
            // Long enough for the long press and the repeats of a held button.
            const char *key = keys[random_.below(NUM_KEYS)];
            sim_->press(key);
            wait(random_.between(600, 5000));
            sim_->release(key);
            tally_.long_presses++;
            wait(random_.between(0, 1000));
        } else if (what < 70) {
            const char *first = keys[random_.below(NUM_KEYS)], *second = keys[random_.below(NUM_KEYS)];
            sim_->press(first);
            wait(random_.between(50, 800));
            sim_->key(second, random_.between(20, 600));
            wait(random_.between(0, 800));
            sim_->release(first);
            tally_.chords++;
            wait(random_.between(0, 500));
        } else if (what < 88) {
            wait(random_.between(1000, 300000));
            tally_.idles++;
        } else if (what < 96) {
            const int n = static_cast<int>(random_.between(1, NUM_CARD_MODELS + 1));
            SIM_CallInMainLoop(load_model, reinterpret_cast<void *>(static_cast<intptr_t>(n)));
            wait(random_.between(200, 3000));
            tally_.loads++;
        } else if (what < 99) {
            power_off();
            tally_.power_cycles++;
            boot();
        } else {
            SIM_CloseWindow(static_cast<int>(random_.below(2)));
            expect_ended("the close box");
            tally_.closes++;
            boot();
        }
    }

    const Card &card_;
    Random random_;
    std::unique_ptr<Sim> sim_;
    uint32_t mark_ = 0;  // virtual time of the run counted so far
    Tally tally_;
};

// Reads every model file and tx.ini as the firmware does: each reads cleanly, and writing it
// back and reading that again gives the same record and the same file.
void expect_sound_files(const Card &card) {
    orvane_test::Reports reports;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    SIM_Reset();
    reports.attach();
    ASSERT_EQ(chdir(card.path().c_str()), 0);

    CONFIG_LoadTx();
    const TransmitterRecord tx = Transmitter;
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    const std::string tx_text = card.read("tx.ini");
    CONFIG_LoadTx();
    EXPECT_EQ(memcmp(&tx, &Transmitter, sizeof tx), 0) << "tx.ini round-trips";
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(card.read("tx.ini"), tx_text);

    for (int n = 1; n <= NUM_CARD_MODELS + 1; n++) {
        const std::string file = "models/model" + std::to_string(n) + ".ini";
        if (!card.exists(file)) continue;
        SCOPED_TRACE(file);
        ModelReader r = {};
        EXPECT_EQ(CONFIG_ParseModelFile(file.c_str(), &r), 0) << card.read(file);
        CONFIG_ReadModel(n);
        static ModelRecord first;
        first = Model;
        ASSERT_EQ(CONFIG_WriteModel(n), 1);
        const std::string text = card.read(file);
        CONFIG_ReadModel(n);
        EXPECT_EQ(memcmp(&first, &Model, sizeof first), 0) << "the model round-trips";
        ASSERT_EQ(CONFIG_WriteModel(n), 1);
        EXPECT_EQ(card.read(file), text);
    }
    EXPECT_TRUE(reports.all().empty()) << reports;
    reports.detach();
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(Soak, RandomUseForHoursLeavesEveryFileSound) {
    Card card;
    card.copy_bundled_card();
    Soak soak(card);
    soak.run(static_cast<uint64_t>(soak_hours * 3600 * 1000));
    const Tally &t = soak.tally();
    printf("soak (seed %u): %.1f hours of virtual time, %u presses, %u long presses, %u chords, %u idle stretches, "
           "%u models loaded, %u power cycles, %u closes\n",
           soak_seed, t.ms / 3600000.0, t.presses, t.long_presses, t.chords, t.idles, t.loads, t.power_cycles, t.closes);
    EXPECT_GE(t.ms, static_cast<uint64_t>(soak_hours * 3600 * 1000));

    std::vector<std::string> leftovers;
    find_leftovers(card.path(), &leftovers);
    for (const std::string &f : leftovers) ADD_FAILURE() << "left on the card: " << f;
    expect_sound_files(card);
}
}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--hours") == 0 && i + 1 < argc) {
            soak_hours = atof(argv[++i]);
        } else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            soak_seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
        } else {
            fprintf(stderr, "usage: orvane-soak [--hours H] [--seed S]\n");
            return 2;
        }
    }
    if (!(soak_hours > 0)) {
        fprintf(stderr, "orvane-soak: --hours takes a positive number\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
