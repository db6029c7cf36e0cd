// The root object's match screens on the real frame window over the null display: the widgets of
// match mode and their places on the table, the start countdown, the sign-up button's pause, the
// boards that end the match, the tables-left and elimination captions, the match's beginning, the
// event sequencer's order of the match end and the result, the result dialog and its checks, and
// the award page's address.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/EventSequencerObject.h"
#include "engine/controls/ImageTextObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/RecordFields.h"
#include "framework/frame/GameFrame.h"
#include "framework/panel/SplitterBar.h"
#include "framework/shell/MatchScreenTexts.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/null/NullHostWindow.h"
#include "tests/framework/frame/FrameWindowScene.h"

namespace {

using recordfields::PutInt;

// A match room's window: the own user 1001 signed up, the start some seconds away.
struct MatchScene {
    explicit MatchScene(std::int32_t secondsLeft = 100)
    {
        scene.CommandLine();
        scene.app.SetMatchMode(true);
        scene.app.MatchEnterBlock().secondsLeft = secondsLeft;
        scene.app.MatchEnterBlock().signedUp = 17;
        scene.app.MatchPlayers()[0].userId = 1001;
        scene.Open(FrameWindowScene::kWideArea, TestMatchSkin());
    }
    GameFrame& Frame() { return scene.Frame(); }
    bool Shown(BaseObject* object) { return object != nullptr && object->IsShown() != 0; }
    int Count(std::int32_t code) const
    {
        return static_cast<int>(std::count(scene.frameCodes->begin(), scene.frameCodes->end(), code));
    }

