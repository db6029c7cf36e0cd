// CCardMainView: the turn clock, auto-play and the sound and extra-control settings.
#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "framework/core/CGameData.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameLink.h"
#include "platform/ByteOrder.h"

// --- Clock and auto-play ---

void CCardMainView::StartClockTimer()
{
    // The running task is ended first; otherwise a restart would leave two of them, and the clock
    // would lose two seconds each second. A task id of 0 means none is running.
    if (clockTask_ != 0) {
        EndTask(clockTask_);
        clockTask_ = 0;
    }
    // A replay's turns are the recorded ones: no clock counts them, nothing times out.
    if (CGameApp* app = ::GetApp(); app != nullptr && app->IsReplayMode() != 0) {
        return;
    }
    const EventRecord tick{GetId(), kEventClockTick, 0, 0};
    // One event every 1000 ms, so each OnClockTick stands for one second.
    clockTask_ = AddRepeatTask(1000, 0, &tick);
    if (ImageNumberObject* clock = GetClock()) {
        clock->Show();
    }
    // Starting the clock also switches auto-play off in this view, flag, button and board mark
    // alike. No message is sent for it here.
    SetAutoPlayButton(0);
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->ShowAutoPlay(0);
    }
}

// Undoes StartClockTimer and may be called with no task running: the clock is then still hidden
// and auto-play still switched off.
void CCardMainView::StopClockTimer()
{
    if (clockTask_ != 0) {
        EndTask(clockTask_);
        clockTask_ = 0;
    }
    if (ImageNumberObject* clock = GetClock()) {
        clock->Hide();
        clock->Invalidate();
    }
    SetAutoPlayButton(0);
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->ShowAutoPlay(0);
    }
}

// The value shown on the clock is itself the remaining time. Above zero it counts down, at zero it
// counts timeouts, and below zero the tick does nothing.
void CCardMainView::OnClockTick()
{
    ImageNumberObject* clock = GetClock();
    if (clock == nullptr) {
        return;
    }
    const int shown = clock->GetValue();
    if (shown > 0) {
        // Time left on the clock means a fresh countdown, so the next timeout starts counting from
        // zero.
        clockTimeouts_ = 0;
        clock->AddValue(-1);
        if (autoPlay_ != 0 && IsLookingOn() == 0) {
            AutoPlayTick();
        }
        return;
    }
    if (shown < 0) {
        return;
    }
    // Only the first tick at zero makes a move, and it does so whether auto-play is on or not. A
    // clock showing 2 reaches 0 after two ticks, and the third tick gets here.
    if (clockTimeouts_ == 0) {
        AutoPlayStep();
    }
    ++clockTimeouts_;
    // Counted after the increment, so the message goes out on the 3rd tick at zero and again on
    // the 13th, 23rd and so on, as long as the clock stays at zero.
    if (clockTimeouts_ % 10 == 3) {
        if (CCardConnection* connection = Connection()) {
            (void)connection->SendGameData(CR_CLOCK_OUT, {}, 0);
        }
    }
}

// Slows auto-play down to one step per autoPlayThreshold_ ticks, counting only ticks in the own
// turn while the throw button is shown. With a threshold of 2 every second such tick makes a move.
void CCardMainView::AutoPlayTick()
{
    CGameData* data = GameData();
    ButtonObject* throwButton = GetThrowButton();
    if (IsLookingOn() != 0 || data == nullptr || data->GetCurrentChair() != OwnChair() || throwButton == nullptr ||
        throwButton->IsShown() == 0) {
        return;
    }
    if (++autoPlayTicks_ >= autoPlayThreshold_) {
        autoPlayTicks_ = 0;
        AutoPlayStep();
    }
}

