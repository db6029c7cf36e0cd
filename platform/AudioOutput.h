// AudioOutput: the sound output in the place of the audio library: the device, a global volume,
// streams that play a whole sound file from memory, and one PCM source (the MIDI synthesiser) mixed
// under them. Destroying the output stops it and frees every stream.
//
// Backends: platform/sdl/SdlAudioOutput (SDL2_mixer; WAV, OGG, MP3 and FLAC), and
// platform/null/NullAudioOutput (no device: every call is a silent no-op, and a stream is stopped
// as soon as it starts).
// User-interface thread, except PcmSource::Render, which runs on the device's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Fills the device with 16-bit signed stereo frames (left, right) at the output's sample rate.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    // The device's thread: exactly `frames` frames into `samples`, quickly.
    virtual void Render(std::int16_t* samples, std::size_t frames) = 0;
    // Whether Render would give anything but silence now; an output may rest only while it is
    // false. Any thread.
    virtual bool Sounding() const { return true; }
};

class AudioOutput {
public:
    using StreamHandle = std::uint32_t; // 0: none

    // Stream states, as IsActive reports them.
    static constexpr int kStopped = 0; // never started, stopped, or played to its end
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 3;

    virtual ~AudioOutput() = default;

    // False when no device opened and the output only pretends.
    virtual bool HasDevice() const = 0;
    virtual int SampleRate() const = 0;
    // The global volume, 0 to 1.
    virtual float GetVolume() const = 0;
    // Clamped to 0..1; applies to the streams and the source.
    virtual void SetVolume(float volume) = 0;

    // A stream that plays the whole sound in `data` (length bytes), stopped. The bytes stay the
    // caller's and must live until FreeStream. 0 when they are no sound the output can play; a
    // device output takes only bytes that pass CheckSoundBytes.
    virtual StreamHandle CreateStream(const void* data, std::size_t length) = 0;
    // False for a handle that is not a stream.
    virtual bool FreeStream(StreamHandle stream) = 0;
    // Starts the stream from its start with restart, else goes on: a paused one resumes, a playing
    // one plays on, a stopped one starts.
    virtual bool Play(StreamHandle stream, bool restart) = 0;
    virtual bool Pause(StreamHandle stream) = 0;
    virtual bool Stop(StreamHandle stream) = 0;
    // kStopped, kPlaying or kPaused; kStopped for a handle that is not a stream.
    virtual int IsActive(StreamHandle stream) const = 0;

    // Mixes the source under the streams from now on (null: none). Once it returns, the device
    // no longer calls the previous source.
    virtual void AttachSource(std::shared_ptr<PcmSource> source) = 0;

    // Rests the device while nothing sounds (no stream plays or is paused, the source is not
    // Sounding): a device that streams silence still wakes its thread some forty times a second
    // and keeps a desktop's sound server busy. A resting device is closed; a stream made or
    // played, or Wake, opens it again, and the streams, the volume and the source are kept. True
    // when the device rests (or there is none), false while something sounds.
    virtual bool Rest() { return true; }
    // Opens a resting device again: ahead of the source's next sound, which the output cannot
    // see coming (a MIDI song's first notes). False when it does not open; the output is silent.
    virtual bool Wake() { return true; }
    // True while the device is open and not resting.
    virtual bool Awake() const { return false; }
};

// The system's output at sampleRate: SDL2_mixer on the default device (SDL_AUDIODRIVER chooses,
// "dummy" for headless runs). When no device opens, a NullAudioOutput, with *error saying why.
[[nodiscard]] std::unique_ptr<AudioOutput> OpenAudioOutput(int sampleRate, std::string* error = nullptr);

// Frees what the sound library keeps for the calling thread (its error text): a thread of the
// program's own that opened an output calls it before it ends.
void EndAudioThread();

} // namespace platform
