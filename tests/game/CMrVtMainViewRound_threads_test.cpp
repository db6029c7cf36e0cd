// Whole rounds of the real table view against the table server with four robots, played by
// clicks: the server's pushes reach the view through the game's dispatcher and the card layer's,
// the view's requests go to the server on a raw connection, and the seat's part is the mouse on
// its own cards and the buttons through the engine's input. Each round ends with the result, whose
// scores are those of the rules class fed the same deal and moves. The cases: leading, beating with
// the hint and passing; a lead of a big group; the role choice taken and run out; auto-play
// switched on and off again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "game/CMrVtTable.h"
#include "game/GameCodes.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/game/GameScene.h"
#include "tests/game/RawBridgeConnection.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/RoundReference.h"
#include "tests/tools/TableServerHarness.h"

namespace {

constexpr std::int32_t kThrowId = 221170;
constexpr std::int32_t kPassId = 223100;
const CardBodyLimits kLimits{5, 64, kGameCardIds};

// How the seat plays its turns.
enum class Lead {
    kOneCard,  // the leftmost card alone
    kBigGroup, // every card of its biggest order when it has four or more, else one card
};
enum class Choice {
    kNone,    // the seat does not choose
    kClick,   // the choice button of the case's mode
    kRunsOut, // no click: the view's countdown sends the default when the time is up
};

struct RoundCase {
    std::uint32_t seed;
    int chair;
    Lead lead;
    Choice choice;
    int mode;          // the mode clicked, or the one the server gives when the time runs out
    int autoPlayTurns; // own moves the client's auto-play makes before it is switched off again
    const char* what;
};

TableServerSettings Settings(std::uint32_t seed)
{
    TableServerSettings settings;
    settings.table.seed = seed;
    settings.table.rounds = 1;
    return settings;
}

// The seat's view of one round: the scene, the server, the view and the raw connection.
class LiveRound {
public:
    explicit LiveRound(const RoundCase& c)
        : chair_(c.chair), user_(1001 + c.chair), server_(Settings(c.seed)), connection_(scene_.App()),
          notify_(scene_.App(), data_), client_(server_.Port())
    {
        scene_.App().gameData = &data_;
        scene_.App().connection = &connection_;
        scene_.App().frame.subSystem = &chat_;
        scene_.App().RoomRecord().roomId = RawTableClient::kRoom;
        scene_.App().SetIdentity(user_, RawTableClient::kTable, chair_, 0);
        scene_.Seat(chair_, user_, "tester", 0);
        scene_.App().SeatRecord(chair_).seat = chair_;
        view_ = scene_.AddView<CMrVtMainView>(1280, 700);
        connection_.client = &client_;
    }
    ~LiveRound()
    {
        client_.Close();
        scene_.App().gameData = nullptr;
        scene_.App().connection = nullptr;
        scene_.App().frame.subSystem = nullptr;
    }

    bool Enter() { return client_.Enter(user_, chair_) != 0; }
    // The engine and the server's clock move by ms; then what the server sent is dispatched.
    bool Step(int ms = 200)
    {
        scene_.Scene().AdvanceMs(static_cast<std::uint32_t>(ms));
        // The server ends the connection after its last round: what it sent before still counts.
        const bool connected = client_.Sync();
        for (const testsupport::ZekReceived& push : client_.TakeKept()) {
            Take(push);
            notify_.DispatchNotify(push.header.id, push.body.data(), push.body.size());
        }
        return connected;
    }
    // Steps until done holds, at most limitMs of the manual clock (a whole round takes a few minutes
    // of it with the robots' second a move).
    bool StepUntil(const std::function<bool()>& done, int limitMs = 30 * 60 * 1000)
    {
        for (int ms = 0; ms < limitMs && !done(); ms += 200) {
            if (!Step()) {
                break;
            }
        }
        return done();
    }

