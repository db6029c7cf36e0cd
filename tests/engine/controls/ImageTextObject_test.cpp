#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ControlScene.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/controls/ImageTextObject.h"
#include "engine/scene/CanvasObject.h"

namespace {

constexpr int kCountEnd = 80000555;

// The colour (0x00RRGGBB) of digit frame i: its red byte is 'A' + i, so a row of the face reads as
// letters.
std::uint32_t DigitColour(int i)
{
    return std::uint32_t('A' + i) << 16;
}

// One character per column of a face row: '.' transparent, else the red byte of the pixel.
std::string Row(CanvasObject* face, int y)
{
    std::string row;
    for (int x = 0; x < face->GetCanvasWidth(); ++x) {
        row += face->GetPixelAlpha(x, y) == 0 ? '.' : static_cast<char>(GetRValue(face->GetPixel(x, y)));
    }
    return row;
}

class ImageTextTest : public ::testing::Test {
protected:
    ImageTextTest()
    {
        std::vector<std::uint32_t> digits;
        for (int i = 0; i < 10; ++i) {
            digits.push_back(DigitColour(i));
        }
        scene.AddSkin("digits", 12, 16, digits);
    }

    ImageNumberObject* Number(std::uint32_t flags)
    {
        ImageNumberObject* number = scene.Add<ImageNumberObject>();
        number->CreateFromImage("digits", flags);
        number->SetPos(100, 50);
        number->Show();
        return number;
    }

