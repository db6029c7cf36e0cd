#include "platform/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/SoundCheck.h"

namespace platform {

namespace {

constexpr int kChunkFrames = 1024;
constexpr int kFirstChannels = 16;

// SDL's audio is started and stopped by one output at a time; each may be opened on a thread of
// its own (the sound outputs open beside the window's first frame), so opening and closing take
// this lock.
std::mutex g_openLock;
bool g_open = false;

void SetError(std::string* error, const std::string& what)
{
    if (error != nullptr) {
        *error = what + ": " + SDL_GetError();
    }
}

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(int sampleRate, std::string* error)
{
    const std::lock_guard lock(g_openLock);
    if (g_open) {
        if (error != nullptr) {
            *error = "an audio output is open already";
        }
        return nullptr;
    }
    // The program catches the end signals itself (EndSignals.h), and the audio starts SDL's events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SetError(error, "SDL audio");
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC); // each decoder it lacks only limits the formats
    // No change allowed: SDL converts, so the source always renders 16-bit stereo at the asked rate.
    if (Mix_OpenAudioDevice(sampleRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
        SetError(error, "opening the audio device");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    g_open = true;
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    output->sampleRate_ = sampleRate;
    output->channelCount_ = Mix_AllocateChannels(kFirstChannels);
    for (int channel = output->channelCount_ - 1; channel >= 0; --channel) {
        output->freeChannels_.push_back(channel);
    }
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    const std::lock_guard lock(g_openLock);
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [handle, stream] : streams_) {
        Mix_FreeChunk(stream.chunk);
    }
    streams_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

void SdlAudioOutput::SetVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    const int level = static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME));
    Mix_MasterVolume(level);
    sourceVolume_.store(level);
}

AudioOutput::StreamHandle SdlAudioOutput::CreateStream(const void* data, std::size_t length)
{
    if (data == nullptr || length == 0 || length > static_cast<std::size_t>(INT32_MAX)) {
        return 0;
    }
    // The library sniffs every format it knows and trusts their sizes: it sees only what passed.
    if (!CheckSoundBytes(data, length, sampleRate_).ok) {
        return 0;
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(data, static_cast<int>(length));
    Mix_Chunk* chunk = bytes != nullptr ? Mix_LoadWAV_RW(bytes, 1) : nullptr;
    if (chunk == nullptr) {
        return 0;
    }
    if (freeChannels_.empty()) {
        const int wanted = channelCount_ * 2;
        const int got = Mix_AllocateChannels(wanted);
        for (int channel = got - 1; channel >= channelCount_; --channel) {
            freeChannels_.push_back(channel);
        }
        channelCount_ = got;
        if (freeChannels_.empty()) {
            Mix_FreeChunk(chunk);
            return 0;
        }
    }
    const StreamHandle handle = next_++;
    streams_[handle] = Stream{chunk, freeChannels_.back()};
    freeChannels_.pop_back();
    return handle;
}

const SdlAudioOutput::Stream* SdlAudioOutput::Find(StreamHandle stream) const
{
    auto found = streams_.find(stream);
    return found == streams_.end() ? nullptr : &found->second;
}

bool SdlAudioOutput::FreeStream(StreamHandle stream)
{
    auto found = streams_.find(stream);
    if (found == streams_.end()) {
        return false;
    }
    Mix_HaltChannel(found->second.channel);
    Mix_FreeChunk(found->second.chunk);
    freeChannels_.push_back(found->second.channel);
    streams_.erase(found);
    return true;
}

bool SdlAudioOutput::Play(StreamHandle stream, bool restart)
{
    const Stream* found = Find(stream);
    if (found == nullptr) {
        return false;
    }
    if (!restart && Mix_Playing(found->channel) != 0) {
        if (Mix_Paused(found->channel) != 0) {
            Mix_Resume(found->channel);
        }
        return true;
    }
    return Mix_PlayChannel(found->channel, found->chunk, 0) == found->channel;
}

bool SdlAudioOutput::Pause(StreamHandle stream)
{
    const Stream* found = Find(stream);
    if (found == nullptr || Mix_Playing(found->channel) == 0) {
        return false;
    }
    Mix_Pause(found->channel);
    return true;
}

bool SdlAudioOutput::Stop(StreamHandle stream)
{
    const Stream* found = Find(stream);
    if (found == nullptr) {
        return false;
    }
    Mix_HaltChannel(found->channel);
    return true;
}

int SdlAudioOutput::IsActive(StreamHandle stream) const
{
    const Stream* found = Find(stream);
    if (found == nullptr || Mix_Playing(found->channel) == 0) {
        return kStopped;
    }
    return Mix_Paused(found->channel) != 0 ? kPaused : kPlaying;
}

void SdlAudioOutput::AttachSource(std::shared_ptr<PcmSource> source)
{
    // Unhooking waits for the audio thread, so the old source is out of use before it goes.
    Mix_HookMusic(nullptr, nullptr);
    source_ = std::move(source);
    if (source_ != nullptr) {
        Mix_HookMusic(&SdlAudioOutput::RenderSource, this);
    }
}

void SdlAudioOutput::RenderSource(void* self, std::uint8_t* bytes, int length)
{
    auto* output = static_cast<SdlAudioOutput*>(self);
    auto* samples = reinterpret_cast<std::int16_t*>(bytes);
    const std::size_t count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
    output->source_->Render(samples, count / 2);
    const int level = output->sourceVolume_.load();
    if (level < MIX_MAX_VOLUME) {
        for (std::size_t i = 0; i < count; ++i) {
            samples[i] = static_cast<std::int16_t>(samples[i] * level / MIX_MAX_VOLUME);
        }
    }
}

} // namespace platform