    // A click of the engine's input at a point of the window.
    void ClickAt(double x, double y)
    {
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        scene_.Scene().User().Move(px, py);
        scene_.Scene().User().Click(px, py);
        scene_.Scene().NextUpdate();
    }
    void ClickButton(ButtonObject* button, const char* what)
    {
        ASSERT_NE(button, nullptr) << what;
        ASSERT_NE(button->IsShown(), 0) << what;
        ClickAt(button->GetX(), button->GetY());
    }
    // The own cards in hand, left to right.
    std::vector<CMrVtCard*> Hand()
    {
        std::vector<CMrVtCard*> hand;
        for (int i = 0; i < CMrVtMainView::kCards; ++i) {
            CMrVtCard* card = view_->GetCard(i);
            if (card->GetChair() == chair_ && card->GetCardState() == CCardSprite::kStateInHand) {
                hand.push_back(card);
            }
        }
        std::sort(hand.begin(), hand.end(),
                  [](CMrVtCard* a, CMrVtCard* b) { return a->GetPositionIndex() < b->GetPositionIndex(); });
        return hand;
    }
    // The left strip of a card, which the next card in the row leaves uncovered.
    void ClickCard(CMrVtCard* card) { ClickAt(card->GetLeft() + 4, card->GetY()); }
    std::vector<int> Raised()
    {
        std::vector<int> ids;
        for (CMrVtCard* card : Hand()) {
            if (card->IsSelected()) {
                ids.push_back(card->GetCardId());
            }
        }
        return ids;
    }
    // The seat's turn with its play buttons up, not yet answered.
    bool TurnToPlay()
    {
        ButtonObject* throwButton = view_->GetThrowButton();
        return playing && result_ == nullptr && data_.GetCurrentChair() == chair_ && throwButton != nullptr &&
               throwButton->IsShown() != 0 && played.moves.size() != answeredAt_;
    }
    bool FreeLead() { return data_.GetTableRecord().play.nLastThrowChair == -1; }

    // Plays the seat's turn by clicks: a lead as the case says, a following turn by the hint, then
    // the throw button, or the pass button when the hint raised nothing.
    void PlayTurn(Lead lead)
    {
        answeredAt_ = played.moves.size();
        std::vector<CMrVtCard*> hand = Hand();
        ASSERT_FALSE(hand.empty());
        if (FreeLead()) {
            std::vector<CMrVtCard*> group = lead == Lead::kBigGroup ? BiggestGroup(hand) : std::vector<CMrVtCard*>{};
            if (group.size() < 4) {
                group = {hand.front()};
            }
            for (CMrVtCard* card : group) {
                ClickCard(card);
            }
            ASSERT_EQ(Raised().size(), group.size()) << "every clicked card is raised";
            pending_ = group.size() >= 4 ? Move::kBigGroup : Move::kLead;
            ClickButton(view_->GetThrowButton(), "出牌");
            return;
        }
        ClickButton(view_->GetHintButton(), "提示");
        if (!Raised().empty()) {
            pending_ = Move::kHint;
            ClickButton(view_->GetThrowButton(), "出牌");
            return;
        }
        pending_ = Move::kPass;
        // An unbeatable hint may have passed already.
        if (view_->GetPassButton() != nullptr && view_->GetPassButton()->IsShown() != 0) {
            ClickButton(view_->GetPassButton(), "不出");
        }
    }

    enum class Move { kNone, kLead, kHint, kPass, kBigGroup, kAuto };

    GameScene& Scene() { return scene_; }
    CMrVtMainView& View() { return *view_; }
    CMrVtGameData& Data() { return data_; }
    TableServerHarness& Server() { return server_; }
    const ResultRecord* Result() const { return result_; }

