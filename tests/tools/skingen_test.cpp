// The default skin as the build generated it into the program folder, loaded the way the game's
// root object loads it: every resource the code names is there with the frames and the size its
// user expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EngineResourceNames.h"
#include "engine/core/MidiStreamPlayer.h"
#include "engine/core/ResourceCategories.h"
#include "engine/render/pps/ImageRecord.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/tools/ToolRunner.h"

namespace {

class SkinPacksTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* pack : kGamePacks) {
            ASSERT_TRUE(std::filesystem::exists(platform::NativePath(bin_ + pack)))
                << platform::GbkToUtf8(pack) << " is missing in " << bin_;
            harness_.Resources().LoadPackFile(bin_ + pack);
        }
    }

    // The image's record as the paint module decodes it; null when the name finds none.
    const ImageRecord* Find(const char* name)
    {
        ImageView view;
        harness_.Paint().GetImage(&view, name, 0);
        return view.record;
    }

    // The name resolves to an image with the frames and size its user expects.
    void ExpectImage(const SkinImage& expected)
    {
        const std::string name = platform::GbkToUtf8(expected.name);
        const ImageRecord* image = Find(expected.name);
        ASSERT_NE(image, nullptr) << name << " is not in the packs";
        EXPECT_GE(FrameCountOrOne(*image), expected.frames) << name;
        if (expected.width != 0) {
            EXPECT_EQ(image->width, expected.width) << name;
        }
        if (expected.height != 0) {
            EXPECT_EQ(image->height, expected.height) << name;
        }
        if (expected.kind == SkinImageKind::Animation) {
            EXPECT_GE(image->frameCount, 2) << name << " is played but has one frame";
            EXPECT_NE(image->flags & kImageAnimated, 0u) << name << " is played but has no frame times";
        }
    }

    // The sound resource the music module plays for the name (its base + ".sound"); null when none.
    const ResourceEntry* FindSound(std::string_view name)
    {
        return harness_.Resources().GetEntry(MakeNameKey(GetFileBaseName(name) + ".sound"));
    }

    // Taken before the harness points the program folder at a folder of its own.
    const std::string bin_ = platform::ProgramFolder();
    PaintHarness harness_;
};

// The length in seconds of a mono or stereo 16-bit PCM WAV file; nothing when the bytes are no such file.
std::optional<double> WavSeconds(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::uint32_t rate = 0;
    std::uint32_t frameBytes = 0;
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::uint32_t length = platform::LoadLe32(bytes + at + 4);
        if (std::uint64_t(at) + 8 + length > size) {
            return std::nullopt;
        }
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && length >= 16) {
            const std::uint16_t format = platform::LoadLe16(bytes + at + 8);
            const std::uint16_t channels = platform::LoadLe16(bytes + at + 10);
            const std::uint16_t bits = platform::LoadLe16(bytes + at + 22);
            if (format != 1 || bits != 16 || channels == 0 || channels > 2) {
                return std::nullopt;
            }
            rate = platform::LoadLe32(bytes + at + 12);
            frameBytes = 2u * channels;
        } else if (std::memcmp(bytes + at, "data", 4) == 0 && rate != 0) {
            return double(length / frameBytes) / rate;
        }
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

std::uint32_t AlphaAt(const ImageRecord& image, int frame, int x, int y)
{
    const std::uint8_t* pixels = ImageFramePixels(image, std::uint32_t(frame));
    return pixels[(std::size_t(y) * image.width + std::size_t(x)) * 4 + 3];
}

// The relative luminance (0 black to 1 white) of an 0xRRGGBB colour, as contrast ratios count it.
double Luminance(std::uint32_t rgb)
{
    double sum = 0;
    const double weights[] = {0.0722, 0.7152, 0.2126}; // blue, green, red
    for (int i = 0; i < 3; ++i) {
        const double c = double((rgb >> (8 * i)) & 0xFF) / 255.0;
        sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double Contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour (0xRRGGBB) of the pixels of the frame inside [left, right) x [top, bottom) whose
// alpha is at least minAlpha; 0 when there are none.
std::uint32_t MeanColour(const ImageRecord& image, int left, int top, int right, int bottom, std::uint32_t minAlpha,
                         int frame = 0)
{
    const std::uint8_t* pixels = ImageFramePixels(image, std::uint32_t(frame));
    double sums[3] = {};
    double count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, int(image.height)); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, int(image.width)); ++x) {
            const std::uint8_t* p = pixels + (std::size_t(y) * image.width + std::size_t(x)) * 4;
            if (p[3] < minAlpha) {
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                sums[i] += p[i];
            }
            ++count;
        }
    }
    if (count == 0) {
        return 0;
    }
    std::uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        rgb |= std::uint32_t(sums[i] / count + 0.5) << (8 * i);
    }
    return rgb;
}

