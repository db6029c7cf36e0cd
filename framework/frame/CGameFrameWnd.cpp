/*
 * Runs the game's main window, where lobby records, server messages, timers and finished
 * background work arrive as window messages. A startup record from the lobby fills the application
 * and posts WM_GAMEFRAME_START, which starts the frame and, a little later, the advert. Server
 * messages are checked against the current connection and dispatched under the engine lock. A
 * close goes through QuitRules, which may show a box instead; once leaving is agreed,
 * EndAfterLeave tells the lobby, stops the communication thread and lets the window be destroyed.
 * Pointers carried in posted messages have an owner on each path, including for messages that are
 * dropped.
 */
#include "framework/frame/CGameFrameWnd.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/controls/MessageBoxObject.h"
#include "engine/core/InputState.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/CGameView.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbyPlayerLeft.h"
#include "framework/frame/GameFrame.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/QuitRules.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellTexts.h"
#include "net/ZekEnvelope.h"
#include "net/ZekLog.h"
#include "net/ZekMessage.h"
#include "platform/ByteOrder.h"
#include "platform/Cursor.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace {

constexpr int kConnectionLostSeconds = 30;
constexpr int kConnectionLostStyle = 0x31;
constexpr int kBoxSeconds = 5;
constexpr int kKeepPlayingStyle = 0x31;
constexpr int kConfirmPenaltyStyle = 0x35;
constexpr int kChatColour = 2906200;

// The relayed records are the window's: whatever happens to the message, both are freed.
struct Relayed {
    std::unique_ptr<ZekEnvelope> envelope;
    std::unique_ptr<ZekMessage> message;
};

Relayed TakeRelayed(WPARAM wParam, LPARAM lParam)
{
    return {std::unique_ptr<ZekEnvelope>(reinterpret_cast<ZekEnvelope*>(wParam)),
            std::unique_ptr<ZekMessage>(reinterpret_cast<ZekMessage*>(lParam))};
}

// The engine lock of the root object, held for a scope; without a root there is no engine to lock.
class CoreLock {
public:
    // One stored pointer serves both lock and unlock, so the root object has to outlive the scope.
    explicit CoreLock(BaseObject* root) : root_(root)
    {
        if (root_ != nullptr) {
            root_->LockCore();
        }
    }
    ~CoreLock()
    {
        if (root_ != nullptr) {
            root_->UnlockCore();
        }
    }
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

private:
    BaseObject* root_;
};

// Tested before the record is read, so that other types are ignored early. kLobbyDropped passes
// although OnCopyData has no handler for it.
bool IsLobbyRecordType(std::uintptr_t type)
{
    return type == kLobbyStartup || type == kLobbyLookOnEntered || type == kLobbyPlayerLeft ||
           type == kLobbyPlayerDetail || type == kLobbyDropped;
}

// The notice's local copy, read no further than a notice may be long: false when it is longer
// (the temporary folder is the user's, but a notice is still outside bytes) or cannot be read.
bool ReadNoticeFile(const std::filesystem::path& file, std::string* text)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    // One byte more than the limit is asked for: a file of exactly kMaxNoticeBytes passes, while a
    // longer one fills the extra byte and fails the size test. A shorter file puts the stream in a
    // failed state, which is expected, so gcount tells the length.
    text->assign(kMaxNoticeBytes + 1, '\0');
    in.read(text->data(), static_cast<std::streamsize>(text->size()));
    text->resize(static_cast<std::size_t>(in.gcount()));
    return text->size() <= kMaxNoticeBytes;
}

} // namespace

CGameFrameWnd::CGameFrameWnd() = default;

CGameFrameWnd::~CGameFrameWnd()
{
    // Here, so that WM_DESTROY still reaches this class's handler.
    Destroy();
    // The download threads hold pointers to their requests and to stopDownloads_, so they are
    // joined before the members go. After a normal WM_DESTROY the list is already empty and this
    // does nothing.
    StopNoticeDownloads();
}

