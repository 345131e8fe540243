// Cost of the tone generator's audio callback (one 64-frame buffer) and of starting an event's
// tune (reading sound.ini in the main loop).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "config/tx.h"
#include "core/music.h"
#include "host/headless.h"
#include "host/sound.h"

namespace {
constexpr uint32_t BUFFER_FRAMES = 64;

void BM_FillBuffer(benchmark::State &state) {
    SIM_Reset();
    static float out[BUFFER_FRAMES * SOUND_CHANNELS];
    SOUND_SetFrequency(1047, 100);
    SOUND_Start(65535, nullptr);
    for (auto _ : state) {
        if (SOUND_Fill(out, BUFFER_FRAMES)) SOUND_Start(65535, nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * BUFFER_FRAMES);
}
BENCHMARK(BM_FillBuffer);

// The last section of the bundled card's sound.ini: the whole file is read.
void BM_PlayEvent(benchmark::State &state) {
    SIM_Reset();
    if (chdir(ORVANE_SOURCE_DIR "/filesystem/k7zr") != 0) {
        state.SkipWithError("no bundled card");
        return;
    }
    Transmitter.volume = 10;
    for (auto _ : state) MUSIC_Play(MUSIC_TELEMALARM6);
}
BENCHMARK(BM_PlayEvent);
}  // namespace

BENCHMARK_MAIN();
