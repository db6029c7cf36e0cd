#include "framework/core/CGameApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/scene/BaseObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameCommThread.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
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

CGameApp* g_currentApp = nullptr;

constexpr std::int32_t kEventRankListSorted = 80000022;
constexpr std::int32_t kEventAdvertBar = 80000054;
constexpr std::int32_t kEventUserList = 80000055;
constexpr std::int32_t kEventUserListAll = 80000056;
constexpr std::int32_t kEventChatText = 80000057;
constexpr std::int32_t kEventSafeBoxOffer = 80000082;

constexpr const char* kTextSilverTooLow = "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xC4\xFA\xB5\xC4\xD2\xF8\xD7\xD3\xB2\xBB\xB9"
                                          "\xBB\xC0\xB2\xA3\xA1"; // 对不起，您的银子不够啦！
constexpr const char* kTextSilverTooLowOffer =
    "\xB1\xBE\xB7\xBF\xBC\xE4\xD7\xEE\xC9\xD9\xD0\xE8\xD0\xAF\xB4\xF8\xD2\xF8\xD7\xD3%d\xC1\xBD\r\n\xC4\xFA\xD6\xBB"
    "\xD0\xAF\xB4\xF8\xC1\xCB%d\xC1\xBD\r\n\xC8\xD4\xC9\xD9\xC1\xCB%d\xC1\xBD,\xCA\xC7\xB7\xF1\xB4\xD3\xB1\xA3\xCF"
    "\xD5\xCF\xE4\xBB\xAE\xD2\xF8\xA3\xBF"; // 本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？
constexpr const char* kTextSilverTooHigh =
    "\xBF\xCD\xB9\xD9\xA3\xAC\xC4\xFA\xB5\xC4\xD2\xF8\xD7\xD3\xD2\xB2\xCC\xAB\xB6\xE0\xC1\xCB\xA3\xAC\xBF\xEC\xC8"
    "\xA5\xB4\xE6\xC6\xF0\xC0\xB4\xB0\xC9\xA3\xA1"; // 客官，您的银子也太多了，快去存起来吧！
constexpr const char* kTextSilverTooHighOffer =
    "\xB1\xBE\xB7\xBF\xBC\xE4\xD7\xEE\xB6\xE0\xBF\xC9\xD0\xAF\xB4\xF8\xD2\xF8\xD7\xD3%d\xC1\xBD\r\n\xC4\xFA\xD0\xAF"
    "\xB4\xF8\xC1\xCB%d\xC1\xBD\r\n\xC8\xD4\xB3\xAC\xC1\xCB%d\xC1\xBD,\xCA\xC7\xB7\xF1\xBD\xAB\xD2\xF8\xD7\xD3\xB4"
    "\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4\xA3\xBF"; // 本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？
constexpr const char* kTextStartFromLobby =
    "\xB8\xC3\xB3\xCC\xD0\xF2\xB1\xD8\xD0\xEB\xB4\xD3\xD3\xCE\xCF\xB7\xB4\xF3"
    "\xCC\xFC\xD6\xD0\xC6\xF4\xB6\xAF,\xCA\xC7"
    "\xB7\xF1\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA3\xBF\r\n\r\n("
    "frame2.0)"; // 该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(frame2.0)
constexpr const char* kTextCommThreadFailed =
    "\xCD\xA8\xD1\xB6\xCF\xDF\xB3\xCC\xB4\xB4\xBD\xA8\xCA\xA7\xB0\xDC\xA1\xA3"; // 通讯线程创建失败。
constexpr const char* kTextConnecting =
    "\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3\xD3\xCE\xCF\xB7\xB7\xFE\xCE\xF1\xC6\xF7......"; // 正在连接游戏服务器......
constexpr const char* kTextProxyUnreachable = "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB4\xFA\xC0\xED\xB7\xFE\xCE\xF1\xC6\xF7"
                                              "\xA1\xBE%s\xA1\xBF\xA3\xAC\xC7\xEB"
                                              "\xBC\xEC\xB2\xE9\xC9\xE8\xD6\xC3\xCA\xC7\xB7\xF1\xD5\xFD\xC8\xB7\xA1"
                                              "\xA3"; // 无法连接代理服务器【%s】，请检查设置是否正确。
constexpr const char* kTextServerUnreachable =
    "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xD3\xCE\xCF\xB7\xB7\xFE\xCE\xF1"
    "\xC6\xF7\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3\xD4\xD9\xCA\xD4\xA1\xA3"; // 无法连接游戏服务器，请稍后再试。
constexpr const char* kTextOpening = "\xD5\xFD\xD4\xDA\xB4\xF2\xBF\xAA%s..."; // 正在打开%s...
constexpr const char* kTextDisconnected =
    "\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xC1\xAC\xBD\xD3\xB6\xCF\xBF\xAA\xA1\xA3"; // 与服务器连接断开。

// " <z=lq系统通知> <c=255>%s\r\n": a system line in the chat.
constexpr const char* kTextSystemChatLine = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=255>%s\r\n";
// 获取低保活动配置失败!
constexpr const char* kTextSubsidyConfigFailed =
    "\xBB\xF1\xC8\xA1\xB5\xCD\xB1\xA3\xBB\xEE\xB6\xAF\xC5\xE4\xD6\xC3\xCA\xA7\xB0\xDC!";
// 已赠送银子%d两到%s中!
constexpr const char* kTextSubsidyGiven = "\xD2\xD1\xD4\xF9\xCB\xCD\xD2\xF8\xD7\xD3%d\xC1\xBD\xB5\xBD%s\xD6\xD0!";
constexpr const char* kTextGame = "\xD3\xCE\xCF\xB7"; // 游戏
// 领取银子失败!
constexpr const char* kTextClaimFailed = "\xC1\xEC\xC8\xA1\xD2\xF8\xD7\xD3\xCA\xA7\xB0\xDC!";

// At most this many items of the title list are kept.
constexpr int kMaxTitles = 60;
// A seated player in this state is left out of the start-up data in rooms that seat players
// without showing them (flag word 13: 0x40 without 0x2).
constexpr std::int32_t kHiddenWaitingState = 12;

// The status text of an opened page names its first characters.
constexpr std::size_t kOpeningUrlChars = 32;

// The title level of a wire record is at most 15 characters in the player record.
constexpr std::size_t kTitleChars = 15;
// Match players' second names fit the player record's 16-byte field.
constexpr std::size_t kSecondNameChars = 15;
constexpr std::size_t kSeatNameChars = 31;
constexpr std::size_t kSeatNameStride = 52;
constexpr std::size_t kSettingChars = 259;
constexpr std::size_t kColourChars = 257;

// 211028 and its relatives carry their players after a fixed part.
constexpr std::size_t kMatchTableFixed = 64;
constexpr std::size_t kSeatPlayersFixed = 60;
constexpr std::size_t kTablePlayersFixed = 68;

} // namespace

CGameApp* GetApp()
{
    return g_currentApp;
}