BOOL CGameFrameWnd::Create(const char* title, DWORD style, DWORD exStyle, const RECT& rect, platform::Window* parent)
{
    (void)parent;
    CreateParams params{style, exStyle, rect};
    if (!PreCreateWindow(params)) {
        return FALSE;
    }
    // From the lobby only its records and a close: every other message is the client's own.
    if (!CreateWithClass(CS_DBLCLKS, LoadCursor(IDC_ARROW), params.style, title, params.rect, kClassName,
                         {WM_COPYDATA, WM_CLOSE})) {
        return FALSE;
    }
    MoveWindow(GetSafeHwnd(), params.rect.left, params.rect.top, params.rect.right - params.rect.left,
               params.rect.bottom - params.rect.top, TRUE);
    return TRUE;
}

// The caller's style is replaced, and its rectangle too when the work area can be read; if that
// query fails, the caller's rectangle stays.
BOOL CGameFrameWnd::PreCreateWindow(CreateParams& params)
{
    params.style = kFrameStyle;
    RECT area{};
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0)) {
        params.rect = area;
    }
    return TRUE;
}

UINT CGameFrameWnd::StartEngine(std::unique_ptr<RectObject> root, std::unique_ptr<ResourceModule> resources)
{
    MessageBoxObject::InstallSceneServices();
    // The frame gets its window while root still owns it; after the move below root is null. A
    // root of another class is started as well, but GetGameFrame then returns null.
    if (auto* frame = dynamic_cast<GameFrame*>(root.get())) {
        frame->AttachWindow(this);
    }
    return CVelorinWnd::StartEngine(std::move(root), std::move(resources));
}

LRESULT CGameFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A case that breaks goes on to the engine host's handler, and one that returns ends here.
    // WM_CREATE returns because OnCreate has already called the host itself.
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_COPYDATA:
        OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        break; // then the engine host's handling
    case WM_TIMER:
        // Timers with other ids fall through to the engine host.
        if (wParam == kTimerLobbyWatch || wParam == kTimerNotice || wParam == kTimerDelayedClose ||
            wParam == kTimerNetStats || wParam == kTimerAdvert) {
            OnTimer(static_cast<UINT>(wParam));
            return 0;
        }
        break;
    case WM_DESTROY:
        OnDestroy();
        break; // then the engine host's: the modules unloaded
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_GAMEFRAME_START:
        return OnGameFrameStart();
    case WM_NOTICE_DOWNLOADED:
        OnNoticeDownloaded(reinterpret_cast<NoticeRequest*>(wParam));
        return 0;
    case WM_WEB_THREAD_DONE:
        OnWebThreadDone(reinterpret_cast<WebPageRequest*>(wParam));
        return 0;
    case kZekNotifyMessage:
        OnSocketEvent(reinterpret_cast<ZekEnvelope*>(wParam), reinterpret_cast<ZekMessage*>(lParam));
        return 0;
    default:
        break;
    }
    return CVelorinWnd::WindowProc(message, wParam, lParam);
}

void CGameFrameWnd::OnDroppedMessage(const MSG& msg)
{
    if (msg.message == kZekNotifyMessage) {
        // The returned temporary is destroyed at once, which frees the envelope and the message.
        TakeRelayed(msg.wParam, msg.lParam);
    } else if (msg.message == WM_WEB_THREAD_DONE) {
        delete reinterpret_cast<WebPageRequest*>(msg.wParam);
    }
    // A WM_NOTICE_DOWNLOADED request belongs to the window's list, which frees it.
}

GameFrame* CGameFrameWnd::GetGameFrame()
{
    return dynamic_cast<GameFrame*>(GetRootObject());
}