// Only sends the request. The flag and the button change later, in OnAutoPlayOn and OnAutoPlayOff,
// so the view does not run ahead of the answer.
void CCardMainView::OnAutoPlayButton()
{
    CGameApp* app = ::GetApp();
    CCardConnection* connection = Connection();
    std::uint8_t chair[4];
    // The message body is the chair in four little-endian bytes: chair 2 is sent as 02 00 00 00.
    platform::StoreLe32(chair, static_cast<std::int32_t>(OwnChair()));
    if (autoPlay_ != 0) {
        if (connection != nullptr) {
            (void)connection->SendGameData(CR_AUTO_OFF, chair, 0);
        }
        return;
    }
    const unsigned now = GetTime();
    // Auto-play can be asked for again only 5 seconds after it went off. An off time of 0 skips
    // the wait, and the unsigned difference stays right when the time counter wraps.
    if (autoPlayOffTime_ != 0 && now - autoPlayOffTime_ < 5000) {
        // Adding 1 keeps the message from saying 0 seconds. After 1200 ms, 3800 are left, which
        // gives 3 + 1 = 4; with 1 ms left it gives 1.
        const int seconds = static_cast<int>((autoPlayOffTime_ + 5000 - now) / 1000 + 1);
        if (app != nullptr) {
            // " <z=lq系统通知> #b您还需要%d秒才能再次开启托管功能!\r\n"
            app->PostChatText(FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> #b\xC4\xFA\xBB\xB9\xD0\xE8\xD2\xAA%d"
                                         "\xC3\xEB\xB2\xC5\xC4\xDC\xD4\xD9\xB4\xCE\xBF\xAA\xC6\xF4\xCD\xD0\xB9\xDC"
                                         "\xB9\xA6\xC4\xDC!\r\n",
                                         seconds));
        }
        return;
    }
    if (connection != nullptr) {
        (void)connection->SendGameData(CR_AUTO_ON, chair, 0);
    }
}

// Sets the auto-play flag as well as the button, reducing any nonzero argument to 1. In a replay
// the frame's indicator is left alone but the button image still changes.
void CCardMainView::SetAutoPlayButton(int on)
{
    autoPlay_ = on != 0 ? 1 : 0;
    if (CGameApp* app = ::GetApp(); app != nullptr && app->IsReplayMode() == 0 && app->GetGameFrame() != nullptr) {
        app->GetGameFrame()->ShowAutoPlayIndicator(autoPlay_ != 0);
    }
    if (ButtonObject* button = GetAutoPlayButton()) {
        ImageView view;
        // The image shows what a press will do next, so it offers cancelling while auto-play is
        // on.
        button->SetImage(GetImage(&view, autoPlay_ != 0 ? kBtnCancelAutoPlay : kBtnAutoPlay, 0), true);
    }
}

void CCardMainView::OnAutoPlayOn(int chair)
{
    CGameApp* app = ::GetApp();
    // A looker-on has no auto-play of their own, so for them only the board mark below changes.
    if (chair == OwnChair() && IsLookingOn() == 0) {
        SetAutoPlayButton(1);
        if (app != nullptr) {
            // " <m=lq系统通知> #r游戏托管已启动,单击鼠标解除!\r\n"
            app->PostChatText(" <m=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> #r\xD3\xCE\xCF\xB7\xCD\xD0\xB9\xDC\xD2\xD1"
                              "\xC6\xF4\xB6\xAF,\xB5\xA5\xBB\xF7\xCA\xF3\xB1\xEA\xBD\xE2\xB3\xFD!\r\n");
        }
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowAutoPlay(1);
    }
}

void CCardMainView::OnAutoPlayOff(int chair)
{
    CGameApp* app = ::GetApp();
    if (chair == OwnChair() && IsLookingOn() == 0) {
        autoPlayOffTime_ = GetTime();
        // 0 means never in this game.
        if (autoPlayOffTime_ == 0) {
            // Without this, a time reading of exactly 0 would let OnAutoPlayButton skip its wait.
            autoPlayOffTime_ = 1;
        }
        SetAutoPlayButton(0);
        if (app != nullptr) {
            // " <z=lq系统通知> #b游戏托管已解除!\r\n"
            app->PostChatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> #b\xD3\xCE\xCF\xB7\xCD\xD0\xB9\xDC\xD2\xD1"
                              "\xBD\xE2\xB3\xFD!\r\n");
        }
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowAutoPlay(0);
    }
}

void CCardMainView::ApplySoundSetting()
{
    CCardApp* app = GetApp();
    SetSoundOff(app != nullptr && app->IsSoundMuted() == 0 ? TRUE : FALSE);
}

// In a replay, or with the flag set, nothing is shown or hidden. A looker-on gets the ask button
// whatever the argument is, while for a player the argument decides about the sort, auto-play and
// check result buttons.
void CCardMainView::ShowExtraControls(int show)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->IsReplayMode() != 0 || app->IsFlag13Bit3() != 0) {
        return;
    }
    if (IsLookingOn() != 0) {
        ShowOrHide(GetAskCardViewButton(), true);
        return;
    }
    ButtonObject* seven[] = {GetSortButton(kCmdSingles), GetSortButton(kCmdPairs),   GetSortButton(kCmdTriples),
                             GetSortButton(kCmdBombs),   GetSortButton(kCmdSortBig), GetSortButton(kCmdSortType),
                             GetAutoPlayButton()};
    ShowOrHide(GetCheckResultButton(), show != 0);
    for (ButtonObject* button : seven) {
        ShowOrHide(button, show != 0);
    }
}
