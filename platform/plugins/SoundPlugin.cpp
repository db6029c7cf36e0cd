// The entry of mrvt-sound.so (SoundBackend.h): the audio output on SDL2_mixer, silent when no
// device opens, and the General MIDI synthesiser on FluidSynth, silent without a sound font.
#include <memory>
#include <string>

#include "platform/SoundBackend.h"
#include "platform/fluid/FluidSynthOutput.h"
#include "platform/null/NullAudioOutput.h"
#include "platform/null/NullMidiOutput.h"
#include "platform/sdl/SdlAudioOutput.h"

namespace {

using platform::AudioOutput;
using platform::MidiOutput;

std::unique_ptr<AudioOutput> OpenAudio(int sampleRate, std::string* error)
{
    std::unique_ptr<AudioOutput> output = platform::SdlAudioOutput::Open(sampleRate, error);
    // The caller gets an output either way; the silent one keeps the requested rate and answers
    // false to HasDevice.
    if (output == nullptr) {
        output = std::make_unique<platform::NullAudioOutput>(sampleRate);
    }
    return output;
}

// Each path returns an object, so a missing font or a failed synthesiser means silence and not a
// null pointer.
std::shared_ptr<MidiOutput> OpenSynth(AudioOutput& audio, std::string* error)
{
    const std::string font = platform::FluidSynthOutput::FindSoundFont();
    if (font.empty()) {
        if (error != nullptr) {
            *error = "no General MIDI sound font installed";
        }
        return std::make_shared<platform::NullMidiOutput>();
    }
    // The rate is the one the output reports, which need not be the one OpenAudio was asked for.
    std::shared_ptr<platform::FluidSynthOutput> synth =
        platform::FluidSynthOutput::Create(audio.SampleRate(), font, error);
    if (synth == nullptr) {
        return std::make_shared<platform::NullMidiOutput>();
    }
    // One object plays two parts: the audio output takes it as a source of samples, and the caller
    // sends it MIDI messages. The silent outputs attach nothing.
    audio.AttachSource(synth);
    return synth;
}

} // namespace

extern "C" [[gnu::visibility("default")]] const void* mrvt_sound_backend()
{
    // Static, so the returned address stays valid after the call.
    static const platform::SoundBackend table{&OpenAudio, &OpenSynth};
    return &table;
}
