// The tune player: sound.ini sections, note names, durations and volume, as the tones a run plays.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/tx.h"
#include "core/music.h"
#include "host/host.h"
#include "support/sim.h"

namespace {
using orvane_test::Card;
using orvane_test::Sim;

// Tones as the runner's log writes them: time, frequency, duration, volume.
std::string as_log(const std::vector<SimTone> &tones) {
    // Gives one line for each tone, such as "0 1047 500 100", so a whole tune can be compared as a
    // string.
    std::string s;
    for (const SimTone &t : tones)
        s += std::to_string(t.time_ms) + " " + std::to_string(t.frequency) + " " + std::to_string(t.ms) + " " +
             std::to_string(t.volume) + "\n";
    return s;
}

// The start-up tune of a whole run on a card with this sound.ini (none when null).
std::string startup_tune(const char *sound_ini, uint32_t run_ms = 3000) {
    Card card;
    if (sound_ini) card.write("media/sound.ini", sound_ini);
    Sim sim(card.path());
    // Must outlast the start of the last note expected; a tone is logged when it starts, not when
    // it ends.
    sim.wait(run_ms);
    return as_log(sim.tones());
}

TEST(StartupTune, PlaysTheNotesOfItsSection) {
    struct Case {
        const char *name;
        const char *sound_ini;
        const char *tones;
    };
    // Each start time is the sum of the durations before it: 500 + 200 puts c3 at 700. A rest is
    // logged too, with frequency 0 and volume 0. A duration of 129 is cut to 120 and one of 3000
    // is held at 2550, while 5 is less than one 10 ms step and gives no tone. An empty string
    // means that nothing played.
    const Case cases[] = {
        {"notes and a rest, one after the other", "[startup]\nc2 = 500\nxx = 200\nc3 = 250\n",
         "0 1047 500 100\n500 0 200 0\n700 2093 250 100\n"},
        {"volume line at transmitter volume 10", "[startup]\nvolume = 50\nc2 = 500\n", "0 1047 500 50\n"},
        {"volume above 100 counts as 100", "[startup]\nc2 = 100\nvolume = 300\n", "0 1047 100 100\n"},
        {"durations kept in 10 ms, at most 2550", "[startup]\nc2 = 129\nb4 = 3000\n",
         "0 1047 120 100\n120 7902 2550 100\n"},
        {"a 5 ms note is skipped", "[startup]\nc2 = 500\nd2 = 5\nc3 = 250\n", "0 1047 500 100\n500 2093 250 100\n"},
        {"a 5 ms first note is skipped", "[startup]\nd2 = 5\nc3 = 250\n", "0 2093 250 100\n"},
        {"note names without case, other keys ignored", "[startup]\nC2 = 100\nh1 = 100\nAX0 = 100\nx = 1\n",
         "0 1047 100 100\n100 466 100 100\n"},
        {"other sections ignored", "c1 = 100\n[shutdown]\nc2 = 100\n[startup]\nc3 = 100\n[alarm1]\nc4 = 100\n",
         "0 2093 100 100\n"},
        {"a line without separator silences the file", "[shutdown]\nc2 = 100\nc2 500\n[startup]\nc3 = 100\n", ""},
        {"an unclosed section header silences the file", "[startup]\nc3 = 100\n[shutdown\n", ""},
        {"no section for the event", "[shutdown]\nc2 = 100\n", ""},
        {"section without notes", "[startup]\nvolume = 50\n", ""},
        {"no sound.ini", nullptr, ""},
    };
    for (const Case &c : cases) EXPECT_EQ(startup_tune(c.sound_ini), c.tones) << c.name;
}

TEST(StartupTune, PlaysTheFirstHundredNotes) {
    std::string ini = "[startup]\n";
    // The 20 notes past the limit have another pitch, so one that slipped through would show up in
    // the log. The hundredth note starts at 990 ms, well within the run.
    for (int i = 0; i < 120; i++) ini += (i < 100 ? "c1" : "c4") + std::string(" = 10\n");
    std::string expected;
    for (int i = 0; i < 100; i++) expected += std::to_string(i * 10) + " 523 10 100\n";
    EXPECT_EQ(startup_tune(ini.c_str()), expected);
}

TEST(ShutdownTune, PlaysAtThePowerKeyAtTheTransmitterVolume) {
    Card card;
    card.write("tx.ini", "music_shutdown = 1\nvolume = 5\n");
    card.make_dir("models");  // the model is saved, so nothing delays the switch-off
    card.write("media/sound.ini", "[startup]\nc2 = 100\n[shutdown]\nc3 = 300\ne3 = 300\ng3 = 300\n");
    Sim sim(card.path());
    sim.wait(1000);
    ASSERT_EQ(as_log(sim.tones()), "0 1047 100 50\n");
    // Drops the start-up tone so that the log holds only the shutdown tune. The clock runs on,
    // which is why the times below are relative to the first note.
    sim.clear_observed();
    sim.press("\\");
    ASSERT_TRUE(sim.run_until_exit(2000));
    // The third note starts 600 ms into the tune, before the end at 700, so it is logged although
    // it never plays out its 300 ms.
    ASSERT_EQ(sim.tones().size(), 3u) << "the program ends 700 ms into the tune";
    const uint32_t t = sim.tones()[0].time_ms;
    EXPECT_EQ(as_log(sim.tones()), std::to_string(t) + " 2093 300 50\n" + std::to_string(t + 300) + " 2637 300 50\n" +
                                       std::to_string(t + 600) + " 3136 300 50\n");
}

// The player on its own, as other parts of the firmware call it, with the tone sequence on a
// clock of its own.
class TunePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        SIM_Reset();
        // The fixture itself is handed over as the observer's data, which is how the static
        // observe() finds its clock and list.
        SIM_SetToneObserver(observe, this);
        ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
        // The player is given no path here, so the card's directory has to be the current one for
        // media/sound.ini to be found. The old directory is kept for TearDown.
        ASSERT_EQ(chdir(card_.path().c_str()), 0);
        // No settings file is loaded in these tests, so the volume is set by hand; 10 plays a tune
        // at its own volume.
        Transmitter.volume = 10;
    }
    void TearDown() override {
        // The observer still points at this fixture, so it must be removed before the object is
        // destroyed.
        SIM_SetToneObserver(nullptr, nullptr);
        EXPECT_EQ(chdir(cwd_), 0);
    }
    void advance(uint32_t ms) {
        for (uint32_t i = 0; i < ms; i++) {
            // The clock moves before the sequencer does, so a note that starts in this millisecond
            // gets the new time: after a 100 ms note the next one is stamped 100.
            now_++;
            SOUND_AdvanceMs();
        }
    }
    static void observe(const SimTone &t, void *self) {
        TunePlayer *p = static_cast<TunePlayer *>(self);
        // Stamps the tone with the fixture's own clock and leaves the time in t aside, since no
        // simulated run is advancing here.
        p->heard_.push_back(SimTone{p->now_, t.frequency, t.ms, t.volume});
    }
    // Empties the list as it returns it, so each call reports only the tones since the last one.
    std::string heard() {
        const std::string s = as_log(heard_);
        heard_.clear();
        return s;
    }

    Card card_;
    char cwd_[4096];
    uint32_t now_ = 0;
    std::vector<SimTone> heard_;
};