CGameApp::CGameApp(std::string appName, int defaultPort, int versionMajor, int versionMinor)
    : appName_(std::move(appName)), defaultPort_(defaultPort), versionMajor_(versionMajor), versionMinor_(versionMinor)
{
    g_currentApp = this;
    matchMode_ = GetPrivateProfileInt("Test", "IsMatch", 0, GetIniPath()) != 0;
    const std::string skinIni = GetSkinIniPath();
    advHeader_ = SkinColour(skinIni, "AdvHeader", RGB(8, 88, 53));
    advText_ = SkinColour(skinIni, "AdvText", RGB(0, 0, 0));
    advBk_ = SkinColour(skinIni, "AdvBk", RGB(225, 240, 229));
    advGrid_ = SkinColour(skinIni, "AdvGrid", RGB(216, 229, 217));
    playerViewHeader_ = SkinColour(skinIni, "PlayerViewHeader", RGB(0, 0, 0));
    playerViewText_ = SkinColour(skinIni, "PlayerViewText", RGB(0, 0, 0));
    titleText_ = SkinColour(skinIni, "TitleText", RGB(0, 0, 0));
}

CGameApp::~CGameApp()
{
    StopCommThread();
    JoinPageOpeners();
    FreeSignRequests();
    if (g_currentApp == this) {
        g_currentApp = nullptr;
    }
}

int CGameApp::IsGamePlaying()
{
    return gamePlaying_ ? 1 : 0;
}

int CGameApp::IsMatch()
{
    return matchMode_ ? 1 : 0;
}

void CGameApp::SetGamePlaying()
{
    gamePlaying_ = true;
}

void CGameApp::ClearGamePlaying()
{
    gamePlaying_ = false;
}

BaseObject* CGameApp::GetMainGame()
{
    GameFrameLink* frame = GetGameFrame();
    return frame == nullptr ? nullptr : frame->GetMainGame();
}

BaseObject* CGameApp::GetSubSystem()
{
    GameFrameLink* frame = GetGameFrame();
    return frame == nullptr ? nullptr : frame->GetSubSystem();
}

int CGameApp::SendEventTo(BaseObject* object, std::int32_t code, EventParam p1)
{
    if (object == nullptr) {
        return 0;
    }
    EventRecord record;
    InitEventRecord(&record, 0, code, p1, 0);
    return object->OnEvent(&record);
}

void CGameApp::SendToMainGameThenSubSystem(std::int32_t code, EventParam p1)
{
    SendEventTo(GetMainGame(), code, p1);
    SendEventTo(GetSubSystem(), code, p1);
}

int CGameApp::SortRankList()
{
    std::vector<GameRankEntry>& entries = rankList_.Entries();
    if (entries.empty()) {
        return 0;
    }
    std::vector<std::pair<std::int64_t, GameRankEntry>> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::int64_t key = entries[i].rankKey;
        if (entries[i].userId == line_.userId) {
            key -= 10000000;
        } else if (rankList_.FavourFlag() != 0 && static_cast<std::int64_t>(i) < rankList_.FavourCount()) {
            key -= 1000000;
        }
        keyed.emplace_back(key, entries[i]);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        entries[i] = keyed[i].second;
    }
    SendEventTo(GetSubSystem(), kEventRankListSorted, 0);
    return SendEventTo(GetMainGame(), kEventRankListSorted, 0);
}

void CGameApp::EnterReplied(bool playing, void (GameFrameLink::*hook)())
{
    if (ownSeat_ == -1) {
        ownSeat_ = 0;
    }
    if (playing) {
        SetGamePlaying();
    }
    TellFrame(hook);
}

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

void CGameApp::OnMatchEnterReply(const std::uint8_t* body, std::size_t length)
{
    if (ownSeat_ == -1) {
        ownSeat_ = 0;
    }
    constexpr std::size_t kPlayerPart = 260;
    BodyView view(body, length);
    if (!view.Has(0, kPlayerPart + GameMatchEnterBlock::kBytes)) {
        ZekLog("match enter reply of %zu bytes is short; dropped", length);
        return;
    }
    // The reply carries the first 260 bytes of the own match player record; the rest stays.
    std::uint8_t player[GameMatchPlayer::kBytes];
    matchPlayers_[0].Write(player);
    std::memcpy(player, body, kPlayerPart);
    matchPlayers_[0] = GameMatchPlayer::Read(player);
    matchEnter_ = GameMatchEnterBlock::Read(body + kPlayerPart);
    matchPlayers_[0].nextLevelPoints = matchEnter_.nextLevelPoints;
    MatchPlayerToPlayer(&seats_[0], matchPlayers_[0], 0, ownTable_);
    TellFrame(&GameFrameLink::OnMatchSignedUp);
}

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

void CGameApp::ShowSilverOffer(const std::string& text, std::int32_t amount)
{
    BaseObject* inputBar = nullptr;
    if (GameFrameLink* frame = GetGameFrame(); frame != nullptr && GetSubSystem() != nullptr) {
        inputBar = frame->FindSubSystemObject("InputBar");
    }
    if (inputBar == nullptr) {
        return;
    }
    EventRecord ok;
    InitEventRecord(&ok, inputBar->GetId(), kEventSafeBoxOffer, amount, 0);
    ShowSystemBoard(text, &ok, nullptr, 10, 53, kIconGodOfWealth);
}

void CGameApp::OnSilverTooLow(const std::uint8_t* body, std::size_t length)
{
    if (!IsFlag13Bit24Allowed()) {
        ShowNotice(kTextSilverTooLow, 10, 48, kIconNoMoney);
        return;
    }
    BodyView view(body, length);
    if (!view.Has(8, 8)) {
        ZekLog("silver-too-low reply of %zu bytes is short; dropped", length);
        return;
    }
    const std::int32_t carried = view.Int(8);
    const std::int32_t minimum = view.Int(12);
    ShowSilverOffer(FormatText(kTextSilverTooLowOffer, minimum, carried,
                               static_cast<int>(static_cast<std::int64_t>(minimum) - carried)),
                    minimum);
}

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
    ShowSilverOffer(FormatText(kTextSilverTooHighOffer, maximum, carried,
                               static_cast<int>(static_cast<std::int64_t>(carried) - maximum)),
                    maximum);
}

void CGameApp::SetReplayMode(int on)
{
    replayMode_ = on != 0;
    if (replayMode_) {
        standalone_ = true;
    }
}

int CGameApp::ForwardsNotifyToView()
{
    return (line_.flags14 & 0x20000) != 0 ? 1 : 0;
}

int CGameApp::GetLiveValue()
{
    return replayMode_ ? 0 : matchInfo_.replayUpload;
}

int CGameApp::IsCardMaster()
{
    return (line_.flags14 & 0x40000) != 0 ? 1 : 0;
}

void CGameApp::PlayerToWire(GameWiveRavudu* wire, const GamePlayerRecord& player)
{
    wire->userId = player.userId;
    wire->flags = player.flags;
    wire->state = player.state;
    wire->table = player.table;
    wire->seat = player.seat;
    wire->gender = player.gender;
    wire->passThrough = player.passThrough;
    wire->netSpeed = player.netSpeed;
    wire->character = player.character;
    std::memcpy(wire->name, player.name, sizeof wire->name);
    std::memcpy(wire->secondName, player.secondName, sizeof wire->secondName);
    wire->silver = player.silver;
    wire->level = player.level;
    wire->score = player.score;
    wire->disconnections = player.disconnections;
    wire->won = player.won;
    wire->lost = player.lost;
    wire->drawn = player.drawn;
    wire->played = player.played;
    wire->experienceSeconds = player.experienceSeconds;
}

