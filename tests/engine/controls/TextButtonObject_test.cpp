/*
 * Plays pointer input to text and link buttons and checks the pixels of their faces and the
 * records a probe receives. Make builds a shown 60 x 24 button that notifies the probe, and Run
 * takes such a button through a table of steps, comparing the face and the number of notifications
 * after each. The steps share one scene, so each starts from the state the last one left. The link
 * tests read font weight, alpha and pixels directly, because a link marks its states differently.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/LinkButtonObject.h"
#include "engine/controls/TextButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "platform/Cursor.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

constexpr int kCommand = 80000200;
constexpr COLORREF kBackground = RGB(200, 200, 200);
constexpr COLORREF kFrame = RGB(10, 20, 30);
// Each channel is 255 less the frame's: 10, 20, 30 become 245, 235, 225.
constexpr COLORREF kInverse = RGB(245, 235, 225);

int Red(COLORREF c)
{
    return GetRValue(c);
}

// What a state shows: the frame's corner pixel and a pixel just inside the frame, away from the
// text, as COLORREF values; a tinted pixel is checked channel by channel within one level.
struct Look {
    COLORREF corner;
    COLORREF inside;
};

void ExpectLook(CanvasObject* canvas, const Look& look, const std::string& name)
{
    // One level of tolerance per channel absorbs the rounding when a face is darkened.
    const auto near = [&](COLORREF got, COLORREF want, const char* where) {
        EXPECT_NEAR(GetRValue(got), GetRValue(want), 1) << name << ": red of the " << where;
        EXPECT_NEAR(GetGValue(got), GetGValue(want), 1) << name << ": green of the " << where;
        EXPECT_NEAR(GetBValue(got), GetBValue(want), 1) << name << ": blue of the " << where;
    };
    near(canvas->GetPixel(0, 0), look.corner, "corner");
    near(canvas->GetPixel(1, 1), look.inside, "inside");
    // The last pixel of the 60 x 24 face that Make builds; a button of another size needs other
    // numbers here.
    near(canvas->GetPixel(59, 23), look.corner, "far corner");
}

class TextButtonTest : public ::testing::Test {
protected:
    TextButtonTest() { receiver = scene.AddProbe(); }

    // Works for any control whose Create takes these parameters. The position is the centre, so a
    // button at (100, 100) covers x 70 to 130 and y 88 to 112, and the point (300, 250) used for
    // leaving is well outside.
    template <class T> T* Make(const char* text, double x, double y, int fontSize = 12)
    {
        T* made = scene.Add<T>();
        // This local is gone by the time a click sends the record, so the button cannot depend on
        // its address.
        const EventRecord notify{receiver->GetId(), kCommand, 1, 2};
        made->Create(text, 60, 24, fontSize, kBackground, kFrame, &notify);
        made->SetPos(x, y);
        made->Show();
        made->Invalidate();
        return made;
    }
    // Counts from the start of the test, so the numbers in the steps are running totals: a step
    // without a click repeats the one before.
    std::size_t Notified() { return scene.Log().Count(ProbeLog::Kind::Event, receiver->GetId(), kCommand); }

    struct Step {
        std::string name;
        std::function<void()> act;
        Look look;
        std::size_t notified;
    };
    void Run(TextButtonObject* button, const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            step.act();
            // Lets the input reach the button before its face is read.
            scene.NextUpdate();
            ExpectLook(button->GetCanvas(), step.look, step.name);
            EXPECT_EQ(Notified(), step.notified) << step.name;
        }
    }

    ControlScene scene;
    ProbeObject* receiver = nullptr;
};

TEST_F(TextButtonTest, EachStateRedrawsTheFaceWithItsFrameAndTheClickSendsTheRecord)
{
    TextButtonObject* button = Make<TextButtonObject>("OK", 100, 100);
    ScriptedInput& user = scene.User();
    const COLORREF half = RGB(100, 100, 100);  // the background halfway to black
    const COLORREF fifth = RGB(160, 160, 160); // a fifth of the way
    // Pressing darkens the face and then draws the frame, so the corner keeps the full inverse
    // colour. Disabling darkens both by a fifth: the frame's 10, 20, 30 become 8, 16, 24 and the
    // background's 200 becomes 160.
    Run(button,
        {
            {"made", [] {}, {kFrame, kBackground}, 0},
            {"hover", [&] { user.Move(100, 100); }, {kInverse, kBackground}, 0},
            {"pressed: darkened, then the inverse frame", [&] { user.LeftDown(100, 100); }, {kInverse, half}, 0},
            {"clicked: hover again", [&] { user.LeftUp(100, 100); }, {kInverse, kBackground}, 1},
            {"left", [&] { user.Move(300, 250); }, {kFrame, kBackground}, 1},
            {"disabled: frame and face darkened alike",
             [&] { button->EnableAndNotify(false); },
             {RGB(8, 16, 24), fifth},
             1},
            {"a disabled face takes no click",
             [&] {
                 // The pointer stays on the face after this step. Enabling alone therefore does
                 // not bring the hover look; the later move by one pixel does.
                 user.Move(100, 100);
                 user.Click(100, 100);
             },
             {RGB(8, 16, 24), fifth},
             1},
            {"enabled: the disabled face never became the pointed object",
             [&] { button->EnableAndNotify(true); },
             {kFrame, kBackground},
             1},
            {"entered", [&] { user.Move(101, 100); }, {kInverse, kBackground}, 1},
            {"disabled and enabled under the pointer: hover",
             [&] {
                 // Here the button was already hovered when it was disabled, unlike in the earlier
                 // step, so it comes back hovered.
                 button->EnableAndNotify(false);
                 button->EnableAndNotify(true);
             },
             {kInverse, kBackground},
             1},
            {"a release off the face is no click",
             [&] {
                 // The press starts on the face but ends elsewhere, so the total stays at 1.
                 user.LeftDown(100, 100);
                 user.Move(300, 250);
                 user.LeftUp(300, 250);
             },
             {kFrame, kBackground},
             1},
        });
    const auto got = scene.Log().Of(ProbeLog::Kind::Event, receiver->GetId(), kCommand);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].record, (EventRecord{receiver->GetId(), kCommand, 1, 2}));
    EXPECT_EQ(button->GetType(), 4);
}

TEST_F(TextButtonTest, SetTextAndSetTextColourRedrawTheNormalStateEvenUnderThePointer)
{
    TextButtonObject* button = Make<TextButtonObject>("OK", 100, 100);
    scene.User().Move(100, 100);
    scene.NextUpdate();
    ExpectLook(button->GetCanvas(), {kInverse, kBackground}, "hover");
    // Redraws at once, with no update in between, and goes back to the normal look although the
    // pointer has not left.
    button->SetText("Go");
    EXPECT_EQ(button->GetText(), "Go");
    ExpectLook(button->GetCanvas(), {kFrame, kBackground}, "after SetText");
    // Called directly to bring the hover look back: the pointer is already on the button, so there
    // is no new entry to cause it.
    button->OnEnter();
    button->SetTextColour(RGB(255, 0, 0));
    ExpectLook(button->GetCanvas(), {kFrame, kBackground}, "after SetTextColour");
    EXPECT_EQ(button->GetCanvas()->GetTextColour(), RGB(255, 0, 0));
}

TEST_F(TextButtonTest, TheFrameStaysOnePixelWideWhateverTheTextAndTheState)
{
    // Far too long for 60 x 24 at size 12: the fitting shortens it and it never covers the frame.
    TextButtonObject* button = Make<TextButtonObject>(
        // 一二三四五六七八九十
        "\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB\xBE\xC5\xCA\xAE", 100, 100);
    // Draws the four states directly, without a pointer, to check the frame's shape apart from
    // what triggers a state.
    for (int state = 0; state < 4; ++state) {
        button->DrawState(state);
        CanvasObject* face = button->GetCanvas();
        // The corner serves as reference for the whole border; which colour it has is checked in
        // the other tests.
        const COLORREF edge = face->GetPixel(0, 0);
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(face->GetPixel(x, 0), edge) << "state " << state << " top row at " << x;
            ASSERT_EQ(face->GetPixel(x, 23), edge) << "state " << state << " bottom row at " << x;
        }
        for (int y = 0; y < 24; ++y) {
            ASSERT_EQ(face->GetPixel(0, y), edge) << "state " << state << " left column at " << y;
            ASSERT_EQ(face->GetPixel(59, y), edge) << "state " << state << " right column at " << y;
        }
        EXPECT_NE(face->GetPixel(1, 1), edge) << "state " << state;
    }
    bool inked = false;
    CanvasObject* face = button->GetCanvas();
    // The loop above ended on state 3, so the normal face is drawn again before looking for black
    // text pixels inside the frame.
    button->DrawState(0);
    for (int x = 1; x < 59 && !inked; ++x) {
        for (int y = 1; y < 23 && !inked; ++y) {
            inked = face->GetPixel(x, y) == 0;
        }
    }
    EXPECT_TRUE(inked) << "some of the text is drawn";
}

TEST_F(TextButtonTest, ALinkIsBoldAndBlueUnderThePointerInvertedWhilePressedAndFadedWhenDisabled)
{
    LinkButtonObject* link = Make<LinkButtonObject>("Go", 100, 100);
    CanvasObject* face = link->GetCanvas();
    // Reads the style anew at each call, since the weight changes with the state: 400 is normal
    // and 700 bold.
    const auto weight = [&] {
        TextStyle style;
        face->GetTextStyle(&style);
        return style.weight;
    };
    ScriptedInput& user = scene.User();
    EXPECT_EQ(weight(), 400);
    EXPECT_EQ(face->GetPixel(0, 0), kBackground) << "no frame in the normal state";
    EXPECT_EQ(face->GetAlpha(), 1.0);

    user.Move(100, 100);
    scene.NextUpdate();
    EXPECT_EQ(weight(), 700);
    EXPECT_EQ(face->GetPixel(0, 0), 0xBB5B6Cu);
    // Kept to compare with the pressed picture, which must be this same picture inverted.
    const COLORREF tinted = face->GetPixel(1, 1);
    EXPECT_GT(GetBValue(tinted), GetRValue(tinted)) << "tinted towards blue";
    EXPECT_NEAR(Red(tinted), 160, 1);

    user.LeftDown(100, 100);
    scene.NextUpdate();
    EXPECT_EQ(face->GetPixel(0, 0), 0x44A493u) << "the hover frame inverted";
    // XOR with 0xFFFFFF turns each channel into 255 less itself, so a red of 160 becomes 95. The
    // frame follows the same rule: 0xBB5B6C becomes 0x44A493.
    EXPECT_EQ(face->GetPixel(1, 1), tinted ^ 0xFFFFFFu) << "the hover picture inverted, not redrawn";
    EXPECT_EQ(weight(), 700);

    user.LeftUp(100, 100);
    user.Move(300, 250);
    scene.NextUpdate();
    EXPECT_EQ(Notified(), 1u);
    EXPECT_EQ(weight(), 400) << "leaving draws the normal state with weight 400 again";
    EXPECT_EQ(face->GetPixel(0, 0), kBackground);

    // A disabled link fades through the canvas's alpha, where a text button darkens its pixels.
    link->EnableAndNotify(false);
    EXPECT_DOUBLE_EQ(face->GetAlpha(), 0.3);
    EXPECT_EQ(weight(), 400);
    user.Move(100, 100);
    user.Click(100, 100);
    scene.NextUpdate();
    EXPECT_EQ(Notified(), 1u) << "a disabled link takes no clicks";
}

TEST_F(TextButtonTest, TheHandCursorFollowsThePointerOverAButtonThatAsksForIt)
{
    LinkButtonObject* link = Make<LinkButtonObject>("Go", 100, 100);
    link->SetUseHandCursor(1);
    // The first point is on the link, the second away from it. The handles can be compared
    // directly because LoadCursor returns the same shared handle for a system cursor each time.
    const auto [on, off] = scene.CursorsOnAndOff(100, 100, 300, 250);
    EXPECT_EQ(on, LoadCursor(IDC_HAND));
    EXPECT_EQ(off, LoadCursor(IDC_ARROW));
}

TEST_F(TextButtonTest, AChainOfLinksEndsAtADeletedItem)
{
    LinkButtonObject* first = Make<LinkButtonObject>("a", 100, 100);
    LinkButtonObject* second = Make<LinkButtonObject>("b", 100, 130);
    first->SetNext(second);
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(second->GetNext(), nullptr);
    // From here on the pointer second is dangling and is not used again. GetNext must notice the
    // deletion and not hand back the pointer it was given.
    scene.Objects().DeleteObject(second->GetId());
    EXPECT_EQ(first->GetNext(), nullptr);
}

} // namespace
