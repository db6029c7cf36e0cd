#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/fluid/FluidSynthOutput.h"
#include "platform/null/NullAudioOutput.h"

namespace {

using platform::FluidSynthOutput;

// FluidSynth dithers its output, and reverb fades: a level this low is silence.
constexpr int kQuiet = 64;

// The loudest sample of `frames` rendered frames.
int Peak(FluidSynthOutput& synth, std::size_t frames)
{
    std::vector<std::int16_t> samples(frames * 2);
    synth.Render(samples.data(), frames);
    int peak = 0;
    for (std::int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

class FluidSynthOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string font = FluidSynthOutput::FindSoundFont();
        ASSERT_FALSE(font.empty()) << "the General MIDI sound font (timgm6mb-soundfont) is not installed";
        std::string error;
        synth_ = FluidSynthOutput::Create(44100, font, &error);
        ASSERT_NE(synth_, nullptr) << error;
    }

    std::shared_ptr<FluidSynthOutput> synth_;
};

TEST_F(FluidSynthOutputTest, ANoteSoundsUntilEverythingIsSilenced)
{
    EXPECT_LE(Peak(*synth_, 4410), kQuiet) << "silent before any note";
    synth_->ShortMessage(0x000C0); // piano
    synth_->ShortMessage(0x7F3C90);
    EXPECT_GT(Peak(*synth_, 4410), 1000);
    synth_->AllNotesOff();
    Peak(*synth_, 44100);
    EXPECT_LE(Peak(*synth_, 4410), kQuiet);
}

TEST_F(FluidSynthOutputTest, ANoteOnOfVelocityZeroEndsTheNote)
{
    synth_->ShortMessage(0x0010C0); // an organ, which holds its note
    synth_->ShortMessage(0x7F3C90);
    Peak(*synth_, 2 * 44100);
    EXPECT_GT(Peak(*synth_, 4410), 1000) << "held";
    synth_->ShortMessage(0x003C90);
    Peak(*synth_, 2 * 44100); // the release and the reverb fade
    EXPECT_LE(Peak(*synth_, 4410), kQuiet);
}

// FluidSynth dithers what it renders: a block of exact zeros was never synthesised.
bool AllZero(FluidSynthOutput& synth, std::size_t frames)
{
    std::vector<std::int16_t> samples(frames * 2, 1);
    synth.Render(samples.data(), frames);
    return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
}

TEST_F(FluidSynthOutputTest, WithNothingToHearTheSynthesiserRestsAndANoteWakesIt)
{
    // Nothing played yet: once the tail of an empty reverb has gone, nothing is synthesised.
    Peak(*synth_, FluidSynthOutput::kTailSeconds * 44100 + 4410);
    EXPECT_TRUE(AllZero(*synth_, 4410)) << "an idle synthesiser still ran";
    EXPECT_FALSE(synth_->Sounding()) << "the output would be kept open for silence";
    // A note after the rest sounds in the very next block.
    synth_->ShortMessage(0x000C0);
    EXPECT_TRUE(synth_->Sounding()) << "a message would find the output resting";
    synth_->ShortMessage(0x7F3C90);
    EXPECT_GT(Peak(*synth_, 4410), 1000);
    // Its release and the reverb are rendered whole before the synthesiser rests again.
    synth_->AllNotesOff();
    EXPECT_FALSE(AllZero(*synth_, 441)) << "the fade was cut";
    EXPECT_TRUE(synth_->Sounding());
    Peak(*synth_, (FluidSynthOutput::kTailSeconds + 1) * 44100);
    EXPECT_TRUE(AllZero(*synth_, 4410));
    EXPECT_FALSE(synth_->Sounding());
}

TEST(FluidSynthOpenTest, TheSynthesiserBecomesTheOutputsSourceAndAMissingFontIsRefused)
{
    platform::NullAudioOutput audio;
    std::string error;
    std::shared_ptr<platform::MidiOutput> midi = platform::OpenSynthOutput(audio, &error);
    ASSERT_NE(midi, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<FluidSynthOutput>(midi), nullptr) << error;

    EXPECT_EQ(FluidSynthOutput::Create(44100, "/no/such/font.sf2", &error), nullptr);
    EXPECT_NE(error.find("/no/such/font.sf2"), std::string::npos);
}

} // namespace