// Returns what SetTimer gave for the id, 0 when it is not running. KillFrameTimer relies on that 0
// to skip timers that were not set.
UINT CGameFrameWnd::GetTimer(UINT id) const
{
    switch (id) {
    case kTimerLobbyWatch:
        return lobbyWatchTimer_;
    case kTimerNotice:
        return noticeTimer_;
    case kTimerDelayedClose:
        return delayedCloseTimer_;
    case kTimerNetStats:
        return netStatsTimer_;
    case kTimerAdvert:
        return advertTimer_;
    default:
        return 0;
    }
}

// --- Creation, size, timers ---

int CGameFrameWnd::OnCreate()
{
    // The engine host creates its part first; -1 refuses the window, and then no timer is set.
    if (CVelorinWnd::WindowProc(WM_CREATE, 0, 0) == -1) {
        return -1;
    }
    SetFrameTimer(kTimerLobbyWatch, kLobbyWatchMs);
    return 0;
}

void CGameFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (info == nullptr) {
        return;
    }
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    GameFrame* frame = GetGameFrame();
    // Size queries can come before the engine has a root, so a missing frame is treated like a
    // fitted one: maximised means the work area. Otherwise the maximised size is the frame's
    // default size.
    if (frame == nullptr || frame->IsFit()) {
        info->ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
    } else {
        info->ptMaxSize = POINT{frame->GetDefaultWidth(), frame->GetDefaultHeight()};
    }
}

void CGameFrameWnd::SetFrameTimer(UINT id, UINT elapseMs)
{
    // Setting a running id again restarts it with the new period. A second player leaving during
    // the delay therefore pushes the delayed close back by the full kDelayedCloseMs.
    const UINT set = SetTimer(GetSafeHwnd(), id, elapseMs);
    switch (id) {
    case kTimerLobbyWatch:
        lobbyWatchTimer_ = set;
        break;
    case kTimerNotice:
        noticeTimer_ = set;
        break;
    case kTimerDelayedClose:
        delayedCloseTimer_ = set;
        break;
    case kTimerNetStats:
        netStatsTimer_ = set;
        break;
    case kTimerAdvert:
        advertTimer_ = set;
        break;
    default:
        break;
    }
}

void CGameFrameWnd::KillFrameTimer(UINT id)
{
    if (GetTimer(id) == 0) {
        return;
    }
    KillTimer(GetSafeHwnd(), id);
    switch (id) {
    case kTimerLobbyWatch:
        lobbyWatchTimer_ = 0;
        break;
    case kTimerNotice:
        noticeTimer_ = 0;
        break;
    case kTimerDelayedClose:
        delayedCloseTimer_ = 0;
        break;
    case kTimerNetStats:
        netStatsTimer_ = 0;
        break;
    case kTimerAdvert:
        advertTimer_ = 0;
        break;
    default:
        break;
    }
}

void CGameFrameWnd::SetNetStatsTimer(int seconds)
{
    KillFrameTimer(kTimerNetStats);
    // Zero or a negative number leaves the timer off, and the test also keeps a negative value out
    // of the unsigned cast. 60 seconds becomes 60000 ms.
    if (seconds > 0) {
        SetFrameTimer(kTimerNetStats, static_cast<UINT>(seconds) * 1000u);
    }
}

void CGameFrameWnd::StartNetStatsTimer()
{
    SetNetStatsTimer(kNetStatsSeconds);
}

void CGameFrameWnd::OnTimer(UINT id)
{
    CGameApp* app = GetApp();
    switch (id) {
    case kTimerLobbyWatch:
        // A client started from the lobby ends when the lobby's window is gone; a standalone one
        // has no such window to watch.
        if (app != nullptr && app->IsStandalone() == 0 && IsWindow(app->GetLobbyWnd()) == FALSE) {
            PostQuitMessage(0);
        }
        break;
    case kTimerNotice:
        // The timer is left running, so the notice is fetched again after each period.
        StartNoticeDownload();
        break;
    case kTimerDelayedClose:
        // Killed first, so that it fires once whether or not the close follows. The posted
        // WM_CLOSE takes the normal way through OnClose and its quit rules.
        KillFrameTimer(kTimerDelayedClose);
        if (autoClose_ && app != nullptr && app->GetMainWindow() != 0) {
            PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
        }
        break;
    case kTimerNetStats:
        if (app != nullptr && app->GetConnection() != nullptr) {
            app->GetConnection()->SendNetStats();
        }
        break;
    case kTimerAdvert:
        KillFrameTimer(kTimerAdvert);
        NavigateAdvert();
        break;
    default:
        break;
    }
}

