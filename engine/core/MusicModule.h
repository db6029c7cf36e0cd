// MusicModule (id 1004, "MusicModule"): plays the sound resources (category ".sound") of the
// resource module. MIDI files go to the one MidiStreamPlayer the module owns (channel 0); every other
// sound becomes a stream of the audio output (its channel, never 0), made on first play and cached
// by key until UnloadSound or Release. A sound plays a number of times (0 or less: until stopped);
// when it has ended, its end record, if it has a code, is posted to the object module as message
// 1019 (a heap copy, which the receiver frees).
//
// Contract for the scene services and the host window:
//   - the host window makes it with MusicModule() and loads it after the paint module, enabled and
//     unprotected; Init starts opening the system's audio output and General MIDI synthesiser on a
//     thread of their own (silent ones when no device opens, so sounds still end and post their
//     records): the window's first frame does not wait for the sound system, which may take a
//     tenth of a second and more (probing devices, reading the sound font). The first call that
//     needs an output (a play, the volume, HasOutput, Release) waits until they are open; an unload
//     before then has nothing to unload and does not wait, and the first tick after they are open
//     takes them. Init fails only without a resource module;
//   - GetMusicModule is FindModule(kMusicModuleId) as a MusicModule* (null when not loaded);
//   - PlaySound(name, loops, end or null) answers the channel, 0 for a MIDI song and 0 when nothing
//     plays (not loaded, muted, no such sound, bytes the output cannot play); it takes the end
//     record in every case: when nothing plays, the block the record carries is freed;
//   - StopChannel, PauseChannel, ResumeChannel(channel, restart) and IsChannelActive take that
//     channel, 0 for the MIDI song; each does nothing (or answers 0) when there is nothing behind it;
//   - StopAll stops everything and posts every end record; SetMuted(1) keeps PlaySound and
//     UnloadSound from doing anything;
//   - the audio output rests (AudioOutput::Rest) once nothing has played for kRestAfterMs, and is
//     woken before the next sound or song: a table where nothing sounds keeps no device streaming
//     silence.
// User-interface thread: the engine tick and direct calls. The MIDI player's own threads are its
// business; this module only reads its playing flag.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/BlockPool.h"
#include "engine/core/EngineModule.h"
#include "engine/core/EventRecord.h"
#include "engine/core/MidiStreamPlayer.h"
#include "engine/core/NameKey.h"

namespace platform {
class AudioOutput;
class MidiOutput;
} // namespace platform

class ResourceModule;

// One play of a sound in the playing list.
struct PlayingSound {
    std::uint32_t channel = 0; // a stream of the audio output; 0 is the MIDI player
    int loops = 0;             // plays still to come, this one included; 0 or less: for ever
    EventRecord end;           // posted when the sound has ended; code 0: none
    PlayingSound* next = nullptr;
};

class MusicModule : public EngineModule {
public:
    // The object module's message that carries an ended sound's record.
    static constexpr std::int32_t kSoundEndedMessage = 1019;
    static constexpr int kSampleRate = 44100;
    // How long the output stays open after the last play has ended: sounds in a row (a click, the
    // next deal) find it open.
    static constexpr std::uint32_t kRestAfterMs = 3000;

    // Opens the system's outputs at Init.
    MusicModule();
    // Plays through these outputs instead (tests, headless runs); a null one is opened as above.
    MusicModule(std::unique_ptr<platform::AudioOutput> audio, std::shared_ptr<platform::MidiOutput> midi);
    // Deletes the MIDI player and the audio output before the bytes they play from; entries still
    // playing are dropped without their records (the blocks the records carry are freed).
    ~MusicModule() override;

    // Finds the resource module (false without it), opens the outputs given to the constructor's
    // second form at once, the system's in the background (see above); interval 100 ms.
    [[nodiscard]] bool Init() override;
    // Closes the audio output (every stream with it) and empties the cache.
    void Release() override;
    // Ends and repeats the sounds that have stopped; rests the output when it is time.
    void Update() override;
    // Work is due while the outputs are opening or a play is watched, and when the output is to rest.
    std::uint32_t WorkDueIn(std::uint32_t now) const override;
    ModuleId GetId() const override { return kMusicModuleId; }
    const char* GetName() const override { return "MusicModule"; }
    // No message is handled: answers 1.
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override;
    std::uint32_t GetQueueCapacity() const override { return 8096; }

