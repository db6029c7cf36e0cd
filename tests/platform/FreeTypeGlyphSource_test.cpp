/*
 * Exercises the glyph source end to end: a face name given as GBK bytes and a size become a font
 * number, and that number with a character code becomes a coverage image. The fixture tests share
 * helpers that open fonts and read back the family really chosen, and they depend on the Chinese
 * fonts being installed. The last test stands apart from the fixture, because it has to change the
 * environment before each source is created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>

#include "platform/freetype/FreeTypeGlyphSource.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

// A character code is the GBK pair with the lead byte in the high half: bytes D6 D0 become 0xD6D0.
// ASCII stays a single byte, so 'A' is 0x41.
constexpr std::uint16_t kZhong = 0xD6D0; // 中
constexpr std::uint16_t kGuo = 0xB9FA;   // 国

std::uint64_t Ink(const platform::GlyphImage& image)
{
    // The type of the start value is the type of the running sum, so a plain 0 would add up in an
    // int.
    return std::accumulate(image.coverage.begin(), image.coverage.end(), std::uint64_t{0});
}

class FreeTypeGlyphSourceTest : public ::testing::Test {
protected:
    // The source already exists here, made by the member initialiser. A fatal failure in SetUp
    // keeps the test body from running on a null pointer.
    void SetUp() override { ASSERT_NE(source, nullptr) << "FreeType or fontconfig did not start"; }

    // The metrics are checked with EXPECT because ASSERT needs a function returning void. The
    // underline must lie within the cell: at size 16, a top of 14 allows a thickness of at most 2.
    int Open(const std::string& face, int size, int weight = 400, bool italic = false)
    {
        platform::FontMetrics metrics;
        const int font = source->OpenFont(platform::FontRequest{face, size, weight, italic}, &metrics);
        EXPECT_GE(metrics.underlineTop, 0) << face;
        EXPECT_LE(metrics.underlineTop + metrics.underlineThickness, size) << face;
        return font;
    }

    std::string Family(int font)
    {
        platform::FontDescription description;
        EXPECT_TRUE(source->DescribeFont(font, &description));
        return description.family;
    }

    // GoogleTest builds a new fixture for each test, so font numbers must not be carried from one
    // test to another.
    std::unique_ptr<platform::FreeTypeGlyphSource> source = platform::FreeTypeGlyphSource::Create();
};

TEST_F(FreeTypeGlyphSourceTest, ChineseFaceNamesFindTheInstalledCjkFonts)
{
    const struct {
        const char* face;
        const char* family;
    } cases[] = {
        {"\xCB\xCE\xCC\xE5", "AR PL UMing"},    // 宋体
        {"\xBA\xDA\xCC\xE5", "WenQuanYi"},      // 黑体
        {"\xD3\xD7\xD4\xB2", "WenQuanYi"},      // 幼圆
        {"no such face anywhere", "WenQuanYi"}, //
    };
    for (const auto& c : cases) {
        const int font = Open(c.face, 16);
        ASSERT_GT(font, 0) << c.face;
        // A substring is enough, since the full family name may carry more than the part listed in
        // the table.
        EXPECT_NE(Family(font).find(c.family), std::string::npos) << c.face << " gave " << Family(font);
        EXPECT_EQ(Open(c.face, 16), font) << "the same request gives the same font";
    }
}

TEST_F(FreeTypeGlyphSourceTest, DrawsChineseAndLatinInsideTheCell)
{
    // 宋体 黑体
    for (const char* face : {"\xCB\xCE\xCC\xE5", "\xBA\xDA\xCC\xE5", "DejaVu Sans"}) {
        // 33 adds an odd size, for which the size / 2 bounds below round down to 16.
        for (int size : {12, 16, 33}) {
            const int font = Open(face, size);
            ASSERT_GT(font, 0);
            for (std::uint16_t code : {kZhong, kGuo, std::uint16_t{'A'}, std::uint16_t{'g'}}) {
                platform::GlyphImage image;
                ASSERT_TRUE(source->RenderGlyph(font, code, &image)) << face << " " << size << " " << code;
                EXPECT_GT(image.width, 0);
                EXPECT_GT(image.height, 0);
                EXPECT_GE(image.left, 0);
                EXPECT_GE(image.top, 0);
                // Top and height together stay within the size, so a line of text cannot spill
                // into the next one.
                EXPECT_LE(image.top + image.height, size) << face << " " << size << " " << code;
                // Coverage holds one element per pixel with no padding between rows, so a row
                // starts at y * width.
                EXPECT_EQ(image.coverage.size(), static_cast<std::size_t>(image.width) * image.height);
                EXPECT_GT(*std::max_element(image.coverage.begin(), image.coverage.end()), 128);
                // Two-byte codes start above 0xFF, which leaves 'A' and 'g' out: Latin letters may
                // be much narrower than half the cell.
                if (code >= 0x100) {
                    // An ideograph fills most of its square.
                    EXPECT_GE(image.width, size / 2) << face << " " << size;
                    EXPECT_GE(image.height, size / 2) << face << " " << size;
                }
            }
        }
    }
}

TEST_F(FreeTypeGlyphSourceTest, SynthesisesBoldAndRefusesWhatIsNoCharacter)
{
    // 宋体
    const int regular = Open("\xCB\xCE\xCC\xE5", 24);
    // 宋体
    const int bold = Open("\xCB\xCE\xCC\xE5", 24, 700);
    // 宋体
    const int italic = Open("\xCB\xCE\xCC\xE5", 24, 400, true);
    ASSERT_GT(regular, 0);
    // Style is part of what identifies a font. If requests were matched by face and size alone,
    // all three would share one number and the comparisons below would compare a glyph with
    // itself.
    ASSERT_NE(bold, regular);
    ASSERT_NE(italic, regular);
    platform::GlyphImage plain;
    platform::GlyphImage heavy;
    platform::GlyphImage slanted;
    ASSERT_TRUE(source->RenderGlyph(regular, kGuo, &plain));
    ASSERT_TRUE(source->RenderGlyph(bold, kGuo, &heavy));
    ASSERT_TRUE(source->RenderGlyph(italic, kGuo, &slanted));
    // Bold has to add more than a tenth: plain ink of 1000 needs over 1100. Multiplying before
    // dividing keeps the integer rounding small.
    EXPECT_GT(Ink(heavy), Ink(plain) * 11 / 10);
    // Slanting mainly moves ink instead of adding it, so the pixels are compared and not the sums.
    EXPECT_NE(slanted.coverage, plain.coverage);

    platform::GlyphImage none;
    EXPECT_FALSE(source->RenderGlyph(regular, 0x81, &none)); // a lead byte alone
    EXPECT_FALSE(source->RenderGlyph(regular, 0xFFFF, &none));
    // The character is a good one here, so the refusal can only come from the font number.
    EXPECT_FALSE(source->RenderGlyph(999, kZhong, &none));
    // The same image went through all three refusals, so this also shows that a refused call
    // leaves no pixels behind.
    EXPECT_TRUE(none.coverage.empty());
}

// A fontconfig that gives no font (its settings file names no font folder, or FONTCONFIG_FILE is
// empty) left every text blank: the faces are then found where their Debian packages put them
// under the system's font folders ("fonts" under each of XDG_DATA_DIRS), or else among the font
// files there; only where there is none does nothing draw.
TEST(FreeTypeGlyphSourceFallback, WithoutFontconfigsFontsTheFacesComeFromTheSystemsFontFolders)
{
    namespace fs = std::filesystem;
    const testsupport::TempFolder top{"mrvt-fonts-"};
    const fs::path noFolders = top / "fonts.conf";
    top.Write(noFolders.filename(), "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n");
    const fs::path uming = "/usr/share/fonts/truetype/arphic/uming.ttc";
    const fs::path microhei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    // Checked first, because links to absent files would dangle and make the later failures look
    // like faults of the search.
    ASSERT_TRUE(fs::exists(uming) && fs::exists(microhei)) << "fonts-arphic-uming and fonts-wqy-microhei";
    // A data folder with one face where its package puts it, one with a face under a name of its
    // own, and one without fonts.
    fs::create_directories(top / "packaged/fonts/truetype/wqy");
    fs::create_symlink(microhei, top / "packaged/fonts/truetype/wqy/wqy-microhei.ttc");
    fs::create_directories(top / "own/fonts/mine");
    fs::create_symlink(uming, top / "own/fonts/mine/song.ttc");
    fs::create_directories(top / "bare/fonts");
    // The table below keeps bare pointers into these strings, so they must be named and outlive
    // the loop.
    const std::string packaged = (top / "packaged").string();
    const std::string own = (top / "own").string();
    const std::string bare = (top / "bare").string() + ":relative/share";

    struct Case {
        const char* what;
        const char* settings;   // FONTCONFIG_FILE
        const char* dataDirs;   // XDG_DATA_DIRS, null: unset
        const char* songFamily; // what 宋体 and 黑体 find, null: nothing
        const char* heiFamily;
    };
    const std::string noFoldersPath = noFolders.string();
    // The first two rows leave the data folders unset and so rely on the system's own. With only
    // microhei in reach even 宋体 gives WenQuanYi, and with only uming even 黑体 gives AR PL UMing,
    // which proves that the row's folder was the one used.
    const Case cases[] = {
        {"a settings file that names no font folder", noFoldersPath.c_str(), nullptr, "AR PL UMing", "WenQuanYi"},
        {"an empty FONTCONFIG_FILE", "", nullptr, "AR PL UMing", "WenQuanYi"},
        {"a face where its package puts it", noFoldersPath.c_str(), packaged.c_str(), "WenQuanYi", "WenQuanYi"},
        {"a face under a name of its own", noFoldersPath.c_str(), own.c_str(), "AR PL UMing", "AR PL UMing"},
        {"no font anywhere", noFoldersPath.c_str(), bare.c_str(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings come before Create and need names: an unnamed temporary would be gone at
        // the end of its own statement. Locals are destroyed in reverse order, so the source goes
        // before them.
        const platform::testing::ScopedEnv settings{"FONTCONFIG_FILE", c.settings};
        const platform::testing::ScopedEnv dataDirs{"XDG_DATA_DIRS", c.dataDirs};
        const std::unique_ptr<platform::FreeTypeGlyphSource> source = platform::FreeTypeGlyphSource::Create();
        ASSERT_NE(source, nullptr);
        // 宋体, 黑体
        for (const auto& [face, family] :
             {std::pair{"\xCB\xCE\xCC\xE5", c.songFamily}, std::pair{"\xBA\xDA\xCC\xE5", c.heiFamily}}) {
            const int font = source->OpenFont(platform::FontRequest{face, 16}, nullptr);
            platform::GlyphImage glyph;
            if (family == nullptr) {
                // Either outcome counts as nothing found: no font number, or a number whose font
                // cannot draw the character.
                EXPECT_FALSE(font != 0 && source->RenderGlyph(font, kZhong, &glyph)) << "a face was found";
                continue;
            }
            ASSERT_NE(font, 0);
            platform::FontDescription description;
            ASSERT_TRUE(source->DescribeFont(font, &description));
            EXPECT_NE(description.family.find(family), std::string::npos) << description.family;
            ASSERT_TRUE(source->RenderGlyph(font, kZhong, &glyph));
            EXPECT_GT(Ink(glyph), 0u);
        }
    }
}

} // namespace