    PlayedRound played;
    bool started = false;
    bool playing = false;
    bool choiceOpened = false;
    // The seat's moves as the server broadcast them, by what the seat did for each.
    std::map<Move, int> ownMoves;
    std::vector<int> ownThrowSizes;
    // What the seat's next move is, from its last clicks (kAuto while auto-play is on).
    Move pending_ = Move::kNone;

private:
    std::vector<CMrVtCard*> BiggestGroup(const std::vector<CMrVtCard*>& hand)
    {
        std::map<int, std::vector<CMrVtCard*>> byOrder;
        for (CMrVtCard* card : hand) {
            byOrder[CMrVtTable::GetCardOrder(card->GetCardId(), 0, 0)].push_back(card);
        }
        std::vector<CMrVtCard*> biggest;
        for (auto& [order, cards] : byOrder) {
            if (cards.size() > biggest.size()) {
                biggest = cards;
            }
        }
        return biggest;
    }
    void Take(const testsupport::ZekReceived& push)
    {
        const std::int32_t id = push.header.id;
        const std::uint8_t* body = push.body.data();
        const std::size_t length = push.body.size();
        if (id == CMrVtNotify::kGameStart && length >= StartRecord::kBytes) {
            played.start = StartRecord::Read(body);
            started = true;
        } else if (id == GM_CHOICE_OPEN || id == GM_ENTHRONE) {
            choiceOpened = true;
        } else if (id == GM_MODE) {
            std::int32_t mode = 0;
            if (ReadModeBody(body, length, mode)) {
                played.mode = mode;
                playing = true;
            }
        } else if (id == GM_NEW_GUARD) {
            NewGuardBody guard;
            if (ReadNewGuardBody(body, length, guard)) {
                played.guard = guard.chair;
                played.askedCard = guard.cardId;
            }
        } else if (id == kThrowId) {
            ThrowRecord record;
            if (ThrowRecord::FromBody(body, length, kLimits, record)) {
                RoundMove move{record.nChairNO, false, {}};
                move.ids.assign(record.unite.nCardIDs, record.unite.nCardIDs + record.unite.nCardCount);
                if (record.nChairNO == chair_) {
                    ownThrowSizes.push_back(record.unite.nCardCount);
                }
                Own(move);
            }
        } else if (id == kPassId) {
            PassRecord pass;
            if (PassRecord::FromBody(body, length, kLimits, pass)) {
                Own(RoundMove{pass.nChairNO, true, {}});
            }
        } else if (id == CMrVtNotify::kGameResult && length >= ResultRecord::kBytes) {
            played.result = ResultRecord::Read(body);
            result_ = &played.result;
            playing = false;
        }
    }
    void Own(const RoundMove& move)
    {
        if (move.chair == chair_) {
            ++ownMoves[pending_];
            if (pending_ != Move::kAuto) {
                pending_ = Move::kNone;
            }
        }
        played.moves.push_back(move);
    }

