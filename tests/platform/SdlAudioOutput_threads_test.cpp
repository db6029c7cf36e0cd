// The SDL2_mixer output on SDL's dummy driver, which plays in real time without a sound card: the
// waits here are for the device, each with a generous deadline; checks of sounds that must still be
// playing hold the device still, so that a busy machine cannot play them to their end meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/null/NullAudioOutput.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/AudioDeviceHold.h"
#include "tests/support/PageResidence.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

using platform::AudioOutput;
using platform::SdlAudioOutput;
using platform::testing::ScopedEnv;

// A 16-bit mono PCM WAV file of a square wave.
std::vector<std::uint8_t> Wav(int milliseconds, int rate = 44100)
{
    const std::uint32_t samples = static_cast<std::uint32_t>(rate) * milliseconds / 1000;
    std::vector<std::uint8_t> file;
    auto text = [&file](const char* four) {
        for (int i = 0; i < 4; ++i) {
            file.push_back(static_cast<std::uint8_t>(four[i]));
        }
    };
    text("RIFF");
    platform::AppendLe32(file, 36 + samples * 2);
    text("WAVE");
    text("fmt ");
    platform::AppendLe32(file, 16);
    platform::AppendLe16(file, 1); // PCM
    platform::AppendLe16(file, 1); // mono
    platform::AppendLe32(file, static_cast<std::uint32_t>(rate));
    platform::AppendLe32(file, static_cast<std::uint32_t>(rate) * 2);
    platform::AppendLe16(file, 2);
    platform::AppendLe16(file, 16);
    text("data");
    platform::AppendLe32(file, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        platform::AppendLe16(file, (i / 50) % 2 == 0 ? 0x2000 : 0xE000);
    }
    return file;
}

// MPEG 1 layer III frames of silence at 128 kbit/s, 44.1 kHz (417 bytes each), with tags of every
// kind the client accepts around them: an ID3v2 tag of text frames before, an ID3v1 tag after.
std::vector<std::uint8_t> TaggedMp3(int frames, bool front, bool back)
{
    std::vector<std::uint8_t> file;
    const auto text = [&file](const std::string& bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); };
    if (front) {
        std::vector<std::uint8_t> body;
        for (const char* id : {"TIT2", "TPE1", "TALB", "TIT2"}) {
            body.insert(body.end(), id, id + 4);
            body.insert(body.end(), {0, 0, 0, 5, 0, 0});
            body.insert(body.end(), {0, 'a', 'b', 'c', 'd'}); // Latin-1 "abcd"
        }
        text("ID3");
        file.insert(file.end(), {3, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(body.size())});
        file.insert(file.end(), body.begin(), body.end());
    }
    for (int i = 0; i < frames; ++i) {
        file.insert(file.end(), {0xFF, 0xFB, 0x90, 0x00});
        file.insert(file.end(), 417 - 4, 0);
    }
    if (back) {
        text("TAG");
        std::string fields(125, '\0');
        fields.replace(0, 4, "abcd");
        fields.replace(30, 4, "abcd");
        text(fields);
    }
    return file;
}

template <class Condition> bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class CountingSource final : public platform::PcmSource {
public:
    void Render(std::int16_t* samples, std::size_t frames) override
    {
        for (std::size_t i = 0; i < frames * 2; ++i) {
            samples[i] = 1000;
        }
        calls.fetch_add(1);
    }
    bool Sounding() const override { return sounding.load(); }
    std::atomic<int> calls{0};
    std::atomic<bool> sounding{true};
};

// SDL's threads of an open audio device.
int DeviceThreads()
{
    return testsupport::ThreadsNamedFrom("SDLAudio");
}

class SdlAudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        output_ = SdlAudioOutput::Open(44100, &error);
        ASSERT_NE(output_, nullptr) << error;
    }

    ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
    std::unique_ptr<SdlAudioOutput> output_;
};

