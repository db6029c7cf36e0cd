// The game's table view at a round's end: the hands face up, the scores in the chat, the settlement
// box (the view's result box) or the wait for the next round, and the information boxes.
#include <algorithm>

#include "cardgame/CCardPlayerBoard.h"
#include "engine/controls/EventSequencerObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameLink.h"
#include "framework/shell/ShellUtils.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtConnection.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/GameRecords.h"
#include "game/MrVtRoundEnd.h"

// What the round's end asks of the view, answered by the view's own operations.
class CMrVtMainView::RoundEndHost : public MrVtRoundEndHost {
public:
    // The host keeps a reference to the view and is made on the stack of ShowRoundResult, so it is
    // gone once that function returns; a pointer to it must not be kept for later events.
    explicit RoundEndHost(CMrVtMainView& view) : view_(view) {}

    bool IsLookingOn() override { return view_.IsLookingOn() != 0; }
    // A missing application counts as no match, and below as no replay, so the round's end then
    // takes the ordinary course.
    bool IsMatch() override
    {
        CGameApp* app = ::GetApp();
        return app != nullptr && app->IsMatch() != 0;
    }
    bool IsReplay() override
    {
        CGameApp* app = ::GetApp();
        return app != nullptr && app->IsReplayMode() != 0;
    }
    int GetOwnChair() override { return view_.OwnChair(); }
    std::string GetSeatName(int chair) override { return view_.SeatPlayerName(chair); }
    // The view's current sort mode is copied into the settings. The cast gives null for an
    // application of another type, and then nothing is stored.
    void StoreSortType() override
    {
        if (auto* app = dynamic_cast<CMrVtApp*>(::GetApp())) {
            app->Settings().sortType = view_.sortMode_;
        }
    }
    // The leading :: is needed: without it the name would find this very method and the call would
    // recurse without end.
    void FlashMainWindow() override { ::FlashMainWindow(); }
    void StopClockWatchdog() override { view_.StopClockWatchdog(); }
    void StopClockTimer() override { view_.StopClockTimer(); }
    void HidePlayButtons() override { view_.HidePlayButtons(); }
    void ShowExtraControls(int show) override { view_.ShowExtraControls(show); }
    void PostChatText(const std::string& text) override
    {
        if (CGameApp* app = ::GetApp()) {
            app->PostChatText(text);
        }
    }
    void ShowEndHand(int chair, const std::int32_t* ids, int count) override
    {
        // The hand is a list filled up with -1: its cards are the ones before the first id that is
        // no card of the game (a -1, or a damaged record's).
        const int held = static_cast<int>(
            std::find_if(ids, ids + count, [](std::int32_t id) { return id < 0 || id >= CMrVtCard::kGameCardIds; }) -
            ids);
        // A list of two valid ids followed by -1, -1 gives held = 2, and one that begins with -1
        // gives held = 0. SetChairCards changes nothing unless held equals the number of sprites
        // the chair has in hand, but the chair is arranged again either way.
        view_.SetChairCards(chair, ids, held);
        view_.ArrangeChairCards(chair);
    }
    // Boards are kept by seat while the round's end speaks of chairs, so the chair is converted
    // first. A seat without a board is passed over.
    void SetRoleWord(int chair, int role) override
    {
        if (CMrVtPlayerBoard* board = view_.GetGameBoard(view_.ChairToSeat2(chair, 0))) {
            board->SetRoleWord(1, role);
        }
    }
    void ClearRoyalPlate(int chair) override
    {
        if (CMrVtPlayerBoard* board = view_.GetGameBoard(view_.ChairToSeat2(chair, 0))) {
            // The plate is cleared before the name plate is drawn, so that the drawing works from
            // the new value.
            board->SetRoyalPlate(0);
            board->DrawNamePlate();
            board->HideStateIcon();
        }
    }
    void EndChoicePhase() override { view_.EndChoicePhase(); }
    void HideClock() override
    {
        if (BaseObject* clock = view_.GetClock()) {
            clock->Hide();
            clock->Invalidate();
        }
    }
    void ClearTable() override { view_.ClearTable(); }
    void ResetTable() override { view_.ResetTable(); }
    void ShowStartAgain() override
    {
        // The layout runs before the button is shown, so that the button appears on a table
        // already put in order.
        view_.Layout();
        view_.ShowStartButton();
    }
    void PostDelayed(unsigned ms, std::int32_t code) override { view_.PostLater(ms, code); }
    void ShowSettlementBox() override
    {
        view_.ShowSettlementBox();
        view_.settlement_.Centre();
        view_.settlement_.Show();
    }
    void RefreshRankingIfNotice() override { view_.RefreshRankingIfNotice(); }
    // The match's end and result wait in the root object's sequencer until the round's time-out.
    void HoldMatchEvents() override
    {
        // The sequencer is reached through the application and its frame. If a link of that chain
        // is missing, nothing is held back.
        CGameApp* app = ::GetApp();
        GameFrameLink* frame = app != nullptr ? app->GetGameFrame() : nullptr;
        if (EventSequencerObject* sequencer = frame != nullptr ? frame->GetEventSequencer() : nullptr) {
            sequencer->SetBusy();
        }
    }

private:
    CMrVtMainView& view_;
};

