// The music module with MIDI songs: the player's stream and control threads run under the manual
// clock and are let settle at every millisecond.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MusicModule.h"
#include "tests/engine/core/MusicHarness.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/PageResidence.h"
#include "tests/support/SmfBuilder.h"

namespace {

using testsupport::SmfBuilder;

constexpr DWORD kWaitMs = 60000;
constexpr EventRecord kEnd{42, 80000001, 0, 0};

constexpr DWORD On(int key)
{
    return static_cast<DWORD>(0x90 | (key << 8) | (100 << 16));
}

class MusicMidiTest : public ::testing::Test, protected MusicHarness {
protected:
    void SetUp() override
    {
        ASSERT_NE(music, nullptr);
        // 250 ms: two notes.
        Register("default.mid", SmfBuilder(96).NoteOn(0, 0, 60).NoteOn(48, 0, 62).EndOfTrack(0).Build());
        Register("other.mid", SmfBuilder(96).NoteOn(0, 0, 70).EndOfTrack(96).Build());
    }
    // The engine's time moves a millisecond at a time; the MIDI player catches up at each step.
    void Run(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            engine.AdvanceMs(1);
            if (MidiStreamPlayer* player = music->GetMidiPlayer(); player != nullptr) {
                ASSERT_TRUE(player->WaitIdle(kWaitMs)) << "the MIDI player did not settle";
            }
        }
    }
};

TEST_F(MusicMidiTest, ASongPlaysOnChannelZeroForItsLoopsThenPostsItsRecord)
{
    EXPECT_EQ(music->PlaySound("music\\default.mid", 2, &kEnd), 0) << "channel 0 is the MIDI song";
    ASSERT_NE(music->GetMidiPlayer(), nullptr);
    EXPECT_EQ(music->IsChannelActive(0), 1);
    EXPECT_EQ(music->PlayingCount(), 1u);
    Run(300);
    EXPECT_EQ(midi->Messages(), (std::vector<DWORD>{On(60), On(62)}));
    EXPECT_TRUE(sink->ended.empty());
    Run(500); // the next update starts the second pass, which ends in 250 ms
    EXPECT_EQ(midi->Messages(), (std::vector<DWORD>{On(60), On(62), On(60), On(62)}));
    Run(300);
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd}));
    EXPECT_EQ(music->PlayingCount(), 0u);
    EXPECT_EQ(music->IsChannelActive(0), 0);
    EXPECT_EQ(music->CachedCount(), 0u) << "songs are never cached";
}

TEST_F(MusicMidiTest, StoppingTheMidiChannelEndsItsPlayForGood)
{
    music->PlaySound("default", 0, &kEnd);
    Run(100);
    music->StopChannel(0);
    EXPECT_EQ(music->IsChannelActive(0), 0);
    const std::size_t played = midi->Messages().size();
    Run(1000);
    EXPECT_EQ(midi->Messages().size(), played) << "a stopped song is not started again";
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd}));
    EXPECT_EQ(music->PlayingCount(), 0u);

    // Paused and resumed through channel 0.
    music->PlaySound("default", 1, nullptr);
    music->PauseChannel(0);
    EXPECT_TRUE(music->GetMidiPlayer()->IsPaused());
    EXPECT_EQ(music->IsChannelActive(0), 1) << "a paused song is active";
    music->ResumeChannel(0, 0);
    EXPECT_FALSE(music->GetMidiPlayer()->IsPaused());
}

TEST_F(MusicMidiTest, ASecondSongDiscardsTheFirstPlayerAndEndsItsPlays)
{
    const EventRecord second{43, 80000002, 0, 0};
    music->PlaySound("default", 0, &kEnd);
    Run(10);
    music->PlaySound("other", 1, &second);
    EXPECT_EQ(music->PlayingCount(), 1u);
    Run(700);
    EXPECT_EQ(midi->Messages(), (std::vector<DWORD>{On(60), On(70)}));
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd, second}));
}

TEST_F(MusicMidiTest, UnloadingTheSongDiscardsThePlayerAndStopAllEndsEveryPlay)
{
    music->PlaySound("default", 0, &kEnd);
    Run(10);
    music->UnloadSound("default");
    EXPECT_EQ(music->GetMidiPlayer(), nullptr);
    EXPECT_EQ(music->IsChannelActive(0), 0);
    Run(200);
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd}));

    Register("SndHit.wav", std::vector<std::uint8_t>{'R', 'I', 'F', 'F'});
    music->PlaySound("other", 0, &kEnd);
    const int effect = music->PlaySound("SndHit", 0, &kEnd);
    music->StopAll();
    EXPECT_EQ(music->PlayingCount(), 0u);
    EXPECT_EQ(music->IsChannelActive(0), 0);
    EXPECT_EQ(music->IsChannelActive(effect), 0);
    Run(200);
    EXPECT_EQ(sink->ended.size(), 3u);
}

// The song's notes come from the player's own thread, where the output cannot see them coming: the
// module wakes a resting output before the song starts, and the song plays whole.
TEST_F(MusicMidiTest, ASongWakesTheRestingOutputBeforeItsFirstNote)
{
    Run(static_cast<int>(MusicModule::kRestAfterMs) + 200);
    ASSERT_FALSE(audio->awake);
    music->PlaySound("default", 1, &kEnd);
    EXPECT_TRUE(audio->awake);
    EXPECT_EQ(audio->Count("wake"), 1);
    Run(300);
    EXPECT_EQ(midi->Messages(), (std::vector<DWORD>{On(60), On(62)}));
    Run(static_cast<int>(MusicModule::kRestAfterMs) + 200);
    EXPECT_FALSE(audio->awake) << "the output did not rest after the song";
}

