/*
 * Tests the message box and the statistics window in a scripted scene: size, layout, countdown,
 * choices, fading, dragging and deletion. A test makes a box, moves the scene on with NextUpdate
 * or AdvanceMs, and reads the result from the box's parts or from the events logged for the probe.
 * Choices are posted and arrive in a later update, and a closed box deletes itself after its fade.
 * Tests that outlast a box therefore save its id beforehand and ask the scene for that id, not the
 * pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/MessageBoxObject.h"
#include "engine/controls/TextButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SceneMessageBoxes.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/engine/controls/GoldenPicture.h"

namespace {

constexpr int kOkCode = 80000501;
constexpr int kCancelCode = 80000502;

// Boxes on a 400 x 300 screen (its middle at (200, 150)), their choices going to a probe. Text is
// drawn by stub glyphs: at the box's size 15 a single byte is 8 pixels wide and a line 15 high.
class MessageBoxTest : public ::testing::Test {
protected:
    // The probe comes before the records because they carry its id. Their third fields differ, 1
    // and 2, so comparing a whole record also tells OK from Cancel.
    MessageBoxTest()
    {
        MessageBoxObject::InstallSceneServices();
        receiver = scene.AddProbe();
        ok = EventRecord{receiver->GetId(), kOkCode, 1, 0};
        cancel = EventRecord{receiver->GetId(), kCancelCode, 2, 0};
    }
    // The makers are set by a free function and not in the scene, so they would outlive this
    // fixture; empty ones keep them from reaching the next test.
    ~MessageBoxTest() override { SetSceneMessageBoxMakers({}); }

    // A null record stands for a missing button, and 0 seconds for a box without a countdown.
    MessageBoxObject* Make(const std::string& text, bool withOk, bool withCancel, int seconds)
    {
        return MessageBoxObject::MakeMessageBox(scene.Root(), text.c_str(), withOk ? &ok : nullptr,
                                                withCancel ? &cancel : nullptr, seconds);
    }
    std::vector<int> Received()
    {
        std::vector<int> codes;
        for (const auto& entry : scene.Log().Of(ProbeLog::Kind::Event, receiver->GetId())) {
            codes.push_back(entry.record.code);
        }
        return codes;
    }
    // Clicks the point the part is placed by, cut to whole pixels. Nothing reacts until the
    // scene's next update takes the input in.
    void ClickOn(BaseObject* part)
    {
        const int x = static_cast<int>(part->GetX());
        const int y = static_cast<int>(part->GetY());
        scene.User().Move(x, y);
        scene.User().Click(x, y);
    }
    // Asks by id, so it can be used after the object is gone.
    bool Registered(int id) { return scene.Objects().GetObject(id) != nullptr; }

    ControlScene scene;
    ProbeObject* receiver = nullptr;
    EventRecord ok;
    EventRecord cancel;
};

// A line holds (width - 20) / 8 bytes, rounded down: 180 / 8 gives 22. The 540 bytes need 25 lines
// and a height of 445 at width 200, 20 lines and 370 at 250, then 16 lines and 310 at 300, where
// the growth ends. For 3000 bytes the limit of 500 wins, though 50 lines make the box 820 high on
// a screen of 300.
TEST_F(MessageBoxTest, TheBoxGrowsSidewaysInStepsOf50UntilItIsNoLongerTooTallOrReaches500)
{
    struct Case {
        std::string name;
        std::string text;
        int width, height;
    };
    // 22 bytes a line at width 200 (10-pixel margins), 28 at 250, 35 at 300, 60 at 500.
    const std::vector<Case> cases = {
        {"empty", "", 200, 70},
        {"one short line", "abc", 200, 70 + 15},
        {"two lines", "abc\ndef", 200, 70 + 30},
        {"an empty line is left out, the lines after it kept", "abc\n\ndef\n", 200, 70 + 30},
        {"540 bytes: 25 lines at 200, 20 at 250, 16 at 300", std::string(540, 'a'), 300, 70 + 16 * 15},
        {"3000 bytes: no wider than 500", std::string(3000, 'a'), 500, 70 + 50 * 15},
    };
    for (const Case& c : cases) {
        MessageBoxObject* box = Make(c.text, true, false, 0);
        ASSERT_NE(box, nullptr) << c.name;
        CanvasObject* bg = box->GetBackgroundCanvas();
        EXPECT_EQ(bg->GetWidth(), c.width) << c.name;
        EXPECT_EQ(bg->GetHeight(), c.height) << c.name;
        EXPECT_EQ(bg->GetCanvasWidth(), c.width) << c.name;
        EXPECT_EQ(bg->GetCanvasHeight(), c.height) << c.name;
        EXPECT_EQ(bg->GetX(), 200) << c.name;
        EXPECT_EQ(bg->GetY(), 150) << c.name;
        // Deleted directly, without Close, so no fade has to run before the next case.
        scene.Objects().DeleteObject(box->GetId());
    }
    // The empty piece after a final newline is dropped just like an empty line in the middle.
    EXPECT_EQ(MessageBoxObject::SplitLines("a\n\nb\n"), (std::vector<std::string>{"a", "b"}));
}

// Two buttons stand 50 to either side of the middle, at 150 and 250; a single one takes the
// middle, 200. The countdown keeps 10 from the right edge, 300 - 10 = 290, and moves up by 25,
// from 172 to 147, when both buttons share the row. Without buttons it stands 10 right of the
// middle.
TEST_F(MessageBoxTest, TheButtonsAndTheCountdownStandOnTheRowAboveTheBottom)
{
    struct Case {
        std::string name;
        bool withOk, withCancel;
        double okX, cancelX; // -1: no such button
        double countdownX, countdownY;
    };
    // A box of 200 x 85: right edge 300, bottom 192.5; the row at 150 + 42 - 20 = 172.
    const std::vector<Case> cases = {
        {"both: the countdown above the row's right end", true, true, 150, 250, 290, 147},
        {"OK only: in the middle, the countdown at the right", true, false, 200, -1, 290, 172},
        {"Cancel only: in the middle as OK would be", false, true, -1, 200, 290, 172},
        {"no button: the countdown near the middle", false, false, -1, -1, 210, 172},
    };
    for (const Case& c : cases) {
        MessageBoxObject* box = Make("abc", c.withOk, c.withCancel, 5);
        // The expected row of 172 follows from this height, 70 plus one line of 15, so the other
        // checks mean nothing if it differs.
        ASSERT_EQ(box->GetBackgroundCanvas()->GetHeight(), 85) << c.name;
        if (c.okX >= 0) {
            ASSERT_NE(box->GetOkButton(), nullptr) << c.name;
            EXPECT_EQ(box->GetOkButton()->GetX(), c.okX) << c.name;
            EXPECT_EQ(box->GetOkButton()->GetY(), 172) << c.name;
            EXPECT_EQ(box->GetOkButton()->GetText(), "\xC8\xB7\xB6\xA8") << c.name; // 确定
        } else {
            EXPECT_EQ(box->GetOkButton(), nullptr) << c.name;
        }
        if (c.cancelX >= 0) {
            ASSERT_NE(box->GetCancelButton(), nullptr) << c.name;
            EXPECT_EQ(box->GetCancelButton()->GetX(), c.cancelX) << c.name;
            EXPECT_EQ(box->GetCancelButton()->GetY(), 172) << c.name;
            EXPECT_EQ(box->GetCancelButton()->GetText(), "\xC8\xA1\xCF\xFB") << c.name; // 取消
        } else {
            EXPECT_EQ(box->GetCancelButton(), nullptr) << c.name;
        }
        EXPECT_EQ(box->GetCountdownCanvas()->GetX(), c.countdownX) << c.name;
        EXPECT_EQ(box->GetCountdownCanvas()->GetY(), c.countdownY) << c.name;
        scene.Objects().DeleteObject(box->GetId());
    }
}

TEST_F(MessageBoxTest, TheCountdownShowsEachSecondAndItsEndChoosesCancel)
{
    // Set before the box is made, since its first digit is drawn on creation.
    scene.Glyphs().SetCoverageFromCode(true); // a glyph's alpha tells which digit it is
    MessageBoxObject* box = Make("abc", true, true, 3);
    const int id = box->GetId();
    // Goes through the box, so it may run only while the box exists; the last call below comes at
    // 3.5 seconds.
    const auto shown = [&] { return box->GetCountdownCanvas()->GetPixelAlpha(2, 8); };
    std::vector<int> digits;
    // Half a second of offset puts each reading at 0.5, 1.5, 2.5 and 3.5 seconds, midway between
    // two ticks, so a tick that comes an update late changes nothing.
    scene.AdvanceMs(500);
    for (int second = 0; second < 4; ++second) {
        digits.push_back(shown());
        EXPECT_TRUE(Received().empty());
        scene.AdvanceMs(1000);
    }
    EXPECT_EQ(digits, (std::vector<int>{'3', '2', '1', '0'}));
    // The tick that found 0, about four seconds after the box appeared, chose Cancel; the box
    // has faded out since and is deleted.
    EXPECT_EQ(Received(), (std::vector<int>{kCancelCode}));
    EXPECT_FALSE(Registered(id));

    // A count of more than two digits is shown as 99: columns 2 and 12 fall into the first and
    // second digit, and both read as 9.
    MessageBoxObject* capped = Make("abc", true, true, 150);
    EXPECT_EQ(capped->GetCountdownCanvas()->GetPixelAlpha(2, 8), '9');
    EXPECT_EQ(capped->GetCountdownCanvas()->GetPixelAlpha(12, 8), '9');
}

TEST_F(MessageBoxTest, OkPostsItsRecordFadesOutAndDeletesTheBoxWithItsParts)
{
    MessageBoxObject* box = Make("abc", true, true, 0);
    EXPECT_EQ(box->GetCountdownCanvas(), nullptr);
    scene.AdvanceMs(500); // faded in
    EXPECT_DOUBLE_EQ(box->GetAlpha(), 1.0);
    // The ids are collected while the parts can still be reached; after the fade no pointer to
    // them may be used.
    const std::vector<int> parts = {box->GetId(), box->GetBackgroundCanvas()->GetId(), box->GetOkButton()->GetId(),
                                    box->GetCancelButton()->GetId()};
    ClickOn(box->GetOkButton());
    scene.NextUpdate(); // the click reaches the button, which posts the record
    EXPECT_TRUE(Received().empty()) << "posted, not sent";
    scene.NextUpdate();
    EXPECT_EQ(Received(), (std::vector<int>{kOkCode}));
    const auto got = scene.Log().Of(ProbeLog::Kind::Event, receiver->GetId());
    EXPECT_EQ(got[0].record, ok);
    // The box is still alive here, as its deletion waits for the end of the fade that has begun.
    EXPECT_LT(box->GetAlpha(), 1.0);
    scene.AdvanceMs(500);
    for (const int id : parts) {
        EXPECT_FALSE(Registered(id)) << "object " << id;
    }
    EXPECT_EQ(Received(), (std::vector<int>{kOkCode}));
}

TEST_F(MessageBoxTest, AClosingBoxClosesOnceWhateverArrivesWhileItFades)
{
    // A countdown of one second: OK chosen just before the tick that would choose Cancel.
    MessageBoxObject* box = Make("abc", true, true, 1);
    const int id = box->GetId();
    // With one second, the tick at about 1000 ms shows 0 and the one at about 2000 ms would choose
    // Cancel. The click at 1900 comes just before that, and the 200 ms after it carry the fade
    // past it.
    scene.AdvanceMs(1900);
    ClickOn(box->GetOkButton());
    scene.AdvanceMs(200); // the fade runs past the moment of the countdown's last tick
    // And the other button, and the end of the countdown, while it fades.
    const EventRecord cancelChoice{id, VELORIN_EVENT_MSGBOX_CANCEL, 0, 0};
    // Made by hand and addressed to the box's id, so both events meet the fade whatever the clock
    // says.
    const EventRecord lastTick{id, VELORIN_EVENT_MSGBOX_TICK, 0, 0};
    scene.Root().SendEvent(&cancelChoice);
    scene.Root().SendEvent(&lastTick);
    // This call needs the box alive, so the fade has to last longer than the 200 ms already spent.
    box->Close();
    scene.AdvanceMs(1000);
    EXPECT_EQ(Received(), (std::vector<int>{kOkCode}));
    EXPECT_FALSE(Registered(id));
    EXPECT_EQ(scene.Objects().GetTaskCount(), 0u) << "no tick, fade or delete left behind";
}

TEST_F(MessageBoxTest, ACountdownWithoutACancelRecordOnlyClosesTheBox)
{
    MessageBoxObject* box = Make("abc", true, false, 1);
    const int id = box->GetId();
    // The last tick comes at about 2000 ms; the rest leaves time for the fade. The OK record must
    // not be posted in place of the absent Cancel.
    scene.AdvanceMs(2500);
    EXPECT_FALSE(Registered(id));
    EXPECT_TRUE(Received().empty());
}

TEST_F(MessageBoxTest, DraggingTheBackgroundMovesTheWholeBox)
{
    // Five seconds keep the countdown canvas in place for the drag and its last tick far away, so
    // no Cancel can mix in.
    MessageBoxObject* box = Make("abc", true, true, 5);
    scene.AdvanceMs(500);
    CanvasObject* bg = box->GetBackgroundCanvas();
    const double okX = box->GetOkButton()->GetX();
    const double cancelY = box->GetCancelButton()->GetY();
    const double countdownX = box->GetCountdownCanvas()->GetX();
    ScriptedInput& user = scene.User();
    // The box covers x 100 to 300 and y 107.5 to 192.5, which puts this point near its top left
    // corner. The two moves add up to 20 right and 30 up.
    user.Move(120, 120); // on the background, away from the buttons
    user.LeftDown(120, 120);
    user.Move(130, 100);
    user.Move(140, 90);
    user.LeftUp(140, 90);
    scene.NextUpdate();
    EXPECT_EQ(bg->GetX(), 220);
    EXPECT_EQ(bg->GetY(), 120);
    EXPECT_EQ(box->GetOkButton()->GetX(), okX + 20);
    EXPECT_EQ(box->GetCancelButton()->GetY(), cancelY - 30);
    EXPECT_EQ(box->GetCountdownCanvas()->GetX(), countdownX + 20);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MessageBoxTest, TheBoxFadesInInFrontOfEverythingWithoutHoldingUpOtherInput)
{
    ProbeObject* other = scene.AddProbe();
    CanvasObject* elsewhere = scene.Root().CreateCanvas(40, 40, RGB(0, 0, 255));
    // At (30, 30) the small canvas is clear of the box, whose left edge is at 100, so the click
    // tests whether an open box blocks the rest of the scene.
    elsewhere->SetPos(30, 30);
    elsewhere->Show();
    elsewhere->SubscribeTo(VELORIN_EVENT_CLICK, other->GetId(), VELORIN_EVENT_CLICK, 0, 0);
    MessageBoxObject* box = Make("abc", true, true, 0);
    EXPECT_EQ(box->GetAlpha(), 0.0);
    EXPECT_EQ(box->GetLayer(), kTopmostLayer);
    scene.AdvanceMs(200);
    const double during = box->GetAlpha();
    EXPECT_GT(during, 0.0);
    EXPECT_LT(during, 1.0);
    scene.AdvanceMs(300);
    EXPECT_DOUBLE_EQ(box->GetAlpha(), 1.0);
    scene.User().Move(30, 30);
    scene.User().Click(30, 30);
    scene.NextUpdate();
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, other->GetId(), VELORIN_EVENT_CLICK), 1u);
}

TEST_F(MessageBoxTest, TheSceneServicesMakeTheBoxesOnlyOnceInstalled)
{
    const std::size_t before = scene.Objects().GetEntryCount();
    // The fixture has already installed the makers, so they are taken out first; without them both
    // calls must add no object.
    SetSceneMessageBoxMakers({});
    scene.Root().ShowMessageBox("abc", &ok, nullptr, 0);
    scene.Root().ShowStatsWindow();
    EXPECT_EQ(scene.Objects().GetEntryCount(), before);
    MessageBoxObject::InstallSceneServices();
    scene.Root().ShowMessageBox("abc", &ok, nullptr, 0);
    EXPECT_GT(scene.Objects().GetEntryCount(), before);
}

TEST_F(MessageBoxTest, TheStatisticsWindowStaysWithoutButtonsUntilSomethingDeletesIt)
{
    MessageBoxObject* stats = MessageBoxObject::MakeStatsWindow(scene.Root());
    ASSERT_NE(stats, nullptr);
    CanvasObject* bg = stats->GetBackgroundCanvas();
    EXPECT_EQ(bg->GetWidth(), 300);
    EXPECT_EQ(bg->GetHeight(), 200);
    EXPECT_EQ(bg->GetX(), 200);
    EXPECT_EQ(bg->GetY(), 150);
    EXPECT_EQ(stats->GetOkButton(), nullptr);
    EXPECT_EQ(stats->GetCancelButton(), nullptr);
    EXPECT_EQ(stats->GetCountdownCanvas(), nullptr);
    EXPECT_EQ(bg->GetPixel(0, 0), 0u);
    // A COLORREF has red in its lowest byte, so 0x8000 is a green of 128. Pixel (0, 0) belongs to
    // the black edge, (5, 5) to the ground inside it.
    EXPECT_EQ(bg->GetPixel(5, 5), 0x8000u);
    // The lines are drawn from (10, 20) down, 20 pixels apart, in white (within the blend's
    // rounding).
    for (const int y : {20, 40, 60, 80, 100}) {
        // One pixel right of and below the line's start, which lies inside its first glyph.
        const COLORREF ink = bg->GetPixel(11, y + 1);
        EXPECT_GE(GetRValue(ink), 0xF0) << "line at " << y;
        EXPECT_GE(GetGValue(ink), 0xF0) << "line at " << y;
        EXPECT_GE(GetBValue(ink), 0xF0) << "line at " << y;
    }
    EXPECT_EQ(bg->GetPixel(5, 125), 0x8000u);
    scene.AdvanceMs(30000);
    EXPECT_TRUE(Registered(stats->GetId()));
    EXPECT_DOUBLE_EQ(stats->GetAlpha(), 1.0);
}

TEST_F(MessageBoxTest, AMessageBoxLooksAsItsStoredPicture)
{
    // Two lines, one wrapping, with both buttons and a countdown, faded in fully.
    // Hello, 抛星!\nA second line that is long enough to wrap.
    MessageBoxObject* box = Make("Hello, \xC5\xD7\xD0\xC7!\nA second line that is long enough to wrap.", true, true, 9);
    ASSERT_NE(box, nullptr);
    // Long enough for the fade to finish and short of the first tick at one second, so the picture
    // always shows a 9.
    scene.AdvanceMs(500);
    scene.Redraw();
    // The whole screen is captured, so the box's place and the ground around it are compared as
    // well.
    EXPECT_TRUE(MatchesGolden("message_box", scene.Capture(0, 0, scene.Width(), scene.Height())));
}

} // namespace