TEST_F(TunePlayer, TransmitterVolumeScalesEveryTune) {
    // The result is the line's volume times the transmitter volume in tenths: 50 at volume 5 gives
    // 25, and no line counts as 100. The two long numbers are 50 above 2^32 and 50 above -2^32;
    // cut to 32 bits both would turn into 50, so 100 and 0 prove that they were held at the ends.
    const struct {
        uint8_t tx_volume;
        const char *volume_line;
        uint8_t expected;
    } cases[] = {
        {10, "", 100}, {5, "", 50}, {0, "", 0}, {10, "volume = 50\n", 50}, {5, "volume = 50\n", 25},
        {0, "volume = 50\n", 0}, {20, "", 100},  // out of range: the loudest
        {10, "volume = 4294967346\n", 100}, {10, "volume = -4294967246\n", 0},  // held at the ends, not wrapped
    };
    for (const auto &c : cases) {
        card_.write("media/sound.ini", std::string("[alarm1]\n") + c.volume_line + "c2 = 100\nc3 = 100\n");
        Transmitter.volume = c.tx_volume;
        MUSIC_Play(MUSIC_ALARM1);
        advance(300);
        const std::string v = std::to_string(c.expected);
        EXPECT_EQ(heard(), "0 1047 100 " + v + "\n100 2093 100 " + v + "\n")
            << "transmitter volume " << int(c.tx_volume) << ", " << c.volume_line;
        // Back to 0 for the next case, whose expected times start from 0. The 300 ms above have
        // already let both notes finish.
        now_ = 0;
    }
}