    FrameWindowScene scene;
};

std::vector<std::uint8_t> ResultRecord(std::int32_t rank, std::int32_t silver = 500, std::int32_t awardId = 0)
{
    std::vector<std::uint8_t> record(GameFrame::kMatchResultBytes);
    PutInt(record.data(), 12, 1001);
    PutInt(record.data(), 16, 3);
    PutInt(record.data(), 20, rank);
    PutInt(record.data(), 24, 40);
    PutInt(record.data(), 28, 2);
    PutInt(record.data(), 32, silver);
    PutInt(record.data(), 36, awardId);
    std::memcpy(record.data() + 44, "<c=255>cup", 10);
    PutInt(record.data(), 180, 4);
    PutInt(record.data(), 184, 1200);
    PutInt(record.data(), 188, 1500);
    return record;
}

TEST(GameFrameMatchTest, TheCountdownTextNamesTheLargestUnitAndEverySmallerOne)
{
    struct Case {
        std::int32_t seconds;
        std::string text;
    };
    const std::string head = kCountdownHead;
    const auto d = [](int n) { return FormatText(kCountdownDays, n); };
    const auto h = [](int n) { return FormatText(kCountdownHours, n); };
    const auto m = [](int n) { return FormatText(kCountdownMinutes, n); };
    const auto s = [](int n) { return FormatText(kCountdownSeconds, n); };
    for (const Case& c :
         {Case{90061, head + d(1) + h(1) + m(1) + s(1)}, Case{3600, head + h(1) + m(0) + s(0)},
          Case{86400, head + d(1) + h(0) + m(0) + s(0)}, Case{58, head + s(58)}, Case{61, head + m(1) + s(1)}}) {
        EXPECT_EQ(GameFrame::MatchCountdownText(c.seconds), c.text) << c.seconds;
    }
}

TEST(GameFrameMatchTest, OutsideAMatchThereAreNoMatchWidgetsAndTheBoardsDoNothing)
{
    FrameWindowScene scene;
    scene.Open();
    GameFrame& frame = scene.Frame();
    EXPECT_EQ(frame.GetEventSequencer(), nullptr);
    EXPECT_EQ(frame.GetWaitAnimation(), nullptr);
    EXPECT_EQ(frame.GetSignUpButton(), nullptr);
    frame.OnMatchWashout();
    frame.OnMatchNotSignedUp();
    scene.Run(20000);
    EXPECT_EQ(std::count(scene.frameCodes->begin(), scene.frameCodes->end(), GameFrame::kEventCloseWindow), 0);
}

TEST(GameFrameMatchTest, TheMatchWidgetsStandOnTheTableAtTheirHeightsAndFollowItsSize)
{
    MatchScene match;
    GameFrame& frame = match.Frame();
    // The end animation and the result dialog are made on first use.
    const std::vector<std::uint8_t> end(GameFrame::kMatchEndBytes);
    const std::vector<std::uint8_t> result = ResultRecord(2);
    frame.ShowMatchEnd(end.data(), end.size());
    frame.ShowMatchResult(result.data(), result.size());
    const auto expectOnTable = [&] {
        const RECT table = match.scene.MainGameRect();
        const int x = table.left + (table.right - table.left) / 2;
        const int h = table.bottom - table.top;
        struct Case {
            const char* name;
            BaseObject* object;
            int y;
        };
        const Case cases[] = {
            {"match animation", frame.GetMatchAnimation(), table.top + h / 3},
            {"result dialog", frame.GetMatchResultDialog(), table.top + 3 * h / 5},
            {"wait animation", frame.GetWaitAnimation(), table.top + h / 2},
            {"countdown", frame.GetCountdownText(), table.top + h / 2},
            {"elimination caption", frame.GetWashoutCaption(), table.top + h / 2},
            {"sign-up button", frame.GetSignUpButton(), table.top + 2 * h / 3},
        };
        for (const Case& c : cases) {
            ASSERT_NE(c.object, nullptr) << c.name;
            EXPECT_DOUBLE_EQ(c.object->GetX(), x) << c.name;
            EXPECT_DOUBLE_EQ(c.object->GetY(), c.y) << c.name;
        }
        // The tables-left caption's bottom 5 pixels above the wait animation; the give-up button in
        // the table's bottom left corner.
        ImageTextObject* tables = frame.GetTablesLeftCaption();
        ASSERT_NE(tables, nullptr);
        EXPECT_DOUBLE_EQ(tables->GetX(), x);
        EXPECT_DOUBLE_EQ(tables->GetY() + tables->GetHeight() / 2, frame.GetWaitAnimation()->GetTop() - 5);
        BaseObject* giveUp = frame.GetGiveUpButton();
        ASSERT_NE(giveUp, nullptr);
        EXPECT_DOUBLE_EQ(giveUp->GetX() - giveUp->GetWidth() / 2, table.left);
        EXPECT_DOUBLE_EQ(giveUp->GetY() + giveUp->GetHeight() / 2, table.bottom);
    };
    {
        SCOPED_TRACE("beside the side panel");
        expectOnTable();
    }
    // The side panel folded away: the table widens and the widgets follow it.
    const RECT before = match.scene.MainGameRect();
    EventRecord fold{frame.GetSplitter()->GetId(), SplitterBar::kArrowPressed, 0, 0};
    frame.GetSplitter()->OnEvent(&fold);
    ASSERT_GT(match.scene.MainGameRect().right, before.right);
    SCOPED_TRACE("without the side panel");
    expectOnTable();
}

TEST(GameFrameMatchTest, SigningUpStartsTheCountdownAndItsTicksHideTheGiveUpButtonNearTheStart)
{
    MatchScene match(63);
    GameFrame& frame = match.Frame();
    ASSERT_NE(frame.GetCountdownText(), nullptr);
    frame.OnMatchSignedUp();
    // The first tick at once, the views told of the sign-up and the count.
    EXPECT_EQ(match.scene.app.MatchEnterBlock().secondsLeft, 62);
    EXPECT_TRUE(match.Shown(frame.GetCountdownText()));
    EXPECT_TRUE(match.Shown(frame.GetGiveUpButton()));
    const std::vector<std::int32_t> expected = {GameFrame::kEventMatchSignedUp, GameFrame::kEventSignedUpCount};
    EXPECT_EQ(match.scene.mainGame->Codes(), expected);
    ASSERT_GE(match.scene.subSystem->events.size(), 3u);
    EXPECT_EQ(match.scene.subSystem->events[1].param1, 17);
    EXPECT_EQ(match.scene.subSystem->events[2].code, GameFrame::kEventClearChat);
    // Two seconds later 60 are left: the give-up button goes.
    match.scene.Run(2500);
    EXPECT_EQ(match.scene.app.MatchEnterBlock().secondsLeft, 60);
    EXPECT_FALSE(match.Shown(frame.GetGiveUpButton()));
    // At zero the countdown stops and hides.
    match.scene.Run(61000);
    EXPECT_EQ(match.scene.app.MatchEnterBlock().secondsLeft, 0);
    match.scene.Run(2000);
    EXPECT_FALSE(match.Shown(frame.GetCountdownText()));
    EXPECT_EQ(match.scene.app.MatchEnterBlock().secondsLeft, 0) << "no tick below zero";
}

TEST(GameFrameMatchTest, TheSignUpButtonPausesForFiveSecondsAfterAPress)
{
    MatchScene match;
    GameFrame& frame = match.Frame();
    frame.OnMatchNotSignedUp();
    BaseObject* button = frame.GetSignUpButton();
    ASSERT_TRUE(match.Shown(button));
    EXPECT_TRUE(button->IsEnabled());
    frame.SignUp();
    EXPECT_FALSE(button->IsEnabled());
    match.scene.Run(4900);
    EXPECT_FALSE(button->IsEnabled()) << "a second press within 5 s sends nothing";
    match.scene.Run(200);
    EXPECT_TRUE(button->IsEnabled());
}

TEST(GameFrameMatchTest, ABoardThatEndsTheMatchClosesTheWindowFifteenSecondsLater)
{
    MatchScene match;
    GameFrame& frame = match.Frame();
    frame.OnMatchWashout();
    SpriteObject* wait = frame.GetWaitAnimation();
    ASSERT_TRUE(match.Shown(wait));
    EXPECT_EQ(wait->GetWidth(), 240) << "the board's image";
    match.scene.Run(14900);
    EXPECT_EQ(match.Count(GameFrame::kEventCloseWindow), 0);
    match.scene.Run(200);
    EXPECT_EQ(match.Count(GameFrame::kEventCloseWindow), 1);
}

TEST(GameFrameMatchTest, TheMatchsBeginningRaisesTheWindowAndFadesTheStartIntoTheWaitForATable)
{
    // One scene at a time: each has the program's one manual clock.
    {
        MatchScene match;
        GameFrame& frame = match.Frame();
        auto& host = static_cast<platform::NullHostWindow&>(*match.scene.window->GetHostWindow());
        frame.OnMatchNotSignedUp();
        frame.OnMatchBegin(nullptr, 0);
        EXPECT_EQ(host.RaiseCount(), 1) << "the main window comes to the front";
        ASSERT_FALSE(match.scene.subSystem->events.empty());
        EXPECT_EQ(match.scene.subSystem->events.back().code, GameFrame::kEventMatchStarts);
        EXPECT_FALSE(match.Shown(frame.GetSignUpButton())) << "the wait screen is gone";
        EXPECT_FALSE(match.Shown(frame.GetWaitAnimation()));
        EXPECT_TRUE(match.Shown(frame.GetMatchAnimation()));
        // The start animation fades by 0.02 every 30 ms; then the server hears that the client is
        // ready and the wait for a table shows.
        match.scene.Run(1000);
        EXPECT_EQ(match.Count(GameFrame::kEventMatchReady), 0);
        match.scene.Run(2000);
        EXPECT_EQ(match.Count(GameFrame::kEventMatchReady), 1);
        EXPECT_TRUE(match.Shown(frame.GetWaitAnimation()));
    }
    // Outside a match there is nothing to begin and the window stays where it is.
    FrameWindowScene game;
    game.Open();
    game.Frame().OnMatchBegin(nullptr, 0);
    EXPECT_EQ(static_cast<platform::NullHostWindow&>(*game.window->GetHostWindow()).RaiseCount(), 0);
}

TEST(GameFrameMatchTest, TheTablesLeftCaptionFollowsItsNoticeAndAShortNoticeIsDropped)
{
    MatchScene match;
    GameFrame& frame = match.Frame();
    std::vector<std::uint8_t> body(GameFrame::kTablesLeftBytes + 32);
    PutInt(body.data(), 16, 1);
    PutInt(body.data(), 20, 3);
    PutInt(body.data(), 24, 0);
    std::memcpy(body.data() + 28, kAnimationWaitFinal, std::strlen(kAnimationWaitFinal));
    frame.ShowTablesLeft(body.data(), 27);
    EXPECT_FALSE(match.Shown(frame.GetTablesLeftCaption())) << "27 bytes";
    frame.ShowTablesLeft(body.data(), body.size());
    EXPECT_TRUE(match.Shown(frame.GetTablesLeftCaption()));
    EXPECT_TRUE(match.Shown(frame.GetWaitAnimation()));
    EXPECT_EQ(frame.GetWaitAnimation()->GetWidth(), 220) << "the image the notice names";
    // Once the match has ended it shows nothing more.
    frame.HideWaitAnimation();
    match.scene.app.SetMatchKind(600);
    frame.ShowTablesLeft(body.data(), body.size());
    EXPECT_FALSE(match.Shown(frame.GetTablesLeftCaption()));
}

TEST(GameFrameMatchTest, TheMatchEndAndTheResultWaitForAHeldSequencerAndComeInOrder)
{
    MatchScene match;
    GameFrame& frame = match.Frame();
    EventSequencerObject* sequencer = frame.GetEventSequencer();
    ASSERT_NE(sequencer, nullptr);
    // The table view shows a round's result: it holds the sequencer.
    sequencer->SetBusy();
    const std::vector<std::uint8_t> end(GameFrame::kMatchEndBytes);
    const std::vector<std::uint8_t> result = ResultRecord(2);
    frame.ScheduleMatchEnd(end.data(), end.size());
    frame.ScheduleMatchResult(result.data(), result.size());
    match.scene.Run(100);
    EXPECT_FALSE(match.Shown(frame.GetMatchAnimation()));
    EXPECT_FALSE(match.Shown(frame.GetMatchResultDialog()));
    // The round's time-out releases it: first the end animation, then the dialog.
    sequencer->Next();
    match.scene.Run(100);
    const std::vector<std::int32_t>& codes = *match.scene.frameCodes;
    const auto endAt = std::find(codes.begin(), codes.end(), GameFrame::kEventMatchEnd);
    const auto resultAt = std::find(codes.begin(), codes.end(), GameFrame::kEventMatchResult);
    ASSERT_NE(endAt, codes.end());
    ASSERT_NE(resultAt, codes.end());
    EXPECT_LT(endAt, resultAt);
    match.scene.Run(100);
    EXPECT_TRUE(match.Shown(frame.GetMatchAnimation()));
    EXPECT_TRUE(match.Shown(frame.GetMatchResultDialog()));
    EXPECT_TRUE(match.Shown(frame.GetDimmingOverlay()));
    EXPECT_EQ(match.scene.app.GetMatchFinalRank(), 2);
    EXPECT_EQ(match.scene.app.MatchPlayers()[0].rankPoints, 1200);
    EXPECT_FALSE(sequencer->IsBusy() && sequencer->GetQueuedCount() > 0);
}

TEST(GameFrameMatchTest, WithoutAHeldRoundTheEndAndTheResultShowAtOnce)
{
    MatchScene match;
    GameFrame& frame = match.Frame();
    const std::vector<std::uint8_t> end(GameFrame::kMatchEndBytes);
    frame.ScheduleMatchEnd(end.data(), end.size());
    match.scene.Run(100);
    EXPECT_TRUE(match.Shown(frame.GetMatchAnimation()));
    const std::vector<std::uint8_t> result = ResultRecord(1);
    frame.ScheduleMatchResult(result.data(), result.size());
    match.scene.Run(100);
    EXPECT_TRUE(match.Shown(frame.GetMatchResultDialog()));
    // Without an award the exchange button stands in its place.
    ASSERT_NE(frame.GetAwardButton(), nullptr);
    EXPECT_EQ(frame.GetAwardButton()->GetWidth(), 91);
    frame.HideMatchResult();
    EXPECT_FALSE(match.Shown(frame.GetMatchResultDialog()));
    EXPECT_FALSE(match.Shown(frame.GetDimmingOverlay()));
}

// The colours drawn into the text canvas of the result dialog's text box, as 0x00RRGGBB.
std::set<std::uint32_t> ResultTextColours(GameFrame& frame)
{
    std::set<std::uint32_t> colours;
    auto* box = dynamic_cast<RichTextObject*>(frame.GetResultTextBox());
    CanvasObject* canvas = box != nullptr ? box->GetTextCanvas() : nullptr;
    if (canvas == nullptr || canvas->GetPixels() == nullptr) {
        return colours;
    }
    const DWORD* pixels = canvas->GetPixels();
    const std::size_t area = static_cast<std::size_t>(canvas->GetCanvasWidth()) * canvas->GetCanvasHeight();
    for (std::size_t i = 0; i < area; ++i) {
        if ((pixels[i] >> 24) == 0xFF) {
            colours.insert(pixels[i] & 0xFFFFFF);
        }
    }
    return colours;
}

// The lines under the rank stand in the dialog's text box: the silver and ticket prizes in white,
// the rank points in their cyan (0xFFFF00 as the Windows colour); a place without a prize shows
// the points alone.
TEST(GameFrameMatchTest, TheResultDialogsTextBoxShowsThePrizeAndThePointsLines)
{
    const struct {
        const char* name;
        std::int32_t silver;
        bool white;
    } cases[] = {{"a prize of silver", 500, true}, {"no prize", 0, false}};
    for (const auto& c : cases) {
        MatchScene match;
        GameFrame& frame = match.Frame();
        std::vector<std::uint8_t> result = ResultRecord(14, c.silver);
        PutInt(result.data(), 28, c.white ? 2 : 0); // the tickets, a white line too
        frame.ShowMatchResult(result.data(), result.size());
        match.scene.Run(200);
        ASSERT_TRUE(match.Shown(frame.GetResultTextBox())) << c.name;
        const std::set<std::uint32_t> colours = ResultTextColours(frame);
        EXPECT_EQ(colours.count(0xFFFFFF), c.white ? 1u : 0u) << c.name << ": the silver line";
        EXPECT_EQ(colours.count(0x00FFFF), 1u) << c.name << ": the rank points line";
    }
}

TEST(GameFrameMatchTest, AResultThatIsShortOrOutOfRangeShowsNothing)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> record;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"223 bytes", ResultRecord(1), 223},
        {"rank 0", ResultRecord(0), 224},
        {"rank 10000", ResultRecord(10000), 224},
        {"negative silver", ResultRecord(3, -5), 224},
    };
    for (const Case& c : cases) {
        MatchScene match;
        GameFrame& frame = match.Frame();
        frame.ShowMatchResult(c.record.data(), c.length);
        EXPECT_FALSE(match.Shown(frame.GetMatchResultDialog())) << c.name;
        EXPECT_EQ(match.scene.app.GetMatchFinalRank(), 0) << c.name;
        // Nor is a short one queued.
        frame.ScheduleMatchResult(c.record.data(), c.length);
        match.scene.Run(100);
        if (c.length < GameFrame::kMatchResultBytes) {
            EXPECT_EQ(match.Count(GameFrame::kEventMatchResult), 0) << c.name;
        }
    }
}

