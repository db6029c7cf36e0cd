// The game's table view in play: its start, throws (the guard card's reveal, a finished hand),
// passes, shown hands and the answer to a card-view request.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "cardgame/CCardTable.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/MrVtAnnouncements.h"
#include "game/MrVtChatLines.h"

namespace {

// OnPass hands this kind to ShowPassLabel, which drops every other kind.
constexpr int kPassKind = 0x20000000;

} // namespace

// First half of the start: it puts cards and boards in order, then posts the event for the clock
// and buttons, which OnPlayStartTimer sets going.
void CMrVtMainView::OnPlayStart()
{
    // The choice result sets the play's start off a moment later; when the round's notifications
    // came in a burst its result is in by then, and the round has no play left to start.
    if (!IsCardPlayOn()) {
        return;
    }
    EndChoicePhase();
    ShowExtraControls(1);
    const bool player = IsLookingOn() == 0;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr) {
            continue;
        }
        // Own cards still lying on the table go back into the hand. Selection and marks are
        // cleared for a player but left alone for an onlooker.
        if (card->GetChair() == OwnChair() && card->GetCardState() == CCardSprite::kStateOnTable) {
            card->SetCardState(CCardSprite::kStateInHand);
            if (player) {
                card->SetSelected(false);
                card->SetMarked(false);
            }
        }
        if (card->GetChair() >= 0) {
            // A card's chair stays the same while its seat depends on the view, so the seat is
            // worked out anew for cards that have a chair.
            card->SetSeat(ChairToSeat2(card->GetChair(), 0));
        }
        // A negative id means the card is not known here, so such a card is not turned up.
        if (card->GetCardId() >= 0) {
            card->SetFaceUp(true);
        }
        card->Refresh();
    }
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideAvatar();
        }
    }
    // An onlooker neither sets role marks here nor asks for the hand list.
    if (player) {
        ShowRoleMarks();
        RequestHandList();
    }
    EnableOwnInput();
    clockSteps_ = 0;
    PostLater(0, kEventPlayStartTimer);
}

void CMrVtMainView::OnPlayStartTimer()
{
    // Tested again because the round can end between the posting of the event and its arrival.
    if (!IsCardPlayOn()) {
        return;
    }
    CMrVtGameData* data = GetGameData();
    ShowGameInfoBox();
    // Both are stopped before they are started, so that a timer left from an earlier phase does
    // not run beside the new one.
    StopClockWatchdog();
    StopClockTimer();
    StartClockTimer();
    StartClockWatchdog();
    if (data != nullptr) {
        MoveClock(data->GetCurrentChair(), data->GetThrowWait());
    }
    // Tested after StartClockTimer: without a clock task the clock is not shown, since nothing
    // would count it down.
    if (ImageNumberObject* clock = GetClock(); clock != nullptr && clockTask_ != 0) {
        clock->Show();
        clock->Invalidate();
    }
    ShowPlayButtons();
    PlaySoundNamed(kSndGameStart);
    autoPlayTicks_ = 0;
}

