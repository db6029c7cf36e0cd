#include "platform/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>

#include <pthread.h>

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
    if (!OpenMixer(sampleRate, kFirstChannels, error)) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    g_open = true;
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    output->sampleRate_ = sampleRate;
    output->channelCount_ = kFirstChannels;
    output->awake_ = true;
    for (int channel = output->channelCount_ - 1; channel >= 0; --channel) {
        output->freeChannels_.push_back(channel);
    }
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    const std::lock_guard lock(g_openLock);
    JoinCloser();
    // The mixer keeps its hook while the device rests too: the next output must not find this one's.
    Mix_HookMusic(nullptr, nullptr);
    if (awake_) {
        Mix_HaltChannel(-1);
    }
    for (auto& [handle, stream] : streams_) {
        Mix_FreeChunk(stream.chunk);
    }
    streams_.clear();
    if (awake_) {
        Mix_CloseAudio();
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

bool SdlAudioOutput::OpenMixer(int sampleRate, int channels, std::string* error)
{
    // The device's thread may call the hook from the moment it opens: none until a source is set.
    Mix_HookMusic(nullptr, nullptr);
    // No change allowed: SDL converts, so the source always renders 16-bit stereo at the asked rate,
    // and the chunks made before a rest are in the format of the device after it.
    if (Mix_OpenAudioDevice(sampleRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
        SetError(error, "opening the audio device");
        return false;
    }
    // The streams' channels must all be there: without them the device stays closed.
    if (Mix_AllocateChannels(channels) < channels) {
        SetError(error, "the mixer's channels");
        Mix_CloseAudio();
        return false;
    }
    return true;
}

bool SdlAudioOutput::OpenDevice(std::string* error)
{
    if (!OpenMixer(sampleRate_, channelCount_, error)) {
        return false;
    }
    Mix_MasterVolume(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
    // The mixer keeps its hook across a close: it is set again for the source the output has now.
    Mix_HookMusic(source_ != nullptr ? &SdlAudioOutput::RenderSource : nullptr, source_ != nullptr ? this : nullptr);
    awake_ = true;
    return true;
}

void SdlAudioOutput::JoinCloser()
{
    if (closer_.joinable()) {
        closer_.join();
    }
}

bool SdlAudioOutput::Rest()
{
    JoinCloser();
    if (!awake_) {
        return true;
    }
    // A paused channel counts as playing: closing would lose where it stands.
    if (Mix_Playing(-1) != 0 || (source_ != nullptr && source_->Sounding())) {
        return false;
    }
    awake_ = false;
    try {
        closer_ = std::thread([] {
            pthread_setname_np(pthread_self(), "SoundRest");
            Mix_CloseAudio();
            // SDL frees its per-thread blocks itself only on the threads it started.
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        Mix_CloseAudio(); // no thread to spare: the close waits here
    }
    return true;
}

bool SdlAudioOutput::Wake()
{
    JoinCloser();
    return awake_ || OpenDevice(nullptr);
}

void SdlAudioOutput::SetVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    const int level = static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME));
    sourceVolume_.store(level);
    JoinCloser();
    if (awake_) {
        Mix_MasterVolume(level);
    }
}

AudioOutput::StreamHandle SdlAudioOutput::CreateStream(const void* data, std::size_t length)
{
    if (data == nullptr || length == 0 || length > static_cast<std::size_t>(INT32_MAX)) {
        return 0;
    }
    // The library sniffs every format it knows and trusts their sizes: it sees only what passed,
    // and of an MP3 only its frames.
    const SoundCheck check = CheckSoundBytes(data, length, sampleRate_);
    if (!check.ok) {
        return 0;
    }
    // The mixer converts a sound to the open device's format as it loads it.
    if (!Wake()) {
        return 0;
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(static_cast<const std::uint8_t*>(data) + check.soundOffset,
                                          static_cast<int>(check.soundLength));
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
    JoinCloser();
    if (awake_) {
        Mix_HaltChannel(found->second.channel);
    }
    Mix_FreeChunk(found->second.chunk);
    freeChannels_.push_back(found->second.channel);
    streams_.erase(found);
    return true;
}

bool SdlAudioOutput::Play(StreamHandle stream, bool restart)
{
    const Stream* found = Find(stream);
    if (found == nullptr || !Wake()) {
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
    JoinCloser();
    // A resting device plays nothing.
    if (found == nullptr || !awake_ || Mix_Playing(found->channel) == 0) {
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
    JoinCloser();
    if (awake_) {
        Mix_HaltChannel(found->channel);
    }
    return true;
}

int SdlAudioOutput::IsActive(StreamHandle stream) const
{
    // A resting device plays nothing; while its close runs, the mixer's channels are not to be read.
    const Stream* found = Find(stream);
    if (found == nullptr || !awake_ || Mix_Playing(found->channel) == 0) {
        return kStopped;
    }
    return Mix_Paused(found->channel) != 0 ? kPaused : kPlaying;
}

void SdlAudioOutput::AttachSource(std::shared_ptr<PcmSource> source)
{
    JoinCloser();
    if (!awake_) {
        source_ = std::move(source); // hooked when the device opens again
        return;
    }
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
