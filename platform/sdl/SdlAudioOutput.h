// SdlAudioOutput: the audio output on SDL2_mixer. Each stream is a sound decoded whole (WAV, OGG,
// MP3 or FLAC, from memory) into the device's format; playing it again goes on or restarts that
// one sound. The output mixes itself, in SDL_mixer's music hook: the PCM source first, then every
// stream that plays, added up in 32 bits at the global volume and brought within 16 bits by a
// SoundLimiter, so that a song with effects and voices over it never clips.
// Checklist: streams, play with and without restart, pause, stop, activity, global volume, one
// source, rest, the mix's limit. Not: streaming decode (a sound is decoded whole when its stream
// is made), 3-D, effects.
// Resting closes the device (SDL2's device thread streams silence as long as the device is open,
// paused or not), keeping SDL's audio and the mixer's decoders started; the sounds are in the
// device's format, which a reopening asks for again exactly. The close waits for the device's
// thread to end, up to a buffer's time or more, so it runs on a short-lived thread of its own; the
// next call that needs the device joins it first.
// User-interface thread; the mix and the source's render run on SDL's audio thread, which shares
// the streams' states with the caller under a lock of the output's. One at a time in a process;
// it may be opened and closed on any thread (the two take one lock), then used on one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/SoundLimiter.h"

struct Mix_Chunk;

namespace platform {

class SdlAudioOutput final : public AudioOutput {
public:
    // Starts SDL's audio and opens the default device at sampleRate, 16-bit stereo. Null, with
    // *error set, when no device opens or another SdlAudioOutput is open.
    [[nodiscard]] static std::unique_ptr<SdlAudioOutput> Open(int sampleRate, std::string* error = nullptr);
    // Stops everything, frees every stream and closes the device.
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool HasDevice() const override { return true; }
    int SampleRate() const override { return sampleRate_; }
    float GetVolume() const override { return volume_; }
    void SetVolume(float volume) override;
    StreamHandle CreateStream(const void* data, std::size_t length) override;
    bool FreeStream(StreamHandle stream) override;
    bool Play(StreamHandle stream, bool restart) override;
    bool Pause(StreamHandle stream) override;
    bool Stop(StreamHandle stream) override;
    int IsActive(StreamHandle stream) const override;
    void AttachSource(std::shared_ptr<PcmSource> source) override;
    bool Rest() override;
    bool Wake() override;
    bool Awake() const override { return awake_; }

private:
    struct Stream {
        Mix_Chunk* chunk = nullptr;
        std::size_t played = 0; // bytes of the sound mixed so far
        int state = kStopped;
    };

    explicit SdlAudioOutput(int sampleRate);
    // The stream of the handle, or null; mixLock_ held.
    Stream* Find(StreamHandle stream);
    const Stream* Find(StreamHandle stream) const;
    // The music hook: the whole mix of the device's buffer. The device's thread.
    static void Mix(void* self, std::uint8_t* bytes, int length);
    // Adds what plays of every stream to sum_ and moves them on; a stream played to its end stops.
    void AddStreams(std::size_t samples);
    // Opens the mixer's device at the rate, 16-bit stereo; false with SDL's error in *error.
    static bool OpenMixer(int sampleRate, std::string* error);
    // Opens the device again with the streams, volume and source the output has.
    bool OpenDevice(std::string* error);
    // Waits for a rest's close to end.
    void JoinCloser();

    int sampleRate_ = 0;
    float volume_ = 1.0f;
    std::atomic<int> volumeLevel_{128}; // of 128, read on the audio thread
    StreamHandle next_ = 1;             // handles are never used twice
    // The streams, their states and places, shared with the device's thread. Never held while
    // the device opens, closes or changes its hook, each of which waits for that thread.
    mutable std::mutex mixLock_;
    std::map<StreamHandle, Stream> streams_;
    std::shared_ptr<PcmSource> source_; // read by the mix; changed while it is unhooked
    std::vector<std::int32_t> sum_;     // the device's thread only
    SoundLimiter limiter_;              // the device's thread only, or while the device is closed
    bool awake_ = false;
    std::thread closer_; // the rest's close of the device, until joined
};

} // namespace platform
