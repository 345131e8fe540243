// Tunes for the sound events, read from media/sound.ini.
#pragma once

#include <stdint.h>

// Names the sound events; MUSIC_Play uses the value as index into its table of sound.ini section
// names, so both must keep the same order, with MUSIC_TOTAL last as the count.
enum Music : uint8_t {
    MUSIC_STARTUP = 0,
    MUSIC_SHUTDOWN,
    MUSIC_VOLUME,
    MUSIC_ALARM1,
    MUSIC_ALARM2,
    MUSIC_ALARM3,
    MUSIC_ALARM4,
    MUSIC_BATT_ALARM,
    MUSIC_DONE_BINDING,
    MUSIC_TIMER_WARNING,
    MUSIC_KEY_PRESSING,
    MUSIC_SAVING,
    MUSIC_MAXLEN,
    MUSIC_TELEMALARM1,
    MUSIC_TELEMALARM2,
    MUSIC_TELEMALARM3,
    MUSIC_TELEMALARM4,
    MUSIC_TELEMALARM5,
    MUSIC_TELEMALARM6,
    MUSIC_TOTAL,
};

void MUSIC_Play(Music id);
