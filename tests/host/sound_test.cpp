// The tone generator on its own: wave table, tone lengths in samples, next-tone chaining and the
// tick's beeps. No audio device is involved: the tests pull the samples themselves.
#include <math.h>

#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/headless.h"
#include "host/host.h"
#include "host/sound.h"

namespace {

// Channel 0 of the next frames; checks that both channels carry the same sample.
std::vector<float> pull(uint32_t frames, int *ended = nullptr) {
    // Samples are interleaved, one for each channel in every frame, so frame i starts at i *
    // SOUND_CHANNELS.
    std::vector<float> out(frames * SOUND_CHANNELS);
    const int e = SOUND_Fill(out.data(), frames);
    if (ended) *ended = e;
    std::vector<float> left(frames);
    for (uint32_t i = 0; i < frames; i++) {
        left[i] = out[i * SOUND_CHANNELS];
        EXPECT_EQ(out[i * SOUND_CHANNELS + 1], left[i]) << "frame " << i;
    }
    return left;
}

// A scripted sequence for the next-tone callback: frequency and duration of each following tone.
struct Step {
    uint16_t frequency;
    uint16_t ms;
};
// The next-tone callback takes no argument, so its script has to live in globals. The pointer
// refers to the calling test's array, which must last until the tones have been pulled.
const Step *script;
int script_length;
// The call that finds the script at its end is counted too, so two steps played out give 3.
int script_calls;

// The callback sets the following tone's frequency first and then returns its length; 0 ends the
// sequence, and in that case the frequency is left alone.
uint16_t scripted_next(void) {
    const int i = script_calls++;
    if (i >= script_length) return 0;
    SOUND_SetFrequency(script[i].frequency, 100);
    return script[i].ms;
}

// A 1000 Hz tone of first_ms, then the steps.
template <int N>
void play_script(uint16_t first_ms, const Step (&steps)[N]) {
    // The script must be in place before SOUND_Start, because a first tone of length 0 needs its
    // successor at once. N comes from the array, so the length always fits.
    script = steps;
    script_length = N;
    SOUND_SetFrequency(1000, 100);
    SOUND_Start(first_ms, scripted_next);
}

std::vector<SimTone> observed;
void observe(const SimTone &t, void *) { observed.push_back(t); }

class ToneGenerator : public ::testing::Test {
protected:
    // The observer and the globals outlive a single test, so they are set up afresh here, and
    // TearDown detaches the observer.
    void SetUp() override {
        SIM_Reset();
        SIM_SetToneObserver(observe, nullptr);
        observed.clear();
        script_calls = 0;
    }
    void TearDown() override { SIM_SetToneObserver(nullptr, nullptr); }
};

TEST_F(ToneGenerator, WaveTableHoldsOnePeriodAtTheVolume) {
    struct Case {
        const char *name;
        uint16_t frequency;
        uint8_t volume;
        // The period is 44100 / frequency with the fraction dropped: 44100 / 7902 = 5.58 gives 5.
        // It is held between 1 and 250: 150 Hz would need 294 samples and gets 250, while 60000 Hz
        // would come to 0 and gets 1.
        int period;       // samples
        double amplitude;
    };
    const Case cases[] = {
        {"c2 at full volume", 1047, 100, 42, 1.0},
        {"c3 at half volume", 2093, 50, 21, 0.5},
        {"lowest note", 220, 100, 200, 1.0},
        {"highest note", 7902, 100, 5, 1.0},
        {"rest is silent whatever the volume", 0, 80, 250, 0.0},
        {"volume above 100 counts as 100", 1000, 250, 44, 1.0},
        {"too low for the table: one table of samples", 150, 100, 250, 1.0},
        {"above the sample rate: silent, no fault", 60000, 100, 1, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SOUND_SetFrequency(c.frequency, c.volume);
        SOUND_Start(1000, nullptr);
        // Three periods show that the table is repeated without a jump where it wraps.
        const std::vector<float> s = pull(3 * c.period);
        for (int i = 0; i < 3 * c.period; i++)
            ASSERT_NEAR(s[i], sin(2 * M_PI * (i % c.period) / c.period) * c.amplitude, 1e-6) << "sample " << i;
    }
}

TEST_F(ToneGenerator, ToneLastsItsDurationInSamplesThenFallsSilent) {
    const struct {
        uint16_t ms;
        // A tone lasts ms x 44.1 samples with the fraction dropped, so 1 ms is 44 samples and 10
        // ms is 441.
        uint32_t frames;
    } cases[] = {{1, 44}, {10, 441}, {250, 11025}, {2550, 112455}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        SOUND_SetFrequency(440, 100);
        SOUND_Start(c.ms, nullptr);
        int ended = -1;
        // Stopping one sample short separates the two checks: the tone must still play here and be
        // over after the single sample that follows.
        pull(c.frames - 1, &ended);
        EXPECT_EQ(ended, 0) << "ended early";
        pull(1, &ended);
        EXPECT_EQ(ended, 1) << "still playing after its last sample";
        const std::vector<float> after = pull(100, &ended);
        EXPECT_EQ(ended, 1);
        for (float v : after) ASSERT_EQ(v, 0.0f);
    }
}

TEST_F(ToneGenerator, NextToneFollowsWithoutGapFromTheStartOfItsPeriod) {
    const Step steps[] = {{0, 20}, {2000, 10}};
    play_script(10, steps);
    int ended = 0;
    // The tones take 441 + 882 + 441 = 1764 samples, so 2000 run past the end into silence.
    const std::vector<float> s = pull(2000, &ended);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(script_calls, 3);  // two tones, then the end
    for (int i = 0; i < 441; i++) ASSERT_NEAR(s[i], sin(2 * M_PI * (i % 44) / 44), 1e-6) << i;
    for (int i = 441; i < 441 + 882; i++) ASSERT_EQ(s[i], 0.0f) << i;
    // The phase counts from the tone's own first sample, 1323, and not from the start of the
    // buffer. The first tone was cut off one sample into its period, 441 being 10 x 44 + 1, and
    // that remainder must not carry over.
    for (int i = 0; i < 441; i++) ASSERT_NEAR(s[1323 + i], sin(2 * M_PI * (i % 22) / 22), 1e-6) << 1323 + i;
    for (int i = 1764; i < 2000; i++) ASSERT_EQ(s[i], 0.0f) << i;
}

TEST_F(ToneGenerator, ZeroLengthToneGivesWayToTheNextAtOnce) {
    const Step steps[] = {{2000, 10}};
    play_script(0, steps);
    // 22 samples are one period at 2000 Hz, so even a single sample of the 1000 Hz tone would
    // shift the wave and fail.
    const std::vector<float> s = pull(22);
    for (int i = 0; i < 22; i++) ASSERT_NEAR(s[i], sin(2 * M_PI * i / 22), 1e-6) << i;
}

// On the clock, as a headless run without audio plays it: each tone is reported when it starts.
TEST_F(ToneGenerator, ClockedSequenceReportsEachToneOnTime) {
    const Step steps[] = {{0, 20}, {2000, 30}};
    play_script(10, steps);
    std::vector<int> at;
    // The tones end at 10, 30 and 60 ms, so 100 ms also covers the end of the script, which must
    // not be reported as a fourth tone.
    for (int ms = 1; ms <= 100; ms++) {
        const size_t before = observed.size();
        SOUND_AdvanceMs();
        for (size_t i = before; i < observed.size(); i++) at.push_back(ms);
    }
    ASSERT_EQ(observed.size(), 3u);
    EXPECT_EQ(at, (std::vector<int>{10, 30}));  // the first was reported by SOUND_Start
    EXPECT_EQ(observed[0].frequency, 1000);
    EXPECT_EQ(observed[1].frequency, 0);
    EXPECT_EQ(observed[1].ms, 20);
    EXPECT_EQ(observed[2].frequency, 2000);
    EXPECT_EQ(observed[2].ms, 30);
}

// The tick's beep: the tick must not touch the playing tone or the audio library.
uint16_t beep_in_tick(void) {
    SOUND_SetFrequency(3951, 100);
    SOUND_Start(100, nullptr);
    // The callback stops its own timer, so it beeps once.
    CLOCK_StopTimer();
    return 0;
}

TEST_F(ToneGenerator, TickBeepIsStartedByTheMainContext) {
    SOUND_SetFrequency(1000, 100);
    SOUND_Start(1000, nullptr);
    // One sample is taken first, so the tone is under way when the tick comes, and the check below
    // continues at sample 1 of its period.
    pull(1);
    CLOCK_StartTimer(0, beep_in_tick);
    // Calling the handler directly stands for one tick; the beep is reported to the observer at
    // once, although it is not audible yet.
    ALARMhandler();
    ASSERT_EQ(observed.size(), 2u);
    EXPECT_EQ(observed[1].frequency, 3951);
    EXPECT_EQ(observed[1].ms, 100);
    EXPECT_EQ(observed[1].volume, 100);

    std::vector<float> s = pull(10);
    for (int i = 0; i < 10; i++) ASSERT_NEAR(s[i], sin(2 * M_PI * (i + 1) / 44), 1e-6) << "the playing tone changed";

    // Only this call puts the beep in place of the playing tone. Its 100 ms are exactly the 4410
    // samples pulled next, and its period is 44100 / 3951, cut to 11.
    SOUND_Service();
    int ended = 0;
    s = pull(4410, &ended);
    EXPECT_EQ(ended, 1);
    for (int i = 0; i < 22; i++) ASSERT_NEAR(s[i], sin(2 * M_PI * (i % 11) / 11), 1e-6) << i;
    EXPECT_EQ(observed.size(), 2u) << "the beep is reported once";
}

}  // namespace
