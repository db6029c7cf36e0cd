/*
 * Drives a game view through two fixtures. The first hands event records straight to a recording
 * view and moves the scene's time forward to see when the idle kick fires. The second makes that
 * view the main game of a frame set on the application, so results given to the connection or the
 * application come back to the view by way of the frame. Room settings are put into the
 * application first and loaded with LoadIdleKickSeconds, and StartIdleKick comes after that.
 * Outcomes are read from the recorded hooks, the frame's logged lines and its sub-system's chat
 * events.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/core/EventRecord.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/CGameView.h"
#include "framework/core/FrameworkResourceNames.h"
#include "platform/ByteOrder.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/ProbeObject.h"

namespace {

// Writes down which hook ran with which body.
class HookView : public CGameView {
public:
    // Each override records its own fixed number, not one taken from the event, so a code routed
    // to the wrong hook shows up as a mismatch. The base hook is not called.
    void OnNotify211920(EventParam body) override { hooks.push_back({80000063, body}); }
    void OnSeatStateChanged(EventParam body) override { hooks.push_back({80000064, body}); }
    void OnNotify214100(EventParam body) override { hooks.push_back({80000066, body}); }
    void OnNotify214101(EventParam body) override { hooks.push_back({80000067, body}); }
    void OnNotify214102(EventParam body) override { hooks.push_back({80000068, body}); }
    void OnNotify214103(EventParam body) override { hooks.push_back({80000069, body}); }
    void OnServerErrorText(EventParam body) override { hooks.push_back({80000070, body}); }
    void OnNotify214110(EventParam body) override { hooks.push_back({80000071, body}); }

    struct Hook {
        std::int32_t code;
        // The raw parameter, not a copy of the bytes: the test compares addresses.
        EventParam body;
    };
    std::vector<Hook> hooks;
};

class CGameViewTest : public ::testing::Test {
protected:
    CGameViewTest() { view = scene.Add<HookView>(); }

    // Calls OnEvent directly and returns its result. The record lives on the stack, so it is valid
    // for the length of the call and no longer.
    int Send(std::int32_t code, EventParam p1)
    {
        EventRecord record{0, code, p1, 0};
        return view->OnEvent(&record);
    }
    void SetIdleKick(bool room, int seconds)
    {
        // The two values differ in bit 0x80 alone, so that bit decides between the two kinds of
        // room. Flags and seconds are both stored before the view loads them.
        app.SetFlags13(room ? 0xC0 : 0x40);
        platform::StoreLe32(app.enterReply.data() + 56, static_cast<std::int32_t>(seconds));
        view->LoadIdleKickSeconds();
    }
    std::size_t Notices() const { return app.frame.Lines("ShowNotice").size(); }

    // Declared ahead of the scene, so it is destroyed after the scene.
    TableTestApp app;
    ControlScene scene;
    HookView* view = nullptr;
};

TEST_F(CGameViewTest, OnlyRoomsThatRemoveIdlePlayersKickAfterTheEnterReplysTime)
{
    // A kick needs both the room's flag and a positive time: zero and -3 start nothing, and
    // neither do 5 seconds in a room without the flag.
    const struct {
        bool room;
        int seconds;
        bool pending;
    } cases[] = {{true, 5, true}, {true, 0, false}, {true, -3, false}, {false, 5, false}};
    for (const auto& c : cases) {
        // The first case leaves a kick pending, which could otherwise be mistaken for the next
        // case's result.
        view->StopIdleKick();
        SetIdleKick(c.room, c.seconds);
        // The time is loaded as it stands, even -3 or in a room that does not kick, so the rule is
        // applied after loading.
        EXPECT_EQ(view->GetIdleKickSeconds(), c.seconds);
        view->StartIdleKick();
        EXPECT_EQ(view->IsIdleKickPending(), c.pending) << c.room << " " << c.seconds;
    }
    view->StopIdleKick();
    // 6000 ms lies beyond the longest time in the table, 5 seconds.
    scene.AdvanceMs(6000);
    EXPECT_EQ(Notices(), 0u) << "a stopped kick never fires";
}

TEST_F(CGameViewTest, AKickStartedTwiceFiresOnceAtTheLaterStart)
{
    SetIdleKick(true, 5);
    view->StartIdleKick();
    scene.AdvanceMs(3000);
    // The first start was due at 5000 ms. This one, at 3000 ms, moves the end to 8000 ms, so
    // nothing may have fired at 6000 ms.
    view->StartIdleKick();
    scene.AdvanceMs(3000);
    EXPECT_EQ(Notices(), 0u) << "the first kick was ended";
    // Brings the time to 8100 ms, just past the second start's end. Two notices here would mean
    // that both starts had fired.
    scene.AdvanceMs(2100);
    const auto lines = app.frame.Lines("ShowNotice");
    ASSERT_EQ(lines.size(), 1u);
    // |10|48|qvf抱歉
    EXPECT_NE(lines[0].find("|10|48|qvf\xB1\xA7\xC7\xB8"), std::string::npos) << lines[0];
    EXPECT_FALSE(view->IsIdleKickPending());
}

TEST_F(CGameViewTest, NotificationEventsReachTheirHooks)
{
    // The bodies differ in byte 32 alone. With that byte zero, 80000063 runs no hook, while
    // 80000064 runs its hook with the very same zeros.
    std::array<std::uint8_t, 1025> empty{};
    std::array<std::uint8_t, 1025> text{};
    text[32] = 'x';
    // Takes the array by reference: a copy would die at the return and leave the parameter
    // dangling.
    const auto p = [](std::array<std::uint8_t, 1025>& body) { return reinterpret_cast<EventParam>(body.data()); };
    const struct {
        std::int32_t code;
        EventParam body;
        bool hooked;
    } cases[] = {
        {80000063, p(empty), false}, {80000063, p(text), true},   {80000064, p(empty), true},
        {80000065, p(empty), false}, {80000066, p(empty), true},  {80000067, p(empty), true},
        {80000068, p(empty), true},  {80000069, p(empty), true},  {80000070, p(text), true},
        {80000071, p(empty), true},  {80000072, p(empty), false},
    };
    for (const auto& c : cases) {
        view->hooks.clear();
        // The event counts as handled even where no hook runs, as with 80000065 and 80000072.
        EXPECT_EQ(Send(c.code, c.body), 1) << c.code;
        ASSERT_EQ(view->hooks.size(), c.hooked ? 1u : 0u) << c.code;
        if (c.hooked) {
            EXPECT_EQ(view->hooks[0].code, c.code);
            EXPECT_EQ(view->hooks[0].body, c.body);
        }
    }
}

TEST_F(CGameViewTest, ATextEventsBlockIsFreedByTheViewThatTakesIt)
{
    // The text block passes to the view with the event. The record stays the test's own, so the
    // parameter the view sets back to 0 can be read after the call.
    EventRecord text{view->GetId(), VELORIN_EVENT_TEXT, NewEventText("words"), 0};
    EXPECT_EQ(view->OnEvent(&text), 1);
    EXPECT_EQ(text.param1, 0) << "freed (the sanitizers see a leak otherwise)";
}

// 与服务器连接断开。
const std::string kDisconnected = "\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xC1\xAC\xBD\xD3\xB6\xCF\xBF\xAA\xA1\xA3";
//  <z=lq系统通知> <c=255>
const std::string kSystemLine = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=255>";

// The root object of the test, whose "MainGame" is the view.
class ViewFrame : public FakeGameFrame {
public:
    BaseObject* GetMainGame() override { return view; }
    CGameView* view = nullptr;
};

// Lifts StopViewIdleKick into the public part, so a test can call it without a server's reply.
class ExposedConnection : public CGameConnection {
public:
    using CGameConnection::CGameConnection;
    using CGameConnection::StopViewIdleKick;
};

// An application whose shell makes replay panels (probes) and whose game keeps a game data.
class ReplayApp : public TableTestApp {
public:
    std::unique_ptr<BaseObject> MakeReplayPanel(bool match, unsigned maxStepDelayMs) override
    {
        // Noted before the refusal below, so a request that gets no panel is still counted.
        asked.push_back({match, maxStepDelayMs});
        if (!makesPanel) {
            return nullptr;
        }
        auto panel = std::make_unique<ProbeObject>(log);
        panel->SetDrawImage(ProbeObject::FakeImage());
        return panel;
    }
    // Null until a test sets it, which is the "no game data" case. The object stays the test's.
    CGameData* GetGameData() override { return data; }

    struct Ask {
        bool match;
        unsigned maxStepDelayMs;
    };
    std::vector<Ask> asked;
    bool makesPanel = true;
    std::shared_ptr<ProbeLog> log = std::make_shared<ProbeLog>();
    CGameData* data = nullptr;
};

// Gives the overridden queries fixed answers: a running game, no seat started and no chair (-1).
// NoteForcedQuit and ClearStartedMarks are left to the base, whose counting is what the test
// checks.
class ForcedQuitData : public CGameData {
public:
    int IsGameRunning() override { return 1; }
    int GetStartFlag() override { return 0; }
    int IsSeatStarted(int) override { return 0; }
    DWORD GetStatus() override { return 0; }
    void SetStatus(DWORD) override {}
    int GetBout() override { return 0; }
    std::int32_t GetBaseSilver() override { return 0; }
    std::int32_t GetBaseScore() override { return 0; }
    int GetCurrentChair() override { return -1; }
    int GetBanker() override { return -1; }
    void ResetTableRecord() override {}
    void SetCurrentChair(int) override {}
    void MarkSeatStarted(const std::uint8_t*, std::size_t) override {}
};

class CGameViewShellTest : public ::testing::Test {
protected:
    CGameViewShellTest()
    {
        view = scene.Add<HookView>();
        // Links the view to the frame and the frame to the application. Without both steps the
        // connection and the application could not find the view.
        frame.view = view;
        app.SetGameFrame(&frame);
    }

    ReplayApp app;
    ViewFrame frame;
    ControlScene scene;
    HookView* view = nullptr;
};

TEST_F(CGameViewShellTest, ASuccessfulReadyOrTableCheckStopsTheKickThroughTheConnection)
{
    app.SetFlags13(0xC0);
    platform::StoreLe32(app.enterReply.data() + 56, 3);
    view->LoadIdleKickSeconds();
    view->StartIdleKick();
    // Without a pending kick the stop below would prove nothing.
    ASSERT_TRUE(view->IsIdleKickPending());
    ExposedConnection connection(app);
    connection.StopViewIdleKick();
    EXPECT_FALSE(view->IsIdleKickPending());
    // Well past the 3 seconds loaded above, so a kick that was merely hidden from the query would
    // show its notice here.
    scene.AdvanceMs(5000);
    EXPECT_TRUE(frame.Lines("ShowNotice").empty());
}

TEST_F(CGameViewShellTest, TheReplayPanelIsMadeOnlyWhenNotificationsGoToTheViewOrAReplayPlays)
{
    EXPECT_EQ(view->CreateTableChild(), 0);
    EXPECT_TRUE(app.asked.empty()) << "a live table without forwarding has no panel";

    app.SetReplayMode(1);
    app.SetMatchMode(true);
    ASSERT_EQ(view->CreateTableChild(), 1);
    ASSERT_EQ(app.asked.size(), 1u);
    EXPECT_TRUE(app.asked[0].match) << "the match room's recorder";
    EXPECT_EQ(app.asked[0].maxStepDelayMs, 5000u);
    BaseObject* panel = scene.Objects().GetObject(view->GetTableChildId());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetZ(), CGameView::kTableChildZ);
    EXPECT_TRUE(panel->IsShown()) << "shown in replay mode";

    // Forwarding in a live room: a hidden recorder of the ordinary kind.
    app.SetReplayMode(0);
    app.SetMatchMode(false);
    // This flag turns forwarding on. Replay mode is already off, so the flag alone is the reason
    // for the second panel.
    app.SetFlags14(0x20000);
    ASSERT_EQ(view->CreateTableChild(), 1);
    // The id is read again because CreateTableChild has made another child since the first lookup.
    BaseObject* recorder = scene.Objects().GetObject(view->GetTableChildId());
    ASSERT_NE(recorder, nullptr);
    EXPECT_FALSE(app.asked.back().match);
    EXPECT_FALSE(recorder->IsShown());

    // Forwarding is still on, so the shell is asked and its null answer becomes the 0 returned.
    app.makesPanel = false;
    EXPECT_EQ(view->CreateTableChild(), 0) << "no panel from the shell";
}

TEST_F(CGameViewShellTest, FailedRequestsShowTheConnectionsText)
{
    frame.subSystem.readsTextParam = true;
    // Not connected: each request fails with the connection's text.
    view->RequestSubsidyConfig(7);
    view->RequestSubsidy(7, 0);
    view->RequestSubsidy2(7, 1);
    view->RequestSilverReward(2);
    std::vector<std::string> chat;
    for (const auto& event : frame.subSystem.events) {
        chat.push_back(event.text);
    }
    // Four requests give three equal chat lines and one information box, so one failure is told in
    // the box instead of the chat.
    const std::vector<std::string> expected(3, kSystemLine + kDisconnected + "\r\n");
    EXPECT_EQ(chat, expected);
    EXPECT_EQ(frame.Lines("ShowInfoBox"),
              std::vector<std::string>{"ShowInfoBox|" + kDisconnected + "|10|48|" + std::string(kIconSorry)});
}

TEST_F(CGameViewShellTest, TheSubsidyHooksTellTheFailuresTextOrTheAmount)
{
    frame.subSystem.readsTextParam = true;
    app.OnSubsidyConfigResult(1, "", 7, {});
    EXPECT_TRUE(frame.subSystem.events.empty()) << "a configuration that came says nothing";
    // An empty text makes the view use its own failure words, different for configuration and
    // claim. A text that is given, such as "busy", replaces them.
    app.OnSubsidyConfigResult(0, "", 7, {});
    app.OnSubsidyClaimResult(0, "", 7, 0, 0);
    app.OnSubsidyClaimResult(0, "busy", 7, 0, 0);
    ASSERT_EQ(frame.subSystem.events.size(), 3u);
    // 获取低保活动配置失败!  领取银子失败!
    EXPECT_EQ(frame.subSystem.events[0].text,
              // 获取低保活动配置失败!\r\n
              kSystemLine + "\xBB\xF1\xC8\xA1\xB5\xCD\xB1\xA3\xBB\xEE\xB6\xAF\xC5\xE4\xD6\xC3\xCA\xA7\xB0\xDC!\r\n");
    // 领取银子失败!\r\n
    EXPECT_EQ(frame.subSystem.events[1].text, kSystemLine + "\xC1\xEC\xC8\xA1\xD2\xF8\xD7\xD3\xCA\xA7\xB0\xDC!\r\n");
    EXPECT_EQ(frame.subSystem.events[2].text, kSystemLine + "busy\r\n");

    // The 500 is put into the box's text. Comparing the whole list also shows that the failures
    // before it opened no box.
    app.OnSubsidyClaimResult(1, "", 7, 0, 500);
    // 已赠送银子500两到游戏中!
    EXPECT_EQ(frame.Lines("ShowInfoBox"),
              // ShowInfoBox|已赠送银子500两到游戏中!|10|52|
              std::vector<std::string>{"ShowInfoBox|\xD2\xD1\xD4\xF9\xCB\xCD\xD2\xF8\xD7\xD3"
                                       "500\xC1\xBD\xB5\xBD\xD3\xCE\xCF\xB7\xD6\xD0!|10|52|" +
                                       std::string(kIconGodOfWealth)});
}

TEST_F(CGameViewShellTest, AForcedQuitIsAllowedUntilTheSecondRequestAndNeverWhereTheRoomForbidsIt)
{
    EXPECT_EQ(app.CanForceQuit(), 1) << "no game data";
    ForcedQuitData data;
    app.data = &data;
    EXPECT_EQ(app.CanForceQuit(), 1) << "a fresh game data";
    // Each call raises the count by one: at 1 a forced quit is still allowed, at 2 it is refused.
    data.NoteForcedQuit(100);
    EXPECT_EQ(app.CanForceQuit(), 1) << "one request sent";
    data.NoteForcedQuit(200);
    EXPECT_EQ(app.CanForceQuit(), 0) << "two requests sent";
    data.ClearStartedMarks();
    EXPECT_EQ(app.CanForceQuit(), 1) << "the count starts again";
    // The count was just cleared, so this refusal comes from the room's flag alone.
    app.SetFlags13(0x2);
    EXPECT_EQ(app.CanForceQuit(), 0) << "the room forbids it";
}

} // namespace
