// The rich text box on screen: one deferred redraw for the changes of a tick, glyphs copied from
// the pixel cache exactly as they would be drawn afresh, masked text, embedded objects placed over
// the text while in view, the scroll bar that follows the content, and a chat-like box as a whole
// picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "tests/engine/controls/GoldenPicture.h"
#include "tests/engine/controls/richtext/RichTextKit.h"

namespace {

using richtext_test::ElementAt;
using richtext_test::MakeBox;

// The text canvas's pixels, for comparing one redraw with another.
std::vector<DWORD> Pixels(RichTextObject& box)
{
    CanvasObject* text = box.GetTextCanvas();
    const DWORD* pixels = text->GetPixels();
    return std::vector<DWORD>(pixels, pixels + text->GetCanvasWidth() * text->GetCanvasHeight());
}

class RichTextDrawingTest : public ::testing::Test {
protected:
    RichTextDrawingTest()
    {
        // Each glyph's coverage is its character's last byte: a picture tells the glyphs apart.
        scene.Glyphs().SetCoverageFromCode(true);
        scene.AddSkin("pic", 10, 10, {0xFF0000});
    }
    // Skins of the vertical bar: a 12-pixel track, thumb, grip and arrows.
    void AddBarSkins()
    {
        const char* names[] = {"vtrack", "vthumb", "vgrip", "vup", "vdown"};
        for (int i = 0; i < 5; ++i) {
            scene.AddSkin(names[i], 12, i == 0 ? 40 : 12, {0x404040u + 0x202020u * static_cast<unsigned>(i)});
            scene.Root().SetStringSetting(RichTextObject::kVerticalSkinSettings + i, names[i]);
        }
    }