void CMrVtMainView::OnThrow(const ThrowRecord& record)
{
    // A start still waiting is dealt with before the throw, as OnPass does too, so that it cannot
    // later put the thrown cards back into the hand.
    StartPendingPlay();
    CMrVtGameData* data = GetGameData();
    const int thrower = record.nChairNO;
    if (data == nullptr || thrower < 0 || thrower >= kPlayers) {
        return;
    }
    // The count comes from the record, so it is bounded before it serves as the length of the span
    // and the limit of the loop.
    const int count = CCardTable::BoundIds(record.unite.nCardCount);
    const std::int32_t guard = GuardCardId();
    // Planned before the sprites change. The plan also says whether the guard card's animation is
    // to run, which the loop below passes on.
    const ThrowSounds sounds =
        PlanThrowSounds(thrower, record.nPlace, std::span<const std::int32_t>(record.unite.nCardIDs, count), guard,
                        data->GetStartRecord().nMode, IsFemale(thrower));
    for (const std::string& sound : sounds.sounds) {
        PlaySoundNamed(sound.c_str());
    }
    lastHint_.Clear();
    // A throw ends the thrower's run of passes counted in OnPass.
    passCounts_[static_cast<std::size_t>(thrower)] = 0;
    PlayState& play = data->GetTableRecord().play;
    // If the thrower is also next, there is no throw to beat and the lead is free: thrower 2 with
    // next chair 2 stores -1, with next chair 3 it stores 2.
    play.nLastThrowChair = thrower == record.nNextChair ? -1 : thrower;
    play.lastThrow = record.unite;
    HidePlayButtons();
    bool guardShown = false;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const std::int32_t id = record.unite.nCardIDs[i];
        if (id < 0) {
            continue;
        }
        auto* card = dynamic_cast<CMrVtCard*>(FindSpriteByChairId(thrower, id));
        // An id without a sprite is skipped and k does not advance, so positions have no gaps: if
        // the second of three is missing, the others get positions 0 and 1.
        if (card == nullptr) {
            continue;
        }
        card->SetCardId(id);
        card->SetChair(thrower);
        card->SetSeat(ChairToSeat2(thrower, 0));
        card->SetGroupSize(count);
        card->SetPositionIndex(k);
        card->SetCardState(CCardSprite::kStateOnTable);
        card->SetFaceUp(true);
        card->SetSelected(false);
        card->SetMarked(false);
        card->SetMoving(false);
        // The first card found carries the group's count and the rest carry 0: three cards get 3,
        // 0, 0.
        card->SetGroupCount(k == 0 ? count : 0);
        card->SetInputEnabled(0);
        ++k;
        (void)guardShown;
        // The flag lets the reveal happen once. It must be set before the call, because
        // OnGuardThrown redraws the information box from it.
        if (id == guard && guardRevealed_ == 0) {
            guardRevealed_ = 1;
            guardShown = sounds.guardAnimation;
            OnGuardThrown(thrower, sounds.guardAnimation);
        }
        card->Refresh();
    }
    // A place other than 0 means the thrower has finished. All chairs are arranged again, the
    // board shows the place, and a role still unknown is settled.
    if (record.nPlace != 0) {
        for (int chair = 0; chair < kPlayers; ++chair) {
            ArrangeChairCards(chair);
        }
        if (CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat(thrower))) {
            board->ShowPlace(record.nPlace);
        }
        OnPlayerFinished(thrower);
    }
    // Runs after the thrown sprites have changed to the table state, so that they are laid out as
    // thrown cards and the remaining hand is arranged without them.
    ArrangeChairCards(thrower);
    if (thrower == OwnChair()) {
        SortHand(sortMode_);
    }
    // The buttons were hidden above and are shown again once the clock has moved, so that they fit
    // the new turn.
    MoveClock(record.nNextChair, record.nSeconds);
    ShowPlayButtons();
}

bool CMrVtMainView::IsFemale(int chair)
{
    CGameApp* app = ::GetApp();
    // The chair is checked before the seat record is read. No application or a chair out of range
    // gives false.
    return app != nullptr && chair >= 0 && chair < kPlayers && app->SeatRecord(chair).gender != 0;
}

// The animation is optional, but the roles are opened in either case, since the thrown card tells
// who the guard is.
void CMrVtMainView::OnGuardThrown(int thrower, bool animation)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    StartRecord& start = data->GetStartRecord();
    if (animation) {
        if (SpriteObject* sprite = GetGuardAnimation()) {
            RECT rect{};
            GetRect(&rect);
            // The sprite is placed at the thrower's seat, worked out from the view's present
            // rectangle, and an event hides it after 1500 ms.
            const SeatPoint at = SeatAnchor(ChairToSeat2(thrower, 0), rect);
            sprite->SetPos(at.x, at.y);
            sprite->Show();
            sprite->Invalidate();
            PostLater(1500, kEventHideGuard);
        }
    }
    const RoleMarks roles = OpenGuardRoles(start.nEmperorChair, start.nGuardChair);
    // The opened roles replace the stored ones, including any rebel set earlier by
    // OnPlayerFinished, before the marks and the box are brought up to date.
    std::copy(roles.begin(), roles.end(), start.nRoles);
    ShowRoleMarks();
    ShowGameInfoBox();
}

void CMrVtMainView::OnPlayerFinished(int chair)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr || chair < 0 || chair >= kPlayers) {
        return;
    }
    std::int32_t& role = data->GetStartRecord().nRoles[chair];
    // A player who is out of cards without having shown the guard card cannot be the guard, so an
    // unknown role becomes rebel. OnThrow handles the guard card first, so a guard who finishes
    // with it already has an open role here.
    if (role == CMrVtPlayerBoard::kRoleUnknown) {
        role = CMrVtPlayerBoard::kRoleRebel;
        ShowRoleMarks();
    }
}

void CMrVtMainView::OnPass(const PassRecord& pass)
{
    StartPendingPlay();
    const int chair = pass.nChairNO;
    if (chair >= 0 && chair < kPlayers) {
        ++passCounts_[static_cast<std::size_t>(chair)];
    }
    auto* app = dynamic_cast<CMrVtApp*>(::GetApp());
    // The sound plays unless the setting turns it off; without the game's own application there is
    // no setting to ask, and it plays.
    if (app == nullptr || app->Settings().rejectPassSound == 0) {
        PlaySoundNamed(kSndPass);
    }
    HidePlayButtons();
    ShowPassLabel(chair, kPassKind, 0);
    // When the trick is over the next player leads freely: the last thrower becomes -1, the same
    // value OnThrow stores when the turn returns to the thrower, and thrown cards are cleared.
    if (pass.nTrickOver != 0) {
        newLead_ = 1;
        if (CardPlayState* state = GetLastThrow()) {
            state->nLastThrowChair = -1;
        }
        ClearThrownSprites(-1);
    }
    MoveClock(pass.nNextChair, pass.nSeconds);
    ShowPlayButtons();
}