// The timers are stopped while the window handle still exists. Joining the downloads can hold up
// the window thread until each of them ends.
void CGameFrameWnd::OnDestroy()
{
    KillFrameTimer(kTimerLobbyWatch);
    KillFrameTimer(kTimerNotice);
    KillFrameTimer(kTimerDelayedClose);
    KillFrameTimer(kTimerNetStats);
    KillFrameTimer(kTimerAdvert);
    StopNoticeDownloads();
    // As the main frame of an application does: its end ends the message loop.
    if (CGameApp* app = GetApp(); app != nullptr && app->GetMainWindow() == GetSafeHwnd()) {
        PostQuitMessage(0);
    }
}

// --- The lobby's records ---

void CGameFrameWnd::OnCopyData(const COPYDATASTRUCT* data)
{
    CGameApp* app = GetApp();
    if (data == nullptr || app == nullptr || !IsLobbyRecordType(data->dwData)) {
        return;
    }
    std::vector<std::uint8_t> record;
    // The record is copied into a local buffer, which lives until the handler below returns. The
    // length goes with it because the handlers check it before they read fields.
    if (!app->ReadLobbyRecord(*data, &record)) {
        return;
    }
    switch (data->dwData) {
    case kLobbyStartup:
        OnStartupRecord(record.data(), record.size());
        break;
    case kLobbyLookOnEntered:
        OnLookerOnRecord(record.data(), record.size());
        break;
    case kLobbyPlayerLeft:
        OnPlayerLeftRecord(record.data(), record.size());
        break;
    case kLobbyPlayerDetail:
        OnDetailRecord(record.data(), record.size());
        break;
    default:
        break; // type 13: read and dropped
    }
}

void CGameFrameWnd::OnStartupRecord(const std::uint8_t* record, std::size_t length)
{
    // Not tested for null here: OnCopyData calls the record handlers only when there is an
    // application.
    CGameApp* app = GetApp();
    const bool match = app->IsMatch() != 0;
    // The four bytes read below must lie inside the record; a shorter one skips the notice and is
    // still handed to the initialisation.
    if (match && length >= LobbyMatchStartupRecord::kNoticePeriodAt + 4) {
        // The notice period comes first, whatever the rest of the record holds; 0 means no notice.
        const std::uint64_t ms =
            std::uint64_t{platform::LoadLe32(record + LobbyMatchStartupRecord::kNoticePeriodAt)} * 1000u;
        if (ms > 0) {
            // The product is 64-bit and then held to a UINT: 300 seconds give 300000 ms, while
            // 5000000 seconds would give 5000000000 and are cut to 4294967295.
            SetFrameTimer(kTimerNotice,
                          static_cast<UINT>(std::min<std::uint64_t>(ms, std::numeric_limits<UINT>::max())));
        }
    }
    const int taken = match ? app->InitMatchFromLobby(record, length) : app->InitGameFromLobby(record, length);
    if (taken != 0) {
        // Posted rather than called, so the frame starts after this handler has returned to the
        // lobby, which waits while WM_COPYDATA is handled.
        PostMessage(GetSafeHwnd(), WM_GAMEFRAME_START, 0, 0);
        return;
    }
    const char* text = match ? kTextMatchInitFailed : kTextGameInitFailed;
    ZekLog("%s", text);
    app->ShowStatusText(text, 1);
    // The window thread sleeps here, and the close is posted afterwards, so this failure closes
    // the window no sooner than the pause ends.
    platform::SleepMs(FrameworkTimes::Current().startupFailPauseMs);
    PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
}

