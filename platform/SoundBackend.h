// The sound backend's table (BackendLibrary.h): the object mrvt-sound.so holds the audio output on
// SDL2_mixer (platform/sdl/SdlAudioOutput) and the MIDI synthesiser on FluidSynth
// (platform/fluid/FluidSynthOutput); OpenAudioOutput and OpenSynthOutput open it on their first
// call, on the thread that opens the outputs.
#pragma once

#include <memory>
#include <string>

#include "platform/AudioOutput.h"
#include "platform/MidiOutput.h"

namespace platform {

struct SoundBackend {
    std::unique_ptr<AudioOutput> (*openAudio)(int sampleRate, std::string* error);
    std::shared_ptr<MidiOutput> (*openSynth)(AudioOutput& audio, std::string* error);
};

inline constexpr const char* kSoundBackendFile = "mrvt-sound.so";
inline constexpr const char* kSoundBackendEntry = "mrvt_sound_backend";

} // namespace platform