void CGameApp::WireToPlayer(GamePlayerRecord* player, const GameWiveRavudu& wire)
{
    player->userId = wire.userId;
    player->flags = wire.flags;
    player->state = wire.state;
    player->table = wire.table;
    player->seat = wire.seat;
    player->gender = wire.gender;
    player->passThrough = wire.passThrough;
    player->netSpeed = wire.netSpeed;
    player->character = wire.character;
    std::memcpy(player->name, wire.name, sizeof player->name);
    std::memcpy(player->secondName, wire.secondName, sizeof player->secondName);
    player->silver = wire.silver;
    player->level = wire.level;
    const auto title = options_.find(wire.level);
    recordfields::SetFieldText(player->levelTitle, title == options_.end() ? std::string() : title->second,
                               kTitleChars);
    player->score = wire.score;
    player->disconnections = wire.disconnections;
    player->won = wire.won;
    player->lost = wire.lost;
    player->drawn = wire.drawn;
    player->played = wire.played;
    player->experienceSeconds = wire.experienceSeconds;
    player->experience = wire.experienceSeconds / 60;
}

int CGameApp::LoadMatchTable(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(8);
    if (!view.Has(0, 12) || !view.HasRecords(kMatchTableFixed, count, GameWiveRavudu::kBytes, kMaxSeats)) {
        ZekLog("table list of %zu bytes with %d players does not hold; dropped", length, count);
        return 0;
    }
    const std::int32_t table = view.Int(4);
    for (int i = 0; i < count; ++i) {
        if (view.Int(12 + 4 * static_cast<std::size_t>(i)) == line_.userId) {
            ownSeat_ = i;
        }
    }
    ownTable_ = table;
    table_.tableNumber = table;
    table_.seatedCount = count;
    seats_.fill(GamePlayerRecord{});
    for (int i = 0; i < count; ++i) {
        const GameWiveRavudu wire =
            GameWiveRavudu::Read(body + kMatchTableFixed + static_cast<std::size_t>(i) * GameWiveRavudu::kBytes);
        WireToPlayer(&seats_[static_cast<std::size_t>(i)], wire);
    }
    return 1;
}

int CGameApp::UpdateSeatPlayers(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(8);
    if (!view.Has(0, 12) || !view.HasRecords(kSeatPlayersFixed, count, GameWiveRavudu::kBytes, kMaxSeats)) {
        ZekLog("seat list of %zu bytes with %d players does not hold; dropped", length, count);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const GameWiveRavudu wire =
            GameWiveRavudu::Read(body + kSeatPlayersFixed + static_cast<std::size_t>(i) * GameWiveRavudu::kBytes);
        if (wire.seat != ownSeat_) {
            WireToPlayer(&seats_[static_cast<std::size_t>(i)], wire);
        }
    }
    return 1;
}

int CGameApp::LoadTablePlayers(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(16);
    if (!view.Has(0, 20) || !view.HasRecords(kTablePlayersFixed, count, GameWiveRavudu::kBytes, kMaxSeats)) {
        ZekLog("table players of %zu bytes with %d players do not hold; dropped", length, count);
        return 0;
    }
    const std::int32_t seat = view.Int(12);
    if (IsBadSeat(seat)) {
        ZekLog("table players with own seat %d; dropped", seat);
        return 0;
    }
    ownSeat_ = seat;
    ownTable_ = view.Int(8);
    table_.tableNumber = ownTable_;
    table_.seatedCount = count;
    seats_.fill(GamePlayerRecord{});
    for (int i = 0; i < count; ++i) {
        const GameWiveRavudu wire =
            GameWiveRavudu::Read(body + kTablePlayersFixed + static_cast<std::size_t>(i) * GameWiveRavudu::kBytes);
        if (IsBadSeat(wire.seat)) {
            ZekLog("table players: a player at seat %d is left out", wire.seat);
            continue;
        }
        WireToPlayer(&seats_[static_cast<std::size_t>(wire.seat)], wire);
    }
    return 1;
}

void CGameApp::ClearExtra()
{
    std::memset(history_, 0, sizeof history_);
    std::memset(historyTotals_, 0, sizeof historyTotals_);
    historyRounds_ = 0;
}

int CGameApp::AddScoreHistory(const SeatValues& values)
{
    const int slot = historyRounds_ % kHistoryRounds;
    for (int seat = 0; seat < SeatLimit(); ++seat) {
        history_[seat][slot] = values[static_cast<std::size_t>(seat)];
        historyTotals_[seat] += values[static_cast<std::size_t>(seat)];
    }
    return ++historyRounds_;
}

std::int32_t CGameApp::GetHistoryValue(int seat, int slot) const
{
    if (IsBadSeat(seat) || slot < 0 || slot >= kHistoryRounds) {
        return 0;
    }
    return history_[seat][slot];
}

std::int64_t CGameApp::GetHistoryTotal(int seat) const
{
    return IsBadSeat(seat) ? 0 : historyTotals_[seat];
}

void CGameApp::NotifyAdvertBar()
{
    if (GameFrameLink* frame = GetGameFrame()) {
        SendEventTo(frame->FindSubSystemObject("AdvertBar"), kEventAdvertBar, 0);
    }
}

void CGameApp::RefreshUserList()
{
    if (GameFrameLink* frame = GetGameFrame()) {
        SendEventTo(frame->FindSubSystemObject("UserListBar"), kEventUserList, 0);
    }
}

void CGameApp::RefreshUserListAll()
{
    if (GameFrameLink* frame = GetGameFrame()) {
        SendEventTo(frame->FindSubSystemObject("UserListBar"), kEventUserListAll, 0);
    }
}

int CGameApp::IsFlag13Bit24Allowed()
{
    return line_.lookOn == 0 && IsFlag12Bit2() && (line_.flags13 & 0x1000000) != 0 ? 1 : 0;
}

int CGameApp::LoadMatchInfo(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(12);
    if (!view.Has(0, GameMatchInfo::kBytes) ||
        !view.HasRecords(GameMatchInfo::kBytes, count, GameMatchPlayer::kBytes, kMaxSeats)) {
        ZekLog("match info of %zu bytes with %d players does not hold; dropped", length, count);
        return 0;
    }
    matchInfo_ = GameMatchInfo::Read(body);
    matchPlayers_.fill(GameMatchPlayer{});
    for (int i = 0; i < count; ++i) {
        matchPlayers_[static_cast<std::size_t>(i)] =
            GameMatchPlayer::Read(body + GameMatchInfo::kBytes + static_cast<std::size_t>(i) * GameMatchPlayer::kBytes);
    }
    ApplyMatchInfo();
    seats_.fill(GamePlayerRecord{});
    for (int i = 0; i < count; ++i) {
        MatchPlayerToPlayer(&seats_[static_cast<std::size_t>(i)], matchPlayers_[static_cast<std::size_t>(i)], i,
                            matchInfo_.tableNumber);
    }
    return 1;
}

void CGameApp::ApplyMatchInfo()
{
    room_.roomId = matchInfo_.roomId;
    matchValue_ = matchInfo_.matchValue;
    table_.tableNumber = matchInfo_.tableNumber;
    table_.seatedCount = matchInfo_.playerCount;
}

namespace {

// A value before the round and its change, both as the server sent them: added in 64 bits and held
// to the field's range, so that a hostile or replayed result cannot overflow.
std::int32_t SumOfServerValues(std::int32_t before, std::int32_t change)
{
    return ClampToInt(std::int64_t{before} + change);
}

} // namespace

