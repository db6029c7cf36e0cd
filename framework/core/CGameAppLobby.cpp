// CGameApp: the communication thread, the keys and the lobby link (start-up records, the window
// ready and leave messages, signed pages, the subsidy answers).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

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
#include "platform/PrivateFile.h"
#include "platform/Process.h"
#include "platform/WaitKeeper.h"
#include "platform/WebAddress.h"

namespace {

// A copy of the lobby key for one step, wiped when the step ends.
struct WipedLobbyKey {
    // The bytes start as zeros through the member's initialiser, so they are defined even before a
    // key is copied in.
    WipedLobbyKey() = default;
    // Running in the destructor, the wipe covers every return path of a step, including the early
    // ones after a failure.
    ~WipedLobbyKey() { platform::WipeBytes(bytes.data(), bytes.size()); }
    // Copying is ruled out, and with it moving, so the key bytes of one step stay in one object.
    WipedLobbyKey(const WipedLobbyKey&) = delete;
    WipedLobbyKey& operator=(const WipedLobbyKey&) = delete;
    std::array<std::uint8_t, kLobbyKeyBytes> bytes{};
};

// Goes to the log as GBK but is converted to UTF-8 for stderr.
constexpr const char* kTextCommThreadFailed =
    "\xCD\xA8\xD1\xB6\xCF\xDF\xB3\xCC\xB4\xB4\xBD\xA8\xCA\xA7\xB0\xDC\xA1\xA3"; // 通讯线程创建失败。

// " <z=lq系统通知> <c=255>%s\r\n": a system line in the chat.
constexpr const char* kTextSystemChatLine = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=255>%s\r\n";

// Said in the chat when nothing could show what the player asked for.
constexpr const char* kTextPageNotOpened =
    "\xC3\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3\xA3\xBA%s"; // 没能打开网页：%s
constexpr const char* kTextFolderNotOpened =
    "\xC3\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA%s"; // 没能打开文件夹：%s
// 没能打开网页：没有设置它的网址。
constexpr const char* kTextNoPageAddress = "\xC3\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3\xA3\xBA\xC3\xBB\xD3\xD0"
                                           "\xC9\xE8\xD6\xC3\xCB\xFC\xB5\xC4\xCD\xF8\xD6\xB7\xA1\xA3";

// 获取低保活动配置失败!
constexpr const char* kTextSubsidyConfigFailed =
    "\xBB\xF1\xC8\xA1\xB5\xCD\xB1\xA3\xBB\xEE\xB6\xAF\xC5\xE4\xD6\xC3\xCA\xA7\xB0\xDC!";

// 已赠送银子%d两到%s中!
constexpr const char* kTextSubsidyGiven = "\xD2\xD1\xD4\xF9\xCB\xCD\xD2\xF8\xD7\xD3%d\xC1\xBD\xB5\xBD%s\xD6\xD0!";

// Fills the %s of kTextSubsidyGiven, as the place the silver went to.
constexpr const char* kTextGame = "\xD3\xCE\xCF\xB7"; // 游戏

// 领取银子失败!
constexpr const char* kTextClaimFailed = "\xC1\xEC\xC8\xA1\xD2\xF8\xD7\xD3\xCA\xA7\xB0\xDC!";

// At most this many items of the title list are kept.
constexpr int kMaxTitles = 60;

// A seated player in this state is left out of the start-up data in rooms that seat players
// without showing them (flag word 13: 0x40 without 0x2).
constexpr std::int32_t kHiddenWaitingState = 12;

// Communication threads that did not end when asked. Nothing waits for them again: one is freed
// (and joined) only once it has ended, at the next stop or as the program ends; one that still
// runs then is never destroyed, since its destructor would wait, so that the program ends anyway.
std::vector<std::unique_ptr<CGameCommThread>>& AbandonedCommThreads()
{
    // The vector is allocated and never deleted. A plain static object would be destroyed at exit
    // together with the threads in it, and destroying a running one would wait for it.
    static auto* threads = new std::vector<std::unique_ptr<CGameCommThread>>();
    return *threads;
}

void FreeEndedCommThreads()
{
    // Erasing an entry destroys its thread object; those still running stay in the list for a
    // later call.
    std::erase_if(AbandonedCommThreads(),
                  [](const std::unique_ptr<CGameCommThread>& thread) { return !thread->Running(); });
}

void AbandonCommThread(std::unique_ptr<CGameCommThread> thread)
{
    // A static local is initialised once, so the exit handler is registered at the first abandoned
    // thread and not again for later ones.
    static const bool freedAtExit = std::atexit(FreeEndedCommThreads) == 0;
    (void)freedAtExit;
    AbandonedCommThreads().push_back(std::move(thread));
}

} // namespace