TEST_F(SdlAudioOutputTest, AStreamPlaysPausesResumesStopsAndEndsByItself)
{
    const std::vector<std::uint8_t> sound = Wav(30);
    const AudioOutput::StreamHandle stream = output_->CreateStream(sound.data(), sound.size());
    ASSERT_NE(stream, 0u);
    EXPECT_TRUE(output_->HasDevice());
    EXPECT_EQ(output_->IsActive(stream), AudioOutput::kStopped);

    const std::vector<std::uint8_t> longer = Wav(3000);
    const AudioOutput::StreamHandle held = output_->CreateStream(longer.data(), longer.size());
    ASSERT_NE(held, 0u);
    EXPECT_NE(held, stream);
    {
        const testsupport::AudioDeviceHold still;
        ASSERT_TRUE(output_->Play(held, false));
        EXPECT_EQ(output_->IsActive(held), AudioOutput::kPlaying);
        ASSERT_TRUE(output_->Pause(held));
        EXPECT_EQ(output_->IsActive(held), AudioOutput::kPaused);
        ASSERT_TRUE(output_->Play(held, false));
        EXPECT_EQ(output_->IsActive(held), AudioOutput::kPlaying);
        ASSERT_TRUE(output_->Stop(held));
        EXPECT_EQ(output_->IsActive(held), AudioOutput::kStopped);
    }

    ASSERT_TRUE(output_->Play(stream, true));
    EXPECT_TRUE(WaitFor([&] { return output_->IsActive(stream) == AudioOutput::kStopped; }))
        << "a 30 ms sound did not end";
    EXPECT_TRUE(output_->FreeStream(stream));
    EXPECT_FALSE(output_->FreeStream(stream));
    EXPECT_FALSE(output_->Play(stream, false));
    EXPECT_EQ(output_->IsActive(stream), AudioOutput::kStopped);
}