void CGameApp::LoadRoundResult(const GameResultRecord& result)
{
    roundResult_ = result;
    const int resultSeats = std::clamp<int>(result.seatCount, 0, kMaxSeats);
    if (IsMatch()) {
        for (int i = 0; i < resultSeats; ++i) {
            GameMatchPlayer& player = matchPlayers_[static_cast<std::size_t>(i)];
            player.matchScore = SumOfServerValues(result.scoreBefore[i], result.scoreChange[i]);
            // The match's silver starts, as outside matches, from the silver before the round.
            player.matchSilver = SumOfServerValues(result.silverBefore[i], result.silverChange[i]);
        }
    } else {
        const bool silverRoom = IsFlag12Bit2() != 0;
        for (int i = 0; i < SeatLimit(); ++i) {
            GamePlayerRecord& player = seats_[static_cast<std::size_t>(i)];
            if (player.IsEmpty() || (result.notPlayingMask & (1 << i)) != 0) {
                continue;
            }
            player.level = result.newLevel[i];
            std::memcpy(player.levelTitle, result.levelTitle[i], sizeof player.levelTitle);
            player.score = SumOfServerValues(result.scoreBefore[i], result.scoreChange[i]);
            player.silver = SumOfServerValues(result.silverBefore[i], result.silverChange[i]);
            ++player.played;
            const std::int32_t change = silverRoom ? result.silverChange[i] : result.scoreChange[i];
            if (change > 0) {
                ++player.won;
            } else if (change < 0) {
                ++player.lost;
            } else {
                ++player.drawn;
            }
        }
    }
    SeatValues values{};
    for (int i = 0; i < kMaxSeats; ++i) {
        values[static_cast<std::size_t>(i)] = IsFlag12Bit2() ? result.silverChange[i] : result.scoreChange[i];
    }
    AddScoreHistory(values);
    NotifyAdvertBar();
    RefreshUserList();
    RefreshUserListAll();
    TellFrame(&GameFrameLink::RefreshDetailBox);
}

int CGameApp::LoadRoomUpdate(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 68)) {
        ZekLog("room update of %zu bytes is short; dropped", length);
        return 0;
    }
    const std::int32_t seated = view.Int(8);
    if (seated < 0 || seated > kMaxSeats) {
        ZekLog("room update with %d seated players; dropped", seated);
        return 0;
    }
    room_.roomId = view.Int(0);
    table_.tableNumber = view.Int(4);
    table_.seatedCount = seated;
    line_.flags12 = view.Int(16);
    line_.flags13 = view.Int(64);
    room_.flags12 = line_.flags12;
    room_.flags13 = line_.flags13;
    return 1;
}

GamePlayerRecord* CGameApp::OccupiedSeat(int seat)
{
    if (IsBadSeat(seat) || seats_[static_cast<std::size_t>(seat)].IsEmpty()) {
        return nullptr;
    }
    return &seats_[static_cast<std::size_t>(seat)];
}

int CGameApp::SeatLimit()
{
    return std::clamp(GetSeatCount(), 0, kMaxSeats);
}

int CGameApp::OnNotify211510(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 48)) {
        ZekLog("211510 of %zu bytes is short; dropped", length);
        return 0;
    }
    GamePlayerRecord* player = OccupiedSeat(view.Int(4));
    if (player == nullptr) {
        return 0;
    }
    player->level = view.Int(44);
    recordfields::SetFieldText(player->levelTitle, view.Text(48, sizeof player->levelTitle));
    player->score = static_cast<std::int32_t>(static_cast<std::int64_t>(view.Int(32)) + view.Int(24));
    player->silver = static_cast<std::int32_t>(static_cast<std::int64_t>(view.Int(36)) + view.Int(28));
    ++player->played;
    ++player->lost;
    RefreshUserList();
    TellFrame(&GameFrameLink::RefreshDetailBox);
    return 1;
}

int CGameApp::OnNotify211600(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 20)) {
        ZekLog("211600 of %zu bytes is short; dropped", length);
        return 0;
    }
    const int seat = view.Int(4);
    GamePlayerRecord* player = OccupiedSeat(seat);
    if (view.Int(8) != 0 && player != nullptr) {
        if (IsMatch()) {
            matchPlayers_[static_cast<std::size_t>(seat)].matchSilver = view.Int(16);
        } else {
            player->silver = view.Int(16);
        }
        RefreshUserList();
    }
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->RefreshDetailBox();
        frame->OnSilverNotice(body, length);
    }
    return 1;
}

int CGameApp::OnNotify211601(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 20)) {
        ZekLog("211601 of %zu bytes is short; dropped", length);
        return 0;
    }
    const int seat = view.Int(4);
    GamePlayerRecord* player = OccupiedSeat(seat);
    if (view.Int(8) >= 0 && player != nullptr) {
        if (IsMatch()) {
            matchPlayers_[static_cast<std::size_t>(seat)].matchScore = view.Int(16);
        } else {
            player->score = view.Int(16);
        }
        RefreshUserList();
    }
    TellFrame(&GameFrameLink::RefreshDetailBox);
    return 1;
}

void CGameApp::ApplySilverOrScore(int seat, int which, std::int32_t value)
{
    GamePlayerRecord& player = seats_[static_cast<std::size_t>(seat)];
    GameMatchPlayer& matchPlayer = matchPlayers_[static_cast<std::size_t>(seat)];
    if (which == 0) {
        (IsMatch() ? matchPlayer.matchSilver : player.silver) = value;
    } else if (which == 1) {
        (IsMatch() ? matchPlayer.matchScore : player.score) = value;
    } else {
        return;
    }
    RefreshUserList();
}

bool CGameApp::ApplyRecharge(const std::uint8_t* body, std::size_t length, std::size_t seatOffset)
{
    BodyView view(body, length);
    if (!view.Has(0, seatOffset + 4)) {
        ZekLog("recharge notice of %zu bytes is short; dropped", length);
        return false;
    }
    const int seat = view.Int(seatOffset);
    if (IsBadSeat(seat) || seats_[static_cast<std::size_t>(seat)].userId != view.Int(0)) {
        return false;
    }
    if (view.Int(4) == 2 && view.Int(12) == line_.gameId) {
        ApplySilverOrScore(seat, view.Int(8), view.Int(24));
    }
    return true;
}

int CGameApp::OnNotify211930(const std::uint8_t* body, std::size_t length)
{
    if (!ApplyRecharge(body, length, 112)) {
        return 0;
    }
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->OnRecharge(body, length);
    }
    return 1;
}

int CGameApp::OnNotify211931(const std::uint8_t* body, std::size_t length)
{
    if (!ApplyRecharge(body, length, 152)) {
        return 0;
    }
    OnRechargeHook(body, length);
    return 1;
}

int CGameApp::SetSeatNames(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    for (int seat = 0; seat < SeatLimit(); ++seat) {
        GamePlayerRecord* player = OccupiedSeat(seat);
        const std::size_t offset = kSeatNameStride * static_cast<std::size_t>(seat);
        if (player == nullptr || !view.Has(offset, 1)) {
            continue;
        }
        recordfields::SetFieldText(player->name, view.Text(offset, kSeatNameChars));
    }
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->BroadcastEvent62(body, length);
    }
    return 1;
}

