// NullAudioOutput: the output when no audio device opens. Checklist: streams are made from any
// non-empty bytes and freed; Play, Pause and Stop answer true and sound nothing; every stream is
// stopped at all times, so a sound ends as soon as it starts; the volume is kept; a source is held
// and never rendered.
// User-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "platform/AudioOutput.h"

namespace platform {

class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(int sampleRate = 44100) : sampleRate_(sampleRate) {}

    bool HasDevice() const override { return false; }
    int SampleRate() const override { return sampleRate_; }
    float GetVolume() const override { return volume_; }
    void SetVolume(float volume) override;
    StreamHandle CreateStream(const void* data, std::size_t length) override;
    bool FreeStream(StreamHandle stream) override { return streams_.erase(stream) != 0; }
    bool Play(StreamHandle stream, bool) override { return streams_.count(stream) != 0; }
    bool Pause(StreamHandle stream) override { return streams_.count(stream) != 0; }
    bool Stop(StreamHandle stream) override { return streams_.count(stream) != 0; }
    int IsActive(StreamHandle) const override { return kStopped; }
    void AttachSource(std::shared_ptr<PcmSource> source) override { source_ = std::move(source); }

private:
    int sampleRate_;
    float volume_ = 1.0f;
    StreamHandle next_ = 1;
    std::set<StreamHandle> streams_;
    std::shared_ptr<PcmSource> source_;
};

} // namespace platform
