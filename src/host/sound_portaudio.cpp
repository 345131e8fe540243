#include "host/sound_portaudio.h"

#include <fcntl.h>
#include <stdio.h>
#include <portaudio.h>
#include <unistd.h>

#include "host/host.h"
#include "host/sound.h"

namespace {
constexpr unsigned long FRAMES_PER_BUFFER = 64;

struct AudioOutput {
    PaStreamParameters parameters;
    PaStream *stream;
    bool initialised;
};
AudioOutput output;

int paCallback(const void *, void *out, unsigned long frames, const PaStreamCallbackTimeInfo *,
               PaStreamCallbackFlags, void *) {
    return SOUND_Fill(static_cast<float *>(out), static_cast<uint32_t>(frames)) ? paComplete : paContinue;
}

// The audio libraries report every device they cannot open (missing cards, no sound server) on
// standard error; a transmitter without sound is normal here, so those reports are kept quiet.
// Returns the saved standard error, or -1.
int quiet_errors() {
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    return saved;
}

void restore_errors(int saved) {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
}

// Aborting rather than stopping: a stop drains the queued buffers, which a stalled device may
// never do, and the main loop must not wait on the device.
void close_stream() {
    if (!output.stream) return;
    if (Pa_IsStreamStopped(output.stream) == 0) Pa_AbortStream(output.stream);
    Pa_CloseStream(output.stream);
    output.stream = nullptr;
}

void shut_down() {
    close_stream();
    if (output.initialised) Pa_Terminate();
    output.initialised = false;
}
}  // namespace

int AUDIO_Init(void) {
    HOST_LibraryEnter();
    int ok = 0;
    const int saved_errors = quiet_errors();
    if (!output.initialised && Pa_Initialize() == paNoError) {
        output.initialised = true;
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        const PaDeviceInfo *info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
        if (info) {
            output.parameters.device = device;
            output.parameters.channelCount = SOUND_CHANNELS;
            output.parameters.sampleFormat = paFloat32;
            output.parameters.suggestedLatency = info->defaultLowOutputLatency;
            output.parameters.hostApiSpecificStreamInfo = nullptr;
            ok = 1;
        } else {
            shut_down();
        }
    }
    restore_errors(saved_errors);
    HOST_LibraryLeave();
    return ok;
}

int AUDIO_Play(void) {
    if (!output.initialised) return 0;
    HOST_LibraryEnter();
    const int saved_errors = quiet_errors();
    close_stream();
    PaStream *stream = nullptr;
    bool ok = Pa_OpenStream(&stream, nullptr, &output.parameters, SOUND_SAMPLE_RATE, FRAMES_PER_BUFFER, paClipOff,
                            paCallback, nullptr) == paNoError;
    if (ok) {
        output.stream = stream;
        ok = Pa_StartStream(stream) == paNoError;
    }
    if (!ok) shut_down();
    restore_errors(saved_errors);
    HOST_LibraryLeave();
    return ok ? 1 : 0;
}

void AUDIO_Stop(void) {
    if (!output.stream) return;
    HOST_LibraryEnter();
    if (Pa_IsStreamStopped(output.stream) == 0) Pa_AbortStream(output.stream);
    HOST_LibraryLeave();
}

void AUDIO_Close(void) {
    if (!output.initialised) return;
    HOST_LibraryEnter();
    shut_down();
    HOST_LibraryLeave();
}
