// Costs of the configuration files: translation look-ups in a full table, loading and saving the
// transmitter settings, and listing a card folder in name order.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "config/language.h"
#include "config/tx.h"
#include "host/fs.h"
#include "host/headless.h"

namespace {

// A scratch card that is the working directory while it exists.
class ScratchCard {
public:
    ScratchCard() {
        char tmpl[] = "/tmp/orvane-bench-XXXXXX";
        path_ = mkdtemp(tmpl);
        if (!getcwd(saved_, sizeof saved_) || chdir(path_.c_str()) != 0) abort();
    }
    ~ScratchCard() {
        if (chdir(saved_) != 0) abort();
        if (system(("rm -rf '" + path_ + "'").c_str()) != 0) abort();
    }
    void write(const std::string &name, const std::string &text) {
        FILE *f = fopen(name.c_str(), "w");
        if (!f) abort();
        fputs(text.c_str(), f);
        fclose(f);
    }

private:
    std::string path_;
    char saved_[4096];
};

void BM_TranslateInFullTable(benchmark::State &state) {
    SIM_Reset();
    ScratchCard card;
    if (system("mkdir language") != 0) abort();
    std::string file = "Full\n";
    for (int i = 0; i < LANG_MAX_STRINGS; i++) file += ":Text number " + std::to_string(i) + "\nT" + std::to_string(i) + "\n";
    card.write("language/lang1.txt", file);
    CONFIG_ReadLang(1);
    // range 0: the last pair of the table (the longest search); 1: a text without translation.
    const char *text = state.range(0) == 0 ? "Text number 428" : "Not translated";
    for (auto _ : state) benchmark::DoNotOptimize(_tr(text));
}
BENCHMARK(BM_TranslateInFullTable)->Arg(0)->Arg(1);

const char tx_ini[] =
    "current_model=7\nlanguage=0\nmode=1\nbrightness=9\n[calibrate1]\n  max=4000\n  min=100\n  zero=2000\n"
    "[calibrate6]\n  max=4000\n  min=100\n  zero=2000\n[autodimmer]\ntimer=5000\ndimvalue=2\n"
    "[telemetry]\ntemp=farenheit\nlength=feet\n";
const char hardware_ini[] = "txid=0x1234abcd\nextra-switches=nostock\nextra-switches=2x8\n[modules]\nenable-A7105=A13\n"
                            "enable-CC2500=C5\nenable-NRF24L01=E2\nhas_pa-CC2500=1\n";

void BM_LoadTx(benchmark::State &state) {
    SIM_Reset();
    ScratchCard card;
    card.write("tx.ini", tx_ini);
    card.write("hardware.ini", hardware_ini);
    for (auto _ : state) CONFIG_LoadTx();
}
BENCHMARK(BM_LoadTx);

// Includes the sync to the disk that makes the save safe.
void BM_WriteTx(benchmark::State &state) {
    SIM_Reset();
    ScratchCard card;
    CONFIG_LoadTx();
    for (auto _ : state)
        if (!CONFIG_WriteTx()) state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteTx)->Unit(benchmark::kMicrosecond);

void BM_ListFolder(benchmark::State &state) {
    SIM_Reset();
    ScratchCard card;
    if (system("mkdir models") != 0) abort();
    for (int i = 0; i < state.range(0); i++) card.write("models/model" + std::to_string(i) + ".ini", "");
    char name[13];
    for (auto _ : state) {
        FS_OpenDir("models");
        while (FS_ReadDir(name)) benchmark::DoNotOptimize(name);
        FS_CloseDir();
    }
}
BENCHMARK(BM_ListFolder)->Arg(16)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