    ControlScene scene;
};

TEST_F(ImageTextTest, ANumberWithoutAMinusGlyphLeavesAGapOfHalfACell)
{
    ImageNumberObject* number = Number(0);
    number->SetValue(-35);
    CanvasObject* face = number->GetFace();
    EXPECT_EQ(face->GetCanvasWidth(), 36);
    EXPECT_EQ(face->GetWidth(), 36);
    EXPECT_EQ(face->GetCanvasHeight(), 16);
    const std::string expected = std::string(12, '.') + std::string(12, 'D') + std::string(12, 'F');
    EXPECT_EQ(Row(face, 0), expected);
    EXPECT_EQ(Row(face, 15), expected);
    EXPECT_EQ(number->GetValue(), -35);
    scene.Redraw();
    EXPECT_EQ(scene.PixelAt(100, 50), DigitColour(3)) << "centred on the anchor";
}

TEST_F(ImageTextTest, TheFaceIsAlignedOnTheAnchorAndFollowsItsMoves)
{
    struct Case {
        std::uint32_t flags;
        double left; // of the 24-pixel face, anchored at x 100, then 110 after the move
    };
    for (const Case& c : std::vector<Case>{{ImageTextObject::kAlignLeft, 100},
                                           {ImageTextObject::kAlignRight, 76},
                                           {ImageTextObject::kAlignLeft | ImageTextObject::kAlignRight, 100},
                                           {0, 88}}) {
        SCOPED_TRACE(c.flags);
        ImageNumberObject* number = Number(c.flags);
        number->SetValue(35);
        CanvasObject* face = number->GetFace();
        EXPECT_EQ(face->GetLeft(), c.left);
        EXPECT_EQ(face->GetY(), 50);
        number->MoveBy(10, 5);
        EXPECT_EQ(face->GetLeft(), c.left + 10);
        EXPECT_EQ(face->GetY(), 55);
        number->SetValue(123456); // the text grows from the anchor the same way
        const double grown = c.left + 10 - (c.flags == 0 ? 24 : c.flags == ImageTextObject::kAlignRight ? 48 : 0);
        EXPECT_EQ(face->GetLeft(), grown);
        number->SetPos(200, 100);
        EXPECT_EQ(face->GetLeft(), grown + 90);
        EXPECT_EQ(face->GetY(), 100);
    }
}

TEST_F(ImageTextTest, TheSuffixShowsFromTheNextRedraw)
{
    ImageNumberObject* number = Number(ImageTextObject::kAlignLeft);
    scene.AddSkin("units", 12, 16, {0x7A0000u}, true); // 'z' in its left half; the right half transparent
    number->AddGlyphs("w", "units");
    number->SetValue(1);
    number->SetSuffix("w");
    EXPECT_EQ(Row(number->GetFace(), 0), std::string(12, 'B')) << "SetSuffix alone draws nothing";
    number->AddValue(1);
    EXPECT_EQ(Row(number->GetFace(), 0), std::string(12, 'C') + std::string(12, 'z'))
        << "a single-byte glyph in fixed cells is its frame's left half, stretched over the cell";
    number->ClearSuffix();
    EXPECT_EQ(Row(number->GetFace(), 0), std::string(12, 'C'));
    number->Refresh();
    EXPECT_EQ(number->GetFace()->GetCanvasWidth(), 12);
}

TEST_F(ImageTextTest, ValuesPastTheRangeOfAnIntStopAtItsEnd)
{
    ImageNumberObject* number = Number(0);
    number->SetValue(INT_MAX - 1);
    number->AddValue(5);
    EXPECT_EQ(number->GetValue(), INT_MAX);
    number->SetValue(INT_MIN + 1);
    number->AddValue(-5);
    EXPECT_EQ(number->GetValue(), INT_MIN);
}

// Character n of the text takes frame n, while frames last; a second glyph for a key replaces
// the first.
TEST_F(ImageTextTest, GlyphsComeFromTheFramesOfAnImageInTheOrderOfTheCharacters)
{
    scene.AddSkin("letters", 10, 8, {0x610000u, 0x620000u, 0x630000u}); // a b c
    ImageTextObject* text = scene.Add<ImageTextObject>();
    text->Create(10, 8, ImageTextObject::kAlignLeft);
    // x啊yz
    text->AddGlyphs("x\xB0\xA1yz", "letters"); // x: a, the double-byte character: b, y: c, z: none
    // zy啊x
    text->SetText("zy\xB0\xA1x");
    EXPECT_EQ(Row(text->GetFace(), 0), ".....ccccc" + std::string(10, 'b') + "aaaaa");
    EXPECT_EQ(Row(text->GetFace(), 7), Row(text->GetFace(), 0));

    ImageView view = scene.Image("letters", 2);
    text->AddGlyph("xyz", &view); // the key of "xy" taken as a double-byte character
    text->AddGlyph("x", &view);   // replaces x's glyph
    text->SetText("x");
    EXPECT_EQ(Row(text->GetFace(), 0), "ccccc") << "the whole frame squeezed into half a cell";
    text->AddGlyphs("q", "missing"); // nothing for an image not found
    text->SetText("q");
    EXPECT_EQ(Row(text->GetFace(), 0), ".....");
}

TEST_F(ImageTextTest, ProportionalGlyphsKeepTheirSizeAndAreCentredOnTheLine)
{
    scene.AddSkin("small", 6, 10, {0x610000u}); // a, shorter than the line
    struct Case {
        std::uint32_t flags;
        std::vector<std::string> rows; // rows 0, 4, 5, 14, 15 and 19 of the face
    };
    const std::string wide = std::string(6, 'a');
    for (const Case& c :
         std::vector<Case>{{ImageTextObject::kAlignLeft | ImageTextObject::kProportional,
                            {"......", "......", wide, wide, "......", "......"}},
                           {ImageTextObject::kAlignLeft,
                            {"aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa"}}}) {
        SCOPED_TRACE(c.flags);
        ImageTextObject* text = scene.Add<ImageTextObject>();
        text->Create(20, 20, c.flags);
        text->AddGlyphs("a", "small");
        text->SetText("a");
        std::vector<std::string> rows;
        for (int y : {0, 4, 5, 14, 15, 19}) {
            rows.push_back(Row(text->GetFace(), y));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// Proportional text: the measure adds the full spacing after a single-byte character without a
// glyph, the drawing half of it, so the face is wider than what is drawn.
TEST_F(ImageTextTest, SpacingGoesBetweenGlyphsAndTheMeasureOfAMissingGlyphDiffersFromItsDrawing)
{
    scene.AddSkin("small", 6, 10, {0x610000u});
    struct Case {
        std::uint32_t flags;
        std::string text;
        std::string row; // row 5 of the face
    };
    for (const Case& c : std::vector<Case>{{ImageTextObject::kProportional, "?a", "............aaaaaa.."},
                                           {ImageTextObject::kProportional, "aa", "aaaaaa....aaaaaa"},
                                           {0, "aa", "aaaaaaaaaa..aaaaaaaaaa"},
                                           // a啊
                                           {0, "a\xB0\xA1", "aaaaaaaaaa......................"}}) {
        SCOPED_TRACE(c.text);
        ImageTextObject* text = scene.Add<ImageTextObject>();
        text->Create(20, 20, c.flags | ImageTextObject::kAlignLeft);
        text->AddGlyphs("a", "small");
        text->SetSpacing(4);
        text->SetText(c.text.c_str());
        EXPECT_EQ(Row(text->GetFace(), 5), c.row);
    }
}

TEST_F(ImageTextTest, DrawGlyphsStartsFromTheGivenPointOrLeftOfItByPartOfTheTextsLength)
{
    ImageNumberObject* number = Number(ImageTextObject::kAlignLeft);
    CanvasObject* canvas = scene.Objects().CreateCanvas(60, 16, CanvasObject::kColourKey, nullptr);
    struct Case {
        int mode;
        int first; // column of the first digit
    };
    for (const Case& c : std::vector<Case>{{1, 30}, {3, 30}, {2, 18}, {0, 6}}) {
        SCOPED_TRACE(c.mode);
        canvas->Clear();
        number->DrawGlyphs(canvas, 30.0, 0.0, "12", c.mode); // 2 bytes x 24 = 48: a quarter 12, half 24
        const std::string row = Row(canvas, 0);
        EXPECT_EQ(row.find_first_not_of('.'), static_cast<std::size_t>(c.first));
        EXPECT_EQ(row.substr(c.first, 24), std::string(12, 'B') + std::string(12, 'C'));
    }
}

TEST_F(ImageTextTest, CountToStepsTowardsTheTargetAndEndsThere)
{
    ImageNumberObject* number = Number(0);
    ProbeObject* owner = scene.AddProbe();
    EventRecord end;
    InitEventRecord(&end, owner->GetId(), kCountEnd, 0, 0);
    number->SetValue(5);
    EXPECT_NE(number->CountTo(0, 2, 0, &end), 0u);
    std::vector<int> shown;
    std::vector<std::uint32_t> times;
    for (int i = 0; i < 50 && scene.Log().Count(ProbeLog::Kind::Event, owner->GetId()) == 0; ++i) {
        const int before = number->GetValue();
        scene.NextUpdate();
        if (number->GetValue() != before) {
            shown.push_back(number->GetValue());
            times.push_back(scene.Engine().Core().GetTime());
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 1, 0}));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1] - times[0], 30u) << "the least task interval";
    EXPECT_EQ(Row(number->GetFace(), 0), std::string(12, 'A'));
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, owner->GetId(), kCountEnd), 1u);

    // Counting towards the value there is ends at the first pass; a step of 0 counts by 1.
    EXPECT_NE(number->CountTo(0, 0, 0, &end), 0u);
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, owner->GetId(), kCountEnd), 2u);
    number->CountTo(3, 0, 100, nullptr);
    scene.AdvanceMs(250);
    EXPECT_EQ(number->GetValue(), 3);
}

TEST_F(ImageTextTest, StopCountLeavesTheValueWhereItIs)
{
    ImageNumberObject* number = Number(0);
    number->CountTo(-100, -7, 50, nullptr);
    scene.NextUpdate();
    EXPECT_EQ(number->GetValue(), -7);
    scene.AdvanceMs(60); // the object module updates every 15 ms
    EXPECT_EQ(number->GetValue(), -14);
    number->StopCount();
    scene.AdvanceMs(500);
    EXPECT_EQ(number->GetValue(), -14);
    EXPECT_EQ(scene.Objects().GetTaskCount(), 0u);
}

} // namespace
