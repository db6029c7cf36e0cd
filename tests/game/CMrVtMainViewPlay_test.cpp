// The game's table view plays by the game's rules: the throw check, the hint and the throw follow
// the game's order (a "2" over an "A", the "3"s and "4"s over the "2"s); the hand sorts by it; the
// own hand alone takes the pointer; an unbeatable hint passes; the automatic lead is the lowest
// order; a press on 托管 made while the clock's own move was out keeps the auto-play it asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "cardgame/CCardConnection.h"
#include "cardgame/CCardPlayerBoard.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/controls/TooltipObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtTable.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/game/GameScene.h"
#include "tests/game/MrVtDeals.h"

namespace {

// Card ids of the first deck: suit s, value v (1 the "2" ... 13 the "A").
constexpr int Id(int suit, int value)
{
    return suit * 13 + value - 1;
}
constexpr int kBigJoker = 53;

// The card layer's recording connection that lets a test act while a move's request is out, as
// the player does while the window waits for the server's reply.
class WaitingConnection : public RecordingCardConnection {
public:
    using RecordingCardConnection::RecordingCardConnection;

    std::int32_t SendThrow(const ThrowRecord& record) override
    {
        WhileOut();
        return RecordingCardConnection::SendThrow(record);
    }
    std::int32_t SendPass(const PassRecord& record) override
    {
        WhileOut();
        return RecordingCardConnection::SendPass(record);
    }

    std::function<void()> whileOut;

private:
    void WhileOut()
    {
        if (whileOut) {
            whileOut();
        }
    }
};

class CMrVtMainViewPlayTest : public ::testing::Test {
protected:
    CMrVtMainViewPlayTest() : connection(scene.App())
    {
        scene.App().seats = 5;
        scene.App().gameData = &data;
        scene.App().connection = &connection;
        scene.App().SetIdentity(1001, 0, 0, 0);
        for (int chair = 0; chair < 5; ++chair) {
            scene.Seat(chair, 1001 + chair, "P", 0);
        }
        view = scene.AddView<CMrVtMainView>(1280, 700);
        data.SetStatus(0x101);
        data.SetCurrentChair(0);
    }
    ~CMrVtMainViewPlayTest() override
    {
        scene.App().gameData = nullptr;
        scene.App().connection = nullptr;
    }

