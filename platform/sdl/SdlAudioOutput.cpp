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

SdlAudioOutput::SdlAudioOutput(int sampleRate) : sampleRate_(sampleRate), limiter_(sampleRate) {}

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
    if (!OpenMixer(sampleRate, error)) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    g_open = true;
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(sampleRate));
    Mix_HookMusic(&SdlAudioOutput::Mix, output.get());
    output->awake_ = true;
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    const std::lock_guard lock(g_openLock);
    JoinCloser();
    // The mixer keeps its hook while the device rests too: the next output must not find this one's.
    Mix_HookMusic(nullptr, nullptr);
    if (awake_) {
        Mix_CloseAudio();
    }
    for (auto& [handle, stream] : streams_) {
        Mix_FreeChunk(stream.chunk);
    }
    streams_.clear();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

bool SdlAudioOutput::OpenMixer(int sampleRate, std::string* error)
{
    // The device's thread may call the hook from the moment it opens: none until the output is set.
    Mix_HookMusic(nullptr, nullptr);
    // No change allowed: SDL converts, so the mix is always 16-bit stereo at the asked rate, and the
    // sounds made before a rest are in the format of the device after it.
    if (Mix_OpenAudioDevice(sampleRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
        SetError(error, "opening the audio device");
        return false;
    }
    return true;
}

bool SdlAudioOutput::OpenDevice(std::string* error)
{
    // The device is closed: the mix's own state is free to change.
    limiter_.Reset();
    if (!OpenMixer(sampleRate_, error)) {
        return false;
    }
    Mix_HookMusic(&SdlAudioOutput::Mix, this);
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
    {
        // A paused stream counts as playing: closing would lose where it stands.
        const std::lock_guard lock(mixLock_);
        for (const auto& [handle, stream] : streams_) {
            if (stream.state != kStopped) {
                return false;
            }
        }
    }
    if (source_ != nullptr && source_->Sounding()) {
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
    volumeLevel_.store(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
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
    const std::lock_guard lock(mixLock_);
    const StreamHandle handle = next_++;
    streams_[handle] = Stream{chunk, 0, kStopped};
    return handle;
}

SdlAudioOutput::Stream* SdlAudioOutput::Find(StreamHandle stream)
{
    auto found = streams_.find(stream);
    return found == streams_.end() ? nullptr : &found->second;
}

const SdlAudioOutput::Stream* SdlAudioOutput::Find(StreamHandle stream) const
{
    auto found = streams_.find(stream);
    return found == streams_.end() ? nullptr : &found->second;
}

bool SdlAudioOutput::FreeStream(StreamHandle stream)
{
    // The mixer frees a sound under the device's lock, which a rest's close takes down.
    JoinCloser();
    Mix_Chunk* chunk = nullptr;
    {
        const std::lock_guard lock(mixLock_);
        auto found = streams_.find(stream);
        if (found == streams_.end()) {
            return false;
        }
        chunk = found->second.chunk;
        streams_.erase(found);
    }
    // Out of the mix's reach now.
    Mix_FreeChunk(chunk);
    return true;
}

bool SdlAudioOutput::Play(StreamHandle stream, bool restart)
{
    {
        const std::lock_guard lock(mixLock_);
        if (Find(stream) == nullptr) {
            return false;
        }
    }
    if (!Wake()) {
        return false;
    }
    const std::lock_guard lock(mixLock_);
    Stream* found = Find(stream);
    if (found == nullptr) {
        return false;
    }
    if (restart || found->state == kStopped) {
        found->played = 0;
    }
    found->state = kPlaying;
    return true;
}

bool SdlAudioOutput::Pause(StreamHandle stream)
{
    JoinCloser();
    const std::lock_guard lock(mixLock_);
    Stream* found = Find(stream);
    // A resting device plays nothing.
    if (found == nullptr || !awake_ || found->state == kStopped) {
        return false;
    }
    found->state = kPaused;
    return true;
}

bool SdlAudioOutput::Stop(StreamHandle stream)
{
    const std::lock_guard lock(mixLock_);
    Stream* found = Find(stream);
    if (found == nullptr) {
        return false;
    }
    found->state = kStopped;
    found->played = 0;
    return true;
}

int SdlAudioOutput::IsActive(StreamHandle stream) const
{
    const std::lock_guard lock(mixLock_);
    const Stream* found = Find(stream);
    return found == nullptr ? kStopped : found->state;
}

void SdlAudioOutput::AttachSource(std::shared_ptr<PcmSource> source)
{
    JoinCloser();
    if (!awake_) {
        source_ = std::move(source); // the mix is unhooked until the device opens again
        return;
    }
    // Unhooking waits for the audio thread, so the old source is out of use before it goes; the
    // streams stand still meanwhile.
    Mix_HookMusic(nullptr, nullptr);
    source_ = std::move(source);
    Mix_HookMusic(&SdlAudioOutput::Mix, this);
}

void SdlAudioOutput::AddStreams(std::size_t samples)
{
    const std::lock_guard lock(mixLock_);
    for (auto& [handle, stream] : streams_) {
        if (stream.state != kPlaying) {
            continue;
        }
        const auto* from = reinterpret_cast<const std::int16_t*>(stream.chunk->abuf + stream.played);
        const std::size_t left = (stream.chunk->alen - stream.played) / sizeof(std::int16_t);
        const std::size_t count = std::min(samples, left);
        for (std::size_t i = 0; i < count; ++i) {
            sum_[i] += from[i];
        }
        stream.played += count * sizeof(std::int16_t);
        if (count == left) {
            stream.state = kStopped;
            stream.played = 0;
        }
    }
}

void SdlAudioOutput::Mix(void* self, std::uint8_t* bytes, int length)
{
    auto* output = static_cast<SdlAudioOutput*>(self);
    auto* samples = reinterpret_cast<std::int16_t*>(bytes);
    const std::size_t count = static_cast<std::size_t>(length) / sizeof(std::int16_t) / 2 * 2;
    if (output->source_ != nullptr) {
        output->source_->Render(samples, count / 2);
    } else {
        std::fill_n(samples, count, std::int16_t{0});
    }
    // The device asks for buffers of one size: the sum is made once.
    output->sum_.resize(count);
    std::copy_n(samples, count, output->sum_.begin());
    output->AddStreams(count);
    const int level = output->volumeLevel_.load();
    if (level < MIX_MAX_VOLUME) {
        for (std::int32_t& sample : output->sum_) {
            sample = sample * level / MIX_MAX_VOLUME;
        }
    }
    output->limiter_.Process(output->sum_.data(), samples, count / 2);
}

} // namespace platform
