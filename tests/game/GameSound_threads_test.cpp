// The game's sounds through the system's sound output as the client plays them: the music module
// on SDL2_mixer and FluidSynth, with the skin's sound pack. SDL's disk driver plays in real time
// and writes every sample the device plays into a file, which the test reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cardgame/CardResourceNames.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

// The loudest of what a round plays at once: the bombs' explosion, a throw, a pass, the win, the
// applause, and a player's voice of each kind, over the song.
std::vector<std::string> LoudSounds()
{
    return {kSndBomb78,
            kSndThrow,
            kSndPass,
            kSnd4King,
            kSndGameWin,
            kSndClap,
            VoiceFileName(kVoiceMale, kVoicePhrases[2]),
            VoiceFileName(kVoiceFemale, kVoicePhrases[3]),
            VoiceFileName(kVoiceMaleEvent, kEventVoices[0])};
}

// The largest magnitude among the 16-bit samples of bytes [from, to) of the capture.
int Loudest(const std::string& capture, std::size_t from, std::size_t to, std::size_t* fullScale)
{
    int loudest = 0;
    *fullScale = 0;
    for (std::size_t at = from & ~std::size_t{1}; at + 1 < std::min(to, capture.size()); at += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(capture[at]) |
                                                      static_cast<std::uint8_t>(capture[at + 1]) << 8);
        const int magnitude = std::abs(int{sample});
        loudest = std::max(loudest, magnitude);
        *fullScale += magnitude >= 32767 ? 1 : 0;
    }
    return loudest;
}

// The mix of a song with effects and voices over it hit full scale in more than a tenth of the
// seconds of a long game: it clipped. The output keeps every sample of the mix below it, and an
// effect that plays alone as loud as it was made.
TEST(GameSound, TheSongWithEffectsAndVoicesOverItNeverReachesFullScale)
{
    const testsupport::TempFolder folder{"mrvt-sound-"};
    const std::string captured = (folder / "played.raw").string();
    const platform::testing::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const platform::testing::ScopedEnv file("SDL_DISKAUDIOFILE", captured.c_str());
    std::size_t aloneEnds = 0;
    {
        HeadlessEngine engine;
        ResourceModule* resources = engine.Load(std::make_unique<ResourceModule>());
        MusicModule* music = engine.Load(std::make_unique<MusicModule>());
        ASSERT_NE(music, nullptr);
        ASSERT_GT(resources->LoadPackFile(MakeModulePath(kPackSound)), 0) << "the built skin's sound pack";
        ASSERT_TRUE(music->HasOutput());
        // The song's notes and the sounds' ends follow the engine's clock, the device the wall's.
        const auto play = [&](int ms) {
            for (int step = 0; step < ms / 10; ++step) {
                engine.AdvanceMs(10);
                if (MidiStreamPlayer* player = music->GetMidiPlayer()) {
                    ASSERT_TRUE(player->WaitIdle(60000));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        ASSERT_NE(music->PlaySound(kSndBomb78, 1, nullptr), 0);
        play(1300);
        aloneEnds = std::filesystem::file_size(captured);

        EXPECT_EQ(music->PlaySound(kSongDefault, 0, nullptr), 0);
        ASSERT_NE(music->GetMidiPlayer(), nullptr);
        play(1500);
        // Everything loud at once, three times over the song, at the start of a beat and between.
        for (int wave = 0; wave < 3; ++wave) {
            for (const std::string& sound : LoudSounds()) {
                ASSERT_NE(music->PlaySound(sound.c_str(), 1, nullptr), 0) << sound;
            }
            play(wave == 1 ? 1450 : 1000);
        }
        music->StopAll();
    }
    const std::string capture = testsupport::ReadTestFile(captured);
    ASSERT_GT(capture.size(), aloneEnds);
    std::size_t fullScale = 0;
    const int alone = Loudest(capture, 0, aloneEnds, &fullScale);
    // The explosion was made at nine tenths of full scale.
    EXPECT_GE(alone, 32767 * 85 / 100) << "an effect alone is quieter than it was made";
    EXPECT_EQ(fullScale, 0u);
    const int together = Loudest(capture, aloneEnds, capture.size(), &fullScale);
    EXPECT_EQ(fullScale, 0u) << "samples at full scale: the mix clipped";
    EXPECT_GE(together, 32767 * 85 / 100) << "the mix is lowered more than it must be";
}

} // namespace