// Gathers the stored result and the emperor's and guard's chairs and leaves the order of the steps
// to the free function of the same name, which acts on the view through the host.
void CMrVtMainView::ShowRoundResult()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    // The call below needs its :: because the plain name would find this member function, which
    // takes no arguments.
    RoundEndHost host(*this);
    ::ShowRoundResult(host, data->GetResultRecord(), start.nEmperorChair, start.nGuardChair, readyCountdown_);
}

// Copies what the box needs into a Round, draws it with the stored result and registers the
// canvas. Centring and showing are left to the host, which calls this first.
void CMrVtMainView::ShowSettlementBox()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    CMrVtSettlementBox::Round round;
    round.mode = start.nMode;
    round.emperor = start.nEmperorChair;
    round.guard = start.nGuardChair;
    round.own = OwnChair();
    CGameApp* app = ::GetApp();
    round.silverRoom = app != nullptr && app->IsFlag12Bit2() != 0;
    // Names are stored by chair, not by seat, so they do not depend on how the view turns the
    // table.
    for (int chair = 0; chair < kPlayers; ++chair) {
        round.names[static_cast<std::size_t>(chair)] = SeatPlayerName(chair);
    }
    settlement_.Draw(round, data->GetResultRecord());
    // The card layer shows, hides, drags and toggles the box as the view's result box.
    CanvasObject* box = settlement_.GetBox();
    // One canvas serves for both arguments. OnSettlementClosed and OnShareButton later reach the
    // result box through GetResultBox.
    SetResultBox(box, box);
}

// With a game already playing again, closing just hides the box. Otherwise a player gets the
// slogan, and outside a match the start button too; an onlooker gets neither. A missing
// application is treated as not playing and no match.
void CMrVtMainView::OnSettlementClosed()
{
    settlement_.Hide();
    if (BaseObject* box = GetResultBox()) {
        box->Hide();
    }
    CGameApp* app = ::GetApp();
    if (app != nullptr && app->IsGamePlaying() != 0) {
        return;
    }
    if ((app == nullptr || app->IsMatch() == 0) && IsLookingOn() == 0) {
        ShowStartButton();
    }
    if (IsLookingOn() == 0) {
        if (SpriteObject* slogan = GetSlogan()) {
            slogan->Show();
            slogan->Invalidate();
        }
    }
}

// Offers the event to the countdown that ShowRoundResult passed to the round's end, and returns 1
// if it took it. The record is dereferenced untested, so it must not be null.
int CMrVtMainView::OnRoundEndEvent(EventRecord* record)
{
    return readyCountdown_.OnEvent(*record) ? 1 : 0;
}

void CMrVtMainView::SendResultShown()
{
    // With no connection, or one of another type, the cast gives null and nothing is sent.
    if (auto* connection = dynamic_cast<CMrVtConnection*>(Connection())) {
        connection->SendResultShown();
    }
}

// Called at the play's start and again when the guard card is thrown, so that the box follows the
// change.
void CMrVtMainView::ShowGameInfoBox()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    CMrVtInfoBox::GameInfo info;
    info.baseScore = start.nBaseScore;
    info.status = static_cast<std::int32_t>(data->GetStatus());
    info.mode = start.nMode;
    info.guardCardId = start.nGuardCardID;
    // OnThrow sets this flag before it calls OnGuardThrown, so the box drawn from there already
    // counts the guard card as revealed.
    info.guardRevealed = guardRevealed_ != 0;
    info.emperorName = SeatPlayerName(start.nEmperorChair);
    infoBox_.ShowGameInfoBox(info);
}

void CMrVtMainView::ShowMatchInfoBox()
{
    CGameApp* app = ::GetApp();
    CMrVtGameData* data = GetGameData();
    // The box is for users on the match's player list; for a user who is not found there nothing
    // is shown.
    if (app == nullptr || data == nullptr || app->FindMatchPlayer(app->GetUserId()) == nullptr) {
        return;
    }
    CMrVtInfoBox::MatchInfo info;
    // The match keeps no rule name or description of its own yet: the lines show them empty.
    info.bout = data->GetStartRecord().nBout;
    info.baseScore = data->GetStartRecord().nBaseScore;
    info.replay = app->IsReplayMode() != 0;
    infoBox_.ShowMatchInfoBox(info);
}