TEST_F(TunePlayer, EachEventPlaysItsOwnSection) {
    // Indexed by event number, so the names must stand in the same order as the Music values.
    const char *names[MUSIC_TOTAL] = {
        "startup",      "shutdown",     "volume",       "alarm1",       "alarm2",         "alarm3",
        "alarm4",       "batt_alarm",   "done_binding", "timer_warning", "key_pressing",  "saving",
        "max_len",      "telem_alarm1", "telem_alarm2", "telem_alarm3",  "telem_alarm4",  "telem_alarm5",
        "telem_alarm6",
    };
    // Event n plays for (n + 1) x 10 ms.
    std::string ini;
    for (int id = 0; id < MUSIC_TOTAL; id++) ini += "[" + std::string(names[id]) + "]\na = " + std::to_string((id + 1) * 10) + "\n";
    card_.write("media/sound.ini", ini);
    for (int id = 0; id < MUSIC_TOTAL; id++) {
        MUSIC_Play(static_cast<Music>(id));
        // Read without advancing the clock: the first note starts inside MUSIC_Play, so its time
        // is now_ itself.
        EXPECT_EQ(heard(), std::to_string(now_) + " 220 " + std::to_string((id + 1) * 10) + " 100\n") << names[id];
        // Longer than any of these notes, the longest being 190 ms, so each event starts from
        // silence.
        advance(500);
    }
}

TEST_F(TunePlayer, BundledCardHasATuneForEveryEvent) {
    std::ifstream in(ORVANE_SOURCE_DIR "/filesystem/k7zr/media/sound.ini");
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves the text empty. Stopping here points at the path and
    // not at every single event.
    ASSERT_FALSE(text.str().empty());
    card_.write("media/sound.ini", text.str());
    for (int id = 0; id < MUSIC_TOTAL; id++) {
        MUSIC_Play(static_cast<Music>(id));
        // Reading also clears the list, so a tone from one event cannot stand in for the next.
        EXPECT_NE(heard(), "") << "event " << id;
        advance(3000);
    }
}

TEST_F(TunePlayer, NewTuneReplacesTheOneInProgress) {
    card_.write("media/sound.ini", "[startup]\nc2 = 500\nc3 = 500\n[alarm1]\ne0 = 200\n");
    MUSIC_Play(MUSIC_STARTUP);
    advance(100);
    // Comes 100 ms into the first note. The new tune starts at once, and the old one's second
    // note, due at 500, must not appear.
    MUSIC_Play(MUSIC_ALARM1);
    advance(1000);
    EXPECT_EQ(heard(), "0 1047 500 100\n100 330 200 100\n");
}

TEST_F(TunePlayer, EventWithoutTuneLeavesTheOneInProgress) {
    card_.write("media/sound.ini", "[startup]\nc2 = 500\nc3 = 500\n[saving]\nvolume = 80\n");
    MUSIC_Play(MUSIC_STARTUP);
    advance(100);
    // This section has a volume but no notes, and the next event has no section at all. Neither
    // may stop the start-up tune, so its second note still comes at 500.
    MUSIC_Play(MUSIC_SAVING);
    MUSIC_Play(MUSIC_ALARM4);
    advance(1000);
    EXPECT_EQ(heard(), "0 1047 500 100\n500 2093 500 100\n");
}

}  // namespace
