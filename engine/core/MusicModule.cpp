#include "engine/core/MusicModule.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <string>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/ResourceCategories.h"
#include "engine/core/ResourceModule.h"
#include "platform/AudioOutput.h"
#include "platform/MessageThread.h"
#include "platform/MidiOutput.h"
#include "platform/SoundCheck.h"

namespace {

constexpr std::uint32_t kUpdateIntervalMs = 100;
constexpr std::uint32_t kEntriesPerBlock = 32;

// Frees a 1019 record that was never delivered, with the block it carries.
void FreeEndRecord(ModuleParam param, ModuleParam)
{
    std::unique_ptr<EventRecord> record(ModuleParamAs<EventRecord>(param));
    if (record != nullptr) {
        ReleaseEventPayload(record.get());
    }
}

// An end record that no play took: the block it carries is freed, as it will never be delivered.
void DropEndRecord(const EventRecord* end)
{
    if (end != nullptr) {
        EventRecord dropped = *end;
        ReleaseEventPayload(&dropped);
    }
}

// The sound libraries are started and stopped by one module at a time: modules of several engines
// in one process (the tests) may open theirs on threads at once, and neither SDL's audio start nor
// FluidSynth's is safe for that.
std::mutex& SoundSystemLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<std::uint8_t[]> CopyBytes(const std::uint8_t* data, std::uint32_t length)
{
    auto copy = std::make_unique<std::uint8_t[]>(std::max<std::uint32_t>(length, 1));
    std::copy(data, data + length, copy.get());
    return copy;
}

} // namespace

MusicModule::MusicModule() : MusicModule(nullptr, nullptr) {}

MusicModule::MusicModule(std::unique_ptr<platform::AudioOutput> audio, std::shared_ptr<platform::MidiOutput> midi)
    : audio_(std::move(audio)), pool_(std::make_unique<BlockPool>(sizeof(PlayingSound), kEntriesPerBlock)),
      midi_(std::move(midi))
{
}

MusicModule::~MusicModule()
{
    // Outputs still opening are waited for and closed unused.
    if (opening_.valid()) {
        OpenedOutputs unused = opening_.get();
        const std::lock_guard lock(SoundSystemLock());
        unused.midi.reset();
        unused.audio.reset();
    }
    // The players go before the bytes they play from: the MIDI player, then the audio output with
    // every stream made from the cached bytes.
    const std::lock_guard lock(SoundSystemLock());
    midiPlayer_.reset();
    audio_.reset();
    midi_.reset();
    while (playing_ != nullptr) {
        PlayingSound* entry = playing_;
        playing_ = entry->next;
        DropEndRecord(&entry->end);
        FreeEntry(entry);
    }
    pool_->Reset();
    cache_.clear();
}

bool MusicModule::Init()
{
    resources_ = dynamic_cast<ResourceModule*>(FindModule(kResourceModuleId));
    if (resources_ == nullptr) {
        return false;
    }
    SetInterval(kUpdateIntervalMs);
    if (audio_ != nullptr) {
        Adopt(OpenOutputs(std::move(audio_), std::move(midi_)));
        return true;
    }
    // The system's outputs are opened from the first tick on, after the window's first frame:
    // loading the sound libraries and the soundfont holds the dynamic loader's lock and the memory
    // map's for tens of milliseconds, and the window's start, which makes threads and maps memory,
    // would wait for them.
    openDue_ = true;
    return true;
}

void MusicModule::StartOpening()
{
    if (!openDue_) {
        return;
    }
    openDue_ = false;
    opening_ = std::async(std::launch::async, [midi = midi_]() mutable {
        platform::NameCurrentThread("SoundOpen");
        OpenedOutputs opened = OpenOutputs(nullptr, std::move(midi));
        platform::EndAudioThread();
        return opened;
    });
}

