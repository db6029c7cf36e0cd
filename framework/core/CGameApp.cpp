/*
 * Carries one run of the game client from start to exit. InitInstance opens the log, starts two
 * workers and the communication thread and then connects to the game server; CreateMainWindow
 * brings up the window, EnterTable asks the server for entry, and ExitInstance closes the log and
 * joins the threads. The steps that can fail return 1 to go on and 0 to stop, after telling the
 * user why where there is a text for it. Web pages and folders are opened on threads of their own,
 * which answer with a message posted to the main window. serverLate_ and the status text flags
 * keep the waiting notices from getting in each other's way.
 */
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
#include "net/CZekAes.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/Gbk.h"
#include "platform/GlyphSource.h"
#include "platform/HostWindow.h"
#include "platform/LimitedChild.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/Process.h"
#include "platform/WaitKeeper.h"
#include "platform/WebAddress.h"

namespace {

// Not owned: the constructor sets it and the destructor clears it, so GetApp gives null before and
// after the object's life.
CGameApp* g_currentApp = nullptr;

// The texts are spelled as GBK bytes, so the encoding of the source file cannot change them;
// FormatText fills in a %s where there is one.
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

// 游戏服务器没有响应，正在等待……
constexpr const char* kTextServerNotAnswering = "\xD3\xCE\xCF\xB7\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xBB\xD3\xD0\xCF\xEC"
                                                "\xD3\xA6\xA3\xAC\xD5\xFD\xD4\xDA\xB5\xC8\xB4\xFD\xA1\xAD\xA1\xAD";

// The status text of an opened page names its first characters.
constexpr std::size_t kOpeningUrlChars = 32;
// The widest desktop that counts as a small screen.
constexpr int kSmallScreenWidth = 800;

} // namespace

CGameApp* GetApp()
{
    return g_currentApp;
}

CGameApp::CGameApp(std::string appName, int defaultPort, int versionMajor, int versionMinor)
    : appName_(std::move(appName)), defaultPort_(defaultPort), versionMajor_(versionMajor), versionMinor_(versionMinor)
{
    // Set first, so code called further down in this constructor already gets this object from
    // GetApp.
    g_currentApp = this;
    matchMode_ = GameIniInt("Test", "IsMatch", 0) != 0;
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
    // The font check writes to a member of this object, and destroying a std::thread that is still
    // joinable ends the program, so the threads are joined before the members go. After
    // ExitInstance these joins find nothing left to wait for.
    JoinStartThreads();
    StopCommThread();
    JoinPageOpeners();
    FreeSignRequests();
    platform::WipeBytes(lobbyKey_.data(), lobbyKey_.size());
    // A newer object may have taken the pointer over; it is then left alone.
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
    // The record lives on this stack frame, so a receiver must not keep its address after OnEvent
    // returns. Callers need not test for a missing object, which gives 0.
    EventRecord record;
    InitEventRecord(&record, 0, code, p1, 0);
    return object->OnEvent(&record);
}

void CGameApp::SendToMainGameThenSubSystem(std::int32_t code, EventParam p1)
{
    SendEventTo(GetMainGame(), code, p1);
    SendEventTo(GetSubSystem(), code, p1);
}

// Sorts by a key computed beside each entry, so rankKey itself is not changed. An empty list
// returns 0 and sends no event.
int CGameApp::SortRankList()
{
    std::vector<GameRankEntry>& entries = rankList_.Entries();
    if (entries.empty()) {
        return 0;
    }
    std::vector<std::pair<std::int64_t, GameRankEntry>> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Lower keys come first. A rankKey of 250 becomes -9999750 for the user's own entry, 40
        // becomes -999960 for a favoured one, and 3 stays 3 for the others. This order holds only
        // while rank keys lie closer together than the amounts taken off.
        std::int64_t key = entries[i].rankKey;
        if (entries[i].userId == line_.userId) {
            key -= 10000000;
        } else if (rankList_.FavourFlag() != 0 && static_cast<std::int64_t>(i) < rankList_.FavourCount()) {
            key -= 1000000;
        }
        keyed.emplace_back(key, entries[i]);
    }
    // Stable, so entries with equal keys keep the order they had.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        entries[i] = keyed[i].second;
    }
    SendEventTo(GetSubSystem(), GameFrameEvents::kEventRankListSorted, 0);
    // The main game is told last because its answer is the result of the method.
    return SendEventTo(GetMainGame(), GameFrameEvents::kEventRankListSorted, 0);
}