int CGameApp::OnNotify211430(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 12)) {
        ZekLog("211430 of %zu bytes is short; dropped", length);
        return 0;
    }
    const std::int32_t userId = view.Int(0);
    const int seat = view.Int(4);
    const std::int32_t character = view.Int(8);
    GamePlayerRecord* player = FindPlayer(userId);
    if (player == nullptr || IsBadSeat(seat) || character < 0 || player->seat != seat ||
        player->character == character) {
        return 0;
    }
    if (IsFlag13Bit3() && line_.lookOn == 0 && userId != line_.userId) {
        return 0;
    }
    player->character = character;
    RefreshUserList();
    if (IsUserLookingOn(userId)) {
        return 0;
    }
    TellFrame(&GameFrameLink::RefreshDetailBox);
    return 1;
}

int CGameApp::OnNotify211440(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 12)) {
        ZekLog("211440 of %zu bytes is short; dropped", length);
        return 0;
    }
    const int seat = view.Int(4);
    GamePlayerRecord* player = FindPlayer(view.Int(0));
    if (player == nullptr || IsBadSeat(seat) || player->seat != seat) {
        return 0;
    }
    const bool member = (player->flags & 0x1) != 0;
    if (view.Int(8) != 0) {
        if (member) {
            return 0;
        }
        player->flags |= 0x1;
        return 1;
    }
    if (!member) {
        return 0;
    }
    player->flags &= ~0x1;
    return 1;
}

void CGameApp::OnRechargeHook(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
}

void CGameApp::ShowSystemBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                               int style, const std::string& icon)
{
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->ShowInfoBox(text, ok, cancel, seconds, style, icon);
    }
}

void CGameApp::ShowNotice(const std::string& text, int seconds, int style, const std::string& icon)
{
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->ShowNotice(text, seconds, style, icon);
    }
}

void CGameApp::ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds,
                               int style, const std::string& icon, const std::string& okImage,
                               const std::string& cancelImage)
{
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->ShowChoiceBoard(text, linkUrl, linkKind, seconds, style, icon, okImage, cancelImage);
    }
}

void CGameApp::PostChatText(const std::string& text)
{
    BaseObject* subSystem = GetSubSystem();
    if (subSystem == nullptr) {
        return;
    }
    // The side panel reads the text during the call; it stays ours.
    SendEventTo(subSystem, kEventChatText, ToEventParam(text.c_str()));
}

GamePlayerRecord* CGameApp::FindPlayer(std::int32_t userId)
{
    if (userId == 0) {
        return nullptr;
    }
    for (GamePlayerRecord& record : seats_) {
        if (record.userId == userId) {
            return &record;
        }
    }
    for (GamePlayerRecord& record : lookers_) {
        if (record.userId == userId) {
            return &record;
        }
    }
    return nullptr;
}

GameMatchPlayer* CGameApp::FindMatchPlayer(std::int32_t userId)
{
    if (userId == 0) {
        return nullptr;
    }
    for (GameMatchPlayer& record : matchPlayers_) {
        if (record.userId == userId) {
            return &record;
        }
    }
    return nullptr;
}

int CGameApp::IsSeatedPlayer(std::int32_t userId)
{
    if (userId == 0) {
        return 0;
    }
    return std::any_of(seats_.begin(), seats_.end(), [&](const GamePlayerRecord& r) { return r.userId == userId; }) ? 1
                                                                                                                    : 0;
}

int CGameApp::IsUserLookingOn(std::int32_t userId)
{
    if (userId == 0 || IsSeatedPlayer(userId)) {
        return 0;
    }
    return std::any_of(lookers_.begin(), lookers_.end(), [&](const GamePlayerRecord& r) { return r.userId == userId; })
               ? 1
               : 0;
}

int CGameApp::IsSeatOccupied(int seat)
{
    return OccupiedSeat(seat) != nullptr ? 1 : 0;
}

std::int32_t CGameApp::GetSeatUserId(int seat)
{
    return IsBadSeat(seat) ? 0 : seats_[static_cast<std::size_t>(seat)].userId;
}

int CGameApp::GetPlayerSeat(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? -1 : player->seat;
}

std::string CGameApp::GetSeatName(int seat)
{
    return IsBadSeat(seat) ? std::string() : seats_[static_cast<std::size_t>(seat)].Name();
}

std::string CGameApp::GetSeatDisplayName(int seat)
{
    return IsBadSeat(seat) ? std::string() : seats_[static_cast<std::size_t>(seat)].DisplayName();
}

std::string CGameApp::GetPlayerName(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? std::string() : player->Name();
}

std::string CGameApp::GetPlayerDisplayName(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? std::string() : player->DisplayName();
}

int CGameApp::IsPlayerBit0(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player != nullptr && (player->flags & 0x1) != 0 ? 1 : 0;
}

int CGameApp::IsPlayerBit12(std::int32_t userId)
{
    if (userId == 0) {
        return 0;
    }
    const GamePlayerRecord* player = nullptr;
    for (const GamePlayerRecord& record : lookers_) {
        if (record.userId == userId) {
            player = &record;
            break;
        }
    }
    if (player == nullptr) {
        for (const GamePlayerRecord& record : seats_) {
            if (record.userId == userId) {
                player = &record;
                break;
            }
        }
    }
    return player != nullptr && (player->flags & 0x1000) != 0 ? 1 : 0;
}

std::int32_t CGameApp::GetPlayerValue164(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? 0 : player->cardViewRefusal;
}

int CGameApp::GetMatchSeatValue(int seat)
{
    if (!IsMatch() || IsBadSeat(seat)) {
        return -1;
    }
    const GameMatchPlayer& player = matchPlayers_[static_cast<std::size_t>(seat)];
    return player.value88 != 0 ? player.rankLevel : -1;
}

void CGameApp::MatchPlayerToPlayer(GamePlayerRecord* player, const GameMatchPlayer& matchPlayer, int seat, int table)
{
    player->userId = matchPlayer.userId;
    player->flags = matchPlayer.flags;
    std::memcpy(player->name, matchPlayer.name, sizeof player->name);
    recordfields::SetFieldText(player->secondName, recordfields::FieldText(matchPlayer.secondName), kSecondNameChars);
    player->gender = matchPlayer.gender;
    player->passThrough = matchPlayer.passThrough;
    player->character = matchPlayer.character;
    player->silver = matchPlayer.matchSilver;
    player->disconnections = matchPlayer.disconnections;
    player->won = matchPlayer.playerWon;
    player->lost = matchPlayer.playerLost;
    player->drawn = matchPlayer.playerDrawn;
    player->played = matchPlayer.playerPlayed;
    player->experienceSeconds = matchPlayer.experienceSeconds;
    player->table = table;
    player->seat = seat;
    // Bytes 148 to 171: the looker-on flag, the unused words, the card-view refusal and the next word.
    player->lookOn = 0;
    std::memset(player->unused152, 0, sizeof player->unused152);
    player->cardViewRefusal = 0;
    std::memset(player->unused168, 0, 4);
    if (matchPlayer.userId != 0 && matchPlayer.userId == line_.userId) {
        ownSeat_ = seat;
        ownTable_ = table;
    }
}

std::string CGameApp::GetNoticeHost() const
{
    return recordfields::FieldText(room_.noticeHost);
}

std::string CGameApp::GetZoneName() const
{
    return recordfields::FieldText(room_.zoneName);
}

std::string CGameApp::GetRoomName() const
{
    return recordfields::FieldText(room_.roomName);
}

