/*
 * Tests text layout, tag parsing, measuring, blending and glyph caching with a stub glyph source,
 * so results do not depend on installed fonts. A style is set on the renderer, text is drawn into
 * a cleared pixel buffer, and the buffer is turned into a small text picture or read pixel by
 * pixel. Tags change the renderer's current style while text runs through it, and that style
 * outlives the call, so the tests set it again before an independent check. The stub also counts
 * the shapes it renders, which makes the cache visible.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineMessageBox.h"
#include "engine/render/TextRenderer.h"
#include "tests/support/StubGlyphSource.h"
#include "tests/support/TempProgramFolder.h"

namespace {

constexpr const char* kSong = "\xCB\xCE\xCC\xE5"; // 宋体
constexpr const char* kZhong = "\xD6\xD0";        // 中, drawn '#' in the pictures
constexpr COLORREF kWhite = 0xFFFFFF;

// One text row per pixel row, joined by '|': '.' is untouched (alpha 0), a letter is the character
// whose box covers the pixel (the stub's coverage is the character's last byte), '#' a double-byte
// character or a full-coverage underline.
std::string Picture(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    std::string out;
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            out += '|';
        }
        for (int x = 0; x < width; ++x) {
            // Only the alpha is read. On a cleared buffer a drawn pixel takes the glyph's coverage
            // as its alpha, so 'A' leaves 0x41 and prints as itself, while the last byte of a
            // double-byte character is 0xD0 here and prints as '#'.
            const std::uint32_t a = pixels[static_cast<std::size_t>(y) * width + x] >> 24;
            out += a == 0 ? '.' : a >= 0x80 ? '#' : a > 0x20 && a < 0x7F ? static_cast<char>(a) : '?';
        }
    }
    return out;
}

class TextRendererTest : public ::testing::Test {
protected:
    // Letting the coverage carry the character code makes pictures readable. Tests that check
    // colours turn it off, since they need the same coverage for each character.
    void SetUp() override { glyphs->SetCoverageFromCode(true); }

    static TextStyle Style(int size)
    {
        TextStyle style;
        style.SetFace(kSong);
        style.size = size;
        style.fullAdvance = size;
        style.weight = 400;
        style.wrap = 1;
        style.colour = kWhite;
        return style;
    }

    // Draws text into a cleared width x height buffer and returns its picture.
    std::string Draw(const TextStyle& style, int width, int height, int x, int y, const std::string& text,
                     int* result = nullptr)
    {
        // The style is set anew for each drawing, because tags in an earlier text may have left
        // the renderer with another one.
        renderer.SetStyle(&style);
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        const int baseline = renderer.DrawText(pixels.data(), width, height, x, y, text.c_str());
        if (result != nullptr) {
            *result = baseline;
        }
        return Picture(pixels, width, height);
    }

    // Must be declared before the renderer: members are initialised in order of declaration, and
    // the renderer's initialiser uses this pointer. The test keeps its own share to steer the stub
    // and read its counters.
    std::shared_ptr<testsupport::StubGlyphSource> glyphs = std::make_shared<testsupport::StubGlyphSource>();
    TextRenderer renderer{glyphs};
    std::vector<std::uint32_t> pixels;
};

struct LayoutCase {
    const char* what;
    std::string text;
    int width;
    int height;
    int x;
    int y;
    int pitch;
    int rowspace;
    int leftMargin;
    int wrap;
    int baseline; // what DrawText returns
    const char* picture;
};

// Some cases traced: with pitch 1, "A", a double-byte character and "B" sit at x 0, 4 and 9, as
// the gap before the double-byte one is 2. In mixed sizes the size-6 "B" is (6 + 1) / 2 = 3 wide
// and fills rows 0 to 5, so the size-4 "A" starts at row 2. A first line without room for its
// first character counts one row, so after a start at x 3 the text wraps to x 0, row 1, and the
// baseline is 1 + 4 = 5.
TEST_F(TextRendererTest, LaysOutAndDrawsLines)
{
    // Size 4: a single byte advances 2, a double-byte character 4.
    const LayoutCase cases[] = {
        {"two characters", "AB", 8, 4, 0, 0, 0, 0, 0, 1, 4, "AABB....|AABB....|AABB....|AABB...."},
        {"pitch goes between characters", "AB", 8, 1, 0, 0, 1, 0, 0, 1, 4, "AA.BB..."},
        {"twice the pitch before a double-byte character", std::string("A") + kZhong + "B", 12, 1, 0, 0, 1, 0, 0, 1, 4,
         "AA..####.BB."},
        {"wrap at the right edge", "ABCD", 5, 8, 0, 0, 0, 0, 0, 1, 8,
         "AABB.|AABB.|AABB.|AABB.|CCDD.|CCDD.|CCDD.|CCDD."},
        {"rowspace between lines", "ABCD", 5, 9, 0, 0, 0, 1, 0, 1, 9,
         "AABB.|AABB.|AABB.|AABB.|.....|CCDD.|CCDD.|CCDD.|CCDD."},
        {"a character exactly at the edge fits", "ABC", 6, 1, 0, 0, 0, 0, 0, 1, 4, "AABBCC"},
        {"mixed sizes share the baseline", "A<size=6>B", 8, 6, 0, 0, 0, 0, 0, 1, 6,
         "..BBB...|..BBB...|AABBB...|AABBB...|AABBB...|AABBB..."},
        {"newline", "A\nB", 4, 8, 0, 0, 0, 0, 0, 1, 8, "AA..|AA..|AA..|AA..|BB..|BB..|BB..|BB.."},
        {"an empty line is drawn as high as the size", "A\n\nB", 2, 12, 0, 0, 0, 0, 0, 1, 12,
         "AA|AA|AA|AA|..|..|..|..|BB|BB|BB|BB"},
        {"break ends the line", "A<break>B", 8, 8, 0, 0, 0, 0, 0, 1, 8,
         "AA......|AA......|AA......|AA......|BB......|BB......|BB......|BB......"},
        {"without wrap the line is cut at the last character that fits", "ABCD", 5, 8, 0, 0, 0, 0, 0, 0, 4,
         "AABB.|AABB.|AABB.|AABB.|.....|.....|.....|....."},
        {"a positive left margin moves the start", "A", 6, 1, 0, 0, 0, 0, 2, 1, 4, "..AA.."},
        {"a leftmargin tag moves its line", "A\n<leftmargin=3>B", 6, 8, 0, 0, 0, 0, 0, 1, 8,
         "AA....|AA....|AA....|AA....|...BB.|...BB.|...BB.|...BB."},
        {"clipped to the target", "AB", 4, 4, -1, -2, 0, 0, 0, 1, 2, "ABB.|ABB.|....|...."},
        {"stops when the next line would pass the bottom", "ABCDEF", 4, 8, 0, 0, 0, 0, 0, 1, 8,
         "AABB|AABB|AABB|AABB|CCDD|CCDD|CCDD|CCDD"},
        {"a character that fits no line stops at once", "AB", 1, 4, 0, 0, 0, 0, 0, 1, 1, ".|.|.|."},
        {"a first line that starts too far right wraps", "AB", 4, 6, 3, 0, 0, 0, 0, 1, 5,
         "....|AABB|AABB|AABB|AABB|...."},
        {"a lead byte at the very end is one byte without a shape", "A\x81", 6, 1, 0, 0, 0, 0, 0, 1, 4, "AA...."},
        {"a space advances without drawing", "A B", 6, 1, 0, 0, 0, 0, 0, 1, 4, "AA..BB"},
        {"an unknown tag is text", "<b>", 6, 1, 0, 0, 0, 0, 0, 1, 4, "<<bb>>"},
        {"a tag that is never closed is text", "<c=1", 8, 1, 0, 0, 0, 0, 0, 1, 4, "<<cc==11"},
    };
    for (const LayoutCase& c : cases) {
        TextStyle style = Style(4);
        style.pitch = c.pitch;
        style.rowspace = c.rowspace;
        style.leftMargin = c.leftMargin;
        style.wrap = c.wrap;
        int baseline = 0;
        EXPECT_EQ(Draw(style, c.width, c.height, c.x, c.y, c.text, &baseline), c.picture) << c.what;
        EXPECT_EQ(baseline, c.baseline) << c.what;
    }
}

struct MeasureCase {
    const char* what;
    std::string text;
    int size;
    int rightMargin;
    int rowspace;
    int width;
    int height;
};

// A line without characters counts 1 high: "\n" with rowspace 2 is 1 + 2 + 1 = 4. This differs
// from drawing, where the same "A\n\nB" at size 4 takes 12 rows instead of 9. Text that fails as a
// tag is measured with its brackets: the body of 256 bytes makes 258 characters of 2, which is
// 516.
TEST_F(TextRendererTest, MeasuresTextWithoutARightEdge)
{
    const MeasureCase cases[] = {
        {"empty", "", 12, 0, 0, 0, 1},
        {"single bytes advance (size + 1) / 2", "AB", 13, 0, 0, 14, 13},
        {"double-byte characters advance the size", std::string(kZhong) + kZhong, 12, 0, 0, 24, 12},
        {"the right margin is added", "AB", 12, 3, 0, 15, 12},
        {"an empty line measures 1 + rowspace", "\n", 12, 0, 2, 0, 4},
        {"two lines", "A\nB", 12, 0, 2, 6, 26},
        {"an empty line between two", "A\n\nB", 4, 0, 0, 2, 9},
        {"tags change the size", "<size=20>A", 12, 0, 0, 10, 20},
        {"the size is measured as the tags leave it", "<size=20>A</size>B", 12, 0, 0, 16, 20},
        {"a swallowed script tag has no width", "<script:x>A", 4, 0, 0, 2, 4},
        {"a // tag is swallowed", "<//>A", 4, 0, 0, 2, 4},
        {"a // tag with a word after it is text", "<// word>", 4, 0, 0, 18, 4},
        {"an empty tag is text", "<>", 4, 0, 0, 4, 4},
        {"a body of 255 bytes is a tag", "<size=4" + std::string(249, ' ') + ">A", 4, 0, 0, 2, 4},
        {"a body of 256 bytes is text", "<size=4" + std::string(250, ' ') + ">", 4, 0, 0, 516, 4},
        {"a lone lead byte at the end is one byte", "A\xD6", 4, 0, 0, 4, 4},
    };
    for (const MeasureCase& c : cases) {
        TextStyle style = Style(c.size);
        style.rightMargin = c.rightMargin;
        style.rowspace = c.rowspace;
        renderer.SetStyle(&style);
        // Starting from -1 shows that both results are really written, also where 0 is expected.
        int width = -1;
        int height = -1;
        renderer.MeasureText(0, 0, c.text.c_str(), &width, &height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
}

TEST_F(TextRendererTest, MeasuresHeightInAWidthAndEndsWhenNothingFits)
{
    TextStyle style = Style(12);
    renderer.SetStyle(&style);
    EXPECT_EQ(renderer.MeasureTextHeight(30, "ABCDEFGH"), 24); // five characters of 6 a line
    EXPECT_EQ(renderer.MeasureTextHeight(30, "ABCDE"), 12);
    // A character wider than the width fits on no line: the measure ends instead of wrapping forever.
    EXPECT_EQ(renderer.MeasureTextHeight(5, "ABC"), 1);
    EXPECT_EQ(renderer.MeasureTextHeight(8, (std::string(kZhong) + "A").c_str()), 1);
    int width = 0;
    int height = 0;
    // Tag values are bounded, so no margin overflows the layout.
    renderer.MeasureText(0, 0, "<rightmargin=99999999>AB", &width, &height);
    // The margin is held at 100000, and the two characters of 6 add 12.
    EXPECT_EQ(width, 100012);
    EXPECT_EQ(height, 12);
    // Measuring lays out in the coordinates of its origin (the tag above is still in force).
    renderer.SetStyle(&style);
    renderer.MeasureText(5, 7, "AB", &width, &height);
    // The results are the right and bottom edges, not sizes: 5 + 12 = 17 and 7 + 12 = 19.
    EXPECT_EQ(width, 17);
    EXPECT_EQ(height, 19);
}

TEST_F(TextRendererTest, SizeOf300OrMoreDrawsAndMeasuresNothing)
{
    // 300 is the first size that is refused. Measuring still has to write zeros, so callers do not
    // read the old values.
    TextStyle style = Style(300);
    renderer.SetStyle(&style);
    std::vector<std::uint32_t> buffer(16, 0);
    EXPECT_EQ(renderer.DrawText(buffer.data(), 4, 4, 0, 0, "AB"), 0);
    EXPECT_EQ(Picture(buffer, 4, 4), "....|....|....|....");
    int width = -1;
    int height = -1;
    renderer.MeasureText(0, 0, "AB", &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(TextRendererTest, AdvancesAndShapesStayInsideTheCell)
{
    // The stub's shapes now reach 3 pixels past their cells, yet the picture must be the same as
    // without the overhang. Otherwise a wide glyph would paint over its neighbour.
    glyphs->SetOverhang(3);
    EXPECT_EQ(Draw(Style(4), 8, 6, 0, 0, "AB"), "AABB....|AABB....|AABB....|AABB....|........|........");

    TextStyle wide = Style(4);
    wide.fullAdvance = 1000;
    renderer.SetStyle(&wide);
    int width = 0;
    int height = 0;
    renderer.MeasureText(0, 0, kZhong, &width, &height);
    // An advance larger than the cell is held at the cell width, since no glyph can cover more
    // than that.
    EXPECT_EQ(width, TextRenderer::kCellWidth);

    // A style without a full advance of its own advances double-byte characters by the size.
    TextStyle none = Style(10);
    none.fullAdvance = 0;
    renderer.SetStyle(&none);
    renderer.MeasureText(0, 0, kZhong, &width, &height);
    EXPECT_EQ(width, 10);
}

TEST_F(TextRendererTest, UnderlineCoversTheLastRowAndSpaces)
{
    TextStyle style = Style(4);
    style.underline = 1;
    // The underline has full coverage and so prints as '#'. It replaces the last of the four rows
    // and runs through the space, which has no shape of its own.
    EXPECT_EQ(Draw(style, 6, 4, 0, 0, "A B"), "AA..BB|AA..BB|AA..BB|######");
    EXPECT_EQ(Draw(Style(4), 8, 4, 0, 0, "<underline>A </underline>B"), "AA..BB..|AA..BB..|AA..BB..|####BB..");
}

TEST_F(TextRendererTest, ColourTagsAndTheirClosingForm)
{
    glyphs->SetCoverageFromCode(false);
    // Tag numbers keep red in the low byte, while pixels keep it in bits 16 to 23: 255 becomes
    // 0xFFFF0000 and 16711680, which is 0xFF0000, becomes 0xFF0000FF. For rgb=256,511,-1 the low
    // bytes are 0, 255 and 255. After two nested colour tags the closing one returns to the first
    // tag's red, not to the green of the style.
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::uint32_t> pixels; // of row 0, one per character (size 2: one pixel each)
    } cases[] = {
        {"color and /color", "<c=255>A</color>B", {0xFFFF0000, 0xFF00FF00}},
        {"the long key", "<color=16711680>A", {0xFF0000FF}},
        {"rgb", "<rgb=0,255,0>A", {0xFF00FF00}},
        {"rgb keeps the low byte of each part", "<rgb=256,511,-1>A", {0xFF00FFFF}},
        {"a second colour tag closes to the first", "<c=255><c=16711680>A</color>B", {0xFF0000FF, 0xFFFF0000}},
    };
    for (const Case& c : cases) {
        // At size 2 a single byte advances (2 + 1) / 2 = 1 pixel, so pixel i of the first row
        // belongs to character i.
        TextStyle style = Style(2);
        style.colour = RGB(0, 255, 0);
        Draw(style, 4, 2, 0, 0, c.text);
        for (std::size_t i = 0; i < c.pixels.size(); ++i) {
            EXPECT_EQ(pixels[i], c.pixels[i]) << c.what << " character " << i;
        }
    }
}

TEST_F(TextRendererTest, RgbWithTwoPartsIsText)
{
    int width = 0;
    int height = 0;
    TextStyle style = Style(4);
    renderer.SetStyle(&style);
    renderer.MeasureText(0, 0, "<rgb=0,255>", &width, &height);
    // A refused tag is drawn as it stands: 11 characters of 2 pixels are 22.
    EXPECT_EQ(width, 22);
}

TEST_F(TextRendererTest, BlendsCoverageIntoTheTarget)
{
    glyphs->SetCoverageFromCode(false);
    // Mixing divides by 256 and cuts, so full white at coverage 128 gives 255 * 128 / 256 = 127,
    // or 0x7F. A style alpha of 128 first reduces coverage 255 to 127, and that gives 126, or
    // 0x7E. Even full coverage stops one short: red over 16 ends at 254. A pixel with alpha 0 is
    // not mixed at all, so its old colour cannot shine through.
    struct Case {
        const char* what;
        std::uint8_t coverage;
        int alpha;
        COLORREF colour;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {
        {"half coverage on opaque black", 128, 255, kWhite, 0xFF000000, 0xFF7F7F7F},
        {"a transparent pixel takes the colour and the coverage as alpha", 128, 255, kWhite, 0x00123456, 0x80FFFFFF},
        {"style alpha scales the coverage", 255, 128, kWhite, 0xFF000000, 0xFF7E7E7E},
        {"alpha becomes the larger of the two", 255, 255, RGB(255, 0, 0), 0x40102030, 0xFFFE0000},
        {"a weak coverage keeps a strong alpha", 64, 255, RGB(0, 0, 255), 0xC0000000, 0xC000003F},
    };
    for (const Case& c : cases) {
        glyphs->SetCoverage(c.coverage);
        renderer.Init(); // a new cache: the coverage changed
        TextStyle style = Style(2);
        style.alpha = c.alpha;
        style.colour = c.colour;
        renderer.SetStyle(&style);
        std::uint32_t pixel = c.before;
        renderer.DrawText(&pixel, 1, 1, 0, 0, "A");
        EXPECT_EQ(pixel, c.after) << c.what << std::hex << ": got 0x" << pixel;
    }
}

TEST_F(TextRendererTest, AStopPutsBackTheStyleOfTheStart)
{
    TextStyle style = Style(4);
    style.wrap = 0;
    // At size 2 the characters are one pixel wide, so the fifth does not fit into 4 pixels.
    // Without wrap the drawing stops there, with tags still open, and the style from before the
    // call must come back.
    Draw(style, 4, 4, 0, 0, "<c=255><size=2>ABCDEFGH");
    TextStyle after;
    renderer.GetStyle(&after);
    EXPECT_EQ(after.colour, kWhite);
    EXPECT_EQ(after.size, 4);

    // A text that ends normally leaves the style as its tags left it.
    Draw(Style(4), 8, 4, 0, 0, "<c=255><size=2>AB");
    renderer.GetStyle(&after);
    EXPECT_EQ(after.colour, 255u);
    EXPECT_EQ(after.size, 2);
}

// The body is the text between the angle brackets. The result is 1 if the tag is accepted and 0 if
// it has to be treated as text.
struct TagCase {
    const char* what;
    std::string body;
    int result;
    // The style after the tag, starting from Style(12).
    int size;
    int weight;
    int pitch;
    int rowspace;
    int leftMargin;
    int rightMargin;
    int underline;
    int italic;
    std::string face;
};

TEST_F(TextRendererTest, ParsesTagBodies)
{
    // Pairs are read from left to right, and the first unknown key ends the reading. The result is
    // 0 only if nothing was accepted before it, so "size=20;b" gives 1 and keeps size 20, while
    // "b;size=20" gives 0 and changes nothing.
    const std::string song = kSong;
    // These 40 bytes are more than a face name holds, which is 31. The name is cut to 30 bytes, or
    // 15 whole characters, because byte 31 would be half a character; with a leading "a" the same
    // 30 bytes follow and all 31 are used.
    const std::string longFace = std::string(20 * 2, '\xB0'); // twenty double-byte characters
    const TagCase cases[] = {
        {"unknown key", "b", 0, 12, 400, 0, 0, 0, 0, 0, 0, song},
        {"size", "size=20", 1, 20, 400, 0, 0, 0, 0, 0, 0, song},
        {"keys are lower-cased", "SIZE=20", 1, 20, 400, 0, 0, 0, 0, 0, 0, song},
        {"spaces around the pair", " size = 20 ", 0, 12, 400, 0, 0, 0, 0, 0, 0, song},
        {"a size below 1 is 1", "size=-5", 1, 1, 400, 0, 0, 0, 0, 0, 0, song},
        {"an empty size is 1", "size=", 1, 1, 400, 0, 0, 0, 0, 0, 0, song},
        {"a huge size is 300", "size=99999999999999", 1, 300, 400, 0, 0, 0, 0, 0, 0, song},
        {"bold", "bold", 1, 12, 700, 0, 0, 0, 0, 0, 0, song},
        {"bold with a weight", "bold=600", 1, 12, 600, 0, 0, 0, 0, 0, 0, song},
        {"pitch", "pitch=3", 1, 12, 400, 3, 0, 0, 0, 0, 0, song},
        {"pitch is bounded", "pitch=99999999999", 1, 12, 400, 100000, 0, 0, 0, 0, 0, song},
        {"negative rowspace is bounded", "rowspace=-99999999999", 1, 12, 400, 0, -100000, 0, 0, 0, 0, song},
        {"margins", "leftmargin=4;rightmargin=5", 1, 12, 400, 0, 0, 4, 5, 0, 0, song},
        {"underline and italic", "underline;italic", 1, 12, 400, 0, 0, 0, 0, 1, 1, song},
        {"size clears underline and italic", "underline;italic;size=12", 1, 12, 400, 0, 0, 0, 0, 0, 0, song},
        {"pairs before a failing key stay", "size=20;b", 1, 20, 400, 0, 0, 0, 0, 0, 0, song},
        {"pairs after a failing key are not read", "b;size=20", 0, 12, 400, 0, 0, 0, 0, 0, 0, song},
        {"script", "script:alert", 1, 12, 400, 0, 0, 0, 0, 0, 0, song},
        // fontname="黑体" 黑体
        {"fontname in quotes", "fontname=\"\xBA\xDA\xCC\xE5\"", 1, 12, 400, 0, 0, 0, 0, 0, 0, "\xBA\xDA\xCC\xE5"},
        {"fontname is lower-cased", "fontname=Arial", 1, 12, 400, 0, 0, 0, 0, 0, 0, "arial"},
        {"a long fontname is cut on a character boundary", "fontname=" + longFace, 1, 12, 400, 0, 0, 0, 0, 0, 0,
         longFace.substr(0, 30)},
        {"after a single byte the cut keeps 31 bytes", "fontname=a" + longFace, 1, 12, 400, 0, 0, 0, 0, 0, 0,
         "a" + longFace.substr(0, 30)},
    };
    for (const TagCase& c : cases) {
        // Style and cache are reset for each case, so a tag's effect cannot carry over into the
        // next one.
        renderer.Init();
        TextStyle style = Style(12);
        renderer.SetStyle(&style);
        EXPECT_EQ(renderer.ParseTag(c.body.data(), static_cast<int>(c.body.size())), c.result) << c.what;
        TextStyle after;
        renderer.GetStyle(&after);
        EXPECT_EQ(after.size, c.size) << c.what;
        EXPECT_EQ(after.weight, c.weight) << c.what;
        EXPECT_EQ(after.pitch, c.pitch) << c.what;
        EXPECT_EQ(after.rowspace, c.rowspace) << c.what;
        EXPECT_EQ(after.leftMargin, c.leftMargin) << c.what;
        EXPECT_EQ(after.rightMargin, c.rightMargin) << c.what;
        EXPECT_EQ(after.underline, c.underline) << c.what;
        EXPECT_EQ(after.italic, c.italic) << c.what;
        EXPECT_EQ(std::string(after.Face()), c.face) << c.what;
    }
}

TEST_F(TextRendererTest, ClosingTagsGoBackToTheStyleOfTheStart)
{
    // Size 2 at the start; each closing form brings back the start's value for what follows.
    EXPECT_EQ(Draw(Style(2), 8, 4, 0, 0, "<size=4>A</size>B"), "AA......|AA......|AAB.....|AAB.....");
    // The pitch is added before a character, so "B" moves to x 3, but "C" follows it directly
    // because the tag is closed by then.
    EXPECT_EQ(Draw(Style(2), 8, 1, 0, 0, "<pitch=2>AB</pitch>CD"), "A..BCD..");
    // A margin of 3 leaves one pixel in a width of 4, so "B" wraps. Closing the tag gives the
    // space back, and "C" fits beside it.
    EXPECT_EQ(Draw(Style(2), 4, 4, 0, 0, "<rightmargin=3>AB</rightmargin>C"), "A...|A...|BC..|BC..");
    TextStyle after;
    Draw(Style(2), 8, 1, 0, 0, "<bold>A</bold><fontname=x>B</fontname>C");
    renderer.GetStyle(&after);
    EXPECT_EQ(after.weight, 400);
    EXPECT_EQ(std::string(after.Face()), kSong);
}

TEST_F(TextRendererTest, CachesGlyphsPerFont)
{
    Draw(Style(4), 16, 4, 0, 0, "ABAB");
    Draw(Style(4), 16, 4, 0, 0, "BABA");
    EXPECT_EQ(glyphs->RenderCount(), 2);
    Draw(Style(4), 16, 8, 0, 0, "A<size=6>A<bold>A<italic>A");
    // The first "A" has the size, weight and slant of the earlier drawings and comes from the
    // cache. The other three differ in one of these, which adds 3 renderings to the 2 before.
    EXPECT_EQ(glyphs->RenderCount(), 5);
    const std::vector<platform::FontRequest> requests = glyphs->Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], (platform::FontRequest{kSong, 4, 400, false}));
    EXPECT_EQ(requests[1], (platform::FontRequest{kSong, 6, 400, false}));
    EXPECT_EQ(requests[2], (platform::FontRequest{kSong, 6, 700, false}));
    EXPECT_EQ(requests[3], (platform::FontRequest{kSong, 6, 700, true}));
    // Measuring needs no shapes.
    renderer.Init();
    int width = 0;
    int height = 0;
    const TextStyle measured = Style(5);
    renderer.SetStyle(&measured);
    renderer.MeasureText(0, 0, "XYZ", &width, &height);
    // Init emptied the cache and the size is new, so any shape needed for measuring would have
    // raised the count.
    EXPECT_EQ(glyphs->RenderCount(), 5);
}

TEST_F(TextRendererTest, WithoutAGlyphSourceTextIsLaidOutButNotDrawn)
{
    // Created before the renderer, whose constructor writes the log entry that is read back from
    // this folder.
    TempProgramFolder folder;
    std::string box;
    SetEngineMessageBoxHandler([&box](const std::string& text, const std::string&) { box = text; });
    TextRenderer bare{std::shared_ptr<platform::GlyphSource>()};
    // The handler holds a reference to a local string, so it is removed as soon as the constructor
    // has run and cannot be called after the string is gone.
    SetEngineMessageBoxHandler(nullptr);
    EXPECT_EQ(box.rfind("\xD7\xD6\xCC\xE5\xB4\xB4\xBD\xA8 ", 0), 0u) << box; // 字体创建
    EXPECT_NE(folder.ReadLog(DailyLogFileName()).find("m_hBitmap==NULL||m_data==NULL"), std::string::npos);
    TextStyle style = Style(4);
    bare.SetStyle(&style);
    std::vector<std::uint32_t> buffer(8, 0);
    // Advances come from the style and not from the shapes, so the baseline is 4 as usual,
    // although no pixel changes.
    EXPECT_EQ(bare.DrawText(buffer.data(), 8, 1, 0, 0, "AB"), 4);
    EXPECT_EQ(Picture(buffer, 8, 1), "........");
    // Two characters of 2 pixels fit into a width of 4, so four characters need two lines of 4.
    EXPECT_EQ(bare.MeasureTextHeight(4, "ABCD"), 8);
}

} // namespace
