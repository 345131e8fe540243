// What a run plays, through the runner: the tones log on the virtual clock, and with --audio the
// samples that reach the host's default audio output. The output is ALSA's, set up for the runner
// process alone by a configuration file: a recording device that writes every sample to a file,
// or no usable device at all.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::RunSimProgram;
using orvane_test::RunResult;

constexpr double RATE = 44100;
constexpr int BUFFER_FRAMES = 64;

const char TUNE[] = "[startup]\nc2 = 500\nxx = 200\nc3 = 250\n";
const char TUNE_LOG[] = "0 1047 500 100\n500 0 200 0\n700 2093 250 100\n";

// The runner with ALSA reading only the given configuration.
RunResult run_with_alsa(const std::string &config, const std::vector<std::string> &args, const std::string &script) {
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    RunResult r = RunSimProgram(args, script);
    unsetenv("ALSA_CONFIG_PATH");
    return r;
}

struct Segment {
    size_t start, end;  // samples [start, end)
};

// Stretches of sound, split at runs of silent samples longer than a zero crossing.
std::vector<Segment> sounding(const std::vector<float> &s) {
    std::vector<Segment> out;
    size_t quiet = 0;
    bool in_sound = false;
    for (size_t i = 0; i < s.size(); i++) {
        if (fabsf(s[i]) > 1e-6f) {
            if (!in_sound) out.push_back(Segment{i, i + 1});
            in_sound = true;
            out.back().end = i + 1;
            quiet = 0;
        } else if (++quiet > 2) {
            in_sound = false;
        }
    }
    return out;
}

// Mean frequency over a segment from its upward zero crossings.
double frequency(const std::vector<float> &s, const Segment &g) {
    std::vector<size_t> up;
    for (size_t i = g.start; i + 1 < g.end; i++)
        if (s[i] <= 0 && s[i + 1] > 0) up.push_back(i);
    if (up.size() < 2) return 0;
    return RATE * (up.size() - 1) / (up.back() - up.front());
}

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override { card_.write("media/sound.ini", TUNE); }
    std::string script() const { return "tones " + card_.file("tones.log") + "\nwait 1300\nquit\n"; }
    std::string alsa_config(const std::string &text) {
        card_.write("asound.conf", text);
        return card_.file("asound.conf");
    }
    Card card_;
};

TEST_F(SoundOutput, TonesLogFollowsTheVirtualClockWithoutAudio) {
    const RunResult r = RunSimProgram({card_.path()}, script());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(card_.read("tones.log"), TUNE_LOG);
}

TEST_F(SoundOutput, TunePlaysOnTheDefaultOutputDevice) {
    const std::string raw = card_.file("played.raw");
    const std::string config = alsa_config("pcm.!default {\n  type file\n  slave.pcm \"discard\"\n  file \"" + raw +
                                           "\"\n  format \"raw\"\n}\npcm.discard { type null }\n");
    const RunResult r = run_with_alsa(config, {"--audio", card_.path()}, script());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(card_.read("tones.log").substr(0, 15), "0 1047 500 100\n");

    // Two channels of 32-bit float samples, the same on both.
    const std::string bytes = card_.read("played.raw");
    ASSERT_EQ(bytes.size() % (2 * sizeof(float)), 0u);
    std::vector<float> frames(bytes.size() / sizeof(float));
    memcpy(frames.data(), bytes.data(), bytes.size());
    std::vector<float> s;
    for (size_t i = 0; i < frames.size(); i += 2) {
        ASSERT_EQ(frames[i], frames[i + 1]) << "frame " << i / 2;
        s.push_back(frames[i]);
    }

    const std::vector<Segment> tones = sounding(s);
    ASSERT_EQ(tones.size(), 2u) << "two notes around a rest, then silence";
    // A tone's first sample is the sine's zero: it starts one sample before it sounds.
    const struct {
        double hz;
        double ms;
    } expected[] = {{1047, 500}, {2093, 250}};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frequency(s, tones[i]), expected[i].hz, expected[i].hz * 0.01);
        EXPECT_NEAR(double(tones[i].end - tones[i].start + 1), expected[i].ms * RATE / 1000, BUFFER_FRAMES);
        float peak = 0;
        for (size_t k = tones[i].start; k < tones[i].end; k++) peak = fmaxf(peak, fabsf(s[k]));
        EXPECT_NEAR(peak, 1.0, 0.01) << "full volume";
    }
    EXPECT_NEAR(double(tones[1].start - 1 - tones[0].end), 200 * RATE / 1000, BUFFER_FRAMES) << "the rest";
    for (size_t k = tones[0].end; k + 1 < tones[1].start; k++) ASSERT_EQ(s[k], 0.0f) << "the rest is silent";
    for (size_t k = tones[1].end; k < s.size(); k++) ASSERT_EQ(s[k], 0.0f) << "silence after the tune";
}

TEST_F(SoundOutput, WithoutAudioDeviceTheRunGoesOnSilently) {
    // The default device leads nowhere, and there is no other.
    const std::string config = alsa_config("pcm.!default { type plug slave.pcm \"missing\" }\n");
    const RunResult r = run_with_alsa(config, {"--audio", card_.path()}, script());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(card_.read("tones.log"), TUNE_LOG) << "the tune still runs on the clock";
}

}  // namespace