TEST(GameFrameMatchTest, TheAwardPagesAddressCarriesTheKeptAwardId)
{
    MatchScene match;
    GameFrame& frame = match.Frame();
    EXPECT_EQ(frame.MatchPageUrl(true), "") << "no base address";
    std::strcpy(match.scene.app.MatchRecord().awardUrl, "https://award.example/m?id=7");
    const std::vector<std::uint8_t> result = ResultRecord(1, 0, 42);
    frame.ShowMatchResult(result.data(), result.size());
    EXPECT_EQ(frame.MatchPageUrl(true), "https://award.example/m?id=7&act=lj&awardid=42");
    EXPECT_EQ(frame.MatchPageUrl(false), "https://award.example/m?id=7&act=dj");
    ASSERT_NE(frame.GetAwardButton(), nullptr);
    EXPECT_EQ(frame.GetAwardButton()->GetWidth(), 90) << "the award button";
    // What may not stand in an address is escaped; the address's own delimiters stay.
    // https://award.example/m?n=a b"\r\n比
    std::strcpy(match.scene.app.MatchRecord().awardUrl, "https://award.example/m?n=a b\"\r\n\xB1\xC8");
    EXPECT_EQ(frame.MatchPageUrl(false), "https://award.example/m?n=a%20b%22%0D%0A%B1%C8&act=dj");
}

} // namespace