MusicModule::OpenedOutputs MusicModule::OpenOutputs(std::unique_ptr<platform::AudioOutput> audio,
                                                    std::shared_ptr<platform::MidiOutput> midi)
{
    const std::lock_guard lock(SoundSystemLock());
    OpenedOutputs opened;
    if (audio == nullptr) {
        audio = platform::OpenAudioOutput(kSampleRate, &opened.audioError);
    }
    if (!audio->HasDevice() && opened.audioError.empty()) {
        opened.audioError = "no device";
    }
    if (midi == nullptr) {
        midi = platform::OpenSynthOutput(*audio, &opened.midiError);
    }
    opened.audio = std::move(audio);
    opened.midi = std::move(midi);
    return opened;
}

void MusicModule::TakeOutputs()
{
    StartOpening();
    if (opening_.valid()) {
        Adopt(opening_.get());
    }
}

void MusicModule::Adopt(OpenedOutputs outputs)
{
    audio_ = std::move(outputs.audio);
    midi_ = std::move(outputs.midi);
    if (!audio_->HasDevice()) {
        WriteRunLog("MusicModule: no audio device, sounds are silent (%s)", outputs.audioError.c_str());
    }
    if (!outputs.midiError.empty()) {
        WriteRunLog("MusicModule: no MIDI synthesiser, songs are silent (%s)", outputs.midiError.c_str());
    }
    volume_ = audio_->GetVolume();
}

bool MusicModule::HasOutput()
{
    TakeOutputs();
    return audio_ != nullptr;
}

void MusicModule::Release()
{
    // Outputs never asked for are not opened only to be closed.
    openDue_ = false;
    TakeOutputs();
    const std::lock_guard lock(SoundSystemLock());
    audio_.reset();
    cache_.clear();
}

void MusicModule::Update()
{
    // Outputs that have opened are taken at the next tick, so that a table where nothing plays
    // still logs why it is silent; a tick never waits for them.
    StartOpening();
    if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        TakeOutputs();
    }
    PlayingSound** link = &playing_;
    while (*link != nullptr) {
        PlayingSound* entry = *link;
        if (IsChannelActive(entry->channel) != 0) {
            link = &entry->next;
            continue;
        }
        // A count of 0 or less never runs out: the sound repeats until it is stopped.
        if (entry->loops > 0 && --entry->loops == 0) {
            *link = entry->next;
            NotifyEnd(&entry->end);
            FreeEntry(entry);
            continue;
        }
        ResumeChannel(entry->channel, 1);
        link = &entry->next;
    }
    RestWhenQuiet();
}

void MusicModule::RestWhenQuiet()
{
    if (playing_ != nullptr || audio_ == nullptr || !audio_->Awake()) {
        quietSince_.reset();
        return;
    }
    const std::uint32_t now = GetLastTickTime();
    if (!quietSince_) {
        quietSince_ = now;
        return;
    }
    // A source still sounding (a song's last notes fading) keeps it open; the next tick asks again.
    if (now - *quietSince_ >= kRestAfterMs && audio_->Rest()) {
        quietSince_.reset();
    }
}

std::uint32_t MusicModule::WorkDueIn(std::uint32_t now) const
{
    if (openDue_ || opening_.valid() || playing_ != nullptr) {
        return 0;
    }
    if (audio_ == nullptr || !audio_->Awake()) {
        return kNoWork;
    }
    if (!quietSince_) {
        return 0;
    }
    const std::uint32_t quiet = now - *quietSince_;
    return quiet >= kRestAfterMs ? 0 : kRestAfterMs - quiet;
}

int MusicModule::OnMessage(std::int32_t, ModuleParam, ModuleParam)
{
    return 1;
}

void MusicModule::SetMuted(int muted)
{
    muted_ = muted;
}

int MusicModule::PlayByKey(const NameKey& key, int loops, const EventRecord* end)
{
    TakeOutputs();
    auto cached = cache_.find(key);
    if (cached != cache_.end()) {
        return static_cast<int>(PlayChannel(cached->second.stream, loops, end));
    }
    std::uint32_t channel = 0;
    if (CreateChannel(key, &channel) == 0) {
        DropEndRecord(end);
        return 0;
    }
    if (channel == 0) {
        if (PlayMidi(loops, end) == 0) {
            DropEndRecord(end);
        }
        return 0;
    }
    return static_cast<int>(PlayChannel(channel, loops, end));
}

