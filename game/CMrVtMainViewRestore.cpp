// The game's table view after a reconnect: the whole table rebuilt from the game data's table
// record (every card, the boards, the roles, the clock less the time gone, the places and the
// offline marks), and the phase of the round taken up where it stands.
#include <algorithm>
#include <iterator>

#include "cardgame/CCardConnection.h"
#include "cardgame/CardRelayCode.h"
#include "framework/core/CGameApp.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtTable.h"

namespace {

// A seat's player is away from the table.
constexpr std::int32_t kSeatAwayBits = 0x20 | 0x8;

// The sprite state of a card entry's state: a card not dealt, held by nobody or played earlier is
// not drawn.
int SpriteState(const CardEntry& entry)
{
    if (entry.nHolder < 0 || entry.nHolder >= CMrVtMainView::kPlayers) {
        return CCardSprite::kStateHidden;
    }
    if (entry.nState == CS_IN_HAND) {
        return CCardSprite::kStateInHand;
    }
    if (entry.nState == CS_ON_TABLE) {
        return CCardSprite::kStateOnTable;
    }
    return CCardSprite::kStateHidden;
}

} // namespace

void CMrVtMainView::RestoreTable()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    TableRecord& table = data->GetTableRecord();
    const StartRecord& start = table.start;
    const PlayState& play = table.play;
    const bool lookingOn = IsLookingOn() != 0;

    guardRevealed_ = play.nGuardRevealed;
    if (!lookingOn) {
        DebugOut("SYSMSG_PLAYER_ONLINE\n");
        if (CCardConnection* connection = Connection()) {
            (void)connection->SendGameData(CR_PRESENT, {}, 0);
        }
    }
    newLead_ = play.nNewTrick;
    for (int chair = 0; chair < kPlayers; ++chair) {
        const auto c = static_cast<std::size_t>(chair);
        std::copy_n(play.nTableCards[chair], kIdList, tableCards_[c].begin());
        passCounts_[c] = play.nPassCounts[chair];
    }

    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr) {
            continue;
        }
        const CardEntry& entry = play.entries[i];
        card->Reset();
        const int state = SpriteState(entry);
        card->SetChair(state == CCardSprite::kStateHidden && entry.nHolder < 0 ? -1 : entry.nHolder);
        card->SetSeat(card->GetChair() >= 0 ? ChairToSeat2(card->GetChair(), 0) : 0);
        // A card unknown to this client, or an id that is no card of the game, lies face down.
        const std::int32_t id = entry.nCardID >= 0 && entry.nCardID < CMrVtCard::kGameCardIds ? entry.nCardID : -1;
        card->SetCardId(id);
        card->SetFaceUp(id != -1);
        card->SetGuardMark(id != -1 && id == start.nGuardCardID);
        card->SetCardState(state);
        // Positions and counts place the card; a damaged record's are held to the cards' range.
        const int position = std::clamp(entry.nPosition, 0, kCards - 1);
        const int count = std::clamp(entry.nCount, 0, kIdList);
        card->SetPositionIndex(position);
        card->SetGroupSize(count);
        if (state == CCardSprite::kStateOnTable) {
            card->SetGroupCount(position == 0 ? count : 0);
        }
        card->Refresh();
    }
    for (int chair = 0; chair < kPlayers; ++chair) {
        const int seat = ChairToSeat2(chair, 0);
        if (CMrVtPlayerBoard* board = GetGameBoard(seat)) {
            board->SetSeatIndex(seat);
            board->SetChair(chair);
            board->PlaceBoard();
            board->HideAvatar();
        }
        ArrangeChairCards(chair);
    }
    SortHand(sortMode_);
    EnableOwnInput();
    SetBoardBonusCounts(start.nBonus);

    const DWORD status = data->GetStatus();
    if ((status & TS_DEALT) != 0) {
        RoleMarks roles;
        roles.fill(CMrVtPlayerBoard::kRoleUnknown);
        if (start.nEmperorChair >= 0 && start.nEmperorChair < kPlayers) {
            roles[static_cast<std::size_t>(start.nEmperorChair)] = CMrVtPlayerBoard::kRoleEmperor;
        }
        SetRoles(roles);
    } else if ((status & TS_CHOICE_OPEN) != 0) {
        ResumeChoicePhase();
    } else if ((status & TS_WAITING_THROW) != 0) {
        ResumePlay();
    }

    CGameApp* app = ::GetApp();
    for (int chair = 0; chair < kPlayers; ++chair) {
        if (chair == OwnChair() && !lookingOn) {
            continue;
        }
        if ((play.dwSeatStates[chair] & kSeatAwayBits) != 0) {
            if (CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat2(chair, 0))) {
                board->ShowOffline(1);
            }
        }
    }
    if (app != nullptr) {
        // The side panel's score table shows the rounds the server counted, as it does live.
        static_assert(kHistoryRows == CGameApp::kMaxSeats && kHistoryBouts == CGameApp::kHistoryRounds);
        CGameApp::SeatValues totals{};
        std::copy(std::begin(play.nScoreTotals), std::end(play.nScoreTotals), totals.begin());
        app->SetScoreHistory(play.nScoreHistory, totals, start.nBout - 1);
        app->NotifyAdvertBar();
    }
}

void CMrVtMainView::ResumePlay()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    const PlayState& play = data->GetTableRecord().play;
    StartClockTimer();
    StartClockWatchdog();
    // The turn's clock less the time already gone; a turn whose time is up shows 0.
    MoveClock(data->GetCurrentChair(), std::max(start.nThrowWait - start.nClockSeconds, 0));
    CGameApp* app = ::GetApp();
    if (app != nullptr && app->IsMatch() != 0) {
        ShowMatchInfoBox();
    } else {
        ShowGameInfoBox();
    }
    ShowExtraControls(1);
    ShowPlayButtons();
    for (int chair = 0; chair < kPlayers; ++chair) {
        CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat2(chair, 0));
        if (board != nullptr && play.nPlaces[chair] != 0) {
            board->ShowPlace(play.nPlaces[chair]);
        }
    }
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card)) {
            card->SetSelected(false);
            card->SetMarked(false);
            card->Refresh();
        }
    }
    if (guardRevealed_ != 0) {
        // As when the guard card is thrown: the animation for a guard who hid.
        OnGuardThrown(start.nGuardChair, start.nMode == kModeHiddenGuard || start.nMode == kModeHiddenSolo);
        return;
    }
    switch (start.nMode) {
    case kModeOpenGuard:
        AnnounceOpenGuard();
        break;
    case kModeOpenSolo:
        AnnounceOpenSolo();
        break;
    case kModeHiddenGuard:
        SetHiddenGuardRoles();
        break;
    case kModeHiddenSolo:
        SetHiddenSoloRoles();
        break;
    default:
        break;
    }
}
