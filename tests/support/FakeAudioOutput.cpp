/*
 * Keeps streams as entries in the shared Log and makes no sound. CreateStream copies the bytes
 * under a new handle; Play, Pause, Stop and FreeStream look the handle up with Find, log the call
 * even when they refuse it, and then change the stream's state. Rest and Wake switch the awake
 * flag, which Rest clears only when nothing is sounding.
 */
#include "tests/support/FakeAudioOutput.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

int FakeAudioOutput::Log::Count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void FakeAudioOutput::SetVolume(float volume)
{
    log_->volume = std::clamp(volume, 0.0f, 1.0f);
    log_->calls.push_back("volume");
}

platform::AudioOutput::StreamHandle FakeAudioOutput::CreateStream(const void* data, std::size_t length)
{
    // The length is checked before memcmp so that data shorter than three bytes is not read past
    // its end. A refused sound uses up no handle and does not wake the device.
    if (data == nullptr || length == 0 || (length >= 3 && std::memcmp(data, "BAD", 3) == 0)) {
        log_->calls.push_back("create failed");
        return 0;
    }
    (void)Wake();
    // Handles start at 1, so 0 is free to mean failure. The wake comes first in the log: a resting
    // device gives "wake", then "create 1".
    const StreamHandle handle = next_++;
    Stream stream;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    stream.bytes.assign(bytes, bytes + length);
    log_->streams[handle] = std::move(stream);
    log_->calls.push_back("create " + std::to_string(handle));
    return handle;
}

FakeAudioOutput::Stream* FakeAudioOutput::Find(StreamHandle stream) const
{
    // A freed stream stays in the map for the test to inspect, but is treated here like a handle
    // that was never given out.
    auto found = log_->streams.find(stream);
    return found == log_->streams.end() || found->second.freed ? nullptr : &found->second;
}

bool FakeAudioOutput::FreeStream(StreamHandle stream)
{
    Stream* found = Find(stream);
    log_->calls.push_back("free " + std::to_string(stream));
    if (found == nullptr) {
        return false;
    }
    found->freed = true;
    found->state = kStopped;
    return true;
}

bool FakeAudioOutput::Play(StreamHandle stream, bool restart)
{
    Stream* found = Find(stream);
    // Logged before the wake, so a resting device gives "play 1", then "wake", the reverse of
    // CreateStream.
    log_->calls.push_back("play " + std::to_string(stream) + (restart ? " restart" : ""));
    if (found == nullptr) {
        return false;
    }
    (void)Wake();
    // Resuming from a pause is not a start: play, pause, play leaves starts at 1, and a play with
    // restart after that makes it 2.
    if (restart || found->state == kStopped) {
        ++found->starts;
    }
    found->restarts += restart ? 1 : 0;
    found->state = kPlaying;
    return true;
}

bool FakeAudioOutput::Pause(StreamHandle stream)
{
    Stream* found = Find(stream);
    log_->calls.push_back("pause " + std::to_string(stream));
    if (found == nullptr || found->state != kPlaying) {
        return false;
    }
    found->state = kPaused;
    return true;
}

bool FakeAudioOutput::Stop(StreamHandle stream)
{
    Stream* found = Find(stream);
    log_->calls.push_back("stop " + std::to_string(stream));
    if (found == nullptr) {
        return false;
    }
    found->state = kStopped;
    return true;
}

int FakeAudioOutput::IsActive(StreamHandle stream) const
{
    const Stream* found = Find(stream);
    return found == nullptr ? kStopped : found->state;
}

bool FakeAudioOutput::Rest()
{
    // A paused stream counts as sounding. A freed one does not, since FreeStream leaves it
    // stopped.
    const bool sounding = std::any_of(log_->streams.begin(), log_->streams.end(),
                                      [](const auto& entry) { return entry.second.state != kStopped; }) ||
                          (log_->source != nullptr && log_->source->Sounding());
    if (sounding) {
        return false;
    }
    // Only a change is logged, so a second Rest in a row succeeds without another "rest".
    if (log_->awake) {
        log_->awake = false;
        log_->calls.push_back("rest");
    }
    return true;
}

bool FakeAudioOutput::Wake()
{
    if (!log_->awake) {
        log_->awake = true;
        log_->calls.push_back("wake");
    }
    return true;
}

} // namespace testsupport