// Builds the dialog state, a view on it and the thread, and stores them in the members only once
// the thread runs. A failed start therefore returns 0 with commThread_ and waitView_ as they were.
// Returns 1 on success, even without a view.
int CGameApp::StartCommThread()
{
    // The dialog's model runs on the new thread; this thread, which owns the display, draws it,
    // also while it blocks in a request.
    auto state = std::make_shared<WaitDialogState>();
    auto view = std::make_unique<CommWaitView>(state);
    // A view that cannot be created is not fatal: the thread still gets its state and the later
    // steps for the view are skipped.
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
        // The keeper captures a raw pointer, so it must not outlive the view; StopCommThread
        // removes it before it frees the view.
        CommWaitView* drawn = waitView_.get();
        platform::SetThreadWaitKeeper([drawn] { drawn->KeepDrawn(); }, CommWaitView::kKeepSliceMs);
        // At the table the dialog stands over it, clear of its middle; before, the screen's centre.
        waitView_->SetPlacer([this](POINT* centre) {
            // Returning false means that no place at the table is known: no main window, no frame,
            // or a frame that gives no centre.
            GameFrameLink* frame = GetGameFrame();
            POINT inWindow{};
            if (mainWindow_ == 0 || frame == nullptr || !frame->GetWaitDialogCentre(&inWindow)) {
                return false;
            }
            // The frame gives the point relative to the window's client area, whereas the dialog
            // is placed in screen coordinates.
            ClientToScreen(mainWindow_, &inWindow);
            *centre = inWindow;
            return true;
        });
    }
    return 1;
}

// Ends the thread within a time limit. The order matters: first the keeper that points at the view
// is removed, then the thread is stopped, and the view is freed last.
void CGameApp::StopCommThread()
{
    // Done before the check for a current thread, so that threads left behind earlier are freed
    // even when there is nothing to stop now.
    FreeEndedCommThreads();
    if (!commThread_) {
        return;
    }
    if (waitView_) {
        platform::SetThreadWaitKeeper({}, 0);
    }
    // The wait is bounded so that a thread stuck in a request cannot hold up the program.
    if (!commThread_->StopWithin(static_cast<DWORD>(FrameworkTimes::Current().commThreadStopMs))) {
        ZekLog("the communication thread did not end in time; it is left behind and the program goes on");
        // Moving the pointer away leaves commThread_ null, so the reset below does nothing for an
        // abandoned thread and destroys only one that has ended.
        AbandonCommThread(std::move(commThread_));
    }
    commThread_.reset();
    waitView_.reset();
}

// Records whether a text is up and passes it on to the communication thread. The flags change even
// without a thread, in which case nothing is shown.
void CGameApp::ShowStatusText(const std::string& text, int show)
{
    statusTextUp_ = show != 0;
    answerWaitShown_ = false;
    if (commThread_) {
        commThread_->PostStatusText(text, show != 0, 0);
    }
}

