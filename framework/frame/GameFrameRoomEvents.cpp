/*
 * Turns what happens in the room into events for the main game object and the subsystem object,
 * sent to both or to one of them. When users or looker-ons come or go, or the table changes, the
 * event itself goes out first and a second one then tells the subsystem to refresh its user lists.
 * Event parameters carry addresses of the caller's records and bodies. The calls meant for the
 * frame window do nothing while there is no window.
 */
#include "framework/core/CGameApp.h"
#include "framework/core/CGameView.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/frame/CGameFrameWnd.h"
#include "framework/frame/GameFrame.h"

// --- Room events ---

void GameFrame::OnEnterReply1()
{
    // The enter reply carries the room's idle-kick time: the table view reads it before it hears
    // of the entry.
    if (auto* view = dynamic_cast<CGameView*>(GetMainGame())) {
        view->LoadIdleKickSeconds();
    }
    SendToBoth(kEventEnterReply1);
}

void GameFrame::OnEnterReply2()
{
    SendToBoth(kEventEnterReply2);
}

void GameFrame::OnEnterReply3()
{
    SendToBoth(kEventEnterReply3);
}

void GameFrame::OnRandomTableAssigned()
{
    SendToBoth(kEventRandomTable);
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnUserEntered(const GamePlayerRecord& player)
{
    // The parameter is the address of the caller's record, so a receiver that needs the data later
    // has to copy it while the event is handled.
    SendToBoth(kEventUserEntered, ToEventParam(&player));
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnUserLeft(const GamePlayerRecord& player)
{
    SendToBoth(kEventUserLeft, ToEventParam(&player));
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnLookerOnEntered(const GamePlayerRecord& player)
{
    SendToBoth(kEventLookerOnEntered, ToEventParam(&player));
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnLookerOnLeft(const GamePlayerRecord& player)
{
    // The event goes out before the place is cleared: player may itself be one of the looker-on
    // records, and clearing first would hand the receivers an empty one.
    SendToBoth(kEventLookerOnLeft, ToEventParam(&player));
    // The looker-on's place becomes free.
    if (CGameApp* app = GetApp()) {
        for (GamePlayerRecord& looker : app->LookOnRecords()) {
            // A match is the same object or the same non-zero user id. Without the zero test, a
            // player with id 0 would match the first place whose id is 0.
            if (&looker == &player || (player.userId != 0 && looker.userId == player.userId)) {
                looker = GamePlayerRecord{};
                // Stops at the first match, because player may refer to the record just emptied
                // and its id can no longer be compared.
                break;
            }
        }
    }
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnTableChanged()
{
    SendToBoth(kEventTableChanged);
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnSilverNotice(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendToBoth(kEventSilverNotice, ToEventParam(body));
}

void GameFrame::OnRecharge(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendTo(GetSubSystem(), kEventRecharge, ToEventParam(body));
}

void GameFrame::BroadcastEvent62(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendTo(GetSubSystem(), kEventSeatNames, ToEventParam(body));
    SendTo(GetMainGame(), kEventSeatNames, ToEventParam(body));
}

void GameFrame::ResetMainGame()
{
    SendTo(GetMainGame(), kEventResetMainGame, 0);
}

void GameFrame::ClearAutoClose()
{
    if (window_ != nullptr) {
        window_->ClearAutoClose();
    }
}

void GameFrame::StartNetStatsTimer()
{
    if (window_ != nullptr) {
        window_->StartNetStatsTimer();
    }
}

void GameFrame::StartNoticeDownload()
{
    if (window_ != nullptr) {
        window_->StartNoticeDownload();
    }
}