    virtual void SetMuted(int muted);
    // The cached stream, or the sound made from the resource of that key; see PlaySound (the end
    // record is taken in every case).
    virtual int PlayByKey(const NameKey& key, int loops, const EventRecord* end);
    // Plays the resource named by the path's base name + ".sound" `loops` times. The channel; 0 for
    // a MIDI song and when nothing plays.
    virtual int PlaySound(const char* path, int loops, const EventRecord* end);
    virtual void SetVolume(float volume);
    virtual float GetVolume();
    // Frees the cached stream of the path's sound, or discards the MIDI player when the sound is its
    // song; the plays of what goes end and post their records. Nothing when muted.
    virtual void UnloadSound(const char* path);
    virtual void PauseChannel(std::uint32_t channel);
    // Stops the channel; its first play in the list ends and posts its record.
    virtual void StopChannel(std::uint32_t channel);
    // Channel 0 plays the MIDI song again (once); other channels play on, from the start with restart.
    virtual void ResumeChannel(std::uint32_t channel, int restart);
    // Stops every play in the list, posting each record.
    virtual void StopAll();
    // Non-zero while the channel plays or is paused.
    virtual int IsChannelActive(std::uint32_t channel);
    // Makes the sound of the key: a MIDI file becomes the MIDI player (channel 0), replacing the one
    // before; any other file a cached stream. 0 when the key names no readable resource, the song
    // cannot be loaded, or the output cannot play the bytes.
    virtual int CreateChannel(const NameKey& key, std::uint32_t* channel);
    // Starts the channel where it is and appends a play; the channel.
    virtual std::uint32_t PlayChannel(std::uint32_t channel, int loops, const EventRecord* end);
    // Plays the MIDI song once and appends a play of channel 0; 0 without a MIDI player.
    virtual int PlayMidi(int loops, const EventRecord* end);
    // Posts a heap copy of the record to the object module as 1019; nothing for a code of 0.
    virtual void NotifyEnd(const EventRecord* record);

    int IsMuted() const { return muted_; }
    // Waits for the outputs when they are still opening.
    bool HasOutput();
    MidiStreamPlayer* GetMidiPlayer() const { return midiPlayer_.get(); }
    std::size_t PlayingCount() const;
    // True while the system's outputs are still to be opened or being opened in the background.
    bool OutputsOpening() const { return openDue_ || opening_.valid(); }
    std::size_t CachedCount() const { return cache_.size(); }

private:
    // What the opening thread hands over, with why an output is silent.
    struct OpenedOutputs {
        std::unique_ptr<platform::AudioOutput> audio;
        std::shared_ptr<platform::MidiOutput> midi;
        std::string audioError;
        std::string midiError;
    };

    static OpenedOutputs OpenOutputs(std::unique_ptr<platform::AudioOutput> audio,
                                     std::shared_ptr<platform::MidiOutput> midi);
    // Starts opening the system's outputs in the background when that is due.
    void StartOpening();
    // Takes the outputs of the opening thread, starting and waiting for them; nothing once taken.
    void TakeOutputs();
    void Adopt(OpenedOutputs outputs);

    struct CachedSound {
        std::uint32_t stream = 0;
        std::unique_ptr<std::uint8_t[]> data; // the bytes the stream plays from
    };

    void Append(std::uint32_t channel, int loops, const EventRecord* end);
    // Unlinks the first play of the channel (every play with all) and posts its record.
    void EndPlays(std::uint32_t channel, bool all);
    void FreeEntry(PlayingSound* entry);
    void DiscardMidiPlayer();
    NameKey SoundKey(const char* path) const;
    // Rests the output once nothing has played for kRestAfterMs.
    void RestWhenQuiet();
    // Opens a resting output ahead of the MIDI player's notes.
    void WakeForMidi();

    int muted_ = 0;
    float volume_ = 1.0f;
    std::unique_ptr<platform::AudioOutput> audio_; // the library: null until Init, and after Release
    PlayingSound* playing_ = nullptr;
    std::unique_ptr<BlockPool> pool_;
    ResourceModule* resources_ = nullptr;
    std::map<NameKey, CachedSound, NameKeyLess> cache_;
    std::unique_ptr<MidiStreamPlayer> midiPlayer_;
    NameKey midiKey_{}; // the sound the MIDI player was made from
    std::shared_ptr<platform::MidiOutput> midi_;
    bool openDue_ = false;                    // the system's outputs are to be opened at the next tick
    std::future<OpenedOutputs> opening_;      // valid while the system's outputs are being opened
    std::optional<std::uint32_t> quietSince_; // the engine time at which the last play had ended
};