void CGameFrameWnd::OnLookerOnRecord(const std::uint8_t* record, std::size_t length)
{
    if (length < GamePlayerRecord::kBytes) {
        return;
    }
    CGameApp* app = GetApp();
    // The first empty place is taken and the table's count rises with it. The frame is told last,
    // when the record is already in place; without a frame the record is still kept.
    for (GamePlayerRecord& looker : app->LookOnRecords()) {
        if (looker.IsEmpty()) {
            looker = GamePlayerRecord::Read(record);
            ++app->TableRecord().lookOnCount;
            if (GameFrame* frame = GetGameFrame()) {
                frame->OnLookerOnEntered(looker);
            }
            return;
        }
    }
    ZekLog("a looker-on's record is dropped: all %d places are taken", CGameApp::kMaxLookOn);
}

void CGameFrameWnd::OnPlayerLeftRecord(const std::uint8_t* record, std::size_t length)
{
    // With autoClose_ off the whole record is ignored: no leave is sent, no text is shown and no
    // close is timed.
    if (length < LobbyPlayerLeft::kBytes || !autoClose_) {
        return;
    }
    CGameApp* app = GetApp();
    const LobbyPlayerLeft left = LobbyPlayerLeft::Read(record);
    // The record must name both this table and this client's lobby window; one for another table
    // changes nothing. The handle goes through an unsigned 32-bit value, so that widening it adds
    // no sign bits.
    if (left.table != app->GetTableId() ||
        static_cast<HWND>(static_cast<std::uint32_t>(left.lobbyWindow)) != app->GetLobbyWnd()) {
        return;
    }
    // A looker-on sends no leave for the seat, but still sees the text and gets the delayed close.
    if (app->IsLookOn() == 0 && app->GetConnection() != nullptr) {
        app->GetConnection()->SendLeaveSeat(left.userId, left.seat);
    }
    OnPlayerLeft(left);
}

void CGameFrameWnd::OnDetailRecord(const std::uint8_t* record, std::size_t length)
{
    GameFrame* frame = GetGameFrame();
    if (frame == nullptr || length < GamePlayerRecord::kBytes) {
        return;
    }
    const GamePlayerRecord player = GamePlayerRecord::Read(record);
    // The details are filled in before the box is looked at, so an open box is refreshed and a
    // hidden one opens at the pointer with its data ready.
    frame->FillDetailFromLobby(player);
    CanvasObject* box = frame->GetDetailBox();
    if (box == nullptr || box->IsShown()) {
        return; // a refresh keeps the box where it is
    }
    InputState pointer;
    frame->GetInputState(&pointer);
    frame->ShowSmallBoardAt(player.userId, pointer.x, pointer.y);
}

void CGameFrameWnd::OnPlayerLeft(const LobbyPlayerLeft& record)
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    app->ShowStatusTextFor(FormatText(kTextPlayerLeft, app->GetSeatDisplayName(record.seat).c_str()),
                           kPlayerLeftSeconds);
    SetFrameTimer(kTimerDelayedClose, kDelayedCloseMs);
}

// --- Server messages ---