void CMrVtMainView::PlayThrowSound(int type, int count)
{
    (void)type, (void)count;
    // Type and count do not matter here: the sound is the same for every throw made through this
    // call.
    PlaySoundNamed(kSndThrow);
}

void CMrVtMainView::ShowPassLabel(int chair, int kind, int unused)
{
    (void)unused;
    if (kind != kPassKind) {
        return;
    }
    CCardMainView::ShowPassLabel(chair, kind, 0);
}

// Gives the ids, in sorted order, to the sprites the chair already holds in hand; it makes no
// sprites and removes none. ids must have at least as many entries as the bounded count.
void CMrVtMainView::SetChairCards(int chair, const std::int32_t* ids, int count)
{
    const int n = CCardTable::BoundIds(count);
    IdList sorted = EmptyIds();
    // Sorting is done on a copy, so the caller's list keeps its order.
    std::copy(ids, ids + n, sorted.begin());
    SortIdsByOrder(sorted.data(), n);
    std::vector<CMrVtCard*> hand;
    std::vector<CMrVtCard*> table;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr || card->GetChair() != chair) {
            continue;
        }
        if (card->GetCardState() == CCardSprite::kStateInHand) {
            hand.push_back(card);
        } else if (card->GetCardState() == CCardSprite::kStateOnTable) {
            table.push_back(card);
        }
    }
    // The hand must match the list exactly: five ids for four sprites in hand change nothing, as
    // does an empty list.
    if (n == 0 || static_cast<int>(hand.size()) != n) {
        return;
    }
    const int seat = ChairToSeat2(chair, 0);
    for (int k = 0; k < n; ++k) {
        CMrVtCard* card = hand[static_cast<std::size_t>(k)];
        // Reset drops the sprite's earlier state, so chair, seat and card state are set again even
        // though the sprite was chosen by them.
        card->Reset();
        card->SetChair(chair);
        card->SetSeat(seat);
        card->SetCardState(CCardSprite::kStateInHand);
        card->SetCardId(sorted[static_cast<std::size_t>(k)]);
        card->SetFaceUp(true);
        card->SetGroupSize(n);
        card->SetPositionIndex(k);
        card->SetRevealed(true);
        card->Refresh();
    }
    // Cards on the table keep their ids and positions and are just marked as revealed.
    for (CMrVtCard* card : table) {
        card->SetRevealed(true);
        card->Refresh();
    }
    EnableOwnInput();
}

void CMrVtMainView::OnCardsShown(const CardsShown& cards)
{
    SetChairCards(cards.nChairNO, cards.nCardIDs, cards.nCount);
    ArrangeChairCards(cards.nChairNO);
    CGameApp* app = ::GetApp();
    // For an onlooker the own chair is the one being watched. Once its hand is shown it is sorted,
    // and the button that asks for it is no longer needed.
    if (app != nullptr && IsLookingOn() != 0 && cards.nChairNO == OwnChair()) {
        SortHand(sortMode_);
        if (ButtonObject* ask = GetAskCardViewButton()) {
            ask->Hide();
        }
    }
}

void CMrVtMainView::OnCardViewReply(const CardViewReply& reply)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    // A user who is no longer found gives an empty name, so the answer is still posted.
    const auto nameOf = [app](std::int32_t userId) {
        const GamePlayerRecord* player = app->FindPlayer(userId);
        return player != nullptr ? player->Name() : std::string();
    };
    for (const std::string& post :
         CardViewAnswerLine(nameOf(reply.nUserID), reply.nAllow != 0, nameOf(reply.nAskerID))) {
        app->PostChatText(post);
    }
    // The answer goes to the chat in every case. The rest runs just for an onlooker whose own
    // request to the watched chair was refused while that hand is shown.
    if (IsLookingOn() == 0 || reply.nChairNO != OwnChair() || reply.nAskerID != app->GetUserId() || reply.nAllow != 0 ||
        IsWatchedHandShown() == 0) {
        return;
    }
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->GetChair() == OwnChair() && card->GetCardId() >= 0) {
            card->SetFaceUp(false);
            // The id is dropped as well as the face, so the refused hand is no longer held in the
            // sprites.
            card->SetCardId(-1);
            card->SetRevealed(false);
            card->Refresh();
        }
    }
}
