// CGameApp: the enter replies, the match's answers to entering and the room's silver limits.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/scene/BaseObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameCommThread.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GameFrameLink.h"
#include "framework/core/LobbyCommandLine.h"
#include "framework/core/LobbyLeaveRecord.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbySignReply.h"
#include "framework/core/LobbyStartupRecord.h"
#include "framework/core/LobbyUrlRecord.h"
#include "framework/core/RecordFields.h"
#include "framework/core/TableSettlement.h"
#include "framework/core/WaitCursor.h"
#include "framework/core/WaitDialogState.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/WaitKeeper.h"

namespace {

// The notices and offers here are GBK byte strings. The two plain texts take no arguments and are
// shown where IsFlag13Bit24Allowed() is false.
constexpr const char* kTextSilverTooLow = "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xC4\xFA\xB5\xC4\xD2\xF8\xD7\xD3\xB2\xBB\xB9"
                                          "\xBB\xC0\xB2\xA3\xA1"; // 对不起，您的银子不够啦！

// The three %d are filled in the order minimum, carried, shortfall; the arguments in
// OnSilverTooLow must keep that order, since the format string cannot check it.
constexpr const char* kTextSilverTooLowOffer =
    "\xB1\xBE\xB7\xBF\xBC\xE4\xD7\xEE\xC9\xD9\xD0\xE8\xD0\xAF\xB4\xF8\xD2\xF8\xD7\xD3%d\xC1\xBD\r\n\xC4\xFA\xD6\xBB"
    "\xD0\xAF\xB4\xF8\xC1\xCB%d\xC1\xBD\r\n\xC8\xD4\xC9\xD9\xC1\xCB%d\xC1\xBD,\xCA\xC7\xB7\xF1\xB4\xD3\xB1\xA3\xCF"
    "\xD5\xCF\xE4\xBB\xAE\xD2\xF8\xA3\xBF"; // 本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？

constexpr const char* kTextSilverTooHigh =
    "\xBF\xCD\xB9\xD9\xA3\xAC\xC4\xFA\xB5\xC4\xD2\xF8\xD7\xD3\xD2\xB2\xCC\xAB\xB6\xE0\xC1\xCB\xA3\xAC\xBF\xEC\xC8"
    "\xA5\xB4\xE6\xC6\xF0\xC0\xB4\xB0\xC9\xA3\xA1"; // 客官，您的银子也太多了，快去存起来吧！

// The three %d are filled in the order maximum, carried, excess, as OnSilverTooHigh passes them.
constexpr const char* kTextSilverTooHighOffer =
    "\xB1\xBE\xB7\xBF\xBC\xE4\xD7\xEE\xB6\xE0\xBF\xC9\xD0\xAF\xB4\xF8\xD2\xF8\xD7\xD3%d\xC1\xBD\r\n\xC4\xFA\xD0\xAF"
    "\xB4\xF8\xC1\xCB%d\xC1\xBD\r\n\xC8\xD4\xB3\xAC\xC1\xCB%d\xC1\xBD,\xCA\xC7\xB7\xF1\xBD\xAB\xD2\xF8\xD7\xD3\xB4"
    "\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4\xA3\xBF"; // 本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？

} // namespace

// Common tail of the three enter replies. They differ only in whether the game is marked as
// playing and in which frame hook is called; the state is set first, so that the hook already sees
// the seat and the playing mark.
void CGameApp::EnterReplied(bool playing, void (GameFrameLink::*hook)())
{
    // Only an unset seat (-1) is replaced by 0; a seat that is already known is kept.
    if (ownSeat_ == -1) {
        ownSeat_ = 0;
    }
    if (playing) {
        SetGamePlaying();
    }
    TellFrame(hook);
}

// The body is not read, so the reply needs no length check; unlike the next two replies it leaves
// the playing state alone.
void CGameApp::OnEnterGameReply(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    EnterReplied(false, &GameFrameLink::OnEnterReply1);
}

void CGameApp::OnEnterPlayingReply(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    EnterReplied(true, &GameFrameLink::OnEnterReply2);
}

void CGameApp::OnEnterReply210220(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    EnterReplied(true, &GameFrameLink::OnEnterReply3);
}