void CGameApp::ShowStatusTextFor(const std::string& text, int seconds)
{
    statusTextUp_ = false; // it goes by itself
    answerWaitShown_ = false;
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

// Loads the key file and keeps a separate copy of the lobby key under lobbyKeyLock_. Returns 0
// both when the file cannot be used and when it loads but has no lobby key.
int CGameApp::LoadKeys()
{
    const std::string path = GetKeyFilePath();
    std::string error;
    const bool loaded = keys_.Load(platform::NativePath(path), error);
    const std::uint8_t* lobbyKey = loaded ? keys_.Entry(kLobbyKeyEntry) : nullptr;
    {
        // HasLobbyKey and CopyLobbyKey take the same lock, so they never see the flag of one load
        // with the bytes of another. The old key is wiped first, so a failed reload does not leave
        // it in use.
        std::lock_guard lock(lobbyKeyLock_);
        hasLobbyKey_ = lobbyKey != nullptr;
        platform::WipeBytes(lobbyKey_.data(), lobbyKey_.size());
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

// The bytes are copied out whether or not a key is present, so the caller must go by the result
// and not by the array. Flag and bytes are read under one lock and belong together.
bool CGameApp::CopyLobbyKey(std::array<std::uint8_t, kLobbyKeyBytes>* key) const
{
    std::lock_guard lock(lobbyKeyLock_);
    *key = lobbyKey_;
    return hasLobbyKey_;
}

// Gives the lobby's window only while it can be reached: 0 when running standalone, when the
// command line gave no window, or when that window is gone. It is asked anew before each use
// because the lobby may close at any moment.
HWND CGameApp::LiveLobbyWindow() const
{
    if (standalone_ || line_.lobbyWindow == 0 || !IsWindow(line_.lobbyWindow)) {
        return 0;
    }
    return line_.lobbyWindow;
}

// The result says whether the lobby answered at all; what it answered goes to the answer pointer,
// which may be null and is left untouched when no answer came.
bool CGameApp::SendToLobby(std::uintptr_t type, const std::uint8_t* record, std::size_t length, WPARAM wParam,
                           LRESULT* answer)
{
    const HWND lobby = LiveLobbyWindow();
    if (lobby == 0) {
        return false;
    }
    // WM_COPYDATA lends the record to the receiver only during the call, so it has to be sent and
    // cannot be posted.
    COPYDATASTRUCT data{type, static_cast<DWORD>(length), record};
    LRESULT taken = 0;
    // The time limit keeps a lobby that has stopped responding from blocking the game.
    const bool answered = SendMessageTimeout(lobby, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data),
                                             static_cast<DWORD>(FrameworkTimes::Current().lobbySendMs), &taken) != 0;
    if (answered && answer != nullptr) {
        *answer = taken;
    }
    return answered;
}

// Fills the room, table, seats, lookers-on, titles and room list from the record. A record that
// fails to parse changes nothing; the last check, on the own player, comes after the members are
// filled, so they keep the new data even when it returns 0.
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
        // The own player is kept even in the hidden state; left out, the check at the end would
        // not find the user.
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
        // SplitBar works on a writable buffer, hence the copy. The items are used as pointers into
        // it, so titles must live until the loop has copied them.
        std::string titles = startup.titleList;
        std::vector<char*> items(kMaxTitles);
        const int count = SplitBar(titles.data(), items.data(), kMaxTitles, nullptr);
        // The first empty title ends the list, even if more items were split off.
        for (int i = 0; i < count && items[static_cast<std::size_t>(i)][0] != '\0'; ++i) {
            options_[i] = items[static_cast<std::size_t>(i)];
        }
    }
    // The count is replaced by the number of records taken over, so hidden players are not
    // counted: four seated records with one left out give 3. It has to come after table_ is
    // assigned.
    table_.seatedCount = copied;
    if (startup.hasRoomList) {
        roomListMode_ = startup.roomListMode;
        roomList_.assign(startup.rooms.begin(), startup.rooms.end());
    }
    const GamePlayerRecord* own = FindPlayer(line_.userId);
    // Record and command line must agree on the seat and on playing or looking on. The look-on
    // values are compared as yes or no, so 1 and 2 count as equal.
    if (own == nullptr || (own->lookOn != 0) != (line_.lookOn != 0) || own->seat != line_.seat) {
        ZekLog("the lobby's start-up record does not seat user %d as the command line does", line_.userId);
        return 0;
    }
    return 1;
}

// In a match the own player is placed in seat 0, whatever the record says, and ownSeat_ follows.
// The window title is set only if a host window is found for mainWindow_.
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

// Announces the game window twice, to the communication thread and to the lobby. Both messages are
// posted, so this does not wait for either; with a match the lobby gets the user id, otherwise the
// table.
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

