// SdlAudioOutput: the audio output on SDL2_mixer. Each stream is a decoded chunk (WAV, OGG, MP3 or
// FLAC, from memory) on a mixer channel of its own, so that playing it again goes on or restarts
// that one sound; the PCM source is SDL_mixer's music hook, mixed first, at the global volume.
// Checklist: streams, play with and without restart, pause, stop, activity, global volume, one
// source, rest. Not: streaming decode (a sound is decoded whole when its stream is made), 3-D,
// effects.
// Resting closes the device (SDL2's device thread streams silence as long as the device is open,
// paused or not), keeping SDL's audio and the mixer's decoders started; the chunks are in the
// device's format, which a reopening asks for again exactly. The close waits for the device's
// thread to end, up to a buffer's time or more, so it runs on a short-lived thread of its own; the
// next call that needs the device joins it first.
// User-interface thread; the source renders on SDL's audio thread. One at a time in a process;
// it may be opened and closed on any thread (the two take one lock), then used on one.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"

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
        int channel = 0;
    };

    SdlAudioOutput() = default;
    const Stream* Find(StreamHandle stream) const;
    static void RenderSource(void* self, std::uint8_t* bytes, int length);
    // Opens the mixer's device at the rate, 16-bit stereo, with that many channels; false with SDL's
    // error in *error.
    static bool OpenMixer(int sampleRate, int channels, std::string* error);
    // Opens the device again with the channels, volume and source the output has.
    bool OpenDevice(std::string* error);
    // Waits for a rest's close to end.
    void JoinCloser();

    int sampleRate_ = 0;
    float volume_ = 1.0f;
    std::atomic<int> sourceVolume_{128}; // of 128, read on the audio thread
    StreamHandle next_ = 1;              // handles are never used twice
    std::map<StreamHandle, Stream> streams_;
    std::vector<int> freeChannels_;
    int channelCount_ = 0;
    std::shared_ptr<PcmSource> source_;
    bool awake_ = false;
    std::thread closer_; // the rest's close of the device, until joined
};

} // namespace platform
