/*
 * Plays small songs, mostly built byte by byte, through a MidiStreamPlayer and compares what
 * reaches a recording MIDI output, and when, with values worked out from ticks and tempo. Time
 * comes from a manual clock: a test loads a song, calls Play, steps the clock and waits for the
 * player to settle after a step, so the recorded times are exact. The output is shared by the
 * players within a test, which is why loops over several songs clear it or build on what it
 * already holds. Hooks and window messages are collected by two small subclasses and read back
 * once the player is idle or the message loop has been pumped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/MidiStreamPlayer.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TestFiles.h"

namespace {

using platform::Millis;
using testsupport::RecordingMidiOutput;
using testsupport::SmfBuilder;

// Bounds one wait for the player to settle, so a player that never goes idle fails the test
// instead of blocking the run.
constexpr DWORD kWaitMs = 60000;

// Channel messages as the stream carries them.
constexpr DWORD On(int key, int velocity = 100, int channel = 0)
{
    // The status sits in the low byte, then key, then velocity: On(60) is 0x90 | 0x3C00 | 0x640000
    // = 0x643C90.
    return static_cast<DWORD>((0x90 | channel) | (key << 8) | (velocity << 16));
}
constexpr DWORD Off(int key, int channel = 0)
{
    // The velocity byte stays 0, so Off(60) is 0x3C80; expected lists compare whole words, so
    // built note-offs have to carry 0 there too.
    return static_cast<DWORD>((0x80 | channel) | (key << 8));
}

// Records the hooks; stops in its own destructor, as a class with hooks must.
class ProbePlayer final : public MidiStreamPlayer {
public:
    using MidiStreamPlayer::MidiStreamPlayer;
    // When this body ends, the mutex and vectors are destroyed and virtual calls no longer reach
    // this class. The player must have finished calling the hooks before that, which the base
    // destructor would be too late to ensure.
    ~ProbePlayer() override { Stop(0); }

    std::vector<std::string> ParseErrors()
    {
        // The hooks may run on a player thread while the test reads, so the list is copied under
        // the lock and the caller gets its own copy.
        std::lock_guard lock(mutex_);
        return parseErrors_;
    }
    std::vector<platform::MMRESULT> Errors()
    {
        std::lock_guard lock(mutex_);
        return errors_;
    }

protected:
    void OnError(platform::MMRESULT error) override
    {
        std::lock_guard lock(mutex_);
        errors_.push_back(error);
    }
    void OnParseError(int track, const char* text) override
    {
        std::lock_guard lock(mutex_);
        parseErrors_.push_back(std::to_string(track) + ": " + text);
    }

private:
    std::mutex mutex_;
    std::vector<std::string> parseErrors_;
    std::vector<platform::MMRESULT> errors_;
};

class VolumeWindow final : public platform::Window {
public:
    // Destroys the window while WindowProc and the two vectors still exist, since a message
    // arriving during destruction is dispatched to this override.
    ~VolumeWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // wParam carries the player's address; lParam packs the channel in the low word and the
        // volume in percent above it. The two vectors are filled together, so equal indexes belong
        // to the same message.
        if (message == MidiStreamPlayer::kVolumeMessage) {
            players.push_back(wParam);
            values.push_back(lParam);
        }
        return 0;
    }
    std::vector<WPARAM> players;
    std::vector<LPARAM> values;
};

class MidiPlayerTest : public ::testing::Test {
protected:
    int Load(const std::vector<std::uint8_t>& file, HWND window = 0)
    {
        // Hands the player a copy of the bytes, so the caller's vector can be loaded again. The
        // result is 1 for an accepted song and 0 for a refused one.
        return player_->Load(SmfBuilder::Copy(file), static_cast<std::uint32_t>(file.size()), window);
    }
    // Moves the clock one millisecond at a time, letting the stream and the control thread catch up.
    void Run(int ms)
    {
        // Settles first, so that work started by Load, Play or Pause is finished before the clock
        // moves; otherwise the first steps could pass before the stream is ready and events would
        // be recorded late.
        ASSERT_TRUE(player_->WaitIdle(kWaitMs)) << "the player did not settle";
        // Single steps matter: an event is recorded at the first clock value at or after its due
        // time, so a larger step would blur the recorded times.
        for (int i = 0; i < ms; ++i) {
            clock_.Advance(1);
            ASSERT_TRUE(player_->WaitIdle(kWaitMs)) << "the player did not settle";
        }
    }
    Millis Now() const { return clock_.Now(); }

    // Order matters: output_ has to exist before player_ is built from it, and player_, being
    // last, is destroyed first, so its final Stop runs while the clock is still there.
    platform::ManualClock clock_;
    std::shared_ptr<RecordingMidiOutput> output_ = std::make_shared<RecordingMidiOutput>();
    std::unique_ptr<ProbePlayer> player_ = std::make_unique<ProbePlayer>(output_);
};

// A two-track song of 96 ticks a quarter: track 0 holds the tempo and one note, track 1 two notes.
std::vector<std::uint8_t> TwoTrackSong()
{
    // The first argument of each event is a delta to the one before it in the same track, so track
    // 1 has events at ticks 0, 48, 96 and 192. At 500000 microseconds a quarter, 48 ticks last 250
    // ms.
    return SmfBuilder(96)
        .Track()
        .Tempo(0, 500000)
        .NoteOn(0, 0, 60)
        .NoteOff(96, 0, 60)
        .EndOfTrack(0)
        .Track()
        .NoteOn(0, 1, 64)
        .NoteOff(48, 1, 64)
        .NoteOn(48, 1, 67)
        .NoteOff(96, 1, 67)
        .EndOfTrack(0)
        .Build();
}

TEST_F(MidiPlayerTest, RefusesFilesThatAreNotStandardMidiFiles)
{
    const std::vector<std::uint8_t> good = TwoTrackSong();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    std::vector<Case> cases;
    // Overwrites bytes of the good song in place without changing its length, so each case differs
    // from a loadable file in one field. The header fills bytes 0 to 13; the first track's chunk
    // starts at 14, with its length at 18.
    auto patched = [&good](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    cases.push_back({"no MThd", patched(0, {'M', 'T', 'h', 'x'})});
    cases.push_back({"header length 7", patched(4, {0, 0, 0, 7})});
    // The set high bit of 0xE7 is what marks the division as SMPTE time rather than ticks a
    // quarter.
    cases.push_back({"SMPTE division", patched(12, {0xE7, 0x28})});
    cases.push_back({"division 0", patched(12, {0, 0})});
    // Header (14) plus chunk head (8) plus the first track's length gives the start of the second
    // chunk, whose 'M' becomes 'X'.
    cases.push_back({"second chunk not MTrk", patched(14 + 8 + platform::LoadBe32(good.data() + 18), {'X'})});
    // Claims 0x1000 = 4096 bytes for the first track, far more than the file holds.
    cases.push_back({"track past the end", patched(18, {0, 0, 0x10, 0})});
    // 0x7FFF is 32767 tracks; the file is too small to hold even their chunk heads.
    cases.push_back({"more tracks than bytes", patched(10, {0x7F, 0xFF})});
    cases.push_back({"cut inside the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 13)});
    // The first four bytes all have the continuation bit set, so the number runs into a fifth
    // byte; a variable-length number may have at most four.
    cases.push_back({"five-byte first delta", SmfBuilder().Bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90}).Build()});
    // The continuation bit of 0x81 asks for another byte, but the track ends there.
    cases.push_back({"first delta cut", SmfBuilder().Bytes({0x81}).Build()});
    for (const Case& c : cases) {
        ProbePlayer player(output_);
        EXPECT_EQ(player.Load(SmfBuilder::Copy(c.file), static_cast<std::uint32_t>(c.file.size()), 0), 0) << c.name;
        EXPECT_FALSE(player.IsLoaded()) << c.name;
        EXPECT_EQ(player.Play(0), 0) << c.name;
    }
    // The unpatched song loads, which shows that the refusals above come from the patches and not
    // from the song itself.
    ASSERT_EQ(Load(good), 1);
    EXPECT_EQ(Load(good), 0) << "a player holds one song";
}

TEST_F(MidiPlayerTest, MergesTracksInTickOrderLowerTrackFirstAndTimesThemByTheTempo)
{
    ASSERT_EQ(Load(TwoTrackSong()), 1);
    Run(10);
    EXPECT_TRUE(output_->Messages().empty()) << "a loaded song waits for Play";
    const Millis start = Now();
    ASSERT_EQ(player_->Play(0), 1);
    Run(1100);
    // At tick 96 both tracks have an event: Off(60) of track 0 comes before On(67) of track 1. The
    // same rule puts On(60) before On(64) at tick 0.
    EXPECT_EQ(output_->Messages(),
              (std::vector<DWORD>{On(60), On(64, 100, 1), Off(64, 1), Off(60), On(67, 100, 1), Off(67, 1)}));
    EXPECT_EQ(output_->Times(start), (std::vector<Millis>{0, 0, 250, 500, 500, 1000}));
    EXPECT_EQ(player_->GetTempo(), 500000u);
    EXPECT_EQ(player_->GetTickLimit(), 11u) << "96 x 60000 / 500000, truncated";
}

TEST_F(MidiPlayerTest, FollowsTempoChangesAndSkipsBrokenTempoMetas)
{
    const std::vector<std::uint8_t> song = SmfBuilder(96)
                                               .NoteOn(0, 0, 60)
                                               .Tempo(96, 250000)   // from 500 ms: a quarter is 250 ms
                                               .NoteOn(0, 0, 62)    // 500
                                               .Meta(96, 0x51, {1}) // too short: skipped
                                               .NoteOn(0, 0, 64)    // 750
                                               .Tempo(96, 0)        // a tempo of 0: skipped
                                               .NoteOn(0, 0, 65)    // 1000
                                               .EndOfTrack(0)
                                               .Build();
    ASSERT_EQ(Load(song), 1);
    const Millis start = Now();
    ASSERT_EQ(player_->Play(0), 1);
    Run(1050);
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{On(60), On(62), On(64), On(65)}));
    EXPECT_EQ(output_->Times(start), (std::vector<Millis>{0, 500, 750, 1000}));
    // The last valid tempo is still in force, so neither the short meta nor the zero one replaced
    // it.
    EXPECT_EQ(player_->GetTempo(), 250000u);
    // 96 x 60000 / 250000 is 23.04, truncated: halving the tempo value doubles the number of ticks
    // that fit in 60 ms.
    EXPECT_EQ(player_->GetTickLimit(), 23u);
}

TEST_F(MidiPlayerTest, RefillsAcrossManyBuffersAndKeepsTheTimeOfAnEventThatWaitedForRoom)
{
    // 90 notes at tick 0 fill the first buffer (85 events of 12 bytes); the note at tick 5 has to
    // wait for the next one and must still sound 5 ticks (26.04 ms) after the others.
    SmfBuilder builder(96);
    for (int i = 0; i < 90; ++i) {
        builder.NoteOn(0, 0, i);
    }
    builder.NoteOn(5, 0, 100);
    // Then 60 notes 10 ticks apart: the 60 ms tick limit spreads them over many buffers.
    for (int i = 0; i < 60; ++i) {
        builder.NoteOn(10, 1, i);
    }
    builder.EndOfTrack(0);
    ASSERT_EQ(Load(builder.Build()), 1);
    const Millis start = Now();
    ASSERT_EQ(player_->Play(0), 1);
    // The last note is at tick 5 + 600 = 605, due at 3151.04 ms, so 3300 steps reach it and leave
    // time for the song to end.
    Run(3300);

    const std::vector<DWORD> messages = output_->Messages();
    const std::vector<Millis> times = output_->Times(start);
    ASSERT_EQ(messages.size(), 151u);
    for (int i = 0; i < 90; ++i) {
        EXPECT_EQ(messages[i], On(i)) << i;
        EXPECT_EQ(times[i], 0) << i;
    }
    EXPECT_EQ(messages[90], On(100));
    EXPECT_EQ(times[90], 27);
    for (int i = 0; i < 60; ++i) {
        const std::int64_t tick = 5 + 10 * (i + 1);
        // Adding 95999 before dividing rounds up. For i = 0 the tick is 15: 7500000 / 96000 is
        // 78.125, and 7595999 / 96000 gives 79.
        const Millis expected = (tick * 500000 + 96000 - 1) / 96000; // the first whole ms at or after it
        EXPECT_EQ(messages[91 + i], On(i, 100, 1)) << i;
        EXPECT_EQ(times[91 + i], expected) << i;
    }
    EXPECT_EQ(player_->IsPlaying(), 0) << "the song has ended";
}

TEST_F(MidiPlayerTest, ASongThatFitsInOneBufferEndsAndPlaysAgainFromItsStart)
{
    ASSERT_EQ(Load(SmfBuilder(96).NoteOn(0, 0, 60).NoteOff(48, 0, 60).EndOfTrack(0).Build()), 1);
    ASSERT_EQ(player_->Play(0), 1);
    EXPECT_EQ(player_->IsPlaying(), 1);
    Run(300);
    EXPECT_EQ(player_->IsPlaying(), 0);
    EXPECT_EQ(player_->GetStopState(), MidiStreamPlayer::kRunning) << "primed again";
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{On(60), Off(60)}));

    output_->Clear();
    // The clock runs on between the two plays, so the second one needs its own origin to show
    // times of 0 and 250 again.
    const Millis again = Now();
    ASSERT_EQ(player_->Play(0), 1);
    Run(300);
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{On(60), Off(60)}));
    EXPECT_EQ(output_->Times(again), (std::vector<Millis>{0, 250}));
    EXPECT_EQ(player_->IsPlaying(), 0);
}

TEST_F(MidiPlayerTest, ASongWithNothingToPlayEndsAtOnceLoopedOrNot)
{
    const std::vector<std::uint8_t> empty =
        SmfBuilder(96).Meta(0, 0x03, {'t'}).SysEx(10, {1, 2, 0xF7}).EndOfTrack(100).Build();
    for (int loop : {0, 1}) {
        ProbePlayer player(output_);
        ASSERT_EQ(player.Load(SmfBuilder::Copy(empty), static_cast<std::uint32_t>(empty.size()), 0), 1);
        ASSERT_EQ(player.Play(loop), 1);
        // The clock is not moved here: the song has to end without waiting for its end at tick
        // 110, which would be about 573 ms away.
        ASSERT_TRUE(player.WaitIdle(kWaitMs));
        EXPECT_EQ(player.IsPlaying(), 0) << "loop " << loop;
    }
    EXPECT_TRUE(output_->Messages().empty());
}

TEST_F(MidiPlayerTest, ALoopedSongWhoseEventsAllSitAtTickZeroPlaysOnceAndEnds)
{
    // Each pass would take no time: looping it would keep the stream and the control thread busy
    // for ever. The file is one a pack could bring; the built one has two tracks.
    const std::vector<std::uint8_t> file = testsupport::ReadTestFileBytes(
        std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-sounds/midi-all-at-tick-0.mid");
    ASSERT_FALSE(file.empty());
    const std::vector<std::uint8_t> built =
        SmfBuilder(96).NoteOn(0, 0, 60).NoteOff(0, 0, 60).EndOfTrack(0).Track().NoteOn(0, 1, 64).EndOfTrack(0).Build();
    // The file song yields two messages and the built one three; the address comparison at the end
    // tells which count applies. Each song gets a new player because a player holds one song.
    for (const auto* song : {&file, &built}) {
        output_->Clear();
        ProbePlayer player(output_);
        ASSERT_EQ(player.Load(SmfBuilder::Copy(*song), static_cast<std::uint32_t>(song->size()), 0), 1);
        ASSERT_EQ(player.Play(1), 1);
        ASSERT_TRUE(player.WaitIdle(kWaitMs)) << "the player never settled";
        EXPECT_EQ(player.IsPlaying(), 0);
        EXPECT_EQ(output_->Messages().size(), song == &file ? 2u : 3u) << "played once";
    }
}

TEST_F(MidiPlayerTest, ALoopedSongRestartsSeamlesslyKeepingItsClosingRest)
{
    // One note, then a rest until the end of the track at tick 96: each pass lasts 500 ms.
    ASSERT_EQ(Load(SmfBuilder(96).NoteOn(0, 0, 60).NoteOff(24, 0, 60).EndOfTrack(72).Build()), 1);
    const Millis start = Now();
    ASSERT_EQ(player_->Play(1), 1);
    Run(1600);
    EXPECT_EQ(player_->IsPlaying(), 1);
    // Passes start at 0, 500, 1000 and 1500, with the note-off 125 ms into each. If the closing
    // rest were lost, the second pass would start at 125. The fourth note-off, due at 1625, lies
    // beyond the 1600 steps.
    EXPECT_EQ(output_->Times(start), (std::vector<Millis>{0, 125, 500, 625, 1000, 1125, 1500}));
    EXPECT_EQ(output_->Messages().back(), On(60));

    ASSERT_EQ(player_->Stop(1), 1);
    EXPECT_EQ(player_->IsPlaying(), 0);
    Run(1000);
    EXPECT_EQ(output_->Messages().size(), 7u) << "nothing plays after Stop";
}

TEST_F(MidiPlayerTest, StopSilencesAndRepimesFromTheStartSoPlayBeginsTheSongAgain)
{
    SmfBuilder builder(96);
    for (int i = 0; i < 40; ++i) {
        // The first note is at tick 0 and the others follow 24 ticks, or 125 ms, apart.
        builder.NoteOn(i == 0 ? 0 : 24, 0, 40 + i);
    }
    ASSERT_EQ(Load(builder.EndOfTrack(0).Build()), 1);
    ASSERT_EQ(player_->Play(0), 1);
    Run(1000); // notes 0-8 have played
    ASSERT_EQ(output_->Messages().size(), 9u);
    // Notes may already have been silenced before this point, so the test looks for a rise in the
    // count and not for a fixed number.
    const std::size_t silencedBefore = output_->NotesOffCount();
    ASSERT_EQ(player_->Stop(1), 1);
    EXPECT_EQ(player_->IsPlaying(), 0);
    EXPECT_GT(output_->NotesOffCount(), silencedBefore);
    // Four more notes, at 1125, 1250, 1375 and 1500 ms, would show up here if the stream had gone
    // on.
    Run(500);
    EXPECT_EQ(output_->Messages().size(), 9u);

    output_->Clear();
    const Millis again = Now();
    ASSERT_EQ(player_->Play(0), 1);
    Run(300);
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{On(40), On(41), On(42)}));
    EXPECT_EQ(output_->Times(again), (std::vector<Millis>{0, 125, 250}));
}

TEST_F(MidiPlayerTest, PlayOnAPausedSongResumesItAndOnAPlayingSongStartsItOver)
{
    SmfBuilder builder(96);
    for (int i = 0; i < 20; ++i) {
        builder.NoteOn(i == 0 ? 0 : 24, 0, 40 + i);
    }
    ASSERT_EQ(Load(builder.EndOfTrack(0).Build()), 1);
    const Millis start = Now();
    ASSERT_EQ(player_->Play(0), 1);
    Run(130);
    player_->Pause();
    EXPECT_TRUE(player_->IsPaused());
    EXPECT_EQ(player_->IsPlaying(), 1) << "a paused song still counts as playing";
    // The clock moves 1000 ms while paused, yet the count stays at two. The pause shifts the rest
    // of the song by that much, so the third note, due at 250, sounds at 1250.
    Run(1000);
    EXPECT_EQ(output_->Messages().size(), 2u);
    ASSERT_EQ(player_->Play(0), 1);
    EXPECT_FALSE(player_->IsPaused());
    // 130 + 1000 + 120 reaches exactly 1250 ms, the step at which the third note is due.
    Run(120);
    EXPECT_EQ(output_->Times(start), (std::vector<Millis>{0, 125, 1250}));

    output_->Clear();
    const Millis restart = Now();
    // The song is playing and not paused this time, so the same call starts it over: the first key
    // is 40 again, at time 0.
    ASSERT_EQ(player_->Play(0), 1);
    Run(130);
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{On(40), On(41)}));
    EXPECT_EQ(output_->Times(restart), (std::vector<Millis>{0, 125}));
}

TEST_F(MidiPlayerTest, DropsSysExAndOtherMetasAndReportsChannelVolumes)
{
    VolumeWindow window;
    ASSERT_TRUE(window.Create());
    const std::vector<std::uint8_t> song = SmfBuilder(96)
                                               .SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                                               .Meta(0, 0x03, {'s', 'o', 'n', 'g'})
                                               .Control(0, 3, 7, 127)
                                               .Control(10, 3, 7, 64)
                                               .Program(0, 3, 5)
                                               .EndOfTrack(0)
                                               .Build();
    ASSERT_EQ(Load(song, window.GetSafeHwnd()), 1);
    ASSERT_EQ(player_->Play(0), 1);
    Run(100);
    // Controller 7 on channel 3 is 0xB3, 0x07, value, read from the low byte up. The program
    // change has one data byte, hence 0x05C3. The SysEx and the name meta leave no trace.
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{0x7F07B3, 0x4007B3, 0x05C3}));
    // The controller value is turned into a percentage: 64 x 100 / 127 is 50.39, truncated to 50.
    // Channel 0 got no volume event and reads 100.
    EXPECT_EQ(player_->GetChannelVolume(3), 50);
    EXPECT_EQ(player_->GetChannelVolume(0), 100);
    // The window's messages wait in the queue until the loop is pumped, so the two vectors can be
    // checked only after this call.
    platform::PumpUntilIdle();
    EXPECT_EQ(window.values, (std::vector<LPARAM>{3 | (100 << 16), 3 | (50 << 16)}));
    ASSERT_EQ(window.players.size(), 2u);
    EXPECT_EQ(window.players[0], reinterpret_cast<WPARAM>(player_.get()));
}

TEST_F(MidiPlayerTest, AReadErrorReportsItsTextAndEndsTheSongAfterWhatCouldBePlayed)
{
    struct Case {
        const char* name;
        SmfBuilder song;
        const char* text;
    };
    // Ten notes 20 ticks apart fill more than the two buffers queued at Load (each covers 11 ticks
    // and a little more), so the error is met while the song plays.
    auto prefix = [] {
        SmfBuilder song(96);
        for (int i = 0; i < 10; ++i) {
            song.NoteOn(i == 0 ? 0 : 20, 0, 60 + i);
        }
        return song;
    };
    std::vector<Case> cases;
    // The second track opens with 0x40, a data byte, and has no earlier status to reuse. Its delta
    // of 1000 puts the error long after the last note at tick 180.
    cases.push_back({"running status", prefix().EndOfTrack(0).Track().Event(1000, {0x40, 0x40}),
                     "1: Reference to missing running status."});
    // The length byte 0x85 asks for a continuation that the track does not have; the next case has
    // a whole length of 5 but one byte of data.
    cases.push_back({"meta length", prefix().Event(10, {0xFF, 0x01, 0x85}), "0: Meta event truncated (length)"});
    cases.push_back({"meta data", prefix().Event(10, {0xFF, 0x01, 0x05, 'a'}), "0: Meta event truncated"});
    // Four length bytes with the continuation bit set run past the longest number allowed; the
    // next case has a valid length of 127 with two bytes behind it.
    cases.push_back({"sysex length", prefix().Event(10, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
                     "0: SysEx event truncated (length)"});
    cases.push_back({"sysex data", prefix().Event(10, {0xF0, 0x7F, 1, 2}), "0: SysEx event truncated"});
    std::vector<DWORD> played;
    for (int i = 0; i < 10; ++i) {
        played.push_back(On(60 + i));
    }
    for (Case& c : cases) {
        output_->Clear();
        ProbePlayer player(output_);
        const std::vector<std::uint8_t> file = c.song.Build();
        ASSERT_EQ(player.Load(SmfBuilder::Copy(file), static_cast<std::uint32_t>(file.size()), 0), 1) << c.name;
        ASSERT_EQ(player.Play(0), 1);
        // Stops as soon as the song ends; the limit keeps a song that never ends from looping for
        // ever. 6000 ms is enough even for the error at tick 1000, which is 5208 ms in.
        for (int i = 0; i < 6000 && player.IsPlaying() != 0; ++i) {
            clock_.Advance(1);
            ASSERT_TRUE(player.WaitIdle(kWaitMs)) << c.name;
        }
        EXPECT_EQ(player.IsPlaying(), 0) << c.name;
        EXPECT_EQ(output_->Messages(), played) << c.name;
        const std::vector<std::string> errors = player.ParseErrors();
        // The list must not be empty before front() is used. Just the first error is compared, so
        // later reports do not matter.
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_EQ(errors.front(), c.text) << c.name;
    }
}

TEST_F(MidiPlayerTest, ASongUnreadableAfterItsFirstEventPlaysThatEventAndEnds)
{
    // 0xF4 is no event a track may hold, and it comes at tick 0, directly after the note. Load
    // still accepts the file, and the note at tick 5, due at 26.04 ms, stays silent during the 50
    // steps.
    ASSERT_EQ(Load(SmfBuilder(96).NoteOn(0, 0, 60).Event(0, {0xF4}).NoteOn(5, 0, 62).Build()), 1);
    ASSERT_EQ(player_->Play(0), 1);
    Run(50);
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{On(60)}));
    EXPECT_EQ(player_->IsPlaying(), 0);
}

TEST_F(MidiPlayerTest, ATrackWhoseDataEndsAfterAnEventEndsThereWithoutAnEndMeta)
{
    ASSERT_EQ(Load(SmfBuilder(96).NoteOn(0, 0, 60).NoteOff(24, 0, 60).Build()), 1);
    ASSERT_EQ(player_->Play(0), 1);
    Run(200);
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{On(60), Off(60)}));
    EXPECT_EQ(player_->IsPlaying(), 0);
    // Running out of data between two events is a normal end of track, unlike data cut inside an
    // event, which is reported through OnParseError.
    EXPECT_TRUE(player_->ParseErrors().empty());
}

// Every prefix and every one-bit change of a song with all kinds of events is loaded and played
// for a while; the sanitizers watch the reads. What loads must stay within its bytes and never hang.
TEST_F(MidiPlayerTest, TruncatedAndBitFlippedFilesAreReadSafely)
{
    const std::vector<std::uint8_t> song = SmfBuilder(96)
                                               .Tempo(0, 400000)
                                               .SysEx(0, {1, 2, 3, 0xF7})
                                               .NoteOn(0, 0, 60)
                                               .Event(5, {62, 90}) // running status
                                               .Control(3, 0, 7, 90)
                                               .Program(0, 0, 12)
                                               .Meta(2, 0x01, {'x', 'y'})
                                               .NoteOff(4, 0, 60)
                                               .EndOfTrack(1)
                                               .Track()
                                               .Event(0, {0xE0, 0x00, 0x40})
                                               .Event(1, {0xD0, 0x33})
                                               .NoteOn(2, 9, 36)
                                               .EndOfTrack(0)
                                               .Build();
    // A refused file is a valid outcome and ends the attempt. A loaded one is played looped for 60
    // ms, stopped, and played again from its start, so the reading after a restart is covered too.
    auto tryFile = [this](const std::vector<std::uint8_t>& file) {
        ProbePlayer player(output_);
        if (player.Load(SmfBuilder::Copy(file), static_cast<std::uint32_t>(file.size()), 0) == 0) {
            return;
        }
        player.Play(1);
        for (int i = 0; i < 3; ++i) {
            clock_.Advance(20);
            ASSERT_TRUE(player.WaitIdle(kWaitMs));
        }
        player.Stop(1);
        player.Play(0);
        clock_.Advance(20);
        ASSERT_TRUE(player.WaitIdle(kWaitMs));
    };
    // Starts with the empty file and ends one byte short of the whole song, so cuts fall inside
    // the header, chunk heads, deltas and events.
    for (std::size_t length = 0; length < song.size(); ++length) {
        tryFile(std::vector<std::uint8_t>(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(length)));
    }
    // Flips one bit at a time on a new copy of the song, which makes eight files for each byte.
    for (std::size_t at = 0; at < song.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> flipped = song;
            flipped[at] ^= static_cast<std::uint8_t>(1 << bit);
            tryFile(flipped);
        }
    }
    // The output was not cleared between attempts, so this covers what all of the damaged files
    // sent. A channel message uses three bytes, so the top one is 0, and its low byte is a status
    // of 0x80 or more.
    for (DWORD message : output_->Messages()) {
        EXPECT_EQ(message & 0xFF000000u, 0u) << "only channel messages reach the output";
        EXPECT_GE(message & 0xFFu, 0x80u);
    }
}

} // namespace