int MusicModule::PlaySound(const char* path, int loops, const EventRecord* end)
{
    TakeOutputs();
    if (audio_ == nullptr || muted_ != 0 || path == nullptr) {
        DropEndRecord(end);
        return 0;
    }
    return PlayByKey(SoundKey(path), loops, end);
}

void MusicModule::SetVolume(float volume)
{
    TakeOutputs();
    volume_ = volume;
    if (audio_ != nullptr) {
        audio_->SetVolume(volume);
    }
}

float MusicModule::GetVolume()
{
    TakeOutputs();
    return audio_ != nullptr ? audio_->GetVolume() : volume_;
}

void MusicModule::UnloadSound(const char* path)
{
    // Nothing is loaded before the outputs are taken, so there is nothing to unload yet: the view
    // that unloads its song as it starts (music off) does not wait for the sound system.
    if (OutputsOpening()) {
        return;
    }
    if (audio_ == nullptr || muted_ != 0 || path == nullptr) {
        return;
    }
    const NameKey key = SoundKey(path);
    auto cached = cache_.find(key);
    if (cached == cache_.end()) {
        // MIDI songs are never cached: unloading one stops and discards it. Any other name that is
        // not cached (an effect not played yet, as the deal unloads its sound before each play)
        // leaves the song alone.
        if (midiPlayer_ != nullptr && key == midiKey_) {
            DiscardMidiPlayer();
        }
        return;
    }
    // Its plays end with it, so that none of them polls a stream that no longer exists.
    const std::uint32_t stream = cached->second.stream;
    audio_->FreeStream(stream);
    cache_.erase(cached);
    EndPlays(stream, true);
}

void MusicModule::PauseChannel(std::uint32_t channel)
{
    if (channel == 0) {
        if (midiPlayer_ != nullptr) {
            midiPlayer_->Pause();
        }
        return;
    }
    if (audio_ != nullptr) {
        audio_->Pause(channel);
    }
}

void MusicModule::StopChannel(std::uint32_t channel)
{
    // The MIDI channel's play ends like any other: left in the list it would start the song
    // again at the next update.
    if (channel == 0) {
        if (midiPlayer_ != nullptr) {
            midiPlayer_->Stop(1);
        }
        EndPlays(0, false);
        return;
    }
    EndPlays(channel, false);
    if (audio_ != nullptr) {
        audio_->Stop(channel);
    }
}

void MusicModule::ResumeChannel(std::uint32_t channel, int restart)
{
    if (channel == 0) {
        if (midiPlayer_ != nullptr) {
            WakeForMidi();
            midiPlayer_->Play(0);
        }
        return;
    }
    if (audio_ != nullptr) {
        audio_->Play(channel, restart != 0);
    }
}

void MusicModule::StopAll()
{
    while (playing_ != nullptr) {
        PlayingSound* entry = playing_;
        if (entry->channel == 0) {
            if (midiPlayer_ != nullptr) {
                midiPlayer_->Stop(1);
            }
        } else if (audio_ != nullptr) {
            audio_->Stop(entry->channel);
        }
        playing_ = entry->next;
        NotifyEnd(&entry->end);
        FreeEntry(entry);
    }
}

int MusicModule::IsChannelActive(std::uint32_t channel)
{
    if (channel == 0) {
        return midiPlayer_ != nullptr ? midiPlayer_->IsPlaying() : 0;
    }
    return audio_ != nullptr ? audio_->IsActive(channel) : 0;
}

