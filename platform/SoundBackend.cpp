/*
 * Opens the sound outputs through the backend's table of functions, or hands out the null outputs
 * when there is no table, so the program can run without sound.
 */
#include "platform/SoundBackend.h"

#include <SDL.h>

#include "platform/BackendLibrary.h"
#include "platform/null/NullAudioOutput.h"
#include "platform/null/NullMidiOutput.h"

namespace platform {

namespace {

const SoundBackend* Backend(std::string* error)
{
    return static_cast<const SoundBackend*>(BackendTable(kSoundBackendFile, kSoundBackendEntry, error));
}

} // namespace

std::unique_ptr<AudioOutput> OpenAudioOutput(int sampleRate, std::string* error)
{
    // Only a missing table leads to the null output; when the backend is there, its own result is
    // returned, whatever it is.
    if (const SoundBackend* backend = Backend(error)) {
        return backend->openAudio(sampleRate, error);
    }
    return std::make_unique<NullAudioOutput>(sampleRate);
}

std::shared_ptr<MidiOutput> OpenSynthOutput(AudioOutput& audio, std::string* error)
{
    if (const SoundBackend* backend = Backend(error)) {
        return backend->openSynth(audio, error);
    }
    return std::make_shared<NullMidiOutput>();
}

void EndAudioThread()
{
    // SDL frees its per-thread blocks itself only on the threads it started.
    SDL_TLSCleanup();
}

} // namespace platform
