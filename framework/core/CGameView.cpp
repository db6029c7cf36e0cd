/*
 * Does the table view's side jobs between the application object and the subclasses: it builds the
 * replay panel, times the idle kick, wraps server requests in a status text and sorts incoming
 * events to the hooks. The application object is fetched anew through GetApp wherever it is
 * needed, and a null one ends the work quietly. The idle kick runs in a circle:
 * LoadIdleKickSeconds takes the time from the enter reply, StartIdleKick queues a delayed event
 * addressed to this view, and OnEvent receives it. The time has to be loaded before the start,
 * since the initial -1 starts nothing.
 */
#include "framework/core/CGameView.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/EventRecord.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/core/GameFrameEvents.h"
#include "platform/ByteOrder.h"

namespace {

constexpr std::size_t kIdleKickOffset = 56;
constexpr std::size_t kNoticeTextOffset = 32;
// 由于您长时间没有开始游戏，系统请您离开游戏
constexpr char kIdleKickText[] = "\xD3\xC9\xD3\xDA\xC4\xFA\xB3\xA4\xCA\xB1\xBC\xE4\xC3\xBB\xD3\xD0\xBF\xAA\xCA\xBC"
                                 "\xD3\xCE\xCF\xB7\xA3\xAC\xCF\xB5\xCD\xB3\xC7\xEB\xC4\xFA\xC0\xEB\xBF\xAA\xD3\xCE"
                                 "\xCF\xB7";
// 正在获取低保配置，请稍等......
constexpr const char* kTextGettingSubsidyConfig =
    "\xD5\xFD\xD4\xDA\xBB\xF1\xC8\xA1\xB5\xCD\xB1\xA3\xC5\xE4\xD6\xC3\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8......";
// 正在领取低保，请稍等......
constexpr const char* kTextClaimingSubsidy =
    "\xD5\xFD\xD4\xDA\xC1\xEC\xC8\xA1\xB5\xCD\xB1\xA3\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8......";
// 正在领取银子奖励，请稍等......
constexpr const char* kTextClaimingReward =
    "\xD5\xFD\xD4\xDA\xC1\xEC\xC8\xA1\xD2\xF8\xD7\xD3\xBD\xB1\xC0\xF8\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8......";

// Both claim requests show the same wait text and hand their answer to the same handler.
using SubsidyClaim = int (CGameConnection::*)(std::string*, std::int32_t, int, std::int32_t*);

// The member pointer selects the request, so both claims take the same path: status text up,
// request, status text down, result to the application. An amount the request does not write
// reaches the handler as 0.
void ClaimSubsidy(SubsidyClaim request, std::int32_t value, int kind)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    app->ShowStatusText(kTextClaimingSubsidy, 1);
    std::string text;
    std::int32_t amount = 0;
    const int result = (connection->*request)(&text, value, kind, &amount);
    // Cleared whatever the result, and before the handler runs, so that a status text set by the
    // handler is not wiped here.
    app->ShowStatusText(std::string(), 0);
    app->OnSubsidyClaimResult(result, text, value, kind, amount);
}

} // namespace

CGameView::CGameView() = default;

CGameView::~CGameView() = default;

int CGameView::CreateTableChild()
{
    CGameApp* app = GetApp();
    // Either condition alone is enough; the panel is refused only when both are 0.
    if (app == nullptr || (app->ForwardsNotifyToView() == 0 && app->IsReplayMode() == 0)) {
        return 0;
    }
    std::unique_ptr<BaseObject> panel = app->MakeReplayPanel(app->IsMatch() != 0, kMaxStepDelayMs);
    if (!panel) {
        return 0;
    }
    // The raw pointer is taken before the move, because panel is null afterwards; the rest of the
    // method works through child.
    BaseObject* child = panel.get();
    AddObject(std::move(panel));
    if (!child->IsRegistered()) {
        return 0; // the view has no module yet: the panel was dropped
    }
    // Stored only once registration is confirmed, so a failed attempt leaves the earlier id in
    // place.
    tableChild_ = child->GetId();
    child->SetTopmost();
    child->SetZ(kTableChildZ);
    // Outside a replay the panel is made and placed but not shown here.
    if (app->IsReplayMode() != 0) {
        child->Show();
    }
    child->Invalidate();
    return 1;
}

bool CGameView::KicksIdlePlayers() const
{
    CGameApp* app = GetApp();
    return app != nullptr && app->IsFlag13Bit6() != 0 && app->IsFlag13Bit7() != 0;
}