// Packs the reason and the user's place into a record. The lobby's answer is not looked at, so a
// lobby that has gone or is too slow does not hinder leaving.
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
    // The message type tells a leave after a break in play from an ordinary one. The reason goes
    // through an unsigned 32-bit type so that a negative value is not sign-extended: -1 arrives as
    // 0xFFFFFFFF also where WPARAM has 64 bits.
    SendToLobby(playingAtBreak_ ? kLobbyLeaveAfterBreak : kLobbyLeave, bytes, sizeof bytes,
                static_cast<WPARAM>(static_cast<std::uint32_t>(reason)));
}

// Hands a page to the lobby as an encrypted record. Each way out with 0 has told the player in the
// chat, so a caller need not report it again.
int CGameApp::OpenUrlInLobby(const std::string& url, std::int32_t value)
{
    if (LiveLobbyWindow() == 0) {
        TellPageNotOpened(url);
        return 0;
    }
    if (!platform::IsWebUrl(url)) {
        ZekLog("only http and https pages are handed to the lobby");
        TellPageNotOpened(url);
        return 0;
    }
    WipedLobbyKey key;
    if (!CopyLobbyKey(&key.bytes)) {
        ZekLog("no lobby key: the page cannot be handed to the lobby");
        TellPageNotOpened(url);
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
    // Encrypts in place, with the same buffer as source and target, so it must follow Write and
    // nothing may change the bytes afterwards.
    if (!EncryptLobbyData(key.bytes.data(), sizeof bytes, bytes, bytes)) {
        TellPageNotOpened(url);
        return 0;
    }
    LRESULT opened = 1;
    // No answer in time is not a refusal, since the lobby may still handle the message later. It
    // counts as 1 and the player is not told of a failure.
    if (!SendToLobby(kLobbyOpenUrl, bytes, sizeof bytes, mainWindow_, &opened)) {
        ZekLog("the lobby did not take the page in time");
        return 1;
    }
    // Only an explicit 0 from the lobby is a refusal; opened starts at 1 and changes only when an
    // answer arrives.
    if (opened == 0) {
        TellPageNotOpened(url);
        return 0;
    }
    return 1;
}

// Takes down the status text in every case, then reports only failures, with separate wording for
// a folder and a page.
void CGameApp::OnPageOpenerDone(const WebPageRequest& request)
{
    ShowStatusText({}, 0);
    ReapPageOpeners();
    if (request.opened) {
        return;
    }
    if (request.folder) {
        PostSystemChatLine(FormatText(kTextFolderNotOpened, request.url.c_str()));
        return;
    }
    TellPageNotOpened(request.url);
}

void CGameApp::TellPageNotOpened(const std::string& url)
{
    if (url.empty()) {
        PostSystemChatLine(kTextNoPageAddress);
        return;
    }
    // The query is cut off before the address goes into the chat, since MakeSignUrl puts the user
    // id and signature there: "page?uid=7&sign=x" is shown as "page". Without a question mark the
    // whole address is kept.
    const std::string shown = url.substr(0, url.find('?'));
    PostSystemChatLine(FormatText(kTextPageNotOpened, shown.c_str()));
}

void CGameApp::PostSystemChatLine(const std::string& text)
{
    PostChatText(FormatText(kTextSystemChatLine, text.c_str()));
}

// Asks the lobby for a signature and blocks until it comes or the wait ends. The request names the
// communication thread's dialog window as receiver, so the answer does not depend on this blocked
// thread; OnLobbySignReply then matches it to the token. The result is empty when a window is
// missing or the request cannot be posted.
std::string CGameApp::RequestLobbySign()
{
    const HWND lobby = LiveLobbyWindow();
    const HWND answersTo = commThread_ ? commThread_->GetWaitDialogWindow() : 0;
    if (lobby == 0 || answersTo == 0) {
        return {};
    }
    const WaitCursor waitCursor;
    // The token is registered before the request is posted, so even a very quick answer finds its
    // entry.
    const std::int32_t token = signRequests_.Begin(line_.userId);
    if (!PostMessage(lobby, kLobbySignRequest, answersTo, token)) {
        // Wait is not reached on this path, so the token has to be given back here.
        signRequests_.End(token);
        return {};
    }
    return signRequests_.Wait(token, static_cast<DWORD>(FrameworkTimes::Current().signWaitMs));
}

void CGameApp::OnSubsidyConfigResult(int result, const std::string& text, std::int32_t value,
                                     const std::array<std::uint8_t, 124>& configuration)
{
    (void)value, (void)configuration;
    // Any result other than 0 is a success and says nothing to the player; on 0 the text received
    // is used, with a fixed one as fallback.
    if (result != 0) {
        return;
    }
    PostSystemChatLine(text.empty() ? kTextSubsidyConfigFailed : text);
}

// Here, too, 0 means failure. A success is shown on a board with the amount, a failure only as a
// chat line.
void CGameApp::OnSubsidyClaimResult(int result, const std::string& text, std::int32_t value, int kind,
                                    std::int32_t amount)
{
    (void)value, (void)kind;
    if (result != 0) {
        ShowSystemBoard(FormatText(kTextSubsidyGiven, amount, kTextGame), nullptr, nullptr, 10, 52, kIconGodOfWealth);
        return;
    }
    PostSystemChatLine(text.empty() ? kTextClaimFailed : text);
}

std::unique_ptr<BaseObject> CGameApp::MakeReplayPanel(bool match, unsigned maxStepDelayMs)
{
    (void)match, (void)maxStepDelayMs;
    return nullptr;
}

// Answers 1 while at most one forced quit is counted: counts of 0 and 1 allow it, 2 does not.
// Missing game data also allows it, but flag bit 1 refuses before the count is looked at.
int CGameApp::CanForceQuit()
{
    if (IsFlag13Bit1()) {
        return 0;
    }
    CGameData* data = GetGameData();
    return data != nullptr && data->GetForcedQuitCount() > 1 ? 0 : 1;
}

// With sign 0 the address comes back unchanged and the lobby is not asked. Otherwise this can
// block in RequestLobbySign, and an empty signature still adds the uid and an empty sign value.
std::string CGameApp::MakeSignUrl(const std::string& url, int sign)
{
    if (sign == 0) {
        return url;
    }
    const std::string signature = RequestLobbySign();
    // The signature is percent-encoded because characters such as & or + would change the meaning
    // of the query.
    return AppendUrlQuery(url, FormatText("uid=%d&sign=%s", line_.userId, PercentEncode(signature).c_str()));
}

void CGameApp::FreeSignRequests()
{
    signRequests_.Clear();
}

// Finds the lobby by its window class rather than by the command line's handle, so it does not
// depend on LiveLobbyWindow. Returns 0 when there is no such window or the post fails.
int CGameApp::PostToLobbyFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND frame = FindWindow(kLobbyFrameClass);
    return frame == 0 ? 0 : PostMessage(frame, message, wParam, lParam);
}

bool CGameApp::ReadLobbyRecord(const COPYDATASTRUCT& data, std::vector<std::uint8_t>* record)
{
    WipedLobbyKey key;
    const bool hasKey = CopyLobbyKey(&key.bytes);
    std::string error;
    // Without a key a null pointer is passed rather than the zeroed bytes, so that these are not
    // taken for a key.
    if (!ReadLobbyCopyData(hasKey ? key.bytes.data() : nullptr, data, record, &error)) {
        ZekLog("%s; dropped", error.c_str());
        return false;
    }
    return true;
}

void CGameApp::OnLobbySignReply(const COPYDATASTRUCT& data)
{
    std::vector<std::uint8_t> record;
    // The type is checked first, so that other messages are ignored without being decoded or
    // logged.
    if (data.dwData != kLobbySignReply || !ReadLobbyRecord(data, &record)) {
        return;
    }
    // An answer may come after its request has ended, for instance when the wait ran out; it is
    // then logged and dropped.
    if (!signRequests_.Answer(LobbySignReply::Read(record.data()))) {
        ZekLog("a signature answer for no waiting request; dropped");
    }
}