int CGameApp::InitInstance()
{
    smallScreen_ = GetSystemMetrics(SM_CXSCREEN) <= kSmallScreenWidth;
    // The log is opened before the workers start, since the font check writes to it.
    ZekLogInit("Game", 0xA001D);
    ZekLogSetFolder(platform::NativePath(GetLogFolder()));
    // What the page and picture workers say (a few KiB a job, and the walls they raised) is the log's.
    platform::LimitedChild::SetReportSink([](const std::string& line) { ZekLog("%s", line.c_str()); });
    // Assigning to a std::thread that is still joinable ends the program, so threads left from an
    // earlier call are joined first.
    JoinStartThreads();
    fontCheck_ = std::thread(&CGameApp::ReportMissingFonts, this);
    cipherStart_ = std::thread(&CZekAes::FetchCiphers);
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

// Runs on fontCheck_. The log gets the text in GBK, the error stream in UTF-8.
void CGameApp::ReportMissingFonts()
{
    const std::string missing = platform::MissingChineseFonts();
    if (missing.empty()) {
        return;
    }
    const std::string text = "no installed font draws Chinese text for " + missing +
                             ": the window's texts stay blank; install the packages named";
    ZekLog("%s", platform::Utf8ToGbk(text).c_str());
    std::fprintf(stderr, "mrvt: %s\n", text.c_str());
    // Written without a lock: TakeMissingFontsNotice joins this thread before it reads the string.
    missingFontsNotice_ = platform::MissingFontsAdvice();
}

// May block until the font check has ended. The notice is handed out once; a second call gives an
// empty string, as does a check that found nothing missing.
std::string CGameApp::TakeMissingFontsNotice()
{
    if (fontCheck_.joinable()) {
        fontCheck_.join();
    }
    return std::exchange(missingFontsNotice_, std::string());
}

void CGameApp::JoinStartThreads()
{
    if (fontCheck_.joinable()) {
        fontCheck_.join();
    }
    if (cipherStart_.joinable()) {
        cipherStart_.join();
    }
}

int CGameApp::ExitInstance()
{
    // Its note goes to the log, which ends here.
    JoinStartThreads();
    // The new copy is started before ZekLogTerm, so a failure can still be logged.
    if (relaunch_) {
        relaunch_ = false;
        if (!RunSelf(arguments_)) {
            ZekLog("the program could not be started again");
        }
    }
    ZekLogTerm();
    StopCommThread();
    JoinPageOpeners();
    return 0;
}

bool CGameApp::RunSelf(const std::vector<std::string>& arguments)
{
    std::string error;
    if (!platform::StartProgram(platform::NativePath(platform::ProgramFolder() + platform::ProgramFileName()),
                                arguments, &error)) {
        ZekLog("the program does not start: %s", error.c_str());
        return false;
    }
    return true;
}

int CGameApp::PlaySound(int resourceId, unsigned flags)
{
    (void)resourceId, (void)flags;
    return 0;
}

// Returns 1 when the client may go on, at once in standalone mode. Every failure falls through to
// the common end below, which shows the reason before the client stops.
int CGameApp::ConnectServer()
{
    if (standalone_) {
        return 1;
    }
    ShowStatusText(kTextConnecting, 1);
    const WaitCursor waitCursor;
    // The general reason, replaced below when the proxy is at fault or the server refuses the
    // version.
    std::string text = kTextServerUnreachable;
    CGameConnection* connection = GetConnection();
    LoadKeys();
    if (connection != nullptr) {
        // The key table goes in before SetDefaultCodec is called; without a codec key no
        // connection is tried.
        connection->SetKeyTable(&keys_);
        connection->LoadProxySettings(GetLobbyIniPath());
        if (!connection->SetDefaultCodec()) {
            ZekLog("the key file gives no codec key: the game server cannot be reached");
        } else {
            // Given before Connect; 0 stands for no communication thread.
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
                // The connection stands but the version was refused; the numbers the server gave
                // are kept and its text becomes the reason.
                SetRequiredVersion(major, minor);
                text = refused;
            } else if (reason == 1) {
                text = FormatText(kTextProxyUnreachable, connection->GetProxyHost().c_str());
            }
        }
    }
    // The reason stays until the user has read it: a text that went by in two seconds left no word
    // of why the client ended.
    ZekLog("the client ends without the game server %s:%d: %s", line_.serverHost.c_str(), line_.port, text.c_str());
    ShowStatusText({}, 0);
    TellUser(text);
    // The lobby is told only after TellUser has returned.
    SendLeaveToLobby(0);
    return 0;
}

void CGameApp::OnServerLate()
{
    // Repeated calls log the delay once; the flag stays set until OnServerAnswered.
    if (!serverLate_) {
        serverLate_ = true;
        ZekLog("the game server does not answer; the connection is kept");
    }
    GameFrameLink* frame = GetGameFrame();
    if (mainWindow_ != 0 && frame != nullptr && frame->AskAboutLateServer()) {
        // The question says it: the wait dialog would stand over the table beside it.
        ShowStatusText({}, 0);
        return;
    }
    ShowStatusText(kTextServerNotAnswering, 1);
}

void CGameApp::OnServerAnswered()
{
    // Without this test an ordinary answer would also clear a status text that has nothing to do
    // with a late server.
    if (!serverLate_) {
        return;
    }
    serverLate_ = false;
    ZekLog("the game server answers again");
    ShowStatusText({}, 0);
    TellFrame(&GameFrameLink::OnServerAnswered);
}

void CGameApp::KeepWaitingForServer()
{
    // The server may have answered in the meantime; the waiting text would then have nothing to
    // take it down.
    if (serverLate_) {
        ShowStatusText(kTextServerNotAnswering, 1);
    }
}