// The song keeps playing whatever else is unloaded: an effect is unloaded before each of its plays
// (the deal does so every fifth card), and one not played yet is not in the cache.
TEST_F(MusicMidiTest, UnloadingAnotherSoundThatIsNotCachedLeavesTheSongPlaying)
{
    Register("Snd_DealCard.wav", std::vector<std::uint8_t>{'R', 'I', 'F', 'F'});
    music->PlaySound("default", 0, &kEnd);
    Run(10);
    for (const char* other : {"Snd_DealCard", "NoSuchSound", "other"}) {
        SCOPED_TRACE(other);
        music->UnloadSound(other);
        ASSERT_NE(music->GetMidiPlayer(), nullptr);
        EXPECT_EQ(music->IsChannelActive(0), 1);
        EXPECT_EQ(music->PlayingCount(), 1u);
    }
    EXPECT_NE(music->PlaySound("Snd_DealCard", 1, nullptr), 0);
    Run(600);
    EXPECT_EQ(midi->Messages(), (std::vector<DWORD>{On(60), On(62), On(60), On(62)})) << "the song went on";
    EXPECT_TRUE(sink->ended.empty());
}

// The module as the host window makes it: SDL2_mixer on SDL's dummy driver and FluidSynth.
TEST(MusicSystemOutputTest, ASongPlaysThroughTheSystemOutputsAndEnds)
{
    platform::testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    HeadlessEngine engine;
    ResourceModule* resources = engine.Load(std::make_unique<ResourceModule>());
    SoundEndSink* sink = engine.Load(std::make_unique<SoundEndSink>());
    MusicModule* music = engine.Load(std::make_unique<MusicModule>());
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->HasOutput());
    const std::vector<std::uint8_t> song = SmfBuilder(96).Program(0, 0, 16).NoteOn(0, 0, 60).NoteOff(24, 0, 60).Build();
    resources->RegisterMemory("tune.mid", song.data(), static_cast<std::uint32_t>(song.size()));
    EXPECT_EQ(music->PlaySound("tune", 1, &kEnd), 0);
    ASSERT_NE(music->GetMidiPlayer(), nullptr);
    for (int i = 0; i < 400; ++i) {
        engine.AdvanceMs(1);
        ASSERT_TRUE(music->GetMidiPlayer()->WaitIdle(kWaitMs));
    }
    EXPECT_EQ(music->IsChannelActive(0), 0);
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd}));
}

// SDL's threads of an open audio device.
int AudioDeviceThreads()
{
    return testsupport::ThreadsNamedFrom("SDLAudio");
}

// At a table where nothing sounds (the music and the effects off), the device that the outputs
// opened is closed again within a few seconds: SDL's thread of an open device wakes some forty
// times a second to stream silence. A sound after that opens it again and plays.
TEST(MusicSystemOutputTest, NoDeviceStreamsWhileNothingSounds)
{
    platform::testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    HeadlessEngine engine;
    ResourceModule* resources = engine.Load(std::make_unique<ResourceModule>());
    SoundEndSink* sink = engine.Load(std::make_unique<SoundEndSink>());
    MusicModule* music = engine.Load(std::make_unique<MusicModule>());
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->HasOutput());
    // The synthesiser's reverb tail is rendered on the device in real time: the engine's time is
    // moved along with the wall clock's.
    const auto gone = [&engine] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (AudioDeviceThreads() > 0 && std::chrono::steady_clock::now() < deadline) {
            engine.AdvanceMs(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return AudioDeviceThreads() == 0;
    };
    EXPECT_TRUE(gone()) << "the audio device streams silence at a quiet table";

    const std::vector<std::uint8_t> song = SmfBuilder(96).Program(0, 0, 16).NoteOn(0, 0, 60).NoteOff(24, 0, 60).Build();
    resources->RegisterMemory("tune.mid", song.data(), static_cast<std::uint32_t>(song.size()));
    EXPECT_EQ(music->PlaySound("tune", 1, &kEnd), 0);
    EXPECT_TRUE(music->GetMidiPlayer() != nullptr && music->HasOutput());
    // The device's thread names itself as it starts.
    for (int tries = 0; tries < 2000 && AudioDeviceThreads() == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(AudioDeviceThreads(), 0) << "the song found no device open";
    for (int i = 0; i < 400; ++i) {
        engine.AdvanceMs(1);
        ASSERT_TRUE(music->GetMidiPlayer()->WaitIdle(kWaitMs));
    }
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd}));
    EXPECT_TRUE(gone()) << "the device stayed open after the song and its fade";
}

// The window's start makes threads and maps memory: the sound system, whose libraries and
// soundfont hold the loader's and the memory map's locks while they load, opens after it, from the
// engine's first tick on.
TEST(MusicSystemOutputTest, TheSystemOutputsOpenFromTheFirstTickNotAtTheStart)
{
    platform::testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    HeadlessEngine engine;
    engine.Load(std::make_unique<ResourceModule>());
    MusicModule* music = engine.Load(std::make_unique<MusicModule>());
    ASSERT_NE(music, nullptr);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(testsupport::ThreadsNamed("SoundOpen"), 0) << "the outputs opened before the first tick";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(music->OutputsOpening());
    engine.AdvanceMs(1);
    EXPECT_TRUE(music->HasOutput());
    EXPECT_FALSE(music->OutputsOpening());
}

} // namespace
