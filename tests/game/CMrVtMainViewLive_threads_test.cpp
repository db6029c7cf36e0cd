// The real table view against the table server with four robots: the server's pushes reach it
// through the game's dispatcher and its requests go to the server on a raw connection. The seat
// readies with the start button, the connection drops in the middle of the play and is made
// again: the table record of the enter reply restores the hand, the turn and the clock, and the
// round goes on to the settlement box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/game/GameScene.h"
#include "tests/game/RawBridgeConnection.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/TableServerHarness.h"

namespace {

constexpr std::int32_t kUser = 1003;
constexpr int kChair = 2;
constexpr std::int32_t kEnterPlaying = 210210;

TableServerSettings Settings()
{
    TableServerSettings settings;
    settings.table.seed = 5;
    settings.table.rounds = 1;
    return settings;
}

class CMrVtMainViewLiveTest : public ::testing::Test {
protected:
    CMrVtMainViewLiveTest() : server(Settings()), connection(scene.App()), notify(scene.App(), data)
    {
        scene.App().gameData = &data;
        scene.App().connection = &connection;
        scene.App().frame.subSystem = &chat;
        scene.App().RoomRecord().roomId = RawTableClient::kRoom;
        scene.App().SetIdentity(kUser, RawTableClient::kTable, kChair, 0);
        scene.Seat(kChair, kUser, "tester", 0);
        scene.App().SeatRecord(kChair).seat = kChair;
        view = scene.AddView<CMrVtMainView>(1280, 700);
    }
    ~CMrVtMainViewLiveTest() override
    {
        scene.App().gameData = nullptr;
        scene.App().connection = nullptr;
        scene.App().frame.subSystem = nullptr;
    }

    void Attach(RawTableClient& c)
    {
        client = &c;
        connection.client = &c;
    }
    void TakePushes()
    {
        for (const testsupport::ZekReceived& push : client->TakeKept()) {
            const std::int32_t id = push.header.id;
            throws += id == 221170 ? 1 : 0;
            started = started || id == CMrVtNotify::kGameStart;
            ended = ended || id == CMrVtNotify::kGameResult;
            notify.DispatchNotify(id, push.body.data(), push.body.size());
        }
    }
    // The engine and the server's clock move by ms; then what the server sent is dispatched.
    bool Step(int ms)
    {
        for (int done = 0; done < ms; done += 10) {
            scene.Scene().AdvanceMs(10);
        }
        // The server ends the connection after its last round: what it sent before still counts.
        const bool connected = client->Sync();
        TakePushes();
        return connected;
    }
    bool StepUntil(const std::function<bool()>& done, int limitMs = 30 * 60 * 1000)
    {
        for (int ms = 0; ms < limitMs && !done(); ms += 200) {
            if (!Step(200)) {
                break;
            }
        }
        return done();
    }
    std::set<int> OwnHandShown()
    {
        std::set<int> ids;
        for (int i = 0; i < 100; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == kChair && card->GetCardState() == CCardSprite::kStateInHand && card->IsFaceUp()) {
                ids.insert(card->GetCardId());
            }
        }
        return ids;
    }

    // A pointer click in the middle of the object, through the engine's input.
    void ClickOn(BaseObject* object)
    {
        if (object == nullptr) {
            return;
        }
        const int x = static_cast<int>(object->GetX());
        const int y = static_cast<int>(object->GetY());
        scene.Scene().User().Move(x, y);
        scene.Scene().User().Click(x, y);
        scene.Scene().NextUpdate();
    }
    CMrVtCard* LowestOwnCard()
    {
        CMrVtCard* lowest = nullptr;
        for (int i = 0; i < 100; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == kChair && card->GetCardState() == CCardSprite::kStateInHand &&
                (lowest == nullptr || card->GetPositionIndex() > lowest->GetPositionIndex())) {
                lowest = card;
            }
        }
        return lowest;
    }

    GameScene scene;
    TableServerHarness server;
    CMrVtGameData data;
    RawBridgeConnection connection;
    CMrVtNotify notify;
    ChatRecorder chat;
    CMrVtMainView* view = nullptr;
    RawTableClient* client = nullptr;
    int throws = 0;
    bool started = false;
    bool ended = false;
};

