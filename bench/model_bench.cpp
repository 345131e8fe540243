// Costs of the model file: loading the largest test model (every section and key), writing it
// (formatting alone, and the whole safe save with its sync to the disk), and the change test.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "config/language.h"
#include "config/model.h"
#include "config/model_write.h"
#include "config/tx.h"
#include "host/headless.h"

namespace {

// A scratch card holding the test model as model 1, the working directory while it exists.
class ModelCard {
public:
    ModelCard() {
        char tmpl[] = "/tmp/orvane-bench-XXXXXX";
        path_ = mkdtemp(tmpl);
        if (!getcwd(saved_, sizeof saved_) || chdir(path_.c_str()) != 0) abort();
        std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/config/model_files/every_key.ini");
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().empty() || system("mkdir models") != 0) abort();
        std::ofstream("models/model1.ini") << text.str();
        SIM_Reset();
        CONFIG_LoadTx();
    }
    ~ModelCard() {
        if (chdir(saved_) != 0) abort();
        if (system(("rm -rf '" + path_ + "'").c_str()) != 0) abort();
    }

private:
    std::string path_;
    char saved_[4096];
};

void BM_ReadModel(benchmark::State &state) {
    ModelCard card;
    for (auto _ : state) CONFIG_ReadModel(1);
}
BENCHMARK(BM_ReadModel);

// The writer's formatting into an ordinary buffered file.
void BM_FormatModel(benchmark::State &state) {
    ModelCard card;
    CONFIG_ReadModel(1);
    FILE *f = fopen("scratch.ini", "w");
    if (!f) abort();
    CONFIG_EnableLanguage(0);
    for (auto _ : state) {
        rewind(f);
        CONFIG_WriteModelFile(f);
    }
    CONFIG_EnableLanguage(1);
    fclose(f);
}
BENCHMARK(BM_FormatModel);

// The save as the firmware does it: a temporary file, synced, renamed over the model.
void BM_WriteModel(benchmark::State &state) {
    ModelCard card;
    CONFIG_ReadModel(1);
    for (auto _ : state)
        if (!CONFIG_WriteModel(1)) state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteModel);

void BM_IsModelChanged(benchmark::State &state) {
    ModelCard card;
    CONFIG_ReadModel(1);
    for (auto _ : state) benchmark::DoNotOptimize(CONFIG_IsModelChanged());
}
BENCHMARK(BM_IsModelChanged);

}  // namespace

BENCHMARK_MAIN();
