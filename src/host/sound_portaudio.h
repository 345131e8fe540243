// The host's audio output through PortAudio: the default output device, SOUND_CHANNELS channels
// of 32-bit float samples at SOUND_SAMPLE_RATE, filled by SOUND_Fill on the library's thread.
// Main context only; every call keeps the tick off the main thread while it is in the library.
#pragma once

// Starts the library; 1 when it started and a default output device exists (else it is shut
// down again).
int AUDIO_Init(void);
// Stops and closes the previous stream, then opens and starts a new one. On failure the library
// is shut down and 0 returned.
int AUDIO_Play(void);
// Stops the stream without waiting for queued buffers to play; a callback in progress returns
// first, and none runs afterwards.
void AUDIO_Stop(void);
// Stops and closes the stream and shuts the library down.
void AUDIO_Close(void);