// Merges the reply into match player 0, refreshes the seat record made from it and only then tells
// the frame. The default seat is set before the length check, so it also applies when a short
// reply is dropped.
void CGameApp::OnMatchEnterReply(const std::uint8_t* body, std::size_t length)
{
    if (ownSeat_ == -1) {
        ownSeat_ = 0;
    }
    constexpr std::size_t kPlayerPart = 260;
    BodyView view(body, length);
    // Both parts must be there in full: the memcpy below reads 260 bytes and the enter block is
    // read straight after them.
    if (!view.Has(0, kPlayerPart + GameMatchEnterBlock::kBytes)) {
        ZekLog("match enter reply of %zu bytes is short; dropped", length);
        return;
    }
    // The reply carries the first 260 bytes of the own match player record; the rest stays.
    std::uint8_t player[GameMatchPlayer::kBytes];
    // The present record is written out first so that the bytes from 260 on hold its own values.
    // Without this step, Read would take them from an uninitialised buffer.
    matchPlayers_[0].Write(player);
    std::memcpy(player, body, kPlayerPart);
    matchPlayers_[0] = GameMatchPlayer::Read(player);
    matchEnter_ = GameMatchEnterBlock::Read(body + kPlayerPart);
    // This must follow the Read above, which replaces the whole record and would otherwise
    // overwrite the points taken from the enter block.
    matchPlayers_[0].nextLevelPoints = matchEnter_.nextLevelPoints;
    // Seat 0 is rebuilt from the match record, so the general player lookups agree with it.
    // Passing ownTable_ as the table keeps the own table unchanged.
    MatchPlayerToPlayer(&seats_[0], matchPlayers_[0], 0, ownTable_);
    TellFrame(&GameFrameLink::OnMatchSignedUp);
}

// This and the match answers after it carry their meaning in the message itself: the body is
// ignored, no member is changed and the matching frame hook is called. TellFrame drops the call
// when there is no frame.
void CGameApp::OnMatchNotSignedUp(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchNotSignedUp);
}

void CGameApp::OnMatchWashedOut(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchWashout);
}

void CGameApp::OnMatchEnded(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchEnded);
}

void CGameApp::OnMatchLate(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchLate);
}

void CGameApp::OnMatchStarted(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchStarted);
}

void CGameApp::OnMatchSystemCancel(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchSystemCancel);
}

void CGameApp::OnMatchSelfCancel(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchSelfCancel);
}

void CGameApp::OnMatchWaitSignUpCheck(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchWaitCheck);
}

void CGameApp::OnMatchSystemRejected(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    TellFrame(&GameFrameLink::OnMatchRejected);
}

// Shows a board whose confirmation event goes to the input bar with the given amount. The callers
// pass the room's limit as the amount, not the difference named in the text.
void CGameApp::ShowSilverOffer(const std::string& text, std::int32_t amount)
{
    BaseObject* inputBar = nullptr;
    // The input bar is looked up only when both the frame and the subsystem exist; otherwise
    // inputBar stays null.
    if (GameFrameLink* frame = GetGameFrame(); frame != nullptr && GetSubSystem() != nullptr) {
        inputBar = frame->FindSubSystemObject("InputBar");
    }
    // Without an input bar the event would have no receiver, so no board is shown at all.
    if (inputBar == nullptr) {
        return;
    }
    EventRecord ok;
    InitEventRecord(&ok, inputBar->GetId(), GameFrameEvents::kEventSetSilver, amount, 0);
    ShowSystemBoard(text, &ok, nullptr, 10, 53, kIconGodOfWealth);
}

// Depending on the room's flag, shows a plain notice or offers to fetch silver. The plain notice
// never touches the body, so it appears for a reply of any length.
void CGameApp::OnSilverTooLow(const std::uint8_t* body, std::size_t length)
{
    if (!IsFlag13Bit24Allowed()) {
        ShowNotice(kTextSilverTooLow, 10, 48, kIconNoMoney);
        return;
    }
    BodyView view(body, length);
    // Two 32-bit values are read, at offsets 8 and 12, so the body must have at least 16 bytes.
    if (!view.Has(8, 8)) {
        ZekLog("silver-too-low reply of %zu bytes is short; dropped", length);
        return;
    }
    const std::int32_t carried = view.Int(8);
    const std::int32_t minimum = view.Int(12);
    // With a minimum of 5000 and 1200 carried, the text names 5000, 1200 and 3800, while the event
    // carries 5000. The subtraction is done in 64 bits, since a signed 32-bit overflow would be
    // undefined.
    ShowSilverOffer(FormatText(kTextSilverTooLowOffer, minimum, carried,
                               static_cast<int>(static_cast<std::int64_t>(minimum) - carried)),
                    minimum);
}

// Mirror of OnSilverTooLow: the same layout of the body, but the second value is the upper limit
// and the difference is taken the other way round.
void CGameApp::OnSilverTooHigh(const std::uint8_t* body, std::size_t length)
{
    if (!IsFlag13Bit24Allowed()) {
        ShowNotice(kTextSilverTooHigh, 10, 48, kIconGodOfWealth);
        return;
    }
    BodyView view(body, length);
    if (!view.Has(8, 8)) {
        ZekLog("silver-too-high reply of %zu bytes is short; dropped", length);
        return;
    }
    const std::int32_t carried = view.Int(8);
    const std::int32_t maximum = view.Int(12);
    // With a maximum of 10000 and 12500 carried, the text names 10000, 12500 and 2500, and the
    // event carries 10000.
    ShowSilverOffer(FormatText(kTextSilverTooHighOffer, maximum, carried,
                               static_cast<int>(static_cast<std::int64_t>(carried) - maximum)),
                    maximum);
}
