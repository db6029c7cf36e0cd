/*
 * Plays sound effects through the music module against a fake audio output that records its calls,
 * and a sink that collects the end records posted to the engine. A test registers bytes as a
 * resource, plays them by name, ends the stream by hand with Finish and then calls NextUpdate,
 * which lets the module see the ended stream and either restart it or post its record. The harness
 * supplies the engine, module, output and sink that the fixture's tests share. The tests at the
 * end build the module by hand instead, to check the order of closing and calls made without Init.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MusicModule.h"
#include "tests/engine/core/MusicHarness.h"

namespace {

using testsupport::FakeAudioOutput;

// The second field is the code that decides whether a record is posted at all, so it must not be
// zero here. The other values only have to arrive unchanged.
constexpr EventRecord kEnd{42, 80000001, 7, 8};

class MusicModuleTest : public ::testing::Test, protected MusicHarness {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use music
        // without checking it again.
        ASSERT_NE(music, nullptr);
        // Registered with an extension, yet played below as "SndHit" and as "sounds\\SndHit.wav":
        // neither the folder nor the extension keeps a play from finding it.
        Register("SndHit.wav", "RIFF-hit");
        Register("SndTouch.ogg", "OggS-touch");
    }
};

TEST_F(MusicModuleTest, ASoundPlaysItsLoopsThenPostsItsEndRecordOnce)
{
    const int channel = music->PlaySound("sounds\\SndHit.wav", 3, &kEnd);
    ASSERT_NE(channel, 0);
    EXPECT_EQ(Stream(channel).state, FakeAudioOutput::kPlaying);
    EXPECT_EQ(Stream(channel).bytes, (std::vector<std::uint8_t>{'R', 'I', 'F', 'F', '-', 'h', 'i', 't'}));
    // Three loops mean one start and two restarts. In pass 1 starts is 1 before the finish, and
    // restarts is 1 after it; in pass 2 they are 2 and 2. No record may appear while a loop is
    // left.
    for (int pass = 1; pass <= 2; ++pass) {
        NextUpdate();
        EXPECT_EQ(Stream(channel).starts, pass) << "still playing: not started again";
        audio->Finish(channel);
        NextUpdate();
        EXPECT_EQ(Stream(channel).restarts, pass);
        EXPECT_TRUE(sink->ended.empty());
    }
    // The third finish uses up the last loop, so starts stays at 3. Two updates follow so that a
    // record posted a second time would show in the sink's size.
    audio->Finish(channel);
    NextUpdate();
    NextUpdate();
    EXPECT_EQ(Stream(channel).starts, 3);
    ASSERT_EQ(sink->ended.size(), 1u);
    EXPECT_EQ(sink->ended[0], kEnd);
    EXPECT_EQ(sink->extras[0], 0);
    EXPECT_EQ(music->PlayingCount(), 0u);
}

TEST_F(MusicModuleTest, LoopsOfZeroOrLessRepeatUntilStoppedAndStoppingPostsTheRecordOnce)
{
    const int forever = music->PlaySound("SndHit", 0, &kEnd);
    const EventRecord other{43, 80000002, 0, 0};
    const int negative = music->PlaySound("SndTouch", -1, &other);
    // Four finishes are more than either count could allow if 0 or -1 were taken as a number of
    // plays.
    for (int pass = 1; pass <= 4; ++pass) {
        audio->Finish(forever);
        audio->Finish(negative);
        NextUpdate();
        EXPECT_EQ(Stream(forever).restarts, pass);
        EXPECT_EQ(Stream(negative).restarts, pass);
    }
    EXPECT_TRUE(sink->ended.empty());
    music->StopChannel(forever);
    EXPECT_EQ(Stream(forever).state, FakeAudioOutput::kStopped);
    // StopAll comes after one sound was already stopped by itself, so it must end only the other
    // play. A second record for the first sound would make the list below longer than two.
    music->StopAll();
    EXPECT_EQ(Stream(negative).state, FakeAudioOutput::kStopped);
    NextUpdate();
    NextUpdate();
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd, other}));
    EXPECT_EQ(Stream(forever).restarts, 4) << "a stopped sound stays stopped";
}

TEST_F(MusicModuleTest, NoRecordIsPostedForACodeOfZeroOrWithoutARecord)
{
    // Only the code is zero; the other fields are set, which shows that the code alone holds the
    // record back.
    const EventRecord none{42, 0, 1, 2};
    const int first = music->PlaySound("SndHit", 1, &none);
    const int second = music->PlaySound("SndTouch", 1, nullptr);
    audio->Finish(first);
    audio->Finish(second);
    // The plays still have to end and leave the playing list even though there is nothing to post.
    NextUpdate();
    NextUpdate();
    EXPECT_EQ(music->PlayingCount(), 0u);
    EXPECT_TRUE(sink->ended.empty());
}

TEST_F(MusicModuleTest, APausedSoundIsNotFinishedAndResumesWhereItWas)
{
    const int channel = music->PlaySound("SndHit", 1, &kEnd);
    music->PauseChannel(channel);
    // For an effect the answer is the output's own state value, so a paused channel gives kPaused
    // and not a plain 1.
    EXPECT_EQ(music->IsChannelActive(channel), FakeAudioOutput::kPaused);
    // A paused stream is not playing either, so an update that took "not playing" for "ended"
    // would use up the single loop here and post the record too early.
    for (int i = 0; i < 5; ++i) {
        NextUpdate();
    }
    EXPECT_EQ(Stream(channel).state, FakeAudioOutput::kPaused);
    EXPECT_TRUE(sink->ended.empty());
    music->ResumeChannel(channel, 0);
    EXPECT_EQ(Stream(channel).state, FakeAudioOutput::kPlaying);
    EXPECT_EQ(Stream(channel).starts, 1) << "resumed, not started again";
    audio->Finish(channel);
    NextUpdate();
    NextUpdate();
    EXPECT_EQ(sink->ended.size(), 1u);
}

TEST_F(MusicModuleTest, TwoQuickPlaysOfOneEffectShareItsStreamAndBothWaitForItsEnd)
{
    const EventRecord second{44, 80000003, 0, 0};
    const int a = music->PlaySound("SndHit", 1, &kEnd);
    // Same name, different record: the stream is shared by its cached sound, while the plays are
    // counted apart, giving two plays for one cached sound.
    const int b = music->PlaySound("SndHit", 1, &second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(audio->Count("create " + std::to_string(a)), 1);
    EXPECT_EQ(Stream(a).starts, 1) << "the second start does not restart it";
    EXPECT_EQ(music->PlayingCount(), 2u);
    EXPECT_EQ(music->CachedCount(), 1u);
    // A single finish ends both plays, and their records come out in the order in which the plays
    // were started.
    audio->Finish(a);
    NextUpdate();
    NextUpdate();
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd, second}));
}

TEST_F(MusicModuleTest, WhileMutedNothingPlaysOrUnloadsAndUnmutingPlaysAgain)
{
    const int channel = music->PlaySound("SndHit", 1, nullptr);
    music->SetMuted(1);
    // Zero is the failure value for an effect, and no play is added for it.
    EXPECT_EQ(music->PlaySound("SndTouch", 1, &kEnd), 0);
    // Unloading is ignored while muted, so the sound and its play are both still counted below.
    music->UnloadSound("SndHit");
    EXPECT_EQ(music->CachedCount(), 1u);
    EXPECT_EQ(music->PlayingCount(), 1u);
    music->SetMuted(0);
    EXPECT_NE(music->PlaySound("SndTouch", 1, &kEnd), 0);
    EXPECT_NE(channel, 0);
    // The two are SndHit, which survived the mute, and the SndTouch just started. The attempt made
    // while muted left nothing behind.
    EXPECT_EQ(music->PlayingCount(), 2u);
}

TEST_F(MusicModuleTest, ASoundThatIsMissingOrCannotBeMadeIsAFailureAndNeverTheMidiChannel)
{
    // The resource exists, but the fake output refuses to make a stream from these bytes.
    Register("Broken.wav", "BAD bytes");
    EXPECT_EQ(music->PlaySound("Nowhere", 1, &kEnd), 0);
    EXPECT_EQ(music->PlaySound("Broken", 1, &kEnd), 0);
    std::uint32_t channel = 99;
    EXPECT_EQ(music->CreateChannel(MakeNameKey("Broken.sound"), &channel), 0);
    EXPECT_EQ(music->PlayingCount(), 0u);
    EXPECT_EQ(music->CachedCount(), 0u);
    // Zero is also the number of the MIDI channel, so the return value alone cannot tell a failure
    // from a song. The missing player and the empty playing list settle it.
    EXPECT_EQ(music->GetMidiPlayer(), nullptr);
    // One refusal comes from PlaySound and one from CreateChannel. "Nowhere" has no resource, so
    // it never reaches the output.
    EXPECT_EQ(audio->Count("create failed"), 2);
    NextUpdate();
    EXPECT_TRUE(sink->ended.empty());
    EXPECT_NE(resources->GetEntry(MakeNameKey("Broken.sound")), nullptr) << "the resource keeps its bytes";
}

TEST_F(MusicModuleTest, ASongThatCannotBeLoadedIsAFailureAndLeavesNoPlayer)
{
    // The extension sends this to the MIDI path, where loading the song fails. A song that plays
    // also returns 0, so the player and the count are checked as well.
    Register("broken.mid", "MThd but not a song");
    EXPECT_EQ(music->PlaySound("broken", 0, &kEnd), 0);
    EXPECT_EQ(music->GetMidiPlayer(), nullptr);
    EXPECT_EQ(music->PlayingCount(), 0u);
    NextUpdate();
    EXPECT_TRUE(sink->ended.empty());
}

TEST_F(MusicModuleTest, MidiChannelCallsWithoutAPlayerDoNothing)
{
    // Channel 0 means the MIDI player, which does not exist yet, so these calls must cope with
    // having none.
    music->PauseChannel(0);
    music->ResumeChannel(0, 1);
    music->StopChannel(0);
    EXPECT_EQ(music->IsChannelActive(0), 0);
    EXPECT_EQ(music->PlayMidi(1, &kEnd), 0);
    music->UnloadSound("NoSuchSong");
    EXPECT_EQ(music->PlayingCount(), 0u);
    NextUpdate();
    EXPECT_TRUE(sink->ended.empty());
}

TEST_F(MusicModuleTest, UnloadingACachedSoundFreesItsStreamAndEndsItsPlays)
{
    const int channel = music->PlaySound("SndHit", 0, &kEnd);
    // The play would repeat forever, so only the unload can end it. Its record is still posted, on
    // the next update.
    music->UnloadSound("SndHit.wav");
    EXPECT_TRUE(Stream(channel).freed);
    EXPECT_EQ(music->CachedCount(), 0u);
    EXPECT_EQ(music->PlayingCount(), 0u);
    NextUpdate();
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd}));
    const int again = music->PlaySound("SndHit", 1, nullptr);
    EXPECT_NE(again, 0);
    // A new handle shows that the freed stream was not reused, while the registered resource
    // outlived the cached sound.
    EXPECT_NE(again, channel) << "made again from the resource";
}

// The output streams nothing while nothing sounds: it is told to rest once the last play has been
// over for a while, and is woken again by the next sound, which plays as it would have.
TEST_F(MusicModuleTest, TheOutputRestsOnceNothingHasPlayedForAWhileAndTheNextSoundWakesIt)
{
    const auto idleFor = [this](std::uint32_t ms) { engine.AdvanceMs(ms); };
    // The two steps land 500 ms before and 500 ms after the limit, so the test does not depend on
    // the exact millisecond of the rest.
    idleFor(MusicModule::kRestAfterMs - 500);
    EXPECT_TRUE(audio->awake) << "rested before its time";
    idleFor(1000);
    EXPECT_FALSE(audio->awake) << "an output where nothing sounds still streams";
    // With the output at rest and nothing playing, the module must report no due work, or the
    // engine would keep waking for it.
    EXPECT_EQ(music->WorkDueIn(engine.Core().GetTime()), EngineModule::kNoWork)
        << "a resting output keeps the engine awake";

    const int channel = music->PlaySound("SndHit", 1, &kEnd);
    ASSERT_NE(channel, 0);
    EXPECT_TRUE(audio->awake);
    EXPECT_EQ(Stream(channel).state, FakeAudioOutput::kPlaying);
    // Playing, and paused, it stays awake however long.
    idleFor(2 * MusicModule::kRestAfterMs);
    music->PauseChannel(channel);
    idleFor(2 * MusicModule::kRestAfterMs);
    EXPECT_TRUE(audio->awake);
    // The count is still the one rest from before the play: neither the long playing stretch nor
    // the long pause added another.
    EXPECT_EQ(audio->Count("rest"), 1);
    music->ResumeChannel(channel, 0);
    audio->Finish(channel);
    NextUpdate();
    EXPECT_EQ(sink->ended, (std::vector<EventRecord>{kEnd}));
    // The waiting time counts from the end of the play, so a full interval is needed again before
    // the second rest.
    idleFor(MusicModule::kRestAfterMs + 500);
    EXPECT_FALSE(audio->awake);
    EXPECT_EQ(audio->Count("rest"), 2);
    EXPECT_EQ(Stream(channel).starts, 1);
}

TEST_F(MusicModuleTest, VolumeIsTheOutputsFromInitOn)
{
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);
    // The value must reach the output itself, and the getter must then agree with it.
    music->SetVolume(0.8f);
    EXPECT_FLOAT_EQ(audio->volume, 0.8f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.8f);
}

TEST_F(MusicModuleTest, ReleaseClosesTheOutputAndLaterPlaysDoNothing)
{
    const int channel = music->PlaySound("SndHit", 1, &kEnd);
    ASSERT_NE(channel, 0);
    music->Release();
    // The fake's record is read after the output is gone, so it has to outlive the output it
    // describes.
    EXPECT_TRUE(audio->destroyed);
    EXPECT_FALSE(music->HasOutput());
    EXPECT_EQ(music->CachedCount(), 0u);
    EXPECT_EQ(music->PlaySound("SndTouch", 1, &kEnd), 0);
    EXPECT_EQ(music->IsChannelActive(channel), 0);
    // Unloading a module that was already released by hand must still succeed.
    ASSERT_EQ(engine.Core().UnloadModule(kMusicModuleId), kModuleOk);
}

TEST_F(MusicModuleTest, InitFailsWithoutAResourceModule)
{
    // A second engine on the same clock, with no resource module loaded, so Init has nothing to
    // get sounds from and the load reports it.
    HeadlessEngine other(&engine.Clock());
    auto module = std::make_unique<MusicModule>(std::make_unique<FakeAudioOutput>(), midi);
    EXPECT_EQ(other.Core().LoadModule(std::move(module), true, false), kModuleInitFailed);
}

// An output that, as a sound library does, reads what each of its streams plays from when it
// closes: the bytes must outlive it.
class ReadsAtCloseOutput final : public platform::AudioOutput {
public:
    // The sum is shared with the test because the output is destroyed before the result is read.
    explicit ReadsAtCloseOutput(std::shared_ptr<int> sum) : sum_(std::move(sum)) {}
    // Reads through the stored pointers at the last possible moment. If the cached bytes were
    // freed first, this would read released memory.
    ~ReadsAtCloseOutput() override
    {
        for (const auto& [data, length] : streams_) {
            for (std::size_t i = 0; i < length; ++i) {
                *sum_ += data[i];
            }
        }
    }
    bool HasDevice() const override { return true; }
    int SampleRate() const override { return 44100; }
    float GetVolume() const override { return 1.0f; }
    void SetVolume(float) override {}
    // Keeps the caller's pointer without copying. The handle is the new list size, so the first is
    // 1 and never the 0 that means failure.
    StreamHandle CreateStream(const void* data, std::size_t length) override
    {
        streams_.emplace_back(static_cast<const std::uint8_t*>(data), length);
        return static_cast<StreamHandle>(streams_.size());
    }
    // The entry stays in the list, so the destructor reads the bytes of freed streams too.
    bool FreeStream(StreamHandle) override { return true; }
    bool Play(StreamHandle, bool) override { return true; }
    bool Pause(StreamHandle) override { return true; }
    bool Stop(StreamHandle) override { return true; }
    int IsActive(StreamHandle) const override { return 0; }
    void AttachSource(std::shared_ptr<platform::PcmSource>) override {}

private:
    std::shared_ptr<int> sum_;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> streams_;
};

TEST(MusicModuleCloseTest, TheOutputClosesBeforeTheCachedBytesItPlaysFromGo)
{
    auto sum = std::make_shared<int>(0);
    {
        HeadlessEngine engine;
        auto* resources = engine.Load(std::make_unique<ResourceModule>());
        const std::string bytes = "RIFF";
        resources->RegisterMemory("SndHit.wav", bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // A module the core does not own, so nothing releases it before it is deleted.
        auto music = std::make_unique<MusicModule>(std::make_unique<ReadsAtCloseOutput>(sum), nullptr);
        // Does by hand what loading would do: the module needs the core before Init can find the
        // resource module.
        music->Attach(&engine.Core());
        ASSERT_TRUE(music->Init());
        ASSERT_NE(music->PlaySound("SndHit", 1, nullptr), 0);
        // Deletes the module without a Release, while the engine is still alive, so the destructor
        // alone must close the output before it drops the cached sounds.
        music.reset();
    }
    // One stream of four bytes was made, so the sum is 82 + 73 + 70 + 70 = 295.
    EXPECT_EQ(*sum, 'R' + 'I' + 'F' + 'F');
}

TEST(MusicModuleUnloadedTest, WithoutInitNothingPlays)
{
    // This one has an output but was never attached or initialised; the other has no output either
    // and reports a volume of 1.
    MusicModule music(std::make_unique<FakeAudioOutput>(), nullptr);
    MusicModule silent;
    EXPECT_EQ(silent.PlaySound("SndHit", 1, nullptr), 0);
    EXPECT_FALSE(silent.HasOutput());
    EXPECT_FLOAT_EQ(silent.GetVolume(), 1.0f);
    std::uint32_t channel = 0;
    EXPECT_EQ(music.CreateChannel(MakeNameKey("SndHit.sound"), &channel), 0);
}

} // namespace