void CGameFrameWnd::OnSocketEvent(ZekEnvelope* envelope, ZekMessage* message)
{
    // Ownership is taken before any test, so each return below frees both records, even when one
    // of the pointers is null. It also keeps body valid until the end of the method.
    const Relayed relayed{std::unique_ptr<ZekEnvelope>(envelope), std::unique_ptr<ZekMessage>(message)};
    CGameApp* app = GetApp();
    if (envelope == nullptr || message == nullptr || app == nullptr) {
        return;
    }
    CGameConnection* connection = app->GetConnection();
    // Messages of a replaced connection can still be in the queue. Without the serial test a late
    // closed status from connection 1 would disconnect connection 2.
    if (connection == nullptr || envelope->connectionSerial != connection->GetSerial()) {
        ZekLog("a message %d of an earlier connection is dropped", message->header.id);
        return;
    }
    const std::int32_t id = message->header.id;
    // Handled before OnServerAnswered, so that a lost connection does not count as an answer from
    // the server.
    if (id == kZekStatusClosed || id == kZekStatusError) {
        OnConnectionLost();
        return;
    }
    app->OnServerAnswered();
    CGameNotify* notify = app->GetNotify();
    if (notify == nullptr) {
        return;
    }
    const std::uint8_t* body = message->body;
    // A message without a body is given length 0, whatever its bodyLength says.
    const std::size_t length = body != nullptr ? static_cast<std::size_t>(message->bodyLength) : 0;
    bool dispatched = false;
    {
        // The lock covers just the dispatch; it is released before a failure is reported. The
        // stamp below is made for failed messages too.
        const CoreLock lock(GetRootObject());
        dispatched = notify->DispatchCaught(id, body, length);
    }
    if (!dispatched) {
        notify->ReportFailure(id, body, length);
    }
    notify->StampLastNotify(id, body, length);
}

void CGameFrameWnd::OnConnectionLost()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    // Read before Disconnect and StopPlay, so that neither can change the answer. It is stored for
    // later and also picks the text: a player in a running game gets the reconnect text, a
    // looker-on the plain one.
    const bool playing = app->IsGamePlaying() != 0;
    app->SetPlayingAtBreak(playing);
    app->Disconnect();
    const std::string text = playing && app->IsLookOn() == 0
                                 ? FormatText(kTextReconnect, app->GetZoneName().c_str(), app->GetRoomName().c_str())
                                 : std::string(kTextDisconnected);
    GameFrame* frame = GetGameFrame();
    if (auto* view = dynamic_cast<CGameView*>(app->GetMainGame())) {
        // The lock is held for this call and taken anew for the frame's, so it is free while the
        // board is shown below.
        const CoreLock lock(GetRootObject());
        view->StopPlay();
    }
    if (frame != nullptr) {
        const CoreLock lock(GetRootObject());
        frame->ShowLinkLost(kTextDisconnected);
    }
    if (app->GetMainWindow() != 0 && frame != nullptr) {
        // OK leaves as the notice's does; cancel only closes the box, so that the table and its chat
        // can still be read (the mark says that it stands still). The window's own close leaves later.
        const EventRecord leave{frame->GetId(), GameFrame::kEventQuitConfirmed, 0, 0};
        const EventRecord stay{};
        app->ShowSystemBoard(text, &leave, &stay, kConnectionLostSeconds, kConnectionLostStyle, kIconCry);
    }
}

// --- Room notices ---

void CGameFrameWnd::StartNoticeDownload()
{
    CGameApp* app = GetApp();
    // Downloads may run side by side: each replaces the local copy whole, so none reads another's
    // half-written notice.
    if (app == nullptr || stopDownloads_) {
        return;
    }
    auto request = std::make_unique<NoticeRequest>();
    request->window = GetSafeHwnd();
    request->host = app->GetNoticeHost();
    request->path = FormatText("/notify/game/%d.txt", app->GetGameId());
    // Two clients started from one program folder share its temporary folder: each keeps its own
    // copy, which no other one's download overwrites or removes before it is read.
    request->localFile = FormatText("%s%d_%d-%d.txt", app->GetTempDir().c_str(), app->GetRoomRecordField12(),
                                    app->GetGameId(), platform::CurrentProcessId());
    NoticeDownload& download = notices_.emplace_back();
    download.request = std::move(request);
    // The thread gets the address of the request, not of the list entry. The request sits behind a
    // unique_ptr, so it stays where it is when the list grows.
    download.thread = std::thread(NoticeDownloadThread, download.request.get(), &stopDownloads_);
}