TEST_F(CMrVtMainViewLiveTest, AReconnectInTheMiddleOfThePlayRestoresTheTableAndTheRoundFinishes)
{
    RawTableClient first(server.Port());
    Attach(first);
    ASSERT_NE(first.Enter(kUser, kChair), 0) << server.Dump();
    TakePushes();
    EventRecord start{view->GetId(), CCardMainView::kCmdStart, 0, 0};
    view->OnEvent(&start);
    ASSERT_TRUE(StepUntil([&] { return started; })) << server.Dump();
    ASSERT_TRUE(StepUntil([&] { return throws >= 6 || ended; })) << server.Dump();
    ASSERT_FALSE(ended) << "the round is still on";

    first.Close();
    ASSERT_TRUE(server.WaitFor("closed link=1 chair=2")) << server.Dump();
    // The robot plays the seat meanwhile.
    StepUntil([] { return false; }, 3000);

    RawTableClient again(server.Port());
    Attach(again);
    testsupport::Bytes body;
    ASSERT_EQ(again.Enter(kUser, kChair, &body), kEnterPlaying) << server.Dump();
    ASSERT_EQ(body.size(), TableRecord::kBytes);
    const TableRecord record = TableRecord::Read(body.data());
    notify.DispatchNotify(CMrVtNotify::kRestore, body.data(), body.size());
    TakePushes();

    std::set<int> held;
    for (const CardEntry& entry : record.play.entries) {
        if (entry.nHolder == kChair && entry.nState == CS_IN_HAND) {
            held.insert(entry.nCardID);
        }
    }
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(OwnHandShown(), held) << "the own hand from the table record";
    EXPECT_EQ(data.GetCurrentChair(), record.start.nCurrentChair) << "the turn";
    EXPECT_EQ(view->GetClock()->GetValue(), std::max(record.start.nThrowWait - record.start.nClockSeconds, 0))
        << "the clock less the time gone";

    ASSERT_TRUE(StepUntil([&] { return ended; })) << server.Dump();
    int sum = 0;
    for (int chair = 0; chair < 5; ++chair) {
        sum += data.GetResultRecord().result.scoreChange[chair];
    }
    EXPECT_EQ(sum, 0);
    CanvasObject* box = view->GetSettlementBox().GetBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->IsShown(), 0) << "the settlement box after the round";
    again.Close();
}

// The seat plays its turns with the hint and the throw button (the hint passes when nothing beats
// the standing throw). Outside the own turn no play control is on the screen, and when the round
// has ended neither they nor the clock are.
TEST_F(CMrVtMainViewLiveTest, PlayControlsShowOnlyOnTheOwnTurnAndGoWithTheRound)
{
    RawTableClient only(server.Port());
    Attach(only);
    ASSERT_NE(only.Enter(kUser, kChair), 0) << server.Dump();
    TakePushes();
    EventRecord start{view->GetId(), CCardMainView::kCmdStart, 0, 0};
    view->OnEvent(&start);
    ASSERT_TRUE(StepUntil([&] { return started; })) << server.Dump();
    const auto shown = [](ButtonObject* button) { return button != nullptr && button->IsShown() != 0; };
    int turns = 0;
    int strays = 0;
    const bool finished = StepUntil([&] {
        if (ended) {
            return true;
        }
        const bool own = data.GetCurrentChair() == kChair;
        if (!own && (shown(view->GetPassButton()) || shown(view->GetHintButton()) || shown(view->GetThrowButton()))) {
            ++strays;
        }
        if (own && shown(view->GetThrowButton())) {
            ++turns;
            if (shown(view->GetHintButton())) {
                ClickOn(view->GetHintButton());
            } else {
                ClickOn(LowestOwnCard());
            }
            if (shown(view->GetThrowButton()) && view->GetThrowButton()->IsEnabled() != 0) {
                ClickOn(view->GetThrowButton());
            }
        }
        return false;
    });
    ASSERT_TRUE(finished) << server.Dump();
    EXPECT_GT(turns, 0);
    EXPECT_EQ(strays, 0) << "play controls outside the own turn";
    StepUntil([] { return false; }, 3000);
    EXPECT_FALSE(shown(view->GetPassButton()));
    EXPECT_FALSE(shown(view->GetHintButton()));
    EXPECT_FALSE(shown(view->GetThrowButton()));
    EXPECT_EQ(view->GetClock()->IsShown(), 0) << "the clock after the round";
    only.Close();
}

} // namespace