TEST_F(SkinPacksTest, EveryImageTheCodeNamesIsThereWithTheFramesAndSizeItsUserExpects)
{
    const std::span<const SkinImage> layers[] = {kEngineSkinImages, kFrameworkSkinImages, kShellSkinImages,
                                                 kCardSkinImages, kGameSkinImages};
    for (const std::span<const SkinImage> images : layers) {
        for (const SkinImage& image : images) {
            ExpectImage(image);
        }
    }
}

// The pictures fit where the table places them: the slogan's top edge stands level with the start
// button's middle (beside the button or under it), so its pill must begin below the button's lower
// edge; a name plate draws the small picture (32 pixels wide) at x 35 and the name centred in the
// 14-pixel font, whose letters are 7 pixels wide, so that a name of 12 letters clears the picture.
// Each system box's text against the picture it lies on: the system board shows its texts in white
// (the sign-up, its failures, the server's board notices) inside 20-pixel margins below its title,
// and the quit board's words lie on the same board. Each must read (a contrast of at least 4.5).
// The digit pen's signs stand as close to their digits as each other: the minus is as wide as the
// plus (the font's short hyphen left a gap beside it: "- 7" where "+13" had none).
TEST_F(SkinPacksTest, TheDigitPensMinusIsAsWideAsItsPlus)
{
    const ImageRecord* pen = Find(kDigitPen);
    ASSERT_NE(pen, nullptr);
    ASSERT_GE(FrameCountOrOne(*pen), 12);
    const auto inkColumns = [&](int frame) {
        int left = int(pen->width);
        int right = -1;
        for (int y = 0; y < int(pen->height); ++y) {
            for (int x = 0; x < int(pen->width); ++x) {
                if (AlphaAt(*pen, frame, x, y) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::pair<int, int>{left, right};
    };
    const auto [plusLeft, plusRight] = inkColumns(10);
    const auto [minusLeft, minusRight] = inkColumns(11);
    ASSERT_LE(plusLeft, plusRight) << "the plus has no ink";
    EXPECT_LE(std::abs(minusLeft - plusLeft), 1)
        << "the minus's ink begins at " << minusLeft << ", the plus's at " << plusLeft;
    EXPECT_LE(std::abs(minusRight - plusRight), 1)
        << "the minus's ink ends at " << minusRight << ", the plus's at " << plusRight;
    // A bar: each of its rows one colour between its ends, where a cross would show its upright.
    const std::uint8_t* pixels = ImageFramePixels(*pen, 11);
    const auto word = [&](int x, int y) {
        return platform::LoadLe32(pixels + (std::size_t(y) * pen->width + std::size_t(x)) * 4);
    };
    for (int y = 0; y < int(pen->height); ++y) {
        for (int x = minusLeft + 2; x <= minusRight - 2; ++x) {
            EXPECT_EQ(word(x, y), word(minusLeft + 2, y)) << "the minus is no plain bar at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(SkinPacksTest, TheSystemBoardsTextsStandOutFromTheirBoard)
{
    const ImageRecord* board = Find(kBitSystemBoard);
    const ImageRecord* sureQuit = Find(kBitSureQuit);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(sureQuit, nullptr);
    const int w = int(board->width);
    const int h = int(board->height);
    const std::uint32_t body = MeanColour(*board, 20, 40, w - 20, h - 50, 0);
    struct Case {
        const char* what;
        std::uint32_t text;
    };
    const Case cases[] = {
        {"the board's white text", 0xFFFFFF},
        {"the quit board's words", MeanColour(*sureQuit, 0, 0, int(sureQuit->width), int(sureQuit->height), 200)},
    };
    for (const Case& c : cases) {
        EXPECT_GE(Contrast(c.text, body), 4.5) << c.what << std::hex << " 0x" << c.text << " on the board's 0x" << body;
    }
}

// The match list writes its rows' rank, name and score in dark green (0x415928 as a COLORREF), the
// hovered row's in dark olive (0x407382), over the rows' picture: frame 0 under the hovered row,
// frames 1 to 4 under the others. Each must read.
TEST_F(SkinPacksTest, TheMatchListsTextsReadOnTheirRows)
{
    const ImageRecord* rows = Find(kMatchListBlock);
    ASSERT_NE(rows, nullptr);
    constexpr std::uint32_t kText = 0x285941;
    constexpr std::uint32_t kHoveredText = 0x827340;
    for (int frame = 0; frame < 5; ++frame) {
        // Inside the row's edges.
        const std::uint32_t row = MeanColour(*rows, 2, 2, int(rows->width) - 2, int(rows->height) - 2, 0, frame);
        const std::uint32_t ink = frame == 0 ? kHoveredText : kText;
        EXPECT_GE(Contrast(ink, row), 4.5) << "frame " << frame << std::hex << ": 0x" << ink << " on 0x" << row;
    }
}

// The lightest and darkest pixels of the frame's rectangle, as a contrast: a band that holds text
// has strokes that stand out from what lies around them.
double BandContrast(const ImageRecord& image, int left, int top, int right, int bottom)
{
    const std::uint8_t* pixels = ImageFramePixels(image, 0);
    double lightest = 0;
    double darkest = 1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* p = pixels + (std::size_t(y) * image.width + std::size_t(x)) * 4;
            const double l = Luminance(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
            lightest = std::max(lightest, l);
            darkest = std::min(darkest, l);
        }
    }
    return (lightest + 0.05) / (darkest + 0.05);
}

// The match list bar's picture says what its numbers are: over the own rank and the players still
// in (the counters stand about 115 pixels down, from 160 to 200 across), and over the ranking
// list's three columns (the list's top edge lies 156 down).
TEST_F(SkinPacksTest, TheMatchListBarNamesItsCountersAndItsColumns)
{
    const ImageRecord* bar = Find(kSystemMatchListBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(BandContrast(*bar, 130, 93, 226, 105), 3.0) << "nothing names the two counters";
    EXPECT_GE(BandContrast(*bar, 12, 144, int(bar->width) - 12, 156), 3.0) << "nothing names the list's columns";
}

TEST_F(SkinPacksTest, TheSloganClearsTheStartButtonAndANameClearsThePlatesPicture)
{
    const ImageRecord* slogan = Find(kSlogan);
    const ImageRecord* start = Find(kBtnStartGame);
    const ImageRecord* plate = Find(kPlayerBoardSmall);
    ASSERT_NE(slogan, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(plate, nullptr);
    std::uint32_t firstRow = slogan->height;
    for (std::uint32_t y = 0; y < slogan->height && firstRow == slogan->height; ++y) {
        for (std::uint32_t x = 0; x < slogan->width; ++x) {
            if (AlphaAt(*slogan, 0, int(x), int(y)) != 0) {
                firstRow = y;
                break;
            }
        }
    }
    EXPECT_GT(firstRow, start->height / 2)
        << "the slogan's pill begins at row " << firstRow << " under a start button " << start->height << " high";
    constexpr int kPictureRight = 35 + 32;
    constexpr int kNameHalf = 12 * 7 / 2;
    EXPECT_GE(int(plate->width) / 2 - kNameHalf, kPictureRight) << "a plate " << plate->width << " wide";
}

TEST_F(SkinPacksTest, EveryEmoticonHasItsAnimationItsSmallPictureAndItsPlaceInTheIndex)
{
    const ResourceEntry* index = harness_.Resources().GetEntry(MakeNameKey(kFaceIndexText));
    ASSERT_NE(index, nullptr) << "no emoticon index";
    // Entries "name=value" between '|', as the chat box reads them.
    const std::string text(reinterpret_cast<const char*>(index->data.get()), index->length);
    std::set<std::string> listed;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('|', start), text.size());
        const std::string entry = text.substr(start, end - start);
        const std::size_t equals = entry.find('=');
        ASSERT_NE(equals, std::string::npos) << platform::GbkToUtf8(entry);
        EXPECT_GT(std::atoi(entry.c_str() + equals + 1), 0) << platform::GbkToUtf8(entry);
        EXPECT_TRUE(listed.insert(entry.substr(0, equals)).second) << platform::GbkToUtf8(entry) << " twice";
        start = end + 1;
    }
    EXPECT_EQ(listed.size(), std::size(kEmoticonNames));
    for (const char* code : kEmoticonNames) {
        const std::string name = std::string(code).substr(1);
        EXPECT_EQ(listed.count(name), 1u) << platform::GbkToUtf8(code) << " is not in the index";
        const std::string animated = kEmoticonPrefix + name;
        const std::string small = kEmoticonSmallPrefix + name;
        ExpectImage({animated.c_str(), SkinImageKind::Animation, 2});
        ExpectImage({small.c_str()});
    }
}

TEST_F(SkinPacksTest, CardsComeInEverySizeClassWithADistinctFaceForEachCard)
{
    struct Class {
        const char* back;
        const char* face;
        int width;
        int height;
    };
    const Class classes[] = {
        {kCardBack50x68, kCardFace50x68, 50, 68},       {kCardBack71x96, kCardFace71x96, 71, 96},
        {kCardBack82x110, kCardFace82x110, 82, 110},    {kCardBack98x132, kCardFace98x132, 98, 132},
        {kCardBack118x160, kCardFace118x160, 118, 160},
    };
    for (const Class& c : classes) {
        SCOPED_TRACE(c.width);
        ExpectImage({c.back, SkinImageKind::Picture, 1, std::uint16_t(c.width), std::uint16_t(c.height)});
        ExpectImage({c.face, SkinImageKind::States, 54, std::uint16_t(c.width), std::uint16_t(c.height)});
        const ImageRecord* faces = Find(c.face);
        ASSERT_NE(faces, nullptr);
        EXPECT_EQ(faces->frameCount, 54);
        std::set<std::string> seen;
        for (int frame = 0; frame < faces->frameCount; ++frame) {
            const auto* pixels = reinterpret_cast<const char*>(ImageFramePixels(*faces, std::uint32_t(frame)));
            ASSERT_NE(pixels, nullptr);
            EXPECT_TRUE(seen.insert(std::string(pixels, ImageFrameSize(*faces))).second)
                << "frame " << frame << " repeats an earlier card";
            // A rounded card: its very corner is see-through, its middle is not.
            EXPECT_EQ(AlphaAt(*faces, frame, 0, 0), 0u) << "frame " << frame;
            EXPECT_EQ(AlphaAt(*faces, frame, c.width / 2, c.height / 2), 255u) << "frame " << frame;
        }
    }
}

TEST_F(SkinPacksTest, TheSkinIniGivesEveryColourAndTheWaitDialogsBitmap)
{
    const std::string ini = bin_ + "skins/skin.ini";
    constexpr COLORREF kUnset = 0x12345678; // no colour a text can give
    for (const char* key : {"AdvHeader", "AdvText", "AdvBk", "AdvGrid", "PlayerViewHeader", "PlayerViewText",
                            "TitleText", "WaitBarfg", "WaitBarbg"}) {
        const std::string value = GetPrivateProfileString("CommColors", key, "", ini);
        EXPECT_NE(ParseRgb(value, kUnset), kUnset) << key << " is missing";
        EXPECT_EQ(std::count(value.begin(), value.end(), ' '), 2) << key << ": " << value;
    }
    const std::string bitmap = GetPrivateProfileString("BitmapResource", "CommDlgBK", "", ini);
    ASSERT_FALSE(bitmap.empty());
    ASSERT_EQ(harness_.Resources().RegisterFile(bin_ + "skins/" + bitmap), MakeNameKey("commdlgbk.imge"));
    const ImageRecord* background = Find("commdlgbk");
    ASSERT_NE(background, nullptr) << bitmap << " does not decode";
    EXPECT_GT(background->width, background->height);
}

TEST_F(SkinPacksTest, TheAdvertBackgroundAndTheDefaultCharactersPicturesDecodeAtTheirSizes)
{
    harness_.Resources().RegisterFile(bin_ + kSkinAdvertBack);
    EXPECT_NE(Find("advertback"), nullptr) << "the advert background does not decode";
    struct Size {
        int type;
        const char* file;
        int width;
        int height;
    };
    const Size sizes[] = {
        {1, kCharacterFile32, 32, 32}, {2, kCharacterFile48, 48, 48}, {3, kCharacterFile135, 135, 270}};
    for (const Size& size : sizes) {
        char name[32];
        std::snprintf(name, sizeof name, kCharacterImageFormat, 0, size.type);
        harness_.Resources().RegisterFile(bin_ + kCharacterFolder + "0\\" + size.file, name);
        const ImageRecord* picture = Find(name);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->width, size.width) << name;
        EXPECT_EQ(picture->height, size.height) << name;
    }
}

TEST_F(SkinPacksTest, EverySoundTheCodeNamesPlaysAsAShortEffectOrTheSong)
{
    const std::span<const SkinSound> layers[] = {kControlSkinSounds, kFrameworkSkinSounds, kShellSkinSounds,
                                                 kCardSkinSounds, kGameSkinSounds};
    for (const std::span<const SkinSound> sounds : layers) {
        for (const SkinSound& sound : sounds) {
            const std::string name = platform::GbkToUtf8(sound.name);
            const ResourceEntry* entry = FindSound(sound.name);
            ASSERT_NE(entry, nullptr) << name << " is not in the packs";
            if (sound.kind == SkinSoundKind::Song) {
                // The music module hands a ".mid" resource to its MIDI player, which must take it.
                EXPECT_EQ(entry->typeHash, TypeHash(".mid")) << name;
                MidiStreamPlayer player(std::make_shared<testsupport::RecordingMidiOutput>());
                auto song = std::make_unique<std::uint8_t[]>(entry->length);
                std::memcpy(song.get(), entry->data.get(), entry->length);
                EXPECT_NE(player.Load(std::move(song), entry->length, HWND{}), 0) << name << " does not load";
                continue;
            }
            EXPECT_EQ(entry->typeHash, TypeHash(".wav")) << name;
            const std::optional<double> seconds = WavSeconds(entry->data.get(), entry->length);
            ASSERT_TRUE(seconds.has_value()) << name << " is no 16-bit PCM WAV file";
            EXPECT_GT(*seconds, 0.01) << name;
            EXPECT_LT(*seconds, 2.0) << name << " is no short effect";
        }
    }
}

TEST_F(SkinPacksTest, EveryVoicePhraseIsSpokenInBothVoices)
{
    struct Set {
        std::span<const char* const> texts;
        const char* male;
        const char* female;
    };
    const Set sets[] = {{kVoicePhrases, kVoiceMale, kVoiceFemale},
                        {kSpokenPhrases, kVoiceMale, kVoiceFemale},
                        {kEventVoices, kVoiceMaleEvent, kVoiceFemaleEvent}};
    for (const Set& set : sets) {
        for (const char* text : set.texts) {
            for (const char* prefix : {set.male, set.female}) {
                const std::string file = VoiceFileName(prefix, text);
                const ResourceEntry* entry = FindSound(file);
                ASSERT_NE(entry, nullptr) << platform::GbkToUtf8(file) << " is not in the packs";
                const std::optional<double> seconds = WavSeconds(entry->data.get(), entry->length);
                ASSERT_TRUE(seconds.has_value()) << platform::GbkToUtf8(file);
                // Spoken words, not silence: at least a syllable's length.
                EXPECT_GT(*seconds, 0.3) << platform::GbkToUtf8(file);
            }
        }
    }
}

TEST(SkingenToolTest, TheContactSheetIsOnePngOfTheWholeSkinAndBadArgumentsAreRefused)
{
    ToolRunner tool;
    EXPECT_EQ(tool.Run("skingen", {}), 2);
    EXPECT_NE(tool.Errors().find("usage"), std::string::npos) << tool.Errors();
    EXPECT_EQ(tool.Run("skingen", {"--sheet"}), 2);
    EXPECT_EQ(tool.Run("skingen", {"--sheet", tool.PathOf("missing/sheet.png")}), 1);
    EXPECT_NE(tool.Errors().find("cannot write"), std::string::npos) << tool.Errors();

    ASSERT_EQ(tool.Run("skingen", {"--sheet", tool.PathOf("sheet.png")}), 0) << tool.Errors();
    EXPECT_NE(tool.Output().find(" s\n"), std::string::npos) << "the time is not printed: " << tool.Output();
    const std::vector<std::uint8_t> png = tool.ReadFile("sheet.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1A\n", 8), 0);
    // One picture for every image: as wide as the sheet's rows and many of them high.
    EXPECT_EQ(platform::LoadBe32(png.data() + 16), 1800u);
    EXPECT_GT(platform::LoadBe32(png.data() + 20), 4000u);
}

} // namespace