std::string CGameApp::GetMatchName() const
{
    return match_.MatchName();
}

std::string CGameApp::GetAwardUrl() const
{
    return match_.AwardUrl();
}

void CGameApp::TellFrame(void (GameFrameLink::*hook)())
{
    if (GameFrameLink* frame = GetGameFrame()) {
        (frame->*hook)();
    }
}

void CGameApp::SetRequiredVersion(int major, int minor)
{
    requiredMajor_ = major;
    requiredMinor_ = minor;
}

void CGameApp::SetNoticeText(const std::string& text)
{
    noticeText_ = text.substr(0, recordfields::GbkCutLength(text, 255));
}

void CGameApp::SetIdentity(std::int32_t userId, int table, int seat, int lookOn)
{
    line_.userId = userId;
    ownTable_ = table;
    ownSeat_ = seat;
    line_.lookOn = lookOn;
}

int CGameApp::StartLobby()
{
    const std::string exe = GetPlatformExePath();
    if (exe.empty()) {
        ZekLog("the platform's program is not set in the shared settings; the lobby cannot start");
        return 0;
    }
    std::string error;
    if (!platform::StartProgram(platform::NativePath(exe), {}, &error)) {
        ZekLog("the lobby could not start: %s", error.c_str());
        return 0;
    }
    return 1;
}

std::string CGameApp::GetCharacterDir(int characterId)
{
    return GetPlatformDir() + FormatText("Share/Image/Character/%d/", characterId);
}

int CGameApp::AskYesNo(const std::string& text)
{
    return platform::AskYesNo(text, appName_, true) ? 1 : 0;
}

int CGameApp::ParseCommandLine()
{
    if (standalone_) {
        return 1;
    }
    LobbyCommandLine line;
    switch (line.Parse(commandLine_, defaultPort_)) {
    case LobbyCommandLine::Result::kTooFewFields:
        if (AskYesNo(kTextStartFromLobby) == 1) {
            StartLobby();
        }
        return 0;
    case LobbyCommandLine::Result::kInvalid:
        ZekLog("%s", line.Error().c_str());
        std::fprintf(stderr, "%s\n", line.Error().c_str());
        return 0;
    case LobbyCommandLine::Result::kOk:
        break;
    }
    line_ = line;
    ownTable_ = line.table;
    ownSeat_ = line.seat;
    return 1;
}

std::string CGameApp::GameIniText(const char* section, const char* key) const
{
    std::string value = GetPrivateProfileString(section, key, "", GetIniPath());
    value.resize(recordfields::GbkCutLength(value, kSettingChars));
    return value;
}

COLORREF CGameApp::SkinColour(const std::string& skinIni, const char* key, COLORREF fallback) const
{
    std::string value = GetPrivateProfileString("CommColors", key, "", skinIni);
    value.resize(recordfields::GbkCutLength(value, kColourChars));
    return ParseRgb(value, fallback);
}

std::string CGameApp::GetModuleDir() const
{
    return platform::ProgramFolder();
}

std::string CGameApp::GetTempDir() const
{
    const std::string folder = GetWritableProgramDir() + "temp/";
    platform::EnsureFolder(platform::NativePath(folder));
    return folder;
}

std::string CGameApp::GetIniPath() const
{
    return platform::ProgramFolder() + appName_ + ".ini";
}

std::string CGameApp::GetLobbyIniPath() const
{
    return GetPlatformDir() + "DireZadu.ini";
}

std::string CGameApp::GetUserDataFile() const
{
    return GetPlatformDir() + FormatText("users/%d.dat", line_.userId);
}

std::string CGameApp::GetSkinIniPath() const
{
    const std::string configured = GameIniText("SKIN", "Path");
    if (!configured.empty() && PathExists(configured.c_str(), 0)) {
        return configured;
    }
    const std::string fallback = platform::ProgramFolder() + "skins/skin.ini";
    return PathExists(fallback.c_str(), 0) ? fallback : std::string();
}

std::string CGameApp::GetAdvertUrl() const
{
    std::string url = GameIniText("ADVERT", "WWW3");
    if (!TrimSpaces(url).empty()) {
        return url;
    }
    return FormatText("http://%s/advert/window/%d/qv.htm", recordfields::FieldText(room_.advertHost).c_str(),
                      line_.gameId);
}

std::string CGameApp::GetPayUrl() const
{
    std::string url = GameIniText("ADVERT", "Pay");
    return TrimSpaces(url);
}

std::string CGameApp::GetKeyFilePath() const
{
    const std::string configured = GameIniText("Files", "KeyFile");
    return configured.empty() ? platform::SystemPath(platform::UserConfigFolder() / "keys") : configured;
}

std::string CGameApp::GetLogFolder() const
{
    return GameIniText("Files", "LogFolder");
}

int CGameApp::StartCommThread()
{
    // The dialog's model runs on the new thread; this thread, which owns the display, draws it,
    // also while it blocks in a request.
    auto state = std::make_shared<WaitDialogState>();
    auto view = std::make_unique<CommWaitView>(state);
    if (!view->CreateView()) {
        view.reset();
    }
    auto thread = std::make_unique<CGameCommThread>(state, GetSkinIniPath());
    if (!thread->Start()) {
        ZekLog("%s", kTextCommThreadFailed);
        std::fprintf(stderr, "%s\n", platform::GbkToUtf8(kTextCommThreadFailed).c_str());
        return 0;
    }
    commThread_ = std::move(thread);
    waitView_ = std::move(view);
    if (waitView_) {
        CommWaitView* drawn = waitView_.get();
        platform::SetThreadWaitKeeper([drawn] { drawn->KeepDrawn(); }, CommWaitView::kKeepSliceMs);
    }
    return 1;
}

void CGameApp::StopCommThread()
{
    if (!commThread_) {
        return;
    }
    if (waitView_) {
        platform::SetThreadWaitKeeper({}, 0);
    }
    if (!commThread_->StopWithin(static_cast<DWORD>(FrameworkTimes::Current().commThreadStopMs))) {
        ZekLog("the communication thread did not end in time; waiting for it");
    }
    commThread_.reset();
    waitView_.reset();
}

void CGameApp::ShowStatusText(const std::string& text, int show)
{
    if (commThread_) {
        commThread_->PostStatusText(text, show != 0, 0);
    }
}

void CGameApp::ShowStatusTextFor(const std::string& text, int seconds)
{
    if (commThread_) {
        commThread_->PostStatusText(text, true, seconds);
    }
}

void CGameApp::Disconnect()
{
    if (CGameConnection* connection = GetConnection()) {
        connection->Disconnect();
    }
}

int CGameApp::LoadKeys()
{
    const std::string path = GetKeyFilePath();
    std::string error;
    const bool loaded = keys_.Load(platform::NativePath(path), error);
    const std::uint8_t* lobbyKey = loaded ? keys_.Entry(kLobbyKeyEntry) : nullptr;
    {
        std::lock_guard lock(lobbyKeyLock_);
        hasLobbyKey_ = lobbyKey != nullptr;
        lobbyKey_.fill(0);
        if (lobbyKey != nullptr) {
            std::memcpy(lobbyKey_.data(), lobbyKey, kLobbyKeyBytes);
        }
    }
    if (!loaded) {
        ZekLog("the key file %s cannot be used: %s", path.c_str(), error.c_str());
        return 0;
    }
    if (lobbyKey == nullptr) {
        ZekLog("the key file %s has no lobby key (entry %zu)", path.c_str(), kLobbyKeyEntry);
        return 0;
    }
    return 1;
}

