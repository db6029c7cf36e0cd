// FluidSynthOutput: the General MIDI synthesiser. FluidSynth plays the stream's channel messages
// with a sound font and renders 16-bit stereo for an AudioOutput, which mixes it in as its source.
// Checklist: note on and off, key and channel pressure, controllers, program change, pitch bend,
// silencing. Not: SysEx (the player never sends it), FluidSynth's own audio drivers.
// ShortMessage and AllNotesOff on the stream's thread, Render on the device's thread: FluidSynth's
// thread-safe calls keep them apart. While no voice sounds (the music off, or between songs) and the
// reverb has faded, Render writes silence without running the synthesiser.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/AudioOutput.h"
#include "platform/MidiOutput.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace platform {

class FluidSynthOutput final : public MidiOutput, public PcmSource {
public:
    // The General MIDI sound fonts looked for, in order.
    static constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                                  "/usr/share/sounds/sf2/default-GM.sf2"};

    // A synthesiser at sampleRate with the sound font. Null, with *error set, when it cannot be made.
    static std::shared_ptr<FluidSynthOutput> Create(int sampleRate, const std::string& soundFont,
                                                    std::string* error = nullptr);
    // The first of kSoundFonts that exists, or empty.
    static std::string FindSoundFont();
    ~FluidSynthOutput() override;
    FluidSynthOutput(const FluidSynthOutput&) = delete;
    FluidSynthOutput& operator=(const FluidSynthOutput&) = delete;

    void ShortMessage(DWORD message) override;
    void AllNotesOff() override;
    void Render(std::int16_t* samples, std::size_t frames) override;
    // From a message on until the last voice and the tail after it have been rendered.
    bool Sounding() const override { return messaged_.load() || !silent_.load(); }

    // How long the reverb and chorus are rendered after the last voice has ended.
    static constexpr std::size_t kTailSeconds = 2;

private:
    FluidSynthOutput() = default;

    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    std::size_t tailFrames_ = 0;
    std::atomic<bool> messaged_{true}; // a message came since the last render
    std::size_t quietFrames_ = 0;      // rendered since the last voice ended; the device's thread only
    std::atomic<bool> silent_{false};  // the last render was silence and the tail has passed
};

} // namespace platform