void CGameFrameWnd::OnNoticeDownloaded(NoticeRequest* request)
{
    // The pointer is compared, not followed, until it is found in the list. A message that arrives
    // after StopNoticeDownloads has freed its request finds no entry and is ignored.
    const auto found = std::find_if(notices_.begin(), notices_.end(),
                                    [request](const NoticeDownload& d) { return d.request.get() == request; });
    if (found == notices_.end() || found->handled) {
        return;
    }
    // The thread has posted its last word: it ends now. The request stays until the window ends.
    if (found->thread.joinable()) {
        found->thread.join();
    }
    found->handled = true;
    // Read after the join, so that everything the thread wrote to the request is visible here.
    const bool done = found->request->done.load();
    const int reserved = found->request->reserved;
    const std::filesystem::path file = platform::NativePath(found->request->localFile);
    if (!done || reserved != 0) {
        return;
    }
    std::string text;
    const bool read = ReadNoticeFile(file, &text);
    std::error_code ec;
    // Removed whether or not it could be read, so a notice that is too long does not stay behind.
    // The error_code form does not throw when the file is missing.
    std::filesystem::remove(file, ec);
    if (!read) {
        ZekLog("the room notice's local copy is missing or too long: dropped");
        return;
    }
    GameFrame* frame = GetGameFrame();
    if (BaseObject* panel = frame != nullptr ? frame->GetSubSystem() : nullptr) {
        // The event carries a bare pointer into text, which ends with this method; a panel that
        // wants the notice later needs its own copy.
        EventRecord event{panel->GetId(), GameFrameEvents::kEventRoomNotice, ToEventParam(text.c_str()), 0};
        panel->OnEvent(&event);
    }
}

std::size_t CGameFrameWnd::NoticeDownloadsRunning() const
{
    // Counts downloads whose final message has not been handled, so a thread that has finished
    // still counts until OnNoticeDownloaded runs.
    return static_cast<std::size_t>(
        std::count_if(notices_.begin(), notices_.end(), [](const NoticeDownload& d) { return !d.handled; }));
}

void CGameFrameWnd::StopNoticeDownloads()
{
    // The flag goes up before the joins so that running threads can see it, and while it is set
    // StartNoticeDownload starts nothing. The requests are freed after all threads have ended,
    // because the threads use them.
    stopDownloads_ = true;
    for (NoticeDownload& download : notices_) {
        if (download.thread.joinable()) {
            download.thread.join();
        }
    }
    notices_.clear();
}

// --- Start, pages, close ---

LRESULT CGameFrameWnd::OnGameFrameStart()
{
    GameFrame* frame = GetGameFrame();
    if (frame == nullptr) {
        return 0;
    }
    frame->Start();
    // Set after the frame has started; the timer is killed on its first tick, so each start loads
    // the advert once.
    SetFrameTimer(kTimerAdvert, kAdvertDelayMs);
    return 0;
}

void CGameFrameWnd::NavigateAdvert()
{
    GameFrame* frame = GetGameFrame();
    if (auto* panel = frame != nullptr ? dynamic_cast<SubSystem*>(frame->GetSubSystem()) : nullptr) {
        if (AdvertBar* bar = panel->GetAdvertBar()) {
            bar->NavigateAdvert();
        }
    }
}

void CGameFrameWnd::OnWebThreadDone(WebPageRequest* request)
{
    // Takes ownership first, so the request is freed even when there is no application to receive
    // it.
    const std::unique_ptr<WebPageRequest> owned(request);
    if (CGameApp* app = GetApp(); app != nullptr && owned != nullptr) {
        app->OnPageOpenerDone(*owned);
    }
}

