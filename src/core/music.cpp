#include "core/music.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "config/config_file.h"
#include "config/ini.h"
#include "config/tx.h"
#include "host/sound.h"

namespace {
constexpr const char SOUND_FILE[] = "media/sound.ini";
constexpr int MAX_NOTES = 100;
constexpr int NUM_NOTE_NAMES = 64;
constexpr int MAX_VOLUME = 100;
constexpr int MAX_TX_VOLUME = 10;
constexpr int MAX_DURATION = 255;  // in 10 ms

// Section of sound.ini for each event.
constexpr const char *sections[MUSIC_TOTAL] = {
    "startup",      "shutdown",      "volume",        "alarm1",        "alarm2",
    "alarm3",       "alarm4",        "batt_alarm",    "done_binding",  "timer_warning",
    "key_pressing", "saving",        "max_len",       "telem_alarm1",  "telem_alarm2",
    "telem_alarm3", "telem_alarm4",  "telem_alarm5",  "telem_alarm6",
};

struct NoteName {
    char name[4];
    uint16_t frequency;  // Hz, 0 for the rest
};

// Index = note number: the rest, then the chromatic scale from 220 Hz up.
constexpr NoteName note_map[NUM_NOTE_NAMES] = {
    {"xx", 0},     {"a", 220},    {"ax", 233},   {"b", 247},
    {"c0", 262},   {"cx0", 277},  {"d0", 294},   {"dx0", 311},  {"e0", 330},   {"f0", 349},
    {"fx0", 370},  {"g0", 392},   {"gx0", 415},  {"a0", 440},   {"ax0", 466},  {"b0", 494},
    {"c1", 523},   {"cx1", 554},  {"d1", 587},   {"dx1", 622},  {"e1", 659},   {"f1", 698},
    {"fx1", 740},  {"g1", 784},   {"gx1", 831},  {"a1", 880},   {"ax1", 932},  {"b1", 988},
    {"c2", 1047},  {"cx2", 1109}, {"d2", 1175},  {"dx2", 1245}, {"e2", 1319},  {"f2", 1397},
    {"fx2", 1480}, {"g2", 1568},  {"gx2", 1661}, {"a2", 1760},  {"ax2", 1865}, {"b2", 1976},
    {"c3", 2093},  {"cx3", 2217}, {"d3", 2349},  {"dx3", 2489}, {"e3", 2637},  {"f3", 2794},
    {"fx3", 2960}, {"g3", 3136},  {"gx3", 3322}, {"a3", 3520},  {"ax3", 3729}, {"b3", 3951},
    {"c4", 4186},  {"cx4", 4435}, {"d4", 4699},  {"dx4", 4978}, {"e4", 5274},  {"f4", 5588},
    {"fx4", 5920}, {"g4", 6272},  {"gx4", 6645}, {"a4", 7040},  {"ax4", 7459}, {"b4", 7902},
};

struct Note {
    uint8_t note;
    uint8_t duration;  // in 10 ms
};
static_assert(sizeof(Note) == 2, "a note is two bytes");

// The tune in progress; read by next_note_cb on the audio thread, changed only while no tone plays.
Note Notes[MAX_NOTES];
uint8_t num_notes;
uint8_t next_note;
uint8_t Volume;

// What the parse of one event finds. It replaces the tune in progress only when it has notes, so
// an event without a tune leaves the current one playing.
struct Tune {
    const char *section;
    Note notes[MAX_NOTES];
    uint8_t count;
    uint8_t volume;
};
Tune parsed;

bool same_text(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

int find_note(const char *name) {
    for (int i = 0; i < NUM_NOTE_NAMES; i++)
        if (same_text(name, note_map[i].name)) return i;
    return -1;
}

int clamp(int64_t v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : static_cast<int>(v); }

int tx_volume() { return clamp(Transmitter.volume, 0, MAX_TX_VOLUME); }

// Every line is accepted: only a malformed line (the reader's own error) makes the file fail.
int section_handler(void *user, const char *section, const char *name, const char *value) {
    Tune *t = static_cast<Tune *>(user);
    if (!same_text(section, t->section)) return 1;
    if (same_text(name, "volume")) {
        t->volume = static_cast<uint8_t>(tx_volume() * clamp(CONFIG_Number(value), 0, MAX_VOLUME) / 10);
        return 1;
    }
    const int note = find_note(name);
    if (note >= 0 && t->count < MAX_NOTES) {
        // Durations are kept in 10 ms: shorter remainders are dropped, 2550 ms is the longest.
        const int duration = clamp(CONFIG_Number(value) / 10, 0, MAX_DURATION);
        t->notes[t->count++] = Note{static_cast<uint8_t>(note), static_cast<uint8_t>(duration)};
    }
    return 1;
}

// The next tone of the tune: sets it up and returns its duration in ms, 0 at the end. Notes
// shorter than 10 ms are skipped.
uint16_t next_note_cb(void) {
    while (next_note < num_notes) {
        const Note n = Notes[next_note++];
        if (!n.duration) continue;
        SOUND_SetFrequency(note_map[n.note].frequency, Volume);
        return static_cast<uint16_t>(n.duration * 10);
    }
    return 0;
}
}  // namespace

void MUSIC_Play(Music id) {
    if (id >= MUSIC_TOTAL) return;
    parsed.section = sections[id];
    parsed.count = 0;
    parsed.volume = static_cast<uint8_t>(tx_volume() * 10);
    if (CONFIG_IniParse(SOUND_FILE, section_handler, &parsed) != 0 || !parsed.count) return;

    SOUND_Stop();  // the audio thread reads the tune
    memcpy(Notes, parsed.notes, parsed.count * sizeof(Note));
    num_notes = parsed.count;
    next_note = 0;
    Volume = parsed.volume;
    const uint16_t ms = next_note_cb();
    if (ms) SOUND_Start(ms, next_note_cb);
}