void CGameView::LoadIdleKickSeconds()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const auto buffer = app->GetEnterReplyBuffer();
    // The four bytes end at offset 60, so a shorter reply is not read and the previous time stays,
    // at first -1.
    if (buffer.size() >= kIdleKickOffset + 4) {
        idleKickSeconds_ = platform::LoadLe32Signed(buffer.data() + kIdleKickOffset);
    }
}

void CGameView::StartIdleKick()
{
    StopIdleKick();
    // StopIdleKick is virtual, so the task id is tested again: a kick that an override left
    // pending is not doubled.
    if (!KicksIdlePlayers() || idleKickTask_ != 0 || idleKickSeconds_ <= 0) {
        return;
    }
    // The event carries this view's own id, which brings it back to OnEvent when the delay ends.
    const EventRecord fire{GetId(), kEventIdleKick, 0, 0};
    // Seconds become milliseconds: 30 gives a delay of 30000. The cast is sound because values of
    // 0 and below returned above.
    idleKickTask_ = AddDelayTask(static_cast<unsigned>(idleKickSeconds_) * 1000u, &fire);
}

void CGameView::StopPlay()
{
    StopIdleKick();
}

void CGameView::StopIdleKick()
{
    // Id 0 stands for no pending task, so a repeated stop does nothing.
    if (idleKickTask_ != 0) {
        EndTask(idleKickTask_);
        idleKickTask_ = 0;
    }
}

void CGameView::RequestTableCheck()
{
    CGameApp* app = GetApp();
    if (app == nullptr || app->IsFlag13Bit1() == 0 || app->GetConnection() == nullptr) {
        return;
    }
    std::string text;
    (void)app->GetConnection()->RequestTableCheck(&text);
}

void CGameView::RequestSubsidyConfig(std::int32_t value)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    app->ShowStatusText(kTextGettingSubsidyConfig, 1);
    std::string text;
    // Starts zero-filled, so the result handler never sees indeterminate bytes, even when the
    // request writes nothing.
    std::array<std::uint8_t, 124> configuration{};
    const int result = connection->RequestSubsidyConfig(&text, value, &configuration);
    app->ShowStatusText(std::string(), 0);
    app->OnSubsidyConfigResult(result, text, value, configuration);
}

void CGameView::RequestSubsidy(std::int32_t value, int kind)
{
    ClaimSubsidy(&CGameConnection::RequestSubsidy, value, kind);
}

void CGameView::RequestSubsidy2(std::int32_t value, int kind)
{
    ClaimSubsidy(&CGameConnection::RequestSubsidy2, value, kind);
}

void CGameView::RequestSilverReward(int index)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    app->ShowStatusText(kTextClaimingReward, 1);
    std::string text;
    const int result = connection->RequestSilverReward(&text, index);
    app->ShowStatusText(std::string(), 0);
    // Only result 0 puts the text on a board; with any other result the text is dropped.
    if (result == 0) {
        app->ShowSystemBoard(text, nullptr, nullptr, 10, 48, kIconSorry);
    }
}

int CGameView::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 1;
    }
    const EventParam body = record->param1;
    switch (record->code) {
    case GameFrameEvents::kEventTableText: {
        // The notice's text lies at +32 of the body; an empty one is no notice.
        const auto* bytes = reinterpret_cast<const char*>(body);
        // The null test has to come first, since the second test reads byte 32 of the body.
        if (bytes != nullptr && bytes[kNoticeTextOffset] != '\0') {
            OnNotify211920(body);
        }
        break;
    }
    case GameFrameEvents::kEventSeatState:
        OnSeatStateChanged(body);
        break;
    case GameFrameEvents::kEventLotteryStatus:
        OnNotify214100(body);
        break;
    case GameFrameEvents::kEventLotteryStatus2:
        OnNotify214101(body);
        break;
    case GameFrameEvents::kEventLotteryDrawn:
        OnNotify214102(body);
        break;
    case GameFrameEvents::kEventLotteryBroadcast:
        OnNotify214103(body);
        break;
    case GameFrameEvents::kEventErrorText:
        OnServerErrorText(body);
        break;
    case GameFrameEvents::kEventTaskRewardFailed:
        OnNotify214110(body);
        break;
    case kEventIdleKick:
        // The task has fired, so its id is forgotten before the notice is shown; otherwise
        // IsIdleKickPending would stay true and a later stop would end a task that already ran.
        idleKickTask_ = 0;
        if (CGameApp* app = GetApp()) {
            app->ShowNotice(kIdleKickText, 10, 48, kIconSorry);
        }
        break;
    default:
        // The view takes every event, but a text or data block it is handed is its to free.
        ReleaseEventPayload(record);
        break;
    }
    return 1;
}

GameFrameLink* GetAppGameFrame()
{
    CGameApp* app = GetApp();
    return app != nullptr ? app->GetGameFrame() : nullptr;
}
