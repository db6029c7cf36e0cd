// CCardMainView: the players' boards: binding them to chairs as players sit down, stand up and the
// table is arranged, and their ready marks.
#include <algorithm>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CardResourceNames.h"
#include "framework/core/CGameData.h"
#include "platform/ByteOrder.h"

// --- Boards ---

void CCardMainView::BindOwnBoard()
{
    // Boards are indexed by place on screen, not by chair. Index 0 is the own place, so the own
    // chair is bound to it without going through ChairToSeat.
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->SetChair(OwnChair());
    }
}

// Rebinds the board of each occupied chair, puts back its ready mark, then picks the control to
// show while waiting. Boards of empty chairs are skipped, not cleared.
void CCardMainView::RefreshPlayerBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    // Without game data the chairs are still bound; only the ready marks are left out.
    CGameData* data = GameData();
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board == nullptr || app->IsSeatOccupied(chair) == 0) {
            continue;
        }
        board->SetChair(chair);
        if (data != nullptr && data->IsSeatStarted(chair) != 0) {
            board->ShowReady();
        }
    }
    const bool soloWait = app->IsFlag13Bit1() != 0 && app->GetCmdLineField9() == 0;
    // A looker-on gets the boards but neither of the waiting controls.
    if (IsLookingOn() != 0) {
        return;
    }
    // In solo wait the start button is not offered, even when a game is playing and nothing else
    // is shown.
    if (soloWait) {
        if (app->IsGamePlaying() == 0) {
            ShowWaitSolo();
        }
        return;
    }
    ShowStartButton();
}

// Binds the occupied boards without touching ready marks or start controls. RestoreTable comes
// last, so it runs with those boards already carrying their chairs.
void CCardMainView::RefreshBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board != nullptr && app->IsSeatOccupied(chair) != 0) {
            board->SetChair(chair);
        }
    }
    RestoreTable();
}

// The event parameter carries the address of a GamePlayerRecord, which must stay valid during the
// call. Its seat field is a chair number and still has to be mapped to a board.
void CCardMainView::OnPlayerSeated(EventParam record)
{
    const auto* player = reinterpret_cast<const GamePlayerRecord*>(record);
    if (player == nullptr) {
        return;
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(player->seat))) {
        board->SetChair(player->seat);
    }
}

// The board is found through the record's seat alone, so the record must still hold the chair
// being left.
void CCardMainView::OnPlayerUnseated(EventParam record)
{
    const auto* player = reinterpret_cast<const GamePlayerRecord*>(record);
    if (player == nullptr) {
        return;
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(player->seat))) {
        board->ClearChair();
    }
}

void CCardMainView::ArrangeTable()
{
    if (CGameData* data = GameData()) {
        data->ResetTableRecord();
    }
    ClearTable();
    ArrangeBoards();
}

void CCardMainView::ArrangeBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    // The count also serves as the chair range: a count of 2 binds chairs 0 and 1 without asking
    // which are occupied. With 4 boards, a count of 6 becomes 4 and -1 becomes 0. boardCount_ must
    // not be negative, as std::clamp needs ordered bounds.
    const int seated = std::clamp(static_cast<int>(app->GetPlayerCount()), 0, boardCount_);
    for (int chair = 0; chair < seated; ++chair) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
            board->ClearChair();
            board->SetChair(chair);
        }
    }
    PlaySoundNamed(kSndArrangeTable);
}

// Unlike ArrangeBoards this asks about each chair, so gaps are kept: with chairs 0 and 2 of 4
// occupied, those two are bound and boards 1 and 3 end up cleared.
void CCardMainView::ArrangeOccupiedBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board == nullptr) {
            continue;
        }
        // Cleared before the occupancy test, so that the board of an empty chair loses its former
        // player.
        board->ClearChair();
        if (app->IsSeatOccupied(chair) != 0) {
            board->SetChair(chair);
        }
    }
    PlaySoundNamed(kSndArrangeTable);
}

void CCardMainView::RedrawOwnBoard()
{
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->DrawNamePlate();
    }
}

void CCardMainView::OnSeatStateChanged(EventParam body)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body);
    if (bytes == nullptr) {
        return;
    }
    // The chair is a signed little-endian number in bytes 4 to 7, so the body must hold at least 8
    // bytes. Bytes 02 00 00 00 give chair 2.
    const int chair = platform::LoadLe32Signed(bytes + 4);
    CGameApp* app = ::GetApp();
    const bool playing = app != nullptr && app->IsGamePlaying() != 0;
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->Refresh(1, playing ? 0 : 1);
    }
    PlaySoundNamed("Snd_msg");
    // The start controls are placed again only outside a running game; a missing app counts as not
    // playing.
    if (!playing) {
        PlaceStartButton();
        PlaceWaitSolo();
    }
}
