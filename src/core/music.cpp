#include "core/music.h"

// The tune player arrives with sound.ini support; until then events are silent.
void MUSIC_Play(Music /*id*/) {}