    int chair_;
    std::int32_t user_;
    GameScene scene_;
    TableServerHarness server_;
    CMrVtGameData data_;
    RawBridgeConnection connection_;
    CMrVtNotify notify_;
    ChatRecorder chat_;
    CMrVtMainView* view_ = nullptr;
    RawTableClient client_;
    const ResultRecord* result_ = nullptr;
    std::size_t answeredAt_ = static_cast<std::size_t>(-1);
};

const RoundCase kCases[] = {
    {2, 2, Lead::kOneCard, Choice::kNone, 0, 0, "a rebel leading one card, beating with the hint, passing"},
    {9, 4, Lead::kBigGroup, Choice::kNone, 0, 0, "the emperor leading his biggest group"},
    {1, 0, Lead::kOneCard, Choice::kClick, kModeOpenGuard, 0, "the guard clicking 明保"},
    {6, 3, Lead::kOneCard, Choice::kClick, kModeHiddenSolo, 0, "both role cards, clicking 暗独"},
    {5, 1, Lead::kOneCard, Choice::kRunsOut, kModeHiddenGuard, 0, "the guard letting the choice run out"},
    {2, 2, Lead::kOneCard, Choice::kNone, 0, 3, "a rebel under auto-play for three moves, then by clicks"},
};

TEST(CMrVtMainViewRound, ASeatPlaysAWholeRoundByClicksAndScoresAsTheRules)
{
    for (const RoundCase& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(c.seed));
        LiveRound round(c);
        ASSERT_TRUE(round.Enter()) << round.Server().Dump();
        ASSERT_TRUE(round.Step());
        CMrVtMainView& view = round.View();
        // The framework tells the view of the seated players once the seat is entered.
        EventRecord seated{view.GetId(), 80000011, 0, 0};
        view.OnEvent(&seated);
        round.ClickButton(view.GetStartButton(), "开始");
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(round.StepUntil([&] { return round.started; })) << round.Server().Dump();

        bool clickedChoice = false;
        bool sawChoiceButtons = false;
        bool autoPlayOn = false;
        int autoMoves = 0;
        bool failed = false;
        const bool ended = round.StepUntil([&] {
            if (failed || round.Result() != nullptr) {
                return true;
            }
            ButtonObject* choice = c.mode != 0 ? view.GetChoiceButton(c.mode) : nullptr;
            if (choice != nullptr && choice->IsShown() != 0) {
                sawChoiceButtons = true;
                if (c.choice == Choice::kClick && !clickedChoice) {
                    clickedChoice = true;
                    round.ClickButton(choice, "the choice");
                }
            }
            if (c.autoPlayTurns > 0 && !autoPlayOn && autoMoves == 0 && round.TurnToPlay()) {
                round.ClickButton(view.GetAutoPlayButton(), "托管");
                autoPlayOn = true;
                round.pending_ = LiveRound::Move::kAuto;
            }
            if (autoPlayOn) {
                autoMoves = round.ownMoves[LiveRound::Move::kAuto];
                if (autoMoves >= c.autoPlayTurns) {
                    round.ClickButton(view.GetAutoPlayButton(), "托管");
                    autoPlayOn = false;
                    round.pending_ = LiveRound::Move::kNone;
                }
                return false;
            }
            if (round.TurnToPlay()) {
                round.PlayTurn(c.lead);
                failed = ::testing::Test::HasFatalFailure();
            }
            return false;
        });
        ASSERT_FALSE(failed);
        ASSERT_TRUE(ended) << round.Server().Dump();
        ASSERT_NE(round.Result(), nullptr) << round.Server().Dump();
        EXPECT_EQ(round.Server().Count("timeout chair=" + std::to_string(c.chair)), 0u)
            << "the seat answered every turn and choice itself\n"
            << round.Server().Dump();

        // The rules class fed the same deal, mode and moves.
        ResultRecord expected;
        std::string why;
        ASSERT_TRUE(ReplayRound(round.played, &expected, &why)) << why;
        int sum = 0;
        for (int chair = 0; chair < 5; ++chair) {
            sum += round.Result()->result.scoreChange[chair];
            EXPECT_EQ(round.Result()->nPlaces[chair], expected.nPlaces[chair]) << "chair " << chair;
            EXPECT_EQ(round.Result()->result.scoreChange[chair], expected.result.scoreChange[chair])
                << "chair " << chair;
        }
        EXPECT_EQ(sum, 0);
        for (ButtonObject* button : {view.GetThrowButton(), view.GetPassButton(), view.GetHintButton()}) {
            EXPECT_EQ(button->IsShown(), 0) << "no play button after the round";
        }
        EXPECT_EQ(round.Data().GetResultRecord().result.scoreChange[c.chair],
                  round.Result()->result.scoreChange[c.chair])
            << "the game data holds the result the view shows";

        using Move = LiveRound::Move;
        switch (c.choice) {
        case Choice::kNone:
            break;
        case Choice::kClick:
            EXPECT_TRUE(clickedChoice) << "the choice buttons came up";
            EXPECT_EQ(round.played.mode, c.mode);
            break;
        case Choice::kRunsOut:
            EXPECT_TRUE(sawChoiceButtons);
            // The view's own countdown sends the default before the server's time is up.
            EXPECT_EQ(round.played.mode, c.mode) << "the default choice";
            break;
        }
        if (c.choice != Choice::kNone) {
            EXPECT_EQ(view.GetChoiceButton(c.mode)->IsShown(), 0) << "the choice buttons went with the choice";
        }
        if (c.lead == Lead::kBigGroup) {
            EXPECT_GE(round.ownMoves[Move::kBigGroup], 1) << "a group of four or more went out";
            EXPECT_TRUE(
                std::any_of(round.ownThrowSizes.begin(), round.ownThrowSizes.end(), [](int n) { return n >= 4; }));
        } else if (c.autoPlayTurns == 0) {
            EXPECT_GE(round.ownMoves[Move::kLead], 1) << "the seat led";
        }
        if (c.autoPlayTurns > 0) {
            EXPECT_GE(round.ownMoves[Move::kAuto], c.autoPlayTurns) << "auto-play moved for the seat";
            EXPECT_EQ(view.IsAutoPlay(), 0) << "auto-play is off again";
            EXPECT_GE(round.ownMoves[Move::kLead] + round.ownMoves[Move::kHint] + round.ownMoves[Move::kPass], 1)
                << "the seat played by clicks after auto-play";
        }
        if (c.seed == 2 && c.autoPlayTurns == 0) {
            EXPECT_GE(round.ownMoves[Move::kHint], 1) << "the hint beat a throw";
            EXPECT_GE(round.ownMoves[Move::kPass], 1) << "the seat passed";
        }
    }
}

} // namespace
