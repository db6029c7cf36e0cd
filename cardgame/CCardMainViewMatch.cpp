// CCardMainView: the match: the scores on the boards, the information box, the round's time-out,
// changing and arranging tables and the solo-wait sprite.
#include <algorithm>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/EventSequencerObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameData.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameLink.h"
#include "platform/Rect.h"

void CCardMainView::ShowMatchScores()
{
    // The boards are visited by seat, so no chair conversion is needed, and a seat without a board
    // is skipped.
    for (int seat = 0; seat < boardCount_; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->DrawNamePlate();
        }
    }
}

void CCardMainView::OnMatchRoundTimeout()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    // A time-out that arrives after the next game has begun is ignored, because the steps below
    // would wipe a table in play.
    if (app == nullptr || (data != nullptr && data->IsGameRunning() != 0)) {
        return;
    }
    // The match's end and result that came while the round's result was shown follow now.
    if (GameFrameLink* frame = app->GetGameFrame()) {
        if (EventSequencerObject* sequencer = frame->GetEventSequencer()) {
            sequencer->Next();
        }
    }
    if (data != nullptr) {
        data->ResetTableRecord();
    }
    ClearTable();
    // The other players leave for their next tables; the own board stays bound wherever the own
    // chair sits (board 0 is always the own one).
    if (app->RankList().FavourFlag() == 0) {
        // The count is held to the boards in use. With four players at four boards, seats 1, 2 and
        // 3 lose their chair and seat 0 keeps its own.
        const int seated = std::clamp(app->GetPlayerCount(), 0, boardCount_);
        for (int seat = 1; seat < seated; ++seat) {
            if (CCardPlayerBoard* board = GetBoard(seat)) {
                board->ClearChair();
            }
        }
    }
    // The send comes after the table is cleared, and only in a match with a connection. Its result
    // is not looked at.
    if (app->IsMatch() != 0 && app->GetConnection() != nullptr) {
        (void)app->GetConnection()->Send201221();
    }
}

void CCardMainView::OnChangeTable()
{
    CGameApp* app = ::GetApp();
    // Changing tables needs bits 6 and 7 set and bit 1 clear. Bits 6 and 7 are the pair that makes
    // OnStartButton use Request201165.
    if (app == nullptr || app->IsFlag13Bit6() == 0 || app->IsFlag13Bit7() == 0 || app->IsFlag13Bit1() != 0 ||
        app->GetConnection() == nullptr) {
        return;
    }
    std::string text;
    // A refused request returns before any change, so the own ready sign stays. Once it is
    // accepted the player is no longer ready and gets the start button again.
    if (app->GetConnection()->RequestChangeTable(&text) == 0) {
        return;
    }
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->HideReady();
    }
    ShowStartButton();
}

void CCardMainView::OnTableArranged()
{
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideReady();
        }
    }
    ShowWaitSolo();
}

void CCardMainView::ShowWaitSolo()
{
    CGameApp* app = ::GetApp();
    // A wait that is announced late must not cover a running game, so nothing is created or shown
    // then.
    if (app != nullptr && app->IsGamePlaying() != 0) {
        return;
    }
    SpriteObject* wait = GetWaitSolo();
    // The sprite is made once and found again through waitSoloId_, since HideWaitSolo only hides
    // it.
    if (wait == nullptr) {
        ImageView view;
        GetImage(&view, kWaitSolo, 0);
        wait = CreateSprite(&view);
        if (wait == nullptr) {
            return;
        }
        wait->SetZ(52000);
        waitSoloId_ = wait->GetId();
    }
    // The place is worked out at each show, because a sprite that is kept may have been placed for
    // another view size.
    PlaceWaitSolo();
    AddFrameTask(wait, 0, -1, 0, 0, nullptr);
    wait->Show();
}

void CCardMainView::HideWaitSolo()
{
    if (SpriteObject* wait = GetWaitSolo()) {
        // The animation is ended along with the hiding, so no task keeps running on a sprite that
        // is out of sight.
        EndObjectTasks(wait->GetId());
        ShowOrHide(wait, false);
    }
}

void CCardMainView::PlaceWaitSolo()
{
    SpriteObject* wait = GetWaitSolo();
    if (wait == nullptr) {
        return;
    }
    RECT rect{};
    GetRect(&rect);
    const double x = rect.left + RectWidth(rect) / 2;
    const double centre = rect.top + RectHeight(rect) / 2;
    // Without an own board the sprite sits three quarters down the view.
    double y = rect.top + RectHeight(rect) * 3 / 4;
    if (HasBoard(0) != 0) {
        ImageView plate;
        GetImage(&plate, kPlayerBoardSmall, 0);
        // With an own board the sprite stays above the plate, but never below the middle. For a
        // view 600 high, a plate of 100 and a sprite of 60, y1 is 230 and the sprite goes to 200.
        // For a view 1000 high the same sum gives 600, so the middle, 500, is used.
        const double y1 = rect.top + RectHeight(rect) - plate.height - 270;
        const double above = y1 - wait->GetHeight() / 2;
        y = above > centre ? centre : above;
    }
    wait->SetPos(x, y);
}

void CCardMainView::ShowMatchInfoBox()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    CanvasObject* box = GetInfoBox();
    ImageView background;
    // The background is loaded first because its size is also the size of a new box and gives its
    // position below.
    GetImage(&background, kMatchInfoBox, 0);
    if (box == nullptr) {
        box = CreateCanvas(background.width, background.height, 0xFF00FF);
        if (box == nullptr) {
            return;
        }
        box->SetTopmost();
        infoBoxId_ = box->GetId();
    }
    // A box that is kept still holds its last drawing, so it is emptied before the new text goes
    // on.
    box->Clear();
    box->DrawImage(&background, 0, 0, 0, 0, 0, 0, 1.0);
    box->SetTextColour(8504723, 1.0);
    box->SetFont(12, 400, kSongTi);
    box->SetSpacing(-1, 6);
    // "基础分  : %d分"; the match record carries no kind name or description to show below it.
    box->DrawText(
        20, 30,
        FormatText("\xbb\xf9\xb4\xa1\xb7\xd6  : %d\xb7\xd6", data != nullptr ? data->GetBaseScore() : 0).c_str());
    RECT rect{};
    GetRect(&rect);
    // Half the background's size is added because the position is that of the box's centre: a
    // picture of 200 by 100 in a view starting at 0, 0 goes to 100, 50 and fills the top left
    // corner.
    box->SetPos(rect.left + background.width / 2.0, rect.top + background.height / 2.0);
    // A replay shows the box at full strength at once. Otherwise it starts invisible and the fade
    // task below brings it up, so the two conditions must stay each other's opposite.
    box->SetAlpha(app != nullptr && app->IsReplayMode() != 0 ? 1.0 : 0.0);
    box->Show();
    if (app == nullptr || app->IsReplayMode() == 0) {
        AddFadeTask(box, 0.1, 1.0, 0, nullptr);
    }
    box->Invalidate();
}
