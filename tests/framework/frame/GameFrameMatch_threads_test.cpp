// A match room end to end without a window on screen: the root object's match screens on the
// frame window over the null display, the framework's connection and dispatcher, and the table
// server in match mode on a thread of its own, all on the manual clock. The test stands in for the
// table view: it holds the root object's event sequencer when a round's result arrives and
// releases it (with the ready request) at the round's time-out. The client's own turns are played
// by the server when they run out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/EventSequencerObject.h"
#include "engine/controls/ImageTextObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/frame/GameFrame.h"
#include "net/ZekMessage.h"
#include "platform/Clock.h"
#include "tests/framework/frame/FrameWindowScene.h"
#include "tests/support/NotifyCollector.h"
#include "tests/tools/TableServerHarness.h"

namespace {

constexpr std::int32_t kRoundResult = 211080;
constexpr std::int32_t kMatchEnd = 211190;
constexpr std::int32_t kMatchResult = 211191;
constexpr std::int32_t kTablesLeft = 211220;
constexpr std::int32_t kRankList = 211170;
constexpr std::int32_t kMatchInfo = 211150;
constexpr std::int32_t kBegins = 211199;
constexpr std::int32_t kGaveUp = 211204;
constexpr std::int32_t kSignedUp = 211203;

TableServerSettings MatchServer(int rounds, std::uint32_t seed)
{
    TableServerSettings s;
    s.table.roomId = 1;
    s.table.tableNumber = 0;
    s.table.robotDelayMs = 1000;
    s.table.seed = seed;
    s.match.tables = 4;
    s.match.startSeconds = 5;
    s.match.rounds = rounds;
    return s;
}

class MatchRoom : public ::testing::Test {
protected:
    void Open(int rounds, std::uint32_t seed)
    {
        scene.CommandLine();
        scene.app.SetMatchMode(true);
        scene.Open(FrameWindowScene::kWideArea, TestMatchSkin());
        server = std::make_unique<TableServerHarness>(MatchServer(rounds, seed));
        ASSERT_TRUE(scene.app.ConnectTo(server->Port(), pushes.ThreadId())) << server->Dump();
    }
    void TearDown() override
    {
        scene.window.reset();
        scene.app.connection.Disconnect();
        server.reset();
    }
    GameFrame& Frame() { return scene.Frame(); }
    static bool Shown(BaseObject* object) { return object != nullptr && object->IsShown() != 0; }

    // Dispatches one push as the frame window does, and notes its id.
    void Dispatch(testsupport::Notification& n)
    {
        const std::int32_t id = n.message->header.id;
        seen.push_back(id);
        seenAt.push_back(platform::NowMs());
        scene.app.GetNotify()->DispatchCaught(id, n.message->body, static_cast<std::size_t>(n.message->bodyLength));
        ZekMessage::FreeBody(n.message.get());
    }
    void Drain()
    {
        while (pushes.Pending() > 0) {
            testsupport::Notification n = pushes.Next(1000);
            if (n.message == nullptr) {
                return;
            }
            Dispatch(n);
        }
    }
    // The id among the pushes dispatched since the last one found; the search goes on after it.
    bool Found(std::int32_t id)
    {
        const auto at = std::find(seen.begin() + static_cast<std::ptrdiff_t>(cursor_), seen.end(), id);
        if (at == seen.end()) {
            return false;
        }
        cursor_ = static_cast<std::size_t>(at - seen.begin()) + 1;
        return true;
    }
    // Two round trips of the version request: the server has made a whole pass since the clock
    // last moved (its log tells what it sent in it). The pushes of that pass came before the last
    // reply, but through the relay thread, which a busy machine can leave behind: it catches up
    // before the clock may move again.
    void Sync()
    {
        for (int i = 0; i < 2; ++i) {
            std::string text;
            int major = 0;
            int minor = 0;
            (void)scene.app.GetConnection()->CheckVersion(&text, &major, &minor);
        }
        EXPECT_TRUE(pushes.CatchUp()) << "the relay thread took nothing more";
    }
    // The manual time of the client's first dispatch of the id, -1 when it never came.
    platform::Millis DispatchedAt(std::int32_t id) const
    {
        const auto at = std::find(seen.begin(), seen.end(), id);
        return at == seen.end() ? -1 : seenAt[static_cast<std::size_t>(at - seen.begin())];
    }
    // The manual time stamp of the server's first line sending the id, -1 when it sent none.
    platform::Millis SentAt(std::int32_t id) const
    {
        const std::string sent = " send id=" + std::to_string(id) + " len";
        for (const std::string& line : server->Lines()) {
            if (line.find(sent) != std::string::npos) {
                return std::strtoll(line.c_str(), nullptr, 10);
            }
        }
        return -1;
    }
    // Moves the manual clock a second at a time, the window's tasks and the pushes with it, until
    // the id has come; false after limit seconds of the manual clock, or when the server sent it
    // and it did not arrive within the pushes' deadline.
    bool StepUntil(std::int32_t id, int limit = 900)
    {
        const std::string sent = "send id=" + std::to_string(id) + " len";
        for (int i = 0; i < limit; ++i) {
            Sync();
            Drain();
            if (Found(id)) {
                return true;
            }
            const auto taken = static_cast<std::size_t>(std::count(seen.begin(), seen.end(), id));
            if (server->Count(sent) > taken) {
                // On its way: wait for it on the real clock.
                for (testsupport::Notification n = pushes.Next(); n.message != nullptr; n = pushes.Next()) {
                    Dispatch(n);
                    if (Found(id)) {
                        return true;
                    }
                }
                return false;
            }
            scene.Run(1000);
        }
        return false;
    }