TEST_F(SdlAudioOutputTest, BytesThatAreNoSoundMakeNoStream)
{
    const std::string junk = "not a sound file at all";
    EXPECT_EQ(output_->CreateStream(junk.data(), junk.size()), 0u);
    EXPECT_EQ(output_->CreateStream(nullptr, 10), 0u);
    std::vector<std::uint8_t> cut = Wav(30);
    cut.resize(30);
    EXPECT_EQ(output_->CreateStream(cut.data(), cut.size()), 0u);
    // Pack files the library would read as VOC: seconds and a gigabyte, or a 4 GB request.
    for (const char* name : {"voc-35-bytes-1gb.voc", "voc-33-bytes-4gb-alloc.voc"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> file = testsupport::ReadTestFileBytes(
            std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-sounds/" + name);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(output_->CreateStream(file.data(), file.size()), 0u);
    }
}

// An MP3 with tags the library would read for their texts (and lose memory over, which the checked
// build's leak check sees at the program's end): made, played and freed with every kind of tag.
TEST_F(SdlAudioOutputTest, AnMp3PlaysWhateverTagsItCarries)
{
    for (const auto& [front, back] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(std::string(front ? "ID3v2 " : "") + (back ? "ID3v1" : ""));
        const std::vector<std::uint8_t> file = TaggedMp3(20, front, back);
        const AudioOutput::StreamHandle stream = output_->CreateStream(file.data(), file.size());
        ASSERT_NE(stream, 0u);
        EXPECT_TRUE(output_->Play(stream, true));
        EXPECT_TRUE(output_->FreeStream(stream));
    }
}

// Crafted tags the library sets a text from and then finds broken: it gives up on the file and
// loses the text (5 bytes that the checked build's leak check reports). The frames' own bytes may
// read as such a tag at their end: such a file is refused before the library sees it.
TEST_F(SdlAudioOutputTest, AnMp3WhoseFramesEndInWhatReadsAsABrokenTagIsRefused)
{
    for (const std::string& tail : {std::string("999999LYRICS200"), std::string("APETAGEX\xD0\x07")}) {
        std::vector<std::uint8_t> file = TaggedMp3(20, true, false);
        std::copy(tail.begin(), tail.end(), file.end() - static_cast<std::ptrdiff_t>(tail[0] == 'A' ? 32 : 15));
        EXPECT_EQ(output_->CreateStream(file.data(), file.size()), 0u) << tail;
    }
}

TEST_F(SdlAudioOutputTest, ManyStreamsEachGetAChannelOfTheirOwn)
{
    const std::vector<std::uint8_t> sound = Wav(2000);
    std::vector<AudioOutput::StreamHandle> streams;
    const testsupport::AudioDeviceHold still;
    for (int i = 0; i < 40; ++i) {
        streams.push_back(output_->CreateStream(sound.data(), sound.size()));
        ASSERT_NE(streams.back(), 0u);
        ASSERT_TRUE(output_->Play(streams.back(), false));
    }
    for (AudioOutput::StreamHandle stream : streams) {
        EXPECT_EQ(output_->IsActive(stream), AudioOutput::kPlaying);
    }
    output_->Stop(streams[3]);
    EXPECT_EQ(output_->IsActive(streams[3]), AudioOutput::kStopped);
    EXPECT_EQ(output_->IsActive(streams[4]), AudioOutput::kPlaying);
}

TEST_F(SdlAudioOutputTest, VolumeIsClampedAndTheSourceIsRenderedUntilDetached)
{
    output_->SetVolume(2.0f);
    EXPECT_FLOAT_EQ(output_->GetVolume(), 1.0f);
    output_->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(output_->GetVolume(), 0.25f);
    auto source = std::make_shared<CountingSource>();
    output_->AttachSource(source);
    EXPECT_TRUE(WaitFor([&] { return source->calls.load() > 2; })) << "the source was not rendered";
    output_->AttachSource(nullptr);
    const int calls = source->calls.load();
    output_.reset();
    EXPECT_EQ(source->calls.load(), calls) << "a detached source is not called";
}

// A resting output has no device open, so no thread streams silence; whatever sounds keeps it
// open, and the next play, stream or Wake opens it again with its streams, volume and source.
TEST_F(SdlAudioOutputTest, ItRestsOnlyWhileNothingSoundsAndComesBackWithNothingLost)
{
    const std::vector<std::uint8_t> longer = Wav(3000);
    const AudioOutput::StreamHandle held = output_->CreateStream(longer.data(), longer.size());
    ASSERT_NE(held, 0u);
    auto source = std::make_shared<CountingSource>();
    output_->AttachSource(source);
    EXPECT_TRUE(output_->Awake());
    // The device's thread names itself as it starts.
    EXPECT_TRUE(WaitFor([] { return DeviceThreads() > 0; }));

    // A stream playing or paused, or a source with something to render, keeps the device open.
    ASSERT_TRUE(output_->Play(held, false));
    EXPECT_FALSE(output_->Rest());
    ASSERT_TRUE(output_->Pause(held));
    EXPECT_FALSE(output_->Rest());
    ASSERT_TRUE(output_->Stop(held));
    EXPECT_FALSE(output_->Rest()) << "the source still sounds";
    source->sounding = false;
    EXPECT_TRUE(output_->Rest());
    EXPECT_FALSE(output_->Awake());
    EXPECT_TRUE(WaitFor([] { return DeviceThreads() == 0; })) << "a resting device's thread runs on";
    EXPECT_TRUE(output_->Rest());
    EXPECT_EQ(output_->IsActive(held), AudioOutput::kStopped);
    output_->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(output_->GetVolume(), 0.25f);

    // The stream made before the rest plays again, and the source is rendered again.
    const int rendered = source->calls.load();
    ASSERT_TRUE(output_->Play(held, true));
    EXPECT_TRUE(output_->Awake());
    EXPECT_EQ(output_->IsActive(held), AudioOutput::kPlaying);
    EXPECT_TRUE(WaitFor([&] { return source->calls.load() > rendered + 2; })) << "the source was not rendered";
    EXPECT_FLOAT_EQ(output_->GetVolume(), 0.25f);
    ASSERT_TRUE(output_->Stop(held));

    // Resting and waking in quick turns, and a stream made while resting.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(output_->Rest());
        ASSERT_TRUE(output_->Wake());
    }
    ASSERT_TRUE(output_->Rest());
    const std::vector<std::uint8_t> shorter = Wav(30);
    const AudioOutput::StreamHandle made = output_->CreateStream(shorter.data(), shorter.size());
    ASSERT_NE(made, 0u);
    ASSERT_TRUE(output_->Play(made, false));
    EXPECT_TRUE(WaitFor([&] { return output_->IsActive(made) == AudioOutput::kStopped; }))
        << "a 30 ms sound after a rest did not end";
    ASSERT_TRUE(output_->Rest());
    EXPECT_TRUE(output_->FreeStream(made));
    output_->AttachSource(nullptr);
    EXPECT_TRUE(output_->Wake());
    EXPECT_TRUE(output_->Rest());
}

// An output that ends while it rests leaves the mixer nothing of its own: the next output's device
// never calls into the one that has gone (its source was rendered through a freed output).
TEST(SdlAudioOutputOpenTest, AnOutputThatEndsRestingLeavesNothingToTheNext)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto source = std::make_shared<CountingSource>();
    source->sounding = false;
    {
        auto first = SdlAudioOutput::Open(44100);
        ASSERT_NE(first, nullptr);
        first->AttachSource(source);
        ASSERT_TRUE(WaitFor([&] { return source->calls.load() > 0; }));
        ASSERT_TRUE(first->Rest());
    }
    const int calls = source->calls.load();
    auto next = SdlAudioOutput::Open(44100);
    ASSERT_NE(next, nullptr);
    const std::vector<std::uint8_t> sound = Wav(200);
    const AudioOutput::StreamHandle stream = next->CreateStream(sound.data(), sound.size());
    ASSERT_TRUE(next->Play(stream, true));
    EXPECT_TRUE(WaitFor([&] { return next->IsActive(stream) == AudioOutput::kStopped; }));
    EXPECT_EQ(source->calls.load(), calls) << "the new device rendered the old output's source";
}