int MusicModule::CreateChannel(const NameKey& key, std::uint32_t* channel)
{
    TakeOutputs();
    if (resources_ == nullptr || channel == nullptr) {
        return 0;
    }
    const ResourceEntry* entry = resources_->GetEntry(key);
    if (entry == nullptr || entry->data == nullptr) {
        return 0;
    }
    // The resource module keeps what only it could read again (memory blocks); the module takes
    // a copy and lets the entry drop its own bytes.
    auto bytes = CopyBytes(entry->data.get(), entry->length);
    const std::uint32_t length = entry->length;
    const bool midi = entry->typeHash == TypeHash(".mid") || entry->typeHash == TypeHash(".midi");
    if (midi) {
        resources_->ReleaseData(key);
        DiscardMidiPlayer();
        auto output = midi_ != nullptr ? midi_ : platform::OpenSilentMidiOutput();
        auto player = std::make_unique<MidiStreamPlayer>(std::move(output));
        // A song that cannot be loaded is a failure too: its plays would wait on a player that
        // never plays.
        if (player->Load(std::move(bytes), length, 0) == 0) {
            return 0;
        }
        midiPlayer_ = std::move(player);
        midiKey_ = key;
        *channel = 0;
        return 1;
    }
    if (audio_ == nullptr) {
        return 0;
    }
    if (auto cached = cache_.find(key); cached != cache_.end()) {
        *channel = cached->second.stream;
        return 1;
    }
    // A stream that cannot be made is a failure: its handle 0 would be taken for the MIDI song.
    const std::uint32_t stream = audio_->CreateStream(bytes.get(), length);
    if (stream == 0) {
        const platform::SoundCheck check = platform::CheckSoundBytes(bytes.get(), length, audio_->SampleRate());
        WriteRunLog("MusicModule: a sound of %u bytes is refused and stays silent: %s", length,
                    check.ok ? "the output cannot play it" : check.why.c_str());
        return 0;
    }
    resources_->ReleaseData(key);
    cache_.emplace(key, CachedSound{stream, std::move(bytes)});
    *channel = stream;
    return 1;
}

std::uint32_t MusicModule::PlayChannel(std::uint32_t channel, int loops, const EventRecord* end)
{
    if (audio_ != nullptr) {
        audio_->Play(channel, false);
    }
    Append(channel, loops, end);
    return channel;
}

int MusicModule::PlayMidi(int loops, const EventRecord* end)
{
    if (midiPlayer_ == nullptr) {
        return 0;
    }
    WakeForMidi();
    midiPlayer_->Play(0);
    Append(0, loops, end);
    return 1;
}

void MusicModule::WakeForMidi()
{
    // The song's notes reach the synthesiser from the player's own thread; the device that renders
    // them must be open before the first.
    if (audio_ != nullptr) {
        (void)audio_->Wake(); // a device that does not open leaves the song silent, in time all the same
    }
}

void MusicModule::NotifyEnd(const EventRecord* record)
{
    if (record == nullptr || record->code == 0) {
        return;
    }
    PostModuleMessage(kObjectModuleId, kSoundEndedMessage, ToModuleParam(new EventRecord(*record)), 0, &FreeEndRecord);
}

std::size_t MusicModule::PlayingCount() const
{
    std::size_t count = 0;
    for (const PlayingSound* entry = playing_; entry != nullptr; entry = entry->next) {
        ++count;
    }
    return count;
}

void MusicModule::Append(std::uint32_t channel, int loops, const EventRecord* end)
{
    auto* entry = new (pool_->Alloc(sizeof(PlayingSound))) PlayingSound{};
    entry->channel = channel;
    entry->loops = loops;
    if (end != nullptr) {
        entry->end = *end;
    }
    PlayingSound** link = &playing_;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    *link = entry;
    // Its end is watched by the updates, which a sleeping engine would not run.
    if (GetCore() != nullptr) {
        GetCore()->WakeUp();
    }
}

void MusicModule::EndPlays(std::uint32_t channel, bool all)
{
    PlayingSound** link = &playing_;
    while (*link != nullptr) {
        PlayingSound* entry = *link;
        if (entry->channel != channel) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        NotifyEnd(&entry->end);
        FreeEntry(entry);
        if (!all) {
            return;
        }
    }
}

void MusicModule::FreeEntry(PlayingSound* entry)
{
    entry->~PlayingSound();
    pool_->Free(entry);
}

void MusicModule::DiscardMidiPlayer()
{
    if (midiPlayer_ == nullptr) {
        return;
    }
    midiPlayer_.reset();
    // The plays of the song that goes end now; left waiting they would start the next song.
    EndPlays(0, true);
}

NameKey MusicModule::SoundKey(const char* path) const
{
    return MakeNameKey(GetFileBaseName(path) + ".sound");
}