    FrameWindowScene scene;
    FastFrameworkTimes fast;
    testsupport::NotifyCollector pushes;
    std::unique_ptr<TableServerHarness> server;
    std::vector<std::int32_t> seen;
    std::vector<platform::Millis> seenAt; // the manual time of each dispatch in seen
    std::size_t cursor_ = 0;
};

TEST_F(MatchRoom, AGiveUpBeforeTheStartLeavesTheClientNotSignedUp)
{
    Open(2, 7);
    ASSERT_EQ(scene.app.EnterMatch(), 1);
    ASSERT_TRUE(Shown(Frame().GetSignUpButton())) << server->Dump();
    Frame().SignUp();
    ASSERT_TRUE(StepUntil(kSignedUp, 10)) << server->Dump();
    ASSERT_TRUE(Shown(Frame().GetCountdownText())) << "signed up: the countdown runs";
    scene.Run(1000);
    Frame().GiveUp();
    ASSERT_TRUE(StepUntil(kGaveUp, 10)) << server->Dump();
    EXPECT_TRUE(Shown(Frame().GetSignUpButton())) << "not signed up again";
    EXPECT_FALSE(Shown(Frame().GetCountdownText()));
    scene.Run(10000);
    Sync();
    EXPECT_EQ(server->Count("match: begins"), 0u) << "no match without the sign-up";
}

TEST_F(MatchRoom, AMatchIsSignedUpForPlayedAndItsResultFollowsTheLastRoundsResult)
{
    // With this seed the client goes on after the first round and out after the second.
    Open(3, 2);
    ASSERT_EQ(scene.app.EnterMatch(), 1);
    Frame().SignUp();
    ASSERT_TRUE(StepUntil(kSignedUp, 10)) << server->Dump();
    ASSERT_EQ(scene.app.MatchEnterBlock().secondsLeft, 4) << "the first tick at once";
    // The countdown reaches zero as the match begins.
    ASSERT_TRUE(StepUntil(kBegins, 20)) << server->Dump();
    EXPECT_EQ(scene.app.MatchEnterBlock().secondsLeft, 0);
    EXPECT_FALSE(Shown(Frame().GetCountdownText()));
    // The start animation fades and the client says it is ready: a table is arranged.
    ASSERT_TRUE(StepUntil(kMatchInfo, 30)) << server->Dump();
    EXPECT_EQ(scene.app.MatchInfo().washoutRound, 1);
    EXPECT_EQ(scene.app.SeatRecord(0).userId, 1001);

    int rounds = 0;
    bool ended = false;
    while (!ended && rounds < 3) {
        ASSERT_TRUE(StepUntil(kRoundResult)) << server->Dump();
        ++rounds;
        // The table view shows the round's result and holds the sequencer until its time-out.
        EventSequencerObject* sequencer = Frame().GetEventSequencer();
        ASSERT_NE(sequencer, nullptr);
        sequencer->SetBusy();
        ASSERT_TRUE(StepUntil(kTablesLeft, 10)) << server->Dump();
        EXPECT_TRUE(Shown(Frame().GetTablesLeftCaption()));
        // The other tables finish (the rank list); the match may end for the client while its
        // result is shown. The server decides in the pass that sends the rank list.
        ASSERT_TRUE(StepUntil(kRankList, 10)) << server->Dump();
        ended = server->Count("match: ends for user 1001") > 0;
        if (ended) {
            ASSERT_TRUE(StepUntil(kMatchResult, 10)) << server->Dump();
            scene.Run(1000);
            EXPECT_FALSE(Shown(Frame().GetMatchResultDialog())) << "held behind the round's result";
            EXPECT_FALSE(Shown(Frame().GetMatchAnimation()));
        }
        // The round's time-out.
        sequencer->Next();
        if (!ended) {
            ASSERT_EQ(scene.app.GetConnection()->Send201221(), 1);
            ASSERT_TRUE(StepUntil(kMatchInfo, 10)) << server->Dump();
            EXPECT_EQ(scene.app.MatchInfo().washoutRound, rounds + 1);
        }
    }
    ASSERT_TRUE(ended) << server->Dump();
    EXPECT_GE(rounds, 2);
    scene.Run(200);
    EXPECT_TRUE(Shown(Frame().GetMatchAnimation())) << "the end animation first";
    EXPECT_TRUE(Shown(Frame().GetMatchResultDialog())) << "then the result";
    EXPECT_GT(scene.app.GetMatchFinalRank(), 5) << "out with the lower half";
    const auto end = std::find(seen.begin(), seen.end(), kMatchEnd);
    EXPECT_LT(end, std::find(seen.begin(), seen.end(), kMatchResult));
}

TEST_F(MatchRoom, WhenTheRoundsResultIsOverFirstTheEndAndTheResultShowAtOnce)
{
    // With this seed the client goes out after the first of two rounds.
    Open(2, 7);
    ASSERT_EQ(scene.app.EnterMatch(), 1);
    Frame().SignUp();
    ASSERT_TRUE(StepUntil(kSignedUp, 10)) << server->Dump();
    ASSERT_TRUE(StepUntil(kMatchInfo, 40)) << server->Dump();
    ASSERT_TRUE(StepUntil(kRoundResult)) << server->Dump();
    // The result box closes (hold and release) before the other tables are done.
    Frame().GetEventSequencer()->SetBusy();
    Frame().GetEventSequencer()->Next();
    ASSERT_TRUE(StepUntil(kMatchResult, 10)) << server->Dump();
    scene.Run(200);
    EXPECT_TRUE(Shown(Frame().GetMatchAnimation()));
    EXPECT_TRUE(Shown(Frame().GetMatchResultDialog()));
}

TEST_F(MatchRoom, APushStillOnItsWayWhenTheClockWouldMoveIsTakenInTheSecondItWasSent)
{
    // The match's begin waits in the relay thread, as on a loaded machine, while the replies to the
    // test's own requests come back at once.
    pushes.HoldBack(kBegins);
    Open(2, 7);
    ASSERT_EQ(scene.app.EnterMatch(), 1);
    Frame().SignUp();
    ASSERT_TRUE(StepUntil(kSignedUp, 10)) << server->Dump();
    ASSERT_TRUE(StepUntil(kMatchInfo, 40)) << server->Dump();
    EXPECT_NE(SentAt(kBegins), -1);
    EXPECT_EQ(DispatchedAt(kBegins), SentAt(kBegins));
}

} // namespace