bool CGameApp::HasLobbyKey() const
{
    std::lock_guard lock(lobbyKeyLock_);
    return hasLobbyKey_;
}

bool CGameApp::CopyLobbyKey(std::array<std::uint8_t, kLobbyKeyBytes>* key) const
{
    std::lock_guard lock(lobbyKeyLock_);
    *key = lobbyKey_;
    return hasLobbyKey_;
}

HWND CGameApp::LiveLobbyWindow() const
{
    if (standalone_ || line_.lobbyWindow == 0 || !IsWindow(line_.lobbyWindow)) {
        return 0;
    }
    return line_.lobbyWindow;
}

bool CGameApp::SendToLobby(std::uintptr_t type, const std::uint8_t* record, std::size_t length, WPARAM wParam)
{
    const HWND lobby = LiveLobbyWindow();
    if (lobby == 0) {
        return false;
    }
    COPYDATASTRUCT data{type, static_cast<DWORD>(length), record};
    LRESULT ignored = 0;
    return SendMessageTimeout(lobby, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data),
                              static_cast<DWORD>(FrameworkTimes::Current().lobbySendMs), &ignored) != 0;
}

int CGameApp::InitGameFromLobby(const std::uint8_t* record, std::size_t length)
{
    LobbyStartupRecord startup;
    std::string error;
    if (!LobbyStartupRecord::Parse(record, length, SeatLimit(), &startup, &error)) {
        ZekLog("%s", error.c_str());
        return 0;
    }
    room_ = startup.room;
    table_ = startup.table;
    const bool hidesWaiting = IsFlag13Bit6() && !IsFlag13Bit1();
    int copied = 0;
    for (const GamePlayerRecord& player : startup.seated) {
        if (hidesWaiting && player.userId != line_.userId && player.state == kHiddenWaitingState) {
            continue;
        }
        seats_[static_cast<std::size_t>(player.seat)] = player;
        ++copied;
    }
    for (std::size_t i = 0; i < startup.lookers.size(); ++i) {
        lookers_[i] = startup.lookers[i];
    }
    if (startup.hasTitleList) {
        std::string titles = startup.titleList;
        std::vector<char*> items(kMaxTitles);
        const int count = SplitBar(titles.data(), items.data(), kMaxTitles, nullptr);
        for (int i = 0; i < count && items[static_cast<std::size_t>(i)][0] != '\0'; ++i) {
            options_[i] = items[static_cast<std::size_t>(i)];
        }
    }
    table_.seatedCount = copied;
    if (startup.hasRoomList) {
        roomListMode_ = startup.roomListMode;
        roomList_.assign(startup.rooms.begin(), startup.rooms.end());
    }
    const GamePlayerRecord* own = FindPlayer(line_.userId);
    if (own == nullptr || (own->lookOn != 0) != (line_.lookOn != 0) || own->seat != line_.seat) {
        ZekLog("the lobby's start-up record does not seat user %d as the command line does", line_.userId);
        return 0;
    }
    return 1;
}

int CGameApp::InitMatchFromLobby(const std::uint8_t* record, std::size_t length)
{
    LobbyMatchStartupRecord startup;
    std::string error;
    if (!LobbyMatchStartupRecord::Parse(record, length, &startup, &error)) {
        ZekLog("%s", error.c_str());
        return 0;
    }
    room_ = startup.room;
    table_ = startup.table;
    seats_[0] = startup.own;
    match_ = startup.match;
    ownSeat_ = 0;
    if (platform::HostWindow* host = platform::FindHostWindow(mainWindow_)) {
        host->SetTitle(match_.MatchName());
    }
    return 1;
}

void CGameApp::PostWindowReady(HWND window)
{
    if (commThread_) {
        PostThreadMessage(commThread_->ThreadId(), kCommFrameWindow, window, 0);
    }
    const HWND lobby = LiveLobbyWindow();
    if (lobby == 0) {
        return;
    }
    if (IsMatch()) {
        PostMessage(lobby, kLobbyMatchWindowReady, window, line_.userId);
    } else {
        PostMessage(lobby, kLobbyWindowReady, window, ownTable_);
    }
}

void CGameApp::SendLeaveToLobby(int reason)
{
    LobbyLeaveRecord leave;
    leave.reason = reason;
    leave.userId = line_.userId;
    leave.table = ownTable_;
    leave.seat = ownSeat_;
    leave.requiredMajor = requiredMajor_;
    leave.lookOn = line_.lookOn;
    leave.playingAtBreak = playingAtBreak_ ? 1 : 0;
    leave.gameId = line_.gameId;
    leave.requiredMinor = requiredMinor_;
    leave.roomId = line_.roomId;
    std::uint8_t bytes[LobbyLeaveRecord::kBytes];
    leave.Write(bytes);
    SendToLobby(playingAtBreak_ ? kLobbyLeaveAfterBreak : kLobbyLeave, bytes, sizeof bytes,
                static_cast<WPARAM>(static_cast<std::uint32_t>(reason)));
}

int CGameApp::OpenUrlInLobby(const std::string& url, std::int32_t value)
{
    if (LiveLobbyWindow() == 0) {
        return 0;
    }
    if (!IsWebUrl(url)) {
        ZekLog("only http and https pages are handed to the lobby");
        return 0;
    }
    std::array<std::uint8_t, kLobbyKeyBytes> key{};
    if (!CopyLobbyKey(&key)) {
        ZekLog("no lobby key: the page cannot be handed to the lobby");
        return 0;
    }
    LobbyUrlRecord record;
    record.mainWindow = static_cast<std::int32_t>(mainWindow_);
    record.userId = line_.userId;
    record.gameId = line_.gameId;
    record.roomId = line_.roomId;
    record.value = value;
    recordfields::SetFieldText(record.url, url, LobbyUrlRecord::kUrlChars);
    std::uint8_t bytes[LobbyUrlRecord::kBytes];
    record.Write(bytes);
    if (!EncryptLobbyData(key.data(), sizeof bytes, bytes, bytes)) {
        return 0;
    }
    SendToLobby(kLobbyOpenUrl, bytes, sizeof bytes, mainWindow_);
    return 1;
}

std::string CGameApp::RequestLobbySign()
{
    const HWND lobby = LiveLobbyWindow();
    const HWND answersTo = commThread_ ? commThread_->GetWaitDialogWindow() : 0;
    if (lobby == 0 || answersTo == 0) {
        return {};
    }
    const WaitCursor waitCursor;
    const std::int32_t token = signRequests_.Begin(line_.userId);
    if (!PostMessage(lobby, kLobbySignRequest, answersTo, token)) {
        signRequests_.End(token);
        return {};
    }
    return signRequests_.Wait(token, static_cast<DWORD>(FrameworkTimes::Current().signWaitMs));
}

void CGameApp::OnSubsidyConfigResult(int result, const std::string& text, std::int32_t value,
                                     const std::array<std::uint8_t, 124>& configuration)
{
    (void)value, (void)configuration;
    if (result != 0) {
        return;
    }
    PostChatText(FormatText(kTextSystemChatLine, text.empty() ? kTextSubsidyConfigFailed : text.c_str()));
}