    // The own chair holds the ids; chair 1 holds ten unknown cards.
    void Hold(const std::vector<int>& ids)
    {
        view->ResetTable();
        int k = 0;
        for (const int id : ids) {
            CMrVtCard* card = view->GetCard(k);
            card->SetChair(0);
            card->SetSeat(0);
            card->SetCardState(CCardSprite::kStateInHand);
            card->SetCardId(id);
            card->SetFaceUp(true);
            card->SetPositionIndex(k++);
            card->Refresh();
        }
        for (int i = 0; i < 10; ++i, ++k) {
            CMrVtCard* card = view->GetCard(k);
            card->SetChair(1);
            card->SetSeat(view->ChairToSeat2(1, 0));
            card->SetCardState(CCardSprite::kStateInHand);
            card->SetPositionIndex(i);
            card->Refresh();
        }
        view->SortHand(view->GetSortMode());
        view->EnableOwnInput();
    }
    // The standing throw: chair 4 threw the ids (none: a free lead).
    void Standing(const std::vector<int>& ids)
    {
        PlayState& play = data.GetTableRecord().play;
        play.lastThrow.Clear();
        if (ids.empty()) {
            play.nLastThrowChair = -1;
            return;
        }
        CMrVtTable rules;
        UniteDetails details;
        details.Clear();
        ASSERT_TRUE(rules.GetUniteDetails(4, ids.data(), static_cast<int>(ids.size()), details, UT_PAIR));
        play.nLastThrowChair = 4;
        play.lastThrow = details.records[0];
    }
    void Raise(const std::vector<int>& ids)
    {
        view->UnselectAll();
        for (int k = 0; k < 100; ++k) {
            CMrVtCard* card = view->GetCard(k);
            if (card->GetChair() == 0 && std::find(ids.begin(), ids.end(), card->GetCardId()) != ids.end()) {
                card->Select();
            }
        }
        view->UpdateThrowButton();
    }
    std::vector<int> Raised()
    {
        std::vector<int> ids;
        for (int k = 0; k < 100; ++k) {
            CMrVtCard* card = view->GetCard(k);
            if (card->GetChair() == 0 && card->GetCardState() == CCardSprite::kStateInHand && card->IsSelected()) {
                ids.push_back(card->GetCardId());
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The own hand's ids by position, left to right.
    std::vector<int> Row()
    {
        std::vector<CMrVtCard*> hand;
        for (int k = 0; k < 100; ++k) {
            CMrVtCard* card = view->GetCard(k);
            if (card->GetChair() == 0 && card->GetCardState() == CCardSprite::kStateInHand) {
                hand.push_back(card);
            }
        }
        std::sort(hand.begin(), hand.end(),
                  [](CMrVtCard* a, CMrVtCard* b) { return a->GetPositionIndex() < b->GetPositionIndex(); });
        std::vector<int> ids;
        for (CMrVtCard* card : hand) {
            ids.push_back(card->GetCardId());
        }
        return ids;
    }

    GameScene scene;
    CMrVtGameData data;
    WaitingConnection connection;
    CMrVtMainView* view = nullptr;
};

TEST_F(CMrVtMainViewPlayTest, TheThrowButtonFollowsTheGamesOrder)
{
    const std::vector<int> aces{Id(0, 13), Id(1, 13)};
    const std::vector<int> twos{Id(0, 1), Id(1, 1)};
    const std::vector<int> kings{Id(0, 12), Id(1, 12)};
    const std::vector<int> threeAndFour{Id(2, 2), Id(3, 3)};
    Hold({Id(0, 1), Id(1, 1), Id(2, 1), Id(0, 12), Id(1, 12), Id(0, 13), Id(1, 13), Id(2, 2), Id(3, 3), kBigJoker});
    struct Case {
        const char* what;
        std::vector<int> standing;
        std::vector<int> raised;
        bool enabled;
    };
    const Case cases[] = {
        {"a pair of 2s beats a pair of As", aces, twos, true},
        {"a pair of Ks does not", aces, kings, false},
        {"a 3 and a 4 are one order above the 2s", twos, threeAndFour, true},
        {"three 2s do not follow a pair", aces, {Id(0, 1), Id(1, 1), Id(2, 1)}, false},
        {"a 2 and an A are no group", aces, {Id(0, 1), Id(0, 13)}, false},
        {"any one order leads", {}, {Id(0, 1), Id(1, 1), Id(2, 1)}, true},
        {"a mix does not lead", {}, {Id(0, 1), Id(0, 12)}, false},
        {"nothing raised", {}, {}, false},
    };
    for (const Case& c : cases) {
        Standing(c.standing);
        Raise(c.raised);
        EXPECT_EQ(view->GetThrowButton()->IsEnabled() != 0, c.enabled) << c.what;
        connection.throws.clear();
        const int result = view->ThrowCards(c.raised.data(), static_cast<int>(c.raised.size()));
        if (c.enabled) {
            ASSERT_EQ(connection.throws.size(), 1u) << c.what;
            EXPECT_EQ(connection.throws[0].unite.nType, UT_PAIR) << c.what;
            EXPECT_EQ(connection.throws[0].unite.nCardCount, static_cast<int>(c.raised.size())) << c.what;
            EXPECT_EQ(connection.throws[0].nNextChair, 4) << c.what;
        } else {
            EXPECT_TRUE(connection.throws.empty()) << c.what;
            EXPECT_EQ(result, CCardConnection::kRequestFailed) << c.what;
        }
    }
}

// What the table server takes from the chair for the ids: the rules' grouping of them, then the
// rules' whole check of the throw record that carries it.
bool ServerTakes(ScriptTable& server, int chair, const std::vector<int>& ids)
{
    UniteDetails details;
    details.Clear();
    if (!server.GetUniteDetails(chair, ids.data(), static_cast<int>(ids.size()), details, UT_PAIR)) {
        return false;
    }
    ThrowRecord record;
    record.nChairNO = chair;
    record.unite = details.records[0];
    return server.CheckThrow(record) == 0;
}

// Generated deals, standing throws and picks: the throw button, the throw the view sends, the hint
// and the table server's rules judge every pick alike, and the hint finds a throw exactly when the
// server would take one of the hand's same-order picks of the standing count.
TEST_F(CMrVtMainViewPlayTest, TheButtonTheThrowTheHintAndTheServerJudgeEveryGeneratedPickAlike)
{
    std::mt19937 random(20240613);
    const auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    int taken = 0;
    int refused = 0;
    int hinted = 0;
    for (int deal = 0; deal < 80; ++deal) {
        std::vector<std::int32_t> kept = KeptCards();
        std::shuffle(kept.begin(), kept.end(), random);
        std::array<std::vector<std::int32_t>, 5> hands;
        for (int c = 0; c < 5; ++c) {
            hands[c].assign(kept.begin() + 20 * c, kept.begin() + 20 * (c + 1));
        }
        ScriptTable server;
        server.DealHands(0, hands);
        server.StartPlay(kModeOpenGuard);
        const auto ofOrder = [&](const std::vector<std::int32_t>& hand, int order) {
            std::vector<int> same;
            for (const int id : hand) {
                if (server.CardOrder(id, 1) == order) {
                    same.push_back(id);
                }
            }
            return same;
        };
        // Chair 4 leads with a group of one order from its hand, or nothing stands (a free lead).
        if (deal % 4 != 0) {
            std::vector<int> lead = ofOrder(hands[4], server.CardOrder(hands[4][pick(20)], 1));
            lead.resize(1 + pick(static_cast<int>(lead.size())));
            server.SetTurn(4, 20);
            ASSERT_EQ(server.Throw(4, lead), 0) << "deal " << deal;
        }
        server.SetTurn(0, 20);
        Hold(std::vector<int>(hands[0].begin(), hands[0].end()));
        PlayState& play = data.GetTableRecord().play;
        play.nLastThrowChair = server.GetLastThrowChair();
        play.lastThrow = server.GetLastThrow();

        // Picks of one order of every count, and picks of any cards.
        std::vector<std::vector<int>> picks;
        for (int k = 0; k < 8; ++k) {
            std::vector<int> same = ofOrder(hands[0], server.CardOrder(hands[0][pick(20)], 1));
            same.resize(1 + pick(static_cast<int>(same.size())));
            picks.push_back(same);
            std::vector<int> any(hands[0].begin(), hands[0].end());
            std::shuffle(any.begin(), any.end(), random);
            any.resize(1 + pick(4));
            picks.push_back(any);
        }
        for (const std::vector<int>& ids : picks) {
            const bool takes = ServerTakes(server, 0, ids);
            (takes ? taken : refused) += 1;
            Raise(ids);
            EXPECT_EQ(view->GetThrowButton()->IsEnabled() != 0, takes) << "deal " << deal << ": the button";
            connection.throws.clear();
            (void)view->ThrowCards(ids.data(), static_cast<int>(ids.size()));
            EXPECT_EQ(connection.throws.size(), takes ? 1u : 0u) << "deal " << deal << ": the throw";
        }

        // The hint beats the standing throw with what the server takes, or finds nothing when no
        // same-order pick of the standing count would be taken.
        if (server.GetLastThrowChair() == -1) {
            continue;
        }
        const int count = server.GetLastThrow().nCardCount;
        bool any = false;
        for (int order = 0; order <= 22 && !any; ++order) {
            std::vector<int> same = ofOrder(hands[0], order);
            if (static_cast<int>(same.size()) >= count) {
                same.resize(static_cast<std::size_t>(count));
                any = ServerTakes(server, 0, same);
            }
        }
        connection.throws.clear();
        view->OnHintButton();
        const std::vector<int> hint = Raised();
        EXPECT_EQ(!hint.empty(), any) << "deal " << deal << ": the hint";
        if (!hint.empty()) {
            ++hinted;
            EXPECT_TRUE(ServerTakes(server, 0, hint)) << "deal " << deal << ": the hint's pick";
        }
    }
    // Enough of each kind that the agreement says something.
    EXPECT_GT(taken, 100);
    EXPECT_GT(refused, 300);
    EXPECT_GT(hinted, 20);
}

TEST_F(CMrVtMainViewPlayTest, TheHandSortsByTheGamesOrder)
{
    Hold({Id(0, 4), Id(0, 13), Id(0, 1), kBigJoker, Id(0, 2), Id(1, 3)});
    // Big joker, then the "3" and the "4" (one order, by suit), the "2", the "A", the "5".
    EXPECT_EQ(Row(), (std::vector<int>{kBigJoker, Id(1, 3), Id(0, 2), Id(0, 1), Id(0, 13), Id(0, 4)}));
}

// The game's sort toggles switch the modes as the card layer's do, and also lower every raised card
// and check the throw button again, so that a pick made before the sort cannot be thrown unseen.
TEST_F(CMrVtMainViewPlayTest, TheSortTogglesLowerTheRaisedCardsAndCheckTheThrowAgain)
{
    Hold({Id(0, 12), Id(1, 12), Id(0, 5)});
    Standing({});
    const struct {
        std::int32_t command;
        int mode;
    } steps[] = {{CCardMainView::kCmdSortBig, 4},  {80000140, 3}, {CCardMainView::kCmdSortBig, 1},
                 {CCardMainView::kCmdSortType, 6}, {80000140, 3}, {80000140, 6}};
    int i = 0;
    for (const auto& step : steps) {
        Raise({Id(0, 12), Id(1, 12)});
        ASSERT_NE(view->GetThrowButton()->IsEnabled(), 0) << "step " << i;
        EventRecord command{view->GetId(), step.command, 0, 0};
        view->OnEvent(&command);
        EXPECT_EQ(view->GetSortMode(), step.mode) << "step " << i;
        EXPECT_TRUE(Raised().empty()) << "step " << i;
        EXPECT_EQ(view->GetThrowButton()->IsEnabled(), 0) << "step " << i;
        ++i;
    }
}

TEST_F(CMrVtMainViewPlayTest, HintsStepUpThroughTheBeatingOrdersAndPassWhenNoneIsLeft)
{
    Hold({Id(0, 12), Id(1, 12), Id(0, 1), Id(1, 1), Id(2, 2), Id(3, 2), Id(0, 5)});
    Standing({Id(2, 13), Id(3, 13)});
    data.SetCurrentChair(0);
    view->ShowPlayButtons();
    view->OnHintButton();
    EXPECT_EQ(Raised(), (std::vector<int>{Id(0, 1), Id(1, 1)})) << "the 2s are the weakest pair over the As";
    EXPECT_NE(view->GetThrowButton()->IsEnabled(), 0);
    view->OnHintButton();
    EXPECT_EQ(Raised(), (std::vector<int>{Id(2, 2), Id(3, 2)})) << "then the 3s";
    view->OnHintButton();
    EXPECT_EQ(Raised(), (std::vector<int>{Id(0, 1), Id(1, 1)})) << "and round again";

    Standing({kBigJoker, kBigJoker + 54});
    view->ShowPlayButtons();
    connection.passes.clear();
    view->OnHintButton();
    EXPECT_EQ(connection.passes.size(), 1u) << "nothing beats the jokers: the hint passes";
}

TEST_F(CMrVtMainViewPlayTest, TheAutomaticLeadIsTheLowestOrderAndAHandOfThreesGoesOutWhole)
{
    Hold({Id(0, 1), Id(1, 4), Id(2, 4), Id(0, 13), kBigJoker});
    Standing({});
    view->UnselectAll();
    view->AutoSelect();
    EXPECT_EQ(Raised(), (std::vector<int>{Id(1, 4), Id(2, 4)}));

    Hold({Id(0, 2), Id(1, 2), Id(3, 2)});
    connection.throws.clear();
    view->ShowPlayButtons();
    ASSERT_EQ(connection.throws.size(), 1u) << "the last 3s are thrown for the player";
    EXPECT_EQ(connection.throws[0].unite.nCardCount, 3);
}

TEST_F(CMrVtMainViewPlayTest, OnlyTheOwnHandTakesThePointer)
{
    Hold({Id(0, 1), Id(0, 5)});
    int own = 0;
    for (int k = 0; k < 100; ++k) {
        CMrVtCard* card = view->GetCard(k);
        const bool mine = card->GetChair() == 0 && card->GetCardState() == CCardSprite::kStateInHand;
        EXPECT_EQ(card->IsInputEnabled(), mine) << k;
        own += mine ? 1 : 0;
    }
    EXPECT_EQ(own, 2);
    scene.App().SetIdentity(1001, 0, 0, 1);
    view->EnableOwnInput();
    for (int k = 0; k < 100; ++k) {
        EXPECT_FALSE(view->GetCard(k)->IsInputEnabled()) << "a looker-on clicks no card";
    }
}

// The play buttons come on the own turn only, and never in a replay or to a looker-on.
TEST_F(CMrVtMainViewPlayTest, ThePlayButtonsComeOnlyOnTheOwnTurnOfAGamePlayedHere)
{
    Hold({Id(0, 12), Id(1, 12), Id(0, 5)});
    Standing({Id(2, 13)});
    const struct {
        const char* what;
        std::function<void()> set;
        bool shown;
    } cases[] = {
        {"the own turn", [] {}, true},
        {"another chair's turn", [&] { data.SetCurrentChair(1); }, false},
        {"looking on", [&] { scene.App().SetIdentity(1001, 0, 0, 1); }, false},
        {"a replay", [&] { scene.App().SetReplayMode(1); }, false},
    };
    for (const auto& c : cases) {
        view->HidePlayButtons();
        data.SetCurrentChair(0);
        scene.App().SetIdentity(1001, 0, 0, 0);
        scene.App().SetReplayMode(0);
        c.set();
        view->ShowPlayButtons();
        for (ButtonObject* button : {view->GetThrowButton(), view->GetPassButton(), view->GetHintButton()}) {
            EXPECT_EQ(button->IsShown() != 0, c.shown) << c.what;
        }
    }
}

// The buttons leave the screen, not only the scene: a hidden button's area is drawn again.
TEST_F(CMrVtMainViewPlayTest, HiddenPlayButtonsLeaveTheScreen)
{
    Hold({Id(0, 12), Id(1, 12), Id(0, 5)});
    Standing({Id(2, 13)});
    const std::vector<ButtonObject*> buttons{view->GetPassButton(), view->GetHintButton(), view->GetThrowButton()};
    // Plain blocks that stand out from the table.
    scene.Scene().AddSkin("testButton", 60, 24, {0xFF00FF});
    const ImageView block = scene.Scene().Image("testButton");
    for (ButtonObject* button : buttons) {
        button->SetImage(&block, true);
    }
    const auto pixels = [&] {
        scene.Scene().Redraw();
        std::vector<std::uint32_t> at;
        for (ButtonObject* button : buttons) {
            at.push_back(scene.Scene().PixelAt(static_cast<int>(button->GetX()), static_cast<int>(button->GetY())));
        }
        return at;
    };
    view->ShowPlayButtons();
    EXPECT_EQ(pixels(), std::vector<std::uint32_t>(3, 0xFF00FF)) << "the shown buttons";
    view->HidePlayButtons();
    const std::vector<std::uint32_t> after = pixels();
    // The whole table drawn again: what the screen must show without the buttons.
    view->Invalidate();
    const std::vector<std::uint32_t> table = pixels();
    EXPECT_NE(table, std::vector<std::uint32_t>(3, 0xFF00FF));
    EXPECT_EQ(after, table) << "the hidden buttons stayed on the screen";
}

TEST_F(CMrVtMainViewPlayTest, WithTheLinkGoneTheClockStopsAndThePlayControlsGo)
{
    Hold({Id(0, 12), Id(1, 12), Id(0, 5)});
    Standing({Id(2, 13)});
    ImageNumberObject* clock = view->GetClock();
    ASSERT_NE(clock, nullptr);
    view->StartClockTimer();
    view->StartClockWatchdog();
    view->MoveClock(0, 20);
    clock->Show();
    view->ShowPlayButtons();
    view->GetAutoPlayButton()->Show();
    ASSERT_TRUE(view->GetThrowButton()->IsShown());
    ASSERT_NE(view->GetBoard(0), nullptr);
    ASSERT_EQ(view->GetBoard(0)->GetHighlight(), 1) << "the turn's board is lit";
    view->StopPlay();
    for (int seat = 0; seat < 5; ++seat) {
        if (CCardPlayerBoard* board = view->GetBoard(seat)) {
            EXPECT_EQ(board->GetHighlight(), 0) << "seat " << seat << " stays lit as if its turn ran";
        }
    }
    const int stoppedAt = clock->GetValue();
    // Long enough for the clock to run out and for its watchdog to start it again.
    for (int second = 0; second < 25; ++second) {
        scene.Scene().AdvanceMs(1000);
    }
    EXPECT_FALSE(clock->IsShown()) << "the clock still shows";
    EXPECT_EQ(clock->GetValue(), stoppedAt) << "the clock still counts";
    for (ButtonObject* button :
         {view->GetPassButton(), view->GetHintButton(), view->GetThrowButton(), view->GetAutoPlayButton()}) {
        EXPECT_FALSE(button->IsShown()) << "a play button stays";
    }
    EXPECT_TRUE(connection.throws.empty()) << "the run-out clock played for the player";
}

TEST_F(CMrVtMainViewPlayTest, TheHandListMendsTheOwnHandAndEvensTheOtherChairsOut)
{
    // The own row holds a card it does not have (2 of suit 1) and lacks one it has (9 of suit 3);
    // chair 1 shows ten cards where the list gives it nine and chair 2 one.
    const int kept = Id(0, 5);
    const int wrong = Id(1, 5);
    const int also = Id(2, 7);
    const int missing = Id(3, 9);
    const auto list = [](const std::vector<std::pair<int, int>>& holders) {
        HandCheckBody body;
        std::size_t e = 0;
        for (const auto& [id, holder] : holders) {
            body.entries[e++] = HandCheckEntry{id, CS_IN_HAND, holder};
        }
        return body;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> holders;
        std::vector<int> own;
        std::array<int, 5> counts;
    };
    std::vector<std::pair<int, int>> same{{kept, 0}, {wrong, 0}, {also, 0}};
    std::vector<std::pair<int, int>> mended{{kept, 0}, {also, 0}, {missing, 0}};
    for (int i = 0; i < 10; ++i) {
        same.emplace_back(60 + i, 1);
        mended.emplace_back(60 + i, i < 9 ? 1 : 2);
    }
    const Case cases[] = {
        {"a list that agrees changes nothing", same, {kept, wrong, also}, {3, 10, 0, 0, 0}},
        {"a list that differs mends the hand", mended, {kept, also, missing}, {3, 9, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold({kept, wrong, also});
        view->OnHandList(list(c.holders));
        std::vector<int> own;
        std::array<int, 5> counts{};
        for (int k = 0; k < 100; ++k) {
            CMrVtCard* card = view->GetCard(k);
            if (card->GetChair() < 0 || card->GetCardState() != CCardSprite::kStateInHand) {
                continue;
            }
            ++counts[static_cast<std::size_t>(card->GetChair())];
            if (card->GetChair() == 0) {
                EXPECT_TRUE(card->IsFaceUp()) << card->GetCardId();
                EXPECT_TRUE(card->IsInputEnabled()) << "the mended hand takes the pointer";
                own.push_back(card->GetCardId());
            }
        }
        std::sort(own.begin(), own.end());
        std::vector<int> expected = c.own;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(own, expected);
        EXPECT_EQ(counts, c.counts);
    }
}

// A pass shows 不出 on the player's board until the turn comes back to him, with or without cards of
// his on the table: his next throw in the trick is not drawn under it, and the players who passed
// after him keep theirs.
TEST_F(CMrVtMainViewPlayTest, APassSignGoesWhenTheTurnComesBackToThePlayer)
{
    Hold({Id(0, 5), Id(1, 5)});
    Standing({Id(2, 9), Id(3, 9)});
    const auto signShown = [&](int chair) {
        SpriteObject* sign = view->GetBoard(view->ChairToSeat(chair))->GetSign();
        return sign != nullptr && sign->IsShown() != 0;
    };
    const auto pass = [&](int chair, int next) {
        PassRecord record;
        record.nChairNO = chair;
        record.nNextChair = next;
        record.nSeconds = 20;
        view->OnPass(record);
    };
    // The turn goes 4, 3, 2, 1, 0 and round again; chair 4's pair stands.
    data.SetCurrentChair(3);
    pass(3, 2);
    pass(2, 1);
    ThrowRecord higher;
    higher.nChairNO = 1;
    higher.nNextChair = 0;
    higher.nSeconds = 20;
    higher.unite.nType = UT_PAIR;
    higher.unite.nCardCount = 2;
    higher.unite.nCardIDs[0] = Id(0, 10);
    higher.unite.nCardIDs[1] = Id(1, 10);
    view->OnThrow(higher);
    pass(0, 4);
    ASSERT_TRUE(signShown(3)) << "chair 3 passed";
    pass(4, 3);
    EXPECT_FALSE(signShown(3)) << "the turn is chair 3's again";
    for (int chair : {2, 0, 4}) {
        EXPECT_TRUE(signShown(chair)) << chair << " passed since";
    }
}

// How wide the button's tooltip is: its face fits its text ("取消托管" twice as long as "托管").
int TooltipWidth(CMrVtMainView& view, BaseObject* button)
{
    TooltipObject* tip = view.GetTooltip(button);
    return tip != nullptr ? static_cast<int>(tip->GetWidth()) : 0;
}

TEST_F(CMrVtMainViewPlayTest, APressOnAutoPlayWhileTheClocksOwnMoveIsOutLeavesAutoPlayOnAndItsTooltipSaysSo)
{
    Hold({Id(0, 5), Id(1, 7), Id(2, 9)});
    Standing({Id(3, 13)});
    view->ShowExtraControls(1);
    ButtonObject* autoPlay = view->GetAutoPlayButton();
    ASSERT_NE(autoPlay, nullptr);
    const int offWidth = TooltipWidth(*view, autoPlay);
    EXPECT_GT(offWidth, 0) << "the button has its tooltip";
    view->StartClockTimer();
    // The own turn with its clock at 0: the next tick makes the automatic move.
    const auto turnRunsOut = [&] {
        data.SetCurrentChair(0);
        view->ShowPlayButtons();
        view->MoveClock(0, 0);
        scene.Scene().AdvanceMs(1100);
    };
    turnRunsOut();
    ASSERT_EQ(connection.passes.size(), 1u);
    EXPECT_EQ(view->IsAutoPlay(), 0) << "one automatic move leaves auto-play off";
    // The second automatic move switches auto-play on once its request is back; the player pressed
    // 托管 while the request was out, and the press arrives after the switch.
    // (Its left part: the test skin's sort button beside it is wide enough to cover its middle.)
    const int x = static_cast<int>(autoPlay->GetLeft()) + 4;
    const int y = static_cast<int>(autoPlay->GetY());
    connection.whileOut = [&] {
        scene.Scene().User().Move(x, y);
        scene.Scene().User().Click(x, y);
    };
    turnRunsOut();
    connection.whileOut = nullptr;
    ASSERT_EQ(connection.passes.size(), 2u);
    scene.Scene().NextUpdate();
    scene.Scene().NextUpdate();
    EXPECT_EQ(view->IsAutoPlay(), 1) << "the press asked for auto-play, which is on";
    EXPECT_GT(TooltipWidth(*view, autoPlay), offWidth) << "the tooltip says 取消托管";
    // A press made once the player could see 取消托管 ends it.
    scene.Scene().AdvanceMs(1000);
    scene.Scene().User().Click(x, y);
    scene.Scene().NextUpdate();
    scene.Scene().NextUpdate();
    EXPECT_EQ(view->IsAutoPlay(), 0);
    EXPECT_EQ(TooltipWidth(*view, autoPlay), offWidth) << "the tooltip says 托管 again";
}

// A card picked with the pointer that leaves 出牌 grey says why where there is a word for it: when
// no cards of the hand beat the standing throw, the pass prompt shows; when some do, the pick
// alone is wrong and nothing is said.
TEST_F(CMrVtMainViewPlayTest, APickThatCannotBeThrownShowsThePassPromptWhenNothingBeatsTheThrow)
{
    const struct {
        const char* name;
        std::vector<int> hand;
        bool prompt;
    } cases[] = {
        {"nothing beats the pair of As", {Id(0, 5), Id(1, 7), Id(2, 9)}, true},
        {"the pair of 2s beats it", {Id(0, 5), Id(0, 1), Id(1, 1)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.hand);
        Standing({Id(0, 13), Id(1, 13)});
        data.SetCurrentChair(0);
        view->ShowPlayButtons();
        SpriteObject* prompt = view->GetPassPrompt();
        ASSERT_NE(prompt, nullptr);
        prompt->Hide();
        // The 5, by the pointer: a press and a release on its uncovered left part.
        CMrVtCard* five = nullptr;
        for (int k = 0; k < 100; ++k) {
            CMrVtCard* card = view->GetCard(k);
            if (card->GetChair() == 0 && card->GetCardId() == Id(0, 5)) {
                five = card;
            }
        }
        ASSERT_NE(five, nullptr);
        const int x = static_cast<int>(five->GetLeft()) + 4;
        const int y = static_cast<int>(five->GetY());
        scene.Scene().User().Move(x, y);
        scene.Scene().User().Click(x, y);
        scene.Scene().NextUpdate();
        scene.Scene().NextUpdate();
        ASSERT_EQ(Raised(), std::vector<int>{Id(0, 5)}) << "the click raised the 5";
        EXPECT_FALSE(view->GetThrowButton()->IsEnabled());
        EXPECT_EQ(prompt->IsShown() != 0, c.prompt);
    }
}

} // namespace
