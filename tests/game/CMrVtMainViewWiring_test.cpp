// The game's notifications reach the real table view through the game's dispatcher: the start
// deals, a voice phrase and a chat line show their bubbles, the sign-in record shows its button,
// a card-layer notification (a throw) lands on the view's cards.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "game/CMrVtPlayerBoard.h"
#include "platform/ByteOrder.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/game/GameScene.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the real view, game data and dispatcher on one application, with a recording connection in
// place of a server. The five players 1001 to 1005 sit in chairs 0 to 4, so a chair's user id is
// 1001 plus the chair, and 1001 is the own player.
class CMrVtMainViewWiringTest : public ::testing::Test {
protected:
    CMrVtMainViewWiringTest() : connection(scene.App()), notify(scene.App(), data)
    {
        scene.App().seats = 5;
        scene.App().gameData = &data;
        scene.App().connection = &connection;
        scene.App().SetIdentity(1001, 0, 0, 0);
        for (int chair = 0; chair < 5; ++chair) {
            scene.Seat(chair, 1001 + chair, "P", 0);
            scene.App().SeatRecord(chair).seat = chair;
        }
        view = scene.AddView<CMrVtMainView>(1280, 700);
    }
    ~CMrVtMainViewWiringTest() override
    {
        // The data and the connection are declared after the scene and so are destroyed before it.
        // The application must let go of both pointers here, or it would hold dangling ones while
        // the scene is torn down.
        scene.App().gameData = nullptr;
        scene.App().connection = nullptr;
    }

    void Dispatch(std::int32_t id, const Bytes& body) { notify.DispatchNotify(id, body.data(), body.size()); }

    // The order of these members matters: the connection and the dispatcher are built from the
    // scene's application, and the dispatcher also takes the data.
    GameScene scene;
    CMrVtGameData data;
    RecordingCardConnection connection;
    CMrVtNotify notify;
    CMrVtMainView* view = nullptr;
};

TEST_F(CMrVtMainViewWiringTest, TheStartNotificationDealsOnTheView)
{
    StartRecord start = InitialTableRecord().start;
    start.nBanker = 0;
    for (int i = 0; i < 20; ++i) {
        start.nHand[i] = 10 + i;
    }
    Bytes body(StartRecord::kBytes);
    start.Write(body.data());
    Dispatch(CMrVtNotify::kGameStart, body);
    EXPECT_EQ(view->IsDealing(), 1);
    // 3600 ms is enough for all 100 cards at one card every 30 ms, which takes 3000 ms, with some
    // time to spare.
    scene.Scene().AdvanceMs(30 * 120);
    EXPECT_EQ(view->GetDealCounter(), 100);
}

TEST_F(CMrVtMainViewWiringTest, AVoicePhraseAndAChatLineShowTheirBubbles)
{
    // The body is two little-endian integers, the chair (2) and then the phrase (3).
    Bytes voice(8);
    platform::StoreLe32(voice.data(), 2);
    platform::StoreLe32(voice.data() + 4, 3);
    CMrVtPlayerBoard* board = view->GetGameBoard(view->ChairToSeat2(2, 0));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->GetBubble(), nullptr);
    EXPECT_EQ(board->GetBubble()->IsShown(), 0);
    Dispatch(GM_VOICE, voice);
    EXPECT_NE(board->GetBubble()->IsShown(), 0) << "the phrase's bubble";

    CMrVtPlayerBoard* other = view->GetGameBoard(view->ChairToSeat2(3, 0));
    // User 1004 sits in chair 3. The text copied in behind the 36-byte head is 12 bytes, so four
    // zero bytes of the 16 stay behind it and end the string.
    Bytes chat(36 + 16, 0);
    platform::StoreLe32(chat.data(), 1004);
    platform::StoreLe32(chat.data() + 8, 8);
    std::memcpy(chat.data() + 36, "<c=1>hello\r\n", 12);
    Dispatch(211200, chat);
    EXPECT_NE(other->GetBubble()->IsShown(), 0) << "the chat line's bubble";
}

TEST_F(CMrVtMainViewWiringTest, TheSignInRecordShowsTheSignInButton)
{
    ASSERT_NE(view->GetSignInButton(), nullptr);
    EXPECT_EQ(view->GetSignInButton()->IsShown(), 0);
    Bytes record(kSignInRecordBytes, 0);
    platform::StoreLe32(record.data(), 1);
    Dispatch(GM_SIGN_IN_STATE, record);
    EXPECT_NE(view->GetSignInButton()->IsShown(), 0);
}

TEST_F(CMrVtMainViewWiringTest, AThrowOfAnotherChairLandsOnTheTable)
{
    // Chair k % 5 holds card k, and each id equals its sprite's index. Card 7 is therefore in the
    // hand of chair 2 (7 % 5), the thrower below, and can be looked up again by its id.
    for (int k = 0; k < 100; ++k) {
        CMrVtCard* card = view->GetCard(k);
        card->SetChair(k % 5);
        card->SetSeat(view->ChairToSeat2(k % 5, 0));
        card->SetCardState(CCardSprite::kStateInHand);
        card->SetCardId(k);
    }
    ThrowRecord record;
    record.nChairNO = 2;
    record.nNextChair = 1;
    record.unite.nCardCount = 1;
    record.unite.nCardIDs[0] = 7;
    Dispatch(221170, record.ToBody());
    EXPECT_EQ(view->GetCard(7)->GetCardState(), CCardSprite::kStateOnTable);
}

} // namespace