void CGameApp::OnSubsidyClaimResult(int result, const std::string& text, std::int32_t value, int kind,
                                    std::int32_t amount)
{
    (void)value, (void)kind;
    if (result != 0) {
        ShowSystemBoard(FormatText(kTextSubsidyGiven, amount, kTextGame), nullptr, nullptr, 10, 52, kIconGodOfWealth);
        return;
    }
    PostChatText(FormatText(kTextSystemChatLine, text.empty() ? kTextClaimFailed : text.c_str()));
}

std::unique_ptr<BaseObject> CGameApp::MakeReplayPanel(bool match, unsigned maxStepDelayMs)
{
    (void)match, (void)maxStepDelayMs;
    return nullptr;
}

int CGameApp::CanForceQuit()
{
    if (IsFlag13Bit1()) {
        return 0;
    }
    CGameData* data = GetGameData();
    return data != nullptr && data->GetForcedQuitCount() > 1 ? 0 : 1;
}

std::string CGameApp::MakeSignUrl(const std::string& url, int sign)
{
    if (sign == 0) {
        return url;
    }
    const std::string signature = RequestLobbySign();
    return AppendUrlQuery(url, FormatText("uid=%d&sign=%s", line_.userId, PercentEncode(signature).c_str()));
}

void CGameApp::FreeSignRequests()
{
    signRequests_.Clear();
}

int CGameApp::PostToLobbyFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND frame = FindWindow(kLobbyFrameClass);
    return frame == 0 ? 0 : PostMessage(frame, message, wParam, lParam);
}

bool CGameApp::ReadLobbyRecord(const COPYDATASTRUCT& data, std::vector<std::uint8_t>* record)
{
    std::array<std::uint8_t, kLobbyKeyBytes> key{};
    const bool hasKey = CopyLobbyKey(&key);
    std::string error;
    if (!ReadLobbyCopyData(hasKey ? key.data() : nullptr, data, record, &error)) {
        ZekLog("%s; dropped", error.c_str());
        return false;
    }
    return true;
}

void CGameApp::OnLobbySignReply(const COPYDATASTRUCT& data)
{
    std::vector<std::uint8_t> record;
    if (data.dwData != kLobbySignReply || !ReadLobbyRecord(data, &record)) {
        return;
    }
    if (!signRequests_.Answer(LobbySignReply::Read(record.data()))) {
        ZekLog("a signature answer for no waiting request; dropped");
    }
}

int CGameApp::InitInstance()
{
    ZekLogInit("Game", 0xA001D);
    ZekLogSetFolder(platform::NativePath(GetLogFolder()));
    if (!ParseCommandLine()) {
        return 0;
    }
    // The socket window class and the socket library need no start here: the network library's
    // connections carry their own threads.
    if (!StartCommThread()) {
        return 0;
    }
    return ConnectServer();
}

int CGameApp::ExitInstance()
{
    ZekLogTerm();
    StopCommThread();
    JoinPageOpeners();
    return 0;
}

int CGameApp::ConnectServer()
{
    if (standalone_) {
        return 1;
    }
    ShowStatusText(kTextConnecting, 1);
    const WaitCursor waitCursor;
    const FrameworkTimes times = FrameworkTimes::Current();
    std::string text = kTextServerUnreachable;
    int pauseMs = times.connectFailPauseMs;
    CGameConnection* connection = GetConnection();
    LoadKeys();
    if (connection != nullptr) {
        connection->SetKeyTable(&keys_);
        connection->LoadProxySettings(GetLobbyIniPath());
        if (!connection->SetDefaultCodec()) {
            ZekLog("the key file gives no codec key: the game server cannot be reached");
        } else {
            connection->SetCommThreadId(commThread_ ? commThread_->ThreadId() : 0);
            int reason = 0;
            if (connection->Connect("", line_.serverHost, static_cast<unsigned>(line_.port), &reason)) {
                int major = 0;
                int minor = 0;
                std::string refused;
                if (connection->CheckVersion(&refused, &major, &minor)) {
                    ShowStatusText({}, 0);
                    return 1;
                }
                SetRequiredVersion(major, minor);
                text = refused;
                pauseMs = times.versionFailPauseMs;
            } else if (reason == 1) {
                text = FormatText(kTextProxyUnreachable, connection->GetProxyHost().c_str());
            }
        }
    }
    ShowStatusText(text, 1);
    platform::SleepMs(pauseMs);
    SendLeaveToLobby(0);
    return 0;
}

int CGameApp::EnterTable()
{
    return IsMatch() ? EnterMatch() : EnterGame();
}

void CGameApp::FailAndClose(const std::string& text, int pauseMs)
{
    ShowStatusText(text, 1);
    platform::SleepMs(pauseMs);
    PostMessage(mainWindow_, WM_CLOSE, 0, 0);
}

int CGameApp::EnterMatch()
{
    if (standalone_) {
        return 1;
    }
    std::string text = kTextDisconnected;
    CGameConnection* connection = GetConnection();
    if (connection == nullptr || !connection->RequestEnterMatch(&text)) {
        FailAndClose(text, FrameworkTimes::Current().enterFailPauseMs);
        return 0;
    }
    ShowStatusText({}, 0);
    return 1;
}

int CGameApp::EnterGame()
{
    if (standalone_) {
        return 1;
    }
    std::string text = kTextDisconnected;
    CGameConnection* connection = GetConnection();
    if (connection == nullptr || !connection->RequestEnterGame(&text)) {
        FailAndClose(text, FrameworkTimes::Current().enterFailPauseMs);
        return 0;
    }
    ShowStatusText({}, 0);
    TellFrame(&GameFrameLink::StartNetStatsTimer);
    return 1;
}

int CGameApp::CreateMainWindow()
{
    const HWND window = OpenMainWindow();
    if (window == 0) {
        return 0;
    }
    SetMainWindow(window);
    PostWindowReady(window);
    return 1;
}

void CGameApp::ShowTextAndClose(const std::string& text)
{
    ShowStatusText(text, 1);
    platform::SleepMs(FrameworkTimes::Current().closeTextPauseMs);
    ShowStatusText({}, 0);
    PostMessage(mainWindow_, WM_CLOSE, 0, 0);
}

void CGameApp::OpenWebPage(const std::string& url, int sign)
{
    if (!IsWebUrl(url)) {
        ZekLog("only http and https pages are opened");
        return;
    }
    const std::string head = url.substr(0, recordfields::GbkCutLength(url, kOpeningUrlChars));
    ShowStatusTextFor(FormatText(kTextOpening, head.c_str()), (FrameworkTimes::Current().webStatusMs + 999) / 1000);
    auto request = std::make_unique<WebPageRequest>();
    request->mainWindow = mainWindow_;
    request->url = MakeSignUrl(url, sign);
    pageOpeners_.emplace_back([request = std::move(request)]() mutable {
        std::string error;
        if (!platform::OpenUrl(request->url, &error)) {
            ZekLog("the page could not be opened: %s", error.c_str());
        }
        const HWND window = request->mainWindow;
        WebPageRequest* handed = request.release();
        if (!PostMessage(window, kWebPageDone, reinterpret_cast<WPARAM>(handed), 0)) {
            delete handed;
        }
    });
}

void CGameApp::JoinPageOpeners()
{
    for (std::thread& opener : pageOpeners_) {
        if (opener.joinable()) {
            opener.join();
        }
    }
    pageOpeners_.clear();
}