void CGameFrameWnd::OnClose()
{
    CGameApp* app = GetApp();
    // Once leaving is done, or without an application, the close goes straight to the default
    // handling and no rule is asked.
    if (leaveDone_ || app == nullptr) {
        DefWindowProc(WM_CLOSE, 0, 0);
        return;
    }
    QuitState state;
    state.match = app->IsMatch() != 0;
    state.matchPhase = app->MatchEnterBlock().kind;
    state.lookOn = app->IsLookOn() != 0;
    state.gameGoingOn = app->IsGamePlaying() != 0;
    CGameData* data = app->GetGameData();
    state.lastRequestTick = data != nullptr ? data->GetForcedQuitTick() : 0;
    state.now = GetTickCount();
    state.canForceQuit = app->CanForceQuit() != 0;
    const QuitDecision decision = QuitRules::Decide(state, [app](QuitState& asked) {
        // The room flag is read after the request, so a change that the request brings is seen.
        // Without a connection the callback answers false but still fills in the flag.
        CGameConnection* connection = app->GetConnection();
        const bool running = connection != nullptr && connection->RequestUserFlags() != 0;
        asked.keepPlayingRoom = app->IsFlag12Bit14() != 0;
        return running;
    });
    GameFrame* frame = GetGameFrame();
    // The board cases below use frame without a test, so they must not be reached without one.
    // Waiting for answers just writes a chat line and can go on.
    if (frame == nullptr && decision.action != QuitAction::kWaitForAnswers) {
        Leave(); // nothing to show a board on
        return;
    }
    switch (decision.action) {
    case QuitAction::kMatchQuitBoard:
        frame->ShowMatchQuitBoard();
        break;
    case QuitAction::kLeave:
        Leave();
        break;
    case QuitAction::kWaitForAnswers:
        app->PostChatText(FormatText(kTextWaitAnswers, kChatColour, decision.secondsLeft));
        break;
    case QuitAction::kForceQuitBox:
        frame->ShowForceQuitBox();
        break;
    case QuitAction::kKeepPlayingBox:
        // No events are passed, so unlike the penalty box below, whose OK carries
        // kEventQuitConfirmed, this one sends no quit. In both cases the window stays open when
        // this handler returns.
        frame->ShowInfoBox(kTextKeepPlaying, nullptr, nullptr, kBoxSeconds, kKeepPlayingStyle, kIconPlayCards);
        break;
    case QuitAction::kConfirmPenalty: {
        const EventRecord ok{frame->GetId(), GameFrame::kEventQuitConfirmed, 0, 0};
        frame->ShowInfoBox(kTextConfirmPenalty, &ok, nullptr, kBoxSeconds, kConfirmPenaltyStyle, kIconQuestion);
        break;
    }
    }
}

bool CGameFrameWnd::Leave()
{
    // A refused request returns false with nothing changed here: the window stays and a later
    // close asks again.
    if (!GameFrame::RequestLeave(GetGameFrame())) {
        return false;
    }
    EndAfterLeave();
    return true;
}

// Leaves without RequestLeave and its possible refusal: the server is told directly if there is a
// connection. Once the window is gone the call does nothing.
void CGameFrameWnd::EndNow()
{
    if (!Exists()) {
        return;
    }
    CGameApp* app = GetApp();
    if (CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr) {
        connection->SendLeaveNow(app->GetUserId(), app->GetSeatNo());
    }
    EndAfterLeave();
}

void CGameFrameWnd::EndAfterLeave()
{
    // Set first, so that a WM_CLOSE arriving during the calls below skips the quit rules. The
    // lobby is sent the window handle while it is still valid, since the default handling of
    // WM_CLOSE destroys the window and leads to OnDestroy.
    leaveDone_ = true;
    if (CGameApp* app = GetApp()) {
        app->SendLeaveToLobby(static_cast<int>(GetSafeHwnd()));
        app->StopCommThread();
    }
    DefWindowProc(WM_CLOSE, 0, 0);
}
