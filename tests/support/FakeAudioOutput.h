// An audio output for tests. Its state lives in a Log that outlives it (the music module destroys
// its output at Release): the streams with their bytes, state and starts, the calls in order, the
// volume, the attached source and whether the device rests. A stream never ends by itself: the test
// ends it with Finish. The device is open from the start, rests when told while no stream plays or is
// paused and the source is not sounding, and is woken by Wake or by a stream made or played.
// Bytes that begin with "BAD" are no sound it can play. Test (user-interface) thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace testsupport {

class FakeAudioOutput final : public platform::AudioOutput {
public:
    struct Stream {
        std::vector<std::uint8_t> bytes;
        int state = kStopped;
        int starts = 0;   // Play that started it (from a stop or with restart)
        int restarts = 0; // Play with restart
        bool freed = false;
    };
    struct Log {
        std::map<StreamHandle, Stream> streams;
        std::vector<std::string> calls; // "create 1", "play 1 restart", "pause 1", ...
        float volume = 0.5f;            // what the device starts with
        bool destroyed = false;
        bool awake = true;
        std::shared_ptr<platform::PcmSource> source;

        // The stream played to its end.
        void Finish(StreamHandle stream) { streams.at(stream).state = kStopped; }
        int Count(const std::string& call) const;
    };

    explicit FakeAudioOutput(std::shared_ptr<Log> log = std::make_shared<Log>()) : log_(std::move(log)) {}
    ~FakeAudioOutput() override { log_->destroyed = true; }

    std::shared_ptr<Log> GetLog() const { return log_; }

    bool HasDevice() const override { return true; }
    int SampleRate() const override { return 44100; }
    float GetVolume() const override { return log_->volume; }
    void SetVolume(float volume) override;
    StreamHandle CreateStream(const void* data, std::size_t length) override;
    bool FreeStream(StreamHandle stream) override;
    bool Play(StreamHandle stream, bool restart) override;
    bool Pause(StreamHandle stream) override;
    bool Stop(StreamHandle stream) override;
    int IsActive(StreamHandle stream) const override;
    void AttachSource(std::shared_ptr<platform::PcmSource> source) override { log_->source = std::move(source); }
    bool Rest() override;
    bool Wake() override;
    bool Awake() const override { return log_->awake; }

private:
    Stream* Find(StreamHandle stream) const;

    std::shared_ptr<Log> log_;
    StreamHandle next_ = 1;
};

} // namespace testsupport