    ControlScene scene;
};

TEST_F(RichTextDrawingTest, TheChangesOfOneTickMakeOneRedraw)
{
    RichTextObject* box = MakeBox(scene, 200, 100, 0);
    const int before = box->GetRedrawCount();
    for (int i = 0; i < 10; ++i) {
        box->AppendText("line\n");
    }
    box->ScrollTo(0);
    EXPECT_EQ(box->GetRedrawCount(), before) << "nothing is drawn before the delay";
    scene.AdvanceMs(30);
    EXPECT_EQ(box->GetRedrawCount(), before + 1);

    RichTextObject* atOnce = MakeBox(scene, 200, 100, RichTextFlags::kRedrawAtOnce);
    const int first = atOnce->GetRedrawCount();
    atOnce->AppendText("a");
    atOnce->AppendText("b");
    EXPECT_EQ(atOnce->GetRedrawCount(), first + 2);
}

TEST_F(RichTextDrawingTest, GlyphsCopiedFromTheCacheAreThoseDrawnAfresh)
{
    RichTextObject* box = MakeBox(scene, 100, 60, 0);
    box->AppendText("abc\n");
    scene.AdvanceMs(30);
    box->AppendText("de<size=20>F<>g\n"); // the line of d is raised once F joins it
    scene.AdvanceMs(30);
    const std::vector<DWORD> cached = Pixels(*box);
    box->Redraw(false);
    EXPECT_EQ(cached, Pixels(*box));

    // Deleting moves the glyphs behind the gap: none of them may come from the old picture.
    box->DeleteRange(ElementAt(*box, 0), ElementAt(*box, 0));
    box->Redraw(true);
    const std::vector<DWORD> afterDelete = Pixels(*box);
    box->Redraw(false);
    EXPECT_EQ(afterDelete, Pixels(*box));
    EXPECT_EQ(box->GetTextCanvas()->GetPixelAlpha(1, 1), 'b') << "b is drawn where a was";

    // A hidden element is not drawn, from the cache or afresh.
    box->HideElement(0);
    box->Redraw(true);
    EXPECT_EQ(box->GetTextCanvas()->GetPixelAlpha(1, 1), 0);
    EXPECT_EQ(box->GetTextCanvas()->GetPixelAlpha(8, 1), 'c');
}

TEST_F(RichTextDrawingTest, AMaskedBoxDrawsAnAsteriskForEveryByte)
{
    RichTextObject* box = MakeBox(scene, 100, 40, RichTextFlags::kMasked | RichTextFlags::kRedrawAtOnce);
    // a中
    box->AppendText("a\xD6\xD0");
    CanvasObject* text = box->GetTextCanvas();
    for (int x : {1, 8, 15}) {
        EXPECT_EQ(text->GetPixelAlpha(x, 2), '*') << x;
    }
    RichTextObject* plain = MakeBox(scene, 100, 40, RichTextFlags::kRedrawAtOnce);
    plain->AppendText("a");
    EXPECT_EQ(plain->GetTextCanvas()->GetPixelAlpha(1, 2), 'a');
}

TEST_F(RichTextDrawingTest, ALinePartlyAboveTheViewIsDrawnFromAboveItsTopEdge)
{
    RichTextObject* box = MakeBox(scene, 100, 30, RichTextFlags::kRedrawAtOnce);
    box->AppendText("a\nb\nc\nd\n"); // lines at 0, 16, 32, 48
    box->ScrollTo(8);
    CanvasObject* text = box->GetTextCanvas();
    EXPECT_EQ(text->GetPixelAlpha(1, 0), 'a') << "the lower rows of the first line";
    EXPECT_EQ(text->GetPixelAlpha(1, 6), 0) << "the gap below it";
    EXPECT_EQ(text->GetPixelAlpha(1, 8), 'b');
    EXPECT_EQ(text->GetPixelAlpha(1, 25), 'c');
}

TEST_F(RichTextDrawingTest, EmbeddedObjectsStandOverTheTextWhileInView)
{
    RichTextObject* box = MakeBox(scene, 100, 40, RichTextFlags::kRedrawAtOnce);
    box->AppendText("ab<z=pic>\n1\n2\n3\n4\n5\n");
    auto* picture = dynamic_cast<InlineElementObject*>(box->ObjectForElement(ElementAt(*box, 2)));
    ASSERT_NE(picture, nullptr);
    // The text area's top-left is (150, 130); the picture's element is at (14, 4) in it.
    EXPECT_NE(picture->IsShown(), 0);
    EXPECT_EQ(picture->GetX(), 150 + 14 + 5);
    EXPECT_EQ(picture->GetY(), 130 + 4 + 5);
    EXPECT_GT(picture->GetZ(), box->GetTextCanvas()->GetZ());
    box->ScrollToEnd();
    EXPECT_EQ(picture->IsShown(), 0) << "out of view";
    box->ScrollToTop();
    EXPECT_NE(picture->IsShown(), 0);
}

TEST_F(RichTextDrawingTest, TheScrollBarComesWithContentTallerThanTheViewAndGoesWithIt)
{
    AddBarSkins();
    RichTextObject* box = MakeBox(scene, 200, 64, RichTextFlags::kScrollBar | RichTextFlags::kKeepVisible);
    ScrollBarObject* bar = box->GetVerticalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(box->IsVerticalBarShown());
    EXPECT_EQ(bar->IsShown(), 0) << "shown with the box, but hidden while nothing scrolls";
    EXPECT_EQ(box->GetViewWidth(), 200);
    for (int i = 0; i < 10; ++i) {
        box->AppendText("a line of text\n");
    }
    scene.AdvanceMs(30);
    EXPECT_TRUE(box->IsVerticalBarShown());
    EXPECT_NE(bar->IsShown(), 0);
    EXPECT_EQ(box->GetViewWidth(), 188);
    EXPECT_EQ(bar->GetX(), 200 + 94); // at the right edge: the box spans 100 to 300
    EXPECT_EQ(bar->GetTotal(), 10 * 16 - 2);
    EXPECT_EQ(bar->GetValue(), box->GetScrollY() - box->GetContentTop());

    // The bar's scroll event moves the view.
    const double numbers[3] = {16, 64, 158};
    EventRecord scrolled;
    box->OnEvent(InitEventRecord(&scrolled, box->GetId(), VELORIN_EVENT_SCROLL, ToEventParam(numbers), 0));
    EXPECT_EQ(box->GetScrollY(), 16);
    scene.AdvanceMs(30);
    EXPECT_EQ(bar->GetValue(), 16);
    box->Clear();
    scene.AdvanceMs(30);
    EXPECT_FALSE(box->IsVerticalBarShown());
    EXPECT_EQ(bar->IsShown(), 0);
    EXPECT_EQ(box->GetViewWidth(), 200);
}

TEST_F(RichTextDrawingTest, AChatLikeBox)
{
    scene.Glyphs().SetCoverageFromCode(false);
    AddBarSkins();
    scene.AddSkin("smile", 14, 14, {0xF0C020});
    RichTextObject* box =
        MakeBox(scene, 180, 90, RichTextFlags::kScrollBar | RichTextFlags::kKeepVisible | RichTextFlags::kLinksActive);
    box->SetBackgroundColour(RGB(250, 248, 240));
    box->AppendText("<c=16711680,e=b>Ann: <>hi\n");
    box->AppendText("<c=32768>Bo: <>\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7 <url_text=http://a,see>\n"); // 你好世界
    box->AppendText("<size=20,#r>big<> and <e=u>small<>\n");
    box->AppendText("a line long enough to wrap at the edge\n");
    box->AppendText("<c=16711680,e=b>Ann: <>ok <z=smile> bye");
    scene.AdvanceMs(30);
    scene.Redraw();
    EXPECT_TRUE(MatchesGolden("richtext_chat", scene.Capture(110, 105, 180, 90)));
}

} // namespace