// A driver that starts but whose device does not open (the disk driver, which writes what it plays
// into a file, given a folder that is not there): no output, the reason, and nothing left open that
// would keep the next output from opening. A failed open hung its thread for good.
TEST(SdlAudioOutputOpenTest, ADeviceThatDoesNotOpenLeavesNothingOpen)
{
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", "/no/such/folder/played.raw");
        auto error = std::make_shared<std::string>();
        auto opened = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = opened->get_future();
        std::thread opening(
            [error, opened] { opened->set_value(SdlAudioOutput::Open(44100, error.get()) != nullptr); });
        if (answer.wait_for(testsupport::kWaitLimit) != std::future_status::ready) {
            opening.detach(); // it waits for good: the test ends without it
            FAIL() << "the failed open never returned";
        }
        opening.join();
        EXPECT_FALSE(answer.get());
        EXPECT_NE(error->find("opening the audio device"), std::string::npos) << *error;
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_NE(SdlAudioOutput::Open(44100), nullptr);
}

TEST(SdlAudioOutputOpenTest, OneOutputAtATimeAndASilentOneWithoutADevice)
{
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        auto first = SdlAudioOutput::Open(44100);
        ASSERT_NE(first, nullptr);
        std::string error;
        EXPECT_EQ(SdlAudioOutput::Open(44100, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::string error;
    std::unique_ptr<AudioOutput> output = platform::OpenAudioOutput(44100, &error);
    ASSERT_NE(output, nullptr);
    EXPECT_FALSE(output->HasDevice());
    EXPECT_FALSE(error.empty());

    // The silent output makes streams that end as soon as they start.
    const std::vector<std::uint8_t> sound = Wav(30);
    const AudioOutput::StreamHandle stream = output->CreateStream(sound.data(), sound.size());
    ASSERT_NE(stream, 0u);
    EXPECT_TRUE(output->Play(stream, true));
    EXPECT_EQ(output->IsActive(stream), AudioOutput::kStopped);
    EXPECT_EQ(output->CreateStream(nullptr, 0), 0u);
    output->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(output->GetVolume(), 0.5f);
    EXPECT_TRUE(output->FreeStream(stream));
    EXPECT_FALSE(output->Pause(stream));
}

} // namespace