void CGameApp::ShowAnswerWait(bool waiting)
{
    if (waiting) {
        // Another status text has precedence and is not replaced. answerWaitShown_ records that
        // the text is this method's own, so the call with false takes down nothing else.
        if (statusTextUp_ || answerWaitShown_ || !commThread_) {
            return;
        }
        answerWaitShown_ = true;
        commThread_->PostStatusText(kTextServerNotAnswering, true, 0);
        return;
    }
    if (answerWaitShown_) {
        answerWaitShown_ = false;
        commThread_->PostStatusText({}, false, 0);
    }
}

int CGameApp::EnterTable()
{
    return IsMatch() ? EnterMatch() : EnterGame();
}

// Blocks the calling thread for pauseMs so that the text can be read. WM_CLOSE is posted, not
// sent, so the caller returns before the window handles it.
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
    // Stays the reason when there is no connection at all; otherwise RequestEnterMatch can put its
    // own text here.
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
    // Started only after entry has succeeded; EnterMatch has no such step.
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
    // A window without its icon works all the same: the desktop then shows a generic one.
    std::string error;
    if (!platform::SetWindowIconFile(window, platform::ProgramFolder() + kWindowIconFile, &error)) {
        ZekLog("the main window has no icon: %s", error.c_str());
    }
    // Posted last, when the window is already recorded and its icon has been tried.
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
    // Tested before MakeSignUrl, so an address that is not a web page never gets a signature.
    if (!platform::IsWebUrl(url)) {
        ZekLog("only http and https pages are opened");
        TellPageNotOpened(url);
        return;
    }
    // GbkCutLength picks the cut so that a two-byte character at the limit is not split. The
    // status text shows the address as passed in, without the signature.
    const std::string head = url.substr(0, recordfields::GbkCutLength(url, kOpeningUrlChars));
    // Rounded up to whole seconds: 2000 ms gives 2 and 2500 ms gives 3.
    ShowStatusTextFor(FormatText(kTextOpening, head.c_str()), (FrameworkTimes::Current().webStatusMs + 999) / 1000);
    auto request = std::make_unique<WebPageRequest>();
    request->url = MakeSignUrl(url, sign);
    // MakeSignUrl changed the address, so it now carries a signature and the opener must take the
    // route for secret addresses.
    request->signedUrl = request->url != url;
    StartPageOpener(std::move(request));
}

void CGameApp::OpenFolder(const std::string& folder)
{
    auto request = std::make_unique<WebPageRequest>();
    request->url = folder;
    request->folder = true;
    StartPageOpener(std::move(request));
}

// The request belongs to the thread until it is posted, then to the window that receives
// kWebPageDone, which has to delete it. A failed opening is posted as well, with opened left
// false.
void CGameApp::StartPageOpener(std::unique_ptr<WebPageRequest> request)
{
    ReapPageOpeners();
    // The window and the wait time are read here, on the caller's thread, so the opener does not
    // touch this object.
    request->mainWindow = mainWindow_;
    const int waitMs = FrameworkTimes::Current().openerWaitMs;
    // Shared by the thread and the list entry, so the flag lives as long as either needs it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread opener([request = std::move(request), done, waitMs]() mutable {
        std::string error;
        // A signed address carries the user's signature: never on the opener's command line.
        if (request->folder) {
            request->opened = platform::OpenFolder(platform::NativePath(request->url), &error, waitMs);
        } else {
            request->opened = request->signedUrl ? platform::OpenSecretUrl(request->url, &error, waitMs)
                                                 : platform::OpenUrl(request->url, &error, waitMs);
        }
        if (!request->opened) {
            ZekLog("the %s could not be opened: %s", request->folder ? "folder" : "page", error.c_str());
        }
        // Copied first, because request is empty after release().
        const HWND window = request->mainWindow;
        WebPageRequest* handed = request.release();
        // Done before the window hears of it: the window's reap then finds this thread ending.
        *done = true;
        // When the message cannot be posted, nobody receives the request and it is deleted here.
        if (!PostMessage(window, kWebPageDone, reinterpret_cast<WPARAM>(handed), 0)) {
            delete handed;
        }
    });
    pageOpeners_.push_back(PageOpener{std::move(opener), std::move(done)});
}

// Joins only threads that have set done, so the wait is no longer than their last few steps.
// Returns how many are still at work.
std::size_t CGameApp::ReapPageOpeners()
{
    std::erase_if(pageOpeners_, [](PageOpener& opener) {
        if (!opener.done->load()) {
            return false;
        }
        // Needed before the entry is erased, as a joinable std::thread must not be destroyed or
        // assigned over.
        opener.thread.join();
        return true;
    });
    return pageOpeners_.size();
}

// Unlike ReapPageOpeners, this waits for openers still at work, so it can block while a page is
// being opened.
void CGameApp::JoinPageOpeners()
{
    for (PageOpener& opener : pageOpeners_) {
        if (opener.thread.joinable()) {
            opener.thread.join();
        }
    }
    pageOpeners_.clear();
}
