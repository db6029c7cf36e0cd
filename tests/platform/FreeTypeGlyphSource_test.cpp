#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/freetype/FreeTypeGlyphSource.h"

namespace {

constexpr std::uint16_t kZhong = 0xD6D0; // 中
constexpr std::uint16_t kGuo = 0xB9FA;   // 国

std::uint64_t Ink(const platform::GlyphImage& image)
{
    return std::accumulate(image.coverage.begin(), image.coverage.end(), std::uint64_t{0});
}

class FreeTypeGlyphSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(source, nullptr) << "FreeType or fontconfig did not start"; }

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
        EXPECT_NE(Family(font).find(c.family), std::string::npos) << c.face << " gave " << Family(font);
        EXPECT_EQ(Open(c.face, 16), font) << "the same request gives the same font";
    }
}

TEST_F(FreeTypeGlyphSourceTest, DrawsChineseAndLatinInsideTheCell)
{
    // 宋体 黑体
    for (const char* face : {"\xCB\xCE\xCC\xE5", "\xBA\xDA\xCC\xE5", "DejaVu Sans"}) {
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
                EXPECT_LE(image.top + image.height, size) << face << " " << size << " " << code;
                EXPECT_EQ(image.coverage.size(), static_cast<std::size_t>(image.width) * image.height);
                EXPECT_GT(*std::max_element(image.coverage.begin(), image.coverage.end()), 128);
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
    ASSERT_NE(bold, regular);
    ASSERT_NE(italic, regular);
    platform::GlyphImage plain;
    platform::GlyphImage heavy;
    platform::GlyphImage slanted;
    ASSERT_TRUE(source->RenderGlyph(regular, kGuo, &plain));
    ASSERT_TRUE(source->RenderGlyph(bold, kGuo, &heavy));
    ASSERT_TRUE(source->RenderGlyph(italic, kGuo, &slanted));
    EXPECT_GT(Ink(heavy), Ink(plain) * 11 / 10);
    EXPECT_NE(slanted.coverage, plain.coverage);

    platform::GlyphImage none;
    EXPECT_FALSE(source->RenderGlyph(regular, 0x81, &none)); // a lead byte alone
    EXPECT_FALSE(source->RenderGlyph(regular, 0xFFFF, &none));
    EXPECT_FALSE(source->RenderGlyph(999, kZhong, &none));
    EXPECT_TRUE(none.coverage.empty());
}

} // namespace
